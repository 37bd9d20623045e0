#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary slider that shows its value in a small speech bubble while the mouse is over it. The
    bubble is lent to the window's top-level component only while it is shown, so it can be drawn
    beyond the slider's (and the editor's) bounds; it fades in on entry and out on exit. */
class FadeinPopupSlider : public juce::Slider
{
public:
    FadeinPopupSlider();
    ~FadeinPopupSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The value bubble: the slider's own value text, centred in whitesmoke on a dark warm grey
        with a white outline, always to the left of the slider. It repaints on every value change,
        so a visible bubble follows dragging and automation. */
    class NumberPopup : public juce::BubbleComponent,
                        private juce::Slider::Listener
    {
    public:
        explicit NumberPopup (FadeinPopupSlider& owner);
        ~NumberPopup() override;

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;

        static constexpr int fadeMs = 200;

    private:
        friend class FadeinPopupSlider;

        void sliderValueChanged (juce::Slider*) override;

        juce::ComponentAnimator animator;
        FadeinPopupSlider& owner;
    };

    const NumberPopup& getPopup() const noexcept { return popup; }

private:
    NumberPopup popup;
};
