#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
/** Records, for every block, the fade state the block started with and what it left. */
struct FadeRecordingProcessor : CorvidAudioProcessor
{
    struct Step
    {
        int countdownBefore, countdownAfter;
        bool sampleFadeBefore;
        int sampleFadePositionAfter;
        const LstmModelSlot* modelAfter;
        float outputPeak;
    };

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        Step step { crossfadeCountdown.load(), 0, sampleFadeActive, 0, nullptr, 0.0f };
        CorvidAudioProcessor::processBlock (buffer, midi);
        step.countdownAfter = crossfadeCountdown.load();
        step.sampleFadePositionAfter = sampleFadePosition;
        step.modelAfter = currentModels[0];
        step.outputPeak = buffer.getNumSamples() > 0 ? buffer.getMagnitude (0, buffer.getNumSamples()) : 0.0f;
        steps.push_back (step);
    }

    std::vector<Step> steps;
};

struct FadeFixture
{
    explicit FadeFixture (int blockSize) : audio (2, blockSize)
    {
        processor->prepareToPlay (48000.0, blockSize);
        processor->steps.clear();
        run (20);
        processor->steps.clear();
    }

    void run (int blocks) { processSineBlocks (*processor, audio, blocks, 0.3f, 200.0, 48000.0, phase); }

    const LstmModelSlot* slot (int index) const { return &processor->modelBanks[0][(size_t) index]; }

    std::unique_ptr<FadeRecordingProcessor> processor = std::make_unique<FadeRecordingProcessor>();
    HostAudio audio;
    int phase = 0;
};
} // namespace

// A preparation installs the pair of the type that is on. The first one's pre-roll used to fade that pair out and
// warm it up again, which left the first preparation's state unlike any later one's.
TEST (ProcessorCrossfade, APreparationInstallsThePairAndTheHostsFirstBlocksFadeIn)
{
    auto processor = std::make_unique<FadeRecordingProcessor>();
    for (const auto* preparation : { "first", "second" })
    {
        SCOPED_TRACE (preparation);
        processor->steps.clear();
        processor->prepareToPlay (48000.0, 512);

        ASSERT_EQ (processor->steps.size(), 10u);
        for (const auto& step : processor->steps)
        {
            EXPECT_EQ (step.countdownAfter, 0);
            EXPECT_FALSE (step.sampleFadeBefore);
            EXPECT_EQ (step.modelAfter, &processor->modelBanks[0][41]);
        }
        EXPECT_EQ (processor->crossfadeCountdown.load(), 3);

        // The host's first three blocks fade in, and nothing is swapped.
        processor->steps.clear();
        HostAudio audio (2, 512);
        int phase = 0;
        processSineBlocks (*processor, audio, 4, 0.3f, 200.0, 48000.0, phase);
        const int fadeInCountdownAfter[] = { 2, 1, 0, 0 };
        for (size_t b = 0; b < 4; ++b)
        {
            EXPECT_EQ (processor->steps[b].countdownAfter, fadeInCountdownAfter[b]) << b;
            EXPECT_EQ (processor->steps[b].modelAfter, &processor->modelBanks[0][41]) << b;
        }
    }
}

TEST (ProcessorCrossfade, TypeChangeFadesOutSwapsInSilenceAndFadesIn)
{
    FadeFixture f (512);
    setParameter (*f.processor, "typeAbutton", 0.0f);
    setParameter (*f.processor, "typeCbutton", 1.0f);
    f.run (10);

    const auto& steps = f.processor->steps;
    EXPECT_EQ (steps[0].countdownAfter, 8); // the change's block blends and keeps the old pair
    EXPECT_EQ (steps[0].modelAfter, f.slot (41));
    EXPECT_EQ (steps[1].countdownAfter, 7);
    EXPECT_EQ (steps[2].countdownAfter, 6);
    EXPECT_EQ (steps[3].countdownAfter, 5); // the swap block: silent, new pair installed
    EXPECT_EQ (steps[3].outputPeak, 0.0f);
    EXPECT_EQ (steps[3].modelAfter, f.slot (43));
    EXPECT_EQ (steps[8].countdownAfter, 0);
    EXPECT_GT (steps[9].outputPeak, steps[4].outputPeak);
}

