/*
 * Reads embedded assets: image maps a file name to its resource name and returns the cached
 * decoded picture, or an empty image when no resource has that name; makeDisplayTypeface loads the
 * embedded display font.
 */
#include "EmbeddedAssets.h"

#include "BinaryData.h"

juce::Image EmbeddedAssets::image (const char* fileName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (embeddedResourceName (fileName).toRawUTF8(), size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

juce::Typeface::Ptr EmbeddedAssets::makeDisplayTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::VogieSemiBoldExpanded_ttf,
                                                    (size_t) BinaryData::VogieSemiBoldExpanded_ttfSize);
}
