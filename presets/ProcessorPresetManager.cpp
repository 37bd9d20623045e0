#include "ProcessorPresetManager.h"

#include "presets/NativePath.h"
#include "presets/VisitedFolders.h"

#include <algorithm>
#include <optional>

namespace
{
/** Writes the bytes to a hidden file beside the target and only then puts it in the target's place, so a
    write that fails part-way (a full disk, a size limit) leaves an existing preset exactly as it was.
    The hidden file's name is short and does not grow with the target's, so every name the file system takes
    for a preset can be saved; it does not end in the preset extension, so no preset list shows one left behind. */
bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return false;

    const auto hiddenName = ".preset-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".saving";
    const juce::TemporaryFile temporary (target, target.getSiblingFile (hiddenName));

    {
        // Unbuffered, so that a short write shows in write()'s result rather than being lost in a flush.
        juce::FileOutputStream stream (temporary.getFile(), 0);

        if (! stream.openedOk() || ! stream.write (bytes.getData(), bytes.getSize()))
            return false;

        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    // One rename that replaces the target at once. The framework's own replace falls back to deleting the
    // target and copying, which is neither atomic nor kind to a folder standing in the target's place.
    std::error_code error;
    std::filesystem::rename (nativePathOf (temporary.getFile()), nativePathOf (target), error);
    return ! error;
}

/** The whole file, or nothing when it is not a regular file, cannot be read or is too large to be a preset.
    Anything else (a named pipe above all, whose opening waits for a writer) is refused before it is opened.
    The size stays 64-bit until it is known to be small, so a huge file can never pass as a small one. */
std::optional<juce::MemoryBlock> readPresetBytes (const juce::File& file, juce::int64 maxBytes)
{
    if (! isRegularFile (file))
        return std::nullopt;

    juce::FileInputStream stream (file);

    if (! stream.openedOk() || stream.getTotalLength() > maxBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1); // a file growing meanwhile still cannot pass

    if (stream.getStatus().failed() || (juce::int64) bytes.getSize() > maxBytes)
        return std::nullopt;

    return bytes;
}

/** Copies a folder's tree: each folder's regular files first (an existing file of the same name is replaced),
    then its sub-folders. A file that cannot be copied is passed over, not the rest; each real folder is
    entered once and no deeper than a preset list goes, so links back up the tree cannot repeat it. */
void copyFolderTree (const juce::File& from, const juce::File& to, VisitedFolders& visited, int depth)
{
    to.createDirectory();
    juce::Array<juce::File> subFolders;

    for (const auto& entry : juce::RangedDirectoryIterator (from, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto source = entry.getFile();

        if (entry.isDirectory())
            subFolders.add (source);
        else if (isRegularFile (source))
            source.copyFileTo (to.getChildFile (source.getFileName()));
    }

    if (depth >= VisitedFolders::maxDepth)
        return;

    for (const auto& folder : subFolders)
        if (visited.enter (folder))
            copyFolderTree (folder, to.getChildFile (folder.getFileName()), visited, depth + 1);
}

/** The framework's move to the trash. On Linux it moves only into a trash folder that exists already, and a user
    who has never thrown anything away has none: the desktop's standard trash folder is then made, private to
    the user as desktops make it, and the move tried again. */
bool moveToTrash (const juce::File& file)
{
    if (file.moveToTrash())
        return true;

   #if JUCE_LINUX || JUCE_BSD
    const auto trash = nativePathOf (juce::File ("~/.local/share/Trash"));
    std::error_code error;
    std::filesystem::create_directories (trash / "files", error);
    std::filesystem::create_directories (trash / "info", error);
    std::filesystem::permissions (trash, std::filesystem::perms::owner_all, error);
    return file.moveToTrash();
   #else
    return false;
   #endif
}

/** "New Preset.rcp", or the first of "New Preset (2).rcp", "New Preset (3).rcp"... that is free. The framework's
    getNonexistentChildFile writes the number without the space ("New Preset(2).rcp"). */
juce::File firstFreeNewPresetFile (const juce::File& folder, const juce::String& extension)
{
    const juce::String name ("New Preset");
    auto file = folder.getChildFile (name + extension);

    for (int number = 2; file.exists(); ++number)
        file = folder.getChildFile (name + " (" + juce::String (number) + ")" + extension);

    return file;
}

juce::String presetPattern (const juce::String& extension)
{
    return "*" + extension;
}
} // namespace

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& stateToUse, const juce::File& folder)
    : processor (processorToUse),
      valueTreeState (stateToUse),
      presetFolder (folder),
      lastParameterValues ((size_t) processorToUse.getParameters().size())
{
    for (auto* parameter : processor.getParameters())
    {
        lastParameterValues[(size_t) parameter->getParameterIndex()] = parameter->getValue();
        parameter->addListener (this);
    }

    startTimer (modificationPollMilliseconds);
}