TEST (ProcessorCrossfade, SampleFadeSpansFourBlocksOf128)
{
    FadeFixture f (128);
    setParameter (*f.processor, "typeAbutton", 0.0f);
    setParameter (*f.processor, "typeBbutton", 1.0f);
    f.run (5);

    const int positions[] = { 128, 256, 384, 0 };
    for (size_t b = 0; b < 4; ++b)
    {
        EXPECT_EQ (f.processor->steps[b].sampleFadePositionAfter, positions[b]) << b;
        EXPECT_EQ (f.processor->steps[b].countdownAfter, 8) << b;
    }
    EXPECT_EQ (f.processor->steps[4].countdownAfter, 7);
}

// The blend at a type change used to come from a copy of the previous change's swap block, kept for ever: a
// later change replayed that old audio (and, in blocks under 512 samples, its first samples several times).
// Then it faded in from silence, a click at the change's first sample. The change's first 512 samples now go on
// exactly as they would have without the change.
TEST (ProcessorCrossfade, ATypeChangeGoesOnUntouchedForItsFirst512SamplesAndNeverReplaysEarlierAudio)
{
    for (const auto blockSize : { 512, 128 })
    {
        FadeFixture changed (blockSize), unchanged (blockSize);
        for (auto* f : { &changed, &unchanged })
        {
            setParameter (*f->processor, "AGButton", 0.0f); // the type's level offset would differ at once
            setParameter (*f->processor, "typeAbutton", 0.0f);
            setParameter (*f->processor, "typeCbutton", 1.0f);
            f->run (40); // the whole fade, with its swap block, and on
        }

        setParameter (*changed.processor, "typeEbutton", 1.0f);
        setParameter (*changed.processor, "typeCbutton", 0.0f);

        for (int position = 0; position < 512; position += blockSize)
        {
            changed.run (1);
            unchanged.run (1);
            ASSERT_EQ (changed.audio.samples, unchanged.audio.samples) << blockSize << "-sample blocks, position " << position;
        }
        EXPECT_GT (unchanged.processor->steps.back().outputPeak, 1.0e-3f); // the output gains bring it down to here
    }
}

TEST (ProcessorCrossfade, ChangeDuringTheFadeInRestarts)
{
    FadeFixture f (512);
    setParameter (*f.processor, "typeAbutton", 0.0f);
    setParameter (*f.processor, "typeCbutton", 1.0f);
    f.run (6); // into the fade-in
    ASSERT_LT (f.processor->crossfadeCountdown.load(), 5);

    setParameter (*f.processor, "typeEbutton", 1.0f);
    setParameter (*f.processor, "typeCbutton", 0.0f);
    f.run (1);

    EXPECT_EQ (f.processor->crossfadeCountdown.load(), 8);
    EXPECT_EQ (f.processor->nextModels[0], f.slot (45));
    EXPECT_EQ (f.processor->currentModels[0], f.slot (43));
}

TEST (ProcessorCrossfade, AllSwitchesOffKeepsThePairRunning)
{
    FadeFixture f (512);
    setParameter (*f.processor, "typeAbutton", 0.0f);
    f.run (3);

    EXPECT_EQ (f.processor->crossfadeCountdown.load(), 0);
    EXPECT_FALSE (f.processor->sampleFadeActive);
    EXPECT_EQ (f.processor->currentModels[0], f.slot (41));
}

//==============================================================================
TEST (ProcessorAutoGain, TargetsFollowDriveTypeAndSwitch)
{
    struct Case
    {
        float drive;
        bool autoGainOn;
        float expectedAutoGain, expectedOutputGain;
    };
    const Case cases[] = { { 0.05f, true, 16.58f, 1.0f }, { 1.0f, true, 1.118f, 1.0f }, { 1.5f, true, 0.7765f, 1.0f }, { 1.5f, false, 1.5f, 1.5f } };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        setParameter (*processor, "driveKnob", c.drive);
        setParameter (*processor, "AGButton", c.autoGainOn ? 1.0f : 0.0f);
        processor->prepareToPlay (48000.0, 512);
        HostAudio audio (2, 512);
        process (*processor, audio);

        EXPECT_EQ (processor->autoGainCompensation, 0.0f);
        EXPECT_NEAR (processor->autoGain.getGainLinear(), c.expectedAutoGain, 0.002f * c.expectedAutoGain) << c.drive;
        EXPECT_NEAR (processor->outputGain.getGainLinear(), c.expectedOutputGain, 1.0e-6f) << c.drive;
    }
}

