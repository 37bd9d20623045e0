/*
 * Checks that each shipped type network, loaded from its embedded text, reproduces the probe
 * output the trainer stored beside it. Each letter from A to H is one parameterised case. A case
 * finds the text and the probe, and skips when either is absent. It runs the probe input through a
 * fresh slot with the four-wide kernel and compares sample by sample. Where the machine supports
 * it, the eight-wide kernel is then checked against the four-wide result.
 */
#include "models/ModelBank.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

// The training pipeline stores, next to each type's text, a probe: programme material and the network's output
// for it, computed by the trainer's own single-precision implementation. The plug-in must reproduce it.

namespace
{
// Two parents up from this source file, so probes are read from the source tree's
// assets/models/probes whatever the working directory is.
const auto modelFolder = std::filesystem::path (__FILE__).parent_path().parent_path() / "assets" / "models";

// A new slot per call starts from zeroed state, so both kernel runs see identical conditions; the
// buffer is processed in place.
std::vector<float> runProbe (const ModelBank::ModelText& text, const std::vector<float>& input, LstmKernel kernel)
{
    auto slot = std::make_unique<LstmModelSlot>();
    slot->loadModelJson (text.data, text.size);
    auto output = input;
    slot->processUnconditioned (output.data(), output.data(), (int) output.size(), kernel);
    return output;
}

double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (size_t n = 0; n < a.size(); ++n)
        largest = std::max (largest, (double) std::abs (a[n] - b[n]));
    return largest;
}
} // namespace

class LstmShippedModel : public ::testing::TestWithParam<char>
{
};

TEST_P (LstmShippedModel, ReproducesTheTrainersProbe)
{
    const auto type = std::string (1, GetParam());
    const auto text = ModelBank::findEmbeddedText ((type + "_96_json").c_str());
    std::ifstream probeFile (modelFolder / "probes" / (type + "_probe.json"));

    if (text.data == nullptr || ! probeFile)
        GTEST_SKIP() << "no shipped text and probe for type " << type;

    const auto probe = nlohmann::json::parse (probeFile);
    const auto input = probe.at ("input").get<std::vector<float>>();
    const auto expected = probe.at ("output").get<std::vector<float>>();

    // An absolute tolerance of 1e-5 on single-precision output.
    const auto fourWide = runProbe (text, input, LstmKernel::fourWide);
    EXPECT_LT (largestDifference (fourWide, expected), 1.0e-5);

    // The eight-wide kernel is compared with the four-wide output rather than with the probe, so
    // the kernels must also agree with each other.
    if (isLstmKernelSupported (LstmKernel::eightWide))
    {
        EXPECT_LT (largestDifference (runProbe (text, input, LstmKernel::eightWide), fourWide), 1.0e-5);
    }
}

// Each case is named by its letter, e.g. Types/LstmShippedModel.ReproducesTheTrainersProbe/C.
INSTANTIATE_TEST_SUITE_P (Types, LstmShippedModel, ::testing::Values ('A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'),
                          [] (const auto& info) { return std::string (1, info.param); });
