/*
 * Decodes the embedded images and font and checks them against the sizes, frame counts, PNG colour
 * types and frame order listed in imageTable. The parametrised suite checks each table entry's
 * decoded size and its colour-type byte read straight from the PNG header. The named tests cut
 * single frames with frameOf and measure them: pixel differences, alpha-weighted brightness,
 * counts of matching pixels, alpha-weighted centroids and pixels on a ring. These show that the
 * frames run in the order their index implies. frameOf takes its frame count from imageTable, so
 * every resource a test slices must be listed there.
 */
#include "BinaryData.h"
#include "EditorTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

// The editor draws every control from these resources by slicing frames at fixed heights and
// picking frames by index, so a strip with the wrong size, frame count or frame order shows the
// wrong state without any error. These tests hold the embedded art to the layout the editor uses.

namespace
{
// The values of the colour-type byte in a PNG IHDR chunk: 2 for RGB, 3 for indexed colour, 6 for
// RGB with alpha.
enum PngColourType
{
    truecolour = 2,
    palette = 3,
    truecolourWithAlpha = 6
};

// height is the whole strip. Frames are stacked vertically, each height / frames tall.
struct ImageSpec
{
    juce::String resource;
    int width;
    int height;
    int frames;
    PngColourType colourType;
};

// Resource, frame width, strip height and frame count come from the FilmStripSpec itself, so the
// art is checked against the numbers the spec holds rather than a copy of them.
ImageSpec strip (const FilmStripSpec& spec, PngColourType colourType)
{
    return { spec.resourceName(), spec.frameWidth, spec.height(), spec.numFrames, colourType };
}

// A two-frame entry holds both frames: the power switch is 133 by 126, so each of its frames is 63
// pixels high.
const ImageSpec imageTable[] {
    { "Carvelle_BG_png", 926, 1200, 1, truecolour },
    { "A_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "B_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "C_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "D_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "E_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "F_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "G_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "H_scrn_png", 432, 224, 1, truecolourWithAlpha },
    { "A_button_png", 129, 212, 2, truecolourWithAlpha },
    { "B_button_png", 129, 212, 2, truecolourWithAlpha },
    { "C_button_png", 129, 212, 2, truecolourWithAlpha },
    { "D_button_png", 129, 212, 2, truecolourWithAlpha },
    { "E_button_png", 129, 212, 2, truecolourWithAlpha },
    { "F_button_png", 129, 212, 2, truecolourWithAlpha },
    { "G_button_png", 129, 212, 2, truecolourWithAlpha },
    { "H_button_png", 129, 212, 2, truecolourWithAlpha },
    { "AG_Button_png", 101, 210, 2, truecolourWithAlpha },
    { "small_Button_png", 101, 210, 2, truecolourWithAlpha },
    { "main_power_switch_133x63_png", 133, 126, 2, truecolourWithAlpha },
    { "Save_60x60_png", 60, 120, 2, palette },
    { "Delete_60x60_png", 60, 120, 2, palette },
    { "LeftPreset_60x60_png", 60, 120, 2, palette },
    { "RightPreset_60x60_png", 60, 120, 2, palette },
    // The film strips as the editor's components slice them.
    strip (FilmStrips::barMeter, truecolourWithAlpha),
    strip (FilmStrips::ledColumn, truecolourWithAlpha),
    strip (FilmStrips::clipLight, palette),
    strip (FilmStrips::driveFader, truecolourWithAlpha),
    strip (FilmStrips::tealKnob, truecolourWithAlpha),
    strip (FilmStrips::orangeKnob, truecolourWithAlpha),
    strip (FilmStrips::silverKnob, truecolourWithAlpha),
    strip (FilmStrips::bidirectionalRing, palette),
    strip (FilmStrips::ring, palette),
    strip (FilmStrips::reverseRing, palette),
};

// Linear search by name. An unlisted resource throws invalid_argument carrying its name, so a test
// fails with that name rather than slicing with an invented frame count.
const ImageSpec& specOf (const juce::String& resource)
{
    for (const auto& spec : imageTable)
        if (resource == spec.resource)
            return spec;

    throw std::invalid_argument (resource.toStdString());
}

// A missing resource gives an invalid Image, which the layout test reports through isValid.
juce::Image decode (const juce::String& resource)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

// Reads the colour type from the stored header bytes, without decoding. The offset is 8 signature
// bytes, then 4 for the chunk length, 4 for "IHDR", 4 for width, 4 for height and 1 for bit depth,
// which makes 25. Missing or too-short data gives -1, which matches no colour type.
int pngColourTypeOf (const juce::String& resource)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size);
    constexpr int colourTypeOffset = 25; // signature (8), IHDR length and type (8), width, height, bit depth
    return data != nullptr && size > colourTypeOffset ? (int) (juce::uint8) data[colourTypeOffset] : -1;
}

