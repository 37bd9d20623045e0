#include "CorvidAudioProcessor.h"

#include "ParameterIds.h"
#include "ParameterLayout.h"

namespace
{
// The order of CorvidAudioProcessor::RawParameter.
constexpr const char* rawParameterIds[] = {
    ParameterIds::outtrimKnob, ParameterIds::intrimKnob,  ParameterIds::drymixKnob,  ParameterIds::driveKnob,
    ParameterIds::reduxKnob,   ParameterIds::SdriveKnob,  ParameterIds::LFKnob,      ParameterIds::MFKnob,
    ParameterIds::HFKnob,      ParameterIds::LFFreqKnob,  ParameterIds::HFFreqKnob,  ParameterIds::powerButton,
    ParameterIds::smButton,    ParameterIds::sm2Button,   ParameterIds::AGButton,    ParameterIds::outPKnob,
    ParameterIds::typeAbutton, ParameterIds::typeBbutton, ParameterIds::typeCbutton, ParameterIds::typeDbutton,
    ParameterIds::typeEbutton, ParameterIds::typeFbutton, ParameterIds::typeGbutton, ParameterIds::typeHbutton,
};
static_assert (std::size (rawParameterIds) == CorvidAudioProcessor::numRawParameters);
} // namespace

CorvidAudioProcessor::CorvidAudioProcessor()
    : juce::AudioProcessor (stereoInAndOut())
{
    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, stateType, createParameterLayout());

    cacheRawParameters();
}

CorvidAudioProcessor::~CorvidAudioProcessor() = default;

juce::AudioProcessor::BusesProperties CorvidAudioProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

void CorvidAudioProcessor::cacheRawParameters()
{
    for (size_t i = 0; i < rawParameters.size(); ++i)
        rawParameters[i] = valueTreeState->getRawParameterValue (rawParameterIds[i]);
}

const juce::String CorvidAudioProcessor::getName() const { return "Carvelle"; }

void CorvidAudioProcessor::prepareToPlay (double, int) {}

void CorvidAudioProcessor::releaseResources() {}

void CorvidAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

double CorvidAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool CorvidAudioProcessor::acceptsMidi() const { return false; }
bool CorvidAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* CorvidAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool CorvidAudioProcessor::hasEditor() const { return true; }

int CorvidAudioProcessor::getNumPrograms() { return 1; }
int CorvidAudioProcessor::getCurrentProgram() { return 0; }
void CorvidAudioProcessor::setCurrentProgram (int) {}
const juce::String CorvidAudioProcessor::getProgramName (int) { return {}; }
void CorvidAudioProcessor::changeProgramName (int, const juce::String&) {}

void CorvidAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Write a copy taken under the tree's lock, so a host saving on its own thread never reads a tree
    // that a restore on another thread is replacing.
    juce::MemoryOutputStream stream (destData, false);
    valueTreeState->copyState().writeToStream (stream);
}

void CorvidAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::MemoryInputStream stream (data, (size_t) juce::jmax (0, sizeInBytes), false);
    auto tree = juce::ValueTree::readFromStream (stream);

    // Anything but our own state (another product's tree, garbage that happens to parse) is ignored
    // like unreadable bytes, so a wrong blob cannot replace the whole state.
    if (! tree.hasType (stateType))
        return;

    valueTreeState->replaceState (tree);
}

bool CorvidAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return out == layouts.getMainInputChannelSet();
}
