// The bundle's own editor as a host shows it: through the VST3 plug-in view, embedded in a real window on an X
// display (the test script starts a virtual one when there is none), resized by the host.
#include "HostTestSupport.h"
#include "XErrorHandling.h"
#include "editor/SettingsFolderVariable.h"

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
    EXPECT_TRUE (runMessageLoopUntil ([&] { return reopened.editor->getLocalBounds() == juce::Rectangle<int> (599, 777); }))
        << reopened.editor->getLocalBounds().toString();
}
