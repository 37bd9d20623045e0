/*
 * Tests FadeinPopupSlider's value bubble, a NumberPopup that appears on mouse entry. The bubble is
 * attached to the top-level component to the left of the slider, fades in over about 200 ms, shows
 * the text of the attached parameter, and is removed on exit or when the slider is destroyed.
 * Window reproduces the editor's setup: a 926 x 1200 area scaled by 0.5 inside a 700 x 500
 * top-level component, with one knob attached through SliderAttachment to a real parameter owned
 * by ParameterHost's AudioProcessorValueTreeState.
 */
#include "EditorTestSupport.h"
#include "editor/FadeinPopupSlider.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

using namespace EditorTestSupport;

namespace
{
/** Just enough of a plug-in to own the real parameters, so sliders get their text from them. */
struct ParameterHost : juce::AudioProcessor
{
    // The state is built from the plug-in's own createParameterLayout with no undo manager, so
    // parameter ranges and texts are the real ones.
    ParameterHost() : state (*this, nullptr, "CARVELLE", createParameterLayout()) {}

    // The overrides below do only what juce::AudioProcessor requires of a concrete class; the
    // tests use none of them.
    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};

// Builds a MouseEvent at the component's centre with no buttons or modifiers, zero pressure,
// orientation, rotation and tilt, and the component as both event target and originator.
juce::MouseEvent mouseOver (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, centre, now, 0, false };
}

/** A window (the top-level component) holding a scaled editor area with one equaliser knob. */
struct Window
{
    Window()
    {
        window.setBounds (0, 0, 700, 500);
        window.addAndMakeVisible (editor);
        editor.setBounds (0, 0, 926, 1200);
        // The editor area is drawn at half size, so the slider covers half its design rectangle in
        // window pixels.
        editor.setTransform (juce::AffineTransform::scale (0.5f));
        editor.addAndMakeVisible (slider);
        slider.setBounds (DesignLayout::midKnob);
        slider.setTextValueSuffix (" dB");
    }

    const FadeinPopupSlider::NumberPopup& popup() const { return slider.getPopup(); }

    // Maps the slider's bounds through the editor's transform into window coordinates, where the
    // bubble is placed.
    juce::Rectangle<int> sliderInWindow() { return window.getLocalArea (&slider, slider.getLocalBounds()); }

    void enter() { slider.mouseEnter (mouseOver (slider)); }
    void exit() { slider.mouseExit (mouseOver (slider)); }

    // The popup is only available as const here, while render takes a non-const component.
    juce::Image renderPopup() { return render (const_cast<FadeinPopupSlider::NumberPopup&> (popup())); }

    ParameterHost host;
    juce::Component window, editor;
    FadeinPopupSlider slider;
    // Declared after slider, so the attachment is constructed after it and destroyed before it.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment { host.state, "MFKnob", slider };
};

// The bubble's text area in the rendered image: 69 x 25 with a 15-pixel margin gives a 99 x 55
// bubble.
const juce::Rectangle<int> contentArea { 15, 15, 69, 25 };

// Counts as whitesmoke when all three channels exceed 200, which the warm grey body does not.
bool isWhitesmoke (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }
} // namespace

TEST (FadeinPopupSlider, BubbleAppearsLeftOfTheSliderInTheTopLevelComponent)
{
    Window w;
    w.enter();

    // Because the bubble is a child of the window and not of the scaled editor area, its 99 x 55
    // size is not halved by the 0.5 transform.
    ASSERT_EQ (w.popup().getParentComponent(), &w.window);
    EXPECT_TRUE (w.popup().isVisible());

    // 69 x 25 of content with 15 on every side; the arrow touches the slider's left edge at mid-height.
    const auto bubble = w.popup().getBounds();
    const auto target = w.sliderInWindow();
    EXPECT_EQ (bubble.getWidth(), 99);
    EXPECT_EQ (bubble.getHeight(), 55);
    EXPECT_EQ (bubble.getRight(), target.getX() + 5);
    EXPECT_EQ (bubble.getCentreY(), target.getCentreY());
    // The last child is painted after its siblings, so the bubble is drawn above them.
    EXPECT_EQ (w.window.getIndexOfChildComponent (&w.popup()), w.window.getNumChildComponents() - 1) << "on top";
}

TEST (FadeinPopupSlider, BubbleFadesInOverTwoHundredMilliseconds)
{
    Window w;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    w.enter();
    // Entry adds the bubble fully transparent; it becomes visible only as the fade runs.
    EXPECT_EQ (w.popup().getAlpha(), 0.0f);

    // A loaded machine can only make the fade look longer, never shorter.
    bool seenHalfWay = false;

    // The 3-second cap makes a fade that never finishes fail instead of hanging the test.
    while (w.popup().getAlpha() < 1.0f && juce::Time::getMillisecondCounterHiRes() - start < 3000.0)
    {
        runMessageLoopFor (10);
        // At least one intermediate alpha must be seen, so a jump straight from 0 to 1 does not
        // pass.
        seenHalfWay = seenHalfWay || (w.popup().getAlpha() > 0.0f && w.popup().getAlpha() < 1.0f);
    }

    EXPECT_EQ (w.popup().getAlpha(), 1.0f);
    // 180 ms leaves 20 ms below the nominal 200 for timer granularity.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 180.0);
    EXPECT_TRUE (seenHalfWay);

    // Entering again while fully shown neither restarts the fade nor adds a second bubble.
    const auto children = w.window.getNumChildComponents();
    w.enter();
    EXPECT_EQ (w.popup().getAlpha(), 1.0f);
    EXPECT_EQ (w.window.getNumChildComponents(), children);
}

