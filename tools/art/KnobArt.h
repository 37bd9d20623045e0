#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a knob sits inside one frame of its strip; the background prints its scale around it. */
struct KnobGeometry
{
    juce::Point<float> centre;
    float radius;
};

/** The rotary controls: three capped knobs (teal, orange, silver) and three ring knobs whose white
    arc shows the value. Each strip's last drawn frame is the end of the sweep. */
namespace KnobArt
{
    constexpr KnobGeometry tealGeometry { { 49.5f, 42.0f }, 33.0f };
    constexpr KnobGeometry orangeGeometry { { 64.5f, 73.0f }, 45.0f };
    constexpr KnobGeometry silverGeometry { { 65.0f, 65.0f }, 43.0f };
    constexpr KnobGeometry ringGeometry { { 32.0f, 32.0f }, 27.0f };

    juce::Image tealKnobStrip();      // 99 x 84 frames, 59 of them, sweep ends at frame 56
    juce::Image orangeKnobStrip();    // 129 x 135 frames, 59 of them, sweep ends at frame 55
    juce::Image silverKnobStrip();    // 130 x 130 frames, 60 of them, sweep ends at frame 57

    /** 130 frames: 0 and 65 show no arc, 1 to 64 an arc growing anticlockwise from twelve o'clock
        to the left end, 66 to 128 (and 129) one growing clockwise to the right end. */
    juce::Image bidirectionalRingStrip();

    /** 60 frames: the arc grows clockwise from the start; none in frame 0, full from frame 58. */
    juce::Image ringStrip();

    /** 60 frames: the arc runs from the value to the end; full in frame 0, a short mark at the end
        in frame 58, none in frame 59. */
    juce::Image reverseRingStrip();
}
