#pragma once

#include "FilmStripComponent.h"

/** One level meter: a LED column drawn from a film strip, above a clip light that shows through
    the column's transparent gaps while the level is above the clip threshold. It shows one of the
    processor's published meter pairs, which outlive it. */
class MeterComponent : public juce::Component,
                       private juce::Timer
{
public:
    MeterComponent (const std::atomic<float>& auxLevel, const std::atomic<float>& level);

    void resized() override;

    /** The clip test: the auxiliary level above 6.789582 or the shown level above 6.0 (seven times
        an RMS of 6/7, about -1.3 dBFS); a level that is not a number never clips. */
    static bool isClipping (float auxLevel, float level) noexcept;

    static constexpr int clipPollIntervalMs = 8;

private:
    void timerCallback() override;
    void updateClipLight();

    const std::atomic<float>& auxLevel;
    const std::atomic<float>& level;
    juce::ImageComponent clipLight;
    FilmStripComponent ledStrip;
};
