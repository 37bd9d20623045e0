#pragma once

#include <cstdint>

/** The lo-fi stage's sample-and-hold for one channel: holds one sample per period of targetRate. */
struct SampleRateReducer
{
    double sampleRate = 48000.0;
    double invSampleRate = 1.0 / 48000.0;
    double targetRate = 48000.0;
    std::uint32_t counter = 0;
    std::int32_t lastIndex = 0;
    float heldSample = 0.0f;

    /** Moves to a new hold rate; the hold pattern restarts from the top. */
    void setTargetRate (double newRate) noexcept
    {
        if (targetRate == newRate)
            return;

        targetRate = newRate;
        counter = 0;
        lastIndex = 0;
        heldSample = 0.0f;
    }

    float processSample (float x) noexcept
    {
        if (targetRate == sampleRate)
            return x;

        const auto elapsed = (float) (counter * invSampleRate);
        const auto index = (std::int32_t) (targetRate * elapsed);

        // Take a new sample at the start of every hold period (and whenever the index is 0).
        if ((std::uint32_t) (index - 1) >= (std::uint32_t) lastIndex)
        {
            heldSample = x;
            lastIndex = index;
        }

        if (++counter > (std::uint32_t) (std::int32_t) sampleRate)
        {
            counter = 0;
            lastIndex = 0;
        }

        return heldSample;
    }
};
