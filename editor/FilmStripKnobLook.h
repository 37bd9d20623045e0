#pragma once

#include "editor/DesignLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Draws a rotary slider (or the drive fader, a rotary slider dragged sideways) as one frame of a
    film strip stretched over the slider's area. Frame 0 shows the minimum and the strip's last
    drawn frame the maximum; a two-sided strip shows the centre of the range as frame 0 and counts
    outwards on both sides. Nothing else is drawn: no outline, text or value. */
class FilmStripKnobLook : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The frame for `value` on the range [minimum, maximum]: ceiling (proportion x last drawn
        frame), so anything above the minimum leaves frame 0. The proportion ignores the range's
        skew; outside [0, 1] it is clamped, and an empty range or a value that is not a number counts
        as the minimum. */
    int frameFor (double value, double minimum, double maximum) const noexcept;

protected:
    /** `twoSidedCentre`: for a two-sided strip, the frame reached at the exact centre from below;
        indices up to it count down towards frame 0, later ones are used as they are. */
    explicit FilmStripKnobLook (const FilmStripSpec& strip, std::optional<int> twoSidedCentre = std::nullopt);

private:
    juce::Image filmStrip;
    const int numFrames;
    const int lastDrawnFrame;
    const std::optional<int> twoSidedCentre;
};
