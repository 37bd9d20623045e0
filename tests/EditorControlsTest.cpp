#include "EditorFixture.h"

using namespace EditorFixtureSupport;
using namespace EditorTestSupport;

namespace
{
/** The share of a picture's opaque pixels that the rendering shows unchanged at `place`: 1 when the picture lies
    on top there, pixel for pixel. */
double shareShownAt (const juce::Image& rendering, juce::Rectangle<int> place, const juce::Image& picture)
{
    const juce::Image::BitmapData shown (rendering, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData expected (picture, juce::Image::BitmapData::readOnly);
    int opaque = 0, same = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto colour = expected.getPixelColour (x, y); colour.getAlpha() == 255)
            {
                ++opaque;
                same += shown.getPixelColour (place.getX() + x, place.getY() + y) == colour ? 1 : 0;
            }

    return opaque > 0 ? (double) same / opaque : 0.0;
}

/** The frame of `strip` that the rendering shows at `place` most faithfully. */
int frameShownAt (const juce::Image& rendering, juce::Rectangle<int> place, const FilmStripSpec& strip)
{
    int best = -1;
    double bestShare = -1.0;

    for (int frame = 0; frame <= strip.lastDrawnFrame; ++frame)
        if (const auto share = shareShownAt (rendering, place, stripFrame (strip, frame)); share > bestShare)
        {
            best = frame;
            bestShare = share;
        }

    return best;
}

juce::Image picture (const FilmStripSpec& spec) { return stripFrame (spec, 0); }

/** Mean difference per channel, 0 to 255, of two images of one size. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

juce::Image halfSize (const juce::Image& image)
{
    return image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);
}

class EditorControlsTest : public EditorFixture
{
protected:
    void switchOnlyType (int index)
    {
        for (int k = 0; k < 8; ++k)
            set (ParameterIds::typeButtons[k], k == index ? 1.0f : 0.0f);
    }

    juce::Image renderAt (int width)
    {
        editor->setSize (width, width * 1200 / 926);
        return render (*editor);
    }

    std::vector<int> litTypeButtons()
    {
        std::vector<int> lit;
        for (int k = 0; k < 8; ++k)
            if (editor->typeButtons[(size_t) k].getToggleState())
                lit.push_back (k);
        return lit;
    }

    std::vector<int> shownScreens()
    {
        std::vector<int> shown;
        for (int k = 0; k < 8; ++k)
            if (editor->typeScreens[(size_t) k].isVisible())
                shown.push_back (k);
        return shown;
    }

    std::vector<float> typeValues()
    {
        std::vector<float> values;
        for (auto* id : ParameterIds::typeButtons)
            values.push_back (raw (id));
        return values;
    }
};
} // namespace

TEST_F (EditorControlsTest, RendersTheActiveTypesScreenAndTheParametersFramesAtFullScale)
{
    switchOnlyType (2);
    set (ParameterIds::drymixKnob, 100.0f);
    set (ParameterIds::LFKnob, -15.0f);
    set (ParameterIds::outPKnob, 0.75f);
    set (ParameterIds::AGButton, 1.0f);
    openEditor();

    const auto full = renderAt (926);
    keepForReview (full, "editor-full");
    ASSERT_EQ (full.getBounds(), juce::Rectangle<int> (926, 1200));

    for (int k = 0; k < 8; ++k)
    {
        const auto share = shareShownAt (full, DesignLayout::typeScreen, picture (Pictures::typeScreens[k]));
        if (k == 2)
            EXPECT_DOUBLE_EQ (share, 1.0);
        else
            EXPECT_LT (share, 0.99) << "screen " << k; // the screens share their dark glass
    }

    EXPECT_EQ (frameShownAt (full, DesignLayout::mixKnob, FilmStrips::orangeKnob), FilmStrips::orangeKnob.lastDrawnFrame);
    EXPECT_EQ (frameShownAt (full, DesignLayout::lowKnob, FilmStrips::silverKnob), 0);
    EXPECT_EQ (frameShownAt (full, DesignLayout::outputKnob, FilmStrips::tealKnob),
               frameLike (FilmStrips::tealKnob, (int) std::ceil (0.5 * FilmStrips::tealKnob.lastDrawnFrame)));
    EXPECT_EQ (frameShownAt (full, DesignLayout::autoGainButton, ButtonImages::autoGain), 1);
    EXPECT_EQ (frameShownAt (full, DesignLayout::typeButton (2), ButtonImages::typeButtons[2]), 1);
    EXPECT_EQ (frameShownAt (full, DesignLayout::typeButton (0), ButtonImages::typeButtons[0]), 0);

    // Where no control lies the background shows pixel for pixel.
    const juce::Rectangle<int> bareCorner (0, 1100, 100, 100);
    EXPECT_DOUBLE_EQ (shareShownAt (full, bareCorner, picture (Pictures::background).getClippedImage (bareCorner).createCopy()), 1.0);
}

TEST_F (EditorControlsTest, AtHalfScaleShowsTheSamePictureHalved)
{
    switchOnlyType (2);
    openEditor();
    const auto fullWithC = renderAt (926);
    const auto halfWithC = renderAt (463);
    keepForReview (halfWithC, "editor-half");
    ASSERT_EQ (halfWithC.getBounds(), juce::Rectangle<int> (463, 600));

    switchOnlyType (5);
    const auto fullWithF = renderAt (926);

    const auto screen = (DesignLayout::typeScreen.toFloat() * 0.5f).toNearestInt();
    const auto halvedC = halfSize (fullWithC), halvedF = halfSize (fullWithF);

    // The resizer corner is drawn at window size, so it is left out of the whole-picture comparison.
    const juce::Rectangle<int> body (0, 0, 463, 560);
    EXPECT_LT (meanDifference (halfWithC.getClippedImage (body), halvedC.getClippedImage (body)), 3.0);

    // The screens differ only in their texts and curves: the screen shown is C, far closer to C than to F.
    const auto toC = meanDifference (halfWithC.getClippedImage (screen), halvedC.getClippedImage (screen));
    const auto toF = meanDifference (halfWithC.getClippedImage (screen), halvedF.getClippedImage (screen));
    EXPECT_LT (toC, 0.5);
    EXPECT_GT (toF, 2.0);
}
