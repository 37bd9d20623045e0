#pragma once

#include "presets/PresetFileChooser.h"
#include "processor/HostStateSanitiser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The processor's side of the presets: where preset files live, the two preset properties of the state tree,
    the list of preset files in the preset box's item order, and saving and reading preset files.

    A preset file holds exactly the processor's host state, so saving takes getStateInformation and reading
    hands the bytes to setStateInformation. The preset box reads the fields directly and owns presetPaths'
    contents.
*/
class ProcessorPresetManager
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& stateToUse,
                            const juce::File& folder);

    /** The preset set-up of a newly built processor: brings a legacy preset folder over once, names the
        default preset in the state and writes "Default.rcp" when it is missing. Failures are silent. */
    static std::unique_ptr<ProcessorPresetManager> createForNewProcessor (juce::AudioProcessor& processorToUse,
                                                                          juce::AudioProcessorValueTreeState& stateToUse);

    static juce::File userPresetFolder();
    static juce::File legacyPresetFolder();

    /** Saves the current state as a preset. With the empty File the user chooses the file; a cancelled
        chooser changes nothing. The preset properties name the new file in the saved bytes; when the file
        cannot be written they go back to what they were and any old file stays as it was.
        listenerToExclude (may be null) is not told about the property changes. */
    void savePreset (juce::ValueTree::Listener* listenerToExclude, const juce::File& file);

    /** Hands a preset file's bytes to the processor. Files that are not regular files, cannot be read, or are
        larger than maxPresetFileBytes are refused; bytes the processor cannot read leave the state alone.
        Returns false when the file was refused. */
    bool loadPresetFile (const juce::File& file);

    /** The preset file of a box item index, the empty File for -1 or an index beyond the list. */
    juce::File presetFileAt (int index) const;

    PresetFileRequest saveChooserRequest() const;
    PresetFileRequest loadChooserRequest() const;

    /** A state is a few kilobytes; a file far larger is not a preset and is not read into memory. */
    static constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    const juce::Identifier presetModifiedId { HostStateSanitiser::presetModifiedProperty };
    const juce::Identifier currentPresetId { HostStateSanitiser::currentPresetProperty };
    juce::Array<juce::File> presetPaths;
    const juce::File presetFolder;
    const juce::String presetExtension { ".rcp" };

    /** How the user is asked for a file: the native modal chooser; tests answer it themselves. */
    PresetFileChooser chooseFile { showModalFileChooser };

private:
    void setPresetProperties (const juce::var& name, const juce::var& modified,
                              juce::ValueTree::Listener* listenerToExclude);

    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetManager)
};
