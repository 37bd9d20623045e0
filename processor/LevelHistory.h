#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/** The squares of the last 300 ms of samples of one channel, for a meter that shows their RMS.

    The window is counted in samples, not blocks, so a meter means the same whatever block sizes the host sends.
    The sum over the window is kept running, so a block costs the same at any block size; once per pass around
    the ring it is replaced by the sum of the values written during that pass, which is the exact sum of the ring,
    so rounding never builds up. */
struct LevelHistory
{
    static constexpr double windowSeconds = 0.3;

    std::uint64_t writeIndex = 0;
    std::vector<float> values;

    /** Sizes the ring to 300 ms of audio at this rate (at least one sample) and clears it. */
    void prepare (double sampleRate)
    {
        const auto length = (std::size_t) std::lround (sampleRate * windowSeconds);
        values.assign (std::max (length, (std::size_t) 1), 0.0f);
        clear();
    }

    /** Forgets every sample heard: the mean square is 0 until new ones arrive. */
    void clear() noexcept
    {
        std::fill (values.begin(), values.end(), 0.0f);
        writeIndex = 0;
        sum = 0.0;
        sumThisPass = 0.0;
    }

    /** Records a block's samples, oldest first (null: a block of silence); a block longer than the window leaves
        its last 300 ms. */
    void push (const float* samples, int numSamples) noexcept
    {
        if (values.empty())
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples != nullptr ? samples[i] : 0.0f;
            const auto square = x * x;
            auto& slot = values[(std::size_t) writeIndex];
            sum += (double) square - (double) slot;
            sumThisPass += (double) square;
            slot = square;

            if (++writeIndex == values.size())
            {
                writeIndex = 0;
                sum = sumThisPass;
                sumThisPass = 0.0;
            }
        }
    }

    /** Mean of the squares over the window; 0 for an unprepared history. */
    float meanSquare() const noexcept
    {
        // Between renewals the running sum may end a hair below zero once loud samples leave a quiet window.
        return values.empty() ? 0.0f : (float) (std::max (sum, 0.0) / (double) values.size());
    }

private:
    double sum = 0.0;
    double sumThisPass = 0.0;
};
