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
        step (buffer, [&buffer] (int ch) { return buffer.getReadPointer (ch); },
              [] (const float& sample, float& stored) { stored = sample; });
    }

    /** Replaces a block by the input of latency samples ago, recording the block as it goes. */
    void delay (juce::AudioBuffer<float>& buffer) noexcept
    {
        step (buffer, [&buffer] (int ch) { return buffer.getWritePointer (ch); },
              [] (float& sample, float& stored) { std::swap (sample, stored); });
    }

private:
    /** Walks every line over the block's length; a channel the block lacks records silence, so all lines stay
        in step. */
    template <typename ChannelOf, typename Exchange>
    void step (const juce::AudioBuffer<float>& buffer, ChannelOf channelOf, Exchange exchange) noexcept
    {
        const auto length = lines.empty() ? 0 : (int) lines[0].size();
        if (length == 0)
            return;

        auto index = writeIndex;
        for (int ch = 0; ch < (int) lines.size(); ++ch)
        {
            auto& line = lines[(size_t) ch];
            index = writeIndex;

            if (ch < buffer.getNumChannels())
            {
                auto* samples = channelOf (ch);
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    exchange (samples[i], line[(size_t) index]);
                    index = index + 1 == length ? 0 : index + 1;
                }
            }
            else
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    line[(size_t) index] = 0.0f;
                    index = index + 1 == length ? 0 : index + 1;
                }
            }
        }
        writeIndex = index;
    }
};
