/*
 * Tests the plug-in editor's window size, how it is remembered, and how its children are laid out,
 * using the EditorFixture helpers that open and close an editor and read or write its settings
 * file. Each closing stores the window width divided by the 926-pixel design width, computed as a
 * float and widened to double. The next opening builds its window from that ratio, kept within 308
 * x 400 to 926 x 1200, and falls back to half the design (463 x 600) when the stored text or the
 * whole file cannot be used. Other tests check that children keep their design bounds and are
 * scaled only by a transform, which child a click reaches where children overlap, and which
 * controls show the pointing-hand cursor.
 */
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

    // Leaves the editor open, so each test calls closeEditor after it; that closing also stores
    // the ratio again.
    juce::Rectangle<int> openedSize() { return openEditor().getLocalBounds(); }
};
} // namespace

TEST_F (EditorWindowTest, FirstOpeningIsHalfTheDesignAndStoresHalf)
{
    // Without a settings file the editor has no stored ratio, so the default size must apply.
    ASSERT_FALSE (settingsFile().exists());

    EXPECT_EQ (openedSize(), juce::Rectangle<int> (463, 600));
    closeEditor();

    // 463 / 926 is exactly 0.5 even in single precision, so the default window stores exactly
    // half.
    EXPECT_DOUBLE_EQ (storedSizeRatio(), 0.5);
}

TEST_F (EditorWindowTest, EveryWidthReopensExactlyAsItWasClosedWithinTheLimits)
{
    // What resized() stores for a width is the single-precision quotient, which can fall a hair short of it.
    for (int width = Editor::minimumWidth; width <= Editor::designWidth; ++width)
    {
        // This rebuilds the stored float quotient, e.g. 600 / 926 widens to 0.647948145866394
        // against 0.64794816 in double; windowForSizeRatio must still map it to 600 and not to
        // 599.
        const auto window = Editor::windowForSizeRatio ((double) ((float) width / (float) Editor::designWidth));
        ASSERT_EQ (window.getWidth(), width);
        // The height follows the design's aspect, rounded, and never drops below the minimum:
        // width 308 gives 308 * 1200 / 926 = 399.14, rounded to 399 and raised to 400, while 309
        // gives 400.43, rounded to 400.
        ASSERT_EQ (window.getHeight(), juce::jmax (Editor::minimumHeight, juce::roundToInt (width * 1200.0 / 926.0))) << width;
    }
}

TEST_F (EditorWindowTest, ReopensAtTheSizeItWasClosedAtEveryTime)
{
    // Each case holds a window size and the ratio its closing must store, e.g. 308 / 926 as a
    // float widened to 0.33261337876319885.
    const struct
    {
        int closedWidth, closedHeight;
        double stored;
    } cases[] {
        { 600, 778, 0.647948145866394 },
        { 926, 1200, 1.0 },
        { 463, 600, 0.5 },
        { 308, 400, 0.33261337876319885 }, // the minimum, a little off the design's aspect
        { 309, 400, 0.33369329571723938 },  // where the constrainer puts a window dragged to its smallest
    };

    for (const auto& c : cases)
    {
        // Cases run in order, so each one opens at the previous case's stored size before resizing
        // and closing.
        closeAt (c.closedWidth, c.closedHeight);
        EXPECT_DOUBLE_EQ (storedSizeRatio(), c.stored) << c.closedWidth;

        // Opening and closing four times shows the ratio does not drift, because each closing
        // stores again what that opening produced.
        for (int opening = 0; opening < 4; ++opening)
        {
            EXPECT_EQ (openedSize(), juce::Rectangle<int> (c.closedWidth, c.closedHeight)) << c.closedWidth << ", opening " << opening;
            closeEditor();
        }
    }
}

// Any text in the stored value opens a valid window: unparsable, zero, negative, infinite or
// not-a-number values give the default, and finite ones are kept within the size limits.
TEST_F (EditorWindowTest, AStoredScaleOpensWithinTheLimitsOrTheDefaultWindow)
{
    const struct
    {
        const char* stored;
        juce::Rectangle<int> opened;
    } cases[] {
        { "0", { 463, 600 } },     { "-0.5", { 463, 600 } },        { "nan", { 463, 600 } },
        { "inf", { 463, 600 } },   { "-inf", { 463, 600 } },        { "abc", { 463, 600 } },
        { "", { 463, 600 } },      { "1e9999999999", { 463, 600 } }, { "0x1p-1", { 463, 600 } },
        { "1e9", { 926, 1200 } },  { "1.0001", { 926, 1200 } },     { "0.3", { 308, 400 } },
        // What a window left at its minimum width stored before: 307 / 926.
        { "0.33153347730636597", { 308, 400 } },
        { "0.7", { 648, 840 } },   { "7e-1", { 648, 840 } },
    };

    for (const auto& c : cases)
    {
        // The text is written as it stands, so the editor's own parsing decides how it is read.
        storeSizeRatio (c.stored);
        EXPECT_EQ (openedSize(), c.opened) << '"' << c.stored << '"';
        closeEditor();
        // After any stored text, closing writes the opened width's float quotient, e.g. "0.7"
        // opens at 0.7 * 926 = 648.2, so 648 wide and 648 * 1200 / 926 = 839.7, so 840 high, and
        // then stores 648 / 926; "0.3" gives 277.8 and is raised to the 308 minimum.
        EXPECT_DOUBLE_EQ (storedSizeRatio(), (double) ((float) c.opened.getWidth() / 926.0f)) << '"' << c.stored << '"';
    }
}

