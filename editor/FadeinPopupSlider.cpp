#include "FadeinPopupSlider.h"

FadeinPopupSlider::FadeinPopupSlider()
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      popup (*this)
{
}

// The popup, a member, is destroyed before the slider base; as a component it leaves whatever
// top-level component still holds it.
FadeinPopupSlider::~FadeinPopupSlider() = default;

// The slider's own mouseEnter/mouseExit only serve the framework's value pop-up, which is not used.
void FadeinPopupSlider::mouseEnter (const juce::MouseEvent&)
{
    getTopLevelComponent()->addChildComponent (popup);
    popup.setPosition (this);
    popup.animator.fadeIn (&popup, NumberPopup::fadeMs);
}

void FadeinPopupSlider::mouseExit (const juce::MouseEvent&)
{
    // The animator fades a snapshot of a showing popup on its own; the popup itself leaves at once.
    popup.animator.fadeOut (&popup, NumberPopup::fadeMs);

    if (auto* parent = popup.getParentComponent())
        parent->removeChildComponent (&popup);
}

FadeinPopupSlider::NumberPopup::NumberPopup (FadeinPopupSlider& slider)
    : owner (slider)
{
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff4b473d));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colours::white);
    setAllowedPlacement (juce::BubbleComponent::left);
    owner.addListener (this);
}

FadeinPopupSlider::NumberPopup::~NumberPopup()
{
    owner.removeListener (this);
}

void FadeinPopupSlider::NumberPopup::getContentSize (int& width, int& height)
{
    width = 69;
    height = 25;
}

void FadeinPopupSlider::NumberPopup::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0xfff5f5f5));
    g.drawText (owner.getTextFromValue (owner.getValue()), 0, 0, width, height, juce::Justification::centred, true);
}

void FadeinPopupSlider::NumberPopup::sliderValueChanged (juce::Slider*)
{
    repaint();
}
