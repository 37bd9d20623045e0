#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's buttons are drawn from two-frame pictures stacked vertically: the upper frame off
    (or released), the lower one on (or held down). Clicking, toggling, radio groups and onClick are
    the framework's; these classes only choose and draw a frame. A button without a picture draws
    nothing and still works. */

/** A toggle that shows its state, not the mouse: hovering or holding the mouse down changes nothing
    until the click toggles it. The frame is stretched over the whole button. */
class TwoFrameToggleButton : public juce::ToggleButton
{
public:
    explicit TwoFrameToggleButton (const juce::String& componentName) : juce::ToggleButton (componentName) {}

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Assigned once, before the button is first shown. */
    juce::Image image;
};

/** The eight type buttons. */
class Machinetogglebutton : public TwoFrameToggleButton
{
public:
    using TwoFrameToggleButton::TwoFrameToggleButton;
};

/** The power, auto-gain, drive and lo-fi switches. */
class Retrotogglebutton : public TwoFrameToggleButton
{
public:
    using TwoFrameToggleButton::TwoFrameToggleButton;
};

/** A momentary button (the preset keys): the lower frame while the mouse is held down on it. The
    frame fills the upper half of the button, and only that half takes clicks: the lower half is blank
    metal, where a click reaches whatever lies beneath. */
class RetroCircuitSimpleButton : public juce::Button
{
public:
    explicit RetroCircuitSimpleButton (const juce::String& componentName) : juce::Button (componentName) {}

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    bool hitTest (int x, int y) override;

    /** Assigned once, before the button is first shown. */
    juce::Image image;

private:
    juce::Rectangle<int> drawnArea() const;
};
