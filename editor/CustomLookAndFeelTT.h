#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltips: white text on an almost opaque black box with a faint rounded outline,
    placed 50 pixels left of and 50 pixels below the mouse and never moved back onto the screen. */
class CustomLookAndFeelTT : public juce::LookAndFeel_V2
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** Gives the editor's tooltip window this look and a 100 ms delay before a tip shows. Like any
        look, this one must outlive the window or be taken back from it (setLookAndFeel (nullptr))
        before it is destroyed; the framework asserts in debug builds otherwise. */
    void applyTo (juce::TooltipWindow& window);

    /** Tips measured narrower than this (after rounding up) get a one-line box; wider ones a box
        for several lines of this width. */
    static constexpr int wrapWidth = 255;
};
