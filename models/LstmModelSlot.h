#pragma once

#include "models/LstmKernels.h"
#include "models/LstmLayer.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>

/** The home of one model: the input count its text declares and three networks (LSTM of one, two or three
    inputs and 40 units, dense 40 to 1), of which a text fills the one matching its input count.

    Every network learns a correction: a block's output is the network's output added to the input sample.
    A slot is created zeroed (every network then returns its input unchanged), loaded once while the processor
    is built, and afterwards only run and reset. It is large (about 80 KB) and lives by value inside the
    ModelBank; it is never copied or moved.
*/
class LstmModelSlot
{
public:
    LstmModelSlot() = default;
    LstmModelSlot (const LstmModelSlot&) = delete;
    LstmModelSlot& operator= (const LstmModelSlot&) = delete;

    /** Parses one model text (length bytes, no terminator needed) and loads it as loadModel() does.
        A text that does not parse raises the JSON library's parse_error and leaves the slot unchanged. */
    void loadModelJson (const char* text, std::uint64_t length);

    /** Loads an already parsed model text, so that one parse can fill the same slot of both channel banks.

        Sets inputSize from "/model_data/input_size" first (a boolean gives 0 or 1, an integer its low 32 bits, a
        floating-point number is truncated toward zero, one outside the 32-bit range gives INT32_MIN), then loads
        "state_dict" into the network of that input count; any other count loads nothing and is no error.
        Errors are the JSON library's exceptions and are not caught: a failure before inputSize is set leaves the
        slot unchanged, a later one keeps the new inputSize and the weights read before the failing key.
    */
    void loadModel (const nlohmann::json& document);

    /** Runs singleInputModel over the block and adds the input back. Output may be the input buffer.
        The processor keeps the default kernel; tests and benchmarks name one that isLstmKernelSupported(). */
    void processUnconditioned (const float* input, float* output, int numSamples,
                               LstmKernel kernel = preferredLstmKernel()) noexcept;

    /** Runs twoInputModel on each sample and a conditioning value that, when parameter differs from the last
        block's (a NaN on either side counts as different), ramps in equal steps from that value to parameter,
        reaching it on the last sample. Output may be the input buffer. */
    void processConditioned (const float* input, float parameter, float* output, int numSamples,
                             LstmKernel kernel = preferredLstmKernel()) noexcept;

    /** Clears the state of the network this slot runs: singleInputModel when inputSize is 1, else twoInputModel. */
    void reset() noexcept;

    std::int32_t inputSize = 1;
    float previousParameter = 0.0f;
    float parameterStep = 0.0f;
    bool parameterChanged = false;
    LstmNetwork<1> singleInputModel;
    LstmNetwork<2> twoInputModel;
    LstmNetwork<3> threeInputModel;

    /** twoInputModel's input vector: {sample, conditioning value, 0, 0}; the last two stay 0. */
    alignas (16) std::array<float, 4> conditionedInputs {};
};
