/*
 * Checks LstmModelSlot's audio processing. Output must follow a double-precision ReferenceLstm
 * within 1e-4 on every kernel the CPU supports, and every kernel must follow the four-wide kernel
 * within 1e-5. The behaviour tests cover the conditioning ramp within a block, empty blocks, zero
 * weights, state carried until reset, independence from block size and buffer aliasing, and finite
 * state after NaN or huge input. In every path the slot's output is the network's result plus the
 * input sample, which the reference adds explicitly.
 */
#include "models/LstmModelSlot.h"
#include "tests/LstmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace LstmTestSupport;

namespace
{
constexpr int numReferenceSamples = 10000;

// Builds slots through the JSON text path, so these tests exercise loading as well.
std::unique_ptr<LstmModelSlot> makeSlot (const TorchLstmWeights& weights)
{
    auto slot = std::make_unique<LstmModelSlot>();
    const auto text = toModelText (weights);
    slot->loadModelJson (text.data(), text.size());
    return slot;
}

std::vector<LstmKernel> supportedKernels()
{
    std::vector<LstmKernel> kernels;
    for (const auto kernel : allLstmKernels)
        if (isLstmKernelSupported (kernel))
            kernels.push_back (kernel);
    return kernels;
}

/** The conditioning value of each block: a slow sweep with a few jumps, as automation would give it. */
float blockParameter (int block) { return 0.5f + 0.5f * std::sin (0.3f * (float) block) + (block % 7 == 0 ? 0.3f : 0.0f); }

constexpr int blockSize = 64;

/** Runs the signal through the slot in blocks, conditioned on blockParameter() when inputSize is 2. */
std::vector<float> runInBlocks (LstmModelSlot& slot, std::vector<float> samples, LstmKernel kernel)
{
    // 10000 samples give 156 full blocks of 64 and a last block of 16, so the shorter final block
    // is exercised too.
    for (int start = 0, block = 0; start < (int) samples.size(); start += blockSize, ++block)
    {
        const auto length = std::min (blockSize, (int) samples.size() - start);
        auto* data = samples.data() + start;

        if (slot.inputSize == 2)
            slot.processConditioned (data, blockParameter (block), data, length, kernel);
        else
            slot.processUnconditioned (data, data, length, kernel);
    }
    return samples;
}

/** The same in double precision, with the conditioning ramp worked out independently. */
std::vector<double> runReference (const TorchLstmWeights& weights, const std::vector<float>& signal)
{
    ReferenceLstm reference (weights);
    std::vector<double> output;
    // The ramp starts from 0, the previous parameter that a fresh slot's ramp must start from for
    // the comparison to hold.
    double previousParameter = 0.0;

    for (int start = 0, block = 0; start < (int) signal.size(); start += blockSize, ++block)
    {
        const auto length = std::min (blockSize, (int) signal.size() - start);
        const double parameter = blockParameter (block);

        for (int n = 0; n < length; ++n)
        {
            const double sample = signal[(size_t) (start + n)];
            // Linear ramp that reaches the new value on the block's last sample. From 0 to 0.8
            // over 64 samples, n = 0 gives 0.0125 and n = 63 gives 0.8.
            const double inputs[] = { sample, previousParameter + (parameter - previousParameter) * (n + 1) / length };
            // Adds the input sample back, as the slot does.
            output.push_back (reference.step (inputs) + sample);
        }
        previousParameter = parameter;
    }
    return output;
}

struct Comparison
{
    double largestDifference = 0.0;
    double largestCorrection = 0.0; // how far the output strays from the input: the network is not idle
};

// Both maxima are taken in double; float outputs are widened before subtracting.
Comparison compare (const std::vector<float>& output, const std::vector<double>& expected, const std::vector<float>& input)
{
    Comparison comparison;
    for (size_t n = 0; n < output.size(); ++n)
    {
        comparison.largestDifference = std::max (comparison.largestDifference, std::abs (output[n] - expected[n]));
        comparison.largestCorrection = std::max (comparison.largestCorrection, (double) std::abs (output[n] - input[n]));
    }
    return comparison;
}

std::vector<double> toDouble (const std::vector<float>& values) { return { values.begin(), values.end() }; }
} // namespace

class LstmModelSlotAgainstReference : public ::testing::TestWithParam<int>
{
};

TEST_P (LstmModelSlotAgainstReference, FollowsExactLstmWithinTolerance)
{
    const auto weights = makeRandomWeights (GetParam(), 1234);
    const auto signal = makeTestSignal (numReferenceSamples);
    const auto expected = runReference (weights, signal);

    for (const auto kernel : supportedKernels())
    {
        SCOPED_TRACE (getLstmKernelName (kernel));
        auto slot = makeSlot (weights);
        const auto comparison = compare (runInBlocks (*slot, signal, kernel), expected, signal);

        EXPECT_LT (comparison.largestDifference, 1.0e-4);
        // Requires the network to move the output more than 0.1 from its input somewhere, so that
        // a slot which merely passed the signal through could not pass the first check.
        EXPECT_GT (comparison.largestCorrection, 0.1);
    }
}

