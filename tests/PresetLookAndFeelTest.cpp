/*
 * Pixel tests for PresetLookAndFeel that draw popup-menu rows, a separator and the preset combo
 * box into offscreen ARGB images and check colours, inked areas and changed columns. renderItem
 * paints the menu background and then one row, in the same order as the popup window, so highlight
 * margins can be measured against the background. columnsThatDiffer compares a plain row with a
 * variant to find where a tick or sub-menu arrow was drawn. The last two tests check where the
 * popup menu is placed on screen at different scales, and how fitOnOneLine shortens long names
 * while keeping a trailing "*".
 */
#include "EditorTestSupport.h"
#include "editor/PresetLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace EditorTestSupport;

namespace
{
// Every rendered row is 300 by 30 pixels; the arrow and tick column limits further down are
// measured from these edges.
constexpr int itemWidth = 300, itemHeight = 30;

// Fields are in the same order as drawPopupMenuItem's flags, so brace initialisation such as {
// false, true, true } sets isSeparator, isActive and isHighlighted, and the remaining fields keep
// their defaults.
struct Item
{
    bool isSeparator = false;
    bool isActive = true;
    bool isHighlighted = false;
    bool isTicked = false;
    bool hasSubMenu = false;
    const char* text = "Default";
};

/** One menu row drawn over the menu's background, as the popup window draws it. */
juce::Image renderItem (PresetLookAndFeel& look, const Item& item)
{
    // The last argument clears the image to transparent, so every coloured pixel comes from the
    // look-and-feel.
    juce::Image image (juce::Image::ARGB, itemWidth, itemHeight, true);
    juce::Graphics g (image);
    look.drawPopupMenuBackground (g, itemWidth, itemHeight);
    look.drawPopupMenuItem (g, { 0, 0, itemWidth, itemHeight }, item.isSeparator, item.isActive, item.isHighlighted,
                            item.isTicked, item.hasSubMenu, item.text, {}, nullptr, nullptr);
    return image;
}

// Alpha is ignored; all three channels must be above 230, which counts the bright centres of
// glyphs and not their anti-aliased edges.
bool isWhiteText (juce::Colour c) { return c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230; }

/** The columns in which two renderings differ. */
juce::Range<int> columnsThatDiffer (const juce::Image& a, const juce::Image& b)
{
    // A default Range is the empty (0, 0), and a union with it would pull the start to column 0,
    // so the first differing pixel replaces the range instead of joining it.
    juce::Range<int> columns;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith (juce::Range<int> (x, x + 1));

    // Half-open span from the first to one past the last differing column; it is empty when the
    // images are identical.
    return columns;
}
} // namespace

TEST (PresetLookAndFeel, MenuRowsAreWhiteOnWarmGreyWithADarkerHighlight)
{
    PresetLookAndFeel look;
    const auto plain = renderItem (look, {});
    // Active and highlighted, with no tick and no arrow.
    const auto highlighted = renderItem (look, { false, true, true });
    keepForReview (highlighted, "preset_menu_highlighted_row");

    EXPECT_EQ (plain.getPixelAt (2, 2), juce::Colour (0xff4b473d));
    EXPECT_EQ (highlighted.getPixelAt (2, 2), juce::Colour (0xff3d392e));
    // Pixel (2, 2) lies inside the highlight, while (0, 0) sits in the one-pixel margin where the
    // background still shows.
    EXPECT_EQ (highlighted.getPixelAt (0, 0), juce::Colour (0xff4b473d)) << "the highlight leaves a one-pixel margin";
    // More than 20 near-white pixels shows that the label was drawn on both the plain and the
    // highlighted row.
    EXPECT_GT (countPixels (plain, plain.getBounds(), isWhiteText), 20);
    EXPECT_GT (countPixels (highlighted, highlighted.getBounds(), isWhiteText), 20);
}

