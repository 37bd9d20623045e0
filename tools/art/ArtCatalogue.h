#pragma once

#include "PngEncoder.h"

#include <functional>
#include <vector>

class DisplayFont;

/** One image resource of the editor: its file under assets/images, how it is stored and how it
    is drawn. */
struct ArtResource
{
    juce::String fileName;
    PngColourType colourType;
    int numFrames;
    std::function<juce::Image()> render;
};

/** Every image the editor draws, in the order of its resource table. */
std::vector<ArtResource> makeArtCatalogue (const DisplayFont& font);