/** Frame `index` of a resource, sliced the way the editor slices it. */
juce::Image frameOf (const juce::String& resource, int index)
{
    const auto& spec = specOf (resource);
    const auto strip = decode (resource);
    // Integer division of the decoded height: a 212-high button strip with 2 frames gives 106, so
    // frame 1 starts at y = 106.
    const auto frameHeight = strip.getHeight() / spec.frames;
    // createCopy gives the frame its own pixels, so it does not stay a view into the temporary
    // strip image.
    return strip.getClippedImage ({ 0, index * frameHeight, strip.getWidth(), frameHeight }).createCopy();
}

// Walks a's dimensions only, so both images must be the same size, as two frames of one strip are.
bool framesDiffer (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;

    return false;
}

// Brightness is weighted by alpha, so a transparent pixel counts as black whatever its colour. The
// sum is divided by every pixel, so an image that is half opaque white and half transparent gives
// 0.5.
float meanBrightness (const juce::Image& image)
{
    double sum = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getBrightness() * c.getFloatAlpha();
        }

    return (float) (sum / (image.getWidth() * image.getHeight()));
}

/** Alpha-weighted centre of the pixels that pass `predicate`. */
template <typename Predicate>
juce::Point<float> centreOf (const juce::Image& image, Predicate predicate)
{
    // Returns (-1, -1) when no pixel passes the predicate, which puts the point far off any angle
    // the knob test expects.
    double sx = 0.0, sy = 0.0, weight = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (predicate (c))
            {
                sx += x * c.getFloatAlpha();
                sy += y * c.getFloatAlpha();
                weight += c.getFloatAlpha();
            }
        }

    return weight > 0.0 ? juce::Point<float> ((float) (sx / weight), (float) (sy / weight)) : juce::Point<float> (-1.0f, -1.0f);
}

// Thresholds for the near-white of the knob arcs and of two knob indicators, with a little more
// room in blue than in red.
bool isWhitish (juce::Colour c)
{
    return c.getAlpha() > 128 && c.getRed() > 225 && c.getGreen() > 220 && c.getBlue() > 200;
}

/** The white value arc of the 64 x 64 ring knobs lies on the ring, well outside the cap. */
int arcPixels (const juce::Image& frame, bool leftHalf, bool rightHalf)
{
    int count = 0;

    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            // Measures from each pixel's centre (x + 0.5) to the centre of a 64-pixel frame and
            // keeps the band between radii 21 and 29. Columns 31 and 32 belong to neither half, so
            // pixels straight above or below the centre count for neither side.
            const auto distance = std::hypot ((float) x + 0.5f - 32.0f, (float) y + 0.5f - 32.0f);
            const auto onLeft = x < 31, onRight = x > 32;

            if (distance > 21.0f && distance < 29.0f && isWhitish (frame.getPixelAt (x, y))
                && ((leftHalf && onLeft) || (rightHalf && onRight)))
                ++count;
        }

    return count;
}

