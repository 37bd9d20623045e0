#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the editor places each control on the 926 x 1200 design. The background prints its
    panels, slots and labels around these rectangles, and the preview composes the frames into them,
    so both must agree with the editor's layout. */
namespace DesignLayout
{
    using R = juce::Rectangle<int>;

    const R design { 0, 0, 926, 1200 };

    const R driveFader { 114, 533, 465, 102 };
    const R outputKnob { 712, 542, 99, 84 };
    const R dustKnob { 412, 703, 129, 135 };
    const R loFiKnob { 540, 703, 129, 135 };
    const R mixKnob { 662, 703, 129, 135 };
    const R lowKnob { 384, 910, 130, 130 };
    const R midKnob { 535, 910, 130, 130 };
    const R highKnob { 685, 910, 130, 130 };
    const R inTrim { 770, 38, 50, 50 };
    const R outTrim { 840, 38, 50, 50 };
    const R barMeter { 184, 408, 231, 50 };
    const R presetBox { 184, 1, 350, 120 };
    const R leftMeter { 634, 238, 73, 248 };
    const R rightMeter { 716, 238, 73, 248 };
    const R saveButton { 610, 30, 66, 133 };
    const R deleteButton { 667, 30, 66, 133 };
    const R previousButton { 526, 32, 60, 120 };
    const R nextButton { 559, 32, 60, 120 };
    const R autoGainButton { 611, 534, 101, 105 };
    const R driveSwitch { 417, 682, 33, 35 };
    const R lofiSwitch { 543, 682, 33, 35 };
    const R powerSwitch { 9, 40, 88, 42 };
    const R typeScreen { 164, 255, 432, 224 };

    /** Type buttons A to H: two columns of four. */
    inline R typeButton (int index)
    {
        static const int ys[] { 666, 765, 864, 962 };
        return { index % 2 == 0 ? 105 : 230, ys[index / 2], 129, 106 };
    }

    /** The bar meter as the type screens see it: the part of a screen it shows through. */
    inline R barInsideScreen() { return barMeter - typeScreen.getPosition(); }

    /** The clip light box of a level meter, in the meter's coordinates: the 4 x 2 picture is fitted
        centred into a meter-sized box offset by (2, 50). */
    inline juce::Rectangle<float> clipLightInMeter (R meter)
    {
        const auto box = juce::Rectangle<float> (2.0f, 50.0f, (float) meter.getWidth(), (float) meter.getHeight());
        const auto height = box.getWidth() / 2.0f;
        return box.withSizeKeepingCentre (box.getWidth(), height);
    }
}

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
