/*
 * These tests check the processor shell without preparing it. They cover which bus layouts it
 * accepts, the buses it declares, its name, program stubs and MIDI flags, the resting values of
 * its displays, and that an unprepared processBlock leaves audio untouched. Each test allocates
 * the processor on the heap.
 */
#include "processor/CorvidAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// One bus layout to try, with a label for failure messages and the expected answer.
struct BusCase
{
    const char* name;
    std::optional<Set> input, output; // nullopt: no such bus
    bool supported;
};

// Adds a bus only when the case has one, so a missing side yields a layout with no buses there.
juce::AudioProcessor::BusesLayout layoutOf (const BusCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    if (c.input)
        layout.inputBuses.add (*c.input);
    if (c.output)
        layout.outputBuses.add (*c.output);
    return layout;
}
} // namespace

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoBuses)
{
    // Only layouts whose input and output both exist and are the same mono or stereo set are
    // accepted; two discrete channels are refused even though the count matches.
    const BusCase cases[] = {
        { "mono/mono", Set::mono(), Set::mono(), true },
        { "stereo/stereo", Set::stereo(), Set::stereo(), true },
        { "mono/stereo", Set::mono(), Set::stereo(), false },
        { "stereo/mono", Set::stereo(), Set::mono(), false },
        { "no input, mono out", std::nullopt, Set::mono(), false },
        { "no input, stereo out", std::nullopt, Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "two channels that are not left and right", Set::stereo(), Set::discreteChannels (2), false },
        { "no output bus", Set::stereo(), std::nullopt, false },
    };

    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c)), c.supported) << c.name;
}

TEST (ProcessorShell, DeclaresStereoBusesNamedInputAndOutput)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorShell, ReportsItsIdentityAndProgramStubs)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;

    EXPECT_EQ (processor.getName(), "Carvelle");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    // Program changes and renames are ignored: the single program stays current and keeps its
    // empty name.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // No bypass parameter is exposed.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

// The bar's value used to be 0 here: a fully lit bar before any audio ran.
TEST (ProcessorShell, DisplayValuesRestBeforePreparation)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;

    // Before any preparation the bar rests at 1, and both meters' levels are 0.
    EXPECT_EQ (processor.barMeterValue.load(), 1.0f);
    for (auto* meter : { &processor.meterLeft, &processor.meterRight })
    {
        EXPECT_EQ (meter->auxLevel.load(), 0.0f);
        EXPECT_EQ (meter->level.load(), 0.0f);
    }
}

TEST (ProcessorShell, UnpreparedProcessorLeavesAudioUntouched)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, (float) (i - 32) / 32.0f + (float) ch);
    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;

    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
    // An unprepared block does not move the bar from its rest value.
    EXPECT_EQ (processor.barMeterValue.load(), 1.0f);
}
