#pragma once

#include "editor/DesignLayout.h"

#include <juce_graphics/juce_graphics.h>

/** Where a knob sits inside one frame of its strip; the background prints its scale around it. */
struct KnobGeometry
{
    juce::Point<float> centre;
    float radius;
};

/** The rotary sweep shared by all knobs and the printed scales around them: from about seven to
    about five o'clock, clockwise, in JUCE's angle convention (radians clockwise from twelve). */
namespace Sweep
{
    constexpr float start = -2.53f;
    constexpr float end = 2.53f;

    /** The angle a strip shows in `frame` when frame `lastFrame` is the end of the sweep; frames
        past it (never drawn by the editor) repeat the end. */
    inline float angleForFrame (int frame, int lastFrame)
    {
        const auto proportion = juce::jlimit (0.0f, 1.0f, (float) frame / (float) lastFrame);
        return start + proportion * (end - start);
    }
}

/** The rotary controls: three capped knobs (teal, orange, silver) and three ring knobs whose white
    arc shows the value. Each strip's last drawn frame is the end of the sweep. */
namespace KnobArt
{
    constexpr KnobGeometry tealGeometry { { 49.5f, 42.0f }, 33.0f };
    constexpr KnobGeometry orangeGeometry { { 64.5f, 73.0f }, 45.0f };
    constexpr KnobGeometry silverGeometry { { 65.0f, 65.0f }, 43.0f };
    constexpr KnobGeometry ringGeometry { { 32.0f, 32.0f }, 27.0f };

    // The strips' sizes and frame counts are those of FilmStrips; each sweep ends at its last drawn frame.
    juce::Image tealKnobStrip();
    juce::Image orangeKnobStrip();
    juce::Image silverKnobStrip();

    /** No arc in frame 0 and just after the centre frame; up to the centre an arc growing
        anticlockwise from twelve o'clock to the left end, after it one growing clockwise to the
        right end (the frames past the last drawn one repeat it). */
    juce::Image bidirectionalRingStrip();

    /** The arc grows clockwise from the start; none in frame 0, full from the last drawn frame. */
    juce::Image ringStrip();

    /** The arc runs from the value to the end; full in frame 0, a short mark at the end in the last
        drawn frame, none after it. */
    juce::Image reverseRingStrip();
}
