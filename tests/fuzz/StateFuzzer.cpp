// Host state from anywhere: every input is restored into one processor, then saved. Whatever the bytes, the
// parameters stay finite and inside their ranges, the saved tree holds exactly what they hold, and restoring
// that saved state changes nothing.

#include "processor/CorvidAudioProcessor.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Both live for the whole run: the parameter tree needs the framework's message manager.
juce::ScopedJuceInitialiser_GUI* juceRuntime = nullptr;
CorvidAudioProcessor* processor = nullptr;

[[noreturn]] void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "state invariant broken: %s %s\n", what, detail.toRawUTF8());
    std::abort();
}

juce::MemoryBlock savedState()
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block;
}

juce::ValueTree treeOf (const juce::MemoryBlock& state)
{
    return juce::ValueTree::readFromData (state.getData(), state.getSize());
}

void checkParametersAgreeWith (const juce::MemoryBlock& saved)
{
    const auto tree = treeOf (saved);
    const auto& parameters = processor->getParameters();

    if (! tree.hasType (CorvidAudioProcessor::stateType) || tree.getNumChildren() != parameters.size())
        fail ("saved tree is not one PARAM child per parameter", tree.toXmlString());

    // With one child per parameter, finding every parameter's id also rules out duplicates.
    for (auto* parameter : parameters)
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto& range = ranged.getNormalisableRange();
        const auto value = processor->valueTreeState->getRawParameterValue (ranged.paramID)->load();
        const auto child = tree.getChildWithProperty ("id", ranged.paramID);

        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("parameter outside its range", ranged.paramID + " " + juce::String (value));

        if (! child.hasType ("PARAM") || (double) child["value"] != (double) value)
            fail ("saved child differs from the parameter", ranged.paramID + " " + child.toXmlString());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    processor = new CorvidAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    processor->setStateInformation (data, (int) juce::jmin (size, (std::size_t) INT_MAX));

    const auto saved = savedState();
    checkParametersAgreeWith (saved);

    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto savedAgain = savedState();
    if (savedAgain != saved)
        fail ("restoring a saved state changed it",
              treeOf (saved).toXmlString() + "\nbecame\n" + treeOf (savedAgain).toXmlString());

    return 0;
}
