#pragma once

#include <cstdint>
#include <vector>

/** Straight (not premultiplied) 8-bit RGBA. */
struct Rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    uint32_t packed() const noexcept { return (uint32_t (r) << 24) | (uint32_t (g) << 16) | (uint32_t (b) << 8) | a; }
};

/** A palette image: the colours and one palette index per pixel, row by row. */
struct IndexedPixels
{
    std::vector<Rgba> palette;
    std::vector<uint8_t> indices;
};

/** Reduces RGBA pixels to at most 256 colours by median cut, deterministically. Fully transparent
    pixels all share one entry, and entries that are not opaque come first so the PNG transparency
    chunk stays short.
*/
IndexedPixels quantiseToPalette (const std::vector<Rgba>& pixels);
