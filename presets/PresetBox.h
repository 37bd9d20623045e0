#pragma once

#include "presets/ProcessorPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <set>

/** The preset list of the editor's top bar: the preset folder as a menu (sub-folders as sub-menus), the current
    preset's name with a "*" behind it when the state changed since, and loading of the preset that is picked.

    Item invariant after every refresh: the item with index k (counted as ComboBox counts them, depth-first
    through sub-menus) has id k + 1 and stands for entry k of the manager's presetPaths. The save, delete,
    previous and next commands rely on it.
*/
class PresetBox : public juce::ComboBox,
                  public juce::ValueTree::Listener
{
public:
    explicit PresetBox (ProcessorPresetManager& manager);
    ~PresetBox() override;

    /** Points the two values at the preset properties of the tree the parameter state holds now. */
    void bindPresetValues();

    /** Lists the preset folder again and shows the current preset, with "*" when it has been modified. */
    void refreshPresetList();

    /** Adds a folder's sub-folders (as sub-menus, in listing order) and then its presets (sorted by path,
        letter case ignored) to the menu, appending each preset to the manager's presetPaths. Each real folder
        is visited once and nesting stops at maxFolderDepth, so links back up the tree cannot make it endless. */
    void scanPresetFolder (juce::PopupMenu& menu, const juce::File& folder);

    /** Loads the selected item's preset; asks for a file when that preset has gone from the disk. */
    void loadSelectedPreset();

    /** A change of any parameter marks the preset as modified, except while a preset is being loaded. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** A restored host state replaces the tree; the values follow it, so a refresh never shows the name (and
        a delete never writes the properties) of a state that is gone. */
    void valueTreeRedirected (juce::ValueTree& tree) override;

    static constexpr int maxFolderDepth = 32;

    ProcessorPresetManager* const presetManager;
    const juce::File presetFolder;
    const juce::String presetExtension;
    juce::Value presetModifiedValue;
    juce::Value currentPresetValue;

private:
    using VisitedFolders = std::set<std::filesystem::path>;

    void scanFolder (juce::PopupMenu& menu, const juce::File& folder, VisitedFolders& visited, int depth);

    bool isLoadingPreset = false;
    int nextItemId = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
