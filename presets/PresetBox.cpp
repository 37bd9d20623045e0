#include "PresetBox.h"

#include "presets/NativePath.h"

#include <algorithm>
#include <optional>

namespace
{
/** The folder with every link resolved: two paths to one real folder give the same answer. */
std::optional<std::filesystem::path> realFolderPath (const juce::File& folder)
{
    std::error_code error;
    auto path = std::filesystem::canonical (nativePathOf (folder), error);

    if (error)
        return std::nullopt;

    return path;
}

/** Keeps the list sorted by full path with letter case ignored; an equal path goes after those already there. */
void insertSortedByPath (juce::Array<juce::File>& files, const juce::File& file)
{
    const auto position = std::upper_bound (files.begin(), files.end(), file, [] (const juce::File& a, const juce::File& b)
                                            { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    files.insert ((int) (position - files.begin()), file);
}
} // namespace

PresetBox::PresetBox (ProcessorPresetManager& manager)
    : presetManager (&manager), presetFolder (manager.presetFolder), presetExtension (manager.presetExtension)
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");
    onChange = [this] { loadSelectedPreset(); };
    bindPresetValues();
    presetManager->valueTreeState.state.addListener (this);
    refreshPresetList();
}

PresetBox::~PresetBox()
{
    presetManager->valueTreeState.state.removeListener (this);
}

void PresetBox::bindPresetValues()
{
    auto& state = presetManager->valueTreeState.state;
    currentPresetValue.referTo (state.getPropertyAsValue (presetManager->currentPresetId, nullptr));
    presetModifiedValue.referTo (state.getPropertyAsValue (presetManager->presetModifiedId, nullptr));
}

void PresetBox::refreshPresetList()
{
    presetManager->presetPaths.clearQuick();
    clear (juce::sendNotificationAsync);
    scanPresetFolder (*getRootMenu(), presetFolder);
    nextItemId = 1;

    setText (currentPresetValue.toString(), juce::dontSendNotification);

    if ((bool) presetModifiedValue.getValue())
        setText (getItemText (getSelectedItemIndex()) + "*", juce::dontSendNotification);
}

void PresetBox::scanPresetFolder (juce::PopupMenu& menu, const juce::File& folder)
{
    VisitedFolders visited;

    if (const auto root = realFolderPath (folder))
        visited.insert (*root);

    scanFolder (menu, folder, visited, 0);
}

void PresetBox::scanFolder (juce::PopupMenu& menu, const juce::File& folder, VisitedFolders& visited, int depth)
{
    juce::Array<juce::File> presetFiles;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        if (file.hasFileExtension (presetExtension))
        {
            insertSortedByPath (presetFiles, file);
        }
        else if (entry.isDirectory() && depth < maxFolderDepth)
        {
            const auto realPath = realFolderPath (file);

            if (! realPath || ! visited.insert (*realPath).second)
                continue;

            juce::PopupMenu subMenu;
            scanFolder (subMenu, file, visited, depth + 1);
            menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu);
        }
    }

    for (const auto& file : presetFiles)
    {
        menu.addItem (nextItemId++, file.getFileNameWithoutExtension());
        presetManager->presetPaths.add (file);
    }
}

void PresetBox::loadSelectedPreset()
{
    const juce::ScopedValueSetter<bool> loading (isLoadingPreset, true);

    const auto index = getSelectedItemIndex();

    if (index < 0)
        return;

    auto file = presetManager->presetFileAt (index);

    if (! file.exists())
        if (const auto chosen = presetManager->chooseFile (presetManager->loadChooserRequest()); chosen != juce::File())
            file = chosen;

    presetManager->loadPresetFile (file);
}

void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (isLoadingPreset || property == presetManager->currentPresetId || property == presetManager->presetModifiedId)
        return;

    auto& state = presetManager->valueTreeState.state;

    if (! (bool) state[presetManager->presetModifiedId])
        state.setProperty (presetManager->presetModifiedId, true, nullptr);
}

void PresetBox::valueTreeRedirected (juce::ValueTree&)
{
    bindPresetValues();
}
