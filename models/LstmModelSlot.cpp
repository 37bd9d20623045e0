#include "models/LstmModelSlot.h"

#include "models/TorchStateDictLoader.h"

#include <limits>

using nlohmann::json;

namespace
{
const json::json_pointer inputSizePointer { "/model_data/input_size" };

/** Truncation toward zero; a value outside the 32-bit range gives what the x86 conversion instruction gives,
    INT32_MIN, which selects no network (a plain cast would be undefined behaviour). */
std::int32_t truncateToInt32 (double value) noexcept
{
    const auto inRange = value > -2147483649.0 && value < 2147483648.0;
    return inRange ? static_cast<std::int32_t> (value) : std::numeric_limits<std::int32_t>::min();
}

std::int32_t toInputSize (const json& value)
{
    if (value.is_number_float())
        return truncateToInt32 (value.get<double>());

    // Booleans give 0 or 1, integers keep their low 32 bits; any other type raises the library's type_error.
    return value.get<std::int32_t>();
}

template <int NumInputs>
void loadNetwork (LstmNetwork<NumInputs>& network, const json& document)
{
    const auto& stateDict = document.at ("state_dict");
    loadTorchLstm (network.lstm, stateDict);
    loadTorchDense (network.dense, stateDict);
}
} // namespace

void LstmModelSlot::loadModelJson (const char* text, std::uint64_t length)
{
    loadModel (json::parse (text, text + length));
}

void LstmModelSlot::loadModel (const json& document)
{
    inputSize = toInputSize (document.at (inputSizePointer));

    switch (inputSize)
    {
        case 1: loadNetwork (singleInputModel, document); break;
        case 2: loadNetwork (twoInputModel, document); break;
        case 3: loadNetwork (threeInputModel, document); break;
        default: break;
    }
}

void LstmModelSlot::processUnconditioned (const float* input, float* output, int numSamples, LstmKernel kernel) noexcept
{
    for (int n = 0; n < numSamples; ++n)
    {
        // Read before the write so that in-place processing sees the same sample.
        const auto sample = input[n];
        output[n] = stepNetwork (singleInputModel, &sample, kernel) + sample;
    }
}

void LstmModelSlot::processConditioned (const float* input, float parameter, float* output, int numSamples,
                                        LstmKernel kernel) noexcept
{
    parameterChanged = parameter != previousParameter;

    if (parameterChanged)
        parameterStep = (parameter - previousParameter) / (float) numSamples;

    for (int n = 0; n < numSamples; ++n)
    {
        conditionedInputs[0] = input[n];
        conditionedInputs[1] = parameterChanged ? (float) (n + 1) * parameterStep + previousParameter : parameter;
        output[n] = stepNetwork (twoInputModel, conditionedInputs.data(), kernel) + conditionedInputs[0];
    }

    previousParameter = parameter;
}

void LstmModelSlot::reset() noexcept
{
    if (inputSize == 1)
        singleInputModel.lstm.resetState();
    else
        twoInputModel.lstm.resetState();
}
