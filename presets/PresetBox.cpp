/*
 * Builds the preset combo box's menu from the preset folder and keeps what the box shows in step
 * with the preset manager. refreshPresetList empties both the box and the manager's presetPaths
 * and rescans, so item ids and presetPaths entries are produced together in one walk. Every load,
 * whether from keyboard selection, a popup pick or a step, goes through loadPresetAt, which asks
 * the manager to load and then redraws through showCurrentPreset. The manager's presetChanged
 * callback ends in showCurrentPreset as well, so the box also follows changes it did not start.
 */
#include "PresetBox.h"

#include <algorithm>

namespace
{
/** Keeps the list sorted by full path with letter case ignored; an equal path goes after those already there. */
void insertSortedByPath (juce::Array<juce::File>& files, const juce::File& file)
{
    // upper_bound places a path after any equal ones; with a.rcp and C.rcp listed, b.rcp goes in
    // at index 1.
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
    // Only selection changes that notify reach this handler; every refresh and redraw here uses
    // dontSendNotification, so none of them loads a preset.
    onChange = [this] { loadSelectedPreset(); };
    presetManager->addListener (this);
    refreshPresetList();
}

PresetBox::~PresetBox()
{
    presetManager->removeListener (this);
}

void PresetBox::refreshPresetList()
{
    // Emptied together with the box, so that entry k and item id k + 1 come from the same scan.
    presetManager->presetPaths.clearQuick();
    clear (juce::dontSendNotification);
    scanPresetFolder (*getRootMenu(), presetFolder);
    // Reset after the scan so that the next refresh numbers from 1 again.
    nextItemId = 1;
    showCurrentPreset();
}

void PresetBox::scanPresetFolder (juce::PopupMenu& menu, const juce::File& folder)
{
    VisitedFolders visited;
    // The root is entered first, so a link inside it that leads back to the root is not scanned a
    // second time.
    visited.enter (folder);
    scanFolder (menu, folder, visited, 0);
}

void PresetBox::scanFolder (juce::PopupMenu& menu, const juce::File& folder, VisitedFolders& visited, int depth)
{
    juce::Array<juce::File> presetFiles;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        // Tested before isDirectory, so a folder whose name ends in the extension is listed as a
        // preset rather than as a sub-menu.
        if (file.hasFileExtension (presetExtension))
        {
            insertSortedByPath (presetFiles, file);
        }
        else if (entry.isDirectory() && depth < maxFolderDepth && visited.enter (file))
        {
            juce::PopupMenu subMenu;
            // The sub-menu's items are numbered during the recursion, before this folder's own
            // presets, which matches the depth-first order in which ComboBox counts items.
            scanFolder (subMenu, file, visited, depth + 1);
            menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu);
        }
    }

    // This folder's presets come after all its sub-menus, in sorted order, and each one's id
    // equals its presetPaths position plus one.
    for (const auto& file : presetFiles)
    {
        menu.addItem (nextItemId++, file.getFileNameWithoutExtension());
        presetManager->presetPaths.add (file);
    }
}

void PresetBox::showCurrentPreset()
{
    const auto index = presetManager->currentPresetIndex();
    const auto modified = presetManager->isPresetModified();

    if (index >= 0 && ! modified)
    {
        setSelectedItemIndex (index, juce::dontSendNotification);
        return;
    }

    // A listed but modified preset keeps its item's text, so "Warm" shows as "Warm*"; a preset
    // that is not listed falls back to the state's name.
    const auto name = index >= 0 ? getItemText (index) : presetManager->presetName();

    // The mark goes behind a name; with no name (after a delete) there is nothing it could mark.
    showUnselectedText (name.isEmpty() || ! modified ? name : name + "*");
}

void PresetBox::showUnselectedText (const juce::String& text)
{
    // Id 0 deselects without notifying, so onChange cannot load anything here.
    setSelectedId (0, juce::dontSendNotification);
    textLabel().setText (text, juce::dontSendNotification);
    repaint();
}

juce::Label& PresetBox::textLabel()
{
    // A combo box's one child is the label that shows its text; the framework makes it with the box.
    return *dynamic_cast<juce::Label*> (getChildComponent (0));
}

void PresetBox::presetChanged()
{
    showCurrentPreset();
}

void PresetBox::loadPresetAt (int index)
{
    auto file = presetManager->presetFileAt (index);

    // A file gone from the disk, or the empty File that an out-of-range index gives, brings up the
    // load chooser; on cancel the missing file is passed on and readPresetBytes refuses it.
    if (! file.exists())
        if (const auto chosen = presetManager->chooseFile (presetManager->loadChooserRequest()); chosen != juce::File())
            file = chosen;

    presetManager->loadPresetFile (file);

    // The preset loaded, or, when the file was refused, the one that is still there.
    showCurrentPreset();
}

void PresetBox::loadSelectedPreset()
{
    if (const auto index = getSelectedItemIndex(); index >= 0)
        loadPresetAt (index);
}

void PresetBox::saveAsNewPreset()
{
    presetManager->savePreset (nullptr, {});
    refreshPresetList();
}

void PresetBox::deleteCurrentPreset()
{
    // The list is rescanned only when the file actually went to the trash.
    if (presetManager->moveCurrentPresetToTrash())
        refreshPresetList();
}

void PresetBox::stepToPreset (int direction)
{
    const auto numPresets = presetManager->presetPaths.size();
    auto index = presetManager->currentPresetIndex();

    // With no current preset, -1 lets the first forward step land on 0, and numPresets lets the
    // first backward step land on numPresets - 1.
    if (index < 0)
        index = direction > 0 ? -1 : numPresets;

    // A preset another instance deleted (or a folder named like one) is passed over, not asked for.
    for (int step = 0; step < numPresets; ++step)
    {
        // Adding numPresets keeps the sum non-negative going backwards: from 0 of 5, (0 - 1 + 5) %
        // 5 = 4. An empty list never enters the loop, so the modulo never divides by zero.
        index = (index + direction + numPresets) % numPresets;

        if (isRegularFile (presetManager->presetFileAt (index)))
        {
            loadPresetAt (index);
            return;
        }
    }
}

void PresetBox::showPopup()
{
    // The menu answers asynchronously, and the SafePointer drops the answer if the box has been
    // deleted by then.
    popupMenu().showMenuAsync (popupOptions(), [box = SafePointer<PresetBox> (this)] (int chosenId)
                               {
                                   if (box != nullptr)
                                       box->popupMenuFinished (chosenId);
                               });
}

juce::PopupMenu PresetBox::popupMenu()
{
    // A copy, so the ticks and the placeholder entry never change the box's own menu.
    auto menu = *getRootMenu();
    // No current preset gives -1 + 1 = 0, which ticks no item.
    const auto currentId = presetManager->currentPresetIndex() + 1;

    if (menu.getNumItems() == 0)
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);

    // Recursive iteration also reaches the items inside sub-menus.
    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
        iterator.getItem().isTicked = currentId != 0 && iterator.getItem().itemID == currentId;

    menu.setLookAndFeel (&getLookAndFeel());
    return menu;
}

void PresetBox::popupMenuFinished (int chosenId)
{
    hidePopup();

    if (chosenId != 0)
        loadPresetAt (chosenId - 1); // item k has id k + 1
}

juce::PopupMenu::Options PresetBox::popupOptions()
{
    return getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, textLabel())
        .withItemThatMustBeVisible (presetManager->currentPresetIndex() + 1);
}
