// The audio thread must never allocate or lock: a page fault or a waiting lock in processBlock is an audible
// drop-out. Both plug-in clients hand processBlock a buffer built on the host's channel pointers, but the
// framework's buffer code behaves differently for a buffer that owns its samples (copying one allocates), so
// every stage runs with both kinds, in stereo and in mono.
#include "AllocationCounter.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ProcessorTestSupport;

namespace
{
enum class BufferKind
{
    referringToHostMemory,
    owningItsSamples
};

struct HostBuffers
{
    BufferKind kind;
    int numChannels;
};

std::string nameOf (const HostBuffers& buffers)
{
    const std::string kind = buffers.kind == BufferKind::referringToHostMemory ? "ReferringToHostMemory" : "OwningItsSamples";
    return kind + (buffers.numChannels == 1 ? "Mono" : "Stereo");
}

void PrintTo (const HostBuffers& buffers, std::ostream* out) { *out << nameOf (buffers); }

/** Parameters set between blocks (not counted), then blocks of one length processed (counted). */
struct Step
{
    const char* name;
    std::vector<std::pair<const char*, float>> parameters;
    int blocks;
    int numSamples;
};

constexpr double sampleRate = 48000.0;
constexpr int preparedBlockSize = 256;

const std::vector<Step> everyStage = {
    { "default settings", {}, 5, preparedBlockSize },
    { "lo-fi, drive, equaliser, mix and trims on, auto-gain off",
      { { "smButton", 1.0f }, { "sm2Button", 1.0f }, { "reduxKnob", 0.7f }, { "LFKnob", 6.0f }, { "MFKnob", -4.0f },
        { "HFKnob", 9.0f }, { "HFFreqKnob", 8000.0f }, { "drymixKnob", 60.0f }, { "AGButton", 0.0f },
        { "outtrimKnob", -3.0f } },
      4, preparedBlockSize },
    { "a whole type change with its warm-up", { { "typeAbutton", 0.0f }, { "typeGbutton", 1.0f } }, 12, preparedBlockSize },
    { "power off", { { "powerButton", 0.0f } }, 2, preparedBlockSize },
    { "power on again, fading over from the delayed input", { { "powerButton", 1.0f } }, 4, preparedBlockSize },
    { "a host block shorter than prepared", {}, 3, 100 },
    { "a host block longer than prepared, processed in pieces", {}, 2, 700 },
};

class RealtimeSafety : public ::testing::TestWithParam<HostBuffers>
{
protected:
    /** Runs blocks of a continuous sine in the buffer kind under test, counting only the processing. */
    AllocationCounter::Counts processCounted (CorvidAudioProcessor& processor, int blocks, int numSamples)
    {
        const auto [kind, numChannels] = GetParam();
        HostAudio host (numChannels, numSamples);
        juce::AudioBuffer<float> owning (numChannels, numSamples);
        juce::MidiBuffer midi;

        AllocationCounter::ScopedCount count;
        for (int b = 0; b < blocks; ++b)
        {
            host.fillWithSine (0.4f, 330.0, sampleRate, phase);

            if (kind == BufferKind::referringToHostMemory)
            {
                process (processor, host);
                continue;
            }

            for (int ch = 0; ch < numChannels; ++ch)
                owning.copyFrom (ch, 0, host.samples[(size_t) ch].data(), numSamples);
            processor.processBlock (owning, midi);
        }
        return count.counts();
    }

    int phase = 0;
};
} // namespace

TEST_P (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksThroughEveryStage)
{
    auto processor = makeProcessor();
    if (GetParam().numChannels == 1)
        setMonoLayout (*processor);
    processor->prepareToPlay (sampleRate, preparedBlockSize);

    for (const auto& step : everyStage)
    {
        for (const auto& [id, value] : step.parameters)
            setParameter (*processor, id, value);

        const auto counts = processCounted (*processor, step.blocks, step.numSamples);
        EXPECT_FALSE (counts.anyAllocationOrFree())
            << step.name << ": " << counts.allocations << " allocations (" << counts.bytes << " bytes), "
            << counts.frees << " frees in " << step.blocks << " blocks";
        EXPECT_EQ (counts.locks, 0) << step.name;
    }

    EXPECT_EQ (processor->currentModels[0], &processor->modelBanks[0][47]); // the type change went through
}

INSTANTIATE_TEST_SUITE_P (HostBuffers, RealtimeSafety,
                          ::testing::Values (HostBuffers { BufferKind::referringToHostMemory, 2 },
                                             HostBuffers { BufferKind::owningItsSamples, 2 },
                                             HostBuffers { BufferKind::referringToHostMemory, 1 },
                                             HostBuffers { BufferKind::owningItsSamples, 1 }),
                          [] (const ::testing::TestParamInfo<HostBuffers>& info) { return nameOf (info.param); });

// Every parameter change now also marks the preset modified. What automation runs on the audio thread for that
// must be atomics: the only locks are the framework's own two per change (the parameter's listener lock and the
// parameter tree's listener list), and nothing allocates; the mark itself is written later on the message thread.
TEST (RealtimeSafetyOfAutomation, ParameterChangesOnTheAudioThreadOnlySetAtomics)
{
    auto processor = makeProcessor();
    constexpr int changes = 50;
    AllocationCounter::Counts counts;

    std::thread audioThread ([&] {
        auto* drive = processor->valueTreeState->getParameter ("driveKnob");
        AllocationCounter::ScopedCount count;
        for (int i = 0; i < changes; ++i)
            drive->setValueNotifyingHost ((float) (i + 1) / (float) (changes + 1));
        counts = count.counts();
    });
    audioThread.join();

    EXPECT_FALSE (counts.anyAllocationOrFree()) << counts.allocations << " allocations";
    EXPECT_EQ (counts.locks, 2 * changes);

    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! (bool) processor->valueTreeState->state["Preset_Has_Been_Modified"] && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (processor->valueTreeState->state["Preset_Has_Been_Modified"], juce::var (true));
}
