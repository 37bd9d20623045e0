/*
 * Tests of the bitmap editor's controls: how they render, that only one type stays lit, how
 * sliders follow parameters, what double-clicks reset and what the value texts say. Each test sets
 * raw parameter values through the fixture and opens the editor the way a host does. It then
 * checks pixels in a software rendering or the toggle and visibility state of the type buttons and
 * screens. ParameterWrites records every value that reaches the value tree state. Where it is
 * built before openEditor it catches writes made while opening; where it is built after, it
 * catches only the click's writes.
 */
#include "EditorFixture.h"

using namespace EditorFixtureSupport;
using namespace EditorTestSupport;

namespace
{
/** The share of a picture's opaque pixels that the rendering shows unchanged at `place`: 1 when the picture lies
    on top there, pixel for pixel. */
double shareShownAt (const juce::Image& rendering, juce::Rectangle<int> place, const juce::Image& picture)
{
    // Only the top-left corner of `place` is used; its size is ignored. The picture's pixel (x, y)
    // is read from the rendering at that corner plus (x, y), so the picture must fit inside the
    // rendering there.
    const juce::Image::BitmapData shown (rendering, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData expected (picture, juce::Image::BitmapData::readOnly);
    int opaque = 0, same = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto colour = expected.getPixelColour (x, y); colour.getAlpha() == 255)
            {
                // Only fully opaque picture pixels count. Partly transparent ones blend with
                // whatever lies beneath, so they cannot be expected to match.
                ++opaque;
                // Colours must match exactly, with no tolerance.
                same += shown.getPixelColour (place.getX() + x, place.getY() + y) == colour ? 1 : 0;
            }

    // A picture with no opaque pixels scores 0. Otherwise, for example, 90 matching pixels out of
    // 100 opaque ones give 0.9.
    return opaque > 0 ? (double) same / opaque : 0.0;
}

/** The frame of `strip` that the rendering shows at `place` most faithfully. */
int frameShownAt (const juce::Image& rendering, juce::Rectangle<int> place, const FilmStripSpec& strip)
{
    // Starting bestShare at -1 lets frame 0 win even with a share of 0. The strict comparison
    // keeps the earlier frame on a tie. The result is -1 only when lastDrawnFrame is negative.
    int best = -1;
    double bestShare = -1.0;

    // Frames are scanned from 0 through lastDrawnFrame inclusive.
    for (int frame = 0; frame <= strip.lastDrawnFrame; ++frame)
        if (const auto share = shareShownAt (rendering, place, stripFrame (strip, frame)); share > bestShare)
        {
            best = frame;
            bestShare = share;
        }

    return best;
}

// A single-image picture such as a type screen or the background is read as frame 0 of its spec.
juce::Image picture (const FilmStripSpec& spec) { return stripFrame (spec, 0); }

/** Mean difference per channel, 0 to 255, of two images of one size. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    // Only red, green and blue are compared; alpha is ignored. `b` must be at least as large as
    // `a`.
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }
    // For example, one pixel off by 30 in red alone in a 10 by 10 image gives 30 / 300 = 0.1.
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

juce::Image halfSize (const juce::Image& image)
{
    // Integer halving drops an odd last row or column. 926 gives 463 exactly.
    return image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);
}

class EditorControlsTest : public EditorFixture
{
protected:
    // All eight type parameters are written, so no type left on by an earlier step survives.
    void switchOnlyType (int index)
    {
        for (int k = 0; k < 8; ++k)
            set (ParameterIds::typeButtons[k], k == index ? 1.0f : 0.0f);
    }

    juce::Image renderAt (int width)
    {
        // The height keeps the 926 by 1200 design aspect. 463 gives 463 * 1200 / 926 = 600
        // exactly.
        editor->setSize (width, width * 1200 / 926);
        return render (*editor);
    }

    template <typename Predicate>
    static std::vector<int> typesWhere (Predicate holds)
    {
        std::vector<int> types;
        // Indices come out in ascending order, so comparing them with expected vectors also checks
        // that order.
        for (size_t k = 0; k < 8; ++k)
            if (holds (k))
                types.push_back ((int) k);
        return types;
    }

    std::vector<int> litTypeButtons()
    {
        return typesWhere ([this] (size_t k) { return editor->typeButtons[k].getToggleState(); });
    }

    std::vector<int> shownScreens()
    {
        return typesWhere ([this] (size_t k) { return editor->typeScreens[k].isVisible(); });
    }

    std::vector<float> typeValues()
    {
        std::vector<float> values;
        // Raw values come back in type-button order, A first, to compare with the vector the test
        // wrote.
        for (auto* id : ParameterIds::typeButtons)
            values.push_back (raw (id));
        return values;
    }
};
} // namespace

TEST_F (EditorControlsTest, RendersTheActiveTypesScreenAndTheParametersFramesAtFullScale)
{
    // Everything is set before the editor opens, so its first rendering must already reflect these
    // values.
    switchOnlyType (2);
    set (ParameterIds::drymixKnob, 100.0f);
    set (ParameterIds::LFKnob, -15.0f);
    set (ParameterIds::outPKnob, 0.75f);
    set (ParameterIds::AGButton, 1.0f);
    openEditor();

    const auto full = renderAt (926);
    keepForReview (full, "editor-full");
    // The test stops here on the wrong size, because every later place is given in design
    // coordinates, which equal window pixels only at 926 wide.
    ASSERT_EQ (full.getBounds(), juce::Rectangle<int> (926, 1200));

    for (int k = 0; k < 8; ++k)
    {
        // Each screen picture is scored at the one screen place. Only the active type's screen
        // must match fully.
        const auto share = shareShownAt (full, DesignLayout::typeScreen, picture (Pictures::typeScreens[k]));
        if (k == 2)
            EXPECT_DOUBLE_EQ (share, 1.0);
        else
            EXPECT_LT (share, 0.99) << "screen " << k; // the screens share their dark glass
    }

    EXPECT_EQ (frameShownAt (full, DesignLayout::mixKnob, FilmStrips::orangeKnob), FilmStrips::orangeKnob.lastDrawnFrame);
    EXPECT_EQ (frameShownAt (full, DesignLayout::lowKnob, FilmStrips::silverKnob), 0);
    // The expected frame goes through frameLike, so when the strip repeats a frame, the first
    // identical copy is the one expected.
    EXPECT_EQ (frameShownAt (full, DesignLayout::outputKnob, FilmStrips::tealKnob),
               frameLike (FilmStrips::tealKnob, (int) std::ceil (0.5 * FilmStrips::tealKnob.lastDrawnFrame)));
    // A lit button shows frame 1 and an unlit one frame 0.
    EXPECT_EQ (frameShownAt (full, DesignLayout::autoGainButton, ButtonImages::autoGain), 1);
    EXPECT_EQ (frameShownAt (full, DesignLayout::typeButton (2), ButtonImages::typeButtons[2]), 1);
    EXPECT_EQ (frameShownAt (full, DesignLayout::typeButton (0), ButtonImages::typeButtons[0]), 0);

    // Where no control lies the background shows pixel for pixel.
    const juce::Rectangle<int> bareCorner (0, 1100, 100, 100);
    // The background piece is clipped and copied so its pixel (0, 0) is the corner's, matching how
    // shareShownAt offsets by `place`.
    EXPECT_DOUBLE_EQ (shareShownAt (full, bareCorner, picture (Pictures::background).getClippedImage (bareCorner).createCopy()), 1.0);
}

TEST_F (EditorControlsTest, AtHalfScaleShowsTheSamePictureHalved)
{
    switchOnlyType (2);
    openEditor();
    // One opened editor is rendered at both sizes. The full-size rendering, halved, serves as the
    // reference for the half-size one.
    const auto fullWithC = renderAt (926);
    const auto halfWithC = renderAt (463);
    keepForReview (halfWithC, "editor-half");
    ASSERT_EQ (halfWithC.getBounds(), juce::Rectangle<int> (463, 600));

    // The type is switched on the open editor without reopening it, so this rendering also tests
    // that the editor follows the change.
    switchOnlyType (5);
    const auto fullWithF = renderAt (926);

    // The screen's design rectangle is scaled by half and rounded to whole pixels.
    const auto screen = (DesignLayout::typeScreen.toFloat() * 0.5f).toNearestInt();
    const auto halvedC = halfSize (fullWithC), halvedF = halfSize (fullWithF);

    // The resizer corner is drawn at window size, so it is left out of the whole-picture comparison.
    const juce::Rectangle<int> body (0, 0, 463, 560);
    // A mean of 3 per channel tolerates resampling differences.
    EXPECT_LT (meanDifference (halfWithC.getClippedImage (body), halvedC.getClippedImage (body)), 3.0);

    // The screens differ only in their texts and curves: the screen shown is C, far closer to C than to F.
    const auto toC = meanDifference (halfWithC.getClippedImage (screen), halvedC.getClippedImage (screen));
    const auto toF = meanDifference (halfWithC.getClippedImage (screen), halvedF.getClippedImage (screen));
    EXPECT_LT (toC, 0.5);
    EXPECT_GT (toF, 2.0);
}

TEST_F (EditorControlsTest, OpeningShowsTheTypeTheProcessorRunsAndWritesNothing)
{
    // The processor runs the first type that is on, A to H; a host can switch several on.
    const struct
    {
        std::vector<int> on;
        std::vector<int> lit;
    } cases[] {
        { { 2 }, { 2 } },
        { { 0, 2 }, { 0 } },
        { { 1, 4, 7 }, { 1 } },
        { {}, {} },
    };

    for (const auto& c : cases)
    {
        // The same vector serves as the values written and as the values expected back from
        // typeValues.
        std::vector<float> values (8, 0.0f);
        for (auto k : c.on)
            values[(size_t) k] = 1.0f;
        for (int k = 0; k < 8; ++k)
            set (ParameterIds::typeButtons[k], values[(size_t) k]);

        // The recorder is attached before openEditor, so any write made while the editor is built
        // or attached is caught.
        ParameterWrites writes (*processor->valueTreeState);
        openEditor();
        EXPECT_EQ (litTypeButtons(), c.lit);
        EXPECT_EQ (shownScreens(), c.lit);
        // The streamed message runs only on failure, so front() is read only when writes is not
        // empty.
        EXPECT_TRUE (writes.writes.empty()) << writes.writes.front().first;
        EXPECT_EQ (typeValues(), values);
        // Each case closes the editor, so the next one opens afresh on its own values.
        closeEditor();
    }
}

TEST_F (EditorControlsTest, ClickingATypeSwitchesTheOthersOffBeforeItselfOn)
{
    using Writes = std::vector<std::pair<juce::String, float>>;
    const struct
    {
        std::vector<int> on;
        int clicked;
        Writes expected;
    } cases[] {
        { { 0 }, 4, { { "typeAbutton", 0.0f }, { "typeEbutton", 1.0f } } },
        { { 0, 2 }, 4, { { "typeCbutton", 0.0f }, { "typeAbutton", 0.0f }, { "typeEbutton", 1.0f } } }, // never C alone
        { { 0, 2 }, 2, { { "typeAbutton", 0.0f } } }, // C is on already: only A stood before it
        { {}, 6, { { "typeGbutton", 1.0f } } },
    };

    for (const auto& c : cases)
    {
        // A type is switched on exactly when it appears in the case's list.
        for (int k = 0; k < 8; ++k)
            set (ParameterIds::typeButtons[k], std::find (c.on.begin(), c.on.end(), k) != c.on.end() ? 1.0f : 0.0f);

        openEditor();
        // The recorder is attached after opening, so only the click's writes are compared, in
        // their exact order.
        ParameterWrites writes (*processor->valueTreeState);
        // The click reaches whichever component the window point at the button's design centre
        // hits.
        clickDesign (DesignLayout::typeButton (c.clicked));

        EXPECT_EQ (writes.writes, c.expected) << "clicked " << c.clicked;
        EXPECT_EQ (litTypeButtons(), std::vector<int> { c.clicked });
        EXPECT_EQ (shownScreens(), std::vector<int> { c.clicked });
        closeEditor();
    }
}

TEST_F (EditorControlsTest, ClickingTheLitTypeChangesNothing)
{
    // The clicked type is already lit both when it is on alone and when a later type is also on.
    for (const auto& on : { std::vector<int> { 3 }, std::vector<int> { 3, 5 } })
    {
        for (int k = 0; k < 8; ++k)
            set (ParameterIds::typeButtons[k], std::find (on.begin(), on.end(), k) != on.end() ? 1.0f : 0.0f);

        openEditor();
        ParameterWrites writes (*processor->valueTreeState);
        clickDesign (DesignLayout::typeButton (3));

        EXPECT_TRUE (writes.writes.empty());
        EXPECT_EQ (litTypeButtons(), std::vector<int> { 3 });
        EXPECT_EQ (shownScreens(), std::vector<int> { 3 });
        closeEditor();
    }
}

TEST_F (EditorControlsTest, WhatTheHostSetsTheEditorShowsWithoutWritingBack)
{
    switchOnlyType (0);
    openEditor();
    ParameterWrites writes (*processor->valueTreeState);

    // Automation arrives on the audio thread; the attachments bring it to the message thread.
    const auto hostSets = [this] (const char* id, float value)
    {
        // The write runs on a separate thread, as host automation does. Joining first makes the
        // value settled before the message loop runs.
        std::thread host ([this, id, value] { set (id, value); });
        host.join();
        // 50 ms of message loop lets the attachments' asynchronous updates reach the buttons and
        // screens.
        runMessageLoopFor (50);
    };

    // E on beside A: the processor still runs A, and so the editor shows A.
    hostSets (ParameterIds::typeEbutton, 1.0f);
    EXPECT_EQ (litTypeButtons(), std::vector<int> { 0 });
    EXPECT_EQ (shownScreens(), std::vector<int> { 0 });

    // A off: now E runs.
    hostSets (ParameterIds::typeAbutton, 0.0f);
    EXPECT_EQ (litTypeButtons(), std::vector<int> { 4 });
    EXPECT_EQ (shownScreens(), std::vector<int> { 4 });

    // B on: before E in the order, so B runs.
    hostSets (ParameterIds::typeBbutton, 1.0f);
    EXPECT_EQ (litTypeButtons(), std::vector<int> { 1 });
    EXPECT_EQ (shownScreens(), std::vector<int> { 1 });

    const std::vector<std::pair<juce::String, float>> onlyTheHosts { { "typeEbutton", 1.0f }, { "typeAbutton", 0.0f },
                                                                     { "typeBbutton", 1.0f } };
    // Exactly the host's three writes were recorded, so the editor wrote nothing back.
    EXPECT_EQ (writes.writes, onlyTheHosts);
}

TEST_F (EditorControlsTest, SwitchesFlipTheirParametersAndShowTheirFrames)
{
    openEditor();
    auto& power = editor->powerSwitchButton;
    // The power switch starts on before any click.
    ASSERT_TRUE (power.getToggleState());

    const auto frameDrawn = [] (TwoFrameToggleButton& button, int frame)
    {
        // The expected image is the chosen half of the two-frame image, drawn scaled to the
        // button's size. Frame 0 is the top half and frame 1 the bottom.
        juce::Image expected (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (expected);
        const auto frameHeight = button.image.getHeight() / 2;
        g.drawImage (button.image, 0, 0, button.getWidth(), button.getHeight(), 0, frame * frameHeight, button.image.getWidth(), frameHeight);
        return samePixels (render (button), expected);
    };
    EXPECT_TRUE (frameDrawn (power, 1));

    clickDesign (DesignLayout::powerSwitch);
    EXPECT_EQ (raw (ParameterIds::powerButton), 0.0f);
    EXPECT_TRUE (frameDrawn (power, 0));

    // Each click must toggle between 0 and 1, whichever state the parameter starts in.
    for (const auto& [place, id] : { std::pair { DesignLayout::driveSwitch, ParameterIds::smButton },
                                     { DesignLayout::lofiSwitch, ParameterIds::sm2Button },
                                     { DesignLayout::autoGainButton, ParameterIds::AGButton } })
    {
        const auto before = raw (id);
        clickDesign (place);
        EXPECT_EQ (raw (id), 1.0f - before) << id;
    }

    // And the other way: a preset or the host flips the switch.
    set (ParameterIds::powerButton, 1.0f);
    EXPECT_TRUE (power.getToggleState());
    EXPECT_TRUE (frameDrawn (power, 1));
}

TEST_F (EditorControlsTest, DoubleClicksResetToTheParametersDefaults)
{
    set (ParameterIds::drymixKnob, 20.0f);
    set (ParameterIds::LFKnob, 9.0f);
    set (ParameterIds::reduxKnob, 0.6f);
    set (ParameterIds::intrimKnob, -6.0f);
    openEditor();

    for (auto* slider : { editor->mixSlider.get(), editor->lowGainSlider.get(), editor->inTrimSlider.get() })
        doubleClick (*slider);
    doubleClick (*editor->loFiSlider);

    // Within the rounding of the framework's snapping to the parameters' steps.
    EXPECT_NEAR (raw (ParameterIds::drymixKnob), 100.0f, 1.0e-4f);
    EXPECT_NEAR (raw (ParameterIds::LFKnob), 0.0f, 1.0e-5f);
    EXPECT_NEAR (raw (ParameterIds::intrimKnob), 0.0f, 1.0e-5f);
    EXPECT_NEAR (raw (ParameterIds::reduxKnob), 0.01f, 1.0e-6f); // the range's start: its stated default lies below it
}

TEST_F (EditorControlsTest, ValueBubblesShowTheParametersTextWithItsUnit)
{
    set (ParameterIds::drymixKnob, 100.0f);
    openEditor();

    // The text comes from the slider's own value-to-text conversion at its current value.
    const auto text = [] (juce::Slider& slider) { return slider.getTextFromValue (slider.getValue()); };
    EXPECT_EQ (text (*editor->lowGainSlider), "0.000 dB");
    EXPECT_EQ (text (*editor->inTrimSlider), "0.0 dB");
    EXPECT_EQ (text (*editor->mixSlider), "100.000 %");
    EXPECT_EQ (text (*editor->lowFreqSlider), "160 Hz");
}

TEST_F (EditorControlsTest, EverySliderFollowsItsParameterAndTheTwoSpareKnobsNone)
{
    openEditor();

    const std::pair<juce::Slider*, const char*> bound[] {
        { editor->driveSlider.get(), ParameterIds::driveKnob },       { editor->outputSlider.get(), ParameterIds::outPKnob },
        { editor->loFiSlider.get(), ParameterIds::reduxKnob },        { editor->dustSlider.get(), ParameterIds::SdriveKnob },
        { editor->mixSlider.get(), ParameterIds::drymixKnob },        { editor->lowGainSlider.get(), ParameterIds::LFKnob },
        { editor->midGainSlider.get(), ParameterIds::MFKnob },        { editor->highGainSlider.get(), ParameterIds::HFKnob },
        { editor->lowFreqSlider.get(), ParameterIds::LFFreqKnob },    { editor->highFreqSlider.get(), ParameterIds::HFFreqKnob },
        { editor->inTrimSlider.get(), ParameterIds::intrimKnob },     { editor->outTrimSlider.get(), ParameterIds::outtrimKnob },
    };

    for (const auto& [slider, id] : bound)
    {
        auto* parameter = processor->valueTreeState->getParameter (id);
        // The parameter takes a normalised 0.25, while the slider must show the matching value in
        // its own range.
        parameter->setValueNotifyingHost (0.25f);
        EXPECT_FLOAT_EQ ((float) slider->getValue(), parameter->convertFrom0to1 (0.25f)) << id;

        // The slider is set synchronously, so the write reaches the parameter before the next line
        // checks it.
        slider->setValue (parameter->convertFrom0to1 (0.75f), juce::sendNotificationSync);
        // The tolerance allows for the parameter snapping the value to its steps.
        EXPECT_NEAR (parameter->getValue(), 0.75f, 1.0e-3f) << id;
    }

    for (auto* spare : { editor->lpSlider.get(), editor->hpSlider.get() })
    {
        // The spare knobs keep a 0 to 10 range, and a double-click sets them to 1.
        EXPECT_EQ (spare->getRange(), juce::Range<double> (0.0, 10.0));
        doubleClick (*spare);
        EXPECT_EQ (spare->getValue(), 1.0);
    }
}
