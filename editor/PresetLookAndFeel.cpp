/*
 * Draws the preset combo box and its popup menu, with every font taken from one display typeface
 * built in the constructor. The box's label and its placeholder text both go through drawBoxText,
 * which shortens the text with fitOnOneLine so it stays on one line. Each menu item trims one
 * shared rectangle: the indicator takes its left end, the submenu arrow its right end, and the
 * text gets what remains.
 */
#include "PresetLookAndFeel.h"
#include "EmbeddedAssets.h"

PresetLookAndFeel::PresetLookAndFeel()
    : displayTypeface (EmbeddedAssets::makeDisplayTypeface())
{
    // The box draws no outline or fill of its own, so the editor's background shows through it.
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (darkWarmGrey));
}

juce::Font PresetLookAndFeel::displayFont (float height) const
{
    // With no typeface, this falls back to the framework's default face at the same height.
    return displayTypeface != nullptr ? juce::Font (displayTypeface).withHeight (height) : juce::Font (height);
}

juce::Font PresetLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return displayFont (36.0f);
}

juce::PopupMenu::Options PresetLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    const auto screen = box.getScreenBounds();
    // For a box whose left edge is at screen x 300, the menu spans screen x 350 to 850.
    return juce::PopupMenu::Options().withTargetScreenArea ({ screen.getX() + 50, screen.getY(), 500, screen.getHeight() });
}

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (warmGrey));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
}

void PresetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // This puts the one-pixel line at the row's middle; a 21-pixel row removes 10 rows above
        // it.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        // An alpha of 0x4c is about 30% of the menu's text colour.
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (r.removeFromTop (1).toFloat(), cornerSize);
        return;
    }

    auto r = area.reduced (1);

    // Every item is white, inactive ones included (the "No Presets In Directory" entry of an empty folder).
    if (isActive && isHighlighted)
    {
        g.setColour (juce::Colour (darkWarmGrey));
        g.fillRoundedRectangle (r.toFloat(), cornerSize);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (juce::Colours::white);
    }

    // The side inset is at most 5 pixels; a 60-pixel-wide item gets 3.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    // The framework's usual size for a font made from a typeface.
    const auto font = displayFont (14.0f);
    g.setFont (font);

    drawMenuItemIndicator (g, r, isTicked, icon);

    if (hasSubMenu)
        drawSubMenuArrow (g, r);

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, r, juce::Justification::centredLeft, true);
    }
}

void PresetLookAndFeel::drawMenuItemIndicator (juce::Graphics& g, juce::Rectangle<int>& itemArea, bool isTicked,
                                               const juce::Drawable* icon)
{
    // These 18 pixels are reserved even when there is no tick or icon, so every item's text starts
    // at the same x.
    const auto iconArea = itemArea.removeFromLeft (18).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // An icon takes 7 more pixels of gap before the text.
        itemArea.removeFromLeft (7);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
    }
}

void PresetLookAndFeel::drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& itemArea)
{
    // Sized by the standard menu font, not the display font, like the framework's own arrow.
    const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
    // The arrow's width is cut from the item's right end, so the text cannot run under it.
    const auto x = (float) itemArea.removeFromRight ((int) arrowH).getX();
    const auto centreY = (float) (itemArea.getY() + itemArea.getHeight() / 2);

    juce::Path arrow;
    // A chevron arrowH tall and 0.6 x arrowH deep, pointing right.
    arrow.startNewSubPath (x, centreY - arrowH * 0.5f);
    arrow.lineTo (x + arrowH * 0.6f, centreY);
    arrow.lineTo (x, centreY + arrowH * 0.5f);
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::String PresetLookAndFeel::fitOnOneLine (const juce::String& text, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    // The trailing "*" is set aside, so shortening never cuts it and it stays after the ellipsis.
    const juce::String mark (text.endsWithChar ('*') ? "*" : "");
    const auto name = text.dropLastCharacters (mark.length());
    // trimEnd keeps the ellipsis from following a space.
    const auto shortened = [&] (int length) { return name.substring (0, length).trimEnd() + juce::String::charToString (0x2026) + mark; };

    // The longest start that fits, found by halving: widths grow with the length.
    int fits = 0, tooLong = name.length();
    // The loop keeps fits as a length known to fit, or 0, and tooLong as one that does not. For a
    // name of 10 characters, it tries 5, then 7 or 2, and so on.
    while (tooLong - fits > 1)
    {
        const auto length = (fits + tooLong) / 2;
        (font.getStringWidthFloat (shortened (length)) <= width ? fits : tooLong) = length;
    }

    // When not even one character fits, the result is the ellipsis (and any mark) alone.
    return shortened (fits);
}

void PresetLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Labels outside a combo box, and a label being typed into, are drawn the framework's usual
    // way.
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr || label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    drawBoxText (g, label, label.getText(),
                 label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
}

void PresetLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    drawBoxText (g, label, box.getTextWhenNothingSelected(), findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
}

void PresetLookAndFeel::drawBoxText (juce::Graphics& g, juce::Label& label, const juce::String& text, juce::Colour colour)
{
    const auto font = getLabelFont (label);
    // The text area is the label's bounds less its border.
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setColour (colour);
    g.setFont (font);
    // The text is already shortened here, so drawText is told not to add ellipses of its own.
    g.drawText (fitOnOneLine (text, font, (float) area.getWidth()), area, label.getJustificationType(), false);
}
