#include "PresetTestSupport.h"
#include "presets/PresetBox.h"

#include <filesystem>
#include <map>

using namespace PresetTestSupport;

namespace
{
/** Runs the message loop (the parameter tree's timer, queued change notifications) until the condition holds
    or two seconds have passed; returns the condition. */
bool runMessageLoopUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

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

TEST_F (PresetBoxTest, TwoPresetsOfOneNameSelectTheFirstInItemOrder)
{
    createEntry (presetFolder(), "Bank/Default.rcp", textBytes ("x"));

    PresetBox box (manager());

    EXPECT_EQ (itemTexts (box), juce::StringArray ("Default", "Default"));
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_EQ (manager().presetFileAt (0), presetFolder().getChildFile ("Bank/Default.rcp"));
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

TEST_F (PresetBoxTest, RefreshShowsTheCurrentNameAndTheModifiedMark)
{
    struct Case
    {
        const char* name;
        bool modified;
        const char* shown;
        int selectedIndex;
    };
    const Case cases[] = {
        { "Default", false, "Default", 0 },
        { "Default", true, "Default*", -1 },
        { "Gone", false, "Gone", -1 },
        { "Gone", true, "*", -1 }, // the mark follows the selected item's text, and none is selected
    };

    PresetBox box (manager());
    for (const auto& c : cases)
    {
        setPresetProperties (c.name, c.modified);
        box.refreshPresetList();

        EXPECT_EQ (box.getText(), c.shown) << c.name << " " << c.modified;
        EXPECT_EQ (box.getSelectedItemIndex(), c.selectedIndex) << c.name << " " << c.modified;
    }
}

TEST_F (PresetBoxTest, AParameterChangeMarksThePresetModifiedButPresetPropertiesDoNot)
{
    PresetBox box (manager());

    state().setProperty ("Current_Selected_Preset", "Renamed", nullptr);
    EXPECT_EQ (modifiedFlag(), juce::var (false));

    ProcessorTestSupport::setParameter (*processor, "driveKnob", 1.2f);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return modifiedFlag() == juce::var (true); }));
    EXPECT_EQ (box.getText(), "Default") << "the mark shows from the next refresh on";

    setPresetProperties ("Default", true);
    box.refreshPresetList();
    EXPECT_EQ (box.getText(), "Default*");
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
    ASSERT_TRUE (runMessageLoopUntil ([this] { return modifiedFlag() == juce::var (true); }));
    setPresetProperties ("Other", true);
    box.refreshPresetList(); // as when the editor opens again: "Other*", nothing selected

    select (box, "Warm");

    const auto loaded = parameterValues (*processor);
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (loaded[i], saved[i], 1.0e-6f) << processor->getParameters()[(int) i]->getName (64);
    EXPECT_EQ (presetName(), "Warm");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    runMessageLoopFor (700); // the parameter tree's timer writes the loaded values into the tree meanwhile
    EXPECT_EQ (modifiedFlag(), juce::var (false)) << "the values a load sets do not count as a change";
    EXPECT_EQ (box.getText(), "Warm");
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
        }
    }

    rebuildProcessor();
    PresetBox freshBox (manager());
    const auto before = stateOf (*processor);
    select (freshBox, "folder");
    EXPECT_EQ (stateOf (*processor), before) << "a folder named like a preset loads nothing";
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

// The box's values used to stay on the tree a host restore had replaced, so a refresh showed a name from the
// old state, selected that preset, and its queued notification then loaded it over the restored state.
TEST_F (PresetBoxTest, AHostRestoreIsFollowedByTheShownName)
{
    createEntry (presetFolder(), "FromProject.rcp", textBytes ("x"));
    PresetBox box (manager());
    const auto project = alteredState ("intrimKnob", -5.0, "FromProject");

    processor->setStateInformation (project.getData(), (int) project.getSize());
    box.refreshPresetList();

    EXPECT_EQ (box.getText(), "FromProject");
    runMessageLoopFor (50);
    EXPECT_EQ (raw ("intrimKnob"), -5.0f);
}

// A parameter change the tree had not taken yet reached it while the state was being saved, after the preset
// properties were set, so the new preset was saved, and shown, as modified.
TEST_F (PresetBoxTest, SavingRightAfterAParameterChangeKeepsThePresetUnmodified)
{
    PresetBox box (manager());
    ProcessorTestSupport::setParameter (*processor, "driveKnob", 1.2f);

    const auto target = presetFolder().getChildFile ("Fresh.rcp");
    manager().savePreset (&box, target);

    EXPECT_EQ (modifiedFlag(), juce::var (false));
    const auto saved = contentsOf (target);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    EXPECT_EQ (tree["Preset_Has_Been_Modified"], juce::var (false));
    EXPECT_NEAR ((double) tree.getChildWithProperty ("id", "driveKnob")["value"], 1.2, 1.0e-6);
}
