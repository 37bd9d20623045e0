#include "EditorTestSupport.h"
#include "editor/FilmStripKnobLooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace EditorTestSupport;

namespace
{
struct LookUnderTest
{
    const char* name;
    std::function<std::unique_ptr<FilmStripKnobLook>()> make;
    FilmStripSpec strip;
    double minimum, maximum, interval;
};

template <typename Look>
std::function<std::unique_ptr<FilmStripKnobLook>()> maker()
{
    return [] { return std::make_unique<Look>(); };
}

// Each look on a range like that of a slider using it, with a centre the steps reach exactly.
const LookUnderTest looks[] {
    { "BI", maker<CustomLookAndFeelBI>(), FilmStrips::bidirectionalRing, -12.0, 12.0, 0.1 },
    { "REV", maker<CustomLookAndFeelREV>(), FilmStrips::reverseRing, 0.0, 1.0, 0.0 },
    { "Kn", maker<CustomLookAndFeelKn>(), FilmStrips::ring, 0.0, 1.0, 0.0 },
    { "A", maker<CustomLookAndFeelA>(), FilmStrips::driveFader, 0.0, 1.5, 0.0001 },
    { "C", maker<CustomLookAndFeelC>(), FilmStrips::tealKnob, 0.0, 1.5, 0.0001 },
    { "D", maker<CustomLookAndFeelD>(), FilmStrips::orangeKnob, 0.0, 100.0, 0.001 },
    { "E", maker<CustomLookAndFeelE>(), FilmStrips::silverKnob, -15.0, 15.0, 0.001 },
};

/** A rotary slider of the strip's frame size drawn by `look`, the way the editor sets up its knobs. */
juce::Image renderSlider (FilmStripKnobLook& look, const LookUnderTest& setup, double value,
                          juce::Rectangle<int> bounds)
{
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (setup.minimum, setup.maximum, setup.interval);
    slider.setValue (value, juce::dontSendNotification);
    slider.setBounds (bounds);
    slider.setLookAndFeel (&look);
    const auto image = render (slider);
    slider.setLookAndFeel (nullptr);
    return image;
}

/** The smallest rectangle holding every mostly opaque pixel. */
juce::Rectangle<int> opaqueArea (const juce::Image& image)
{
    juce::Rectangle<int> area;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}

int frameDrawn (FilmStripKnobLook& look, const LookUnderTest& setup, double value)
{
    const auto image = renderSlider (look, setup, value, { setup.strip.frameWidth, setup.strip.frameHeight });
    return frameShownIn (image, setup.strip);
}

struct Position
{
    double proportion;
    int frames[7]; // BI, REV, Kn, A, C, D, E
};

// Frame 0 at the minimum (the full left arc for the two-sided trims), ceiling(N / 2) in the
// middle, and each look's own last drawn frame at the maximum.
const Position positions[] {
    { 0.0, { 64, 0, 0, 0, 0, 0, 0 } },
    { 0.5, { 0, 29, 29, 29, 28, 28, 29 } },
    { 1.0, { 128, 58, 58, 58, 56, 55, 57 } },
};
} // namespace

TEST (FilmStripKnobLook, EachLookDrawsTheFrameOfItsMinimumCentreAndMaximum)
{
    for (size_t i = 0; i < std::size (looks); ++i)
    {
        const auto& setup = looks[i];
        const auto look = setup.make();

        for (const auto& position : positions)
        {
            const auto value = setup.minimum + position.proportion * (setup.maximum - setup.minimum);
            EXPECT_EQ (frameDrawn (*look, setup, value), frameLike (setup.strip, position.frames[i]))
                << setup.name << " at " << position.proportion;
        }
    }
}

TEST (FilmStripKnobLook, OneStepAboveTheMinimumAlreadyLeavesTheFirstFrame)
{
    const auto& orange = looks[5];
    const auto look = orange.make();
    EXPECT_EQ (frameDrawn (*look, orange, orange.minimum + orange.interval), frameLike (orange.strip, 1));
}

TEST (FilmStripKnobLook, TrimCountsOutwardsFromTheCentre)
{
    // A trim of 0 dB on -12 to 12 in steps of 0.1: above the centre the ceiling rounds away from
    // it, below it rounds towards it, so the left arc needs two steps to appear.
    const struct
    {
        double value;
        int frame;
    } steps[] {
        { 0.0, 0 }, { 0.1, 65 }, { 0.2, 66 }, { -0.1, 0 }, { -0.2, 1 }, { -12.0, 64 }, { 12.0, 128 },
    };

    const auto& trim = looks[0];
    CustomLookAndFeelBI look;

    for (const auto& step : steps)
        EXPECT_EQ (frameDrawn (look, trim, step.value), frameLike (trim.strip, step.frame)) << step.value;

    keepForReview (renderSlider (look, trim, -6.0, { 64, 64 }), "trim_minus_6");
    keepForReview (renderSlider (look, trim, 9.0, { 64, 64 }), "trim_plus_9");
}

TEST (FilmStripKnobLook, OddValuesAndRangesPickAFrameInsideTheStrip)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    const struct
    {
        const char* what;
        double value, minimum, maximum;
        int ringFrame, trimFrame;
    } cases[] {
        { "empty range", 5.0, 5.0, 5.0, 0, 64 },
        { "value not a number", nan, 0.0, 1.0, 0, 64 },
        { "range not a number", 0.5, nan, 1.0, 0, 64 },
        { "below the range", -3.0, 0.0, 1.0, 0, 64 },
        { "far above the range", 1.0e300, 0.0, 1.0, 58, 128 },
        { "infinite value", infinity, 0.0, 1.0, 58, 128 },
        { "tiny range", 1.0, 0.0, 1.0e-310, 58, 128 },
    };

    CustomLookAndFeelKn ring;
    CustomLookAndFeelBI trim;

    for (const auto& c : cases)
    {
        EXPECT_EQ (ring.frameFor (c.value, c.minimum, c.maximum), c.ringFrame) << c.what;
        EXPECT_EQ (trim.frameFor (c.value, c.minimum, c.maximum), c.trimFrame) << c.what;
    }
}

TEST (FilmStripKnobLook, FrameIsStretchedOverTheWholeSlider)
{
    // The trims draw their 64 x 64 frames into 50 x 50; a slider twice as wide stretches x alone.
    CustomLookAndFeelKn look;
    const auto& ring = looks[2];
    const auto wide = renderSlider (look, ring, 1.0, { 128, 64 });
    const auto drawn = opaqueArea (wide);
    const auto frame = opaqueArea (stripFrame (ring.strip, 58));

    EXPECT_NEAR (drawn.getX(), 2 * frame.getX(), 2);
    EXPECT_NEAR (drawn.getRight(), 2 * frame.getRight(), 2);
    EXPECT_NEAR (drawn.getY(), frame.getY(), 1);
    EXPECT_NEAR (drawn.getBottom(), frame.getBottom(), 1);
}

TEST (FilmStripKnobLook, MissingStripDrawsNothing)
{
    struct LookWithoutArt : FilmStripKnobLook
    {
        LookWithoutArt() : FilmStripKnobLook ({ "missing.png", 64, 64, 60, 58 }) {}
    };

    LookWithoutArt look;
    const LookUnderTest setup { "missing", nullptr, FilmStrips::ring, 0.0, 1.0, 0.0 };
    EXPECT_TRUE (isBlank (renderSlider (look, setup, 0.5, { 64, 64 })));
}
