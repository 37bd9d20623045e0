#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** One second-order filter per channel (up to two) on one shared set of coefficients, so changing the
    coefficients changes every channel at once without allocating.

    It runs in double precision on float audio: with a 10 Hz corner at high sample rates the poles sit so close to
    1 that a single-precision filter adds error the ear can find (about -26 dB against the signal at 192 kHz). */
struct SharedCoefficientFilter
{
    using Coefficients = juce::dsp::IIR::Coefficients<double>;

    Coefficients::Ptr state = new Coefficients();
    std::array<juce::dsp::IIR::Filter<double>, 2> channels;

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        for (auto& channel : channels)
        {
            channel.coefficients = state;
            channel.prepare (spec);
        }
    }

    void reset() noexcept
    {
        for (auto& channel : channels)
            channel.reset();
    }

    void process (juce::dsp::AudioBlock<float>& block) noexcept
    {
        for (size_t ch = 0; ch < juce::jmin (block.getNumChannels(), channels.size()); ++ch)
        {
            auto& filter = channels[ch];
            auto* samples = block.getChannelPointer (ch);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                samples[i] = (float) filter.processSample ((double) samples[i]);
        }
    }
};
