#include "ProcessorPresetManager.h"

#include "presets/NativePath.h"

#include <algorithm>
#include <optional>

namespace
{
/** Writes the bytes to a hidden file beside the target and only then puts it in the target's place, so a
    write that fails part-way (a full disk, a size limit) leaves an existing preset exactly as it was.
    The hidden file does not end in the preset extension, so a preset list never shows one left behind. */
bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return false;

    const auto hiddenName = "." + target.getFileName() + "-"
                            + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".saving";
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
    The size stays 64-bit until it is known to be small, so a huge file can never pass as a small one. */
std::optional<juce::MemoryBlock> readPresetBytes (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile())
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
    : processor (processorToUse), valueTreeState (stateToUse), presetFolder (folder)
{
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

std::unique_ptr<ProcessorPresetManager>
    ProcessorPresetManager::createForNewProcessor (juce::AudioProcessor& processorToUse,
                                                   juce::AudioProcessorValueTreeState& stateToUse)
{
    const auto folder = userPresetFolder();
    const auto legacyFolder = legacyPresetFolder();

    // Only while the preset folder does not exist yet: once this has made it, the copy never runs again.
    if (legacyFolder.isDirectory() && ! folder.isDirectory())
    {
        folder.createDirectory();
        legacyFolder.copyDirectoryTo (folder);
    }

    auto manager = std::make_unique<ProcessorPresetManager> (processorToUse, stateToUse, folder);
    folder.createDirectory();

    auto& state = stateToUse.state;
    state.setProperty (manager->currentPresetId, "Default", nullptr);
    state.setProperty (manager->presetModifiedId, false, nullptr);

    const auto defaultPreset = folder.getChildFile ("Default" + manager->presetExtension);

    if (! defaultPreset.existsAsFile())
        manager->savePreset (nullptr, defaultPreset);

    return manager;
}

void ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, const juce::File& file)
{
    const auto target = file != juce::File() ? file : chooseFile (saveChooserRequest());

    if (target == juce::File())
        return;

    // Parameter values still waiting for the parameter tree's timer would otherwise reach the tree while the
    // state is taken, after the properties below, and mark the preset being saved as modified.
    valueTreeState.copyState();

    const auto& state = valueTreeState.state;
    const auto previousName = state[currentPresetId];
    const auto previousModified = state[presetModifiedId];

    // Set before the state is taken, so the file carries its own name and an unmodified flag.
    setPresetProperties (target.getFileNameWithoutExtension(), false, listenerToExclude);

    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);

    // The box must not go on naming a preset that was never written.
    if (! replaceFileContents (target, bytes))
        setPresetProperties (previousName, previousModified, listenerToExclude);
}

void ProcessorPresetManager::setPresetProperties (const juce::var& name, const juce::var& modified,
                                                  juce::ValueTree::Listener* listenerToExclude)
{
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

bool ProcessorPresetManager::loadPresetFile (const juce::File& file)
{
    const auto bytes = readPresetBytes (file, maxPresetFileBytes);

    if (! bytes)
        return false;

    processor.setStateInformation (bytes->getData(), (int) bytes->getSize());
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
