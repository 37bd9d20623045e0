/*
 * These tests check the processor's parameter layout as a host sees it: the order, ids, names,
 * labels, defaults, ranges and texts of its parameters, and the rawParameters table. Each test
 * gets a fresh processor from the fixture. Host-side views come from getParameters(), and values
 * go through valueTreeState's raw atomics. The expected tables are written in host order, so their
 * rows line up with the processor's parameter list by index.
 */
#include "processor/CorvidAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row per host-visible parameter, and the rows of expectedParameters must stay in
// getParameters() order because the test indexes both with the same i.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float defaultValue; // as read through the processor's raw values
    const char* defaultText;
};

// Host order, with the framework's default text: the step's decimals for continuous values, On/Off for switches.
const ExpectedParameter expectedParameters[] = {
    { "intrimKnob", "Input Adj", 0.0f, "0.0" },
    { "outtrimKnob", "Output Adj", 0.0f, "0.0" },
    { "drymixKnob", "Dry Mix", 100.0f, "100.000" },
    { "driveKnob", "Drive", 0.05f, "0.0500" },
    { "outPKnob", "Output", 1.0f, "1.0000" },
    { "reduxKnob", "Lo-Fi", 0.01f, "0.0100" },
    { "SdriveKnob", "Dust", 0.2f, "0.2000" },
    { "LFFreqKnob", "Low Shelf Freq", 160.0f, "160" },
    { "HFFreqKnob", "High Shelf Freq", 16000.0f, "16000" },
    { "LFKnob", "Low Shelf Filter", 0.0f, "0.000" },
    { "MFKnob", "Mid Filter", 0.0f, "0.000" },
    { "HFKnob", "High Shelf Filter", 0.0f, "0.000" },
    { "smButton", "Drive On/Off", 0.0f, "Off" },
    { "sm2Button", "Lofi On/Off", 0.0f, "Off" },
    { "powerButton", "Power Switch", 1.0f, "On" },
    { "AGButton", "AUTOGAIN", 1.0f, "On" },
    { "typeAbutton", "Type A", 1.0f, "On" },
    { "typeBbutton", "Type B", 0.0f, "Off" },
    { "typeCbutton", "Type C", 0.0f, "Off" },
    { "typeDbutton", "Type D", 0.0f, "Off" },
    { "typeEbutton", "Type E", 0.0f, "Off" },
    { "typeFbutton", "Type F", 0.0f, "Off" },
    { "typeGbutton", "Type G", 0.0f, "Off" },
    { "typeHbutton", "Type H", 0.0f, "Off" },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    std::unique_ptr<CorvidAudioProcessor> owner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    // A reference alias, so the tests write processor.x rather than going through the unique_ptr.
    CorvidAudioProcessor& processor = *owner;
};
} // namespace

TEST_F (ParameterLayoutTest, HostSeesTheParametersInOrderWithTheirNamesLabelsAndDefaults)
{
    const auto& parameters = processor.getParameters();
    // ASSERT rather than EXPECT: if the counts differ, the loop would index expectedParameters
    // past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        // The ranged interface is needed for getParameterID, getLabel and convertFrom0to1, so a
        // parameter of any other type stops this test at the next line.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        // Adds the id to every failure message in this iteration, so a failure names the parameter
        // rather than just the index.
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (100), expected.name);
        // The label each parameter reports is its own id, not a unit such as dB.
        EXPECT_EQ (parameter->getLabel(), expected.id);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        // The framework snaps a normalised default back onto the step grid in float: the +-15 dB gains
        // centred on 0 come back as 1e-6, inaudible and shown as "0.000".
        EXPECT_NEAR (processor.valueTreeState->getRawParameterValue (expected.id)->load(), expected.defaultValue, 1.0e-5f);
        // The same default read a second way: the normalised default mapped back through the range
        // must match the raw value within the same tolerance.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue, 1.0e-5f);
    }
}

TEST_F (ParameterLayoutTest, RawParametersFollowTheAudioChainsOrder)
{
    // Each pair binds a RawParameter slot to an id. The check below compares pointers, so the slot
    // must hold the very atomic the tree state hands out, not a copy of it.
    const std::pair<CorvidAudioProcessor::RawParameter, const char*> cases[] = {
        { CorvidAudioProcessor::outtrim, "outtrimKnob" },       { CorvidAudioProcessor::intrim, "intrimKnob" },
        { CorvidAudioProcessor::drymix, "drymixKnob" },         { CorvidAudioProcessor::drive, "driveKnob" },
        { CorvidAudioProcessor::redux, "reduxKnob" },           { CorvidAudioProcessor::sdrive, "SdriveKnob" },
        { CorvidAudioProcessor::lowShelfGain, "LFKnob" },       { CorvidAudioProcessor::midGain, "MFKnob" },
        { CorvidAudioProcessor::highShelfGain, "HFKnob" },      { CorvidAudioProcessor::lowShelfFreq, "LFFreqKnob" },
        { CorvidAudioProcessor::highShelfFreq, "HFFreqKnob" },  { CorvidAudioProcessor::power, "powerButton" },
        { CorvidAudioProcessor::driveSwitch, "smButton" },      { CorvidAudioProcessor::lofiSwitch, "sm2Button" },
        { CorvidAudioProcessor::autoGainSwitch, "AGButton" },   { CorvidAudioProcessor::outputLevel, "outPKnob" },
        { CorvidAudioProcessor::typeA, "typeAbutton" },
    };

    for (const auto& [index, id] : cases)
        EXPECT_EQ (processor.rawParameters[(size_t) index], processor.valueTreeState->getRawParameterValue (id)) << id;

    // The eight type switches take consecutive slots from typeA; for t = 2, slot typeA + 2 must be
    // "typeCbutton".
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (processor.rawParameters[(size_t) CorvidAudioProcessor::typeA + (size_t) t],
                   processor.valueTreeState->getRawParameterValue (juce::String ("type") + char ('A' + t) + "button"));

    // Lo-Fi's default is its range start, 0.01, not 0.
    EXPECT_FLOAT_EQ (processor.rawParameters[CorvidAudioProcessor::redux]->load(), 0.01f);
}

