#pragma once

#include <juce_graphics/juce_graphics.h>
#include <map>

/** A rendered strip and the number of frames stacked in it. */
struct RenderedArt
{
    juce::Image image;
    int numFrames = 1;

    juce::Rectangle<int> frame (int index) const
    {
        const auto height = image.getHeight() / numFrames;
        return { 0, index * height, image.getWidth(), height };
    }
};

/** Review pictures, never embedded: a contact sheet of every image and the background with each
    control's frame in place, at full and at half scale. */
void writePreviewSheets (const std::map<juce::String, RenderedArt>& art, const juce::Font& labelFont, const juce::File& folder);
