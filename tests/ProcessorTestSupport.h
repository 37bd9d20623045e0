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

inline void setParameters (CorvidAudioProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, rawValue] : values)
        setParameter (processor, id, rawValue);
}

/** Zeroes the networks of every type's pair, which then pass their input through unchanged: the chain around
    the model stage becomes plain gains and filters that a test can compare with a reference. */
inline void makeTypeModelsTransparent (CorvidAudioProcessor& processor)
{
    for (int channel = 0; channel < ModelBank::numChannels; ++channel)
        for (int type = 0; type < ModelBank::numTypes; ++type)
        {
            auto& slot = processor.modelBanks[channel][(size_t) (ModelBank::firstTypeSlot + type)];
            slot.singleInputModel = {};
            slot.twoInputModel = {};
        }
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

inline void processSilence (CorvidAudioProcessor& processor, int numChannels, int blockSize, int blocks)
{
    for (int b = 0; b < blocks; ++b)
    {
        HostAudio silence (numChannels, blockSize);
        process (processor, silence);
    }
}

inline bool allFinite (const HostAudio& audio)
{
    for (const auto& channel : audio.samples)
        for (auto x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}

/** The largest difference between neighbouring samples in [from, to): what a listener hears as a click. */
inline float largestStep (const std::vector<float>& samples, size_t from, size_t to)
{
    float largest = 0.0f;
    for (auto i = std::max (from, (size_t) 1); i < to; ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));
    return largest;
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
