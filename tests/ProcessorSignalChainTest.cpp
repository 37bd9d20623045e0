#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

// With no type on before the first preparation no network runs, and the chain is gains, filters and the stages a
// test turns on: each is checked against a plain reference of where it sits and what it does.
namespace
{
constexpr int blockSize = 512;
constexpr float pi = 3.1415927f;

/** The fixed filters after the model stage, per channel: 10 Hz high-pass, then 20 kHz low-pass. */
struct ReferenceOutputFilters
{
    explicit ReferenceOutputFilters (double sampleRate)
    {
        for (auto& filter : highPass)
            filter.coefficients = juce::dsp::IIR::Coefficients<double>::makeHighPass (sampleRate, 10.0);
        for (auto& filter : lowPass)
            filter.coefficients = juce::dsp::IIR::Coefficients<double>::makeLowPass (sampleRate, 20000.0);
    }

    /** Each filter runs in double precision; the audio between them is float, as in the chain. */
    float process (size_t channel, float x) noexcept
    {
        const auto highPassed = (float) highPass[channel].processSample ((double) x);
        return (float) lowPass[channel].processSample ((double) highPassed);
    }

    std::array<juce::dsp::IIR::Filter<double>, 2> highPass, lowPass;
};

/** A processor running no network, with automatic gain off (its stage is then "Drive") and "Output" 0.5 (its
    stage is then 1), settled: the gains' ramps, the equaliser's glide and the fade-in after preparation are over
    before the first block a test checks. */
std::unique_ptr<CorvidAudioProcessor> makeSettledChain (double sampleRate, std::initializer_list<std::pair<const char*, float>> settings)
{
    auto processor = makeProcessor();
    setParameters (*processor, { { "typeAbutton", 0.0f }, { "AGButton", 0.0f }, { "outPKnob", 0.5f } });
    setParameters (*processor, settings);
    processor->prepareToPlay (sampleRate, blockSize);
    processSilence (*processor, 2, blockSize, (int) (0.6 * sampleRate) / blockSize + 1);
    return processor;
}

/** A different tone on each channel, so that a stage mixing up the channels or their states shows. */
void fillTones (HostAudio& audio, double sampleRate, int& phase)
{
    const float amplitudes[] = { 0.5f, 0.35f };
    const double frequencies[] = { 440.0, 1700.0 };
    for (size_t i = 0; i < audio.samples[0].size(); ++i, ++phase)
        for (size_t ch = 0; ch < 2; ++ch)
            audio.samples[ch][i] = amplitudes[ch] * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequencies[ch] * phase / sampleRate);
}

/** The gains of a settled chain, from the processor's own (step-snapped) parameter values, applied in the order
    the stages run, so the reference rounds as the chain does. */
struct ChainGains
{
    explicit ChainGains (const CorvidAudioProcessor& processor)
        : input (juce::Decibels::decibelsToGain (raw (processor, CorvidAudioProcessor::intrim))),
          drive (raw (processor, CorvidAudioProcessor::drive)),
          dust (raw (processor, CorvidAudioProcessor::sdrive)),
          mix (raw (processor, CorvidAudioProcessor::drymix) / 100.0f),
          outputLevel (raw (processor, CorvidAudioProcessor::outputLevel) + 0.5f),
          trim (juce::Decibels::decibelsToGain (raw (processor, CorvidAudioProcessor::outtrim)))
    {
    }

    static float raw (const CorvidAudioProcessor& processor, CorvidAudioProcessor::RawParameter index)
    {
        return processor.rawParameters[(size_t) index]->load();
    }

    /** Input trim, then the drive gain: the wet path only, ahead of every stage that shapes the signal. */
    float wetInput (float x) const noexcept { return (x * input) * drive; }

    /** The soft clip scaled by "Dust", with its makeup gain. */
    float clip (float x) const noexcept
    {
        const auto makeup = (float) (1.0 / ((double) (dust - 1.0f) + 1.0));
        const auto scaled = x * dust;
        return scaled / std::sqrt (scaled * scaled + 1.0f) * makeup;
    }