TEST_F (ParameterLayoutTest, ResettingLoFiToItsDefaultGivesTheRangeStart)
{
    auto* loFi = processor.valueTreeState->getParameter ("reduxKnob");
    // Moving to 1.0 first makes the reset to the default a real change; normalised 0 then maps
    // back to 0.01.
    loFi->setValueNotifyingHost (1.0f);
    loFi->setValueNotifyingHost (loFi->getDefaultValue());

    EXPECT_FLOAT_EQ (processor.rawParameters[CorvidAudioProcessor::redux]->load(), 0.01f);
}

TEST_F (ParameterLayoutTest, TypeSwitchesAreIndependent)
{
    // Turning C on must leave A on: the type switches form no radio group, and typeA + 2 is C's
    // slot.
    processor.valueTreeState->getParameter ("typeCbutton")->setValueNotifyingHost (1.0f);

    EXPECT_EQ (processor.rawParameters[CorvidAudioProcessor::typeA]->load(), 1.0f);
    EXPECT_EQ (processor.rawParameters[CorvidAudioProcessor::typeA + 2]->load(), 1.0f);
}

TEST_F (ParameterLayoutTest, ContinuousRangesAndTheirTextsAwayFromTheDefaults)
{
    struct ExpectedRange
    {
        const char* id;
        float start, end, step;
        float value; // set from a host; off-step values snap to the step
        const char* text;
    };
    // Values are chosen to show snapping: -7.34 with step 0.1 becomes -7.3, 247.4 with step 1
    // becomes 247, and 1.23456 with step 0.0001 becomes 1.2346.
    const ExpectedRange cases[] = {
        { "intrimKnob", -12.0f, 12.0f, 0.1f, -7.34f, "-7.3" },
        { "outtrimKnob", -12.0f, 12.0f, 0.1f, 12.0f, "12.0" },
        { "drymixKnob", 0.0f, 100.0f, 0.001f, 42.125f, "42.125" },
        { "driveKnob", 0.05f, 1.5f, 0.0001f, 1.23456f, "1.2346" },
        { "outPKnob", 0.0f, 1.5f, 0.0001f, 0.0f, "0.0000" },
        { "reduxKnob", 0.01f, 1.0f, 0.0001f, 1.0f, "1.0000" },
        { "SdriveKnob", 0.2f, 20.0f, 0.0001f, 13.5f, "13.5000" },
        { "LFFreqKnob", 160.0f, 320.0f, 1.0f, 247.4f, "247" },
        { "HFFreqKnob", 5000.0f, 16000.0f, 1.0f, 5000.0f, "5000" },
        { "LFKnob", -15.0f, 15.0f, 0.001f, -15.0f, "-15.000" },
        { "MFKnob", -15.0f, 15.0f, 0.001f, 7.25f, "7.250" },
        { "HFKnob", -15.0f, 15.0f, 0.001f, 14.999f, "14.999" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.valueTreeState->getParameter (c.id));
        ASSERT_NE (parameter, nullptr);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, c.start);
        EXPECT_EQ (range.end, c.end);
        EXPECT_EQ (range.interval, c.step);
        // A skew of 1 with no symmetric skew means the knob maps linearly between start and end.
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);

        // Hosts send normalised values, so the test converts first; the snap to the step happens
        // on the way in.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.value));
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.text);
        const juce::AudioProcessorParameter& asHostSeesIt = *parameter;
        // The base-class getText called with the normalised value is the path a host uses, and it
        // must produce the same text as getCurrentValueAsText.
        EXPECT_EQ (asHostSeesIt.getText (asHostSeesIt.getValue(), 100), c.text);
        EXPECT_EQ (parameter->getLabel(), c.id);
    }
}

TEST_F (ParameterLayoutTest, SwitchesReadOnAndOffBothWays)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* toggle = dynamic_cast<juce::AudioParameterBool*> (parameter);
        if (toggle == nullptr)
            continue;

        SCOPED_TRACE (toggle->getParameterID());
        // The first pass flips each switch to the opposite of its current state and the second
        // flips it back. Both On and Off are checked whatever the default, and each switch ends
        // where it started.
        for (const auto on : { ! toggle->get(), toggle->get() })
        {
            toggle->setValueNotifyingHost (on ? 1.0f : 0.0f);
            EXPECT_EQ (toggle->getCurrentValueAsText(), on ? "On" : "Off");
            // The raw value of a switch is exactly 1 or 0, matching its text.
            EXPECT_EQ (processor.valueTreeState->getRawParameterValue (toggle->getParameterID())->load(), on ? 1.0f : 0.0f);
        }
    }
}
