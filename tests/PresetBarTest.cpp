#include "EditorFixture.h"

#include <sys/stat.h>

using namespace EditorFixtureSupport;
using namespace PresetTestSupport;

namespace
{
class PresetBarTest : public EditorFixture
{
protected:
    /** Replaces the preset folder's contents: presets saved under their names (a trailing "/" makes a folder).
        Afterwards the instance knows no preset file and the state names "Default", which is no longer listed. */
    void presetFolderHolds (std::initializer_list<const char*> entries)
    {
        presetFolder().deleteRecursively();
        presetFolder().createDirectory();
        for (const juce::String entry : entries)
        {
            const auto isFolder = entry.endsWith ("/");
            const auto file = presetFolder().getChildFile (entry);
            ASSERT_TRUE ((isFolder ? file : file.getParentDirectory()).createDirectory()) << entry;
            if (! isFolder)
                manager().savePreset (nullptr, file);
        }
        forgetPresetFile();
        setPresetProperties ("Default", false);
    }

    PresetBox& box() { return editor->presetBox; }

    juce::String shown() { return box().getText(); }

    /** Loads a listed preset as a pick from the popup does. */
    void pick (const juce::String& text)
    {
        for (int i = 0; i < box().getNumItems(); ++i)
            if (box().getItemText (i) == text)
                return box().popupMenuFinished (box().getItemId (i));
        FAIL() << "no item " << text;
    }

    void pickFile (const char* relativePath)
    {
        const auto index = manager().presetPaths.indexOf (presetFolder().getChildFile (relativePath));
        ASSERT_GE (index, 0) << relativePath;
        box().popupMenuFinished (index + 1);
    }

    /** A click on a preset key (on its picture, the upper half of its bounds), then the message loop. */
    void press (RetroCircuitSimpleButton& key)
    {
        clickDesign (key.getBounds().withHeight (key.getHeight() / 2));
        EditorTestSupport::runMessageLoopFor (30);
    }

    std::vector<juce::String> stepThrough (RetroCircuitSimpleButton& key, int steps)
    {
        std::vector<juce::String> seen;
        for (int i = 0; i < steps; ++i)
        {
            press (key);
            seen.push_back (shown());
        }
        return seen;
    }

    juce::File trashed (const char* fileName) const { return trashFolder().getChildFile (fileName); }
};
} // namespace

TEST_F (PresetBarTest, NextAndPreviousStepInItemOrderAndWrapAround)
{
    presetFolderHolds ({ "b.rcp", "a.rcp", "Live/x.rcp", "Live/w.rcp" });
    openEditor();

    // Sub-folders' presets come first; with no preset file in use Next starts at the first.
    ASSERT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (stepThrough (editor->nextPresetButton, 5), (std::vector<juce::String> { "w", "x", "a", "b", "w" }));
    EXPECT_EQ (stepThrough (editor->previousPresetButton, 2), (std::vector<juce::String> { "b", "a" }));
    EXPECT_EQ (presetName(), "a") << "each step loads the preset it selects";

    forgetPresetFile();
    press (editor->previousPresetButton);
    EXPECT_EQ (shown(), "b") << "with no preset file in use Previous starts at the last";
}

TEST_F (PresetBarTest, StepsGoFromTheModifiedPresetAndPassOverFilesGoneFromTheDisk)
{
    presetFolderHolds ({ "a.rcp", "b.rcp", "c.rcp", "d.rcp" });
    openEditor();
    pick ("b");
    set (ParameterIds::driveKnob, raw (ParameterIds::driveKnob) + 0.5f);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return shown() == "b*"; }));

    // Another instance deletes c: the step goes on to d without asking for a file.
    presetFolder().getChildFile ("c.rcp").deleteFile();
    press (editor->nextPresetButton);
    EXPECT_EQ (shown(), "d");

    press (editor->previousPresetButton);
    EXPECT_EQ (shown(), "b");
    EXPECT_TRUE (answers.requests.empty());
}

// Re-picking the preset shown, or stepping onto it as the only one, used to load nothing: the changed sound stayed.
TEST_F (PresetBarTest, ChoosingThePresetShownLoadsItAgain)
{
    presetFolderHolds ({ "only.rcp" });
    openEditor();
    pick ("only");
    ASSERT_EQ (shown(), "only");
    const auto savedDrive = raw (ParameterIds::driveKnob);

    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Next", [this] { press (editor->nextPresetButton); } },
        { "Previous", [this] { press (editor->previousPresetButton); } },
        { "the popup", [this] { pick ("only"); } },
    };
    for (const auto& [way, choose] : ways)
    {
        set (ParameterIds::driveKnob, savedDrive + 0.5f);
        choose();
        EXPECT_FLOAT_EQ (raw (ParameterIds::driveKnob), savedDrive) << way;
        EXPECT_EQ (shown(), "only") << way;
    }
}