TEST (FadeinPopupSlider, BubbleShowsTheParameterTextInWhitesmokeOnWarmGrey)
{
    Window w;
    EXPECT_EQ (w.slider.getTextFromValue (w.slider.getValue()), "0.000 dB");

    w.enter();
    // 300 ms lets the fade finish before the bubble is rendered.
    runMessageLoopFor (300);
    const auto image = w.renderPopup();
    keepForReview (image, "value_bubble");

    // The body is the content area with rounded corners, its top edge the outline.
    EXPECT_EQ (image.getPixelAt (contentArea.getX() + 3, contentArea.getCentreY()), juce::Colour (0xff4b473d));
    EXPECT_EQ (image.getPixelAt (contentArea.getCentreX(), contentArea.getY()), juce::Colours::white);

    // The text is centred in the content area.
    juce::Point<int> sum;
    // More than 20 text pixels are needed for the centroid below to mean anything.
    const auto count = countPixels (image, contentArea, isWhitesmoke);
    ASSERT_GT (count, 20);

    for (int y = contentArea.getY(); y < contentArea.getBottom(); ++y)
        for (int x = contentArea.getX(); x < contentArea.getRight(); ++x)
            if (isWhitesmoke (image.getPixelAt (x, y)))
                sum += { x, y };

    EXPECT_NEAR ((double) sum.x / count, contentArea.toDouble().getCentreX(), 3.0);
    EXPECT_NEAR ((double) sum.y / count, contentArea.toDouble().getCentreY(), 3.0);
    // Below the content area (y from 43 down) no text pixel may appear.
    EXPECT_EQ (countPixels (image, image.getBounds().withTrimmedTop (contentArea.getBottom() + 3), isWhitesmoke), 0);
}

TEST (FadeinPopupSlider, BubbleFollowsAutomationAndDragging)
{
    Window w;
    w.enter();
    runMessageLoopFor (300);
    const auto atZero = w.renderPopup();

    auto* parameter = w.host.state.getParameter ("MFKnob");
    // Setting the parameter through its normalised value moves the attached slider, and the
    // rendered bubble must change with it.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f));
    EXPECT_EQ (w.slider.getTextFromValue (w.slider.getValue()), "3.000 dB");
    const auto automated = w.renderPopup();
    EXPECT_FALSE (samePixels (atZero, automated));

    // Changing the slider directly must repaint the bubble as well.
    w.slider.setValue (-7.5);
    EXPECT_FALSE (samePixels (automated, w.renderPopup()));
}

TEST (FadeinPopupSlider, TextsOfTheTrimAndMix)
{
    ParameterHost host;
    FadeinPopupSlider trim, mix;
    trim.setTextValueSuffix (" dB");
    mix.setTextValueSuffix (" %");
    juce::AudioProcessorValueTreeState::SliderAttachment trimAttachment (host.state, "intrimKnob", trim);
    juce::AudioProcessorValueTreeState::SliderAttachment mixAttachment (host.state, "drymixKnob", mix);

    // Texts come from the parameters, with the suffix each slider adds: the trim shows one decimal
    // and the mix three.
    EXPECT_EQ (trim.getTextFromValue (trim.getValue()), "0.0 dB");
    EXPECT_EQ (mix.getTextFromValue (mix.getValue()), "100.000 %");
}

TEST (FadeinPopupSlider, LeavingDetachesTheBubbleAtOnce)
{
    Window w;
    const auto childrenBefore = w.window.getNumChildComponents();

    w.exit(); // without a preceding entry: nothing to hide or remove
    EXPECT_EQ (w.popup().getParentComponent(), nullptr);
    EXPECT_EQ (w.window.getNumChildComponents(), childrenBefore);

    w.enter();
    runMessageLoopFor (300);
    w.exit();
    // Leaving removes the bubble from the window at once, without waiting for any fade.
    EXPECT_EQ (w.popup().getParentComponent(), nullptr);
    EXPECT_FALSE (w.popup().isVisible());

    // Entering again starts a fresh fade from transparent.
    w.enter();
    EXPECT_EQ (w.popup().getParentComponent(), &w.window);
    EXPECT_EQ (w.popup().getAlpha(), 0.0f);
}

TEST (FadeinPopupSlider, DestroyingTheSliderTakesItsBubbleAlong)
{
    juce::Component window;
    window.setBounds (0, 0, 400, 300);
    auto slider = std::make_unique<FadeinPopupSlider>();
    window.addAndMakeVisible (*slider);
    slider->setBounds (10, 100, 60, 60); // near the left edge: the bubble still goes left
    slider->mouseEnter (mouseOver (*slider));

    // The window holds the slider and its bubble.
    ASSERT_EQ (window.getNumChildComponents(), 2);
    // The bubble keeps its place left of the slider even when that lies outside the window, at a
    // negative x.
    EXPECT_LT (window.getChildComponent (1)->getX(), 0);

    slider.reset();
    // Destroying the slider also removes its bubble from the window.
    EXPECT_EQ (window.getNumChildComponents(), 0);
}
