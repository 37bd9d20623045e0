#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the editor places each control on the 926 x 1200 design. The art tool prints the
    background's panels, slots and labels around these rectangles and composes its previews into
    them, so the editor and the artwork read the same table. */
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

    // Four knobs lie beyond the design's right edge, where the editor clips them: never seen and
    // never touched, the shelf frequencies stay reachable through the host only.
    const R lowFreqKnob { 1308, 1108, 226, 245 };
    const R highFreqKnob { 1308, 427, 226, 245 };
    const R lpKnob { 1185, 21, 75, 75 };
    const R hpKnob { 1099, 21, 75, 75 };

    /** Type buttons A to H: two columns of four. */
    inline R typeButton (int index)
    {
        static const int ys[] { 666, 765, 864, 962 };
        return { index % 2 == 0 ? 105 : 230, ys[index / 2], 129, 106 };
    }

    /** The bar meter as the type screens see it: the part of a screen it shows through. */
    inline R barInsideScreen() { return barMeter - typeScreen.getPosition(); }

    /** The clip light's box in a level meter's own coordinates: as large as the meter and offset
        by (2, 50), so the meter clips its lower part; the picture is fitted centred into it. */
    inline R clipLightBox (R meterLocalBounds) { return meterLocalBounds + juce::Point<int> (2, 50); }

    /** Where the fitted clip light lands in a meter placed at `meter`, in the meter's coordinates. */
    inline juce::Rectangle<float> clipLightInMeter (R meter)
    {
        const auto box = clipLightBox (meter.withZeroOrigin()).toFloat();
        const auto height = box.getWidth() / 2.0f;
        return box.withSizeKeepingCentre (box.getWidth(), height);
    }
}

/** The name the resource compiler gives a file of assets/: "SKnob.png" is embedded as "SKnob_png". */
inline juce::String embeddedResourceName (const char* fileName)
{
    return juce::String (fileName).replaceCharacter ('.', '_');
}

/** The film strips: frames stacked from the top, each as wide as the image. The art tool renders
    them with these sizes and counts, and the editor's components slice and pick frames by them. */
struct FilmStripSpec
{
    /** The file under assets/images; embedded under the same name with the dot turned into '_'. */
    const char* fileName;
    int frameWidth;
    int frameHeight;
    int numFrames;

    /** The frame a control shows at the top of its range; later frames are in the strip but never drawn. */
    int lastDrawnFrame;

    constexpr int height() const { return frameHeight * numFrames; }

    juce::String resourceName() const { return embeddedResourceName (fileName); }
};

namespace FilmStrips
{
    /** The bar meter inside the screen window: full in frame 0, empty in the last frame. */
    constexpr FilmStripSpec barMeter { "GRedx.png", 231, 50, 60, 59 };

    /** A level meter's LED column: frame k lights the lowest k LEDs. */
    constexpr FilmStripSpec ledColumn { "VU.png", 73, 248, 27, 26 };

    /** The clip light behind a LED column: a single 4 x 2 picture stretched over its box. */
    constexpr FilmStripSpec clipLight { "clip_led.png", 4, 2, 1, 0 };

    constexpr FilmStripSpec driveFader { "SL_ider.png", 465, 102, 59, 58 };
    constexpr FilmStripSpec tealKnob { "B_Knob.png", 99, 84, 59, 56 };
    constexpr FilmStripSpec orangeKnob { "YKnob.png", 129, 135, 59, 55 };
    constexpr FilmStripSpec silverKnob { "SKnob.png", 130, 130, 60, 57 };

    /** Two-sided: frames 0 to centreFrame grow an arc to the left, centreFrame + 1 to
        lastDrawnFrame one to the right; frames 0 and centreFrame + 1 show no arc. */
    constexpr FilmStripSpec bidirectionalRing { "knob_bidirectional.png", 64, 64, 130, 128 };
    constexpr int bidirectionalCentreFrame = 64;

    constexpr FilmStripSpec ring { "knob.png", 64, 64, 60, 58 };
    constexpr FilmStripSpec reverseRing { "knob_reverse.png", 64, 64, 60, 58 };
}

/** The two-frame button pictures (the upper frame off or released, the lower on or held down) and
    the single pictures of the background and the type screens, as the art tool renders them and the
    editor shows them. */
namespace ButtonImages
{
    constexpr FilmStripSpec autoGain { "AG_Button.png", 101, 105, 2, 1 };

    /** The lamp of the drive and lo-fi switches, shown squeezed into 33 x 35. */
    constexpr FilmStripSpec lamp { "small_Button.png", 101, 105, 2, 1 };

    /** Shown at 88 x 42. */
    constexpr FilmStripSpec powerSwitch { "main_power_switch_133x63.png", 133, 63, 2, 1 };

    /** The preset keys fill the upper half of their buttons. */
    constexpr FilmStripSpec savePreset { "Save_60x60.png", 60, 60, 2, 1 };
    constexpr FilmStripSpec deletePreset { "Delete_60x60.png", 60, 60, 2, 1 };
    constexpr FilmStripSpec previousPreset { "LeftPreset_60x60.png", 60, 60, 2, 1 };
    constexpr FilmStripSpec nextPreset { "RightPreset_60x60.png", 60, 60, 2, 1 };

    /** Types A to H. */
    constexpr FilmStripSpec typeButtons[] {
        { "A_button.png", 129, 106, 2, 1 }, { "B_button.png", 129, 106, 2, 1 }, { "C_button.png", 129, 106, 2, 1 },
        { "D_button.png", 129, 106, 2, 1 }, { "E_button.png", 129, 106, 2, 1 }, { "F_button.png", 129, 106, 2, 1 },
        { "G_button.png", 129, 106, 2, 1 }, { "H_button.png", 129, 106, 2, 1 },
    };
}

namespace Pictures
{
    constexpr FilmStripSpec background { "Carvelle_BG.png", 926, 1200, 1, 0 };

    /** The screens of types A to H, each as large as the screen window. */
    constexpr FilmStripSpec typeScreens[] {
        { "A_scrn.png", 432, 224, 1, 0 }, { "B_scrn.png", 432, 224, 1, 0 }, { "C_scrn.png", 432, 224, 1, 0 },
        { "D_scrn.png", 432, 224, 1, 0 }, { "E_scrn.png", 432, 224, 1, 0 }, { "F_scrn.png", 432, 224, 1, 0 },
        { "G_scrn.png", 432, 224, 1, 0 }, { "H_scrn.png", 432, 224, 1, 0 },
    };
}
