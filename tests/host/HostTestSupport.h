#pragma once

// Loads the built Carvelle.vst3 through JUCE's own VST3 hosting, so the checks see what a host sees.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace HostTestSupport
{
/** The built bundle, as CTest passes it; a host would find the same bundle in ~/.vst3. */
inline juce::File builtBundle()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("CARVELLE_VST3", {}));
}

class HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, builtBundle().getFullPathName());
        ASSERT_EQ (found.size(), 1) << "no plug-in in " << builtBundle().getFullPathName();
        description = *found[0];
    }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static inline juce::VST3PluginFormat format;
    static inline juce::PluginDescription description;
};

inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

/** Writes a continuing 220 Hz sine at half scale into the first numSamples of every channel. */
inline void fillWithSine (juce::AudioBuffer<float>& block, int numSamples, double sampleRate, int& phase)
{
    for (int i = 0; i < numSamples; ++i, ++phase)
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            block.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * phase / sampleRate));
}

inline juce::AudioBuffer<float> sineBlock (int numChannels, int numSamples, double sampleRate, int& phase)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);
    fillWithSine (block, numSamples, sampleRate, phase);
    return block;
}

inline bool isFiniteAndAudible (const juce::AudioBuffer<float>& block)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (ch, i)))
                return false;
    return block.getMagnitude (0, block.getNumSamples()) > 1.0e-3f;
}
} // namespace HostTestSupport