/** The angle, clockwise from twelve o'clock, of the point `p` seen from `centre`. */
float clockAngle (juce::Point<float> centre, juce::Point<float> p)
{
    // atan2 (dx, -dy) with y growing downwards: a point straight above gives 0, a point straight
    // to the right gives +pi/2, and seven o'clock comes out near -150 degrees.
    return std::atan2 (p.x - centre.x, centre.y - p.y);
}
} // namespace

// Empty fixture; each instance takes one ImageSpec from imageTable.
class ArtworkLayout : public ::testing::TestWithParam<ImageSpec>
{
};

TEST_P (ArtworkLayout, DecodesWithTheSizeFramesAndColourTypeTheEditorExpects)
{
    const auto& spec = GetParam();
    const auto image = decode (spec.resource);

    ASSERT_TRUE (image.isValid()) << spec.resource;
    EXPECT_EQ (image.getWidth(), spec.width);
    EXPECT_EQ (image.getHeight(), spec.height);
    // Frames must share the strip's height evenly, or frameOf's integer division would cut frames
    // short.
    EXPECT_EQ (image.getHeight() % spec.frames, 0) << "frames must tile the strip exactly";
    EXPECT_EQ (pngColourTypeOf (spec.resource), spec.colourType);
}

// Each instance is named after its resource, so a failure names the image.
INSTANTIATE_TEST_SUITE_P (EveryImage, ArtworkLayout, ::testing::ValuesIn (imageTable),
                          [] (const auto& info) { return info.param.resource.toStdString(); });

// Only two-frame images are compared, checking that frame 0 and frame 1 differ somewhere.
TEST (Artwork, TwoStateImagesShowADifferentPictureInEachFrame)
{
    for (const auto& spec : imageTable)
    {
        if (spec.frames == 2)
        {
            EXPECT_TRUE (framesDiffer (frameOf (spec.resource, 0), frameOf (spec.resource, 1))) << spec.resource;
        }
    }
}

// warm matches opaque pixels with strong red and little blue. The lit frame 1 must have more of
// them than the unlit frame 0, which catches a strip whose frames are swapped.
TEST (Artwork, LitStatesAreBrighterThanUnlitOnes)
{
    for (auto resource : { "A_button_png", "H_button_png", "AG_Button_png", "small_Button_png", "main_power_switch_133x63_png" })
    {
        const auto warm = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 200 && c.getBlue() < 140; };
        const auto off = frameOf (resource, 0), on = frameOf (resource, 1);
        EXPECT_GT (EditorTestSupport::countPixels (on, on.getBounds(), warm), EditorTestSupport::countPixels (off, off.getBounds(), warm)) << resource;
    }
}

// Each frame must be no brighter than the one before. The last check requires frame 0 to be more
// than twice as bright as frame 59, so 60 identical frames, which pass the first check, still
// fail.
TEST (Artwork, BarIsFullInTheFirstFrameAndEmptiesTowardsTheLast)
{
    float previous = std::numeric_limits<float>::max();

    for (int frame = 0; frame < 60; ++frame)
    {
        const auto brightness = meanBrightness (frameOf ("GRedx_png", frame));
        EXPECT_LE (brightness, previous) << "frame " << frame;
        previous = brightness;
    }

    EXPECT_GT (meanBrightness (frameOf ("GRedx_png", 0)), 2.0f * meanBrightness (frameOf ("GRedx_png", 59)));
}