TEST_F (PresetBarTest, AnEmptyBoxStepsNowhere)
{
    presetFolderHolds ({ "Empty/" });
    openEditor();
    const auto before = stateOf (*processor);

    press (editor->nextPresetButton);
    press (editor->previousPresetButton);

    EXPECT_EQ (box().getNumItems(), 0);
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_EQ (stateOf (*processor), before);
}

TEST_F (PresetBarTest, SaveAsksForTheFileAndSelectsTheNewPreset)
{
    openEditor();
    const auto target = presetFolder().getChildFile ("Warm.rcp");
    answers.willAnswer (target);

    press (editor->savePresetButton);

    ASSERT_EQ (answers.requests.size(), 1u);
    EXPECT_EQ (answers.requests[0].title, "Choose output file location...");
    EXPECT_EQ (answers.requests[0].initialFileOrDirectory, presetFolder().getChildFile ("New Preset.rcp"));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (shown(), "Warm");
    EXPECT_EQ (manager().presetFileAt (box().getSelectedItemIndex()), target);
    EXPECT_EQ (presetName(), "Warm");
}

// The refresh after a save used to select the first item named like the new preset, and its queued
// notification loaded that item over the sound just saved.
TEST_F (PresetBarTest, SavingNeverChangesTheSound)
{
    set (ParameterIds::driveKnob, 0.1f);
    manager().savePreset (nullptr, presetFolder().getChildFile ("Bank/Warm.rcp"));
    const auto outside = home.folder.getChildFile ("Elsewhere");
    outside.createDirectory();

    struct Case
    {
        const char* name;
        juce::File answer;
        juce::File written;
        bool listed;
    };
    const Case cases[] = {
        { "a top-level preset named like a sub-folder's", presetFolder().getChildFile ("Warm.rcp"),
          presetFolder().getChildFile ("Warm.rcp"), true },
        { "a preset outside the folder named like the default", outside.getChildFile ("Default.rcp"),
          outside.getChildFile ("Default.rcp"), false },
        { "an answer without the extension", presetFolder().getChildFile ("Mine"), presetFolder().getChildFile ("Mine.rcp"),
          true },
    };

    for (const auto& c : cases)
    {
        openEditor();
        set (ParameterIds::driveKnob, 1.2f);
        answers.willAnswer (c.answer);

        press (editor->savePresetButton);
        EditorTestSupport::runMessageLoopFor (100);

        EXPECT_FLOAT_EQ (raw (ParameterIds::driveKnob), 1.2f) << c.name;
        EXPECT_TRUE (c.written.existsAsFile()) << c.name;
        EXPECT_EQ (shown(), c.written.getFileNameWithoutExtension()) << c.name;
        EXPECT_EQ (manager().presetFileAt (box().getSelectedItemIndex()), c.listed ? c.written : juce::File()) << c.name;
        set (ParameterIds::driveKnob, 0.1f);
    }
}

TEST_F (PresetBarTest, ACancelledSaveWritesNothing)
{
    openEditor();
    const auto filesBefore = presetFolder().findChildFiles (juce::File::findFiles, true).size();
    answers.willAnswer ({});

    press (editor->savePresetButton);

    EXPECT_EQ (answers.requests.size(), 1u);
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, true).size(), filesBefore);
    EXPECT_EQ (presetName(), "Default");
    EXPECT_EQ (shown(), "Default");
}

// Delete used to erase the file for good. The framework's move to the trash does nothing on Linux when the
// user has no trash folder yet; the standard one is then made.
TEST_F (PresetBarTest, DeleteMovesThePresetInUseToTheTrash)
{
    for (const auto trashExists : { true, false })
    {
        presetFolderHolds ({ "a.rcp", "b.rcp" });
        trashFolder().getParentDirectory().deleteRecursively();
        if (trashExists)
            trashFolder().createDirectory();
        openEditor();
        pick ("b");
        const auto saved = contentsOf (presetFolder().getChildFile ("b.rcp"));

        press (editor->deletePresetButton);

        EXPECT_FALSE (presetFolder().getChildFile ("b.rcp").exists()) << trashExists;
        EXPECT_EQ (contentsOf (trashed ("b.rcp")), saved) << trashExists;
        EXPECT_TRUE (presetFolder().getChildFile ("a.rcp").exists()) << trashExists;
        EXPECT_EQ (box().getSelectedId(), 0) << trashExists;
        EXPECT_EQ (shown(), "") << trashExists; // the box draws "No Preset Selected" in its place
        EXPECT_EQ (presetName(), "") << trashExists;
        EXPECT_EQ (modifiedFlag(), juce::var (false)) << trashExists;
        EXPECT_EQ (box().getNumItems(), 1) << trashExists;

        set (ParameterIds::driveKnob, raw (ParameterIds::driveKnob) + 0.5f);
        EXPECT_TRUE (runMessageLoopUntil ([this] { return modifiedFlag() == juce::var (true); }));
        EXPECT_EQ (shown(), "") << "no lone mark";
    }
}