TEST (PresetLookAndFeel, InactiveEntriesAreNotDimmed)
{
    // The framework lists an empty preset folder as one inactive entry; it reads like any other.
    PresetLookAndFeel look;
    // The three items share their text and differ only in isActive and isHighlighted, so identical
    // pixels prove that neither flag changes the drawing.
    const Item active { false, true, false, false, false, "No Presets In Directory" };
    const Item inactive { false, false, false, false, false, "No Presets In Directory" };
    const Item inactiveUnderTheMouse { false, false, true, false, false, "No Presets In Directory" };

    EXPECT_TRUE (samePixels (renderItem (look, active), renderItem (look, inactive)));
    EXPECT_TRUE (samePixels (renderItem (look, active), renderItem (look, inactiveUnderTheMouse)));
}

TEST (PresetLookAndFeel, SeparatorIsOneFaintLine)
{
    PresetLookAndFeel look;
    juce::Image image (juce::Image::ARGB, itemWidth, 10, true);
    juce::Graphics g (image);
    // Separator flag set and no text, in a 10-pixel-high row with no background drawn, so only the
    // line itself can leave ink.
    look.drawPopupMenuItem (g, { 0, 0, itemWidth, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);

    // The line sits half a pixel above the row's centre: 10 * 0.5 - 0.5 gives 4.5 before rounding.
    const auto line = juce::roundToInt (10 * 0.5f - 0.5f);
    EXPECT_EQ (image.getPixelAt (100, line), juce::Colour (0x4cffffff));
    EXPECT_TRUE (isTransparent (image.getPixelAt (2, line))) << "inset by 5 on each side";
    // Exactly 300 - 10 = 290 inked pixels means a single one-pixel line, inset by 5 at each end.
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return ! isTransparent (c); }), itemWidth - 10);
}

TEST (PresetLookAndFeel, SubFoldersShowAnArrowOnTheRightAndTheChosenPresetATickOnTheLeft)
{
    PresetLookAndFeel look;
    const auto plain = renderItem (look, {});
    const auto withArrow = renderItem (look, { false, true, false, false, true });
    const auto ticked = renderItem (look, { false, true, false, true, false });
    keepForReview (withArrow, "preset_menu_sub_folder");
    keepForReview (ticked, "preset_menu_ticked");

    const auto arrow = columnsThatDiffer (plain, withArrow);
    EXPECT_FALSE (arrow.isEmpty());
    // With a 300-pixel row, the arrow must begin beyond column 275.
    EXPECT_GT (arrow.getStart(), itemWidth - 25);

    // The tick lives in the 18-pixel icon column after the row's margins.
    const auto tick = columnsThatDiffer (plain, ticked);
    EXPECT_FALSE (tick.isEmpty());
    // 1 + 5 gives column 6 as the earliest column the tick may use, and 1 + 5 + 18 = 24 is the end
    // it must not pass.
    EXPECT_GE (tick.getStart(), 1 + 5);
    EXPECT_LE (tick.getEnd(), 1 + 5 + 18);
}

TEST (PresetLookAndFeel, BoxIsTransparentWithItsTextInTheDisplayFont)
{
    PresetLookAndFeel look;
    juce::ComboBox box;
    // The box is placed at the origin so the rendered image covers only the box.
    box.setBounds (DesignLayout::presetBox.withZeroOrigin());
    box.addItem ("Default", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setLookAndFeel (&look);

    const auto font = look.getComboBoxFont (box);
    // The box text uses the display typeface from EmbeddedAssets at a height of 36.
    EXPECT_EQ (font.getHeight(), 36.0f);
    EXPECT_EQ (font.getTypefaceName(), EmbeddedAssets::makeDisplayTypeface()->getName());

    const auto image = render (box);
    keepForReview (image, "preset_box");
    // A top-left pixel and one near the bottom centre stay transparent, so the box paints no
    // background of its own.
    EXPECT_TRUE (isTransparent (image.getPixelAt (2, 2)));
    EXPECT_TRUE (isTransparent (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 3)));
    EXPECT_GT (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 200; }), 100) << "the name is drawn";

    // Detaches the look-and-feel before the locals are destroyed.
    box.setLookAndFeel (nullptr);
}

