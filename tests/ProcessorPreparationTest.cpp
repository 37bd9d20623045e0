/*
 * These tests cover how the processor prepares and releases. They check which sample rates get
 * oversampling and report latency, how many silent pre-roll blocks run, and how long the level
 * histories are. They also check which model slots are chosen, what a release clears or keeps, and
 * that unusable rate or block-size pairs are ignored. Each case builds a fresh processor, sets
 * parameters before prepareToPlay, then reads its public members. CountingProcessor forwards every
 * processBlock call unchanged, so the pre-roll that prepareToPlay runs can be counted.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
/** Counts the calls the silent pre-roll makes. */
struct CountingProcessor : CorvidAudioProcessor
{
    // Counts the call, then forwards it, so processing behaves exactly as in the base class; calls
    // made inside prepareToPlay are counted too.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++calls;
        CorvidAudioProcessor::processBlock (buffer, midi);
    }

    // Starts at zero for each instance, so every case needs a new processor to get its own count.
    int calls = 0;
};
} // namespace

TEST (ProcessorPreparation, OversamplesUpTo48kHzAndReportsItsLatency)
{
    // Rates up to and including 48000 Hz are oversampled; 48000.5 shows the bound is exact, not
    // rounded.
    const std::pair<double, bool> cases[] = { { 8000.0, true },    { 44100.0, true },  { 48000.0, true },
                                              { 48000.5, false }, { 88200.0, false }, { 96000.0, false } };

    for (const auto& [sampleRate, oversampled] : cases)
    {
        // A new processor per case keeps one preparation's oversampler and latency from leaking
        // into the next.
        auto processor = makeProcessor();
        processor->prepareToPlay (sampleRate, 512);

        EXPECT_EQ (processor->oversamplingOrder, oversampled ? 1 : 0) << sampleRate;
        // Latency is positive exactly when oversampling is on; without it the reported latency is
        // zero.
        EXPECT_EQ (processor->getLatencySamples() > 0, oversampled) << sampleRate;
        EXPECT_TRUE (processor->isPrepared);
    }
}

TEST (ProcessorPreparation, MovingTo96kHzRebuildsWithoutOversampling)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    ASSERT_GT (processor->getLatencySamples(), 0);

    // A second preparation at a higher rate must rebuild: the oversampler's own latency drops to
    // zero, not just the reported value.
    processor->prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_EQ (processor->wetOversampler->getLatencyInSamples(), 0.0f);
}

TEST (ProcessorPreparation, PreRollRunsAtLeast5000SilentSamples)
{
    // The expected count is 5000 / blockSize rounded up: 512 gives 9.77, so 10 calls; 2048 gives
    // 2.44, so 3; any block of at least 5000 needs one.
    const std::pair<int, int> cases[] = { { 512, 10 }, { 1024, 5 }, { 2048, 3 }, { 5000, 1 }, { 8192, 1 } };

    for (const auto& [blockSize, expectedCalls] : cases)
    {
        auto processor = std::make_unique<CountingProcessor>();
        processor->prepareToPlay (48000.0, blockSize);
        EXPECT_EQ (processor->calls, expectedCalls) << blockSize;
    }
}

TEST (ProcessorPreparation, HistoriesCover300MillisecondsOfAudioAtAnyBlockSize)
{
    // The length is 0.3 × rate whatever the block size: 44100 gives 13230, 48000 gives 14400,
    // 96000 gives 28800; even blocks of 1 or 16384 samples do not change it.
    const std::tuple<double, int, size_t> cases[] = { { 44100.0, 512, 13230 },   { 48000.0, 512, 14400 }, { 48000.0, 1, 14400 },
                                                      { 48000.0, 4096, 14400 }, { 96000.0, 64, 28800 }, { 44100.0, 16384, 13230 } };

    for (const auto& [sampleRate, blockSize, length] : cases)
    {
        auto processor = makeProcessor();
        processor->prepareToPlay (sampleRate, blockSize);
        for (const auto& history : processor->levelHistories)
            EXPECT_EQ (history.values.size(), length) << sampleRate << "/" << blockSize;
    }
}

TEST (ProcessorPreparation, ChoosesTheFirstTypeThatIsOn)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);

    // With default settings, slot 41 is taken in both banks and the model stage is on.
    EXPECT_EQ (processor->currentModels[0], &processor->modelBanks[0][41]);
    EXPECT_EQ (processor->currentModels[1], &processor->modelBanks[1][41]);
    EXPECT_TRUE (processor->modelActive);
    EXPECT_FALSE (processor->modelIsConditioned);
    // A preparation leaves the crossfade countdown at 3.
    EXPECT_EQ (processor->crossfadeCountdown.load(), 3);

    // With A off and both C and F on, C's slot 43 wins because C is the first type that is on.
    setParameter (*processor, "typeAbutton", 0.0f);
    setParameter (*processor, "typeCbutton", 1.0f);
    setParameter (*processor, "typeFbutton", 1.0f);
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->currentModels[0], &processor->modelBanks[0][43]);
    EXPECT_EQ (processor->currentModels[1], &processor->modelBanks[1][43]);
}

