#include "HostStateSanitiser.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace HostStateSanitiser
{
namespace
{
// The names the framework's parameter tree gives its children and their properties.
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

constexpr int maxSettlingSteps = 8;

bool isPresetPropertyOfItsOwnType (const juce::Identifier& name, const juce::var& value)
{
    if (name == currentPresetProperty)
        return value.isString();

    if (name == presetModifiedProperty)
        return value.isBool();

    return false;
}

void copyPresetProperties (const juce::ValueTree& restored, juce::ValueTree& result)
{
    for (int i = 0; i < restored.getNumProperties(); ++i)
    {
        const auto name = restored.getPropertyName (i);
        const auto& value = restored.getProperty (name);

        if (isPresetPropertyOfItsOwnType (name, value))
            result.setProperty (name, value, nullptr);
    }
}

juce::ValueTree firstParameterChild (const juce::ValueTree& restored, const juce::String& id)
{
    for (const auto& child : restored)
    {
        const auto& childId = child.getProperty (idProperty);

        if (child.hasType (parameterType) && childId.isString() && childId.toString() == id)
            return child;
    }

    return {};
}

/** A finite number, or nothing: strings, booleans, arrays and binary blocks are not values a parameter was
    ever saved as. */
std::optional<double> finiteNumber (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return {};

    const auto number = (double) value;
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

/** The value a parameter holds after the framework restores `value` (already inside its range) into it:
    snapped to the step and passed through the normalised form and back until it no longer moves. */
float settledValue (const juce::RangedAudioParameter& parameter, float value)
{
    for (int step = 0; step < maxSettlingSteps; ++step)
    {
        const auto next = parameter.convertFrom0to1 (parameter.convertTo0to1 (value));

        if (next == value)
            break;

        value = next;
    }

    return value;
}

float restoredValue (const juce::RangedAudioParameter& parameter, const juce::ValueTree& restored)
{
    const auto number = finiteNumber (firstParameterChild (restored, parameter.paramID).getProperty (valueProperty));

    if (! number.has_value())
        return settledValue (parameter, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // Clamped while still a double: a double beyond the float range has no float to convert to.
    const auto& range = parameter.getNormalisableRange();
    return settledValue (parameter, (float) juce::jlimit ((double) range.start, (double) range.end, *number));
}


/** The order in which the parameter tree creates its children (its table is sorted by id), so that a restored
    state is saved again in the same bytes as a fresh one. */
std::vector<const juce::RangedAudioParameter*> inParameterTreeOrder (const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<const juce::RangedAudioParameter*> ordered;

    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            ordered.push_back (ranged);

    std::sort (ordered.begin(), ordered.end(), [] (auto* a, auto* b) { return a->paramID.compare (b->paramID) < 0; });
    return ordered;
}

void appendParameterChildren (juce::ValueTree& tree, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                              const std::function<float (const juce::RangedAudioParameter&)>& valueOf)
{
    for (const auto* parameter : inParameterTreeOrder (parameters))
        tree.appendChild ({ parameterType, { { idProperty, parameter->paramID }, { valueProperty, (double) valueOf (*parameter) } } },
                          nullptr);
}
} // namespace

juce::ValueTree sanitise (const juce::ValueTree& restored, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::ValueTree result (restored.getType());
    copyPresetProperties (restored, result);
    appendParameterChildren (result, parameters, [&restored] (const auto& parameter) { return restoredValue (parameter, restored); });
    return result;
}

juce::ValueTree withParameterValues (const juce::ValueTree& presetProperties,
                                     const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                     const std::function<float (const juce::RangedAudioParameter&)>& currentValue)
{
    juce::ValueTree result (presetProperties.getType());
    result.copyPropertiesFrom (presetProperties, nullptr);
    appendParameterChildren (result, parameters, currentValue);
    return result;
}
} // namespace HostStateSanitiser
