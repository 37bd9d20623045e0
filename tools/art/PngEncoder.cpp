/*
 * Encodes a JUCE image as PNG bytes without JUCE's writer. The pixels are read as straight RGBA
 * and turned into rows of raw bytes: either palette indices from quantiseToPalette, or R,G,B(,A)
 * per pixel. The rows are filtered, deflated at zlib level 9 into a single IDAT, and framed by the
 * signature, IHDR, optional PLTE/tRNS and IEND chunks. appendChunk gives every chunk its
 * big-endian length and CRC. No time or text chunk is written, so the output depends only on the
 * pixels and the colour type.
 */
#include "PngEncoder.h"
#include "PaletteQuantiser.h"

#include <zlib.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// Writes the most significant byte first, as PNG stores every multi-byte integer; for example, 400
// (0x190) becomes 00 00 01 90.
void appendBigEndian (Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((uint8_t) (value >> shift));
}

// Exactly four characters are read from type. The CRC covers the type and the data but not the
// length, which is why the type and data are joined into one buffer before crc32 runs over it.
void appendChunk (Bytes& out, const char* type, const Bytes& data)
{
    appendBigEndian (out, (uint32_t) data.size());

    Bytes typed (type, type + 4);
    typed.insert (typed.end(), data.begin(), data.end());
    out.insert (out.end(), typed.begin(), typed.end());

    // Passing 0 as the running value makes crc32 start a fresh checksum for this chunk.
    appendBigEndian (out, (uint32_t) crc32 (0L, typed.data(), (uInt) typed.size()));
}

// Builds the 13-byte IHDR payload: width, height, bit depth 8, the colour type, then compression,
// filter and interlace methods all 0, so the image is not interlaced.
Bytes headerChunk (int width, int height, uint8_t colourType)
{
    Bytes data;
    appendBigEndian (data, (uint32_t) width);
    appendBigEndian (data, (uint32_t) height);
    data.insert (data.end(), { 8, colourType, 0, 0, 0 });
    return data;
}

// Computes the estimate p = a + b - c and returns whichever of left a, up b or upper-left c is
// nearest to it, with ties going to a, then b. For example, a=10, b=20, c=15 gives p=15, pa=5,
// pb=5, pc=0, so it returns 15.
uint8_t paeth (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);

    if (pa <= pb && pa <= pc)
        return (uint8_t) a;

    return (uint8_t) (pb <= pc ? b : c);
}

/** Applies PNG filter `type` to one row; `previous` is the unfiltered row above (zeros for the first). */
Bytes filterRow (const Bytes& row, const Bytes& previous, int bytesPerPixel, uint8_t type)
{
    Bytes out (row.size());

    for (size_t i = 0; i < row.size(); ++i)
    {
        // Bytes left of the first pixel count as zero. left and upLeft step back one whole pixel,
        // so each channel is predicted from the same channel.
        const int left = i >= (size_t) bytesPerPixel ? row[i - (size_t) bytesPerPixel] : 0;
        const int up = previous[i];
        const int upLeft = i >= (size_t) bytesPerPixel ? previous[i - (size_t) bytesPerPixel] : 0;
        int predictor = 0;

        switch (type)
        {
            case 1: predictor = left; break;
            case 2: predictor = up; break;
            // The sum is taken in int, so 200+200 halves to 200 instead of wrapping first.
            case 3: predictor = (left + up) / 2; break;
            case 4: predictor = paeth (left, up, upLeft); break;
            default: break;
        }

        // The uint8_t cast wraps the difference modulo 256, which the decoder undoes; for example,
        // 5 with predictor 10 is stored as 251.
        out[i] = (uint8_t) (row[i] - predictor);
    }

    return out;
}

// Reads each byte as signed, so 251 costs 5 rather than 251. Small residues on either side of zero
// are therefore cheap.
long filteredCost (const Bytes& filtered)
{
    long cost = 0;
    for (auto v : filtered)
        cost += std::abs ((int) (int8_t) v);
    return cost;
}

/** Filters every row with the cheapest of the five filters (the usual heuristic); palette rows stay
    unfiltered, as filtering indices rarely helps. */
