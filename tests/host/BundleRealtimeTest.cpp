// The real bundle on a host's audio thread: whatever the VST3 client or the processor allocates inside the
// process call is a possible drop-out. JUCE's hosting side builds its own ProcessData and parameter queues, so the
// test calls the bundle's IAudioProcessor::process itself, on a thread of its own, and every count is the
// plug-in's. The test binary's allocator replacements are global, so the bundle's allocations land in them.
#include "AllocationCounter.h"
#include "HostTestSupport.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <public.sdk/source/common/memorystream.h>

#include <thread>

using namespace HostTestSupport;
namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::tresult;

namespace
{
/** An interface object the test owns; the plug-in only borrows it for the length of a process call. */
template <typename Interface>
struct OwnedByTheHost : Interface
{
    tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

/** One automated parameter's value for the whole block, as a host sends a control that moves. */
struct AutomationPoint : OwnedByTheHost<Vst::IParamValueQueue>
{
    AutomationPoint (Vst::ParamID idToUse) : id (idToUse) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
    {
        if (index != 0)
            return Steinberg::kInvalidArgument;
        sampleOffset = 0;
        pointValue = value;
        return Steinberg::kResultTrue;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return Steinberg::kResultFalse; }

    Vst::ParamID id;
    Vst::ParamValue value = 0.0;
};

struct Automation : OwnedByTheHost<Vst::IParameterChanges>
{
    int32 PLUGIN_API getParameterCount() override { return (int32) points.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return &points[(size_t) index]; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    std::vector<AutomationPoint> points; // filled before the audio thread starts
};

/** A VST3 host's side of a process call: its own input and output channel memory and its automation. */
class HostProcessCall
{
public:
    HostProcessCall (int numChannels, int maxSamples) : input (numChannels, maxSamples), output (numChannels, maxSamples)
    {
        inputBus.numChannels = outputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
        outputBus.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &automation;
    }

    Vst::ProcessData& forBlockOf (int numSamples)
    {
        data.numSamples = numSamples;
        return data;
    }

    juce::AudioBuffer<float> input, output;
    Automation automation;

private:
    Vst::AudioBusBuffers inputBus, outputBus;
    Vst::ProcessData data;
};

/** The VST3 id by which a host addresses the parameter of that name. */
Vst::ParamID vst3IdOf (juce::AudioPluginInstance& instance, const char* name)
{
    const auto index = parameterNamed (instance, name)->getParameterIndex();
    return (Vst::ParamID) instance.getHostedParameter (index)->getParameterID().getLargeIntValue();
}

/** The parameters a host moves while the test plays: continuous controls, switches and a type change. */
void automateControls (Automation& automation, juce::AudioPluginInstance& instance)
{
    for (const auto* name : { "Drive", "Input Adj", "Drive On/Off", "Lofi On/Off", "Type A", "Type E" })
        automation.points.emplace_back (vst3IdOf (instance, name));
}

void moveControls (Automation& automation, int block, int blocks)
{
    const auto progress = (double) block / blocks;
    const auto secondHalf = progress >= 0.5 ? 1.0 : 0.0;
    const double values[] = { 0.2 + 0.4 * progress, 0.4 + 0.2 * progress, 1.0, 1.0, 1.0 - secondHalf, secondHalf };
    for (size_t i = 0; i < automation.points.size(); ++i)
        automation.points[i].value = values[i];
}

Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } finder;
    instance.getExtensions (finder);
    return finder.component;
}

/** Whether "Type E" is on in the plug-in's own state, read as a host saving its project would read it. */
bool typeEIsOnIn (Vst::IComponent& component)
{
    Steinberg::MemoryStream stream;
    component.getState (&stream);
    const auto state = juce::ValueTree::readFromData (stream.getData(), (size_t) stream.getSize());
    return (float) state.getChildWithProperty ("id", "typeEbutton").getProperty ("value") > 0.5f;
}

juce::AudioProcessor::BusesLayout layoutOf (int numChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numChannels));
    return layout;
}
} // namespace

TEST_F (HostTest, ProcessCallsOfTheBundleNeitherAllocateNorFreeOnTheAudioThread)
{
    const std::pair<double, int> cases[] = { { 44100.0, 2 }, { 48000.0, 2 }, { 96000.0, 2 }, { 48000.0, 1 } };
    constexpr int maxBlockSize = 512;
    constexpr int blocks = 40;

    for (const auto& [sampleRate, numChannels] : cases)
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + juce::String (numChannels) + " channels");
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->setBusesLayout (layoutOf (numChannels)));
        instance->prepareToPlay (sampleRate, maxBlockSize);

        auto* component = componentOf (*instance);
        ASSERT_NE (component, nullptr);
        Steinberg::FUnknownPtr<Vst::IAudioProcessor> processor (component);
        ASSERT_TRUE (processor);

        HostProcessCall call (numChannels, maxBlockSize);
        automateControls (call.automation, *instance);

        AllocationCounter::Counts firstBlock, laterBlocks;
        std::thread audioThread ([&, sampleRate = sampleRate]
        {
            int phase = 0;
            const auto processBlocks = [&] (int from, int to)
            {
                AllocationCounter::ScopedCount count;
                for (int b = from; b < to; ++b)
                {
                    const auto numSamples = b % 4 == 1 ? 100 : maxBlockSize; // hosts vary the block length
                    fillWithSine (call.input, numSamples, sampleRate, phase);
                    moveControls (call.automation, b, blocks);
                    processor->process (call.forBlockOf (numSamples));
                }
                return count.counts();
            };
            firstBlock = processBlocks (0, 1);
            laterBlocks = processBlocks (1, blocks);
        });
        audioThread.join();

        // The client keeps a thread-local flag, so the first call on a thread makes the dynamic linker allocate
        // the bundle's thread-local block for that thread; it lives as long as the thread, and nothing else may.
        EXPECT_LE (firstBlock.allocations, 1) << firstBlock.bytes << " bytes";
        EXPECT_EQ (firstBlock.frees, 0);
        EXPECT_FALSE (laterBlocks.anyAllocationOrFree())
            << laterBlocks.allocations << " allocations (" << laterBlocks.bytes << " bytes) and " << laterBlocks.frees
            << " frees in " << blocks - 1 << " blocks";
        EXPECT_TRUE (isFiniteAndAudible (call.output));
        EXPECT_TRUE (typeEIsOnIn (*component)); // the automation arrived
        instance->releaseResources();
    }
}