TEST (ProcessorAutoGain, SilenceMovesTheEstimateTowardZero)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    processor->autoGainCompensation = 4.0f;
    processor->autoGainBlockCount = 0; // start a fresh window after the pre-roll's blocks
    processor->autoGainInputSum = processor->autoGainOutputSum = 0.0f;

    juce::AudioBuffer<float> silence (2, 64); // owns its samples, so the input copy is its own
    silence.clear();
    for (int b = 0; b < 200; ++b)
        processor->accountLevels (0.0f, silence);

    EXPECT_FLOAT_EQ (processor->autoGainCompensation, 4.0f * 0.95f);
    EXPECT_EQ (processor->autoGainBlockCount, 0);
}

// A host's buffer refers to its channel memory, and the input the accounting compares with is then the processed
// block itself, so the estimate stays at 0; a buffer that owns its samples keeps its own input. Neither may
// allocate a copy of the block.
TEST (ProcessorAutoGain, OnlyABufferThatOwnsItsSamplesMovesTheEstimate)
{
    for (const auto owning : { false, true })
    {
        auto processor = makeProcessor();
        setParameter (*processor, "intrimKnob", 12.0f);
        processor->prepareToPlay (48000.0, 256);
        processor->autoGainBlockCount = 0; // a window of the blocks below only
        processor->autoGainInputSum = processor->autoGainOutputSum = 0.0f;

        HostAudio audio (2, 256);
        juce::AudioBuffer<float> owned (2, 256);
        juce::MidiBuffer midi;
        int phase = 0;
        for (int b = 0; b < 200; ++b)
        {
            audio.fillWithSine (0.25f, 220.0, 48000.0, phase);
            auto hostBuffer = audio.buffer();
            owned.makeCopyOf (hostBuffer);
            processor->processBlock (owning ? owned : hostBuffer, midi);
        }

        if (owning)
            EXPECT_NE (processor->autoGainCompensation, 0.0f);
        else
            EXPECT_EQ (processor->autoGainCompensation, 0.0f);
    }
}

// In a host the estimate's only input of its own was each preparation's silent pre-roll (the chain's output on
// silence sits near -95 dB, not at the floor), and its window counts blocks across preparations: two renders of
// one session differed by a gain step placed wherever the number of earlier preparations put it. The lo-fi hold
// pattern likewise ran on from wherever the last render left it. And a render right after the first preparation
// differed from later ones for its first 0.28 s (by up to 0.12 on a tone of 0.3): the gains glided up from 0, and
// the pre-roll faded out and warmed up the pair the preparation had just installed.
TEST (ProcessorAutoGain, RendersOfOneSessionAreBitIdentical)
{
    for (const auto lofiOn : { false, true })
    {
        SCOPED_TRACE (lofiOn ? "lo-fi on" : "lo-fi off");
        auto processor = makeProcessor();
        setParameters (*processor, { { "sm2Button", lofiOn ? 1.0f : 0.0f }, { "reduxKnob", 0.6f } });

        std::vector<std::vector<float>> renders;
        for (int render = 0; render < 3; ++render)
        {
            // Between renders a host prepares on its own terms: other rates and block sizes, releases, repeatedly.
            if (render == 1)
            {
                processor->prepareToPlay (44100.0, 256);
                processor->releaseResources();
            }
            for (int preparation = 0; preparation < render * 3; ++preparation)
                processor->prepareToPlay (48000.0, 64 << preparation);
            processor->prepareToPlay (48000.0, 512);

            HostAudio audio (2, 512);
            int phase = 0;
            std::vector<float> output;
            for (int b = 0; b < 450; ++b) // more than two windows of the estimate
            {
                audio.fillWithSine (0.3f, 440.0, 48000.0, phase);
                process (*processor, audio);
                output.insert (output.end(), audio.samples[0].begin(), audio.samples[0].end());
            }
            renders.push_back (output);
        }

        EXPECT_TRUE (renders[1] == renders[0]);
        EXPECT_TRUE (renders[2] == renders[0]);
        EXPECT_EQ (processor->autoGainCompensation, 0.0f);
    }
}