ProcessorPresetManager::~ProcessorPresetManager()
{
    stopTimer();

    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

juce::File ProcessorPresetManager::userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Helmwick/Presets/Carvelle");
}

juce::File ProcessorPresetManager::legacyPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Helmwick/Presets/CARVELLE");
}

void ProcessorPresetManager::setUpForNewProcessor()
{
    const auto legacyFolder = legacyPresetFolder();

    // Only while the preset folder does not exist yet: once this has made it, the copy never runs again.
    if (legacyFolder.isDirectory() && ! presetFolder.isDirectory())
    {
        VisitedFolders visited;
        visited.enter (legacyFolder);
        copyFolderTree (legacyFolder, presetFolder, visited, 0);
    }

    presetFolder.createDirectory();
    setPresetProperties ("Default", false);

    const auto defaultPreset = presetFolder.getChildFile ("Default" + presetExtension);

    if (! defaultPreset.existsAsFile())
    {
        savePreset (nullptr, defaultPreset);
        return;
    }

    // A default preset that holds exactly this fresh state is the one this instance starts from.
    juce::MemoryBlock freshState;
    processor.getStateInformation (freshState);

    if (readPresetBytes (defaultPreset, maxPresetFileBytes) == freshState)
        rememberPresetFile (defaultPreset);
}

void ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, const juce::File& file)
{
    auto target = file;

    if (target == juce::File())
    {
        target = chooseFile (saveChooserRequest());

        if (target == juce::File())
            return;

        // The choosers of some systems add no extension, and a file without it would never be listed.
        if (! target.hasFileExtension (presetExtension))
            target = target.getSiblingFile (target.getFileName() + presetExtension);
    }

    const auto previousName = presetName();
    const auto previousModified = valueTreeState.state[presetModifiedId];

    // Every change made so far is in the bytes taken below, so none of them marks the new preset modified.
    const auto changeWasPending = parameterChangePending.exchange (false);

    // Set before the state is taken, so the file carries its own name and an unmodified flag.
    setPresetProperties (target.getFileNameWithoutExtension(), false, listenerToExclude);

    juce::MemoryBlock bytes;
    savingThread = juce::Thread::getCurrentThreadId();
    processor.getStateInformation (bytes);
    savingThread = nullptr;

    // The box must not go on naming a preset that was never written.
    if (! replaceFileContents (target, bytes))
    {
        setPresetProperties (previousName, previousModified, listenerToExclude);
        if (changeWasPending)
            parameterChangePending = true;
        return;
    }

    rememberPresetFile (target);
    notifyPresetChanged();
}

void ProcessorPresetManager::setPresetProperties (const juce::var& name, const juce::var& modified,
                                                  juce::ValueTree::Listener* listenerToExclude)
{
    {
        const juce::ScopedLock lock (propertiesLock);
        auto& state = valueTreeState.state;

        if (listenerToExclude != nullptr)
        {
            state.setPropertyExcludingListener (listenerToExclude, currentPresetId, name, nullptr);
            state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, modified, nullptr);
        }
        else
        {
            state.setProperty (currentPresetId, name, nullptr);
            state.setProperty (presetModifiedId, modified, nullptr);
        }
    }

    notifyPresetChanged();
}

void ProcessorPresetManager::addListener (Listener* listener) { listeners.add (listener); }
void ProcessorPresetManager::removeListener (Listener* listener) { listeners.remove (listener); }

void ProcessorPresetManager::notifyPresetChanged()
{
    listeners.call ([] (Listener& listener) { listener.presetChanged(); });
}

bool ProcessorPresetManager::loadPresetFile (const juce::File& file)
{
    const auto bytes = readPresetBytes (file, maxPresetFileBytes);

    if (! bytes)
        return false;

    {
        // Held across the restore, so that a restore by the host on another thread cannot pass for this one.
        const juce::ScopedLock lock (propertiesLock);
        const auto restoresBefore = restoreCount.load();

        processor.setStateInformation (bytes->getData(), (int) bytes->getSize());

        if (restoreCount.load() == restoresBefore)
            return false;

        nameUnnamedPreset (file);
        rememberPresetFile (file);
    }

    notifyPresetChanged();
    return true;
}

void ProcessorPresetManager::nameUnnamedPreset (const juce::File& file)
{
    auto& state = valueTreeState.state;

    if (! state.hasProperty (currentPresetId))
        state.setProperty (currentPresetId, file.getFileNameWithoutExtension(), nullptr);

    if (! state.hasProperty (presetModifiedId))
        state.setProperty (presetModifiedId, false, nullptr);
}