    /** Mix, "Output" and the automatic gain stage (which is "Drive" with automatic gain off) on the wet signal,
        the dry signal added, and the output trim on the sum. */
    float mixedOutput (float wet, float dryInput) const noexcept
    {
        return ((((wet * mix) * outputLevel) * drive) + dryInput * (1.0f - mix)) * trim;
    }

    float input, drive, dust, mix, outputLevel, trim;
};

/** Runs blocks of the two tones through the processor and compares every output sample with what the reference
    makes of the input: reference (channel, input sample) gives the expected output sample. */
template <typename Reference>
void expectChainMatches (CorvidAudioProcessor& processor, double sampleRate, Reference&& reference)
{
    HostAudio audio (2, blockSize);
    int phase = 0;
    float worst = 0.0f;

    for (int b = 0; b < 8; ++b)
    {
        fillTones (audio, sampleRate, phase);
        const auto input = audio.samples;
        process (processor, audio);

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < (size_t) blockSize; ++i)
                worst = std::max (worst, std::abs (audio.samples[ch][i] - reference (ch, input[ch][i])));
    }

    EXPECT_LE (worst, 1.0e-6f);
}
} // namespace

TEST (ProcessorSignalChain, TrimAndDriveScaleTheWetPathAndOutputAdjTheSum)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        float inputAdjDb, drive, outputAdjDb, dryMix;
    };
    const Case cases[] = {
        { "input trim, all wet", 96000.0, 6.0f, 1.0f, 0.0f, 100.0f },
        { "input trim, all dry", 96000.0, 6.0f, 1.0f, 0.0f, 0.0f },
        { "drive, half wet", 96000.0, 0.0f, 1.5f, 0.0f, 50.0f },
        { "output trim, all dry", 96000.0, 0.0f, 1.0f, -6.0f, 0.0f },
        { "every gain at 192 kHz", 192000.0, -3.0f, 0.5f, 4.5f, 30.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeSettledChain (c.sampleRate, { { "intrimKnob", c.inputAdjDb }, { "driveKnob", c.drive },
                                                           { "outtrimKnob", c.outputAdjDb }, { "drymixKnob", c.dryMix } });
        const ChainGains gains (*processor);
        ReferenceOutputFilters filters (c.sampleRate);

        expectChainMatches (*processor, c.sampleRate, [&] (size_t ch, float x)
                            { return gains.mixedOutput (filters.process (ch, gains.wetInput (x)), x); });
    }
}