TEST_F (EditorWindowTest, TheSettingsFileIsTheFrameworksPropertiesFile)
{
    closeAt (600, 778);

    // The reference file is written by juce::PropertiesFile with the editor's own settingsOptions,
    // so any difference in format or key would show up in the comparison below.
    juce::TemporaryFile written (".settings");
    juce::PropertiesFile framework (written.getFile(), Editor::settingsOptions());
    // This is the same float quotient that closeAt (600, 778) stored above.
    framework.setValue (EditorSettings::sizeRatioKey, (double) (600.0f / 926.0f));
    ASSERT_TRUE (framework.save());

    // Comparing the whole text means the editor's file must match the framework's byte for byte.
    EXPECT_EQ (settingsFile().loadFileAsString(), written.getFile().loadFileAsString());
}

TEST_F (EditorWindowTest, ASettingsFileOfAnyOtherShapeOpensTheDefaultWindowAndIsReplaced)
{
    // Builds a large input by concatenating text `times` times; zero or negative gives an empty
    // string.
    const auto repeated = [] (const std::string& text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };

    // Writes 0.7 in the given framework format and returns the raw bytes, so the binary and
    // compressed forms are tested as files the framework itself produced.
    const auto writtenByTheFramework = [] (juce::PropertiesFile::StorageFormat format)
    {
        auto options = Editor::settingsOptions();
        options.storageFormat = format;
        juce::TemporaryFile temporary;
        {
            // The PropertiesFile lives in its own block so that it is gone before its file's bytes
            // are read back.
            juce::PropertiesFile file (temporary.getFile(), options);
            file.setValue (EditorSettings::sizeRatioKey, 0.7);
            EXPECT_TRUE (file.save());
        }
        juce::MemoryBlock bytes;
        temporary.getFile().loadFileAsData (bytes);
        return std::string ((const char*) bytes.getData(), bytes.getSize());
    };

    // A well-formed entry that would open at 648 x 840 on its own, so the cases that contain it
    // show that a flaw anywhere else in the file still gives the default.
    const std::string valueOf07 = "<VALUE name=\"sizeRatio\" val=\"0.7\"/>";

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] {
        { "a processing instruction inside the root (loops the framework's parser)", "<PROPERTIES><?x?>a</PROPERTIES>" },
        { "ending in an invalid UTF-8 lead byte", "<PROPERTIES>a\xfc" },
        { "an attribute value ending in an invalid lead byte", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0.7\xfc" },
        { "a valid entry and a byte above ASCII", "<PROPERTIES>" + valueOf07 + "</PROPERTIES>\xc3\xa9" },
        { "100,000 nested elements", "<PROPERTIES>" + repeated ("<a>", 100000) + repeated ("</a>", 100000) + "</PROPERTIES>" },
        { "an element inside a value", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0.7\"><a/></VALUE></PROPERTIES>" },
        { "the framework's compressed form", writtenByTheFramework (juce::PropertiesFile::storeAsCompressedBinary) },
        { "the framework's binary form", writtenByTheFramework (juce::PropertiesFile::storeAsBinary) },
        { "30,000 entries", "<PROPERTIES>" + repeated ("<VALUE name=\"k\" val=\"1\"/>", 30000) + valueOf07 + "</PROPERTIES>" },
        { "an unclosed root", "<PROPERTIES>" + valueOf07 },
        { "a repeated attribute", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0.7\" val=\"0.8\"/></PROPERTIES>" },
        { "an entity in the value", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0.7&amp;\"/></PROPERTIES>" },
        { "another root", "<SETTINGS>" + valueOf07 + "</SETTINGS>" },
        { "empty", "" },
    };

    for (const auto& c : cases)
    {
        // The settings directory may not exist before the first write, so it is created in every
        // round.
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithData (c.bytes.data(), c.bytes.size())) << c.what;

        EXPECT_EQ (openedSize(), juce::Rectangle<int> (463, 600)) << c.what;
        closeEditor();
        // Reading back exactly 0.5 shows that closing replaced the bad file with one that
        // readSizeRatio can parse.
        EXPECT_EQ (EditorSettings::readSizeRatio (settingsFile()), 0.5) << c.what;
    }
}

TEST_F (EditorWindowTest, AHostThatResizesOnlyTheHeightKeepsTheScale)
{
    auto& editor = openEditor();
    // Only the height changes from the default 463 x 600, so the width-based scale stays at 0.5.
    editor.setSize (463, 700);

    EXPECT_EQ (editor.typeButtons[3].getTransform(), juce::AffineTransform::scale (0.5f));
    // The child's bounds in its parent are its design rectangle halved and enlarged to whole
    // pixels, which is what the 0.5 transform produces.
    EXPECT_EQ (editor.typeButtons[3].getBoundsInParent(), (DesignLayout::typeButton (3).toFloat() * 0.5f).getSmallestIntegerContainer());
    closeEditor();
    EXPECT_DOUBLE_EQ (storedSizeRatio(), 0.5);
}

