/*
 * Reduces RGBA pixels to at most 256 palette entries plus one index per pixel. countUniqueColours
 * collects the distinct non-transparent colours with their pixel counts. medianCut splits them
 * into boxes and averages each box into one palette entry. quantiseToPalette then maps every pixel
 * to its nearest entry, caching the answer for each distinct colour. Fully transparent pixels get
 * a reserved entry of their own instead of taking part in the cut.
 */
#include "PaletteQuantiser.h"

#include <algorithm>
#include <array>
#include <map>

namespace
{
struct ColourCount
{
    Rgba colour;
    uint32_t count = 0;
};

int channel (const Rgba& c, int index)
{
    const std::array<uint8_t, 4> values { c.r, c.g, c.b, c.a };
    return values[(size_t) index];
}

/** A box of the median cut: a run [begin, end) of the unique colours. */
struct ColourBox
{
    size_t begin = 0, end = 0;
    int widestChannel = 0;
    int widestRange = 0;
    uint64_t population = 0;
};

ColourBox measureBox (const std::vector<ColourCount>& colours, size_t begin, size_t end)
{
    // widestRange starts at -1, so the first channel is chosen even when every channel has zero
    // range.
    ColourBox box { begin, end, 0, -1, 0 };

    for (int ch = 0; ch < 4; ++ch)
    {
        int lo = 255, hi = 0;

        for (auto i = begin; i < end; ++i)
        {
            lo = std::min (lo, channel (colours[i].colour, ch));
            hi = std::max (hi, channel (colours[i].colour, ch));
        }

        if (hi - lo > box.widestRange)
        {
            box.widestRange = hi - lo;
            box.widestChannel = ch;
        }
    }

    for (auto i = begin; i < end; ++i)
        box.population += colours[i].count;

    return box;
}

Rgba weightedMean (const std::vector<ColourCount>& colours, const ColourBox& box)
{
    std::array<uint64_t, 4> sums {};

    for (auto i = box.begin; i < box.end; ++i)
        for (int ch = 0; ch < 4; ++ch)
            sums[(size_t) ch] += (uint64_t) channel (colours[i].colour, ch) * colours[i].count;

    // The division rounds by adding half the population first: values 10 (count 1) and 20 (count
    // 3) give (70 + 2) / 4 = 18.
    auto mean = [&] (int ch) { return (uint8_t) ((sums[(size_t) ch] + box.population / 2) / box.population); };
    return { mean (0), mean (1), mean (2), mean (3) };
}

std::vector<ColourCount> countUniqueColours (const std::vector<Rgba>& pixels)
{
    std::map<uint32_t, ColourCount> counts;

    for (const auto& p : pixels)
        if (p.a != 0)
        {
            auto& entry = counts[p.packed()];
            entry.colour = p;
            ++entry.count;
        }

    std::vector<ColourCount> result;
    // The map orders the colours by packed key, so the cut starts from the same order on every
    // run.
    for (const auto& [key, entry] : counts)
        result.push_back (entry);

    return result;
}

std::vector<Rgba> medianCut (std::vector<ColourCount>& colours, size_t maxColours)
{
    std::vector<ColourBox> boxes;

    if (! colours.empty())
        boxes.push_back (measureBox (colours, 0, colours.size()));

    while (boxes.size() < maxColours)
    {
        // Split where it buys most: a wide box that many pixels fall into.
        auto score = [] (const ColourBox& b) { return (uint64_t) b.widestRange * b.population; };
        auto target = std::max_element (boxes.begin(), boxes.end(),
                                        [&] (const ColourBox& a, const ColourBox& b) { return score (a) < score (b); });

        // Any box with two or more distinct colours has a non-zero range and population, so if
        // even the best-scoring box fails here, no box can be split.
        if (target == boxes.end() || target->end - target->begin < 2 || target->widestRange == 0)
            break;

        const auto box = *target;
        // Sorting only this box's run keeps every box a separate, contiguous run of the vector.
        std::stable_sort (colours.begin() + (long) box.begin, colours.begin() + (long) box.end,
                          [ch = box.widestChannel] (const ColourCount& a, const ColourCount& b)
                          { return channel (a.colour, ch) < channel (b.colour, ch); });

        uint64_t seen = 0;
        auto split = box.begin + 1;

        // The split falls after the first colour at which half the population is reached, but
        // never past end - 1, so both halves keep at least one colour. For example, counts 1, 1,
        // 6, 2 give split 3.
        for (auto i = box.begin; i < box.end - 1; ++i)
        {
            seen += colours[i].count;
            split = i + 1;

            if (seen * 2 >= box.population)
                break;
        }

        *target = measureBox (colours, box.begin, split);
        boxes.push_back (measureBox (colours, split, box.end));
    }

    std::vector<Rgba> palette;
    for (const auto& box : boxes)
        palette.push_back (weightedMean (colours, box));

    return palette;
}

int squaredDistance (const Rgba& a, const Rgba& b)
{
    int sum = 0;

    for (int ch = 0; ch < 4; ++ch)
    {
        const auto d = channel (a, ch) - channel (b, ch);
        sum += d * d;
    }

    return sum;
}

uint8_t nearestIndex (const std::vector<Rgba>& palette, const Rgba& colour)
{
    size_t best = 0;

    // Ties keep the lower index.
    for (size_t i = 1; i < palette.size(); ++i)
        if (squaredDistance (palette[i], colour) < squaredDistance (palette[best], colour))
            best = i;

    return (uint8_t) best;
}
} // namespace

IndexedPixels quantiseToPalette (const std::vector<Rgba>& pixels)
{
    auto colours = countUniqueColours (pixels);

    // One entry is kept for fully transparent pixels, so they never pick up colour from a neighbour.
    const auto anyTransparent = std::any_of (pixels.begin(), pixels.end(), [] (const Rgba& p) { return p.a == 0; });
    // One slot is left free for the transparent entry, so the palette never exceeds 256 entries
    // and every index fits in a byte.
    auto palette = medianCut (colours, anyTransparent ? 255 : 256);

    if (anyTransparent)
        palette.push_back ({ 0, 0, 0, 0 });

    // The stable sort moves every entry with alpha below 255 ahead of the opaque ones, keeping
    // each group's own order.
    std::stable_sort (palette.begin(), palette.end(),
                      [] (const Rgba& a, const Rgba& b) { return (a.a < 255) > (b.a < 255); });

    std::map<uint32_t, uint8_t> lookup;
    IndexedPixels result { palette, {} };
    result.indices.reserve (pixels.size());

    for (const auto& p : pixels)
    {
        // Every fully transparent pixel shares one key whatever its colour channels, so all of
        // them get the same index.
        const auto key = p.a == 0 ? 0u : p.packed();
        auto found = lookup.find (key);

        if (found == lookup.end())
            found = lookup.emplace (key, nearestIndex (palette, p.a == 0 ? Rgba {} : p)).first;

        result.indices.push_back (found->second);
    }

    return result;
}