// One huge but finite input sample made the block's level infinite, the estimate NaN and the automatic gain 0:
// the processed path stayed silent until the plug-in was created again, and 3e38 gave a block of infinite output.
TEST (ProcessorAutoGain, HugeFiniteInputLeavesTheEstimateAndTheOutputFinite)
{
    for (const auto huge : { 1.0e30f, 3.0e38f, -std::numeric_limits<float>::max() })
        for (const auto owning : { false, true })
        {
            SCOPED_TRACE (juce::String (huge) + (owning ? ", a buffer that owns its samples" : ", a host's buffer"));
            auto processor = makeProcessor();
            processor->prepareToPlay (48000.0, 256);

            HostAudio audio (2, 256);
            juce::AudioBuffer<float> owned (2, 256);
            juce::MidiBuffer midi;
            int phase = 0;
            auto finite = true;
            for (int b = 0; b < 450; ++b) // more than two windows of the estimate
            {
                audio.fillWithSine (0.25f, 220.0, 48000.0, phase);
                if (b == 3)
                    audio.samples[0][100] = huge;

                auto hostBuffer = audio.buffer();
                owned.makeCopyOf (hostBuffer);
                auto& buffer = owning ? owned : hostBuffer;
                processor->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        finite = finite && std::isfinite (buffer.getSample (ch, i));
            }

            EXPECT_TRUE (finite);
            EXPECT_TRUE (std::isfinite (processor->autoGainCompensation)) << processor->autoGainCompensation;
            EXPECT_GT ((owning ? owned : audio.buffer()).getMagnitude (0, 256), 0.05f); // still audible
        }
}

TEST (ProcessorAutoGain, PowerOffLeavesTheAccountingAlone)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    const auto count = processor->autoGainBlockCount;
    setParameter (*processor, "powerButton", 0.0f);

    HostAudio audio (2, 512);
    process (*processor, audio);
    EXPECT_EQ (processor->autoGainBlockCount, count);
}

TEST (ProcessorMix, WetJumpsAndDryGlides)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    setParameter (*processor, "drymixKnob", 50.0f);

    HostAudio audio (2, 512);
    process (*processor, audio);

    EXPECT_FLOAT_EQ (processor->wetGain.getGainLinear(), 0.5f);
    EXPECT_FLOAT_EQ (processor->dryGain.getGainLinear(), 0.5f);
    EXPECT_TRUE (processor->dryGain.isSmoothing());
    EXPECT_FALSE (processor->wetGain.isSmoothing());
}

TEST (ProcessorMix, FullyDryGivesTheDelayedInput)
{
    auto processor = makeProcessor();
    setParameter (*processor, "drymixKnob", 0.0f);
    processor->prepareToPlay (96000.0, 512); // no oversampling: the dry path is not delayed

    int phase = 0;
    HostAudio audio (2, 512);
    for (int b = 0; b < 60; ++b)
    {
        audio.fillWithSine (0.5f, 440.0, 96000.0, phase);
        const auto input = audio.samples;
        process (*processor, audio);
        if (b == 59)
        {
            for (size_t i = 0; i < 512; ++i)
                ASSERT_NEAR (audio.samples[0][i], input[0][i], 1.0e-5f) << i;
        }
    }
}

//==============================================================================
TEST (ProcessorMeters, ShowSevenTimesTheRmsOfTheLast300Milliseconds)
{
    struct Case
    {
        const char* name;
        bool mono, square;
        float expected;
    };
    const Case cases[] = { { "sine", false, false, 4.9497f }, { "square", false, true, 7.0f }, { "mono sine", true, false, 4.9497f } };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        if (c.mono)
            setMonoLayout (*processor);
        processor->prepareToPlay (48000.0, 512);

        const auto channels = c.mono ? 1 : 2;
        juce::AudioBuffer<float> block (channels, 512);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const auto s = std::sin (2.0 * juce::MathConstants<double>::pi * i / 64.0); // whole periods
                block.setSample (ch, i, c.square ? (s >= 0.0 ? 1.0f : -1.0f) : (float) s);
            }

        for (int b = 0; b < 30; ++b) // more than the 14400 samples of 300 ms
            processor->publishLevelMeters (block);

        EXPECT_NEAR (processor->meterLeft.level.load(), c.expected, 1.0e-3f) << c.name;
        EXPECT_NEAR (processor->meterRight.level.load(), c.expected, 1.0e-3f) << c.name;
    }
}

