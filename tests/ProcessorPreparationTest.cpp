#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
/** Counts the calls the silent pre-roll makes. */
struct CountingProcessor : CorvidAudioProcessor
{
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++calls;
        CorvidAudioProcessor::processBlock (buffer, midi);
    }

    int calls = 0;
};
} // namespace

TEST (ProcessorPreparation, OversamplesUpTo48kHzAndReportsItsLatency)
{
    const std::pair<double, bool> cases[] = { { 44100.0, true }, { 48000.0, true }, { 48000.5, false }, { 88200.0, false }, { 96000.0, false } };

    for (const auto& [sampleRate, oversampled] : cases)
    {
        auto processor = makeProcessor();
        processor->prepareToPlay (sampleRate, 512);

        EXPECT_EQ (processor->oversamplingOrder, oversampled ? 1 : 0) << sampleRate;
        EXPECT_EQ (processor->getLatencySamples() > 0, oversampled) << sampleRate;
        EXPECT_TRUE (processor->isPrepared);
    }
}

TEST (ProcessorPreparation, MovingTo96kHzRebuildsWithoutOversampling)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    ASSERT_GT (processor->getLatencySamples(), 0);

    processor->prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_EQ (processor->wetOversampler->getLatencyInSamples(), 0.0f);
}

TEST (ProcessorPreparation, PreRollRunsAtLeast5000SilentSamples)
{
    const std::pair<int, int> cases[] = { { 512, 10 }, { 1024, 5 }, { 2048, 3 }, { 5000, 1 }, { 8192, 1 } };

    for (const auto& [blockSize, expectedCalls] : cases)
    {
        auto processor = std::make_unique<CountingProcessor>();
        processor->prepareToPlay (48000.0, blockSize);
        EXPECT_EQ (processor->calls, expectedCalls) << blockSize;
    }
}

TEST (ProcessorPreparation, HistoriesCover300Milliseconds)
{
    const std::tuple<double, int, size_t> cases[] = { { 44100.0, 512, 25 }, { 48000.0, 512, 28 }, { 48000.0, 128, 112 },
                                                      { 44100.0, 2048, 6 },  { 48000.0, 4096, 3 }, { 44100.0, 16384, 1 } };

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

    EXPECT_EQ (processor->currentModels[0], &processor->modelBanks[0][41]);
    EXPECT_EQ (processor->currentModels[1], &processor->modelBanks[1][41]);
    EXPECT_TRUE (processor->modelActive);
    EXPECT_FALSE (processor->modelIsConditioned);
    EXPECT_EQ (processor->crossfadeCountdown.load(), 3);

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

    EXPECT_FALSE (processor->modelActive);
    EXPECT_EQ (processor->currentModels[0], nullptr);

    HostAudio audio (2, 512);
    int phase = 0;
    EXPECT_TRUE (processSineBlocks (*processor, audio, 1, 0.5f, 440.0, 48000.0, phase));
}

TEST (ProcessorPreparation, ReleaseStopsProcessingAndRestsTheBarMeter)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    processor->releaseResources();

    EXPECT_FALSE (processor->isPrepared);
    EXPECT_EQ (processor->barMeterValue.load(), 1.0f);

    HostAudio audio (2, 64);
    audio.samples[0][3] = 0.25f;
    const auto before = audio.samples;
    processor->meterLeft.level = 0.5f;
    process (*processor, audio);

    EXPECT_EQ (audio.samples, before);
    EXPECT_EQ (processor->meterLeft.level.load(), 0.5f);
    EXPECT_EQ (processor->barMeterValue.load(), 1.0f);
}
