#include "PresetTestSupport.h"
#include "presets/PresetBox.h"

#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace PresetTestSupport;

namespace
{
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

juce::StringArray subMenuNames (juce::ComboBox& box)
{
    juce::StringArray names;
    for (juce::PopupMenu::MenuItemIterator item (*box.getRootMenu()); item.next();)
        if (item.getItem().subMenu != nullptr)
            names.add (item.getItem().text);
    return names;
}

/** Item k has id k + 1 and stands for presetPaths[k], whose name it shows. */
void expectItemInvariant (const PresetBox& box, const char* context)
{
    const auto& paths = box.presetManager->presetPaths;
    ASSERT_EQ (box.getNumItems(), paths.size()) << context;
    for (int k = 0; k < box.getNumItems(); ++k)
    {
        EXPECT_EQ (box.getItemId (k), k + 1) << context;
        EXPECT_EQ (box.getItemText (k), paths[k].getFileNameWithoutExtension()) << context;
    }
}

void select (PresetBox& box, const juce::String& text)
{
    const auto index = itemTexts (box).indexOf (text);
    ASSERT_GE (index, 0) << text;
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

class PresetBoxTest : public PresetFixture
{
protected:
    void emptyPresetFolder()
    {
        presetFolder().deleteRecursively();
        presetFolder().createDirectory();
    }

    /** The processor's state with one parameter value and the preset name changed, as bytes of a preset file. */
    juce::MemoryBlock alteredState (const char* id, double value, const char* presetName)
    {
        auto tree = processor->valueTreeState->copyState();
        tree.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);
        tree.setProperty ("Current_Selected_Preset", presetName, nullptr);
        return bytesOf (tree);
    }

    float raw (const char* id) { return processor->valueTreeState->getRawParameterValue (id)->load(); }
};
} // namespace

TEST_F (PresetBoxTest, StartsWithTheFolderListedAndTheDefaultPresetSelected)
{
    PresetBox box (manager());

    EXPECT_EQ (itemTexts (box), juce::StringArray ("Default"));
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_EQ (box.getTextWhenNothingSelected(), "No Preset Selected");
    EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "No Presets In Directory");
    expectItemInvariant (box, "start");
}

TEST_F (PresetBoxTest, ListsSubFoldersFirstThenPresetsSortedWithoutLetterCase)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> entries; // a trailing "/" makes a folder
        std::vector<const char*> items;
        std::vector<const char*> subMenus;
    };
    const Case cases[] = {
        { "empty folder", {}, {}, {} },
        { "case ignored in extension and order", { "b.rcp", "A.rcp", "c.RCP", "notes.txt" }, { "A", "b", "c" }, {} },
        { "sub-folder before the folder's own presets", { "z.rcp", "Sub/a.rcp" }, { "a", "z" }, { "Sub" } },
        { "nested sub-folders", { "r.rcp", "A/a.rcp", "A/B/b.rcp", "A/B/C/c.rcp" }, { "c", "b", "a", "r" }, { "A" } },
        { "a folder named like a preset is a preset item", { "x.rcp/", "y.rcp" }, { "x", "y" }, {} },
        { "a dotted folder name loses its last part", { "Live.Sets/l.rcp" }, { "l" }, { "Live" } },
        { "an empty sub-folder is an empty sub-menu", { "Empty/" }, {}, { "Empty" } },
    };

    for (const auto& c : cases)
    {
        emptyPresetFolder();
        for (const auto* entry : c.entries)
            createEntry (presetFolder(), entry, textBytes ("x"));

        PresetBox box (manager());

        EXPECT_EQ (itemTexts (box), juce::StringArray (c.items.data(), (int) c.items.size())) << c.name;
        EXPECT_EQ (subMenuNames (box), juce::StringArray (c.subMenus.data(), (int) c.subMenus.size())) << c.name;
        expectItemInvariant (box, c.name);
    }
}

