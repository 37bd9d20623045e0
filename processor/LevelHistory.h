#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

/** A ring of per-block squared levels covering about 300 ms, for meters that average over blocks. */
struct LevelHistory
{
    std::uint64_t writeIndex = 0;
    std::vector<float> values;

    /** Sizes the ring to the number of whole blocks in 300 ms and clears it. A block longer than 300 ms still
        gets one entry, so the meters show the latest block instead of staying at zero. */
    void prepare (float sampleRate, float samplesPerBlock)
    {
        const auto length = (std::size_t) ((sampleRate * 300.0f) / (samplesPerBlock * 1000.0f));
        values.assign (std::max (length, (std::size_t) 1), 0.0f);
        writeIndex = 0;
    }

    /** Records one block's level and returns the mean square over the ring; 0 for an empty ring. */
    float pushAndAverage (float level) noexcept
    {
        if (values.empty())
            return 0.0f;

        values[(std::size_t) writeIndex] = level * level;
        writeIndex = (writeIndex + 1) % values.size();

        float sum = 0.0f;
        for (auto v : values)
            sum += v;
        return sum / (float) values.size();
    }
};