Bytes filterRows (const std::vector<Bytes>& rows, int bytesPerPixel, bool adaptive)
{
    Bytes out;
    // The row above the first is all zeros of the first row's length; every row is expected to
    // have that length.
    Bytes previous (rows.empty() ? 0 : rows.front().size(), 0);

    for (const auto& row : rows)
    {
        uint8_t bestType = 0;
        auto best = filterRow (row, previous, bytesPerPixel, 0);

        // When adaptive is false this loop never runs and every row keeps filter 0. Only a
        // strictly smaller cost wins, so ties keep the lower filter number.
        for (uint8_t type = 1; adaptive && type <= 4; ++type)
        {
            auto candidate = filterRow (row, previous, bytesPerPixel, type);

            if (filteredCost (candidate) < filteredCost (best))
            {
                best = std::move (candidate);
                bestType = type;
            }
        }

        // Each scanline is preceded by its filter-type byte.
        out.push_back (bestType);
        out.insert (out.end(), best.begin(), best.end());
        // The next row is predicted from this row's unfiltered bytes, not from its filtered
        // output.
        previous = row;
    }

    return out;
}

// compressBound gives the worst-case size, so a single compress2 call fits; compress2 then sets
// size to the real length, and the buffer is trimmed to it.
Bytes deflate (const Bytes& raw)
{
    auto size = compressBound ((uLong) raw.size());
    Bytes out (size);
    compress2 (out.data(), &size, raw.data(), (uLong) raw.size(), 9);
    out.resize (size);
    return out;
}

std::vector<Rgba> straightPixels (const juce::Image& image)
{
    std::vector<Rgba> pixels;
    pixels.reserve ((size_t) (image.getWidth() * image.getHeight()));
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // getPixelColour returns an unpremultiplied Colour, so the stored channels are
            // straight even for ARGB images.
            const auto c = data.getPixelColour (x, y);
            pixels.push_back ({ c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() });
        }

    return pixels;
}

std::vector<Bytes> truecolourRows (const std::vector<Rgba>& pixels, int width, bool withAlpha)
{
    std::vector<Bytes> rows;

    // Cuts the flat row-major pixels into rows of width pixels, each 3 or 4 bytes per pixel.
    for (size_t start = 0; start < pixels.size(); start += (size_t) width)
    {
        Bytes row;

        for (size_t i = start; i < start + (size_t) width; ++i)
        {
            row.insert (row.end(), { pixels[i].r, pixels[i].g, pixels[i].b });
            if (withAlpha)
                row.push_back (pixels[i].a);
        }

        rows.push_back (std::move (row));
    }

    return rows;
}

// tRNS alphas are matched to palette entries by position, so this depends on quantiseToPalette
// putting every non-opaque entry first. When every entry is opaque, tRNS is left out.
void appendPaletteChunks (Bytes& out, const std::vector<Rgba>& palette)
{
    Bytes colours, alphas;

    for (const auto& entry : palette)
    {
        colours.insert (colours.end(), { entry.r, entry.g, entry.b });
        if (entry.a < 255)
            alphas.push_back (entry.a);
    }

    appendChunk (out, "PLTE", colours);
    if (! alphas.empty())
        appendChunk (out, "tRNS", alphas);
}
} // namespace

juce::MemoryBlock PngEncoder::encode (const juce::Image& image, PngColourType colourType)
{
    const auto width = image.getWidth();
    const auto pixels = straightPixels (image);
    // The fixed eight-byte signature every PNG begins with.
    Bytes out { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    Bytes imageData;

    if (colourType == PngColourType::indexed)
    {
        const auto indexed = quantiseToPalette (pixels);
        appendChunk (out, "IHDR", headerChunk (width, image.getHeight(), 3));
        appendPaletteChunks (out, indexed.palette);

        std::vector<Bytes> rows;
        // Palette rows are one byte per pixel, so each row is a slice of width indices.
        for (size_t start = 0; start < indexed.indices.size(); start += (size_t) width)
            rows.emplace_back (indexed.indices.begin() + (long) start, indexed.indices.begin() + (long) (start + (size_t) width));

        imageData = filterRows (rows, 1, false);
    }
    else
    {
        const auto withAlpha = colourType == PngColourType::rgba;
        appendChunk (out, "IHDR", headerChunk (width, image.getHeight(), withAlpha ? 6 : 2));
        imageData = filterRows (truecolourRows (pixels, width, withAlpha), withAlpha ? 4 : 3, true);
    }

    // All the filtered rows go into one IDAT chunk; IEND carries no data.
    appendChunk (out, "IDAT", deflate (imageData));
    appendChunk (out, "IEND", {});
    return { out.data(), out.size() };
}
