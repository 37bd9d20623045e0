#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

/** Delays untouched audio by the plug-in's reported latency, so that switching the effect off (or the host's
    bypass) keeps the track where latency compensation put it.

    It hears every block, processed or not: when the effect is switched off it plays the input of the last
    samples before the switch, never older audio. */
struct LatencyDelay
{
    std::vector<std::vector<float>> lines;
    int writeIndex = 0;

    /** Sizes one line per channel to the latency and fills it with silence; a latency of 0 passes audio as it is. */
    void prepare (int numChannels, int latencySamples)
    {
        lines.assign ((size_t) numChannels, std::vector<float> ((size_t) latencySamples, 0.0f));
        writeIndex = 0;
    }

    /** Records a block's input without changing it. */
    void write (const juce::AudioBuffer<float>& buffer) noexcept
    {
        step (buffer, [&buffer] (int ch, int i, float& stored) { stored = buffer.getReadPointer (ch)[i]; });
    }

    /** Replaces a block by the input of latency samples ago, recording the block as it goes. */
    void delay (juce::AudioBuffer<float>& buffer) noexcept
    {
        step (buffer, [&buffer] (int ch, int i, float& stored) { std::swap (buffer.getWritePointer (ch)[i], stored); });
    }

private:
    /** Walks every line over the block's length; a channel the block lacks records silence, so all lines stay
        in step. */
    template <typename Exchange>
    void step (const juce::AudioBuffer<float>& buffer, Exchange exchange) noexcept
    {
        const auto length = lines.empty() ? 0 : (int) lines[0].size();
        if (length == 0)
            return;

        auto index = writeIndex;
        for (int ch = 0; ch < (int) lines.size(); ++ch)
        {
            auto& line = lines[(size_t) ch];
            index = writeIndex;

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (ch < buffer.getNumChannels())
                    exchange (ch, i, line[(size_t) index]);
                else
                    line[(size_t) index] = 0.0f;

                index = index + 1 == length ? 0 : index + 1;
            }
        }
        writeIndex = index;
    }
};
