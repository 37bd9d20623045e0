#include "ProcessorTestSupport.h"
#include "processor/DspFunctions.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

TEST (ProcessorInputStage, PowerOffPassesAudioUntouchedAndZeroesTheMeters)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    processor->meterLeft.level = 3.0f;
    processor->meterRight.auxLevel = 1.0f;
    processor->barMeterValue = 0.2f;
    processor->barMeterSmoother.setCurrentAndTargetValue (0.2f);
    processor->barMeterSmoother.reset (4);
    setParameter (*processor, "powerButton", 0.0f);

    HostAudio audio (2, 256);
    int phase = 0;
    audio.fillWithSine (0.8f, 1000.0, 48000.0, phase);
    const auto before = audio.samples;
    process (*processor, audio);

    EXPECT_EQ (audio.samples, before);
    for (auto* meter : { &processor->meterLeft, &processor->meterRight })
    {
        EXPECT_EQ (meter->level.load(), 0.0f);
        EXPECT_EQ (meter->auxLevel.load(), 0.0f);
    }
    EXPECT_NEAR (processor->barMeterValue.load(), 0.4f, 1.0e-6f); // one step of four from 0.2 toward 1
}

TEST (ProcessorInputStage, LofiRateAndCornerFollowTheAmount)
{
    const std::tuple<float, double, int> cases[] = { { 1.0f, 2000.0, 666 }, { 0.01f, 47540.0, 15846 } };

    for (const auto& [amount, holdRate, corner] : cases)
    {
        auto processor = makeProcessor();
        setParameter (*processor, "reduxKnob", amount);
        processor->prepareToPlay (48000.0, 256);

        EXPECT_EQ (processor->lofiReducers[0].targetRate, holdRate) << amount;
        EXPECT_EQ (processor->lofiReducers[1].targetRate, holdRate) << amount;

        const auto t = std::tan ((float) corner * 3.1415927f / 48000.0f);
        const auto* raw = processor->lofiLowPassFilters[0].coefficients->getRawCoefficients();
        EXPECT_FLOAT_EQ (raw[0], t / (t + 1.0f)) << amount;
        EXPECT_FLOAT_EQ (raw[2], (t - 1.0f) / (t + 1.0f)) << amount;
    }
}

TEST (ProcessorInputStage, HoldTakesOneSamplePerPeriod)
{
    SampleRateReducer reducer;
    reducer.setTargetRate (2000.0);

    std::vector<float> held;
    for (int i = 0; i < 100; ++i)
        held.push_back (reducer.processSample ((float) i));

    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (held[(size_t) i], (float) i) << i;
    for (int i = 24; i < 48; ++i)
        EXPECT_EQ (held[(size_t) i], 24.0f) << i;
    for (int i = 48; i < 72; ++i)
        EXPECT_EQ (held[(size_t) i], 48.0f) << i;
}

TEST (ProcessorInputStage, HoldPatternRestartsWhenTheCounterWraps)
{
    SampleRateReducer reducer;
    reducer.setTargetRate (2000.0);
    for (int i = 0; i < 48001; ++i)
        reducer.processSample (0.0f);

    EXPECT_EQ (reducer.counter, 0u);
    EXPECT_EQ (reducer.processSample (5.0f), 5.0f);
    EXPECT_EQ (reducer.processSample (6.0f), 6.0f);
}

TEST (ProcessorInputStage, QuantiserRoundsTowardZeroOn24Bits)
{
    constexpr float quantum = 5.9604645e-8f;
    EXPECT_EQ (DspFunctions::quantiseToLofiStep (quantum * 0.9f), 0.0f);
    EXPECT_EQ (DspFunctions::quantiseToLofiStep (-quantum * 0.9f), -0.0f);
    EXPECT_EQ (DspFunctions::quantiseToLofiStep (quantum * 2.5f), quantum * 2.0f);
    EXPECT_EQ (DspFunctions::quantiseToLofiStep (0.5f), 0.5f);
    EXPECT_EQ (DspFunctions::quantiseToLofiStep (-0.75f), -0.75f);

    const auto between = 0.3f + quantum * 0.25f;
    EXPECT_LE (std::abs (DspFunctions::quantiseToLofiStep (between) - between), quantum);

    // Bit for bit what the library's remainder gives, over the whole range a signal can take.
    juce::Random random (99);
    for (int i = 0; i < 200000; ++i)
    {
        const auto x = (random.nextFloat() * 2.0f - 1.0f) * std::pow (2.0f, (float) random.nextInt ({ -40, 3 }));
        const auto expected = x - std::fmod (x, quantum);
        const auto actual = DspFunctions::quantiseToLofiStep (x);
        ASSERT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0) << x;
    }
}

TEST (ProcessorInputStage, DriveSoftClipIsScaledByDust)
{
    EXPECT_FLOAT_EQ (DspFunctions::softClip (1.0f), 0.7071068f);
    EXPECT_NEAR (DspFunctions::softClip (20.0f) / 20.0f, 0.0499376f, 1.0e-7f);
    EXPECT_NEAR (DspFunctions::softClip (0.001f), 0.001f, 1.0e-9f);
}

