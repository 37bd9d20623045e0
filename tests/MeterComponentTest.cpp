#include "EditorTestSupport.h"
#include "editor/MeterComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace EditorTestSupport;

namespace
{
/** A level meter at its design size on a published pair, as the editor binds it to the processor. */
struct Meter
{
    explicit Meter (float initialLevel) : level (initialLevel)
    {
        meter.setBounds (DesignLayout::leftMeter.withZeroOrigin());
    }

    void show (float newLevel)
    {
        level = newLevel;
        runMessageLoopFor (100); // the clip light polls every 8 ms; the column reads the level as it paints
    }

    std::atomic<float> auxLevel { 0.0f };
    std::atomic<float> level;
    MeterComponent meter { auxLevel, level };
};

/** A pixel in the middle of the clip light's box where the column's frames are transparent, so the
    light shows there when it is on and nothing does when it is off. */
juce::Point<int> gapOverTheClipLight()
{
    const auto frame = stripFrame (FilmStrips::ledColumn, FilmStrips::ledColumn.lastDrawnFrame);
    const auto light = DesignLayout::clipLightInMeter (DesignLayout::leftMeter).toNearestIntEdges();
    const auto x = frame.getWidth() / 2;

    for (int y = light.getCentreY(); y < light.getBottom(); ++y)
        if (frame.getPixelAt (x, y).getAlpha() == 0)
            return { x, y };

    return { -1, -1 };
}

bool clipLightShows (Meter& m)
{
    const auto gap = gapOverTheClipLight();
    const auto pixel = render (m.meter).getPixelAt (gap.x, gap.y);
    return pixel.getAlpha() == 255 && pixel.getRed() > 2 * juce::jmax (pixel.getGreen(), pixel.getBlue());
}

/** The frame the LED column shows, judged above the clip light so the light cannot disturb it. */
int ledFrameShown (Meter& m)
{
    const juce::Rectangle<int> aboveTheLight (0, 0, FilmStrips::ledColumn.frameWidth, 150);
    const auto image = render (m.meter).getClippedImage (aboveTheLight).createCopy();

    for (int frame = 0; frame < FilmStrips::ledColumn.numFrames; ++frame)
        if (samePixels (image, stripFrame (FilmStrips::ledColumn, frame).getClippedImage (aboveTheLight).createCopy()))
            return frame;

    return -1;
}

struct LevelCase
{
    const char* what;
    float level;
    bool clipLight;
    int ledFrame;
};

const LevelCase levels[] {
    { "full-scale square wave", 7.0f, true, 26 },
    { "full-scale sine", 4.95f, false, 26 },
    { "exactly at the threshold", 6.0f, false, 26 },
    { "just above the threshold", 6.001f, true, 26 },
    { "power off", 0.0f, false, 0 },
    { "half way up the column", 0.5f, false, 13 },
    { "not a number", std::numeric_limits<float>::quiet_NaN(), false, 0 },
    { "infinite", std::numeric_limits<float>::infinity(), true, 26 },
};
} // namespace

TEST (MeterComponent, ClipLightAndLedColumnFollowTheLevel)
{
    ASSERT_GE (gapOverTheClipLight().y, 0) << "the column has no gap over the clip light";

    for (const auto& c : levels)
    {
        Meter m (0.0f);
        m.show (c.level);
        EXPECT_EQ (clipLightShows (m), c.clipLight) << c.what;
        EXPECT_EQ (ledFrameShown (m), c.ledFrame) << c.what;
    }
}

TEST (MeterComponent, ClipLightGoesOutWhenTheLevelFalls)
{
    Meter m (7.0f);
    m.show (7.0f);
    keepForReview (render (m.meter), "meter_clipping");
    ASSERT_TRUE (clipLightShows (m));

    m.show (0.0f);
    keepForReview (render (m.meter), "meter_power_off");
    EXPECT_FALSE (clipLightShows (m));
    EXPECT_EQ (ledFrameShown (m), 0);
}

TEST (MeterComponent, APartialRepaintLeavesNoPartOfTheColumnOnAnOlderFrame)
{
    /** Records the areas the meter asks to have repainted, in its own coordinates. */
    struct RepaintRecorder : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return record (bounds); }
        bool invalidate (const juce::Rectangle<int>& area) override { return record (area); }
        void releaseResources() override {}

        bool record (juce::Rectangle<int> area)
        {
            wholeMeterAsked = wholeMeterAsked || area.contains (bounds);
            return false;
        }

        juce::Rectangle<int> bounds;
        bool wholeMeterAsked = false;
    };

    Meter m (7.0f);
    m.meter.setVisible (true);
    m.show (7.0f);
    ASSERT_TRUE (clipLightShows (m));

    auto recorder = std::make_unique<RepaintRecorder>();
    auto& repaints = *recorder;
    repaints.bounds = m.meter.getLocalBounds();
    m.meter.setCachedComponentImage (recorder.release());
    repaints.wholeMeterAsked = false; // installing it repaints

    // Power off between two of the column's ticks, and a repaint of the clip light's area (the light going out)
    // before the next tick: that area shows silence, the column's upper rows still the clipping frame.
    m.level = 0.0f;
    juce::Image screen (juce::Image::ARGB, m.meter.getWidth(), m.meter.getHeight(), true);
    {
        juce::Graphics g (screen);
        g.reduceClipRegion (DesignLayout::clipLightBox (m.meter.getLocalBounds()));
        m.meter.paintEntireComponent (g, true);
    }

    runMessageLoopFor (3 * FilmStripComponent::pollIntervalMs);
    EXPECT_TRUE (repaints.wholeMeterAsked);
}

TEST (MeterComponent, ClipThresholds)
{
    struct Case
    {
        float auxLevel, level;
        bool clips;
    };

    // The auxiliary level is compared in double precision with 6.789582, the level in float with 6.
    const Case cases[] {
        { 0.0f, 6.0f, false },
        { 0.0f, std::nextafter (6.0f, 7.0f), true },
        { 6.7895f, 0.0f, false },
        { 6.7896f, 0.0f, true },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
        { 0.0f, -7.0f, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MeterComponent::isClipping (c.auxLevel, c.level), c.clips) << c.auxLevel << ", " << c.level;
}
