/*
 * Checks that FilmStripComponent draws the film-strip frame matching a float held in a
 * std::atomic, reading that value again on each paint and drawing at the component's opacity. The
 * static frameForValue must keep the index inside the strip for any float, including infinities
 * and NaN. A strip with no image, no frames, or more frames than the image has pixel rows draws
 * nothing.
 */
#include "EditorTestSupport.h"
#include "editor/FilmStripComponent.h"

#include <gtest/gtest.h>

#include <limits>

using namespace EditorTestSupport;

namespace
{
struct ShownValue
{
    float value;
    int frame;
};

/** A strip component of the table's frame size showing `value`, as the editor builds the bar meter. */
struct StripOnValue
{
    // value is declared before strip, so it is constructed first; std::atomic cannot be copied, so
    // the strip can only refer to this member.
    StripOnValue (const FilmStripSpec& spec, float initialValue, float opacity = 1.0f)
        : value (initialValue), strip (value, opacity)
    {
        strip.setImage (EmbeddedAssets::image (spec), spec.numFrames);
        // The bounds are exactly one frame, so the frame is drawn unscaled and can be compared
        // with the strip's own frames.
        strip.setBounds (0, 0, spec.frameWidth, spec.frameHeight);
    }

    std::atomic<float> value;
    FilmStripComponent strip;
};

constexpr auto infinity = std::numeric_limits<float>::infinity();

// The bar meter rests at 1.0 (empty bar, last frame) and reads 0 as a full bar. Values from outside
// never pick a frame beyond the strip: negative, huge, infinite and NaN values included.
const ShownValue barMeterValues[] {
    { 0.0f, 0 },       { 0.5f, 30 },      { 1.0f, 59 },          { -0.25f, 0 },          { 1.7f, 59 },
    { 0.999f, 59 },    { 1.0f / 60.0f, 1 }, { 1.0e30f, 59 },     { infinity, 59 },       { -infinity, 0 },
    { std::numeric_limits<float>::quiet_NaN(), 0 },
};

// A level meter's column: a full-scale sine (4.95) and anything from 26/27 up light every LED.
const ShownValue ledColumnValues[] {
    { 4.95f, 26 }, { 0.5f, 13 }, { 0.963f, 26 }, { 0.9629f, 25 }, { 0.0f, 0 }, { 7.0f, 26 },
};
} // namespace

TEST (FilmStripComponent, BarMeterDrawsTheFrameOfItsValue)
{
    // With 60 frames, 0.5 picks frame 30 and 1/60 picks frame 1, while 1.0 and everything above it
    // give the last frame, 59.
    for (const auto& [value, frame] : barMeterValues)
    {
        StripOnValue bar (FilmStrips::barMeter, value);
        EXPECT_EQ (frameShownIn (render (bar.strip), FilmStrips::barMeter), frameLike (FilmStrips::barMeter, frame)) << "value " << value;
    }
}

TEST (FilmStripComponent, LedColumnDrawsTheFrameOfItsLevel)
{
    // With 27 frames, 0.5 gives frame 13, 26/27 (about 0.963) reaches the top frame 26, and 0.9629
    // stays at 25.
    for (const auto& [value, frame] : ledColumnValues)
    {
        StripOnValue column (FilmStrips::ledColumn, value);
        EXPECT_EQ (frameShownIn (render (column.strip), FilmStrips::ledColumn), frameLike (FilmStrips::ledColumn, frame)) << "value " << value;
    }
}

TEST (FilmStripComponent, EachPaintReadsTheValueAfresh)
{
    StripOnValue bar (FilmStrips::barMeter, 1.0f);
    keepForReview (render (bar.strip), "bar_meter_at_rest");
    EXPECT_EQ (frameShownIn (render (bar.strip), FilmStrips::barMeter), frameLike (FilmStrips::barMeter, 59));

    // Only the atomic changes, with no call on the strip, so the next render must show frame 15
    // (0.25 of 60).
    bar.value = 0.25f;
    keepForReview (render (bar.strip), "bar_meter_at_quarter");
    EXPECT_EQ (frameShownIn (render (bar.strip), FilmStrips::barMeter), frameLike (FilmStrips::barMeter, 15));
}

TEST (FilmStripComponent, DrawsAtItsOpacity)
{
    StripOnValue faded (FilmStrips::barMeter, 0.0f, 0.5f);
    const auto image = render (faded.strip);
    const auto expected = stripFrame (FilmStrips::barMeter, 0);

    // The bar's frames are opaque, so every pixel comes out about half transparent.
    EXPECT_NEAR (image.getPixelAt (100, 25).getAlpha(), 128, 2);
    // The source frame's pixel is fully opaque, so the halved alpha comes only from the 0.5
    // opacity.
    EXPECT_EQ (expected.getPixelAt (100, 25).getAlpha(), 255);
}

TEST (FilmStripComponent, StripsWithoutFramesDrawNothing)
{
    std::atomic<float> value { 0.5f };
    const auto bar = EmbeddedAssets::image (FilmStrips::barMeter);

    struct Case
    {
        const char* what;
        juce::Image image;
        int numFrames;
    };

    // This component never receives setImage, which must also draw nothing.
    FilmStripComponent withoutImage (value, 1.0f);
    withoutImage.setBounds (0, 0, 231, 50);
    EXPECT_TRUE (isBlank (render (withoutImage)));

    const Case cases[] {
        { "null image", {}, 60 },
        { "zero frames", bar, 0 },
        { "negative frame count", bar, -3 },
        { "more frames than pixel rows", bar, bar.getHeight() + 1 },
    };

    for (const auto& c : cases)
    {
        FilmStripComponent strip (value, 1.0f);
        strip.setBounds (0, 0, 231, 50);
        strip.setImage (c.image, c.numFrames);

        EXPECT_TRUE (isBlank (render (strip))) << c.what;
    }
}

TEST (FilmStripComponent, FrameIndexStaysInsideTheStripForAnyValue)
{
    for (const auto frames : { 1, 27, 60, 1000 })
        for (const auto value : { -1.0e38f, -1.0f, 0.0f, 0.3f, 1.0f - 1.0e-7f, 1.0f, 2.0f, 1.0e38f, infinity, -infinity,
                                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() })
        {
            // Frame counts from 1 to 1000 are checked against values just below 1, huge, infinite,
            // NaN and denormal.
            const auto frame = FilmStripComponent::frameForValue (value, frames);
            EXPECT_GE (frame, 0) << value << " of " << frames;
            EXPECT_LT (frame, frames) << value << " of " << frames;
        }
}
