// The client's message thread class needs the X window system's declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "PluginMessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

namespace
{
struct MessageThreadKeeper : private juce::DeletedAtShutdown
{
    ~MessageThreadKeeper() override { clearSingletonInstance(); }

    juce::SharedResourcePointer<juce::MessageThread> messageThread;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (MessageThreadKeeper)
};

JUCE_IMPLEMENT_SINGLETON (MessageThreadKeeper)
} // namespace

void keepPluginMessageThreadAlive()
{
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST3)
        MessageThreadKeeper::getInstance();
}
#else
void keepPluginMessageThreadAlive() {}
#endif
