#pragma once

#include "processor/LatencyDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** Takes the output from the untouched input back to the processed signal when the effect is switched on again
    (its power switch or the host's bypass), without a gap or a click.

    Switched off, the output is the input delayed by the reported latency. The chain comes back from cleared
    oversamplers and filters, so its first output is the oversamplers' latency of silence and then their filters'
    onset. The output therefore goes on with the delayed input, exactly as while switched off, until the
    oversamplers have heard new input through their whole length (twice the latency), and then moves to the
    processed signal along a raised cosine. Nothing from before the switch-off can come back: the chain was cleared
    and the delay line has heard every block. */
struct SwitchOnFade
{
    static constexpr double fadeSeconds = 0.01;

    /** Sized for the largest block; the fade is then at its end until start(). */
    void prepare (int numChannels, int maximumBlockSize, int latencySamples, double sampleRate)
    {
        delayedInput.setSize (numChannels, maximumBlockSize);
        holdSamples = 2 * latencySamples;
        fadeSamples = juce::jmax (1, (int) std::lround (fadeSeconds * sampleRate));
        position = holdSamples + fadeSamples;
    }

    void start() noexcept { position = 0; }

    bool isRunning() const noexcept { return position < holdSamples + fadeSamples; }

    /** Passes the block's input through the delay line, which records it, and keeps the delayed input for blend(). */
    void takeDelayedInput (LatencyDelay& delay, const juce::AudioBuffer<float>& input) noexcept
    {
        juce::AudioBuffer<float> delayed (delayedInput.getArrayOfWritePointers(), input.getNumChannels(), input.getNumSamples());
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            delayed.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
        delay.delay (delayed);
    }

    /** Mixes the processed block with the delayed input taken for it, moving the fade on by the block's length. */
    void blend (juce::AudioBuffer<float>& processed) noexcept
    {
        const auto numSamples = processed.getNumSamples();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto weight = processedWeight (position + i);
            for (int ch = 0; ch < processed.getNumChannels(); ++ch)
            {
                const auto delayed = delayedInput.getSample (ch, i);
                processed.setSample (ch, i, delayed + weight * (processed.getSample (ch, i) - delayed));
            }
        }

        position = juce::jmin (position + numSamples, holdSamples + fadeSamples);
    }

private:
    /** 0 while the oversamplers fill, then a raised cosine that reaches 1 on the fade's last sample. */
    float processedWeight (int sample) const noexcept
    {
        const auto intoFade = sample - holdSamples + 1;
        if (intoFade <= 0)
            return 0.0f;
        if (intoFade >= fadeSamples)
            return 1.0f;
        return 0.5f * (1.0f - std::cos ((float) intoFade / (float) fadeSamples * juce::MathConstants<float>::pi));
    }

    juce::AudioBuffer<float> delayedInput;
    int holdSamples = 0;
    int fadeSamples = 1;
    int position = 1;
};