TEST (ProcessorPreparation, NoTypeOnLeavesTheModelStageOff)
{
    auto processor = makeProcessor();
    setParameter (*processor, "typeAbutton", 0.0f);
    processor->prepareToPlay (48000.0, 512);

    // With every type off before the first preparation, there is no model to run and the current
    // slot stays null.
    EXPECT_FALSE (processor->modelActive);
    EXPECT_EQ (processor->currentModels[0], nullptr);

    HostAudio audio (2, 512);
    int phase = 0;
    // The chain must still process audio with no model stage.
    EXPECT_TRUE (processSineBlocks (*processor, audio, 1, 0.5f, 440.0, 48000.0, phase));
}

TEST (ProcessorPreparation, ReleaseStopsProcessingAndRestsTheBarMeter)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    // After release the processor reports itself unprepared, and the bar meter is back at its rest
    // value of 1.
    processor->releaseResources();

    EXPECT_FALSE (processor->isPrepared);
    EXPECT_EQ (processor->barMeterValue.load(), 1.0f);

    HostAudio audio (2, 64);
    // A non-zero sample makes an unchanged buffer mean untouched, not merely silent.
    audio.samples[0][3] = 0.25f;
    const auto before = audio.samples;
    // A meter level set by hand must survive, which shows that processing after release does not
    // update the meters.
    processor->meterLeft.level = 0.5f;
    process (*processor, audio);

    EXPECT_EQ (audio.samples, before);
    EXPECT_EQ (processor->meterLeft.level.load(), 0.5f);
    EXPECT_EQ (processor->barMeterValue.load(), 1.0f);
}

TEST (ProcessorPreparation, ReleaseClearsWhatRunsAndKeepsWhatWasChosen)
{
    auto processor = makeProcessor();
    setParameters (*processor, { { "sm2Button", 1.0f }, { "reduxKnob", 0.5f } });
    processor->prepareToPlay (48000.0, 128);
    HostAudio audio (2, 128);
    int phase = 0;
    // Forty blocks at 128 samples fill the filters, lo-fi reducers, auto-gain sums and histories,
    // so the release has running state to clear.
    processSineBlocks (*processor, audio, 40, 0.5f, 150.0, 48000.0, phase);
    setParameters (*processor, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } });
    processSineBlocks (*processor, audio, 1, 0.5f, 150.0, 48000.0, phase);
    ASSERT_TRUE (processor->sampleFadeActive); // 128 of its 512 samples done

    // These snapshots hold what a release must keep: the chosen pairs, counters and histories, and
    // the same oversampler object.
    const auto countdown = processor->crossfadeCountdown.load();
    const auto currentModels = processor->currentModels;
    const auto nextModels = processor->nextModels;
    const auto reducer = processor->lofiReducers[1];
    const auto autoGainSum = processor->autoGainInputSum;
    const auto autoGainBlocks = processor->autoGainBlockCount;
    const auto history = processor->levelHistories[2];
    const auto* oversampler = processor->wetOversampler.get();

    processor->releaseResources();

    EXPECT_FALSE (processor->isPrepared);
    EXPECT_EQ (processor->barMeterValue.load(), 1.0f);
    EXPECT_EQ (processor->barMeterSmoother.getTargetValue(), 1.0f);
    EXPECT_FALSE (processor->sampleFadeActive);
    EXPECT_EQ (processor->sampleFadePosition, 0);

    // Every equaliser band's two state vectors must be back to two zeros.
    for (const auto* band : { &processor->lowShelfFilter, &processor->midPeakFilter, &processor->highShelfFilter })
        for (const auto* state : { &band->state1, &band->state2 })
            EXPECT_EQ (*state, std::vector<float> (2, 0.0f));

    // The LSTM hidden and cell state of each current model is reset to its default value.
    for (const auto* slot : processor->currentModels)
    {
        EXPECT_EQ (slot->singleInputModel.lstm.hidden, decltype (slot->singleInputModel.lstm.hidden) {});
        EXPECT_EQ (slot->singleInputModel.lstm.cell, decltype (slot->singleInputModel.lstm.cell) {});
    }

    // A cleared filter answers silence with silence.
    juce::AudioBuffer<float> silence (2, 16);
    silence.clear();
    juce::dsp::AudioBlock<float> block (silence);
    processor->highPassFilter.process (block);
    processor->lowPassFilter.process (block);
    EXPECT_EQ (silence.getMagnitude (0, 16), 0.0f);
    for (auto& filter : processor->lofiLowPassFilters)
        EXPECT_EQ (filter.processSample (0.0f), 0.0f);

    // What was chosen and counted stays for the next preparation.
    EXPECT_EQ (processor->crossfadeCountdown.load(), countdown);
    EXPECT_EQ (processor->currentModels, currentModels);
    EXPECT_EQ (processor->nextModels, nextModels);
    EXPECT_EQ (processor->lofiReducers[1].counter, reducer.counter);
    EXPECT_EQ (processor->lofiReducers[1].lastIndex, reducer.lastIndex);
    EXPECT_EQ (processor->lofiReducers[1].heldSample, reducer.heldSample);
    EXPECT_EQ (processor->autoGainInputSum, autoGainSum);
    EXPECT_EQ (processor->autoGainBlockCount, autoGainBlocks);
    EXPECT_EQ (processor->levelHistories[2].values, history.values);
    EXPECT_EQ (processor->levelHistories[2].writeIndex, history.writeIndex);
    EXPECT_EQ (processor->wetOversampler.get(), oversampler);
}

