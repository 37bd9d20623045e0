#include "models/LstmActivations.h"
#include "models/LstmKernels.h"

#include <immintrin.h>

// The library is built for the x86-64 baseline; only the functions below are compiled for AVX2 and FMA, and
// they run only where preferredLstmKernel() found both.
#if defined(__GNUC__) || defined(__clang__)
    #define CARVELLE_AVX2_FMA __attribute__ ((target ("avx2,fma")))
#else
    #define CARVELLE_AVX2_FMA
#endif

using namespace LstmSizes;

namespace
{
// Plain arrays: std::array would drop the vector types' alignment attributes.
using GateVectors = __m256[numGates];

template <int NumInputs>
using InputVectors = __m256[NumInputs];

CARVELLE_AVX2_FMA inline __m256 limitArgument (__m256 x) noexcept
{
    // As in the four-wide kernel: a NaN lane becomes -argumentLimit.
    const auto limit = LstmActivations::argumentLimit;
    return _mm256_min_ps (_mm256_max_ps (x, _mm256_set1_ps (-limit)), _mm256_set1_ps (limit));
}

CARVELLE_AVX2_FMA inline __m256 reciprocalSqrt (__m256 z) noexcept
{
    const auto r0 = _mm256_rsqrt_ps (z);
    const auto zr0r0 = _mm256_mul_ps (_mm256_mul_ps (z, r0), r0);
    return _mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (0.5f), r0), _mm256_sub_ps (_mm256_set1_ps (3.0f), zr0r0));
}

CARVELLE_AVX2_FMA inline __m256 cubicInSquare (__m256 s, float c0, float c1, float c2, float c3) noexcept
{
    auto sum = _mm256_fmadd_ps (s, _mm256_set1_ps (c3), _mm256_set1_ps (c2));
    sum = _mm256_fmadd_ps (s, sum, _mm256_set1_ps (c1));
    return _mm256_fmadd_ps (s, sum, _mm256_set1_ps (c0));
}

CARVELLE_AVX2_FMA inline __m256 approxSigmoid (__m256 x) noexcept
{
    using namespace LstmActivations;
    x = limitArgument (x);
    const auto s = _mm256_mul_ps (x, x);
    const auto q = _mm256_mul_ps (x, cubicInSquare (s, 0.5f, sigmoidA1, sigmoidA2, sigmoidA3));
    const auto r = reciprocalSqrt (_mm256_fmadd_ps (q, q, _mm256_set1_ps (1.0f)));
    const auto half = _mm256_set1_ps (0.5f);
    return _mm256_fmadd_ps (_mm256_mul_ps (half, q), r, half);
}

CARVELLE_AVX2_FMA inline __m256 approxTanh (__m256 x) noexcept
{
    using namespace LstmActivations;
    x = limitArgument (x);
    const auto s = _mm256_mul_ps (x, x);
    const auto p = _mm256_mul_ps (x, cubicInSquare (s, 1.0f, tanhT1, tanhT2, tanhT3));
    return _mm256_mul_ps (p, reciprocalSqrt (_mm256_fmadd_ps (p, p, _mm256_set1_ps (1.0f))));
}

/** Finishes one block of eight units: the gates from their sums, then the new cell and hidden values. */
template <int NumInputs>
CARVELLE_AVX2_FMA void updateUnits (LstmLayer<NumInputs>& layer, size_t block, const GateVectors& recurrentSums,
                                    const InputVectors<NumInputs>& input) noexcept
{
    const auto firstUnit = block * unitsPerBlock;
    GateVectors preActivation;

    for (size_t gate = 0; gate < (size_t) numGates; ++gate)
    {
        auto kernelSum = _mm256_setzero_ps();

        for (size_t m = 0; m < (size_t) NumInputs; ++m)
            kernelSum = _mm256_fmadd_ps (_mm256_load_ps (layer.kernel[block][m][gate].data()), input[m], kernelSum);

        const auto gateBias = _mm256_load_ps (layer.bias[block][gate].data());
        preActivation[gate] = _mm256_add_ps (_mm256_add_ps (kernelSum, recurrentSums[gate]), gateBias);
    }

    const auto forget = approxSigmoid (preActivation[forgetGate]);
    const auto in = approxSigmoid (preActivation[inputGate]);
    const auto out = approxSigmoid (preActivation[outputGate]);
    const auto candidate = approxTanh (preActivation[candidateGate]);

    const auto cell = _mm256_fmadd_ps (forget, _mm256_load_ps (&layer.cell[firstUnit]), _mm256_mul_ps (in, candidate));
    _mm256_store_ps (&layer.cell[firstUnit], cell);
    _mm256_store_ps (&layer.hidden[firstUnit], _mm256_mul_ps (out, approxTanh (cell)));
}

