#pragma once

#include "presets/ProcessorPresetManager.h"
#include "presets/VisitedFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset list of the editor's top bar: the preset folder as a menu (sub-folders as sub-menus), the current
    preset with a "*" behind it when the state changed since, and loading of the preset that is picked.

    The current preset is a file, the one the manager knows this instance loaded or saved, never a name: two
    presets may share a name, and a file's state may carry another name than the file. The box selects that
    file's item; with no such file it shows the state's preset name and selects nothing. It follows the state
    as the manager reports it (a "*" shows as soon as the preset is marked modified, a restored state's name
    as soon as the host has restored it) and never loads anything on its own: only a preset the user picks or
    steps to is loaded, and always, even the one shown.

    Item invariant after every refresh: the item with index k (counted as ComboBox counts them, depth-first
    through sub-menus) has id k + 1 and stands for entry k of the manager's presetPaths. The save, delete,
    previous and next commands rely on it.
*/
class PresetBox : public juce::ComboBox,
                  private ProcessorPresetManager::Listener
{
public:
    explicit PresetBox (ProcessorPresetManager& manager);
    ~PresetBox() override;

    /** Lists the preset folder again and shows the current preset. */
    void refreshPresetList();

    /** Adds a folder's sub-folders (as sub-menus, in listing order) and then its presets (sorted by path,
        letter case ignored) to the menu, appending each preset to the manager's presetPaths. Each real folder
        is visited once and nesting stops at maxFolderDepth, so links back up the tree cannot make it endless. */
    void scanPresetFolder (juce::PopupMenu& menu, const juce::File& folder);

    /** Shows the current preset file's item (the state's name when it is not listed), with "*" when modified. */
    void showCurrentPreset();

    /** Loads the preset of an item; asks for a file when that preset has gone from the disk. A file that is
        refused leaves the box showing what it showed. */
    void loadPresetAt (int index);

    /** Loads the selected item's preset (the box's change handler, for keyboard selection). */
    void loadSelectedPreset();

    /** Saves the state under a file the user chooses, then lists it without loading anything. */
    void saveAsNewPreset();

    /** Moves the current preset file to the trash; nothing happens without one. */
    void deleteCurrentPreset();

    /** Loads the next (+1) or previous (-1) listed preset that is still a file, from the current one, round the
        list's ends; from no current preset the first or the last. */
    void stepToPreset (int direction);

    /** The popup shows the current preset ticked and scrolled into view; any item picked is loaded. */
    void showPopup() override;

    /** The box's items with the current preset's ticked, or the disabled "No Presets In Directory" entry. */
    juce::PopupMenu popupMenu();

    /** The look's options, with the current preset's item kept in view (in its sub-menu too). */
    juce::PopupMenu::Options popupOptions();

    /** The popup's answer: the item picked is loaded, whether or not it is the one shown (0: nothing picked). */
    void popupMenuFinished (int chosenId);

    static constexpr int maxFolderDepth = VisitedFolders::maxDepth;

    ProcessorPresetManager* const presetManager;
    const juce::File presetFolder;
    const juce::String presetExtension;

private:
    void scanFolder (juce::PopupMenu& menu, const juce::File& folder, VisitedFolders& visited, int depth);

    /** Shows text with no item selected, even when an item has that text (ComboBox::setText would select it). */
    void showUnselectedText (const juce::String& text);
    juce::Label& textLabel();

    void presetChanged() override;

    int nextItemId = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
