/*
 * Evaluates one LSTM time step with 128-bit SSE vectors of four units each. stepFourWide
 * broadcasts the previous hidden values and the inputs, then accumulates each eight-unit block's
 * recurrent gate sums as two halves of four. It hands each half to updateUnits, which adds the
 * kernel and bias terms, applies the activations and writes the new cell and hidden values.
 * denseOutput then reduces the new hidden state to the single output. The hidden array is
 * overwritten block by block during the step, so the recurrent sums read only the copy taken
 * before it.
 */
#include "models/LstmActivations.h"
#include "models/LstmKernels.h"

using namespace LstmSizes;

namespace
{
constexpr int lanes = 4;
// Two: units 0 to 3 and units 4 to 7 of a block.
constexpr int halvesPerBlock = unitsPerBlock / lanes;

// Plain arrays: std::array would drop the vector types' alignment attributes.
using GateVectors = __m128[numGates];

template <int NumInputs>
using InputVectors = __m128[NumInputs];

/** Finishes four units (half of one block): the gates from their sums, then the new cell and hidden values. */
template <int NumInputs>
void updateUnits (LstmLayer<NumInputs>& layer, int block, int half, const GateVectors& recurrentSums,
                  const InputVectors<NumInputs>& input) noexcept
{
    // For unit 13 this gives block 1 and half 1, so offset 4 and firstUnit 12. Aligned loads work
    // because each row of eight floats starts on a 32-byte boundary and offset is 0 or 4 floats.
    const auto offset = (size_t) (half * lanes);
    const auto firstUnit = (size_t) (block * unitsPerBlock) + offset;
    GateVectors preActivation;

    for (int gate = 0; gate < numGates; ++gate)
    {
        auto kernelSum = _mm_setzero_ps();

        for (size_t m = 0; m < (size_t) NumInputs; ++m)
            kernelSum = _mm_add_ps (kernelSum, _mm_mul_ps (_mm_load_ps (&layer.kernel[(size_t) block][m][(size_t) gate][offset]), input[m]));

        const auto gateBias = _mm_load_ps (&layer.bias[(size_t) block][(size_t) gate][offset]);
        preActivation[(size_t) gate] = _mm_add_ps (_mm_add_ps (kernelSum, recurrentSums[(size_t) gate]), gateBias);
    }

    using namespace LstmActivations;
    const auto forget = approxSigmoid (preActivation[forgetGate]);
    const auto in = approxSigmoid (preActivation[inputGate]);
    const auto out = approxSigmoid (preActivation[outputGate]);
    const auto candidate = approxTanh (preActivation[candidateGate]);

    // The old cell values are read before the store replaces them; hidden depends only on the new
    // cell.
    const auto cell = _mm_add_ps (_mm_mul_ps (forget, _mm_load_ps (&layer.cell[firstUnit])), _mm_mul_ps (in, candidate));
    _mm_store_ps (&layer.cell[firstUnit], cell);
    _mm_store_ps (&layer.hidden[firstUnit], _mm_mul_ps (out, approxTanh (cell)));
}

/** Four partial sums over units 4p, 4p+1, 4p+2, 4p+3, combined as (second + fourth) + (first + third). */
float denseOutput (const DenseLayer& dense, const std::array<float, numUnits>& hidden) noexcept
{
    auto sums = _mm_setzero_ps();

    // Lane j collects units 4p+j. The aligned loads rely on weights and hidden being 32-byte
    // aligned and on 40 being a multiple of four.
    for (size_t unit = 0; unit < (size_t) numUnits; unit += lanes)
        sums = _mm_add_ps (sums, _mm_mul_ps (_mm_load_ps (&dense.weights[unit]), _mm_load_ps (&hidden[unit])));

    const auto pairSums = _mm_add_ps (sums, _mm_movehl_ps (sums, sums));
    const auto total = _mm_add_ss (_mm_shuffle_ps (pairSums, pairSums, _MM_SHUFFLE (1, 1, 1, 1)), pairSums);
    return _mm_cvtss_f32 (total) + dense.bias;
}
} // namespace

template <int NumInputs>
float stepFourWide (LstmNetwork<NumInputs>& network, const float* inputs) noexcept
{
    auto& layer = network.lstm;

    // Every gate of every unit needs the hidden values from before this step, which is overwritten unit by unit.
    __m128 previousHidden[numUnits];
    for (size_t k = 0; k < (size_t) numUnits; ++k)
        previousHidden[k] = _mm_set1_ps (layer.hidden[k]);

    InputVectors<NumInputs> input;
    for (size_t m = 0; m < (size_t) NumInputs; ++m)
        input[m] = _mm_set1_ps (inputs[m]);

    for (int block = 0; block < numUnitBlocks; ++block)
    {
        // Two halves of four gates: eight independent sums keep both adders busy.
        __m128 recurrentSums[halvesPerBlock][numGates];
        for (auto& half : recurrentSums)
            for (auto& sum : half)
                sum = _mm_setzero_ps();

        for (size_t k = 0; k < (size_t) numUnits; ++k)
        {
            // One GateBlock per previous unit; weights[gate][half * 4] gives four neighbouring
            // units of that gate.
            const auto& weights = layer.recurrent[(size_t) block][k];

            for (size_t half = 0; half < (size_t) halvesPerBlock; ++half)
                for (size_t gate = 0; gate < (size_t) numGates; ++gate)
                    recurrentSums[half][gate] = _mm_add_ps (recurrentSums[half][gate],
                                                            _mm_mul_ps (_mm_load_ps (&weights[gate][half * lanes]), previousHidden[k]));
        }

        for (int half = 0; half < halvesPerBlock; ++half)
            updateUnits (layer, block, half, recurrentSums[half], input);
    }

    return denseOutput (network.dense, layer.hidden);
}

// Only these three input counts are instantiated, so any other count will not link.
template float stepFourWide<1> (LstmNetwork<1>&, const float*) noexcept;
template float stepFourWide<2> (LstmNetwork<2>&, const float*) noexcept;
template float stepFourWide<3> (LstmNetwork<3>&, const float*) noexcept;