CARVELLE_AVX2_FMA float denseOutput (const DenseLayer& dense, const std::array<float, numUnits>& hidden) noexcept
{
    auto sums = _mm256_setzero_ps();

    for (size_t unit = 0; unit < (size_t) numUnits; unit += unitsPerBlock)
        sums = _mm256_fmadd_ps (_mm256_load_ps (&dense.weights[unit]), _mm256_load_ps (&hidden[unit]), sums);

    // Down to the four partial sums of the four-wide kernel, combined in the same order.
    const auto quarterSums = _mm_add_ps (_mm256_castps256_ps128 (sums), _mm256_extractf128_ps (sums, 1));
    const auto pairSums = _mm_add_ps (quarterSums, _mm_movehl_ps (quarterSums, quarterSums));
    const auto total = _mm_add_ss (_mm_shuffle_ps (pairSums, pairSums, _MM_SHUFFLE (1, 1, 1, 1)), pairSums);
    return _mm_cvtss_f32 (total) + dense.bias;
}

template <int NumInputs>
CARVELLE_AVX2_FMA float stepAllBlocks (LstmNetwork<NumInputs>& network, const float* inputs) noexcept
{
    auto& layer = network.lstm;

    // Every gate of every unit needs the hidden values from before this step, which is overwritten block by block.
    alignas (32) const auto previousHidden = layer.hidden;

    InputVectors<NumInputs> input;
    for (size_t m = 0; m < (size_t) NumInputs; ++m)
        input[m] = _mm256_set1_ps (inputs[m]);

    for (size_t block = 0; block < (size_t) numUnitBlocks; ++block)
    {
        // Even and odd previous units go to separate sums: eight independent chains keep both FMA units busy.
        GateVectors evenSums, oddSums;
        for (size_t gate = 0; gate < (size_t) numGates; ++gate)
            evenSums[gate] = oddSums[gate] = _mm256_setzero_ps();

        for (size_t k = 0; k < (size_t) numUnits; k += 2)
        {
            const auto& evenWeights = layer.recurrent[block][k];
            const auto& oddWeights = layer.recurrent[block][k + 1];
            const auto evenHidden = _mm256_broadcast_ss (&previousHidden[k]);
            const auto oddHidden = _mm256_broadcast_ss (&previousHidden[k + 1]);

            for (size_t gate = 0; gate < (size_t) numGates; ++gate)
            {
                evenSums[gate] = _mm256_fmadd_ps (_mm256_load_ps (evenWeights[gate].data()), evenHidden, evenSums[gate]);
                oddSums[gate] = _mm256_fmadd_ps (_mm256_load_ps (oddWeights[gate].data()), oddHidden, oddSums[gate]);
            }
        }

        GateVectors recurrentSums;
        for (size_t gate = 0; gate < (size_t) numGates; ++gate)
            recurrentSums[gate] = _mm256_add_ps (evenSums[gate], oddSums[gate]);

        updateUnits (layer, block, recurrentSums, input);
    }

    return denseOutput (network.dense, layer.hidden);
}
} // namespace

// The entry points carry no target attribute of their own, so the header's declaration stays plain.
template <>
float stepEightWide<1> (LstmNetwork<1>& network, const float* inputs) noexcept { return stepAllBlocks (network, inputs); }

template <>
float stepEightWide<2> (LstmNetwork<2>& network, const float* inputs) noexcept { return stepAllBlocks (network, inputs); }

template <>
float stepEightWide<3> (LstmNetwork<3>& network, const float* inputs) noexcept { return stepAllBlocks (network, inputs); }
