#include "processor/CorvidAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock stateOf (CorvidAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

void restore (CorvidAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

float rawValue (CorvidAudioProcessor& processor, const char* id)
{
    return processor.valueTreeState->getRawParameterValue (id)->load();
}

void setRaw (CorvidAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.valueTreeState->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::ValueTree paramChild (const char* id, double value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}
} // namespace

TEST (State, FreshStateHoldsEveryParameterAtItsDefault)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    const auto block = stateOf (processor);
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    EXPECT_EQ (tree.getType().toString(), "CARVELLE");
    EXPECT_EQ (tree.getNumChildren(), 24);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "reduxKnob")["value"], (double) 0.01f);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "drymixKnob")["value"], 100.0);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "typeAbutton")["value"], 1.0);
}

TEST (State, RoundTripRestoresEveryParameter)
{
    auto sourceOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& source = *sourceOwner;
    setRaw (source, "intrimKnob", -3.5f);
    setRaw (source, "HFFreqKnob", 7000.0f);
    setRaw (source, "typeAbutton", 0.0f);
    setRaw (source, "typeGbutton", 1.0f);
    const auto block = stateOf (source);

    auto destinationOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& destination = *destinationOwner;
    restore (destination, block);

    for (auto* parameter : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_FLOAT_EQ (rawValue (destination, id.toRawUTF8()), rawValue (source, id.toRawUTF8())) << id;
    }
    EXPECT_FLOAT_EQ (rawValue (destination, "HFFreqKnob"), 7000.0f);
}

TEST (State, SavingReplacesWhatTheBlockHeld)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    const auto expected = stateOf (processor);

    juce::MemoryBlock block (100000, true);
    processor.getStateInformation (block);

    EXPECT_EQ (block, expected);
}

TEST (State, UnreadableOrForeignBytesLeaveTheStateAlone)
{
    juce::ValueTree foreign ("OTHERPRODUCT");
    foreign.appendChild (paramChild ("intrimKnob", 5.0), nullptr);

    const char zeroFirstByte[] = { 0, 'X', 'Y' };
    const char garbage[] = "not a value tree at all";

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "no bytes", juce::MemoryBlock() },
        { "first byte zero", juce::MemoryBlock (zeroFirstByte, sizeof (zeroFirstByte)) },
        { "garbage", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "another product's tree", bytesOf (foreign) },
    };

    for (const auto& [name, bytes] : cases)
    {
        auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
        auto& processor = *processorOwner;
        setRaw (processor, "intrimKnob", -2.0f);
        const auto before = stateOf (processor);

        restore (processor, bytes);

        EXPECT_EQ (stateOf (processor), before) << name;
        EXPECT_FLOAT_EQ (rawValue (processor, "intrimKnob"), -2.0f) << name;
    }
}

TEST (State, PartialStatesAreAcceptedAndUnknownChildrenKept)
{
    juce::ValueTree partial ("CARVELLE");
    partial.appendChild (paramChild ("outtrimKnob", 4.0), nullptr);
    partial.appendChild (paramChild ("noSuchKnob", 1.0), nullptr);

    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    restore (processor, bytesOf (partial));

    EXPECT_FLOAT_EQ (rawValue (processor, "outtrimKnob"), 4.0f);
    const auto state = processor.valueTreeState->copyState();
    EXPECT_TRUE (state.getChildWithProperty ("id", "noSuchKnob").isValid());
    EXPECT_EQ (state.getNumChildren(), 25); // a child is added for every parameter the state lacked
}

TEST (State, RestoreRacingASaveOnAnotherThreadIsConsistent)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    setRaw (processor, "outtrimKnob", 6.0f);
    const auto saved = stateOf (processor);

    std::atomic<bool> done { false };
    std::thread restorer ([&] {
        for (int i = 0; i < 200; ++i)
            restore (processor, saved);
        done = true;
    });

    while (! done)
    {
        const auto block = stateOf (processor);
        const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
        ASSERT_TRUE (tree.hasType ("CARVELLE"));
        ASSERT_EQ (tree.getNumChildren(), 24);
    }
    restorer.join();
}

TEST (State, DamagedBytesNeverBreakTheProcessor)
{
    auto sourceOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    const auto valid = stateOf (*sourceOwner);
    auto processorOwner = std::make_unique<CorvidAudioProcessor>();
    auto& processor = *processorOwner;

    const auto checkStillWhole = [&] (const char* what, size_t at)
    {
        const auto tree = processor.valueTreeState->copyState();
        ASSERT_TRUE (tree.hasType ("CARVELLE")) << what << " " << at;
        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << what << " " << at;
        }
    };

    // Cut short anywhere: a partial tree of our type may still replace the state, nothing else happens.
    for (size_t length = 0; length < valid.getSize(); length += 7)
    {
        processor.setStateInformation (valid.getData(), (int) length);
        checkStillWhole ("cut at", length);
    }

    // Single bytes overwritten.
    juce::Random random (1234);
    for (int trial = 0; trial < 300; ++trial)
    {
        auto damaged = valid;
        const auto at = (size_t) random.nextInt ((int) damaged.getSize());
        damaged[at] = (char) random.nextInt (256);
        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
        checkStillWhole ("byte changed at", at);
    }
}

// A NaN in a saved value used to pass straight into the parameter and from there into the audio chain.
TEST (State, NonFiniteValuesInAStateNeverReachTheParameters)
{
    for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0e300 })
    {
        juce::ValueTree state ("CARVELLE");
        state.appendChild (paramChild ("driveKnob", bad), nullptr);
        state.appendChild (paramChild ("LFFreqKnob", bad), nullptr);

        auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
        auto& processor = *processorOwner;
        restore (processor, bytesOf (state));

        for (const auto* id : { "driveKnob", "LFFreqKnob" })
        {
            const auto value = rawValue (processor, id);
            auto* parameter = processor.valueTreeState->getParameter (id);
            EXPECT_TRUE (std::isfinite (value)) << id << " from " << bad;
            EXPECT_GE (value, parameter->convertFrom0to1 (0.0f)) << id;
            EXPECT_LE (value, parameter->convertFrom0to1 (1.0f)) << id;
        }
        EXPECT_FLOAT_EQ (rawValue (processor, "driveKnob"), 0.05f) << bad; // the default, or the clamped range start
    }
}
