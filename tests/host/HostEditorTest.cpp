// The bundle's own editor as a host shows it: through the VST3 plug-in view, embedded in a real window on an X
// display (the test script starts a virtual one when there is none), resized by the host.
#include "HostTestSupport.h"
#include "XErrorHandling.h"
#include "editor/SettingsFolderVariable.h"

#include <map>
#include <unistd.h>

using namespace HostTestSupport;

namespace
{
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        runMessageLoopFor (20);
    return condition();
}

/** The bundle's editor settings: the test's home holds them (see TemporaryHome). */
juce::File settingsFile()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable (settingsFolderVariable, {})).getChildFile ("Carvelle.settings");
}

double storedSizeRatio()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return juce::PropertiesFile (settingsFile(), options).getDoubleValue ("sizeRatio", -1.0);
}

/** How often each of the plug-in's threads has gone to sleep and woken again so far, by thread id: every thread of
    this process but the host's own (its main thread) and the framework's timer threads (the host's cannot be told
    from the plug-in's; they only wait and post), so the plug-in's message thread and whatever else it runs. A loop
    that polls wakes hundreds of times a second; work that merely takes a while (the pictures decoding on a busy
    machine) hardly wakes at all, so unlike processor time the count does not depend on the machine's load. */
std::map<juce::String, std::int64_t> pluginThreadWakeUps()
{
    std::map<juce::String, std::int64_t> wakeUps;
    const auto mainThread = juce::String (getpid());

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getFileName() != mainThread && task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
            wakeUps[task.getFileName()] = task.getChildFile ("status").loadFileAsString()
                                              .fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false)
                                              .getLargeIntValue();

    return wakeUps;
}

/** The wake-ups between two counts, over the threads that lived through both. */
std::int64_t wakeUpsBetween (const std::map<juce::String, std::int64_t>& before, const std::map<juce::String, std::int64_t>& after)
{
    std::int64_t total = 0;

    for (const auto& [thread, count] : after)
        if (const auto earlier = before.find (thread); earlier != before.end())
            total += count - earlier->second;

    return total;
}

/** Records every parameter change that reaches the host, as (index, value) pairs. */
struct HostSideChanges : juce::AudioProcessorListener
{
    explicit HostSideChanges (juce::AudioPluginInstance& instanceToWatch) : instance (instanceToWatch) { instance.addListener (this); }
    ~HostSideChanges() override { instance.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock lock (changesLock);
        changes.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> take()
    {
        const juce::ScopedLock lock (changesLock);
        return std::exchange (changes, {});
    }

    juce::AudioPluginInstance& instance;
    juce::CriticalSection changesLock;
    std::vector<std::pair<int, float>> changes;
};

/** The host's window holding the plug-in's view, shown on the desktop. */
struct EditorWindow
{
    explicit EditorWindow (juce::AudioPluginInstance& instance) : editor (instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~EditorWindow()
    {
        editor.reset();
        runMessageLoopFor (50);
    }

    /** The size the plug-in's view reports: the host window asks for it when it is shown again. */
    juce::Rectangle<int> reportedSize()
    {
        editor->setVisible (false);
        editor->setVisible (true);
        runMessageLoopFor (100);
        return editor->getLocalBounds();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class HostEditorTest : public HostTest
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display: scripts/test.sh starts a virtual one";

        keepRunningThroughXErrors();
        settingsFile().deleteFile();
    }
};
} // namespace

TEST_F (HostEditorTest, OpensTheBitmapEditorResizesWithTheHostAndRemembersTheScale)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    {
        EditorWindow window (*instance);
        ASSERT_NE (window.editor, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return window.editor->getLocalBounds() == juce::Rectangle<int> (463, 600); }))
            << window.editor->getLocalBounds().toString();

        // A host that asks for a size off the design's aspect gets the nearest one the plug-in allows.
        window.editor->setSize (600, 700);
        runMessageLoopFor (100);
        const auto resized = window.reportedSize();
        EXPECT_NEAR ((double) resized.getWidth() / resized.getHeight(), 926.0 / 1200.0, 0.003) << resized.toString();
        EXPECT_GT (resized.getWidth(), 463);

        window.editor->setSize (2000, 3000);
        runMessageLoopFor (100);
        EXPECT_EQ (window.reportedSize(), juce::Rectangle<int> (926, 1200));

        window.editor->setSize (600, 777);
        runMessageLoopFor (100);
        ASSERT_EQ (window.reportedSize(), juce::Rectangle<int> (600, 777));

        // The settings file is saved by a timer of the plug-in's own message loop, 3 s after the change: it only
        // happens while that loop runs (the editor's repaints and meters need it just the same).
        EXPECT_TRUE (runMessageLoopUntil ([] { return storedSizeRatio() == (double) (600.0f / 926.0f); }, 6000))
            << "the plug-in's message loop no longer runs";
    }

    EXPECT_DOUBLE_EQ (storedSizeRatio(), (double) (600.0f / 926.0f));

    EditorWindow reopened (*instance);
    ASSERT_NE (reopened.editor, nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return reopened.editor->getLocalBounds() == juce::Rectangle<int> (600, 778); }))
        << reopened.editor->getLocalBounds().toString();
}

