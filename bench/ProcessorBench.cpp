#include "processor/CorvidAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

// Real-time factor of the whole block (seconds of stereo audio per second of CPU), and how much of it the
// networks take: the same number of network steps run alone on the same pair of slots.

namespace
{
void setParameter (CorvidAudioProcessor& processor, const char* id, float rawValue)
{
    auto* parameter = processor.valueTreeState->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}

void switchEverythingOn (CorvidAudioProcessor& processor)
{
    for (auto [id, value] : { std::pair { "smButton", 1.0f }, { "sm2Button", 1.0f }, { "reduxKnob", 0.5f }, { "LFKnob", 6.0f },
                              { "MFKnob", -3.0f }, { "HFKnob", 4.0f }, { "drymixKnob", 70.0f }, { "driveKnob", 0.8f } })
        setParameter (processor, id, value);
}

/** Audio as a host hands it over: channel memory the buffer only refers to. */
struct HostBlock
{
    explicit HostBlock (int numSamples) : left ((size_t) numSamples), right ((size_t) numSamples)
    {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.3f * (float) std::sin (0.031 * (double) i);
    }

    std::vector<float> left, right;
    float* channels[2] { left.data(), right.data() };
};

void BM_ProcessBlock (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto everythingOn = state.range (2) != 0;

    auto processor = std::make_unique<CorvidAudioProcessor>();
    if (everythingOn)
        switchEverythingOn (*processor);
    processor->prepareToPlay (sampleRate, blockSize);

    HostBlock block (blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        juce::AudioBuffer<float> buffer (block.channels, 2, blockSize);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (block.left.data());
    }

    const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

/** The networks alone: two channels of oversampled steps, as processBlock runs them at this rate. */
void BM_NetworksOnly (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto oversampledSize = sampleRate <= 48000.0 ? 2 * blockSize : blockSize;

    auto processor = std::make_unique<CorvidAudioProcessor>();
    HostBlock block (oversampledSize);
    for (auto _ : state)
    {
        processor->modelBanks[0][41].processUnconditioned (block.left.data(), block.left.data(), oversampledSize);
        processor->modelBanks[1][41].processUnconditioned (block.right.data(), block.right.data(), oversampledSize);
        benchmark::DoNotOptimize (block.left.data());
    }

    const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

/** The 10 Hz high-pass and 20 kHz low-pass after the networks on one stereo block at 48 kHz: the framework's
    single-precision filters (the reference) against the double-precision ones the chain runs for their accuracy
    at low corners. */
template <typename FilterPair, typename Coefficients, typename Process>
void runOutputFilters (benchmark::State& state, Process&& process)
{
    FilterPair highPass, lowPass;
    *highPass.state = *Coefficients::makeHighPass (48000.0, 10.0);
    *lowPass.state = *Coefficients::makeLowPass (48000.0, 20000.0);
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    highPass.prepare (spec);
    lowPass.prepare (spec);

    HostBlock block (512);
    juce::dsp::AudioBlock<float> audio (block.channels, 2, 512);
    for (auto _ : state)
    {
        process (highPass, audio);
        process (lowPass, audio);
        benchmark::DoNotOptimize (block.left.data());
    }
}

void BM_OutputFiltersSinglePrecision (benchmark::State& state)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, Coefficients>;
    runOutputFilters<Duplicator, Coefficients> (state, [] (Duplicator& filter, juce::dsp::AudioBlock<float>& audio)
                                                 { filter.process (juce::dsp::ProcessContextReplacing<float> (audio)); });
}

void BM_OutputFiltersDoublePrecision (benchmark::State& state)
{
    runOutputFilters<SharedCoefficientFilter, SharedCoefficientFilter::Coefficients> (
        state, [] (SharedCoefficientFilter& filter, juce::dsp::AudioBlock<float>& audio) { filter.process (audio); });
}
} // namespace

BENCHMARK (BM_OutputFiltersSinglePrecision)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_OutputFiltersDoublePrecision)->Unit (benchmark::kMicrosecond);

// Blocks of 1 and 16 samples show what a block costs beyond its samples (hosts send them around automation
// points and loop ends).
BENCHMARK (BM_ProcessBlock)
    ->ArgNames ({ "rate", "block", "all_on" })
    ->ArgsProduct ({ { 44100, 48000 }, { 1, 16, 64, 512, 2048 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (BM_NetworksOnly)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ { 44100, 48000 }, { 64, 512, 2048 } })
    ->Unit (benchmark::kMicrosecond);
