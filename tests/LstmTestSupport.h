#pragma once

// Shared by the model tests and the benchmarks: random networks written as model texts, and a plain
// double-precision LSTM with exact activation functions to compare the engine against.

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace LstmTestSupport
{
constexpr int numUnits = 40;
constexpr int numGateRows = 4 * numUnits;

/** One network in PyTorch's state-dict layout: gate rows stacked input, forget, candidate, output. */
struct TorchLstmWeights
{
    int inputSize = 1;
    std::vector<std::vector<double>> weightIh; // numGateRows x inputSize
    std::vector<std::vector<double>> weightHh; // numGateRows x numUnits
    std::vector<double> biasIh, biasHh;        // numGateRows
    std::vector<double> linWeight;             // numUnits
    double linBias = 0.0;
};

/** Uniform weights in [-scale, scale], about what small trained audio networks hold. */
inline TorchLstmWeights makeRandomWeights (int inputSize, unsigned seed, double scale = 0.4)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> uniform (-scale, scale);
    const auto randomVector = [&] (int length)
    {
        std::vector<double> values ((size_t) length);
        for (auto& value : values)
            value = uniform (generator);
        return values;
    };

    TorchLstmWeights weights;
    weights.inputSize = inputSize;
    for (int row = 0; row < numGateRows; ++row)
    {
        weights.weightIh.push_back (randomVector (inputSize));
        weights.weightHh.push_back (randomVector (numUnits));
    }
    weights.biasIh = randomVector (numGateRows);
    weights.biasHh = randomVector (numGateRows);
    weights.linWeight = randomVector (numUnits);
    weights.linBias = uniform (generator);
    return weights;
}

/** The document of a model text, its members in the shipped texts' order. */
inline nlohmann::ordered_json toModelDocument (const TorchLstmWeights& weights)
{
    nlohmann::ordered_json modelData = { { "model", "SimpleRNN" }, { "input_size", weights.inputSize }, { "skip", 1 },
                                         { "output_size", 1 },     { "unit_type", "LSTM" },               { "num_layers", 1 },
                                         { "hidden_size", numUnits }, { "bias_fl", true } };
    nlohmann::ordered_json stateDict = { { "rec.weight_ih_l0", weights.weightIh }, { "rec.weight_hh_l0", weights.weightHh },
                                         { "rec.bias_ih_l0", weights.biasIh },     { "rec.bias_hh_l0", weights.biasHh },
                                         { "lin.weight", { weights.linWeight } },  { "lin.bias", { weights.linBias } } };
    return { { "model_data", modelData }, { "state_dict", stateDict } };
}

/** The shipped texts' own style: one line, ", " and ": " separators, each number in its shortest exact form. */
class ModelTextWriter
{
public:
    static std::string write (const nlohmann::ordered_json& value)
    {
        ModelTextWriter writer;
        writer.append (value);
        return writer.text;
    }

private:
    void append (const nlohmann::ordered_json& value)
    {
        if (value.is_number_float())
            appendDouble (value.get<double>());
        else if (value.is_array())
            appendSequence ('[', ']', value, [this] (const auto& item) { append (item.value()); });
        else if (value.is_object())
            appendSequence ('{', '}', value, [this] (const auto& item)
                            {
                                text += nlohmann::json (item.key()).dump() + ": ";
                                append (item.value());
                            });
        else
            text += value.dump();
    }

    template <typename AppendItem>
    void appendSequence (char open, char close, const nlohmann::ordered_json& value, AppendItem appendItem)
    {
        text += open;
        const char* separator = "";
        for (const auto& item : value.items())
        {
            text += separator;
            appendItem (item);
            separator = ", ";
        }
        text += close;
    }

    void appendDouble (double value)
    {
        char buffer[32];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
        text.append (buffer, result.ptr);
    }

    std::string text;
};

/** A full model text in the shipped format (about 150 KB for one input). */
inline std::string toModelText (const TorchLstmWeights& weights)
{
    return ModelTextWriter::write (toModelDocument (weights));
}

/** Music-like test signal: two partials under a slow swell, with a little noise, peaking near 1. */
inline std::vector<float> makeTestSignal (int numSamples, unsigned seed = 7)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> noise (-0.05, 0.05);
    const auto pi = 3.14159265358979323846;
    std::vector<float> signal ((size_t) numSamples);

    for (int n = 0; n < numSamples; ++n)
    {
        const auto t = n / 48000.0;
        const auto swell = 0.5 + 0.45 * std::sin (2.0 * pi * 3.0 * t);
        const auto tone = 0.7 * std::sin (2.0 * pi * 110.0 * t) + 0.3 * std::sin (2.0 * pi * 1370.0 * t + 0.5);
        signal[(size_t) n] = (float) (swell * tone + noise (generator));
    }
    return signal;
}

/** The textbook LSTM step in double precision with exact tanh and logistic functions, read straight from the
    PyTorch layout: what the engine approximates. */
class ReferenceLstm
{
public:
    explicit ReferenceLstm (const TorchLstmWeights& weightsToUse)
        : weights (weightsToUse), hidden ((size_t) numUnits), cell ((size_t) numUnits), gateInputs ((size_t) numGateRows)
    {
    }

    /** Returns the network output (without the input added back). */
    double step (const double* inputs)
    {
        for (size_t row = 0; row < gateInputs.size(); ++row)
        {
            auto sum = weights.biasIh[row] + weights.biasHh[row];
            for (size_t m = 0; m < (size_t) weights.inputSize; ++m)
                sum += weights.weightIh[row][m] * inputs[m];
            for (size_t k = 0; k < (size_t) numUnits; ++k)
                sum += weights.weightHh[row][k] * hidden[k];
            gateInputs[row] = sum;
        }

        auto output = weights.linBias;
        for (size_t j = 0; j < (size_t) numUnits; ++j)
        {
            const auto in = logistic (gateInputs[j]);
            const auto forget = logistic (gateInputs[j + numUnits]);
            const auto candidate = std::tanh (gateInputs[j + 2 * numUnits]);
            const auto out = logistic (gateInputs[j + 3 * numUnits]);
            cell[j] = forget * cell[j] + in * candidate;
            hidden[j] = out * std::tanh (cell[j]);
            output += weights.linWeight[j] * hidden[j];
        }
        return output;
    }

    void reset()
    {
        std::fill (hidden.begin(), hidden.end(), 0.0);
        std::fill (cell.begin(), cell.end(), 0.0);
    }

    static double logistic (double x) { return 1.0 / (1.0 + std::exp (-x)); }

private:
    TorchLstmWeights weights;
    std::vector<double> hidden, cell, gateInputs;
};
} // namespace LstmTestSupport