TEST_F (PresetBoxTest, ItemInvariantHoldsThroughSiblingAndNestedFolders)
{
    emptyPresetFolder();
    const char* files[] = { "One/a.rcp", "One/b.rcp", "Two/c.rcp", "Two/Deep/d.rcp", "Two/Deep/Deeper/e.rcp", "f.rcp" };
    for (const auto* file : files)
        createEntry (presetFolder(), file, textBytes ("x"));

    PresetBox box (manager());
    box.refreshPresetList();

    expectItemInvariant (box, "after a second refresh");
    EXPECT_EQ (box.getNumItems(), (int) std::size (files));
    for (const auto* file : files)
        EXPECT_TRUE (manager().presetPaths.contains (presetFolder().getChildFile (file))) << file;
    EXPECT_EQ (box.getItemText (box.getNumItems() - 1), "f") << "the top folder's presets come last";
}

// The box used to select the first item whose text was the state's name: another folder's preset of that name.
TEST_F (PresetBoxTest, OfTwoPresetsOfOneNameTheFileInUseIsSelected)
{
    createEntry (presetFolder(), "Bank/Default.rcp", textBytes ("x"));

    PresetBox box (manager());

    EXPECT_EQ (itemTexts (box), juce::StringArray ("Default", "Default"));
    EXPECT_EQ (manager().presetFileAt (box.getSelectedItemIndex()), presetFolder().getChildFile ("Default.rcp"));
}

// A link back up the tree used to send the scan round the loop without end.
TEST_F (PresetBoxTest, LinkedFoldersAreScannedOnceAndLoopsEnd)
{
    createEntry (presetFolder(), "Bank/p.rcp", textBytes ("x"));
    const auto bank = presetFolder().getChildFile ("Bank");
    ASSERT_TRUE (presetFolder().createSymbolicLink (bank.getChildFile ("Up"), true));
    ASSERT_TRUE (bank.createSymbolicLink (bank.getChildFile ("Itself"), true));
    ASSERT_TRUE (bank.createSymbolicLink (presetFolder().getChildFile ("Alias"), true));

    PresetBox box (manager());

    auto texts = itemTexts (box);
    texts.sort (false);
    EXPECT_EQ (texts, juce::StringArray ("Default", "p"));
    EXPECT_EQ (subMenuNames (box).size(), 1) << "Bank and its alias are one folder";
    expectItemInvariant (box, "links");
}

TEST_F (PresetBoxTest, AVeryDeepTreeIsListedDownToTheDepthLimit)
{
    emptyPresetFolder();
    auto folder = presetFolder();
    for (int depth = 0; depth <= PresetBox::maxFolderDepth + 10; ++depth)
    {
        createEntry (folder, "p" + juce::String (depth) + ".rcp", textBytes ("x"));
        folder = folder.getChildFile ("Level");
    }

    PresetBox box (manager());

    const auto texts = itemTexts (box);
    EXPECT_EQ (texts.size(), PresetBox::maxFolderDepth + 1);
    EXPECT_TRUE (texts.contains ("p0"));
    EXPECT_TRUE (texts.contains ("p" + juce::String (PresetBox::maxFolderDepth)));
    EXPECT_FALSE (texts.contains ("p" + juce::String (PresetBox::maxFolderDepth + 1)));
    expectItemInvariant (box, "deep");
}

// The box used to show the state's name and select the first item with that text; the mark came after the
// selected item's text, so a name in no item showed a lone "*".
TEST_F (PresetBoxTest, ShowsTheFileInUseOrElseTheStatesNameWithTheMark)
{
    struct Case
    {
        const char* name;
        bool fileKnown; // the fresh instance knows "Default.rcp"; a host restore leaves it knowing none
        bool modified;
        const char* shown;
        int selectedIndex;
    };
    const Case cases[] = {
        { "Default", true, false, "Default", 0 },
        { "Default", true, true, "Default*", -1 },
        { "Renamed", true, false, "Default", 0 }, // the file's item, whatever name its state carries
        { "Default", false, false, "Default", -1 }, // the name of a listed preset, but not known to be its file
        { "Gone", false, true, "Gone*", -1 },
        { "", false, true, "", -1 }, // no name, no lone mark: "No Preset Selected" is drawn
    };

    for (const auto& c : cases)
    {
        rebuildProcessor();
        if (! c.fileKnown)
            forgetPresetFile();
        setPresetProperties (c.name, c.modified);
        PresetBox box (manager());

        EXPECT_EQ (box.getText(), c.shown) << c.name << " " << c.fileKnown << " " << c.modified;
        EXPECT_EQ (box.getSelectedItemIndex(), c.selectedIndex) << c.name << " " << c.fileKnown << " " << c.modified;
    }
}

