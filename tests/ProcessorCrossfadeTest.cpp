#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 96000.0;

using Settings = std::initializer_list<std::pair<const char*, float>>;

/** Two processors given the same settings and the same audio, whose networks pass their input through: when one
    of them changes type, the only difference between their outputs is the cross-fade. Automatic gain is off, so
    the type's level offset does not move the output either, and the gains around the networks are 1. */
struct TwinProcessors
{
    /** Settled: the fade-in after preparation and the equaliser's glide are over. */
    explicit TwinProcessors (Settings settings)
    {
        for (auto* processor : { changed.get(), unchanged.get() })
        {
            makeTypeModelsTransparent (*processor);
            setParameters (*processor, { { "AGButton", 0.0f }, { "driveKnob", 1.0f }, { "outPKnob", 0.5f } });
            setParameters (*processor, settings);
            processor->prepareToPlay (sampleRate, blockSize);
            processSilence (*processor, 2, blockSize, (int) (0.6 * sampleRate) / blockSize); // the equaliser's glide
        }
        run();
    }

    /** One block of a 3 kHz tone through both. */
    void run()
    {
        changedAudio.fillWithSine (0.5f, 3000.0, sampleRate, phase);
        for (size_t ch = 0; ch < 2; ++ch)
            std::copy (changedAudio.samples[ch].begin(), changedAudio.samples[ch].end(), unchangedAudio.samples[ch].begin());
        process (*changed, changedAudio);
        process (*unchanged, unchangedAudio);
    }

    std::unique_ptr<CorvidAudioProcessor> changed = makeProcessor(), unchanged = makeProcessor();
    HostAudio changedAudio { 2, blockSize }, unchangedAudio { 2, blockSize };
    int phase = 0;
};

/** The gain a block fade step gives sample i of a block: constant, or a linear ramp over the block. */
struct FadeStep
{
    float start, end;
    bool ramp;

    float gainAt (int i) const noexcept { return ramp ? start + (float) i * (end - start) / (float) blockSize : start; }
};

// Countdown 8 to 1: two blocks fading out, the silent swap block, five blocks fading in; then untouched.
const FadeStep blockFade[] = {
    { 0.25f, 0.25f, false }, { 0.0669873f, 0.0669873f, false }, { 0.0f, 0.0f, false },   { 0.0f, 0.0669873f, true },
    { 0.25f, 0.25f, false }, { 0.5f, 0.5f, false },             { 0.75f, 0.75f, false }, { 0.9330127f, 1.0f, true },
    { 1.0f, 1.0f, false },
};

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

TEST (ProcessorCrossfade, BlockFadeGainsReachTheAudio)
{
    struct Case
    {
        const char* name;
        Settings before;
        Settings change;
        int sampleFadeBlocks; // blocks before the block fade starts, which this test does not look into
        char typeAfter;
    };
    const Case cases[] = {
        { "Type A to Type C", {}, { { "typeAbutton", 0.0f }, { "typeCbutton", 1.0f } }, 1, 'C' },
        { "Type B and D, then D off", { { "typeAbutton", 0.0f }, { "typeBbutton", 1.0f }, { "typeDbutton", 1.0f } },
          { { "typeDbutton", 0.0f } }, 1, 'B' },
        { "a first type after a preparation with none", { { "typeAbutton", 0.0f } }, { { "typeEbutton", 1.0f } }, 0, 'E' },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TwinProcessors twins (c.before);
        setParameters (*twins.changed, c.change);

        for (int b = 0; b < c.sampleFadeBlocks; ++b)
            twins.run();

        for (size_t step = 0; step < std::size (blockFade); ++step)
        {
            twins.run();
            float worst = 0.0f;
            for (size_t ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    worst = std::max (worst, std::abs (twins.changedAudio.samples[ch][(size_t) i]
                                                       - blockFade[step].gainAt (i) * twins.unchangedAudio.samples[ch][(size_t) i]));

            // The 5 Hz high-pass of the block after the swap leaves a trace of up to about 5e-4 on this tone of 0.5;
            // a wrong gain or a constant in place of a ramp is off by 1e-2 or more.
            EXPECT_LE (worst, 2.0e-3f) << "block fade step " << step;
        }

        EXPECT_EQ (twins.changed->currentModels[0], typeSlot (*twins.changed, c.typeAfter));
        EXPECT_EQ (twins.changed->currentModels[1], &twins.changed->modelBanks[1][(size_t) (ModelBank::firstTypeSlot + (c.typeAfter - 'A'))]);
        EXPECT_TRUE (twins.changed->modelActive);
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
