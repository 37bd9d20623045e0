#pragma once

#include "editor/DesignLayout.h"

#include <juce_graphics/juce_graphics.h>

/** The editor's pictures and display font, compiled into the plug-in. */
namespace EmbeddedAssets
{
    /** The picture stored under assets/images as `fileName`, decoded once and shared through the
        framework's image cache; a null image when it is missing or does not decode. */
    juce::Image image (const char* fileName);

    inline juce::Image image (const FilmStripSpec& strip) { return image (strip.fileName); }

    /** A new typeface made from the embedded display font; null when the font cannot be read.
        Building one parses the whole font file, so a look builds it once and keeps it. */
    juce::Typeface::Ptr makeDisplayTypeface();
}
