#pragma once

#include "processor/CorvidAudioProcessor.h"

#include <cmath>
#include <vector>

namespace ProcessorTestSupport
{
/** The processor holds its whole model bank inside itself: far too large for a test's stack. */
inline std::unique_ptr<CorvidAudioProcessor> makeProcessor()
{
    return std::make_unique<CorvidAudioProcessor>();
}

inline void setParameter (CorvidAudioProcessor& processor, const char* id, float rawValue)
{
    auto* parameter = processor.valueTreeState->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

inline void setMonoLayout (CorvidAudioProcessor& processor)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    processor.setBusesLayout (mono);
}

/** Audio the way a host hands it over: channel memory the buffer only refers to. */
struct HostAudio
{
    HostAudio (int numChannels, int numSamples)
        : samples ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
    {
        for (auto& channel : samples)
            pointers.push_back (channel.data());
    }

    juce::AudioBuffer<float> buffer() { return { pointers.data(), (int) pointers.size(), (int) samples[0].size() }; }

    void fillWithSine (float amplitude, double frequency, double sampleRate, int& phaseIndex)
    {
        for (size_t i = 0; i < samples[0].size(); ++i, ++phaseIndex)
            for (auto& channel : samples)
                channel[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * phaseIndex / sampleRate);
    }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

inline void process (CorvidAudioProcessor& processor, HostAudio& audio)
{
    auto buffer = audio.buffer();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

inline bool allFinite (const HostAudio& audio)
{
    for (const auto& channel : audio.samples)
        for (auto x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}

/** Runs blocks of a continuous sine through the processor; true when every output sample was finite. */
inline bool processSineBlocks (CorvidAudioProcessor& processor, HostAudio& audio, int blocks, float amplitude,
                               double frequency, double sampleRate, int& phase)
{
    auto finite = true;
    for (int b = 0; b < blocks; ++b)
    {
        audio.fillWithSine (amplitude, frequency, sampleRate, phase);
        process (processor, audio);
        finite = finite && allFinite (audio);
    }
    return finite;
}
} // namespace ProcessorTestSupport
