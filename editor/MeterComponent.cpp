#include "MeterComponent.h"
#include "EmbeddedAssets.h"

MeterComponent::MeterComponent (const std::atomic<float>& auxiliary, const std::atomic<float>& shown)
    : auxLevel (auxiliary), level (shown), ledStrip (shown, 1.0f)
{
    clipLight.setImage (EmbeddedAssets::image (FilmStrips::clipLight));
    addChildComponent (clipLight);

    // Added after the clip light, so the column lies above it and the light glows through its gaps.
    ledStrip.setImage (EmbeddedAssets::image (FilmStrips::ledColumn), FilmStrips::ledColumn.numFrames);
    addAndMakeVisible (ledStrip);

    updateClipLight();
    startTimer (clipPollIntervalMs);
}

void MeterComponent::resized()
{
    clipLight.setBounds (DesignLayout::clipLightBox (getLocalBounds()));
    ledStrip.setBounds (getLocalBounds());
}

bool MeterComponent::isClipping (float aux, float shownLevel) noexcept
{
    return (double) aux > 6.789582 || shownLevel > 6.0f;
}

void MeterComponent::timerCallback()
{
    updateClipLight();
}

void MeterComponent::updateClipLight()
{
    // setVisible repaints only when the state changes.
    clipLight.setVisible (isClipping (auxLevel.load (std::memory_order_relaxed), level.load (std::memory_order_relaxed)));
}
