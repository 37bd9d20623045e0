#pragma once

#include "presets/PresetFileChooser.h"
#include "processor/HostStateSanitiser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

/** The processor's side of the presets: where preset files live, the two preset properties of the state tree,
    the preset file this instance loaded or saved last, the list of preset files in the preset box's item order,
    and saving, reading and deleting preset files.

    A preset file holds exactly the processor's host state, so saving takes getStateInformation and reading
    hands the bytes to setStateInformation. The preset box reads the fields directly and owns presetPaths'
    contents.

    Threads: the preset properties are written on the message thread only (restores aside, which replace the
    whole tree under propertiesLock), so a host taking the state on its own thread reads them under that lock
    and never writes into the tree. Parameter changes arrive on any thread, the audio thread included; they only
    set atomics there, and a timer on the message thread marks the preset modified and tells the listeners
    about restores the host made on its own thread.
*/
class ProcessorPresetManager : private juce::AudioProcessorParameter::Listener,
                               private juce::Timer
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& stateToUse,
                            const juce::File& folder);
    ~ProcessorPresetManager() override;

    /** The preset set-up of a newly built processor: brings a legacy preset folder over once, names the
        default preset in the state and writes "Default.rcp" when it is missing. Failures are silent. */
    void setUpForNewProcessor();

    static juce::File userPresetFolder();
    static juce::File legacyPresetFolder();

    /** Saves the current state as a preset. With the empty File the user chooses the file (".rcp" is added to
        an answer without it); a cancelled chooser changes nothing. The preset properties name the new file in
        the saved bytes, and the file becomes the current preset file; when it cannot be written the
        properties go back to what they were and any old file stays as it was.
        listenerToExclude (may be null) is not told about the property changes. */
    void savePreset (juce::ValueTree::Listener* listenerToExclude, const juce::File& file);

    /** Hands a preset file's bytes to the processor. Files that are not regular files, cannot be read, or are
        larger than maxPresetFileBytes are refused before they are opened or read, and so are bytes the
        processor does not take. A file that loads becomes the current preset file; one that names no preset
        inside is named by its file name. Returns false when the state was left as it was. */
    bool loadPresetFile (const juce::File& file);

    /** The preset file this instance last loaded or saved, or the empty File when it knows none: before any,
        after its deletion, and after the host restored a state of its own. */
    juce::File currentPresetFile() const;

    /** Moves the current preset file to the user's trash, where it can be got back, when it is a regular file
        inside the preset folder; the state then names no preset. Returns false, changing nothing, otherwise. */
    bool moveCurrentPresetToTrash();

    /** True when the file lies inside the preset folder, links resolved: a preset listed through a link to a
        folder elsewhere is not held here. The file itself may be a link; removing it leaves its target alone. */
    bool holdsPresetFile (const juce::File& file) const;

    /** The preset file of a box item index, the empty File for -1 or an index beyond the list. */
    juce::File presetFileAt (int index) const;

    /** The box item index of the current preset file, or -1 when it is not listed. */
    int currentPresetIndex() const;

    juce::String presetName() const;
    bool isPresetModified() const;

    /** The state tree's type and preset properties (no children), read safely from any thread but the audio
        thread. A parameter change the message thread has not marked yet already counts as a modification, except
        in the state a preset is being saved as. */
    juce::ValueTree presetPropertiesOfState() const;

    /** Held by the processor while a restore replaces the state tree: the properties are not read meanwhile, the
        parameter changes the restore makes do not mark the preset modified, and a restore that is not a preset
        load leaves the instance knowing no preset file. */
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (ProcessorPresetManager&);
        ~ScopedRestore();

    private:
        ProcessorPresetManager& manager;
        const juce::ScopedLock lock;

        JUCE_DECLARE_NON_COPYABLE (ScopedRestore)
    };

    /** Told on the message thread whenever what the preset box shows may have changed: the preset properties
        were written or marked modified, a preset file was loaded or saved, or the host restored a state. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void presetChanged() = 0;
    };

    /** Message thread only. */
    void addListener (Listener*);
    void removeListener (Listener*);

    PresetFileRequest saveChooserRequest() const;
    PresetFileRequest loadChooserRequest() const;

    /** A state is a few kilobytes; a file far larger is not a preset and is not read into memory. */
    static constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;

    /** How soon a parameter change made off the message thread (host automation) shows as a modification. */
    static constexpr int modificationPollMilliseconds = 40;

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
                              juce::ValueTree::Listener* listenerToExclude = nullptr);
    void rememberPresetFile (const juce::File& file);
    void notifyPresetChanged();
    void nameUnnamedPreset (const juce::File& file);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override;

    juce::CriticalSection propertiesLock;

    // Written by any thread (the audio thread too): atomics only.
    std::vector<std::atomic<float>> lastParameterValues;
    std::atomic<bool> parameterChangePending { false };
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr };
    std::atomic<juce::Thread::ThreadID> savingThread { nullptr };
    std::atomic<juce::uint32> restoreCount { 0 };

    // The message thread's: the file and the restore it was loaded or saved after, the last restore the
    // listeners were told about, and the listeners.
    juce::File presetFile;
    juce::uint32 presetFileRestore = 0;
    juce::uint32 restoresAnnounced = 0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetManager)
};
