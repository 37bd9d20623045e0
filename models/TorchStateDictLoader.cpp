#include "models/TorchStateDictLoader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using nlohmann::json;
using namespace LstmSizes;

namespace
{
constexpr int numGateRows = numGates * numUnits;

/** PyTorch's order of the gate blocks in its stacked rows. */
constexpr LstmGate torchGateOrder[numGates] = { inputGate, forgetGate, candidateGate, outputGate };

LstmGate gateOfRow (int row) noexcept { return torchGateOrder[row / numUnits]; }
int unitOfRow (int row) noexcept { return row % numUnits; }

/** A weight that became infinite would turn the network's output into inf or NaN on every sample. */
float finiteWeight (float value, const json& element)
{
    if (! std::isfinite (value))
        throw json::out_of_range::create (406, "number overflow: weight does not fit a float", &element);

    return value;
}

float readNumber (const json& element)
{
    // The library would read true as 1 and false as 0; a weight is only ever written as a number.
    if (! element.is_number())
        throw json::type_error::create (302, std::string ("type must be number, but is ") + element.type_name(), &element);

    return finiteWeight (element.get<float>(), element);
}

/** The first `length` numbers of an array; `at` makes a short array or a non-array fail in the library's way. */
std::vector<float> readVector (const json& array, int length)
{
    std::vector<float> values ((size_t) length);

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = readNumber (array.at (i));

    return values;
}

/** Row-major: element (r, c) at r * columns + c. */
std::vector<float> readMatrix (const json& rows, int numRows, int numColumns)
{
    std::vector<float> values;
    values.reserve ((size_t) (numRows * numColumns));

    for (size_t r = 0; r < (size_t) numRows; ++r)
        for (const auto value : readVector (rows.at (r), numColumns))
            values.push_back (value);

    return values;
}

std::vector<float> readSummedBiases (const json& stateDict)
{
    const auto& hiddenSideBiases = stateDict.at ("rec.bias_hh_l0");
    const auto inputSide = readVector (stateDict.at ("rec.bias_ih_l0"), numGateRows);
    auto summed = readVector (hiddenSideBiases, numGateRows);

    // Two finite biases can still sum past the float range.
    for (size_t row = 0; row < summed.size(); ++row)
        summed[row] = finiteWeight (summed[row] + inputSide[row], hiddenSideBiases.at (row));

    return summed;
}
} // namespace

template <int NumInputs>
void loadTorchLstm (LstmLayer<NumInputs>& layer, const json& stateDict)
{
    const auto kernel = readMatrix (stateDict.at ("rec.weight_ih_l0"), numGateRows, NumInputs);
    for (int row = 0; row < numGateRows; ++row)
        for (int input = 0; input < NumInputs; ++input)
            layer.kernelWeight (gateOfRow (row), unitOfRow (row), input) = kernel[(size_t) (row * NumInputs + input)];

    const auto recurrent = readMatrix (stateDict.at ("rec.weight_hh_l0"), numGateRows, numUnits);
    for (int row = 0; row < numGateRows; ++row)
        for (int previous = 0; previous < numUnits; ++previous)
            layer.recurrentWeight (gateOfRow (row), unitOfRow (row), previous) = recurrent[(size_t) (row * numUnits + previous)];

    const auto biases = readSummedBiases (stateDict);
    for (int row = 0; row < numGateRows; ++row)
        layer.gateBias (gateOfRow (row), unitOfRow (row)) = biases[(size_t) row];
}

void loadTorchDense (DenseLayer& dense, const json& stateDict)
{
    const auto weights = readMatrix (stateDict.at ("lin.weight"), 1, numUnits);
    std::copy (weights.begin(), weights.end(), dense.weights.begin());

    dense.bias = readVector (stateDict.at ("lin.bias"), 1).front();
}

template void loadTorchLstm<1> (LstmLayer<1>&, const json&);
template void loadTorchLstm<2> (LstmLayer<2>&, const json&);
template void loadTorchLstm<3> (LstmLayer<3>&, const json&);
