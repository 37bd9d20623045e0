#pragma once

#include <cstdint>

/** The lo-fi stage's sample-and-hold for one channel: holds one sample per period of targetRate.

    The periods are counted from a sample counter that wraps once a second. Every period is held, the first one
    after a rate change or a wrap included, and the counter wraps exactly on a period boundary, so the pattern
    runs on without an unheld stretch or a short period once a second. Period boundaries are found in double
    precision from whole sample counts, so where the host rate is a whole multiple of the hold rate every period
    has exactly that many samples. */
struct SampleRateReducer
{
    /** lastIndex before the first period after a reset or a wrap. */
    static constexpr std::int32_t noPeriod = -1;

    double sampleRate = 48000.0;
    double targetRate = 48000.0;
    std::uint32_t counter = 0;
    std::int32_t lastIndex = noPeriod;
    float heldSample = 0.0f;

    /** Counts against a new host rate, from the top of the pattern. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        restartPattern();
    }

    /** Moves to a new hold rate; the hold pattern restarts from the top. */
    void setTargetRate (double newRate) noexcept
    {
        if (targetRate == newRate)
            return;

        targetRate = newRate;
        restartPattern();
    }

    float processSample (float x) noexcept
    {
        if (targetRate == sampleRate)
            return x;

        // The product of two whole numbers is exact, and so is the floor of its correctly rounded quotient.
        const auto index = (std::int32_t) ((double) counter * targetRate / sampleRate);

        if (index != lastIndex)
        {
            heldSample = x;
            lastIndex = index;
        }

        // A second of whole-numbered rates holds exactly targetRate periods, so the wrap falls on a boundary.
        if (++counter >= (std::uint32_t) (std::int32_t) sampleRate)
        {
            counter = 0;
            lastIndex = noPeriod;
        }

        return heldSample;
    }

private:
    void restartPattern() noexcept
    {
        counter = 0;
        lastIndex = noPeriod;
        heldSample = 0.0f;
    }
};
