#pragma once

#include <juce_graphics/juce_graphics.h>

/** The three PNG colour types the editor's images are stored in. */
enum class PngColourType
{
    rgb,      ///< opaque truecolour (colour type 2)
    rgba,     ///< truecolour with alpha (colour type 6)
    indexed   ///< palette of at most 256 entries with a transparency chunk (colour type 3)
};

/** Writes PNG files whose bytes depend only on the pixels: no time or text chunks and a fixed
    zlib level, so that re-running the generator leaves committed images unchanged. JUCE's own
    writer cannot store palette images, which several controls are specified to use.
*/
namespace PngEncoder
{
    juce::MemoryBlock encode (const juce::Image& image, PngColourType colourType);
}
