#include "../editor/EditorPictures.h"
#include "../processor/CorvidAudioProcessor.h"

// The plug-in clients call this to make a new instance when a host asks for one. The editor's pictures start
// decoding at once, so that the window opens without the host waiting for them.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    EditorPictures::decodeInBackground();
    return new CorvidAudioProcessor();
}
