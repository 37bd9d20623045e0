#include "../editor/EditorPictures.h"
#include "../processor/CorvidAudioProcessor.h"
#include "PluginMessageThread.h"

namespace
{
/** The processor as the plug-in clients create it: torn down under the teardown lock (see InstanceTeardownLock),
    which the first base holds until the processor has gone. */
class PluginInstance final : private InstanceTeardownLock,
                             public CorvidAudioProcessor
{
public:
    ~PluginInstance() override { hold(); }
};
} // namespace

// The plug-in clients call this to make a new instance when a host asks for one. The editor's pictures start
// decoding at once, so that the window opens without the host waiting for them.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    keepPluginMessageThreadAlive();
    EditorPictures::decodeInBackground();
    return new PluginInstance();
}
