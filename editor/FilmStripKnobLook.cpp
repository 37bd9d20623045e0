/*
 * Maps a slider's value to one frame of a film strip and stretches that frame over the slider; the
 * strip, frame count, last drawn frame and optional two-sided centre are fixed at construction.
 */
#include "FilmStripKnobLook.h"
#include "EmbeddedAssets.h"

#include <cmath>

FilmStripKnobLook::FilmStripKnobLook (const FilmStripSpec& strip, std::optional<int> centre)
    : filmStrip (EmbeddedAssets::image (strip)),
      numFrames (strip.numFrames),
      lastDrawnFrame (strip.lastDrawnFrame),
      twoSidedCentre (centre)
{
}

int FilmStripKnobLook::frameFor (double value, double minimum, double maximum) const noexcept
{
    auto proportion = (value - minimum) / (maximum - minimum);

    if (! (proportion > 0.0))
        proportion = 0.0;

    const auto index = (int) std::ceil (juce::jmin (proportion, 1.0) * lastDrawnFrame);

    // With a centre of 5, index 0 (the minimum) gives frame 5, index 3 frame 2, index 5 frame 0,
    // and index 6 stays 6.
    if (twoSidedCentre.has_value() && index <= *twoSidedCentre)
        return *twoSidedCentre - index;

    return index;
}

void FilmStripKnobLook::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                          juce::Slider& slider)
{
    const auto frameHeight = filmStrip.getHeight() / numFrames;

    // A null strip, or one with fewer pixel rows than frames, draws nothing.
    if (frameHeight <= 0)
        return;

    const auto frame = frameFor (slider.getValue(), slider.getMinimum(), slider.getMaximum());
    g.drawImage (filmStrip, 0, 0, width, height, 0, frame * frameHeight, filmStrip.getWidth(), frameHeight);
}