TEST (ProcessorInputStage, BarMeterCurve)
{
    const auto loud = DspFunctions::readBarMeter (0.5f, 0.5f, 0.255f);
    EXPECT_NEAR (loud.decibels, 12.76, 0.01);
    EXPECT_NEAR (loud.target, 0.5916f, 1.0e-4f);

    const auto quiet = DspFunctions::readBarMeter (0.01f, 0.01f, 0.255f);
    EXPECT_NEAR (quiet.decibels, 84.8, 0.01);
    EXPECT_NEAR (quiet.target, 0.959f, 1.0e-3f);

    const auto silent = DspFunctions::readBarMeter (0.0f, 0.3f, 0.255f);
    EXPECT_EQ (silent.decibels, 0.0);
    EXPECT_EQ (silent.target, 0.0f);

    const auto silentOutput = DspFunctions::readBarMeter (0.5f, 0.0f, 0.255f);
    EXPECT_EQ (silentOutput.decibels, -100.0);
    EXPECT_TRUE (std::isfinite (silentOutput.target));
}

TEST (ProcessorInputStage, BarMeterGlidesToRestOnSilence)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);

    for (int block = 0; block < 20; ++block)
    {
        HostAudio silence (2, 512);
        process (*processor, silence);
    }

    EXPECT_EQ (processor->barMeterTarget, 0.0f);
    EXPECT_FLOAT_EQ (processor->barMeterValue.load(), 1.0f);
}

TEST (ProcessorInputStage, MonoLayoutRunsChannelZeroAsStereoRunsItsFirstChannel)
{
    // Lo-fi, drive and the model run on channel 0 with channel 0's reducer, shaper and network, so a mono
    // processor gives exactly the left channel of a stereo one, whatever the right channel carries.
    auto mono = makeProcessor();
    setMonoLayout (*mono);
    auto stereo = makeProcessor();
    for (auto* processor : { mono.get(), stereo.get() })
    {
        setParameters (*processor, { { "smButton", 1.0f }, { "sm2Button", 1.0f }, { "reduxKnob", 0.3f },
                                     { "SdriveKnob", 4.0f }, { "driveKnob", 0.8f }, { "MFKnob", 6.0f } });
        processor->prepareToPlay (48000.0, 256);
    }

    HostAudio monoAudio (1, 256), stereoAudio (2, 256);
    int phase = 0;
    for (int b = 0; b < 30; ++b)
    {
        monoAudio.fillWithSine (0.5f, 220.0, 48000.0, phase);
        for (size_t i = 0; i < 256; ++i)
        {
            stereoAudio.samples[0][i] = monoAudio.samples[0][i];
            stereoAudio.samples[1][i] = 0.9f * (float) std::sin (0.37 * (double) (b * 256 + (int) i));
        }
        process (*mono, monoAudio);
        process (*stereo, stereoAudio);
        ASSERT_EQ (monoAudio.samples[0], stereoAudio.samples[0]) << "block " << b;
    }
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (monoAudio.samples[0].data(), 256), 0.01f);
}

TEST (ProcessorInputStage, HostileBlocksStillGiveFiniteOutput)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 128);

    // Longer than prepared, with a NaN and an infinity: processed in pieces, the bad samples treated as silence.
    HostAudio audio (2, 1000);
    int phase = 0;
    audio.fillWithSine (0.5f, 300.0, 48000.0, phase);
    audio.samples[0][10] = std::numeric_limits<float>::quiet_NaN();
    audio.samples[1][700] = std::numeric_limits<float>::infinity();
    process (*processor, audio);
    EXPECT_TRUE (allFinite (audio));

    // The state is not poisoned: ordinary audio afterwards stays finite and audible.
    HostAudio next (2, 128);
    EXPECT_TRUE (processSineBlocks (*processor, next, 40, 0.5f, 300.0, 48000.0, phase));
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (next.samples[0].data(), 128), 0.01f);

    // More channels than prepared: the extra channel is left as it came.
    HostAudio wide (3, 128);
    wide.samples[2].assign (128, 0.25f);
    process (*processor, wide);
    EXPECT_TRUE (allFinite (wide));
    EXPECT_EQ (wide.samples[2], std::vector<float> (128, 0.25f));
}

TEST (ProcessorInputStage, OddBlockSizesGiveFiniteContinuousOutput)
{
    auto processor = makeProcessor();
    setParameter (*processor, "smButton", 1.0f);
    setParameter (*processor, "sm2Button", 1.0f);
    processor->prepareToPlay (44100.0, 512);

    int phase = 0;
    for (int blockSize : { 1, 37, 511, 512, 513, 2049, 3 })
    {
        HostAudio audio (2, blockSize);
        EXPECT_TRUE (processSineBlocks (*processor, audio, 8, 0.7f, 440.0, 44100.0, phase)) << blockSize;
    }
}