// The mark used to be set only by the open editor's box, shown only when the editor was opened again, and
// written on whatever thread changed the tree.
TEST_F (PresetBoxTest, AnyParameterChangeMarksThePresetModifiedAtOnce)
{
    struct Case
    {
        const char* name;
        bool editorOpen;
        bool fromAnotherThread;
    };
    const Case cases[] = {
        { "a knob in the open editor", true, false },
        { "host automation on the audio thread while the editor is open", true, true },
        { "host automation while the editor is closed", false, true },
        { "a change on the message thread while the editor is closed", false, false },
    };

    for (const auto& c : cases)
    {
        rebuildProcessor();
        std::optional<PresetBox> box;
        if (c.editorOpen)
            box.emplace (manager());

        if (c.fromAnotherThread)
            std::thread ([this] { ProcessorTestSupport::setParameter (*processor, "driveKnob", 1.2f); }).join();
        else
            ProcessorTestSupport::setParameter (*processor, "driveKnob", 1.2f);

        EXPECT_TRUE (runMessageLoopUntil ([this] { return modifiedFlag() == juce::var (true); })) << c.name;
        if (box)
            EXPECT_EQ (box->getText(), "Default*") << c.name;
        EXPECT_EQ (juce::ValueTree::readFromData (stateOf (*processor).getData(), stateOf (*processor).getSize())
                       ["Preset_Has_Been_Modified"],
                   juce::var (true))
            << c.name << ": the saved state carries the mark";
    }
}

TEST_F (PresetBoxTest, NeitherPresetPropertiesNorLoadsNorHostRestoresMarkThePreset)
{
    PresetBox box (manager());
    const auto project = alteredState ("intrimKnob", -5.0, "FromProject");
    createEntry (presetFolder(), "Loaded.rcp", alteredState ("driveKnob", 0.7, "Loaded"));

    state().setProperty ("Current_Selected_Preset", "Renamed", nullptr);
    std::thread ([&] { restoreAsHost (project); }).join();
    runMessageLoopFor (300);
    EXPECT_EQ (modifiedFlag(), juce::var (false)) << "a host restore";

    box.refreshPresetList();
    select (box, "Loaded");
    runMessageLoopFor (300); // the parameter tree's timer writes the loaded values into the tree meanwhile
    EXPECT_EQ (modifiedFlag(), juce::var (false)) << "a preset load";
    EXPECT_EQ (box.getText(), "Loaded");
}

TEST_F (PresetBoxTest, LoadingAPresetRestoresEveryParameterAndItsNameWithoutTheMark)
{
    ProcessorTestSupport::setParameter (*processor, "driveKnob", 1.2f);
    ProcessorTestSupport::setParameter (*processor, "LFFreqKnob", 250.0f);
    ProcessorTestSupport::setParameter (*processor, "typeAbutton", 0.0f);
    ProcessorTestSupport::setParameter (*processor, "typeFbutton", 1.0f);
    manager().savePreset (nullptr, presetFolder().getChildFile ("Warm.rcp"));
    const auto saved = parameterValues (*processor);

    PresetBox box (manager());
    ProcessorTestSupport::setParameter (*processor, "driveKnob", 0.3f);
    ProcessorTestSupport::setParameter (*processor, "typeFbutton", 0.0f);
    ProcessorTestSupport::setParameter (*processor, "outtrimKnob", -6.0f);
    ASSERT_TRUE (runMessageLoopUntil ([&box] { return box.getText() == "Warm*"; }));

    select (box, "Warm");

    const auto loaded = parameterValues (*processor);
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (loaded[i], saved[i], 1.0e-6f) << processor->getParameters()[(int) i]->getName (64);
    EXPECT_EQ (presetName(), "Warm");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (box.getText(), "Warm");
    EXPECT_EQ (stateOf (*processor), contentsOf (presetFolder().getChildFile ("Warm.rcp")));
}

