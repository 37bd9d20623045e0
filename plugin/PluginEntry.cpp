#include "../editor/EditorPictures.h"
#include "../processor/CorvidAudioProcessor.h"
#include "PluginMessageThread.h"

// The plug-in clients call this to make a new instance when a host asks for one. The editor's pictures start
// decoding at once, so that the window opens without the host waiting for them.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    keepPluginMessageThreadAlive();
    EditorPictures::decodeInBackground();
    return new CorvidAudioProcessor();
}
