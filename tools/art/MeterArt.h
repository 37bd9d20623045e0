#pragma once

#include "editor/DesignLayout.h"

#include <juce_graphics/juce_graphics.h>

/** The meters: the bar inside the screen window, the LED columns and the clip light behind them. */
namespace MeterArt
{
    /** FilmStrips::barMeter: a segmented bar, full in frame 0 and empty (all segments dark) in
        the last frame. The frames are opaque so the bar looks the same through every type screen. */
    juce::Image barStrip();

    constexpr int numLeds = FilmStrips::ledColumn.numFrames - 1;

    /** FilmStrips::ledColumn: frame k lights the lowest k LEDs, so frame 0 is all dark and
        frame 26 all lit. The LED rows and the rails beside them are opaque; the gaps between the
        rows stay transparent so the clip light behind the column shows through. */
    juce::Image ledStrip();

    /** Top and height of LED row `index` (0 = bottom) within a frame. */
    juce::Range<int> ledRow (int index);

    /** 4 x 2, a palette of four reds: stretched behind the LED column it glows between the LEDs. */
    juce::Image clipLight();
}

/** The drive fader, FilmStrips::driveFader: the cap moves from the left end (frame 0) to the right
    end (the last drawn frame). */
namespace FaderArt
{
    juce::Image faderStrip();

    /** Centre of the cap in frame `frame`, in frame coordinates. */
    juce::Point<float> capCentre (int frame);

    constexpr float capTravelStart = 44.0f;
    constexpr float capTravelEnd = 421.0f;
    constexpr float slotCentreY = 51.0f;
}