TEST (ProcessorMeters, PublishTheLevelOfTheFinalOutput)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);

    HostAudio audio (2, 512);
    int phase = 0;
    std::vector<float> output;
    for (int b = 0; b < 60; ++b)
    {
        audio.fillWithSine (1.0f, 750.0, 48000.0, phase);
        process (*processor, audio);
        output.insert (output.end(), audio.samples[0].begin(), audio.samples[0].end());
    }

    // Seven times the RMS of the last 14400 samples (300 ms at 48 kHz).
    double sum = 0.0;
    for (auto i = output.size() - 14400; i < output.size(); ++i)
        sum += (double) output[i] * output[i];
    const auto expected = 7.0 * std::sqrt (sum / 14400.0);

    EXPECT_GT (expected, 0.5);
    EXPECT_NEAR (processor->meterLeft.level.load(), expected, 1.0e-3 * expected);
    EXPECT_EQ (processor->meterLeft.auxLevel.load(), 0.0f);
}

// Blocks longer than 300 ms used to leave the history empty, and the meters at zero for good.
TEST (ProcessorMeters, ABlockLongerThan300MillisecondsStillShowsItsLevel)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (44100.0, 16384);
    juce::AudioBuffer<float> block (2, 16384);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 16384; ++i)
            block.setSample (ch, i, (i / 32) % 2 == 0 ? 1.0f : -1.0f);

    processor->publishLevelMeters (block);
    EXPECT_FLOAT_EQ (processor->meterLeft.level.load(), 7.0f);
    EXPECT_FLOAT_EQ (processor->meterRight.level.load(), 7.0f);
}

namespace
{
/** What a meter shows for a channel recorded from silence: seven times the RMS of its last 14400 samples (300 ms
    at 48 kHz), summed exactly. */
double meterReading (const std::vector<float>& recorded)
{
    constexpr size_t window = 14400;
    double sum = 0.0;
    for (auto i = recorded.size() - std::min (window, recorded.size()); i < recorded.size(); ++i)
        sum += (double) recorded[i] * recorded[i];
    return 7.0 * std::sqrt (sum / (double) window);
}
} // namespace

// The history held one entry per block, as many as blocks of the prepared size fill 300 ms: blocks smaller than
// prepared gave a shorter average (18.7 ms for blocks of 64 prepared at 2048, a flickering meter), and every
// block summed the whole history (14,400 entries in blocks of one sample). The running sum must not drift from
// the exact one, nor stay above zero once loud audio has left the window.
TEST (ProcessorMeters, ShowTheLast300MillisecondsOfAudioWhateverTheBlockSizes)
{
    struct Case
    {
        const char* name;
        int preparedBlockSize;
        std::vector<int> blockSizes; // used in turn
    };
    const Case cases[] = {
        { "blocks as prepared", 512, { 512 } },
        { "blocks smaller than prepared", 2048, { 64 } },
        { "single samples", 512, { 1 } },
        { "sizes that change", 2048, { 1, 300, 2048, 7, 64, 1000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        processor->prepareToPlay (48000.0, c.preparedBlockSize);
        for (auto& history : processor->levelHistories)
            history.clear(); // of the pre-roll's output, so the meters hear only the blocks below

        // A full-scale tone, one 60 dB down, then silence: six passes round the history, the last of them silent.
        const auto sampleAt = [] (size_t t)
        {
            const auto tone = (float) std::sin (0.13 * (double) t);
            return t < 36000 ? tone : (t < 60000 ? 0.001f * tone : 0.0f);
        };

        std::vector<float> recorded;
        size_t nextCheck = 0, turn = 0;
        while (recorded.size() < 6 * 14400)
        {
            const auto numSamples = c.blockSizes[turn++ % c.blockSizes.size()];
            juce::AudioBuffer<float> block (2, numSamples);
            for (int i = 0; i < numSamples; ++i)
            {
                recorded.push_back (sampleAt (recorded.size()));
                block.setSample (0, i, recorded.back());
                block.setSample (1, i, recorded.back());
            }
            processor->publishLevelMeters (block);

            if (recorded.size() < nextCheck)
                continue;
            nextCheck += 2400; // every 50 ms of audio
            const auto expected = meterReading (recorded);
            ASSERT_NEAR (processor->meterLeft.level.load(), expected, 1.0e-5 * expected + 1.0e-7) << "after " << recorded.size() << " samples";
            ASSERT_EQ (processor->meterRight.level.load(), processor->meterLeft.level.load());
        }
        EXPECT_EQ (processor->meterLeft.level.load(), 0.0f);
    }
}

// After a release the meters held their last reading, clip light and all, until the next preparation; power on
// showed the level from before the switch-off for about 230 ms.
TEST (ProcessorMeters, AReleaseSilencesThemAndPowerOnStartsFromNothing)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    HostAudio audio (2, 512);
    int phase = 0;
    processSineBlocks (*processor, audio, 40, 1.0f, 750.0, 48000.0, phase);
    ASSERT_GT (processor->meterLeft.level.load(), 1.0f);

    processor->releaseResources();
    for (const auto* meter : { &processor->meterLeft, &processor->meterRight })
    {
        EXPECT_EQ (meter->level.load(), 0.0f);
        EXPECT_EQ (meter->auxLevel.load(), 0.0f);
    }

    processor->prepareToPlay (48000.0, 512);
    processSineBlocks (*processor, audio, 40, 1.0f, 750.0, 48000.0, phase);
    setParameter (*processor, "powerButton", 0.0f);
    processSineBlocks (*processor, audio, 4, 1.0f, 750.0, 48000.0, phase);
    setParameter (*processor, "powerButton", 1.0f);
    processSineBlocks (*processor, audio, 1, 0.0316f, 750.0, 48000.0, phase); // -30 dBFS

    EXPECT_NEAR (processor->meterLeft.level.load(), meterReading (audio.samples[0]), 1.0e-6);
}

TEST (ProcessorEqualiser, FrequencyGlidesOverHalfASecond)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    HostAudio audio (2, 512);
    for (int b = 0; b < 60; ++b)
        process (*processor, audio);
    ASSERT_FLOAT_EQ (processor->lowShelfFreqSmoother.getCurrentValue(), 160.0f);

    setParameter (*processor, "LFFreqKnob", 320.0f);
    process (*processor, audio);
    EXPECT_NEAR (processor->lowShelfFreqSmoother.getCurrentValue(), 160.0f + 160.0f * 512.0f / 24000.0f, 1.0e-3f);
    EXPECT_NEAR (processor->lowShelfFilter.cutoff, processor->lowShelfFreqSmoother.getCurrentValue(), 1.0e-3f);
}

