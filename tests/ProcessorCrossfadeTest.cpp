#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 96000.0;

using Settings = std::initializer_list<std::pair<const char*, float>>;

/** Two processors given the same settings and the same tone, whose networks pass their input through: when one
    of them changes type, the only difference between their outputs is the cross-fade. Automatic gain is off, so
    the type's level offset does not move the output either, and the gains around the networks are 1. */
struct TwinProcessors
{
    /** Settled: the fade-in after preparation and the equaliser's glide are over. */
    TwinProcessors (Settings settings, double rate, int samplesPerBlock, double toneFrequency)
        : sampleRate (rate), frequency (toneFrequency), changedAudio (2, samplesPerBlock), unchangedAudio (2, samplesPerBlock)
    {
        for (auto* processor : { changed.get(), unchanged.get() })
        {
            makeTypeModelsTransparent (*processor);
            setParameters (*processor, { { "AGButton", 0.0f }, { "driveKnob", 1.0f }, { "outPKnob", 0.5f } });
            setParameters (*processor, settings);
            processor->prepareToPlay (sampleRate, samplesPerBlock);
            processSilence (*processor, 2, samplesPerBlock, (int) (0.6 * sampleRate) / samplesPerBlock); // the equaliser's glide
        }
        run();
    }

    /** One block of the tone through both; channel 0 of each output is kept. */
    void run()
    {
        changedAudio.fillWithSine (0.5f, frequency, sampleRate, phase);
        unchangedAudio.samples = changedAudio.samples;
        process (*changed, changedAudio);
        process (*unchanged, unchangedAudio);
        changedOutput.insert (changedOutput.end(), changedAudio.samples[0].begin(), changedAudio.samples[0].end());
        unchangedOutput.insert (unchangedOutput.end(), unchangedAudio.samples[0].begin(), unchangedAudio.samples[0].end());
    }

    double sampleRate, frequency;
    std::unique_ptr<CorvidAudioProcessor> changed = makeProcessor(), unchanged = makeProcessor();
    HostAudio changedAudio, unchangedAudio;
    std::vector<float> changedOutput, unchangedOutput;
    int phase = 0;
};

/** The gain of a type change on the sample k samples after the block of the change starts, in blocks of n: the
    first untouchedBlocks blocks (the first 512 samples) untouched; a raised cosine from 1 to 0 over two blocks; a
    silent block; a raised cosine from 0 to 1 over five blocks; then untouched. Each block's last sample reaches
    the value at the block's end. */
double typeChangeGain (size_t k, int n, int untouchedBlocks)
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto block = (int) (k / (size_t) n) - untouchedBlocks;
    const auto progress = (double) (k % (size_t) n + 1) / (double) n;

    if (block < 0)
        return 1.0;
    if (block < 2)
        return 0.5 * (1.0 + std::cos (pi * (block + progress) / 2.0));
    if (block == 2)
        return 0.0;
    if (block < 8)
        return 0.5 * (1.0 - std::cos (pi * (block - 3 + progress) / 5.0));
    return 1.0;
}

std::array<double, 5> highPassAt (double frequency)
{
    const auto coefficients = SharedCoefficientFilter::Coefficients::makeHighPass (sampleRate, frequency);
    std::array<double, 5> values {};
    std::copy_n (coefficients->coefficients.begin(), values.size(), values.begin());
    return values;
}

std::array<double, 5> highPassOf (const CorvidAudioProcessor& processor)
{
    std::array<double, 5> values {};
    std::copy_n (processor.highPassFilter.state->coefficients.begin(), values.size(), values.begin());
    return values;
}

const LstmModelSlot* typeSlot (const CorvidAudioProcessor& processor, char type)
{
    return &processor.modelBanks[0][(size_t) (ModelBank::firstTypeSlot + (type - 'A'))];
}
} // namespace

// The fade used to change its gain once per block (0.25, 0.067, silence, 0.067 ... 0.75, then a ramp to 1): a
// step at every block boundary. It now moves sample by sample.
TEST (ProcessorCrossfade, ATypeChangeFadesSampleBySampleAlongRaisedCosines)
{
    struct Case
    {
        const char* name;
        Settings before;
        Settings change;
        int untouchedBlocks; // a first type after a preparation with none fades out at once
        char typeAfter;
        int blockSize;
    };
    const Case cases[] = {
        { "Type A to Type C", {}, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } }, 1, 'C', 512 },
        { "Type B and D, then D off", { { "typeAbutton", 0.0f }, { "typeBbutton", 1.0f }, { "typeDbutton", 1.0f } },
          { { "typeDbutton", 0.0f } }, 1, 'B', 512 },
        { "a first type after a preparation with none", { { "typeAbutton", 0.0f } }, { { "typeEbutton", 1.0f } }, 0, 'E', 512 },
        { "Type A to Type C in blocks of 128", {}, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } }, 4, 'C', 128 },
        { "Type A to Type C in blocks of 2048", {}, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } }, 1, 'C', 2048 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TwinProcessors twins (c.before, sampleRate, c.blockSize, 3000.0);
        setParameters (*twins.changed, c.change);

        const auto start = twins.changedOutput.size();
        for (int b = 0; b < c.untouchedBlocks + 9; ++b)
            twins.run();

        // The 5 Hz high-pass of the block after the swap leaves a trace of up to about 5e-4 on this tone of 0.5;
        // a gain a block late, or one that steps at a block's start, is off by 1e-2 or more.
        double worst = 0.0;
        for (auto k = start; k < twins.changedOutput.size(); ++k)
            worst = std::max (worst, std::abs (twins.changedOutput[k]
                                               - typeChangeGain (k - start, c.blockSize, c.untouchedBlocks) * twins.unchangedOutput[k]));
        EXPECT_LE (worst, 2.0e-3);

        EXPECT_EQ (twins.changed->currentModels[0], typeSlot (*twins.changed, c.typeAfter));
        EXPECT_EQ (twins.changed->currentModels[1], &twins.changed->modelBanks[1][(size_t) (ModelBank::firstTypeSlot + (c.typeAfter - 'A'))]);
        EXPECT_TRUE (twins.changed->modelActive);
    }
}

