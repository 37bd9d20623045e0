#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Rebuilds a state tree read from host state or a preset file into the tree the parameters are given.

    The framework binds a parameter to every child whose "id" matches, whatever that child's type, the last one
    winning, and hands its "value" on unchecked: a NaN reaches the audio chain, and a value the parameter clamps
    stays in the tree, so the next save writes a value the parameter does not hold. The result therefore holds
    only what the plug-in uses, with the restored tree's type:

    - the preset properties, where they have their own type (a string name, a bool flag), in the restored order;
    - one "PARAM" child per parameter, in the order the parameter tree itself keeps them (sorted by id), with
      the "value" of the first "PARAM" child carrying that id; a finite number outside the range is clamped into
      it, and a missing, non-numeric or non-finite value gives the parameter's default. The value written is the
      one the parameter settles at, so restoring the tree leaves parameters and tree equal and a second restore
      changes nothing.

    Children of other types, unknown ids, later duplicates and any other property are dropped.
*/
namespace HostStateSanitiser
{
inline const juce::Identifier currentPresetProperty { "Current_Selected_Preset" };
inline const juce::Identifier presetModifiedProperty { "Preset_Has_Been_Modified" };

juce::ValueTree sanitise (const juce::ValueTree& restored, const juce::Array<juce::AudioProcessorParameter*>& parameters);

/** The tree a state is saved as: the type and properties of `presetProperties` (its children are not read), then
    one "PARAM" child per parameter in the same order as sanitise gives them, each with `currentValue` of its
    parameter. Built from the parameters rather than the live tree's children, so saving reads nothing another
    thread may be writing. */
juce::ValueTree withParameterValues (const juce::ValueTree& presetProperties,
                                     const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                     const std::function<float (const juce::RangedAudioParameter&)>& currentValue);
} // namespace HostStateSanitiser
