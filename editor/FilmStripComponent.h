#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Shows one published float as one frame of a vertical film strip (frames stacked from the top,
    each as wide as the image), polling the float every 33 ms. The value belongs to an object that
    outlives this component (a display value the processor writes on the audio thread). */
class FilmStripComponent : public juce::Component,
                           private juce::Timer
{
public:
    FilmStripComponent (const std::atomic<float>& valueSource, float opacity);

    /** Shows `strip`, cut into `numFrames` frames, and starts polling. A null strip, or one with
        fewer pixel rows than frames, draws nothing. */
    void setImage (juce::Image strip, int numFrames);

    void paint (juce::Graphics&) override;

    /** The frame a value picks: value x numFrames truncated, so 0 (and anything below it or not a
        number) shows the first frame and 1 (or more) the last. Exact frame boundaries show the
        higher frame. */
    static int frameForValue (float value, int numFrames) noexcept;

    static constexpr int pollIntervalMs = 33;

private:
    void timerCallback() override;
    bool hasFrames() const noexcept;
    int frameToShow() const noexcept;

    const std::atomic<float>& valueSource;
    juce::Image image;
    int numFrames = 0;
    float opacity;
    /** The frame the whole strip shows, or unknownFrame while parts of it may show different ones. */
    static constexpr int unknownFrame = -1;
    int shownFrame = unknownFrame;
};