// Brightness must rise strictly across the 27 frames. The row count adds one each time the centre
// column goes from transparent to opaque. ASSERT stops at the first partly transparent pixel,
// because such a pixel would blur the row count.
TEST (Artwork, LedColumnLightsUpFrameByFrameWithTransparentGapsBetweenOpaqueRows)
{
    float previous = -1.0f;

    for (int frame = 0; frame < 27; ++frame)
    {
        const auto image = frameOf ("VU_png", frame);
        const auto brightness = meanBrightness (image);
        EXPECT_GT (brightness, previous) << "frame " << frame;
        previous = brightness;

        // Scanning down the centre column: every LED row is opaque, every gap fully transparent.
        int ledRows = 0;
        bool inRow = false;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto alpha = image.getPixelAt (image.getWidth() / 2, y).getAlpha();
            ASSERT_TRUE (alpha == 0 || alpha == 255) << "frame " << frame << " row " << y;

            if (alpha == 255 && ! inRow)
                ++ledRows;

            inRow = alpha == 255;
        }

        EXPECT_EQ (ledRows, 26) << "frame " << frame;
    }
}

// Every pixel must be opaque with red more than twice the larger of green and blue, and exactly
// four distinct ARGB values may appear.
TEST (Artwork, ClipLightIsFourOpaqueReds)
{
    const auto light = decode ("clip_led_png");
    std::set<juce::uint32> colours;

    for (int y = 0; y < light.getHeight(); ++y)
        for (int x = 0; x < light.getWidth(); ++x)
        {
            const auto c = light.getPixelAt (x, y);
            EXPECT_EQ (c.getAlpha(), 255);
            EXPECT_GT (c.getRed(), 2 * juce::jmax (c.getGreen(), c.getBlue()));
            colours.insert (c.getARGB());
        }

    EXPECT_EQ (colours.size(), 4u);
}

// The bar area inside a screen must be fully transparent, while the points (300, 10) and (10, 10)
// must be opaque.
TEST (Artwork, TypeScreensAreClearOverTheBarMeterAndOpaqueElsewhere)
{
    const auto barInScreen = DesignLayout::barInsideScreen();

    for (auto resource : { "A_scrn_png", "B_scrn_png", "C_scrn_png", "D_scrn_png", "E_scrn_png", "F_scrn_png", "G_scrn_png", "H_scrn_png" })
    {
        const auto screen = decode (resource);
        EXPECT_EQ (EditorTestSupport::countPixels (screen, barInScreen, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0) << resource;
        EXPECT_EQ (screen.getPixelAt (300, 10).getAlpha(), 255) << resource;
        EXPECT_EQ (screen.getPixelAt (10, 10).getAlpha(), 255) << resource;
    }
}

TEST (Artwork, FaderCapTravelsFromLeftToRight)
{
    float previous = -1.0f;

    for (int frame = 0; frame < 59; ++frame)
    {
        const auto x = centreOf (frameOf ("SL_ider_png", frame), [] (juce::Colour c) { return c.getAlpha() == 255; }).x;
        EXPECT_GT (x, previous) << "frame " << frame;
        previous = x;
    }

    EXPECT_LT (centreOf (frameOf ("SL_ider_png", 0), [] (juce::Colour c) { return c.getAlpha() == 255; }).x, 465.0f * 0.2f);
    EXPECT_GT (previous, 465.0f * 0.8f);
}

// centre is the point the indicator turns around, and isIndicator picks the indicator's pixels out
// of the frame.
struct KnobSweep
{
    const char* resource;
    int lastDrawnFrame;
    juce::Point<float> centre;
    bool (*isIndicator) (juce::Colour);
};

// The indicator must sit near -145 degrees at frame 0, near 0 (twelve o'clock) at the middle frame
// and near +145 degrees at lastDrawnFrame, each within 15 degrees. Its angle must also rise on
// every frame, which with clockAngle means turning clockwise.
TEST (Artwork, KnobIndicatorsTurnClockwiseFromSevenToFiveOClock)
{
    const auto amberDot = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 230 && c.getBlue() < 150 && c.getGreen() > 150; };
    const KnobSweep knobs[] {
        { "B_Knob_png", FilmStrips::tealKnob.lastDrawnFrame, { 49.5f, 42.0f }, isWhitish },
        { "YKnob_png", FilmStrips::orangeKnob.lastDrawnFrame, { 64.5f, 73.0f }, isWhitish },
        { "SKnob_png", FilmStrips::silverKnob.lastDrawnFrame, { 65.0f, 65.0f }, amberDot },
    };

    for (const auto& knob : knobs)
    {
        auto angleAt = [&] (int frame) { return clockAngle (knob.centre, centreOf (frameOf (knob.resource, frame), knob.isIndicator)); };
        const auto degrees = juce::MathConstants<float>::pi / 180.0f;

        EXPECT_NEAR (angleAt (0), -145.0f * degrees, 15.0f * degrees) << knob.resource;
        EXPECT_NEAR (angleAt (knob.lastDrawnFrame / 2), 0.0f, 15.0f * degrees) << knob.resource;
        EXPECT_NEAR (angleAt (knob.lastDrawnFrame), 145.0f * degrees, 15.0f * degrees) << knob.resource;

        for (int frame = 1; frame <= knob.lastDrawnFrame; ++frame)
            EXPECT_GT (angleAt (frame), angleAt (frame - 1)) << knob.resource << " frame " << frame;
    }
}