// The bands used to start from gains of 0 after construction (the first block 18.8 dB down at 1 kHz) and from
// 1 Hz after a release (a sweep over the first half second of playback).
TEST (ProcessorEqualiser, StartsAtItsSettingsAfterEveryPreparation)
{
    const std::pair<const char*, float> settings[] = { { "LFKnob", -15.0f }, { "MFKnob", 6.0f }, { "HFKnob", 15.0f },
                                                       { "LFFreqKnob", 250.0f }, { "HFFreqKnob", 8000.0f } };

    for (const auto releasedBefore : { false, true })
    {
        auto processor = makeProcessor();
        for (const auto& [id, value] : settings)
            setParameter (*processor, id, value);

        if (releasedBefore)
        {
            processor->prepareToPlay (44100.0, 512);
            processor->releaseResources();
        }
        processor->prepareToPlay (48000.0, 512);

        const std::pair<juce::LinearSmoothedValue<float>*, float> expected[] = {
            { &processor->lowShelfGainSmoother, std::pow (10.0f, -15.0f / 20.0f) },
            { &processor->midGainSmoother, std::pow (10.0f, 6.0f / 20.0f) },
            { &processor->highShelfGainSmoother, std::pow (10.0f, 15.0f / 20.0f) },
            { &processor->lowShelfFreqSmoother, 250.0f },
            { &processor->highShelfFreqSmoother, 8000.0f },
        };
        for (const auto& [smoother, value] : expected)
        {
            EXPECT_FALSE (smoother->isSmoothing()) << releasedBefore;
            EXPECT_FLOAT_EQ (smoother->getCurrentValue(), value) << releasedBefore;
        }
        EXPECT_FLOAT_EQ (processor->highShelfFilter.cutoff, 8000.0f);
        EXPECT_FLOAT_EQ (processor->lowShelfFilter.gain, std::pow (10.0f, -15.0f / 20.0f));
    }
}