TEST (ProcessorPreparation, APreparationWithEveryTypeOffKeepsThePreviousPair)
{
    // Both paths, preparing again directly and releasing first, must end the same way.
    for (const auto releaseFirst : { false, true })
    {
        SCOPED_TRACE (releaseFirst ? "after a release" : "prepared again");
        auto processor = makeProcessor();
        setParameters (*processor, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } });
        processor->prepareToPlay (48000.0, 512);

        // Turning C off leaves no type on, so the next preparation must keep the C pair instead of
        // dropping the model stage.
        setParameter (*processor, "typeCbutton", 0.0f);
        if (releaseFirst)
            processor->releaseResources();
        // A different rate and block size are used, to show the kept pair survives a real change
        // of preparation.
        processor->prepareToPlay (44100.0, 256);

        const auto* slotC = &processor->modelBanks[0][43];
        EXPECT_EQ (processor->currentModels[0], slotC);
        EXPECT_EQ (processor->currentModels[1], &processor->modelBanks[1][43]);
        EXPECT_EQ (processor->nextModels[0], slotC);
        EXPECT_TRUE (processor->modelActive);
        EXPECT_EQ (processor->crossfadeCountdown.load(), 3);

        // And the pair keeps shaping the audio.
        HostAudio audio (2, 256);
        int phase = 0;
        processSineBlocks (*processor, audio, 4, 0.5f, 440.0, 44100.0, phase);
        EXPECT_EQ (processor->currentModels[0], slotC);
        // A non-default hidden state shows the kept network actually processed the audio.
        EXPECT_NE (slotC->singleInputModel.lstm.hidden, decltype (slotC->singleInputModel.lstm.hidden) {});
    }
}

TEST (ProcessorPreparation, RunsAt192kHzWithoutOversampling)
{
    auto processor = makeProcessor();
    setParameters (*processor, { { "smButton", 1.0f }, { "sm2Button", 1.0f }, { "MFKnob", 6.0f } });
    processor->prepareToPlay (192000.0, 512);

    EXPECT_EQ (processor->oversamplingOrder, 0);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    // 0.3 × 192000 = 57600.
    EXPECT_EQ (processor->levelHistories[2].values.size(), 57600u); // 300 ms

    HostAudio audio (2, 512);
    int phase = 0;
    // 200 blocks of 512 samples at 192 kHz come to about 0.53 s, long enough for the equaliser
    // glide to finish.
    EXPECT_TRUE (processSineBlocks (*processor, audio, 200, 0.5f, 1000.0, 192000.0, phase));
    // A peak above 0.05 shows the chain still passes signal at this rate.
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (audio.samples[0].data(), 512), 0.05f);
    EXPECT_FLOAT_EQ (processor->midPeakFilter.gain, std::pow (10.0f, 6.0f / 20.0f)); // the 0.5 s glide is over
}

