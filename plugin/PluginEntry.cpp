#include "../processor/CorvidAudioProcessor.h"

// The plug-in clients call this to make a new instance when a host asks for one.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvidAudioProcessor();
}
