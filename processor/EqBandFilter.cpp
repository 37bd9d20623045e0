/*
 * Runs one equaliser band as a trapezoidal state-variable filter. prepare and setParameters both
 * compute the coefficients in the same order: g from the cutoff, then the shape-dependent mix
 * coefficients. processSample then produces band-pass, low-pass and high-pass outputs from two
 * states per channel and mixes them. At 44100 Hz with a 1000 Hz cutoff, g = tan(1000·π/44100) ≈
 * 0.0714.
 */
#include "EqBandFilter.h"

#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
}

void EqBandFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    invSampleRate = (float) (1.0 / spec.sampleRate);
    state1.assign (spec.numChannels, 0.0f);
    state2.assign (spec.numChannels, 0.0f);
    // Only g depends on the rate; k, a and sqrtA keep the values from the last setParameters.
    g = std::tan (cutoff * pi * invSampleRate);
    updateMixCoefficients();
}

void EqBandFilter::reset() noexcept
{
    std::fill (state1.begin(), state1.end(), 0.0f);
    std::fill (state2.begin(), state2.end(), 0.0f);
}

void EqBandFilter::setParameters (float newCutoff, float newQ, float newGain) noexcept
{
    // Same settings give the same coefficients: skipping the tangent and square roots here changes nothing.
    if (newCutoff == cutoff && newQ == q && newGain == gain)
        return;

    cutoff = newCutoff;
    q = newQ;
    gain = newGain;

    g = std::tan (cutoff * pi * invSampleRate);
    k = 1.0f / q;
    a = std::sqrt (gain);
    sqrtA = std::sqrt (a);
    // Must follow the lines above, since it reads g, k, a and sqrtA.
    updateMixCoefficients();
    kA = k * a;
    aSquared = a * a;
}

// The shelf scales its corner with the gain; the bell narrows or widens its damping instead.
void EqBandFilter::updateMixCoefficients() noexcept
{
    const auto gAdjusted = shape == Shape::lowShelf ? g / sqrtA : g;
    const auto kAdjusted = shape == Shape::lowShelf ? k : k / a;

    a1 = 1.0f / (1.0f + gAdjusted * (gAdjusted + kAdjusted));
    a2 = gAdjusted * a1;
    a3 = gAdjusted * a2;
    ak = a1 * (gAdjusted + kAdjusted);
}

float EqBandFilter::processSample (int channel, float x) noexcept
{
    auto& s1 = state1[(size_t) channel];
    auto& s2 = state2[(size_t) channel];

    const auto d = x - s2;
    const auto bandPass = a1 * s1 + a2 * d;
    const auto lowPass = s2 + a2 * s1 + a3 * d;
    const auto highPass = a1 * d - ak * s1;

    // Each integrator state advances as twice its output minus its old value.
    s1 = 2.0f * bandPass - s1;
    s2 = 2.0f * lowPass - s2;

    const auto lowGain = shape == Shape::lowShelf ? aSquared : 1.0f;
    // At gain 1, a is 1, so the sum highPass + k·bandPass + lowPass gives back exactly x.
    return highPass + kA * bandPass + lowGain * lowPass;
}
