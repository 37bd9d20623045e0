#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Decibels of the output level against the input level raised to 3.12, from the levels a block measured. */
double barMeterDecibels (const CorvidAudioProcessor& processor)
{
    const auto in = (double) processor.barMeterInputLevel;
    if (in == 0.0)
        return 0.0;

    const auto ratio = (double) processor.barMeterOutputLevel / std::pow (in, 3.12);
    return ratio > 0.0 ? std::max (20.0 * std::log10 (ratio), -100.0) : -100.0;
}

/** Checks the block just run, which read above 0 dB: the published value moved from `published` one step toward
    the target the block's levels give, on a ramp as long as the target moved from `previousTarget`, and the target
    was kept. Returns the ramp's length. */
int expectOneStepTowardTheTarget (const CorvidAudioProcessor& processor, float published, float previousTarget)
{
    const auto decibels = barMeterDecibels (processor);
    EXPECT_GT (decibels, 0.0);
    const auto target = juce::jlimit (0.0f, 1.0f, (float) std::pow (decibels / 100.0, (double) processor.barMeterExponent));
    const auto rampLength = (int) std::floor ((double) (std::abs (target - previousTarget) * 0.0097f + 0.0003f) * sampleRate);

    EXPECT_NEAR (processor.barMeterValue.load(), published + (target - published) / (float) rampLength, 1.0e-6f);
    EXPECT_FLOAT_EQ (processor.barMeterTarget, target);
    return rampLength;
}

/** A processor that has run long enough on a steady tone for the levels of one block to equal the next's:
    750 Hz fits 64 samples, so each block holds whole periods. */
struct SteadyTone
{
    explicit SteadyTone (std::initializer_list<std::pair<const char*, float>> settings, float toneAmplitude)
        : amplitude (toneAmplitude)
    {
        setParameters (*processor, settings);
        processor->prepareToPlay (sampleRate, blockSize);
        run (40);
    }

    void run (int blocks) { processSineBlocks (*processor, audio, blocks, amplitude, 750.0, sampleRate, phase); }

    std::unique_ptr<CorvidAudioProcessor> processor = makeProcessor();
    HostAudio audio { 2, blockSize };
    float amplitude;
    int phase = 0;
};
} // namespace

TEST (ProcessorBarMeter, EachBlockCoversOneStepOfTheWayLeftFromThePublishedValue)
{
    // The ramp is as long as the target moved: 14 steps at 48 kHz when it stays, 60 when it moves by 0.1.
    const std::pair<float, int> cases[] = { { 0.0f, 14 }, { 0.1f, 60 } };

    for (const auto& [targetMove, steps] : cases)
    {
        SCOPED_TRACE (targetMove);
        SteadyTone tone ({}, 0.3f);
        auto& processor = *tone.processor;
        const auto previousTarget = processor.barMeterTarget - targetMove;
        processor.barMeterTarget = previousTarget;

        // The smoother's own value differs from the published one: the step starts from what the editor shows.
        processor.barMeterSmoother.setCurrentAndTargetValue (0.9f);
        processor.barMeterValue = 0.3f;
        tone.run (1);

        EXPECT_EQ (expectOneStepTowardTheTarget (processor, 0.3f, previousTarget), steps);
    }
}

TEST (ProcessorBarMeter, BelowZeroDecibelsHeadsForRestOnTheRampItHasAndKeepsAUsableTarget)
{
    // A loud input: the output level falls below the input level raised to 3.12.
    SteadyTone tone ({ { "driveKnob", 1.5f }, { "intrimKnob", 12.0f } }, 0.9f);
    auto& processor = *tone.processor;
    ASSERT_LT (barMeterDecibels (processor), 0.0);

    processor.barMeterTarget = 0.4f;
    processor.barMeterSmoother.reset (10);
    processor.barMeterSmoother.setCurrentAndTargetValue (0.5f);
    processor.barMeterValue = 0.2f;
    tone.run (1);

    ASSERT_LT (barMeterDecibels (processor), 0.0);
    EXPECT_FLOAT_EQ (processor.barMeterValue.load(), 0.55f); // one step of ten from the smoother's value toward 1
    EXPECT_TRUE (std::isfinite (processor.barMeterTarget));
    const auto keptTarget = processor.barMeterTarget;

    // The next block that reads above 0 dB, a quiet one, ramps from that target like any other.
    tone.amplitude = 0.001f;
    processor.barMeterValue = 0.3f;
    tone.run (1);

    expectOneStepTowardTheTarget (processor, 0.3f, keptTarget);
}

// After a first preparation in large blocks or at high rates the pre-roll is too short for the bar to glide from 0
// to rest: it stayed part-lit until audio ran (0.75 at 44.1 kHz in blocks of 4096, 0.444 at 96 kHz in 2048).
TEST (ProcessorBarMeter, RestsAfterAFirstPreparationAtAnyRateAndBlockSize)
{
    const std::pair<double, int> preparations[] = { { 44100.0, 4096 }, { 96000.0, 2048 }, { 192000.0, 8192 }, { 48000.0, 512 } };

    for (const auto& [rate, blockSize] : preparations)
    {
        auto processor = makeProcessor();
        processor->prepareToPlay (rate, blockSize);
        EXPECT_EQ (processor->barMeterValue.load(), 1.0f) << rate << " Hz, blocks of " << blockSize;
    }
}
