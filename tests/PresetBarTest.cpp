#include "EditorFixture.h"

using namespace EditorFixtureSupport;
using namespace PresetTestSupport;

namespace
{
class PresetBarTest : public EditorFixture
{
protected:
    /** Replaces the preset folder's contents: presets saved under their names (a trailing "/" makes a folder).
        The state names the default preset afterwards, which is no longer listed. */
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
        setPresetProperties ("Default", false);
    }

    PresetBox& box() { return editor->presetBox; }

    juce::String shown() { return box().getText(); }

    void select (const juce::String& text)
    {
        for (int i = 0; i < box().getNumItems(); ++i)
            if (box().getItemText (i) == text)
                return box().setSelectedItemIndex (i, juce::dontSendNotification);
        FAIL() << "no item " << text;
    }

    /** A click on a preset key (on its picture, the upper half of its bounds), then the message loop that
        delivers the box's change and its load. */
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
};
} // namespace

TEST_F (PresetBarTest, NextAndPreviousStepInItemOrderAndWrapAround)
{
    presetFolderHolds ({ "b.rcp", "a.rcp", "Live/x.rcp", "Live/w.rcp" });
    openEditor();

    // Sub-folders' presets come first; the box shows "Default" (gone from the folder), so nothing is selected.
    ASSERT_EQ (box().getSelectedItemIndex(), -1);
    EXPECT_EQ (stepThrough (editor->nextPresetButton, 5), (std::vector<juce::String> { "w", "x", "a", "b", "w" }));
    EXPECT_EQ (stepThrough (editor->previousPresetButton, 2), (std::vector<juce::String> { "b", "a" }));
    EXPECT_EQ (presetName(), "a") << "each step loads the preset it selects";
}

TEST_F (PresetBarTest, FromNoSelectionNextTakesTheFirstAndPreviousTheLast)
{
    presetFolderHolds ({ "a.rcp", "b.rcp", "c.rcp" });
    setPresetProperties ("a", true); // shown as "a*": no item selected
    openEditor();
    ASSERT_EQ (shown(), "a*");

    press (editor->previousPresetButton);
    EXPECT_EQ (shown(), "c");

    setPresetProperties ("gone", false);
    box().refreshPresetList();
    press (editor->nextPresetButton);
    EXPECT_EQ (shown(), "a");
}

TEST_F (PresetBarTest, OneSelectedPresetIsSteppedOntoItselfWithoutALoad)
{
    presetFolderHolds ({ "only.rcp" });
    setPresetProperties ("only", false);
    openEditor();
    ASSERT_EQ (shown(), "only");
    set (ParameterIds::driveKnob, 1.0f);

    press (editor->nextPresetButton);
    press (editor->previousPresetButton);

    EXPECT_EQ (shown(), "only");
    EXPECT_FLOAT_EQ (raw (ParameterIds::driveKnob), 1.0f) << "the preset was loaded again";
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
    EXPECT_GE (box().getSelectedItemIndex(), 0);
    EXPECT_EQ (presetName(), "Warm");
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
}

TEST_F (PresetBarTest, DeleteRemovesTheSelectedPresetAndSelectsNothing)
{
    presetFolderHolds ({ "a.rcp", "b.rcp" });
    setPresetProperties ("b", false);
    openEditor();
    ASSERT_EQ (shown(), "b");

    press (editor->deletePresetButton);

    EXPECT_FALSE (presetFolder().getChildFile ("b.rcp").exists());
    EXPECT_TRUE (presetFolder().getChildFile ("a.rcp").exists());
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_EQ (shown(), ""); // the box draws "No Preset Selected" in its place
    EXPECT_EQ (presetName(), "");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (box().getNumItems(), 1);
}

TEST_F (PresetBarTest, DeletingTheOnlyPresetLeavesAnEmptyFolder)
{
    presetFolderHolds ({ "only.rcp" });
    setPresetProperties ("only", false);
    openEditor();

    press (editor->deletePresetButton);

    EXPECT_TRUE (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
    EXPECT_EQ (box().getNumItems(), 0);
    EXPECT_EQ (shown(), "");
    EXPECT_EQ (box().getTextWhenNoChoicesAvailable(), "No Presets In Directory");
}

TEST_F (PresetBarTest, DeleteWithoutASelectedListedFileDeletesNothing)
{
    presetFolderHolds ({ "a.rcp" });
    openEditor();

    for (auto [name, modified] : { std::pair { "a", true }, { "elsewhere", false } })
    {
        setPresetProperties (name, modified);
        box().refreshPresetList();
        press (editor->deletePresetButton);
        EXPECT_TRUE (presetFolder().getChildFile ("a.rcp").existsAsFile()) << name;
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
    openEditor();

    select ("keep");
    press (editor->deletePresetButton);
    EXPECT_TRUE (outside.getChildFile ("keep.rcp").existsAsFile());

    select ("link");
    press (editor->deletePresetButton);
    EXPECT_FALSE (presetFolder().getChildFile ("link.rcp").exists());
    EXPECT_TRUE (outside.getChildFile ("target.rcp").existsAsFile());
}
