#include "ImageButtons.h"

namespace
{
/** Frame 0 or 1 of a two-frame picture, stretched (x and y apart) over `destination`. An odd
    picture height leaves its last row undrawn. */
void drawTwoFrameImage (juce::Graphics& g, const juce::Image& image, bool lowerFrame, juce::Rectangle<int> destination)
{
    if (image.isNull())
        return;

    const auto frameHeight = image.getHeight() / 2;
    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, lowerFrame ? frameHeight : 0, image.getWidth(), frameHeight);
}
} // namespace

void TwoFrameToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    drawTwoFrameImage (g, image, getToggleState(), getLocalBounds());
}

juce::Rectangle<int> RetroCircuitSimpleButton::drawnArea() const
{
    return getLocalBounds().withHeight (getHeight() / 2);
}

void RetroCircuitSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    drawTwoFrameImage (g, image, shouldDrawButtonAsDown, drawnArea());
}

bool RetroCircuitSimpleButton::hitTest (int x, int y)
{
    return drawnArea().contains (x, y);
}
