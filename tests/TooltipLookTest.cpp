#include "EditorTestSupport.h"
#include "editor/CustomLookAndFeelTT.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorTestSupport;

namespace
{
const juce::Point<int> mouse { 1900, 1050 };
const juce::Rectangle<int> screen { 0, 0, 1920, 1080 };

float measuredWidth (const juce::String& text) { return juce::Font (20.0f).getStringWidthFloat (text); }

/** The longest run of "x" measured (rounded up) below `limit`, and the next one. */
std::pair<juce::String, juce::String> textsEitherSideOf (int limit)
{
    juce::String text = "x";

    while (std::ceil (measuredWidth (text + "x")) < (float) limit)
        text += "x";

    return { text, text + "x" };
}
} // namespace

TEST (TooltipLook, BoxSitsBelowAndLeftOfTheMouseAndStaysThereAtTheScreenEdge)
{
    CustomLookAndFeelTT look;
    const auto box = look.getTooltipBounds ("Drive", mouse, screen);

    EXPECT_EQ (box.getPosition(), mouse + juce::Point<int> (-50, 50));
    EXPECT_EQ (box.getHeight(), 40);
    EXPECT_GT (box.getBottom(), screen.getBottom()) << "never moved back onto the screen";
}

TEST (TooltipLook, OneLineTipsFitTheirTextAndLongerOnesWrapAt255)
{
    CustomLookAndFeelTT look;
    const auto [oneLine, tooWide] = textsEitherSideOf (255);
    ASSERT_GT (measuredWidth (oneLine), 200.0f) << "no usable default font";

    const auto narrow = look.getTooltipBounds (oneLine, mouse, screen);
    EXPECT_EQ (narrow.getWidth(), (int) std::ceil (measuredWidth (oneLine)) + 20);
    EXPECT_LT (narrow.getWidth(), 275);
    EXPECT_EQ (narrow.getHeight(), 40);

    // Rounded up before the comparison: anything over 254 takes the wrapped box.
    const auto wrapped = look.getTooltipBounds (tooWide, mouse, screen);
    EXPECT_EQ (wrapped.getWidth(), 275);
    EXPECT_GE (wrapped.getHeight(), 40);

    juce::String essay;
    for (int i = 0; i < 60; ++i)
        essay << "many words ";

    EXPECT_EQ (look.getTooltipBounds (essay, mouse, screen).getHeight(), 200) << "at most 180 of text";
}

TEST (TooltipLook, BoxIsAlmostOpaqueBlackWithAFaintOutlineAndWhiteText)
{
    CustomLookAndFeelTT look;
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    look.drawTooltip (g, "Tip", 200, 40);
    keepForReview (image, "tooltip");

    EXPECT_EQ (image.getPixelAt (190, 30), juce::Colour (0xe6000000));

    // The outline brightens the top edge; its corners are rounded.
    EXPECT_GT (image.getPixelAt (100, 0).getBrightness(), 0.05f);
    EXPECT_LT (image.getPixelAt (0, 0).getBrightness(), image.getPixelAt (100, 0).getBrightness());

    // Left-aligned text, white, starting after the 5-pixel margin.
    const auto white = [] (juce::Colour c) { return c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230; };
    EXPECT_GT (countPixels (image, { 5, 2, 40, 36 }, white), 10);
    EXPECT_EQ (countPixels (image, { 60, 2, 130, 36 }, white), 0);
}

TEST (TooltipLook, WindowTakesThisLook)
{
    // (The window keeps its delay to itself; only the look can be seen from outside.)
    CustomLookAndFeelTT look;
    juce::TooltipWindow window;
    look.applyTo (window);
    EXPECT_EQ (&window.getLookAndFeel(), &look);

    window.setLookAndFeel (nullptr);
}
