/*
 * Tests ProcessorPresetManager through PresetFixture, whose processor lives in a temporary home
 * with a test-controlled file chooser. The tests cover writing Default.rcp at start, copying the
 * legacy folder once into a missing preset folder, the name the save chooser proposes, and saves
 * that succeed, are cancelled or fail. Failed writes come from a folder standing in the target's
 * place, a missing folder, or ScopedFileSizeLimit, which imitates a full disk. PropertyRecorder
 * checks which listeners hear the preset properties change. Many tests count folder entries to
 * show that no temporary file remains after a save.
 */
#include "PresetTestSupport.h"

#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace PresetTestSupport;

namespace
{
using PresetManagerTest = PresetFixture;

// Counts only the folder's direct children; hidden entries are included because ignoreHiddenFiles
// is not passed, so a leftover hidden temporary file would change the count.
int entriesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

/** Records which of the two preset properties it was told about. */
struct PropertyRecorder : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        // Property changes named "value" are skipped, so parameter changes do not mix with the
        // preset properties.
        if (property.toString() != "value")
            heard.add (property.toString());
    }

    juce::StringArray heard;
};

/** Files may grow only to a few bytes while it lives, as on a full disk; writes beyond fail instead of
    stopping the process. */
class ScopedFileSizeLimit
{
public:
    // Lowers only the soft file-size limit and keeps the hard limit, so the destructor can raise
    // it back.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
        // test process.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        // Restores the limit first, then the previous signal handler.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST_F (PresetManagerTest, FirstStartMakesTheFolderAndSavesTheFreshStateAsDefault)
{
    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");

    EXPECT_EQ (manager().presetFolder, presetFolder());
    EXPECT_EQ (presetName(), "Default");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    ASSERT_TRUE (defaultPreset.existsAsFile());
    EXPECT_EQ (contentsOf (defaultPreset), stateOf (*processor));
    // A count of one shows that the first start wrote only Default.rcp.
    EXPECT_EQ (entriesIn (presetFolder()), 1) << "nothing but the default preset, no temporary file left";

    const auto bytes = contentsOf (defaultPreset);
    // Parses the saved file back into a tree to check the preset name and the modified flag stored
    // inside it.
    const auto saved = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    EXPECT_EQ (saved["Current_Selected_Preset"].toString(), "Default");
    EXPECT_EQ (saved["Preset_Has_Been_Modified"], juce::var (false));
}

TEST_F (PresetManagerTest, DefaultPresetIsWrittenAgainWhenGoneAndKeptWhenPresent)
{
    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");
    const auto usersOwn = textBytes ("the user's own default");

    defaultPreset.deleteFile();
    // Rebuilding constructs a fresh processor, which runs the start-up preset checks again.
    rebuildProcessor();
    EXPECT_EQ (contentsOf (defaultPreset), stateOf (*processor)) << "deleted: written again";

    defaultPreset.replaceWithData (usersOwn.getData(), usersOwn.getSize());
    rebuildProcessor();
    EXPECT_EQ (contentsOf (defaultPreset), usersOwn) << "present: never overwritten at start";
}

TEST_F (PresetManagerTest, AFolderNamedLikeTheDefaultPresetIsLeftAlone)
{
    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");
    defaultPreset.deleteFile();
    // A folder takes the default preset's name; at start it must be neither replaced nor written
    // into.
    ASSERT_TRUE (defaultPreset.createDirectory());

    rebuildProcessor();

    EXPECT_TRUE (defaultPreset.isDirectory());
    EXPECT_EQ (entriesIn (defaultPreset), 0);
    EXPECT_EQ (entriesIn (presetFolder()), 1) << "no temporary file left";
    EXPECT_EQ (presetName(), "Default");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
}

TEST (PresetSetUp, LegacyFolderIsCopiedOnceIntoAMissingPresetFolder)
{
    const TemporaryHome home;
    const auto legacy = legacyFolderIn (home.folder);
    const auto presets = presetFolderIn (home.folder);
    const auto legacyDefault = textBytes ("old default"), someBytes = textBytes ("preset");
    createEntry (legacy, "Default.rcp", legacyDefault);
    createEntry (legacy, "Warm.rcp", someBytes);
    createEntry (legacy, "Bank/Deeper/Deep.rcp", someBytes);
    // A trailing "/" makes createEntry create an empty folder, which must also be copied.
    createEntry (legacy, "Empty/");

    // The preset folder does not exist yet, so this first processor triggers the copy.
    auto first = ProcessorTestSupport::makeProcessor();

    for (const auto* path : { "Warm.rcp", "Bank/Deeper/Deep.rcp" })
        EXPECT_EQ (contentsOf (presets.getChildFile (path)), someBytes) << path;
    EXPECT_TRUE (presets.getChildFile ("Empty").isDirectory());
    // The copied default wins over a freshly written state.
    EXPECT_EQ (contentsOf (presets.getChildFile ("Default.rcp")), legacyDefault) << "the copied default is kept";
    EXPECT_TRUE (legacy.getChildFile ("Warm.rcp").existsAsFile()) << "the legacy folder stays";

    createEntry (legacy, "Later.rcp", someBytes);
    presets.getChildFile ("Warm.rcp").deleteFile();
    // The preset folder now exists, so this processor must not copy again or restore the deleted
    // file.
    auto second = ProcessorTestSupport::makeProcessor();

    EXPECT_FALSE (presets.getChildFile ("Later.rcp").exists()) << "copied once, never twice";
    EXPECT_FALSE (presets.getChildFile ("Warm.rcp").exists()) << "a preset the user deleted stays deleted";
}

TEST (PresetSetUp, NothingIsCopiedIntoAnExistingPresetFolder)
{
    const TemporaryHome home;
    createEntry (legacyFolderIn (home.folder), "Warm.rcp", textBytes ("preset"));
    // An existing, empty preset folder blocks the copy; only a fresh default gets written into it.
    ASSERT_TRUE (presetFolderIn (home.folder).createDirectory());

    auto processor = ProcessorTestSupport::makeProcessor();

    EXPECT_FALSE (presetFolderIn (home.folder).getChildFile ("Warm.rcp").exists());
    EXPECT_EQ (contentsOf (presetFolderIn (home.folder).getChildFile ("Default.rcp")), stateOf (*processor));
}

TEST_F (PresetManagerTest, SaveChooserProposesTheFirstFreeNewPresetName)
{
    struct Case
    {
        std::vector<const char*> existing;
        const char* proposed;
    };
    // Entries pile up from case to case because nothing is deleted, so each case finds the names
    // the cases before it made; numbering starts at (2).
    const Case cases[] = {
        { {}, "New Preset.rcp" },
        { { "New Preset.rcp" }, "New Preset (2).rcp" },
        { { "New Preset.rcp", "New Preset (2).rcp" }, "New Preset (3).rcp" },
    };

    for (const auto& c : cases)
    {
        for (const auto* name : c.existing)
            createEntry (presetFolder(), name, textBytes ("x"));
        // An empty File counts as a cancel, so no file is written, and clearing the requests gives
        // each case exactly one question to check.
        answers.willAnswer ({});
        answers.requests.clear();

        // An empty target makes the manager ask the chooser.
        manager().savePreset (nullptr, {});

        ASSERT_EQ (answers.requests.size(), 1u);
        const auto& request = answers.requests.front();
        EXPECT_EQ (request.initialFileOrDirectory.getFullPathName(), presetFolder().getChildFile (c.proposed).getFullPathName());
        EXPECT_EQ (request.title, "Choose output file location...");
        EXPECT_EQ (request.filePatterns, "*.rcp");
        EXPECT_EQ (request.flags, 134) << "save mode, files, overwrite warning";
    }
}

TEST_F (PresetManagerTest, SavingOverAPresetLeavesExactlyTheNewStateAndNamesIt)
{
    const auto target = presetFolder().getChildFile ("Warm.rcp");
    // 100000 'x' bytes are longer than the new state, so a write that did not truncate would leave
    // a tail of old bytes.
    juce::MemoryBlock longerOldContents (100000);
    longerOldContents.fillWith ('x');
    target.replaceWithData (longerOldContents.getData(), longerOldContents.getSize());
    setPresetProperties ("Something Else", true);
    // Changes a parameter so the saved state differs from a fresh one.
    ProcessorTestSupport::setParameter (*processor, "driveKnob", 1.2f);

    PropertyRecorder excluded, other;
    state().addListener (&excluded);
    state().addListener (&other);
    answers.willAnswer (target);
    // The listener passed to savePreset must not hear the preset properties change, while the
    // other one must.
    manager().savePreset (&excluded, {});
    state().removeListener (&excluded);
    state().removeListener (&other);

    EXPECT_EQ (presetName(), "Warm");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (contentsOf (target), stateOf (*processor)) << "no old bytes before or after the new state";
    EXPECT_TRUE (excluded.heard.isEmpty());
    EXPECT_TRUE (other.heard.contains ("Current_Selected_Preset") && other.heard.contains ("Preset_Has_Been_Modified"));
    // Default.rcp and Warm.rcp only.
    EXPECT_EQ (entriesIn (presetFolder()), 2) << "Default and Warm, no temporary file left";
}

// A cancelled chooser used to blank the preset name and clear the modified flag although nothing was saved.
TEST_F (PresetManagerTest, CancelledSaveChangesNothing)
{
    setPresetProperties ("Mine", true);
    const auto before = stateOf (*processor);
    answers.willAnswer ({});

    manager().savePreset (nullptr, {});

    EXPECT_EQ (answers.requests.size(), 1u);
    EXPECT_EQ (stateOf (*processor), before);
    // Only Default.rcp exists, so nothing was written.
    EXPECT_EQ (entriesIn (presetFolder()), 1);
}

// Saving used to delete the old file before writing the new one, so a failed write lost the preset, and the
// preset properties went on naming a file that was never written.
TEST_F (PresetManagerTest, FailedSaveKeepsTheOldFileAndTheProperties)
{
    // The old contents are longer than the 16-byte limit, so the limited write cannot finish.
    const auto oldPreset = textBytes ("the old preset, longer than the size limit allows");

    struct Case
    {
        const char* name;
        juce::String target;
        bool limitFileSize;
    };
    const Case cases[] = {
        { "the disk fills up while writing over a preset", "Keep.rcp", true },
        { "the folder does not exist", "No Such Folder/Keep.rcp", false },
        { "a folder stands in the preset's place", "Taken.rcp", false },
    };
    createEntry (presetFolder(), "Keep.rcp", oldPreset);
    // Together with Default.rcp, these give the three entries each case expects to remain.
    createEntry (presetFolder(), "Taken.rcp/");

    for (const auto& c : cases)
    {
        setPresetProperties ("Mine", true);
        const auto target = presetFolder().getChildFile (c.target);
        {
            // The limit applies only to the full-disk case and ends with this block, directly
            // after the save.
            std::optional<ScopedFileSizeLimit> limit;
            if (c.limitFileSize)
                limit.emplace (16);
            // Passing the target directly skips the chooser.
            manager().savePreset (nullptr, target);
        }

        EXPECT_EQ (presetName(), "Mine") << c.name;
        EXPECT_EQ (modifiedFlag(), juce::var (true)) << c.name;
        EXPECT_EQ (contentsOf (presetFolder().getChildFile ("Keep.rcp")), oldPreset) << c.name;
        EXPECT_TRUE (presetFolder().getChildFile ("Taken.rcp").isDirectory()) << c.name;
        EXPECT_EQ (entriesIn (presetFolder()), 3) << c.name << ": no temporary file left";
    }
}

// The copy used to follow links without limit (a link up the tree gave dozens of nested copies) and to stop for
// good at the first file it could not read. Links are followed once per real folder; a named pipe, which would
// have held up the plug-in's start, and a dangling link are passed over.
TEST (PresetSetUp, LegacyCopyVisitsEachFolderOnceAndCopiesEveryFileItCan)
{
    const TemporaryHome home;
    const auto legacy = legacyFolderIn (home.folder);
    const auto presets = presetFolderIn (home.folder);
    const auto someBytes = textBytes ("preset");
    // Files at the top level and at several folder depths, all of which must reach the new folder.
    const char* files[] = { "a.rcp", "z.rcp", "Bank/b.rcp", "Bank/Deeper/d.rcp", "Zed/z.rcp" };
    for (const auto* file : files)
        createEntry (legacy, file, someBytes);
    // Bank/Up links back to the legacy root and forms a cycle.
    ASSERT_TRUE (legacy.createSymbolicLink (legacy.getChildFile ("Bank/Up"), true));
    // m-dangling.rcp points at gone.rcp, which does not exist.
    ASSERT_TRUE (legacy.getChildFile ("gone.rcp").createSymbolicLink (legacy.getChildFile ("m-dangling.rcp"), true));
    // A named pipe; opening it for reading would block until a writer appears.
    ASSERT_EQ (mkfifo (legacy.getChildFile ("n-pipe.rcp").getFullPathName().toRawUTF8(), 0600), 0);

    auto processor = ProcessorTestSupport::makeProcessor();

    for (const auto* file : files)
        EXPECT_EQ (contentsOf (presets.getChildFile (file)), someBytes) << file;
    EXPECT_FALSE (presets.getChildFile ("Bank/Up").exists()) << "the folder above was entered already";
    // The five files plus Default.rcp; neither the link, the pipe nor the dangling link adds a
    // file.
    EXPECT_EQ (presets.findChildFiles (juce::File::findFiles, true).size(), (int) std::size (files) + 1) << "and Default";
}

// The hidden file a save writes first used to be named after the target and 25 bytes longer, so names of 231
// to 255 bytes failed to save.
TEST_F (PresetManagerTest, EveryNameTheFileSystemTakesCanBeSaved)
{
    const juce::String cjk = juce::String::charToString (0x97f3); // three bytes in UTF-8
    // 251 + 4 bytes of ".rcp" make 255, and 83 * 3 + 4 = 253, so both names come close to the
    // 255-byte file-name limit.
    const juce::String names[] = { juce::String::repeatedString ("n", 251), juce::String::repeatedString (cjk, 83) };

    for (const auto& name : names)
    {
        const auto target = presetFolder().getChildFile (name + ".rcp");
        ASSERT_LE (strlen (target.getFileName().toRawUTF8()), 255u);

        manager().savePreset (nullptr, target);

        EXPECT_EQ (contentsOf (target), stateOf (*processor)) << name.length();
        EXPECT_EQ (presetName(), name);
        // The manager also records the written file as its current preset.
        EXPECT_EQ (manager().currentPresetFile(), target);
    }
    // Default.rcp plus the two long names.
    EXPECT_EQ (entriesIn (presetFolder()), 3) << "no temporary file left";
}
