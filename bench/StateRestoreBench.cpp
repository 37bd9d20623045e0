#include "processor/CorvidAudioProcessor.h"
#include "processor/ValueTreeStreamCheck.h"

#include <benchmark/benchmark.h>

// How long a restore takes for any state of up to 1 MiB from someone else's project or preset: the plug-in's own,
// the largest a state may declare, and what lies beyond. Restoring or refusing each should take well under 50 ms.
// The framework's reader alone on the worst input shows what an unbounded state cost.

namespace
{
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

/** 200,000 distinct three-byte property names with empty values: 1,000,014 bytes. */
juce::MemoryBlock manyDistinctNames()
{
    juce::MemoryOutputStream stream;
    stream.writeString ("CARVELLE");
    stream.writeCompressedInt (200000);
    for (int i = 0; i < 200000; ++i)
    {
        for (auto byte : { 1 + i % 127, 1 + i / 127 % 127, 1 + i / (127 * 127), 0 })
            stream.writeByte ((char) byte);
        stream.writeCompressedInt (0);
    }
    stream.writeCompressedInt (0);
    return stream.getMemoryBlock();
}

/** Every limit reached at once: the most trees, properties (with distinct names) and array elements a state may
    declare, the properties' values padding it to almost 1 MiB. */
juce::MemoryBlock largestAcceptedState()
{
    using namespace ValueTreeStreamCheck;
    const auto padding = juce::String::repeatedString ("x", 990);
    juce::ValueTree root ("CARVELLE");
    juce::Array<juce::var> elements;
    for (size_t i = 0; i < maxArrayElements; ++i)
        elements.add ((int) i);
    root.setProperty ("array", elements, nullptr);

    auto propertiesLeft = maxProperties - 1;
    for (size_t child = 0; child < (maxTrees - 1) / 2; ++child)
    {
        juce::ValueTree tree ("PARAM");
        for (size_t p = 0; p < maxPropertiesPerTree && propertiesLeft > 0; ++p, --propertiesLeft)
            tree.setProperty ("p" + juce::String ((int) propertiesLeft), padding, nullptr);
        tree.appendChild (juce::ValueTree ("X"), nullptr);
        root.appendChild (tree, nullptr);
    }
    return bytesOf (root);
}

juce::MemoryBlock oneLongString()
{
    return bytesOf (juce::ValueTree ("CARVELLE", { { "Current_Selected_Preset", juce::String::repeatedString ("x", 1040000) } }));
}

juce::MemoryBlock ownState()
{
    auto processor = std::make_unique<CorvidAudioProcessor>();
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    return block;
}

void BM_RestoreState (benchmark::State& state, juce::MemoryBlock (*makeInput)())
{
    const auto input = makeInput();
    auto processor = std::make_unique<CorvidAudioProcessor>();

    for (auto _ : state)
        processor->setStateInformation (input.getData(), (int) input.getSize());

    state.counters["bytes"] = (double) input.getSize();
    state.counters["accepted"] = ValueTreeStreamCheck::isSafeToRead (input.getData(), input.getSize()) ? 1 : 0;
}

void BM_FrameworkReaderAlone (benchmark::State& state, juce::MemoryBlock (*makeInput)())
{
    const auto input = makeInput();

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::ValueTree::readFromData (input.getData(), input.getSize()));
}
} // namespace

BENCHMARK_CAPTURE (BM_RestoreState, OwnState, ownState)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_RestoreState, LargestAccepted, largestAcceptedState)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_RestoreState, OneLongString, oneLongString)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_RestoreState, ManyDistinctNames, manyDistinctNames)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_FrameworkReaderAlone, ManyDistinctNames, manyDistinctNames)->Unit (benchmark::kMillisecond)->Iterations (1);