TEST (ProcessorEqualiser, MonoFiltersChannelZero)
{
    // Networks that pass their input through leave the equaliser's own gain at 1 kHz to measure: "Mid Filter"
    // +12 dB against 0 dB, once the 0.5 s glide is over.
    std::array<float, 2> levels {};
    for (size_t run = 0; run < 2; ++run)
    {
        auto processor = makeProcessor();
        setMonoLayout (*processor);
        makeTypeModelsTransparent (*processor);
        setParameter (*processor, "MFKnob", run == 0 ? 0.0f : 12.0f);
        processor->prepareToPlay (48000.0, 256);

        int phase = 0;
        HostAudio audio (1, 256);
        processSineBlocks (*processor, audio, 120, 0.1f, 1000.0, 48000.0, phase);
        auto buffer = audio.buffer();
        levels[run] = buffer.getRMSLevel (0, 0, 256);
        EXPECT_EQ (processor->midPeakFilter.state1.size(), 1u);
    }

    EXPECT_NEAR (juce::Decibels::gainToDecibels (levels[1] / levels[0]), 12.0f, 0.1f);
}

TEST (ProcessorEqualiser, BandsStayBelowNyquistAtLowHostRates)
{
    for (const auto sampleRate : { 8000.0, 22050.0 }) // 8 kHz is the lowest rate a preparation accepts
    {
        auto processor = makeProcessor();
        setParameter (*processor, "HFKnob", 15.0f);
        processor->prepareToPlay (sampleRate, 256);
        ASSERT_TRUE (processor->isPrepared);

        int phase = 0;
        HostAudio audio (2, 256);
        EXPECT_TRUE (processSineBlocks (*processor, audio, 200, 0.5f, sampleRate / 5.0, sampleRate, phase)) << sampleRate;
        EXPECT_LE (processor->highShelfFilter.cutoff, 0.45f * (float) sampleRate) << sampleRate;
    }
}

namespace
{
/** Pink noise peaking near full scale: white noise through a sum of first-order low-passes (-3 dB per octave
    within 0.1 dB over the audio band), seeded so every run hears the same. */
struct PinkNoise
{
    float next()
    {
        const auto white = (double) random.nextFloat() * 2.0 - 1.0;
        constexpr double poles[] = { 0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616 };
        constexpr double weights[] = { 0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980 };
        double sum = white * 0.5362 + held;
        for (size_t k = 0; k < std::size (poles); ++k)
            sum += (state[k] = poles[k] * state[k] + weights[k] * white);
        held = white * 0.115926;
        return (float) (sum * 0.22);
    }

    juce::Random random { 1234 };
    std::array<double, 6> state {};
    double held = 0.0;
};
} // namespace

// The tail was reported as 0 while the output still decays for a few hundred milliseconds after the input stops
// (the 10 Hz high-pass, and some types' own release): hosts that stop a track on silence or end a bounce at the
// region's end cut it off. The slowest decays measured across the types, "Drive" and rates are these two.
TEST (ProcessorTail, CoversTheDecayTo120DecibelsBelowFullScale)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        std::initializer_list<std::pair<const char*, float>> settings;
    };
    const Case cases[] = {
        { "Type G, full drive, 96 kHz", 96000.0, { { "typeAbutton", 0.0f }, { "typeGbutton", 1.0f }, { "driveKnob", 1.5f } } },
        { "Type G, full drive, every gain at its top, 44.1 kHz", 44100.0,
          { { "typeAbutton", 0.0f }, { "typeGbutton", 1.0f }, { "driveKnob", 1.5f }, { "intrimKnob", 12.0f },
            { "outtrimKnob", 12.0f }, { "outPKnob", 1.5f }, { "LFKnob", 15.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor();
        setParameters (*processor, c.settings);
        processor->prepareToPlay (c.sampleRate, 512);

        HostAudio audio (2, 512);
        PinkNoise noise;
        const auto noiseBlocks = (int) c.sampleRate / 512;
        size_t lastAudible = 0, afterNoise = 0;
        for (int b = 0; b < 2 * noiseBlocks; ++b)
        {
            for (size_t i = 0; i < 512; ++i)
                audio.samples[0][i] = audio.samples[1][i] = b < noiseBlocks ? noise.next() : 0.0f;
            process (*processor, audio);

            for (size_t i = 0; i < 512; ++i, ++afterNoise)
                if (b >= noiseBlocks && std::max (std::abs (audio.samples[0][i]), std::abs (audio.samples[1][i])) > 1.0e-6f)
                    lastAudible = afterNoise + 1;
            if (b < noiseBlocks)
                afterNoise = 0;
        }

        const auto decaySeconds = (double) lastAudible / c.sampleRate;
        EXPECT_GT (decaySeconds, 0.2); // the case still decays slowly
        EXPECT_LT (decaySeconds, processor->getTailLengthSeconds());
    }
}