TEST (PresetLookAndFeel, MenuOpensFiftyScreenPixelsRightOfTheBoxWhateverTheScale)
{
    PresetLookAndFeel look;
    juce::Component window, editor;
    juce::ComboBox box;
    // The window is half the editor's size, and at a scale of 0.5 the box's screen bounds shrink
    // to match.
    window.setBounds (0, 0, 463, 600);
    window.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 926, 1200);
    editor.addAndMakeVisible (box);
    box.setBounds (DesignLayout::presetBox);
    // The label only fills the popup-options call's parameter; its contents play no part in the
    // result.
    juce::Label label;

    for (const auto scale : { 1.0f, 0.5f })
    {
        box.setTransform (juce::AffineTransform::scale (scale));
        const auto onScreen = box.getScreenBounds();
        // The target area is computed from the box's current transform, so it is read again for
        // each scale.
        const auto target = look.getOptionsForComboBoxPopupMenu (box, label).getTargetScreenArea();

        // The offset of 50 and the width of 500 stay the same in screen pixels at every scale,
        // while the height follows the box as shown on screen.
        EXPECT_EQ (target, juce::Rectangle<int> (onScreen.getX() + 50, onScreen.getY(), 500, onScreen.getHeight())) << scale;
        // Confirms that the transform took effect: 350 box pixels become 175 screen pixels at a
        // scale of 0.5.
        EXPECT_EQ (onScreen.getWidth(), juce::roundToInt (350 * scale)) << scale;
    }
}

// A long name wrapped onto three lines over the caption below the box, and the ellipsis took the "*".
TEST (PresetLookAndFeel, TheBoxShowsOneLineAndALongNameKeepsItsMark)
{
    PresetLookAndFeel look;
    const auto longName = juce::String ("A Very Long Preset Name For The Evening Mix Bus");
    // U+2026, the single-character ellipsis.
    const auto ellipsis = juce::String::charToString (0x2026);

    juce::ComboBox box;
    box.setBounds (DesignLayout::presetBox.withZeroOrigin());
    box.setLookAndFeel (&look);
    const auto font = look.getComboBoxFont (box);
    // A 36-pixel font allows at most 36 rows of ink; anything taller means the name wrapped.
    const auto lineHeight = (int) std::ceil (font.getHeight());

    // Long text with and without the "*" mark, plus a short text that fits as it is.
    for (const auto& text : { longName + "*", longName, juce::String ("Warm*") })
    {
        box.setText (text, juce::dontSendNotification);
        const auto image = render (box);
        keepForReview (image, "preset_box_text_" + juce::String (text.length()));

        juce::Range<int> inkRows;
        // Collects the span of rows that hold any pixel with alpha above 128.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    inkRows = inkRows.isEmpty() ? juce::Range<int> (y, y + 1) : inkRows.getUnionWith (y);
        EXPECT_LE (inkRows.getLength(), lineHeight) << text;
    }

    // Each case gives text, available width and the ending the result must keep: "Warm*" fits at
    // 1000 unchanged, the long name at 300 ends in "…*" with the mark and in "…" without it.
    const std::tuple<juce::String, float, juce::String> cases[] = {
        { "Warm*", 1000.0f, "Warm*" },
        { longName + "*", 300.0f, "*" },
        { longName, 300.0f, "" },
        { longName + "*", 1.0f, "*" }, // nothing of the name fits: the mark still shows
    };
    for (const auto& [text, width, ending] : cases)
    {
        const auto fitted = PresetLookAndFeel::fitOnOneLine (text, font, width);
        // The limit is the larger of the width and the width of "…*", because the ellipsis and the
        // mark are kept even when, as at width 1, nothing of the name fits.
        EXPECT_LE (font.getStringWidthFloat (fitted), std::max (width, font.getStringWidthFloat (ellipsis + "*"))) << text;
        EXPECT_TRUE (fitted.endsWith (ending)) << fitted;
        // Whenever the text was shortened, the ellipsis must come directly before the kept ending.
        if (fitted != text)
            EXPECT_TRUE (fitted.endsWith (ellipsis + ending)) << fitted;
    }

    box.setLookAndFeel (nullptr);
}
