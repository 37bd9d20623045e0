#include "ProcessorTestSupport.h"
#include "processor/DspFunctions.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

TEST (ProcessorInputStage, PowerOffZeroesTheMetersAndRestsTheBar)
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
    process (*processor, audio);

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

namespace
{
/** Lengths of the runs of equal output a reducer makes of a rising ramp, one run per hold period. */
std::vector<int> holdRunLengths (SampleRateReducer& reducer, int numSamples)
{
    std::vector<int> runs;
    auto previous = -1.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto y = reducer.processSample ((float) i);
        if (y == previous)
            ++runs.back();
        else
            runs.push_back (1);
        previous = y;
    }
    return runs;
}
} // namespace

TEST (ProcessorInputStage, HoldTakesOneSamplePerPeriodFromTheFirst)
{
    SampleRateReducer reducer;
    reducer.setTargetRate (2000.0);

    std::vector<float> held;
    for (int i = 0; i < 100; ++i)
        held.push_back (reducer.processSample ((float) i));

    for (int i = 0; i < 72; ++i)
        EXPECT_EQ (held[(size_t) i], (float) (i / 24 * 24)) << i;
}

// The counter wraps once a second. The first period after the wrap used to pass unheld, a once-a-second burst
// of full-rate audio in the held signal; and wrapping one sample late left a one-sample period. Periods were
// found from a single-precision time, which made two thirds of the periods at 48 kHz / 2000 Hz 23 or 25 samples
// long instead of 24.
TEST (ProcessorInputStage, HoldPeriodsAreExactAndRunOnAcrossTheCountersWrap)
{
    struct Case
    {
        double sampleRate, holdRate;
        int shortest, longest; // the period, or the two lengths between which a ratio that is not whole alternates
    };
    const Case cases[] = { { 48000.0, 2000.0, 24, 24 }, { 44100.0, 4410.0, 10, 10 }, { 96000.0, 3000.0, 32, 32 },
                           { 192000.0, 2000.0, 96, 96 }, { 44100.0, 2000.0, 22, 23 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz held at " + juce::String (c.holdRate) + " Hz");
        SampleRateReducer reducer;
        reducer.prepare (c.sampleRate);
        reducer.setTargetRate (c.holdRate);

        // Three seconds, so two wraps: whole seconds of whole-numbered rates hold whole periods.
        const auto runs = holdRunLengths (reducer, (int) c.sampleRate * 3);
        EXPECT_EQ (runs.size(), (size_t) c.holdRate * 3);
        for (size_t r = 0; r < runs.size(); ++r)
            ASSERT_TRUE (runs[r] == c.shortest || runs[r] == c.longest) << "run " << r << " of " << runs[r] << " samples";
    }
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

// A host that compensates the reported latency plays the processed track that much later. Switched off, or
// bypassed by the host, the plug-in must hold the untouched audio back by the same amount, or the whole track
// jumps early; at rates without oversampling there is no latency and the audio passes as it is.
TEST (ProcessorInputStage, SwitchedOffTheInputLeavesDelayedByTheReportedLatency)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        bool hostBypass;
        int latency;
    };
    const Case cases[] = { { "power off at 48 kHz", 48000.0, false, 49 }, { "host bypass at 48 kHz", 48000.0, true, 49 },
                           { "power off at 44.1 kHz", 44100.0, false, 49 }, { "power off at 96 kHz", 96000.0, false, 0 },
                           { "host bypass at 96 kHz", 96000.0, true, 0 } };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        processor->prepareToPlay (c.sampleRate, 256);
        ASSERT_EQ (processor->getLatencySamples(), c.latency) << c.name;

        juce::Random random (7);
        std::array<std::vector<float>, 2> inputs;
        HostAudio audio (2, 256);
        juce::MidiBuffer midi;

        for (int b = 0; b < 7; ++b)
        {
            const auto switchedOff = b >= 4;
            if (b == 4 && ! c.hostBypass)
                setParameter (*processor, "powerButton", 0.0f);

            for (size_t ch = 0; ch < 2; ++ch)
                for (auto& x : audio.samples[ch])
                    inputs[ch].push_back (x = random.nextFloat() - 0.5f);

            auto buffer = audio.buffer();
            if (switchedOff && c.hostBypass)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);

            if (! switchedOff)
                continue;

            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < 256; ++i)
                    ASSERT_EQ (audio.samples[ch][i], inputs[ch][(size_t) b * 256 + i - (size_t) c.latency])
                        << c.name << ", block " << b << ", channel " << ch << ", sample " << i;
        }
    }
}

// While switched off (or bypassed by the host) the chain does not run, so its oversamplers and filters still
// hold the audio from before the switch-off; switching back on must not play that audio again.
TEST (ProcessorInputStage, SwitchingBackOnNeverReplaysAudioFromBeforeTheSwitchOff)
{
    for (const auto hostBypass : { false, true })
    {
        auto processor = makeProcessor();
        processor->prepareToPlay (48000.0, 256);
        HostAudio audio (2, 256);
        juce::MidiBuffer midi;
        int phase = 0;
        processSineBlocks (*processor, audio, 40, 0.9f, 3000.0, 48000.0, phase);
        ASSERT_GT (audio.buffer().getMagnitude (0, 256), 0.1f);

        if (! hostBypass)
            setParameter (*processor, "powerButton", 0.0f);
        for (int b = 0; b < 4; ++b)
        {
            audio.fillWithSine (0.0f, 0.0, 48000.0, phase);
            auto buffer = audio.buffer();
            if (hostBypass)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
        }

        setParameter (*processor, "powerButton", 1.0f);
        audio.fillWithSine (0.0f, 0.0, 48000.0, phase);
        process (*processor, audio);
        // What remains is the networks' own memory settling (about -50 dBFS), not audio: the old audio came back
        // at -3.5 dBFS.
        EXPECT_LT (audio.buffer().getMagnitude (0, 256), 0.01f) << (hostBypass ? "host bypass" : "power switch");
    }
}