TEST_F (EditorWindowTest, TheConstrainerKeepsTheDesignsAspectWithinItsLimits)
{
    auto* constrainer = openEditor().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The aspect ratio is width over height of the design, and the limits run from 308 x 400 up to
    // the design's 926 x 1200.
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

    // Each child is paired with its rectangle in design coordinates, the only bounds it should
    // ever have.
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] {
        { editor.driveSlider.get(), DesignLayout::driveFader }, { editor.mixSlider.get(), DesignLayout::mixKnob },
        { editor.inTrimSlider.get(), DesignLayout::inTrim },    { &editor.presetBox, DesignLayout::presetBox },
        { &editor.nextPresetButton, DesignLayout::nextButton }, { &editor.powerSwitchButton, DesignLayout::powerSwitch },
        { &editor.typeScreens[5], DesignLayout::typeScreen },   { &editor.typeButtons[7], DesignLayout::typeButton (7) },
        { &editor.rightLevelMeter, DesignLayout::rightMeter },  { editor.hpSlider.get(), DesignLayout::hpKnob },
    };

    for (const auto scale : { 1.0f, 0.5f })
    {
        // At scale 0.5 this sets 463 x 600, the same size as the default window.
        editor.setSize (juce::roundToInt (926 * scale), juce::roundToInt (1200 * scale));
        for (const auto& [child, design] : places)
        {
            // Bounds stay at the design rectangle at every window size; only the transform
            // changes, so all scaling is done by the transform.
            EXPECT_EQ (child->getBounds(), design) << child->getName();
            EXPECT_EQ (child->getTransform(), juce::AffineTransform::scale (scale)) << child->getName();
        }
    }
}

TEST_F (EditorWindowTest, AClickWhereChildrenOverlapReachesTheUpperOne)
{
    auto& editor = openEditor();

    // Points are given in design coordinates, so the same expectations hold at both widths; the
    // resizer check uses window pixels instead.
    for (const auto width : { 463, 926 })
    {
        // Integer division gives 463 * 1200 / 926 = 600 and 926 * 1200 / 926 = 1200.
        editor.setSize (width, width * 1200 / 926);

        // Next lies above Previous, Previous above the preset box, Delete above Save.
        EXPECT_EQ (&componentAtDesignPoint ({ 575, 60 }), &editor.nextPresetButton) << width;
        EXPECT_EQ (&componentAtDesignPoint ({ 540, 60 }), &editor.previousPresetButton) << width;
        EXPECT_EQ (&componentAtDesignPoint ({ 670, 60 }), &editor.deletePresetButton) << width;
        // The lo-fi lamp lies on the lo-fi knob's top edge.
        EXPECT_EQ (&componentAtDesignPoint (DesignLayout::lofiSwitch.getCentre()), &editor.lofiSwitchButton) << width;
        // The preset keys answer only where they are drawn, in the upper half of their bounds: blank metal below
        // Delete and below Next belongs to the editor, and where Next's blank half lies on Save's picture, to Save.
        EXPECT_EQ (&componentAtDesignPoint ({ 700, 150 }), &editor) << width;
        // This point lies in the lower, blank half of Next's bounds, so the click falls through to
        // the editor.
        EXPECT_EQ (&componentAtDesignPoint ({ 600, 140 }), &editor) << width;
        EXPECT_EQ (&componentAtDesignPoint ({ 615, 94 }), &editor.savePresetButton) << width;
        EXPECT_EQ (&componentAtDesignPoint ({ 700, 90 }), &editor.deletePresetButton) << width;
        // Knobs beyond the design's edge are never reached.
        EXPECT_EQ (&componentAtDesignPoint ({ 900, 1100 }), &editor) << width;
        // The resizer corner takes the window's bottom-right pixels at any scale.
        EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (&componentAtWindowPoint ({ width - 2, editor.getHeight() - 2 })), nullptr);
    }
}

TEST_F (EditorWindowTest, ThePresetKeysAloneShowThePointingHand)
{
    auto& editor = openEditor();
    // Cursors are compared with ==, so the expected cursor is built once as a MouseCursor of the
    // standard type.
    const juce::MouseCursor pointingHand (juce::MouseCursor::PointingHandCursor);

    for (auto* key : { &editor.savePresetButton, &editor.deletePresetButton, &editor.previousPresetButton, &editor.nextPresetButton })
        EXPECT_TRUE (key->getMouseCursor() == pointingHand) << key->getName();

    // The editor itself and every other kind of control keep the normal cursor.
    for (auto* other : std::initializer_list<juce::Component*> { &editor.typeButtons[0], &editor.powerSwitchButton, editor.mixSlider.get(),
                                                                 editor.driveSlider.get(), &editor.presetBox, &editor })
        EXPECT_TRUE (other->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor)) << other->getName();
}