TEST (ProcessorPreparation, IgnoresPreparationsWithoutAUsableRateOrBlockSize)
{
    // Each entry is unusable: a block size of zero or less, a rate that is zero, negative, NaN,
    // infinite or huge, or a rate below 8000 Hz.
    const std::pair<double, int> badPreparations[] = {
        { 48000.0, 0 }, { 48000.0, -512 }, { 0.0, 512 }, { -44100.0, 512 },
        { std::numeric_limits<double>::quiet_NaN(), 512 }, { std::numeric_limits<double>::infinity(), 512 },
        { 1.0e12, 512 },
        // Below 8 kHz, where the high-passes gave NaN at a few hertz and at denormal rates.
        { 7999.0, 512 }, { 10.0, 512 }, { 5.0, 512 }, { 1.0e-310, 512 },
    };

    for (const auto& [sampleRate, blockSize] : badPreparations)
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + juce::String (blockSize) + " samples");

        // A processor that was never prepared stays unprepared, and no pre-roll runs.
        auto unprepared = std::make_unique<CountingProcessor>();
        unprepared->prepareToPlay (sampleRate, blockSize);
        EXPECT_FALSE (unprepared->isPrepared);
        EXPECT_EQ (unprepared->calls, 0);

        // A processor already prepared at 48 kHz and run for four blocks is the one whose state
        // must survive the bad preparation.
        auto prepared = std::make_unique<CountingProcessor>();
        prepared->prepareToPlay (48000.0, 256);
        HostAudio audio (2, 256);
        int phase = 0;
        processSineBlocks (*prepared, audio, 4, 0.5f, 440.0, 48000.0, phase);
        const auto latency = prepared->getLatencySamples();
        const auto* oversampler = prepared->wetOversampler.get();
        const auto calls = prepared->calls;

        prepared->prepareToPlay (sampleRate, blockSize);
        EXPECT_TRUE (prepared->isPrepared);
        // No new pre-roll, the same latency and oversampler, and a history still 0.3 × 48000 =
        // 14400 long mean nothing was rebuilt.
        EXPECT_EQ (prepared->calls, calls);
        EXPECT_EQ (prepared->getLatencySamples(), latency);
        EXPECT_EQ (prepared->wetOversampler.get(), oversampler);
        EXPECT_EQ (prepared->levelHistories[2].values.size(), 14400u);
        // Four blocks ran the countdown down to 0; a rejected preparation does not reset it to 3.
        EXPECT_EQ (prepared->crossfadeCountdown.load(), 0);

        // Audio goes on as the last good preparation set it up.
        EXPECT_TRUE (processSineBlocks (*prepared, audio, 4, 0.5f, 440.0, 48000.0, phase));
    }
}

TEST (ProcessorPreparation, BlocksRunAtTheRateOfTheLastPreparation)
{
    auto processor = makeProcessor();
    setParameters (*processor, { { "sm2Button", 1.0f }, { "reduxKnob", 0.5f } });

    // A host whose own record of the rate disagrees, and a rejected preparation afterwards.
    processor->setRateAndBufferSizeDetails (44100.0, 512);
    // The rate passed to prepareToPlay wins over the host's record of 44100, and the 0 Hz call
    // after it is rejected.
    processor->prepareToPlay (96000.0, 512);
    processor->prepareToPlay (0.0, 512);

    HostAudio audio (2, 512);
    int phase = 0;
    processSineBlocks (*processor, audio, 2, 0.5f, 440.0, 96000.0, phase);

    // "Lo-Fi" 0.5 at 96 kHz: a hold rate of 49000 Hz and a low-pass at 16333 Hz.
    EXPECT_EQ (processor->lofiReducers[0].sampleRate, 96000.0);
    // (96000 − 2000) × 0.5 + 2000 = 49000; the low-pass sits at about a third of that, 16333 Hz.
    EXPECT_EQ (processor->lofiReducers[0].targetRate, 49000.0);
    const auto t = std::tan (16333.0f * 3.1415927f / 96000.0f);
    // For a one-pole low-pass from the tangent of the cutoff, the first raw coefficient is t / (t
    // + 1).
    EXPECT_FLOAT_EQ (processor->lofiLowPassFilters[0].coefficients->getRawCoefficients()[0], t / (t + 1.0f));

    // The 10 Hz high-pass must hold the coefficients built for 96 kHz, compared exactly one by
    // one.
    const auto highPass = SharedCoefficientFilter::Coefficients::makeHighPass (96000.0, 10.0);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (processor->highPassFilter.state->coefficients[(int) i], highPass->coefficients[(int) i]) << i;

    // The equaliser glides over half a second of this rate: 48000 steps.
    processSilence (*processor, 2, 512, 100);
    const auto start = processor->midGainSmoother.getCurrentValue();
    setParameter (*processor, "MFKnob", 12.0f);
    processSilence (*processor, 2, 512, 1);
    const auto target = std::pow (10.0f, 12.0f / 20.0f);
    // The glide is linear over 0.5 s × 96000 = 48000 steps, so one 512-sample block covers
    // 512/48000 of the distance to the 12 dB gain.
    EXPECT_NEAR (processor->midGainSmoother.getCurrentValue(), start + (target - start) * 512.0f / 48000.0f, 1.0e-4f);
}
