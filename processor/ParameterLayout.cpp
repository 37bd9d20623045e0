/*
 * Builds the plug-in's parameter layout from two constant tables: twelve continuous parameters and
 * twelve on/off switches. Each entry becomes a framework parameter with version 0 in its id, a
 * linear range and its own id as the unit label. The continuous parameters are added first, then
 * the switches, each in table order.
 */
#include "ParameterLayout.h"

#include "ParameterIds.h"

namespace
{
// A float parameter in real units: start, end and step form its linear range, with no skew, and
// defaultValue is given in the same units.
struct ContinuousParameter
{
    const char* id;
    const char* name;
    float start, end, step, defaultValue;
};

// An on/off parameter that holds only its id, display name and whether it starts on.
struct SwitchParameter
{
    const char* id;
    const char* name;
    bool defaultValue;
};

// The "Lo-Fi" default of 0 lies below the range: the parameter clamps it to the range start, 0.01,
// which is what hosts and saved states have always seen as its default.
constexpr ContinuousParameter continuousParameters[] = {
    { ParameterIds::intrimKnob, "Input Adj", -12.0f, 12.0f, 0.1f, 0.0f },
    { ParameterIds::outtrimKnob, "Output Adj", -12.0f, 12.0f, 0.1f, 0.0f },
    { ParameterIds::drymixKnob, "Dry Mix", 0.0f, 100.0f, 0.001f, 100.0f },
    { ParameterIds::driveKnob, "Drive", 0.05f, 1.5f, 0.0001f, 0.05f },
    { ParameterIds::outPKnob, "Output", 0.0f, 1.5f, 0.0001f, 1.0f },
    { ParameterIds::reduxKnob, "Lo-Fi", 0.01f, 1.0f, 0.0001f, 0.0f },
    { ParameterIds::SdriveKnob, "Dust", 0.2f, 20.0f, 0.0001f, 0.2f },
    { ParameterIds::LFFreqKnob, "Low Shelf Freq", 160.0f, 320.0f, 1.0f, 160.0f },
    { ParameterIds::HFFreqKnob, "High Shelf Freq", 5000.0f, 16000.0f, 1.0f, 16000.0f },
    { ParameterIds::LFKnob, "Low Shelf Filter", -15.0f, 15.0f, 0.001f, 0.0f },
    { ParameterIds::MFKnob, "Mid Filter", -15.0f, 15.0f, 0.001f, 0.0f },
    { ParameterIds::HFKnob, "High Shelf Filter", -15.0f, 15.0f, 0.001f, 0.0f },
};

// By default, Power, Autogain and Type A start on; Drive, Lofi and Types B to H start off.
constexpr SwitchParameter switchParameters[] = {
    { ParameterIds::smButton, "Drive On/Off", false },  { ParameterIds::sm2Button, "Lofi On/Off", false },
    { ParameterIds::powerButton, "Power Switch", true }, { ParameterIds::AGButton, "AUTOGAIN", true },
    { ParameterIds::typeAbutton, "Type A", true },       { ParameterIds::typeBbutton, "Type B", false },
    { ParameterIds::typeCbutton, "Type C", false },      { ParameterIds::typeDbutton, "Type D", false },
    { ParameterIds::typeEbutton, "Type E", false },      { ParameterIds::typeFbutton, "Type F", false },
    { ParameterIds::typeGbutton, "Type G", false },      { ParameterIds::typeHbutton, "Type H", false },
};

// Every parameter reports its own id as its unit label; hosts show it beside the value.
std::unique_ptr<juce::AudioParameterFloat> makeParameter (const ContinuousParameter& p)
{
    // The step quantises the value. For example, "Drive" moves from 0.05 to 1.5 in steps of
    // 0.0001, and its default sits at the range start.
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { p.id, 0 },
                                                        p.name,
                                                        juce::NormalisableRange<float> { p.start, p.end, p.step },
                                                        p.defaultValue,
                                                        juce::AudioParameterFloatAttributes {}.withLabel (p.id));
}

std::unique_ptr<juce::AudioParameterBool> makeParameter (const SwitchParameter& p)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { p.id, 0 },
                                                       p.name,
                                                       p.defaultValue,
                                                       juce::AudioParameterBoolAttributes {}.withLabel (p.id));
}
} // namespace

// The layout takes ownership of every parameter made here. Both tables are walked in full each
// time, so each call yields a new, equal set of twenty-four parameters.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : continuousParameters)
        layout.add (makeParameter (p));

    for (const auto& p : switchParameters)
        layout.add (makeParameter (p));

    return layout;
}