// What a listener hears as a click: during a change no sample may step further from the last than the same fade
// along raised cosines gives (the old fade stepped 77 times the tone's own step at 100 Hz).
TEST (ProcessorCrossfade, ATypeChangeStepsNoFurtherThanARaisedCosineFade)
{
    for (const auto frequency : { 100.0, 1000.0 })
        for (const auto samplesPerBlock : { 32, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (frequency) + " Hz in blocks of " + juce::String (samplesPerBlock));
            TwinProcessors twins ({}, 48000.0, samplesPerBlock, frequency);
            setParameters (*twins.changed, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } });

            const auto start = twins.changedOutput.size();
            const auto untouchedBlocks = (512 + samplesPerBlock - 1) / samplesPerBlock;
            for (int b = 0; b < untouchedBlocks + 9; ++b)
                twins.run();

            auto reference = twins.unchangedOutput;
            for (auto k = start; k < reference.size(); ++k)
                reference[k] = (float) (typeChangeGain (k - start, samplesPerBlock, untouchedBlocks) * reference[k]);

            EXPECT_LE (largestStep (twins.changedOutput, start, twins.changedOutput.size()), 1.01f * largestStep (reference, start, reference.size()));
        }
}

// A change in the middle of a fade restarts it: it holds the level the fade had reached, then fades out from there.
TEST (ProcessorCrossfade, AChangeDuringAFadeGoesOnFromTheLevelItHadReached)
{
    for (const auto blocksIntoTheFirstChange : { 2, 6 }) // fading out, fading in
    {
        SCOPED_TRACE (blocksIntoTheFirstChange);
        TwinProcessors twins ({}, 48000.0, 512, 1000.0);
        const auto start = twins.changedOutput.size();

        setParameters (*twins.changed, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } });
        for (int b = 0; b < blocksIntoTheFirstChange; ++b)
            twins.run();
        ASSERT_GT (twins.changed->crossfadeCountdown.load(), 0);

        setParameters (*twins.changed, { { "typeCbutton", 0.0f }, { "typeEbutton", 1.0f } });
        for (int b = 0; b < 10; ++b)
            twins.run();

        EXPECT_EQ (twins.changed->currentModels[0], typeSlot (*twins.changed, 'E'));
        EXPECT_LE (largestStep (twins.changedOutput, start, twins.changedOutput.size()), 1.01f * largestStep (twins.unchangedOutput, start, twins.unchangedOutput.size()));
    }
}

TEST (ProcessorCrossfade, HighPassDropsTo5HzForTheBlockAfterTheSwap)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (sampleRate, blockSize);
    processSilence (*processor, 2, blockSize, 3);
    setParameters (*processor, { { "typeAbutton", 0.0f }, { "typeGbutton", 1.0f } });

    // The sample fade, countdown 8 and 7, the swap block, then the fade-in and after.
    const float cornerAfterBlock[] = { 10.0f, 10.0f, 10.0f, 5.0f, 10.0f, 10.0f, 10.0f };
    for (size_t b = 0; b < std::size (cornerAfterBlock); ++b)
    {
        const auto countdownBefore = processor->crossfadeCountdown.load();
        processSilence (*processor, 2, blockSize, 1);
        EXPECT_EQ (highPassOf (*processor), highPassAt (cornerAfterBlock[b])) << "block " << b << ", countdown " << countdownBefore;
    }
}

TEST (ProcessorCrossfade, ATypeChangedWhilePowerIsOffIsTakenUpWhenPowerReturns)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, blockSize);
    processSilence (*processor, 2, blockSize, 4);

    setParameters (*processor, { { "powerButton", 0.0f }, { "typeAbutton", 0.0f }, { "typeFbutton", 1.0f } });
    processSilence (*processor, 2, blockSize, 3);
    EXPECT_EQ (processor->crossfadeCountdown.load(), 0);
    EXPECT_FALSE (processor->sampleFadeActive);
    EXPECT_EQ (processor->nextModels[0], typeSlot (*processor, 'A'));
    EXPECT_EQ (processor->currentModels[0], typeSlot (*processor, 'A'));

    setParameter (*processor, "powerButton", 1.0f);
    processSilence (*processor, 2, blockSize, 1); // the sample fade
    EXPECT_EQ (processor->crossfadeCountdown.load(), 8);
    EXPECT_EQ (processor->nextModels[0], typeSlot (*processor, 'F'));

    processSilence (*processor, 2, blockSize, 3); // countdown 8, 7 and the swap
    EXPECT_EQ (processor->currentModels[0], typeSlot (*processor, 'F'));
    EXPECT_EQ (processor->crossfadeCountdown.load(), 5);
}
