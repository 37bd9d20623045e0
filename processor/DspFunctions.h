#pragma once

#include <cmath>

/** Small transfer functions of the audio chain, kept apart so each can be checked on its own. */
namespace DspFunctions
{
/** The drive stage's soft clip: unity slope at 0, approaching +-1 for large inputs. */
inline float softClip (float x) noexcept
{
    return x / std::sqrt (x * x + 1.0f);
}

/** The lo-fi stage's 24-bit quantiser: rounds toward zero to a multiple of 2^-24, giving exactly
    x - fmodf (x, 2^-24).

    Scaling by a power of two and truncating is exact, and about ten times faster than fmodf, which was the
    single most expensive call of a block with lo-fi on. From 0.5 up every float is already a multiple of 2^-24. */
inline float quantiseToLofiStep (float x) noexcept
{
    constexpr float quantum = 5.9604645e-8f; // 2^-24
    constexpr float stepsPerUnit = 16777216.0f; // 2^24

    if (std::abs (x) >= 0.5f)
        return x;

    const auto remainder = x - std::trunc (x * stepsPerUnit) * quantum;
    return x - remainder;
}

/** The type cross-fade's gain, a raised cosine that moves sample by sample: across the two fade-out blocks
    (countdown 8 and 7) from 1 down to 0, across the five fade-in blocks (countdown 5 to 1) from 0 up to 1; the
    swap block between them (countdown 6) is silent. progress is how far into its block a sample is, from just
    above 0 to 1 on the block's last sample, which lands on the value the next block starts from: blocks of any
    sizes meet without a step. */
inline float crossfadeEnvelope (int countdown, float progress) noexcept
{
    constexpr float pi = 3.1415927f;
    if (countdown >= 7)
        return 0.5f * (1.0f + std::cos (((float) (8 - countdown) + progress) / 2.0f * pi));
    if (countdown == 6)
        return 0.0f;
    return 0.5f * (1.0f - std::cos (((float) (5 - countdown) + progress) / 5.0f * pi));
}

/** Where the bar meter heads for one block: decibels of the output level against the input level raised to
    3.12 (0 for a silent input, floored at -100), and the target position pow (dB / 100, exponent) in 0..1.
    The target is only meaningful when decibels >= 0. */
struct BarMeterReading
{
    double decibels = 0.0;
    float target = 0.0f;
};

inline BarMeterReading readBarMeter (float inputLevel, float outputLevel, float exponent) noexcept
{
    BarMeterReading reading;
    if (inputLevel != 0.0f)
    {
        const auto ratio = (double) outputLevel / std::pow ((double) inputLevel, 3.12);
        reading.decibels = ratio > 0.0 ? std::fmax (20.0 * std::log10 (ratio), -100.0) : -100.0;
    }

    if (reading.decibels >= 0.0)
    {
        const auto t = (float) std::pow (reading.decibels / 100.0, (double) exponent);
        reading.target = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    return reading;
}
} // namespace DspFunctions