TEST_P (LstmModelSlotAgainstReference, EveryKernelFollowsFourWideKernel)
{
    const auto weights = makeRandomWeights (GetParam(), 99);
    const auto signal = makeTestSignal (numReferenceSamples, 3);
    auto fourWideSlot = makeSlot (weights);
    const auto fourWide = toDouble (runInBlocks (*fourWideSlot, signal, LstmKernel::fourWide));

    for (const auto kernel : supportedKernels())
    {
        SCOPED_TRACE (getLstmKernelName (kernel));
        auto wideSlot = makeSlot (weights);
        // compare's input argument only feeds largestCorrection, which this check ignores.
        EXPECT_LT (compare (runInBlocks (*wideSlot, signal, kernel), fourWide, signal).largestDifference, 1.0e-5);
    }
}

INSTANTIATE_TEST_SUITE_P (UnconditionedAndConditioned, LstmModelSlotAgainstReference, ::testing::Values (1, 2),
                          [] (const auto& info) { return info.param == 1 ? "Unconditioned" : "Conditioned"; });

/** One slot of each kind with random weights. */
class LstmModelSlotBehaviour : public ::testing::Test
{
protected:
    // The same seeds give twin slots with identical weights in tests that build a second one.
    std::unique_ptr<LstmModelSlot> unconditioned = makeSlot (makeRandomWeights (1, 5));
    std::unique_ptr<LstmModelSlot> conditioned = makeSlot (makeRandomWeights (2, 6));
    std::vector<float> signal = makeTestSignal (512);

    std::vector<float> runConditioned (LstmModelSlot& slot, std::vector<float> samples, float parameter)
    {
        slot.processConditioned (samples.data(), parameter, samples.data(), (int) samples.size());
        return samples;
    }

    std::vector<float> runUnconditioned (LstmModelSlot& slot, std::vector<float> samples)
    {
        slot.processUnconditioned (samples.data(), samples.data(), (int) samples.size());
        return samples;
    }
};

// A changed parameter ramps in equal steps and reaches its value on the block's last sample. A twin slot told
// that its parameter has not changed is conditioned on exactly the value it is given.
TEST_F (LstmModelSlotBehaviour, RampsTheConditioningValueAcrossTheBlock)
{
    // Same weights as conditioned, so each held sample can be compared bit for bit.
    auto stepwise = makeSlot (makeRandomWeights (2, 6));
    const std::vector<float> input { 0.1f, -0.2f, 0.3f, 0.4f };
    // Setting previousParameter to value first makes the one-sample block count as unchanged,
    // conditioned on exactly value. State carries between calls, so the samples run in the same
    // sequence as the ramped block.
    const auto runHeld = [&] (float sample, float value)
    {
        stepwise->previousParameter = value;
        return runConditioned (*stepwise, { sample }, value)[0];
    };

    const auto ramped = runConditioned (*conditioned, input, 1.0f);
    EXPECT_TRUE (conditioned->parameterChanged);
    // From a fresh 0 to 1.0 over four samples, the step is 0.25, giving conditioning values 0.25,
    // 0.5, 0.75 and 1.0.
    EXPECT_EQ (conditioned->parameterStep, 0.25f);
    EXPECT_EQ (conditioned->previousParameter, 1.0f);

    for (size_t n = 0; n < input.size(); ++n)
        EXPECT_EQ (ramped[n], runHeld (input[n], 0.25f * (float) (n + 1))) << "sample " << n;

    // Unchanged, the parameter holds for the whole block.
    const auto held = runConditioned (*conditioned, input, 1.0f);
    EXPECT_FALSE (conditioned->parameterChanged);

    for (size_t n = 0; n < input.size(); ++n)
        EXPECT_EQ (held[n], runHeld (input[n], 1.0f)) << "sample " << n;
}

TEST_F (LstmModelSlotBehaviour, EmptyBlocksWriteNothingButTakeTheParameter)
{
    auto untouched = makeSlot (makeRandomWeights (2, 6));
    float output = 123.0f;
    const float input = 0.5f;

    // Zero and negative counts must both write nothing.
    for (const int numSamples : { 0, -1 })
    {
        unconditioned->processUnconditioned (&input, &output, numSamples);
        conditioned->processConditioned (&input, 0.75f, &output, numSamples);
        EXPECT_EQ (output, 123.0f);
    }

    // An empty block still records the parameter, yet the cell state matches an untouched twin and
    // the hidden state stays all zero.
    EXPECT_EQ (conditioned->previousParameter, 0.75f);
    EXPECT_EQ (conditioned->twoInputModel.lstm.cell, untouched->twoInputModel.lstm.cell);
    EXPECT_EQ (unconditioned->singleInputModel.lstm.hidden, (std::array<float, 40> {}));
}