// Frames 0 and 65 show no arc. From frame 1 to 64 the left arc never shrinks while the right half
// keeps at most 3 stray pixels, and frames 66 to 128 mirror this. The last right arc must exceed
// 60 pixels.
TEST (Artwork, BidirectionalRingGrowsToTheLeftThenToTheRight)
{
    EXPECT_EQ (arcPixels (frameOf ("knob_bidirectional_png", 0), true, true), 0);
    EXPECT_EQ (arcPixels (frameOf ("knob_bidirectional_png", 65), true, true), 0);

    int previous = 0;
    for (int frame = 1; frame <= 64; ++frame)
    {
        const auto image = frameOf ("knob_bidirectional_png", frame);
        EXPECT_GE (arcPixels (image, true, false), previous) << "frame " << frame;
        EXPECT_LE (arcPixels (image, false, true), 3) << "frame " << frame;
        previous = arcPixels (image, true, false);
    }

    previous = 0;
    for (int frame = 66; frame <= 128; ++frame)
    {
        const auto image = frameOf ("knob_bidirectional_png", frame);
        EXPECT_GE (arcPixels (image, false, true), previous) << "frame " << frame;
        EXPECT_LE (arcPixels (image, true, false), 3) << "frame " << frame;
        previous = arcPixels (image, false, true);
    }

    EXPECT_GT (previous, 60);
}

// The forward ring is empty at frame 0 and never shrinks up to frame 58. The reverse ring is empty
// at frame 59, but frame 58 must still show something, less than a tenth of its frame 0.
TEST (Artwork, RingArcsGrowForwardsAndShrinkInReverse)
{
    auto arc = [] (const char* resource, int frame) { return arcPixels (frameOf (resource, frame), true, true); };

    EXPECT_EQ (arc ("knob_png", 0), 0);
    EXPECT_EQ (arc ("knob_reverse_png", 59), 0);
    EXPECT_GT (arc ("knob_reverse_png", 58), 0);
    EXPECT_LT (arc ("knob_reverse_png", 58), arc ("knob_reverse_png", 0) / 10);

    for (int frame = 1; frame <= 58; ++frame)
    {
        EXPECT_GE (arc ("knob_png", frame), arc ("knob_png", frame - 1)) << "frame " << frame;
        EXPECT_LE (arc ("knob_reverse_png", frame), arc ("knob_reverse_png", frame - 1)) << "frame " << frame;
    }

    // The reverse strip starts where the forward one ends: the full arc.
    EXPECT_NEAR (arc ("knob_reverse_png", 0), arc ("knob_png", 58), 6);
}

// Passes only if the embedded bytes load as a typeface with a non-empty name.
TEST (Artwork, DisplayFontLoadsAsATypeface)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("VogieSemiBoldExpanded_ttf", size);
    ASSERT_NE (data, nullptr);

    const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().isNotEmpty());
}