// A file that named no preset inside loaded with an empty name.
TEST_F (PresetBoxTest, APresetWithoutPresetPropertiesIsNamedByItsFile)
{
    auto tree = juce::ValueTree::readFromData (stateOf (*processor).getData(), stateOf (*processor).getSize());
    tree.removeAllProperties (nullptr);
    createEntry (presetFolder(), "Bare.rcp", bytesOf (tree));
    forgetPresetFile();
    setPresetProperties ("Other", true);
    PresetBox box (manager());

    select (box, "Bare");

    EXPECT_EQ (presetName(), "Bare");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (box.getText(), "Bare");
}

TEST_F (PresetBoxTest, ValuesALoadCorrectsDoNotMarkThePresetModified)
{
    createEntry (presetFolder(), "Loud.rcp", alteredState ("intrimKnob", 50.0, "Loud")); // beyond the range
    PresetBox box (manager());

    select (box, "Loud");

    EXPECT_EQ (raw ("intrimKnob"), 12.0f);
    EXPECT_EQ (presetName(), "Loud");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
}

// Reading used to take any file whole and narrow its size to an int; a file of 4 GiB and a few bytes then
// passed as a few bytes. Refused, unreadable or foreign files now leave the state exactly as it was.
TEST_F (PresetBoxTest, FilesThatAreNoPresetLeaveTheStateAlone)
{
    const auto valid = alteredState ("intrimKnob", -7.0, "Sneaky");
    auto paddedPastTheLimit = valid;
    paddedPastTheLimit.setSize ((size_t) ProcessorPresetManager::maxPresetFileBytes + 1, true);
    juce::ValueTree foreign ("OTHERPRODUCT");
    foreign.appendChild (juce::ValueTree ("PARAM", { { "id", "intrimKnob" }, { "value", -7.0 } }), nullptr);

    struct Case
    {
        const char* file;
        juce::MemoryBlock bytes;
        std::int64_t sparseSize; // grown with a hole after the bytes, when not 0
        bool loads;
    };
    const Case cases[] = {
        { "valid.rcp", valid, 0, true }, // the others hold the same state, so each would load were it read
        { "oversized.rcp", paddedPastTheLimit, 0, false },
        { "narrowed.rcp", valid, (std::int64_t (1) << 32) + (std::int64_t) valid.getSize(), false },
        { "empty.rcp", {}, 0, false },
        { "garbage.rcp", textBytes ("not a state at all"), 0, false },
        { "foreign.rcp", bytesOf (foreign), 0, false },
    };
    for (const auto& c : cases)
    {
        createEntry (presetFolder(), c.file, c.bytes);
        if (c.sparseSize != 0)
            std::filesystem::resize_file (presetFolder().getChildFile (c.file).getFullPathName().toStdString(),
                                          (std::uintmax_t) c.sparseSize);
    }

    createEntry (presetFolder(), "folder.rcp/");
    // A named pipe passed the existence test, and opening it waited for a writer for ever.
    ASSERT_EQ (mkfifo (presetFolder().getChildFile ("pipe.rcp").getFullPathName().toRawUTF8(), 0600), 0);

    const auto refusedWithoutAFile = { "folder", "pipe" };
    for (const auto& c : cases)
    {
        rebuildProcessor();
        PresetBox freshBox (manager());
        const auto before = stateOf (*processor);

        select (freshBox, juce::File (c.file).getFileNameWithoutExtension());

        EXPECT_EQ (raw ("intrimKnob"), c.loads ? -7.0f : 0.0f) << c.file;
        if (! c.loads)
        {
            EXPECT_EQ (stateOf (*processor), before) << c.file;
            EXPECT_EQ (freshBox.getText(), "Default") << c.file << ": shown as if it were loaded";
        }
    }

    for (const auto* name : refusedWithoutAFile)
    {
        rebuildProcessor();
        PresetBox freshBox (manager());
        const auto before = stateOf (*processor);
        select (freshBox, name);
        EXPECT_EQ (stateOf (*processor), before) << name;
        EXPECT_EQ (freshBox.getText(), "Default") << name;
    }
}