TEST_F (LstmModelSlotBehaviour, ZeroWeightsPassTheInputThrough)
{
    // A fresh slot has zero weights, so the network contributes 0 and each output equals its input
    // whatever the state.
    auto empty = std::make_unique<LstmModelSlot>();
    const std::vector<float> input { 0.5f, -1.0f, 1.0e-30f, 3.0f };

    for (const auto kernel : supportedKernels())
    {
        auto output = input;
        empty->processUnconditioned (output.data(), output.data(), (int) output.size(), kernel);
        EXPECT_EQ (output, input);

        empty->processConditioned (output.data(), 0.7f, output.data(), (int) output.size(), kernel);
        EXPECT_EQ (output, input);
    }
}

TEST_F (LstmModelSlotBehaviour, CarriesStateAcrossBlocksUntilReset)
{
    // Reset leaves the conditioning ramp alone, so the conditioned runs keep one parameter throughout.
    conditioned->processConditioned (nullptr, 0.5f, nullptr, 0);

    // The second run starts from the state the first one left, so its output differs. reset()
    // restores the starting state, so a third run repeats the first exactly.
    for (auto* slot : { unconditioned.get(), conditioned.get() })
    {
        // The conditioned run uses 0.5, the value set above, so no block ramps.
        const auto run = [&] { return slot->inputSize == 2 ? runConditioned (*slot, signal, 0.5f) : runUnconditioned (*slot, signal); };
        SCOPED_TRACE (slot->inputSize);

        const auto first = run();
        EXPECT_NE (run(), first);

        slot->reset();
        EXPECT_EQ (run(), first);
    }
}

TEST_F (LstmModelSlotBehaviour, GivesTheSameResultWhateverTheBlockSizes)
{
    const auto whole = runUnconditioned (*unconditioned, signal);
    unconditioned->reset();

    std::vector<float> pieces (signal.size());
    // Lengths 1, 3, 7, 15, 31, 63, 127 and 255 start at 0, 1, 4, 11, 26, 57, 120 and 247. The last
    // piece starts at 502 and is cut from 511 to 10, ending at 512.
    for (size_t start = 0, length = 1; start < signal.size(); start += length, length = length * 2 + 1)
    {
        length = std::min (length, signal.size() - start);
        unconditioned->processUnconditioned (signal.data() + start, pieces.data() + start, (int) length);
    }

    // Exact equality: splitting into blocks must not change any sample's result.
    EXPECT_EQ (pieces, whole);
}

TEST_F (LstmModelSlotBehaviour, ProcessesInPlaceAsIntoSeparateBuffers)
{
    auto twinUnconditioned = makeSlot (makeRandomWeights (1, 5));
    auto twinConditioned = makeSlot (makeRandomWeights (2, 6));
    std::vector<float> separate (signal.size());

    // Separate buffers on one slot and in-place processing on its twin must give the same samples.
    unconditioned->processUnconditioned (signal.data(), separate.data(), (int) signal.size());
    EXPECT_EQ (runUnconditioned (*twinUnconditioned, signal), separate);

    conditioned->processConditioned (signal.data(), 0.3f, separate.data(), (int) signal.size());
    EXPECT_EQ (runConditioned (*twinConditioned, signal, 0.3f), separate);
}

TEST_F (LstmModelSlotBehaviour, NanParameterMarksEveryBlockChangedAndKeepsOutputFinite)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (int block = 0; block < 3; ++block)
    {
        // NaN never compares equal to the previous value, even a previous NaN, so every block
        // counts as changed.
        const auto output = runConditioned (*conditioned, signal, nan);
        EXPECT_TRUE (conditioned->parameterChanged);
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float x) { return std::isfinite (x); }));
    }

    // A finite parameter after NaN blocks must give finite output again.
    const auto recovered = runConditioned (*conditioned, signal, 0.5f);
    EXPECT_TRUE (std::all_of (recovered.begin(), recovered.end(), [] (float x) { return std::isfinite (x); }));
}

// Huge or non-finite samples saturate the gates; only that sample's own output (input added back) is not finite.
TEST_F (LstmModelSlotBehaviour, HugeInputsLeaveTheStateFinite)
{
    constexpr auto largest = std::numeric_limits<float>::max();
    const std::vector<float> wild { 1.0e30f, -1.0e30f, largest, -largest, std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN() };

    for (const auto kernel : supportedKernels())
    {
        auto slot = makeSlot (makeRandomWeights (1, 5));
        auto output = wild;
        slot->processUnconditioned (output.data(), output.data(), (int) output.size(), kernel);

        // Finite output for ordinary samples after the wild ones shows that no infinity or NaN
        // stayed in the state.
        auto after = signal;
        slot->processUnconditioned (after.data(), after.data(), (int) after.size(), kernel);

        const auto& layer = slot->singleInputModel.lstm;
        EXPECT_TRUE (std::all_of (layer.cell.begin(), layer.cell.end(), [] (float x) { return std::isfinite (x); }));
        EXPECT_TRUE (std::all_of (after.begin(), after.end(), [] (float x) { return std::isfinite (x); }));
    }
}
