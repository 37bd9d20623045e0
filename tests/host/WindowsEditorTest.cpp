// What a Windows host does when the user opens the plug-in's window: it asks the bundle for its view and puts it
// into a desktop window of its own. Under Wine the window lives on the virtual display. Whatever editor the
// plug-in has, it must come up at a real size and be showing.
#include "HostTestSupport.h"

using namespace HostTestSupport;

TEST_F (HostTest, OpensItsEditorInAHostWindow)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::DocumentWindow window ("Carvelle", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    EXPECT_TRUE (editor->isShowing());
    EXPECT_GT (editor->getWidth(), 100);
    EXPECT_GT (editor->getHeight(), 100);
    EXPECT_EQ (window.getContentComponent()->getBounds().getWidth(), editor->getWidth());

    window.clearContentComponent();
}