TEST_F (PresetBoxTest, APresetGoneFromTheDiskAsksForAFile)
{
    const auto elsewhere = home.folder.getChildFile ("Elsewhere/Found.rcp");
    createEntry (elsewhere.getParentDirectory(), elsewhere.getFileName(), alteredState ("intrimKnob", -7.0, "Found"));

    for (const auto& answer : { juce::File(), elsewhere })
    {
        rebuildProcessor();
        createEntry (presetFolder(), "Gone.rcp", alteredState ("intrimKnob", -3.0, "Gone"));
        PresetBox box (manager());
        presetFolder().getChildFile ("Gone.rcp").deleteFile();
        answers.requests.clear();
        answers.willAnswer (answer);

        select (box, "Gone");

        ASSERT_EQ (answers.requests.size(), 1u);
        const auto& request = answers.requests.front();
        EXPECT_EQ (request.title, "Choose preset...");
        EXPECT_EQ (request.initialFileOrDirectory, presetFolder());
        EXPECT_EQ (request.filePatterns, "*.rcp");
        EXPECT_EQ (request.flags, 5) << "open mode, files";
        EXPECT_EQ (raw ("intrimKnob"), answer == elsewhere ? -7.0f : 0.0f);
        EXPECT_EQ (presetName(), answer == elsewhere ? "Found" : "Default");
    }
}

// The box used to go on showing the name of the state a host restore had replaced (and Delete then removed
// that preset); a refresh selected the restored name's first item, whose queued notification loaded it.
TEST_F (PresetBoxTest, AHostRestoreIsShownByNameWithNothingSelectedOrLoaded)
{
    createEntry (presetFolder(), "FromProject.rcp", textBytes ("x"));
    PresetBox box (manager());
    const auto project = alteredState ("intrimKnob", -5.0, "FromProject");

    std::thread ([&] { restoreAsHost (project); }).join();

    EXPECT_TRUE (runMessageLoopUntil ([&box] { return box.getText() == "FromProject"; }));
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_EQ (manager().currentPresetFile(), juce::File());
    runMessageLoopFor (50);
    EXPECT_EQ (raw ("intrimKnob"), -5.0f);
}

TEST_F (PresetBoxTest, ThePopupTicksTheFileInUseAndOpensWithItInView)
{
    emptyPresetFolder();
    for (int i = 0; i < 120; ++i)
        createEntry (presetFolder(), juce::String::formatted ("p%03d.rcp", i), stateOf (*processor));
    createEntry (presetFolder(), "Bank/p110.rcp", stateOf (*processor));
    PresetBox box (manager());
    box.loadPresetAt (111); // the top folder's p110, after the bank's

    EXPECT_EQ (box.popupOptions().getItemThatMustBeVisible(), 112);
    juce::StringArray ticked;
    const auto menu = box.popupMenu();
    for (juce::PopupMenu::MenuItemIterator item (menu, true); item.next();)
        if (item.getItem().isTicked)
            ticked.add (juce::String (item.getItem().itemID));
    EXPECT_EQ (ticked, juce::StringArray ("112"));
}

// A parameter change the tree had not taken yet reached it while the state was being saved, after the preset
// properties were set, so the new preset was saved, and shown, as modified.
TEST_F (PresetBoxTest, SavingRightAfterAParameterChangeKeepsThePresetUnmodified)
{
    PresetBox box (manager());
    ProcessorTestSupport::setParameter (*processor, "driveKnob", 1.2f);

    const auto target = presetFolder().getChildFile ("Fresh.rcp");
    manager().savePreset (nullptr, target);

    EXPECT_EQ (modifiedFlag(), juce::var (false));
    const auto saved = contentsOf (target);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    EXPECT_EQ (tree["Preset_Has_Been_Modified"], juce::var (false));
    EXPECT_NEAR ((double) tree.getChildWithProperty ("id", "driveKnob")["value"], 1.2, 1.0e-6);
}