TEST_F (PresetBarTest, DeletingTheOnlyPresetLeavesAnEmptyFolder)
{
    presetFolderHolds ({ "only.rcp" });
    openEditor();
    pick ("only");

    press (editor->deletePresetButton);

    EXPECT_TRUE (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
    EXPECT_EQ (box().getNumItems(), 0);
    EXPECT_EQ (shown(), "");
    const auto menu = box().popupMenu();
    juce::PopupMenu::MenuItemIterator onlyEntry (menu);
    ASSERT_TRUE (onlyEntry.next());
    EXPECT_EQ (onlyEntry.getItem().text, "No Presets In Directory");
    EXPECT_FALSE (onlyEntry.getItem().isEnabled);
    EXPECT_FALSE (onlyEntry.next());
}

// Delete used to act on the first item whose text was the state's name: another folder's preset of that name,
// the original of a copy whose state kept the original's name, or the preset a restored project named.
TEST_F (PresetBarTest, DeleteActsOnlyOnTheFileThisInstanceLoadedOrSaved)
{
    struct Case
    {
        const char* name;
        std::function<void()> before;
        const char* deleted; // nullptr: nothing
    };
    const Case cases[] = {
        { "Warm loaded, then the editor opened again",
          [this] { pickFile ("Warm.rcp"); openEditor(); }, "Warm.rcp" },
        { "a copy whose state is named like its original",
          [this] { pick ("Warm copy"); openEditor(); }, "Warm copy.rcp" },
        { "a project restored while the editor is open",
          [this] {
              pickFile ("Warm.rcp");
              restoreAsHost (stateOf (*processor));
              runMessageLoopUntil ([this] { return shown() == "Warm" && box().getSelectedId() == 0; });
          },
          nullptr },
        { "no preset file in use", [] {}, nullptr },
    };

    for (const auto& c : cases)
    {
        presetFolderHolds ({ "Bank/Warm.rcp", "Warm.rcp" });
        createEntry (presetFolder(), "Warm copy.rcp", contentsOf (presetFolder().getChildFile ("Warm.rcp")));
        setPresetProperties ("Warm", false);
        trashFolder().createDirectory();
        openEditor();
        c.before();

        press (editor->deletePresetButton);

        for (const auto* file : { "Bank/Warm.rcp", "Warm.rcp", "Warm copy.rcp" })
        {
            const auto shouldBeGone = c.deleted != nullptr && juce::String (file) == c.deleted;
            EXPECT_NE (presetFolder().getChildFile (file).existsAsFile(), shouldBeGone) << c.name << ": " << file;
        }
    }
}

TEST_F (PresetBarTest, DeleteNeverReachesOutsideThePresetFolder)
{
    // A folder linked into the preset folder lists presets that live elsewhere.
    const auto outside = home.folder.getChildFile ("outside");
    createEntry (outside, "keep.rcp", stateOf (*processor));
    presetFolderHolds ({});
    std::filesystem::create_directory_symlink (outside.getFullPathName().toStdString(),
                                               presetFolder().getChildFile ("Linked").getFullPathName().toStdString());
    // And a preset that is a link to a file elsewhere: removing the link leaves the file.
    createEntry (outside, "target.rcp", stateOf (*processor));
    std::filesystem::create_symlink (outside.getChildFile ("target.rcp").getFullPathName().toStdString(),
                                     presetFolder().getChildFile ("link.rcp").getFullPathName().toStdString());
    trashFolder().createDirectory();
    openEditor();

    pick ("keep");
    press (editor->deletePresetButton);
    EXPECT_TRUE (outside.getChildFile ("keep.rcp").existsAsFile());

    pick ("link");
    press (editor->deletePresetButton);
    EXPECT_FALSE (presetFolder().getChildFile ("link.rcp").exists());
    EXPECT_TRUE (outside.getChildFile ("target.rcp").existsAsFile());
}
