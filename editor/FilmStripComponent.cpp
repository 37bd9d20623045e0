#include "FilmStripComponent.h"

FilmStripComponent::FilmStripComponent (const std::atomic<float>& source, float frameOpacity)
    : valueSource (source), opacity (frameOpacity)
{
}

void FilmStripComponent::setImage (juce::Image strip, int frameCount)
{
    image = std::move (strip);
    numFrames = frameCount;
    shownFrame = unknownFrame;

    if (hasFrames())
        startTimer (pollIntervalMs);
    else
        stopTimer();

    repaint();
}

bool FilmStripComponent::hasFrames() const noexcept
{
    return image.isValid() && numFrames > 0 && image.getHeight() >= numFrames;
}

int FilmStripComponent::frameForValue (float value, int frameCount) noexcept
{
    // Compared before converting: a huge or infinite product has no integer value.
    const auto scaled = value * (float) frameCount;

    if (! (scaled > 0.0f))
        return 0;

    if (scaled >= (float) frameCount)
        return frameCount - 1;

    return (int) scaled;
}

int FilmStripComponent::frameToShow() const noexcept
{
    return frameForValue (valueSource.load (std::memory_order_relaxed), numFrames);
}

void FilmStripComponent::timerCallback()
{
    // Only a change of frame is worth a repaint; the strip is redrawn when the picture would differ.
    if (frameToShow() != shownFrame)
        repaint();
}

void FilmStripComponent::paint (juce::Graphics& g)
{
    if (! hasFrames())
        return;

    const auto frame = frameToShow();

    // A repaint of part of the strip (a sibling beneath it changing) draws the current frame there
    // alone: the rest still shows the frame before, so the next tick redraws the whole strip.
    shownFrame = g.getClipBounds().contains (getLocalBounds()) ? frame : unknownFrame;

    const auto frameHeight = image.getHeight() / numFrames;

    g.setOpacity (opacity);
    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, image.getWidth(), frameHeight);
}