// Switching on used to start the chain from cleared oversamplers in the middle of the audio: at 44.1 and 48 kHz the
// output went silent for the 49 samples of their latency, then stepped to the signal (0.48 where the tone's own
// step is 0.05). It now goes on with the delayed input, as while switched off, and fades over to the chain.
TEST (ProcessorInputStage, SwitchingOnGoesOnFromTheDelayedInputWithoutAGapOrAStep)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int blockSize;
        bool hostBypass;
    };
    const Case cases[] = { { "power at 48 kHz", 48000.0, 512, false }, { "host bypass at 48 kHz", 48000.0, 512, true },
                           { "power at 44.1 kHz in blocks of 32", 44100.0, 32, false },
                           { "host bypass at 44.1 kHz in blocks of 4096", 44100.0, 4096, true },
                           { "power at 48 kHz in single samples", 48000.0, 1, false },
                           { "power at 96 kHz", 96000.0, 512, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        processor->prepareToPlay (c.sampleRate, c.blockSize);
        const auto latency = (size_t) processor->getLatencySamples();

        HostAudio audio (2, c.blockSize);
        juce::MidiBuffer midi;
        int phase = 0;
        std::vector<float> input, output;
        const auto run = [&] (int samples, bool switchedOff)
        {
            for (int done = 0; done < samples; done += c.blockSize)
            {
                audio.fillWithSine (0.5f, 1000.0, c.sampleRate, phase);
                input.insert (input.end(), audio.samples[0].begin(), audio.samples[0].end());
                auto buffer = audio.buffer();
                if (switchedOff && c.hostBypass)
                    processor->processBlockBypassed (buffer, midi);
                else
                    processor->processBlock (buffer, midi);
                output.insert (output.end(), audio.samples[0].begin(), audio.samples[0].end());
            }
        };

        run ((int) c.sampleRate / 2, false); // past the fade-in after preparation
        const auto steadyStep = largestStep (output, output.size() - 2048, output.size());

        if (! c.hostBypass)
            setParameter (*processor, "powerButton", 0.0f);
        run (4096, true);

        const auto switchOn = output.size();
        if (! c.hostBypass)
            setParameter (*processor, "powerButton", 1.0f);
        run ((int) c.sampleRate / 10, false);

        // The oversamplers' whole length after the switch: still the input, latency samples late.
        for (auto i = switchOn; i < switchOn + 2 * latency; ++i)
            ASSERT_EQ (output[i], input[i - latency]) << "sample " << i - switchOn << " after the switch";

        const auto ownStep = std::max (steadyStep, largestStep (input, 1, input.size()));
        EXPECT_LE (largestStep (output, switchOn - 1, output.size()), 1.01f * ownStep);
    }
}

// Debian's JUCE 7.0.5 VST3 client forwards empty process calls. They counted as blocks: with one after every
// block the meters read 3 dB low, eight after a type change used up the whole fade, and an empty bypassed call
// made the next block start the chain afresh.
TEST (ProcessorInputStage, BlocksWithoutSamplesChangeNothing)
{
    auto plain = makeProcessor(), withEmptyBlocks = makeProcessor();
    for (auto* processor : { plain.get(), withEmptyBlocks.get() })
        processor->prepareToPlay (48000.0, 256);

    HostAudio plainAudio (2, 256), audio (2, 256), storage (2, 1);
    juce::AudioBuffer<float> empty (storage.pointers.data(), 2, 0);
    juce::MidiBuffer midi;
    int phase = 0;

    for (int b = 0; b < 60; ++b)
    {
        const std::pair<int, std::vector<std::pair<const char*, float>>> changes[] = {
            { 10, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } } }, { 30, { { "powerButton", 0.0f } } }, { 33, { { "powerButton", 1.0f } } }
        };
        for (const auto& [block, settings] : changes)
            if (b == block)
                for (auto* processor : { plain.get(), withEmptyBlocks.get() })
                    for (const auto& [id, value] : settings)
                        setParameter (*processor, id, value);

        plainAudio.fillWithSine (0.5f, 750.0, 48000.0, phase);
        audio.samples = plainAudio.samples;
        process (*plain, plainAudio);
        process (*withEmptyBlocks, audio);
        for (int e = 0; e < (b == 10 ? 8 : 1); ++e)
        {
            withEmptyBlocks->processBlock (empty, midi);
            withEmptyBlocks->processBlockBypassed (empty, midi);
        }

        ASSERT_EQ (audio.samples, plainAudio.samples) << "block " << b;
        ASSERT_EQ (withEmptyBlocks->meterLeft.level.load(), plain->meterLeft.level.load()) << "block " << b;
        ASSERT_EQ (withEmptyBlocks->barMeterValue.load(), plain->barMeterValue.load()) << "block " << b;
        ASSERT_EQ (withEmptyBlocks->crossfadeCountdown.load(), plain->crossfadeCountdown.load()) << "block " << b;
    }
}
