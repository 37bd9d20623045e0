#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the preset box and of the menu that lists the presets: a transparent box over the
    editor's background with its text in the embedded display font, and a popup in dark warm greys
    with white text. */
class PresetLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** The display font at height 36, whatever the box's size. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The menu opens 50 screen pixels right of the box's left edge, 500 screen pixels wide, over
        the box's height; these offsets are screen pixels and do not follow the editor's scale. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** The box's text on one line, whatever the box's height: the label of a combo box draws through here. */
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    /** The text, or when it is wider than `width` the longest start of it that fits with an ellipsis; a "*"
        that marks a modified preset stays at the end. */
    static juce::String fitOnOneLine (const juce::String& text, const juce::Font& font, float width);

    static constexpr juce::uint32 warmGrey = 0xff4b473d;
    static constexpr juce::uint32 darkWarmGrey = 0xff3d392e;

private:
    /** The display font; the framework's default face if the embedded font could not be read. */
    juce::Font displayFont (float height) const;
    void drawMenuItemIndicator (juce::Graphics&, juce::Rectangle<int>& itemArea, bool isTicked, const juce::Drawable* icon);
    void drawSubMenuArrow (juce::Graphics&, juce::Rectangle<int>& itemArea);
    void drawBoxText (juce::Graphics&, juce::Label&, const juce::String& text, juce::Colour);

    // Square corners everywhere the look fills.
    const float cornerSize = 0.0f;

    // Made once: building a typeface parses the whole embedded font.
    const juce::Typeface::Ptr displayTypeface;
};
