/*
 * Sizes and draws the editor's tooltips: getTooltipBounds measures a tip with a 20-point font and
 * sizes its box from that, drawTooltip then paints into whatever box the window was given, and
 * applyTo attaches this look to a tooltip window.
 */
#include "CustomLookAndFeelTT.h"

#include <cmath>

namespace
{
constexpr int margin = 20;
constexpr int maxTextHeight = 180;
const juce::Point<int> offsetFromMouse { -50, 50 };
} // namespace

juce::Rectangle<int> CustomLookAndFeelTT::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> /*parentArea*/)
{
    const juce::Font measuringFont (20.0f);
    // Rounded up before the test below, so a tip measuring 254.2 pixels counts as 255 and gets the
    // wrapped box.
    const auto width = (int) std::ceil (measuringFont.getStringWidthFloat (tipText));
    const auto topLeft = screenPos + offsetFromMouse;

    // A tip measuring 100 pixels gets a box 120 wide.
    if (width < wrapWidth)
        return { topLeft.x, topLeft.y, width + margin, (int) measuringFont.getHeight() + margin };

    juce::AttributedString wrapped;
    wrapped.setJustification (juce::Justification::centredLeft);
    wrapped.setWordWrap (juce::AttributedString::byWord);
    wrapped.append (tipText, measuringFont, juce::Colours::white);

    juce::TextLayout layout;
    layout.createLayout (wrapped, (float) wrapWidth);

    // The text height is capped at 180 before the margin is added, so a wrapped box is at most 275
    // by 200 pixels, however long the tip.
    return { topLeft.x, topLeft.y, wrapWidth + margin, juce::jmin ((int) layout.getHeight(), maxTextHeight) + margin };
}

void CustomLookAndFeelTT::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colour (0xe6000000));

    g.setColour (juce::Colour (0x4cffffff));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f, 1.0f);

    // Drawn larger than measured: a one-line tip is squeezed into the width measured at height 20.
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (25.0f));
    g.drawFittedText (text, 5, 2, width - 10, height - 4, juce::Justification::centredLeft, 1);
}

void CustomLookAndFeelTT::applyTo (juce::TooltipWindow& window)
{
    window.setMillisecondsBeforeTipAppears (100);
    window.setLookAndFeel (this);
}