TEST_F (HostEditorTest, OpeningTheEditorChangesNoParameterAndItShowsWhatTheHostSets)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    auto* typeA = parameterNamed (*instance, "Type A");
    auto* typeC = parameterNamed (*instance, "Type C");
    auto* typeE = parameterNamed (*instance, "Type E");
    typeA->setValueNotifyingHost (1.0f);
    typeC->setValueNotifyingHost (1.0f);
    runMessageLoopFor (100);

    HostSideChanges changes (*instance);
    EditorWindow window (*instance);
    ASSERT_NE (window.editor, nullptr);
    runMessageLoopFor (300);
    EXPECT_TRUE (changes.take().empty()) << "opening the editor wrote a parameter";
    EXPECT_EQ (typeA->getValue(), 1.0f);
    EXPECT_EQ (typeC->getValue(), 1.0f);

    // The host switches E on beside A: it keeps what it set, and the editor writes nothing back.
    typeE->setValueNotifyingHost (1.0f);
    runMessageLoopFor (300);
    const std::vector<std::pair<int, float>> onlyTheHosts { { typeE->getParameterIndex(), 1.0f } };
    EXPECT_EQ (changes.take(), onlyTheHosts);
    EXPECT_EQ (typeA->getValue(), 1.0f);
    EXPECT_EQ (typeE->getValue(), 1.0f);
}

TEST_F (HostEditorTest, InstancesReCreatedAfterResizedEditorsKeepTheHostRunningAndTheirTimersRun)
{
    // Resize the editor, close it, destroy the instance, create a new one, open its editor: again and again.
    for (int cycle = 0; cycle < 500; ++cycle)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr) << "cycle " << cycle;
        EditorWindow window (*instance);
        ASSERT_NE (window.editor, nullptr) << "cycle " << cycle;
        window.editor->setSize (400 + cycle % 400, 600);
        runMessageLoopFor (5);
    }

    // The last instance's message loop still runs: its editor's settings are saved by its timer.
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    EditorWindow window (*instance);
    ASSERT_NE (window.editor, nullptr);
    window.editor->setSize (700, 907);
    EXPECT_TRUE (runMessageLoopUntil ([] { return storedSizeRatio() == (double) (700.0f / 926.0f); }, 6000))
        << "the plug-in's message loop no longer runs";
}

TEST_F (HostEditorTest, AnIdleInstanceWithItsEditorClosedSleeps)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // After an editor: the plug-in's own message thread takes over from the host's again when it closes.
    {
        EditorWindow window (*instance);
        ASSERT_NE (window.editor, nullptr);
        runMessageLoopFor (300);
    }

    juce::Thread::sleep (1000); // the instance settles (the pictures finish decoding)

    // The instance's own timers (the preset mark's poll, 25 a second) wake it; the client's loop polling every
    // millisecond woke it about 1800 times in these two seconds.
    const auto before = pluginThreadWakeUps();
    juce::Thread::sleep (2000);
    const auto wakeUps = wakeUpsBetween (before, pluginThreadWakeUps());
    EXPECT_LT (wakeUps, 200) << "an idle instance woke " << wakeUps << " times in 2 s";
}