void ProcessorPresetManager::rememberPresetFile (const juce::File& file)
{
    presetFile = file;
    presetFileRestore = restoreCount.load();
}

juce::File ProcessorPresetManager::currentPresetFile() const
{
    return presetFileRestore == restoreCount.load() ? presetFile : juce::File();
}

bool ProcessorPresetManager::moveCurrentPresetToTrash()
{
    const auto file = currentPresetFile();

    // Only inside the preset folder: a link in the folder that leads elsewhere never gets anything outside moved.
    if (file == juce::File() || ! isRegularFile (file) || ! holdsPresetFile (file) || ! moveToTrash (file))
        return false;

    presetFile = juce::File();
    setPresetProperties ("", false);
    return true;
}

bool ProcessorPresetManager::holdsPresetFile (const juce::File& file) const
{
    std::error_code folderError, parentError;
    const auto folder = std::filesystem::canonical (nativePathOf (presetFolder), folderError);
    const auto parent = std::filesystem::canonical (nativePathOf (file.getParentDirectory()), parentError);

    if (folderError || parentError)
        return false;

    // Component by component, so that a sibling folder whose name merely starts like the preset folder's is outside.
    return std::mismatch (folder.begin(), folder.end(), parent.begin(), parent.end()).first == folder.end();
}

juce::File ProcessorPresetManager::presetFileAt (int index) const
{
    return juce::isPositiveAndBelow (index, presetPaths.size()) ? presetPaths.getReference (index) : juce::File();
}

int ProcessorPresetManager::currentPresetIndex() const
{
    const auto file = currentPresetFile();
    return file == juce::File() ? -1 : presetPaths.indexOf (file);
}

juce::String ProcessorPresetManager::presetName() const
{
    const juce::ScopedLock lock (propertiesLock);
    return valueTreeState.state[currentPresetId].toString();
}

bool ProcessorPresetManager::isPresetModified() const
{
    const juce::ScopedLock lock (propertiesLock);
    return (bool) valueTreeState.state[presetModifiedId];
}

juce::ValueTree ProcessorPresetManager::presetPropertiesOfState() const
{
    const juce::ScopedLock lock (propertiesLock);
    const auto& state = valueTreeState.state;

    juce::ValueTree properties (state.getType());
    properties.copyPropertiesFrom (state, nullptr);

    // A change made while a preset is saved (automation running on) marks the state afterwards, not the file.
    if (parameterChangePending && savingThread.load() != juce::Thread::getCurrentThreadId())
        properties.setProperty (presetModifiedId, true, nullptr);

    return properties;
}

void ProcessorPresetManager::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread included: atomics only, no lock, no allocation.
    if (! juce::isPositiveAndBelow (parameterIndex, (int) lastParameterValues.size()))
        return;

    const auto previous = lastParameterValues[(size_t) parameterIndex].exchange (newValue);

    // A host may send a value the parameter already holds; a restore sets the values it brings.
    if (previous != newValue && restoringThread.load() != juce::Thread::getCurrentThreadId())
        parameterChangePending = true;
}

void ProcessorPresetManager::timerCallback()
{
    if (const auto restores = restoreCount.load(); restores != restoresAnnounced)
    {
        restoresAnnounced = restores;
        notifyPresetChanged();
    }

    if (! parameterChangePending.exchange (false) || isPresetModified())
        return;

    {
        const juce::ScopedLock lock (propertiesLock);
        valueTreeState.state.setProperty (presetModifiedId, true, nullptr);
    }

    notifyPresetChanged();
}

ProcessorPresetManager::ScopedRestore::ScopedRestore (ProcessorPresetManager& managerToUse)
    : manager (managerToUse), lock (managerToUse.propertiesLock)
{
    // The restored state brings its own flag: a change made before it no longer counts.
    manager.parameterChangePending = false;
    manager.restoringThread = juce::Thread::getCurrentThreadId();
}

ProcessorPresetManager::ScopedRestore::~ScopedRestore()
{
    manager.restoringThread = nullptr;
    ++manager.restoreCount;
}

PresetFileRequest ProcessorPresetManager::saveChooserRequest() const
{
    return { "Choose output file location...",
             firstFreeNewPresetFile (presetFolder, presetExtension),
             presetPattern (presetExtension),
             juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                 | juce::FileBrowserComponent::warnAboutOverwriting };
}

PresetFileRequest ProcessorPresetManager::loadChooserRequest() const
{
    return { "Choose preset...",
             presetFolder,
             presetPattern (presetExtension),
             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
}