TEST (ProcessorSignalChain, DriveClipsTheOversampledBlockScaledByDust)
{
    constexpr double sampleRate = 48000.0;
    struct Case
    {
        float dust, inputAdjDb, drive;
    };
    // The last case clips only because input trim and drive come before the clip.
    const Case cases[] = { { 0.2f, 0.0f, 1.0f }, { 1.0f, 0.0f, 1.0f }, { 20.0f, 0.0f, 1.0f }, { 5.0f, 6.0f, 1.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dust);
        auto processor = makeSettledChain (sampleRate, { { "smButton", 1.0f }, { "SdriveKnob", c.dust },
                                                         { "intrimKnob", c.inputAdjDb }, { "driveKnob", c.drive } });
        const ChainGains gains (*processor);

        // An oversampler like the processor's: up, clip, down; then the fixed filters and the output stages.
        juce::dsp::Oversampling<float> oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        oversampler.initProcessing (blockSize);
        ReferenceOutputFilters filters (sampleRate);

        HostAudio audio (2, blockSize);
        int phase = 0;
        float worst = 0.0f;
        for (int b = 0; b < 8; ++b)
        {
            fillTones (audio, sampleRate, phase);
            juce::AudioBuffer<float> expected (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    expected.setSample (ch, i, gains.wetInput (audio.samples[(size_t) ch][(size_t) i]));
            process (*processor, audio);

            juce::dsp::AudioBlock<float> block (expected);
            auto up = oversampler.processSamplesUp (block);
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    up.setSample ((int) ch, (int) i, gains.clip (up.getSample ((int) ch, (int) i)));
            oversampler.processSamplesDown (block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    worst = std::max (worst, std::abs (audio.samples[(size_t) ch][(size_t) i]
                                                       - gains.mixedOutput (filters.process ((size_t) ch, expected.getSample (ch, i)), 0.0f)));
        }
        EXPECT_LE (worst, 1.0e-6f);
    }
}

TEST (ProcessorSignalChain, LofiQuantisesHoldsAndSmoothsEachChannelOnItsOwn)
{
    constexpr double sampleRate = 96000.0;
    auto processor = makeSettledChain (sampleRate, { { "sm2Button", 1.0f }, { "reduxKnob", 0.5f }, { "driveKnob", 1.0f } });
    const ChainGains gains (*processor);

    // "Lo-Fi" 0.5 holds at (96000 - 2000) * 0.5 + 2000 = 49000 Hz and smooths at a third of that.
    ASSERT_EQ (processor->lofiReducers[0].targetRate, 49000.0);
    const auto t = std::tan ((float) (49000 / 3) * pi / (float) sampleRate);

    // Each channel holds with its own pattern, carried on from where the settling blocks left it.
    auto reducers = processor->lofiReducers;
    std::array<juce::dsp::IIR::Filter<float>, 2> smoothing;
    for (auto& filter : smoothing)
        filter.coefficients = new juce::dsp::IIR::Coefficients<float> (t, t, t + 1.0f, t - 1.0f);
    ReferenceOutputFilters filters (sampleRate);

    constexpr float quantum = 5.9604645e-8f;
    expectChainMatches (*processor, sampleRate, [&] (size_t ch, float x)
                        {
                            const auto trimmed = gains.wetInput (x);
                            const auto quantised = trimmed - std::fmod (trimmed, quantum);
                            const auto held = reducers[ch].processSample (quantised);
                            return gains.mixedOutput (filters.process (ch, smoothing[ch].processSample (held)), x);
                        });
}

TEST (ProcessorSignalChain, FixedFiltersStayNearTheirExactResponseAtEveryRate)
{
    // A 10 Hz high-pass has its poles close to 1, the more so the higher the rate; in single precision its
    // rounding comes out as low-frequency error that grows with the rate.
    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        auto processor = makeSettledChain (sampleRate, { { "driveKnob", 1.0f } }); // every gain 1

        // The exact response: the oversampler's round trip where there is one, then both filters in double precision.
        juce::dsp::Oversampling<float> oversampler (2, processor->oversamplingOrder > 0 ? 1 : 0,
                                                   juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        oversampler.initProcessing (blockSize);
        std::array<juce::dsp::IIR::Filter<double>, 2> highPass, lowPass;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            highPass[ch].coefficients = juce::dsp::IIR::Coefficients<double>::makeHighPass (sampleRate, 10.0);
            lowPass[ch].coefficients = juce::dsp::IIR::Coefficients<double>::makeLowPass (sampleRate, 20000.0);
        }

        HostAudio audio (2, blockSize);
        int phase = 0;
        double errorSquares = 0.0, signalSquares = 0.0;
        const auto blocks = (int) sampleRate / blockSize; // a second; the second half is measured
        for (int b = 0; b < blocks; ++b)
        {
            fillTones (audio, sampleRate, phase);
            juce::AudioBuffer<float> expected (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                expected.copyFrom (ch, 0, audio.samples[(size_t) ch].data(), blockSize);
            process (*processor, audio);

            juce::dsp::AudioBlock<float> block (expected);
            oversampler.processSamplesUp (block);
            oversampler.processSamplesDown (block);

            for (size_t ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto exact = lowPass[ch].processSample (highPass[ch].processSample ((double) expected.getSample ((int) ch, i)));
                    if (b >= blocks / 2)
                    {
                        errorSquares += std::pow (audio.samples[ch][(size_t) i] - exact, 2.0);
                        signalSquares += exact * exact;
                    }
                }
        }

        // Filters meant to leave the audio band alone may add their rounding, but not above -60 dB (0.1 %).
        EXPECT_LT (10.0 * std::log10 (errorSquares / signalSquares), -60.0);
    }
}
