#include "EditorFixture.h"

#include <cmath>

using namespace EditorFixtureSupport;
using Editor = CorvidAudioProcessorEditor;

namespace
{
class EditorWindowTest : public EditorFixture
{
protected:
    /** Opens, sizes and closes an editor; what it stores is read by the next one. */
    void closeAt (int width, int height)
    {
        openEditor().setSize (width, height);
        closeEditor();
    }

    juce::Rectangle<int> openedSize() { return openEditor().getLocalBounds(); }
};
} // namespace

TEST_F (EditorWindowTest, FirstOpeningIsHalfTheDesignAndStoresHalf)
{
    ASSERT_FALSE (settingsFile().exists());

    EXPECT_EQ (openedSize(), juce::Rectangle<int> (463, 600));
    closeEditor();

    EXPECT_DOUBLE_EQ (storedSizeRatio(), 0.5);
}

TEST_F (EditorWindowTest, ReopensAtTheWidthItWasClosedAtTruncated)
{
    const struct
    {
        int closedWidth, closedHeight;
        double stored;
        juce::Rectangle<int> reopened;
    } cases[] {
        { 600, 777, 0.647948145866394, { 599, 777 } },
        { 926, 1200, 1.0, { 926, 1200 } },
        { 463, 600, 0.5, { 463, 600 } },
        { 308, 400, 0.33261337876319885, { 307, 399 } },
    };

    for (const auto& c : cases)
    {
        closeAt (c.closedWidth, c.closedHeight);
        EXPECT_DOUBLE_EQ (storedSizeRatio(), c.stored) << c.closedWidth;
        EXPECT_EQ (openedSize(), c.reopened) << c.closedWidth;
        closeEditor();
    }
}

TEST_F (EditorWindowTest, AStoredScaleThatNoWindowCanHaveOpensTheDefaultWindow)
{
    for (const auto* text : { "0", "-0.5", "nan", "inf", "-inf", "1e9", "1.0001", "0.3", "abc", "" })
    {
        storeSizeRatio (text);
        EXPECT_EQ (openedSize(), juce::Rectangle<int> (463, 600)) << '"' << text << '"';
        closeEditor();
        EXPECT_DOUBLE_EQ (storedSizeRatio(), 0.5) << '"' << text << '"';
    }
}

TEST_F (EditorWindowTest, AHostThatResizesOnlyTheHeightKeepsTheScale)
{
    auto& editor = openEditor();
    editor.setSize (463, 700);

    EXPECT_EQ (editor.typeButtons[3].getTransform(), juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (editor.typeButtons[3].getBoundsInParent(), (DesignLayout::typeButton (3).toFloat() * 0.5f).getSmallestIntegerContainer());
    closeEditor();
    EXPECT_DOUBLE_EQ (storedSizeRatio(), 0.5);
}

TEST_F (EditorWindowTest, TheConstrainerKeepsTheDesignsAspectWithinItsLimits)
{
    auto* constrainer = openEditor().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 926.0 / 1200.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 308);
    EXPECT_EQ (constrainer->getMinimumHeight(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 926);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorWindowTest, EveryChildSitsAtItsDesignPlaceScaledByTheWidth)
{
    auto& editor = openEditor();
    editor.setSize (926, 1200);

    const std::pair<juce::Component*, juce::Rectangle<int>> places[] {
        { editor.driveSlider.get(), DesignLayout::driveFader }, { editor.mixSlider.get(), DesignLayout::mixKnob },
        { editor.inTrimSlider.get(), DesignLayout::inTrim },    { &editor.presetBox, DesignLayout::presetBox },
        { &editor.nextPresetButton, DesignLayout::nextButton }, { &editor.powerSwitchButton, DesignLayout::powerSwitch },
        { &editor.typeScreens[5], DesignLayout::typeScreen },   { &editor.typeButtons[7], DesignLayout::typeButton (7) },
        { &editor.rightLevelMeter, DesignLayout::rightMeter },  { editor.hpSlider.get(), DesignLayout::hpKnob },
    };

    for (const auto scale : { 1.0f, 0.5f })
    {
        editor.setSize (juce::roundToInt (926 * scale), juce::roundToInt (1200 * scale));
        for (const auto& [child, design] : places)
        {
            EXPECT_EQ (child->getBounds(), design) << child->getName();
            EXPECT_EQ (child->getTransform(), juce::AffineTransform::scale (scale)) << child->getName();
        }
    }
}

TEST_F (EditorWindowTest, AClickWhereChildrenOverlapReachesTheUpperOne)
{
    auto& editor = openEditor();

    for (const auto width : { 463, 926 })
    {
        editor.setSize (width, width * 1200 / 926);

        // Next lies above Previous, Previous above the preset box, Delete above Save.
        EXPECT_EQ (&componentAtDesignPoint ({ 575, 60 }), &editor.nextPresetButton) << width;
        EXPECT_EQ (&componentAtDesignPoint ({ 540, 60 }), &editor.previousPresetButton) << width;
        EXPECT_EQ (&componentAtDesignPoint ({ 670, 60 }), &editor.deletePresetButton) << width;
        // The lo-fi lamp lies on the lo-fi knob's top edge.
        EXPECT_EQ (&componentAtDesignPoint (DesignLayout::lofiSwitch.getCentre()), &editor.lofiSwitchButton) << width;
        // The preset keys take clicks in the empty lower half of their bounds too.
        EXPECT_EQ (&componentAtDesignPoint ({ 700, 150 }), &editor.deletePresetButton) << width;
        // Knobs beyond the design's edge are never reached.
        EXPECT_EQ (&componentAtDesignPoint ({ 900, 1100 }), &editor) << width;
        // The resizer corner takes the window's bottom-right pixels at any scale.
        EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (&componentAtWindowPoint ({ width - 2, editor.getHeight() - 2 })), nullptr);
    }
}

TEST_F (EditorWindowTest, ThePresetKeysAloneShowThePointingHand)
{
    auto& editor = openEditor();
    const juce::MouseCursor pointingHand (juce::MouseCursor::PointingHandCursor);

    for (auto* key : { &editor.savePresetButton, &editor.deletePresetButton, &editor.previousPresetButton, &editor.nextPresetButton })
        EXPECT_TRUE (key->getMouseCursor() == pointingHand) << key->getName();

    for (auto* other : std::initializer_list<juce::Component*> { &editor.typeButtons[0], &editor.powerSwitchButton, editor.mixSlider.get(),
                                                                 editor.driveSlider.get(), &editor.presetBox, &editor })
        EXPECT_TRUE (other->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor)) << other->getName();
}
