#include "models/LstmKernels.h"
#include "models/LstmModelSlot.h"
#include "models/ModelBank.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using LayerValues = std::array<float, LstmSizes::numUnits>;

std::vector<LstmKernel> supportedWideKernels()
{
    std::vector<LstmKernel> kernels;
    for (const auto kernel : allLstmKernels)
        if (kernel != LstmKernel::fourWide && isLstmKernelSupported (kernel))
            kernels.push_back (kernel);
    return kernels;
}

template <typename Values>
double largestDifference (const Values& a, const Values& b)
{
    double largest = 0.0;
    for (size_t unit = 0; unit < a.size(); ++unit)
        largest = std::max (largest, (double) std::abs (a[unit] - b[unit]));
    return largest;
}

/** Pre-activations from -45 to 45 (past the clamp at 40), each gate of each unit at its own point of the sweep. */
float sweptArgument (int trial, int gate, int unit)
{
    const auto position = (trial * 41 + gate * 1013 + unit * 257) % 9001;
    return -45.0f + 0.01f * (float) position;
}

/** A network whose only non-zero weights are its biases, so that each gate's argument is exactly its bias: one step
    from a chosen cell state then shows every activation of every unit. */
class LstmKernelOneStep : public ::testing::Test
{
protected:
    struct Result
    {
        LayerValues cell, hidden;
    };

    Result step (LstmKernel kernel, int trial)
    {
        auto& layer = network->lstm;
        for (int unit = 0; unit < LstmSizes::numUnits; ++unit)
        {
            for (const auto gate : { forgetGate, inputGate, outputGate, candidateGate })
                layer.gateBias (gate, unit) = sweptArgument (trial, gate, unit);

            layer.cell[(size_t) unit] = 0.05f * sweptArgument (trial, numGates, unit);
            layer.hidden[(size_t) unit] = 0.0f;
        }

        const float input = 0.0f;
        stepNetwork (*network, &input, kernel);
        return { layer.cell, layer.hidden };
    }

    static constexpr int numGates = LstmSizes::numGates;
    static constexpr int numTrials = 2000;
    std::unique_ptr<LstmNetwork<1>> network = std::make_unique<LstmNetwork<1>>();
};

// A 512-bit vector holds two gates of eight units, so the sixteen-wide kernel evaluates the sigmoid and tanh of
// different gates in one pass with per-lane constants; this catches a constant in the wrong lane or gate.
TEST_F (LstmKernelOneStep, EveryGateAndUnitFollowsTheFourWideKernel)
{
    for (const auto kernel : supportedWideKernels())
    {
        SCOPED_TRACE (getLstmKernelName (kernel));
        double largestCellDifference = 0.0, largestHiddenDifference = 0.0;

        for (int trial = 0; trial < numTrials; ++trial)
        {
            const auto expected = step (LstmKernel::fourWide, trial);
            const auto actual = step (kernel, trial);
            largestCellDifference = std::max (largestCellDifference, largestDifference (actual.cell, expected.cell));
            largestHiddenDifference = std::max (largestHiddenDifference, largestDifference (actual.hidden, expected.hidden));
        }

        // Fused and separate multiply-adds round differently: up to two units in the last place of cells below 4
        // and hidden values below 1.
        EXPECT_LT (largestCellDifference, 1.0e-6);
        EXPECT_LT (largestHiddenDifference, 5.0e-7);
    }
}

// Both wide kernels use fused multiply-adds, the same reciprocal square-root estimate and the same order of
// operations (the sixteen-wide kernel's extra scaling is by powers of two, which is exact), so they agree bit for bit.
TEST_F (LstmKernelOneStep, SixteenWideMatchesEightWideExactly)
{
    if (! isLstmKernelSupported (LstmKernel::sixteenWide))
        GTEST_SKIP() << "this CPU lacks AVX-512F";

    for (int trial = 0; trial < numTrials; ++trial)
    {
        const auto expected = step (LstmKernel::eightWide, trial);
        const auto actual = step (LstmKernel::sixteenWide, trial);
        ASSERT_EQ (actual.cell, expected.cell) << "trial " << trial;
        ASSERT_EQ (actual.hidden, expected.hidden) << "trial " << trial;
    }
}

TEST (LstmKernelChoice, UsesAvx512WhereTheCpuHasIt)
{
    if (! __builtin_cpu_supports ("avx512f"))
        GTEST_SKIP() << "this CPU lacks AVX-512F";

    EXPECT_EQ (preferredLstmKernel(), LstmKernel::sixteenWide);
    for (const auto kernel : allLstmKernels)
        EXPECT_TRUE (isLstmKernelSupported (kernel)) << getLstmKernelName (kernel);
}

/** The shipped type models on the programme material of their probes: what the plug-in actually runs. */
class LstmKernelShippedModel : public ::testing::TestWithParam<char>
{
protected:
    static std::vector<float> run (const ModelBank::ModelText& text, std::vector<float> samples, LstmKernel kernel)
    {
        auto slot = std::make_unique<LstmModelSlot>();
        slot->loadModelJson (text.data, text.size);
        slot->processUnconditioned (samples.data(), samples.data(), (int) samples.size(), kernel);
        return samples;
    }
};

TEST_P (LstmKernelShippedModel, WideKernelsFollowTheFourWideKernel)
{
    const auto type = std::string (1, GetParam());
    const auto text = ModelBank::findEmbeddedText ((type + "_96_json").c_str());
    std::ifstream probeFile (std::filesystem::path (__FILE__).parent_path().parent_path() / "assets" / "models" / "probes"
                             / (type + "_probe.json"));

    if (text.data == nullptr || ! probeFile)
        GTEST_SKIP() << "no shipped text and probe for type " << type;

    const auto input = nlohmann::json::parse (probeFile).at ("input").get<std::vector<float>>();
    const auto fourWide = run (text, input, LstmKernel::fourWide);

    for (const auto kernel : supportedWideKernels())
    {
        EXPECT_LT (largestDifference (run (text, input, kernel), fourWide), 1.0e-5) << getLstmKernelName (kernel);
    }
}

INSTANTIATE_TEST_SUITE_P (Types, LstmKernelShippedModel, ::testing::Values ('A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'),
                          [] (const auto& info) { return std::string (1, info.param); });
} // namespace
