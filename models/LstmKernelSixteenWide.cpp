#include "models/LstmActivations.h"
#include "models/LstmKernels.h"

// GCC 12's AVX-512 headers build their "undefined" vectors from self-initialised variables, which -Wuninitialized
// reports wherever they are used from a function with a target attribute.
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wuninitialized"
    #include <immintrin.h>
    #pragma GCC diagnostic pop
#else
    #include <immintrin.h>
#endif

#include <algorithm>

// The library is built for the x86-64 baseline; only the functions below are compiled for AVX-512F (with the
// AVX2 and FMA it builds on), and they run only where preferredLstmKernel() found all three.
#if defined(__GNUC__) || defined(__clang__)
    #define CARVELLE_AVX512 __attribute__ ((target ("avx512f,avx2,fma")))
#else
    #define CARVELLE_AVX512
#endif

using namespace LstmSizes;

namespace
{
constexpr size_t unitsPerPair = 2 * unitsPerBlock;

/** A stored block of eight units holds its four gates one after the other, so it is exactly two 512-bit
    vectors: forget and input, then output and candidate. */
struct GatePairs
{
    __m512 forgetInput, outputCandidate;
};

/** Both activations are offset + scale * P * rs(P * P + 1) with P = x * (c0 + s * (c1 + s * (c2 + s * c3))) and
    s = x * x; only the constants differ, so one pass evaluates the sigmoid in some lanes and tanh in others. */
struct ActivationConstants
{
    float c0, c1, c2, c3, scale, offset;
};

constexpr ActivationConstants sigmoidConstants { 0.5f, LstmActivations::sigmoidA1, LstmActivations::sigmoidA2,
                                                 LstmActivations::sigmoidA3, 0.5f, 0.5f };
constexpr ActivationConstants tanhConstants { 1.0f, LstmActivations::tanhT1, LstmActivations::tanhT2,
                                              LstmActivations::tanhT3, 1.0f, 0.0f };

/** The constants of one activation in the low eight lanes and of another in the high eight. */
struct ActivationLanes
{
    __m512 c0, c1, c2, c3, scale, offset;
};

CARVELLE_AVX512 inline __m512 lowAndHigh (float low, float high) noexcept
{
    return _mm512_mask_blend_ps (0xff00, _mm512_set1_ps (low), _mm512_set1_ps (high));
}

CARVELLE_AVX512 inline ActivationLanes makeLanes (const ActivationConstants& low, const ActivationConstants& high) noexcept
{
    return { lowAndHigh (low.c0, high.c0), lowAndHigh (low.c1, high.c1),       lowAndHigh (low.c2, high.c2),
             lowAndHigh (low.c3, high.c3), lowAndHigh (low.scale, high.scale), lowAndHigh (low.offset, high.offset) };
}

CARVELLE_AVX512 inline __m256 lowerHalf (__m512 v) noexcept { return _mm512_castps512_ps256 (v); }

CARVELLE_AVX512 inline __m256 upperHalf (__m512 v) noexcept
{
    return _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1));
}

CARVELLE_AVX512 inline __m512 joinHalves (__m256 low, __m256 high) noexcept
{
    return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 (low)), _mm256_castps_pd (high), 1));
}

/** scale / sqrt(z), for scale 1 or 0.5: the CPU's 12-bit estimate of 1 / sqrt(z) refined by one Newton-Raphson
    step, 0.5 * r0 * (3 - z * r0 * r0). Scaling by a power of two is exact, so the result is the other kernels'
    reciprocal square root times scale, bit for bit, one multiplication sooner. */
CARVELLE_AVX512 inline __m512 scaledReciprocalSqrt (__m512 z, __m512 scale) noexcept
{
    // AVX-512's own estimate (14 bits) would give other values than the other kernels; the 256-bit estimate of
    // each half keeps every kernel on the same approximation.
    const auto r0 = joinHalves (_mm256_rsqrt_ps (lowerHalf (z)), _mm256_rsqrt_ps (upperHalf (z)));
    const auto zr0r0 = _mm512_mul_ps (_mm512_mul_ps (z, r0), r0);
    const auto halfScaleR0 = _mm512_mul_ps (_mm512_mul_ps (_mm512_set1_ps (0.5f), scale), r0);
    return _mm512_mul_ps (halfScaleR0, _mm512_sub_ps (_mm512_set1_ps (3.0f), zr0r0));
}

CARVELLE_AVX512 inline __m512 activate (__m512 x, const ActivationLanes& lanes) noexcept
{
    // As in the other kernels: a NaN lane becomes -argumentLimit.
    const auto limit = LstmActivations::argumentLimit;
    x = _mm512_min_ps (_mm512_max_ps (x, _mm512_set1_ps (-limit)), _mm512_set1_ps (limit));

    const auto s = _mm512_mul_ps (x, x);
    auto sum = _mm512_fmadd_ps (s, lanes.c3, lanes.c2);
    sum = _mm512_fmadd_ps (s, sum, lanes.c1);
    sum = _mm512_fmadd_ps (s, sum, lanes.c0);
    const auto p = _mm512_mul_ps (x, sum);
    return _mm512_fmadd_ps (p, scaledReciprocalSqrt (_mm512_fmadd_ps (p, p, _mm512_set1_ps (1.0f)), lanes.scale), lanes.offset);
}

struct StepActivations
{
    ActivationLanes sigmoid, sigmoidThenTanh, tanh;
};

CARVELLE_AVX512 inline StepActivations makeStepActivations() noexcept
{
    return { makeLanes (sigmoidConstants, sigmoidConstants), makeLanes (sigmoidConstants, tanhConstants),
             makeLanes (tanhConstants, tanhConstants) };
}

/** Each sum starts from its bias and input terms; the recurrent terms of even and odd previous units go to
    separate chains, so that twenty independent sums hide the FMA latency. */
constexpr size_t numChains = 2;

CARVELLE_AVX512 inline void multiplyAdd (GatePairs& sums, const float* weights, __m512 factor) noexcept
{
    sums.forgetInput = _mm512_fmadd_ps (_mm512_loadu_ps (weights), factor, sums.forgetInput);
    sums.outputCandidate = _mm512_fmadd_ps (_mm512_loadu_ps (weights + unitsPerPair), factor, sums.outputCandidate);
}

/** The gate sums of all blocks before their activations. Working on all blocks at once broadcasts each previous
    hidden value once per step instead of once per block. */
template <int NumInputs>
CARVELLE_AVX512 void sumGates (const LstmLayer<NumInputs>& layer, const float* previousHidden,
                               const __m512 (&input)[NumInputs], GatePairs (&sums)[numUnitBlocks]) noexcept
{
    GatePairs chains[numChains][numUnitBlocks];

    for (size_t block = 0; block < (size_t) numUnitBlocks; ++block)
    {
        const auto* biases = layer.bias[block][forgetGate].data();
        chains[0][block] = { _mm512_loadu_ps (biases), _mm512_loadu_ps (biases + unitsPerPair) };
        chains[1][block] = { _mm512_setzero_ps(), _mm512_setzero_ps() };

        for (size_t m = 0; m < (size_t) NumInputs; ++m)
            multiplyAdd (chains[0][block], layer.kernel[block][m][forgetGate].data(), input[m]);
    }

    for (size_t k = 0; k < (size_t) numUnits; k += numChains)
    {
        for (size_t chain = 0; chain < numChains; ++chain)
        {
            const auto hidden = _mm512_set1_ps (previousHidden[k + chain]);

            for (size_t block = 0; block < (size_t) numUnitBlocks; ++block)
                multiplyAdd (chains[chain][block], layer.recurrent[block][k + chain][forgetGate].data(), hidden);
        }
    }

    for (size_t block = 0; block < (size_t) numUnitBlocks; ++block)
        sums[block] = { _mm512_add_ps (chains[0][block].forgetInput, chains[1][block].forgetInput),
                        _mm512_add_ps (chains[0][block].outputCandidate, chains[1][block].outputCandidate) };
}

/** The new cell values of one block from its four gates, stored as they are made. */
template <int NumInputs>
CARVELLE_AVX512 __m256 updateCell (LstmLayer<NumInputs>& layer, size_t block, __m512 forgetInput, __m512 outputCandidate) noexcept
{
    auto* cellValues = &layer.cell[block * unitsPerBlock];
    const auto inTimesCandidate = _mm256_mul_ps (upperHalf (forgetInput), upperHalf (outputCandidate));
    const auto cell = _mm256_fmadd_ps (lowerHalf (forgetInput), _mm256_loadu_ps (cellValues), inTimesCandidate);
    _mm256_storeu_ps (cellValues, cell);
    return cell;
}

template <int NumInputs>
CARVELLE_AVX512 float stepAllBlocks (LstmNetwork<NumInputs>& network, const float* inputs) noexcept
{
    auto& layer = network.lstm;
    const auto activations = makeStepActivations();

    __m512 input[NumInputs];
    for (size_t m = 0; m < (size_t) NumInputs; ++m)
        input[m] = _mm512_set1_ps (inputs[m]);

    // Every sum reads the hidden values of the previous step, so none is overwritten before the last sum.
    GatePairs sums[numUnitBlocks];
    sumGates (layer, layer.hidden.data(), input, sums);

    __m512 outputCandidate[numUnitBlocks];
    __m256 cell[numUnitBlocks];
    for (size_t block = 0; block < (size_t) numUnitBlocks; ++block)
    {
        outputCandidate[block] = activate (sums[block].outputCandidate, activations.sigmoidThenTanh);
        cell[block] = updateCell (layer, block, activate (sums[block].forgetInput, activations.sigmoid), outputCandidate[block]);
    }

    // Two blocks' cells share one tanh; the fifth block shares it with itself. The dense layer then works on
    // the new hidden values while they are still in registers: reading them back as wider vectors than they
    // were stored in would wait for the stores to reach the cache.
    auto denseSums = _mm256_setzero_ps();
    for (size_t block = 0; block < (size_t) numUnitBlocks; block += 2)
    {
        const auto partner = std::min (block + 1, (size_t) numUnitBlocks - 1);
        const auto squashedCells = activate (joinHalves (cell[block], cell[partner]), activations.tanh);
        const __m256 squashed[] = { lowerHalf (squashedCells), upperHalf (squashedCells) };

        for (size_t b = block; b <= partner; ++b)
        {
            const auto hidden = _mm256_mul_ps (lowerHalf (outputCandidate[b]), squashed[b - block]);
            _mm256_storeu_ps (&layer.hidden[b * unitsPerBlock], hidden);
            denseSums = _mm256_fmadd_ps (_mm256_loadu_ps (&network.dense.weights[b * unitsPerBlock]), hidden, denseSums);
        }
    }

    return _mm512_reduce_add_ps (_mm512_zextps256_ps512 (denseSums)) + network.dense.bias;
}
} // namespace

// The entry points carry no target attribute of their own, so the header's declaration stays plain.
template <>
float stepSixteenWide<1> (LstmNetwork<1>& network, const float* inputs) noexcept { return stepAllBlocks (network, inputs); }

template <>
float stepSixteenWide<2> (LstmNetwork<2>& network, const float* inputs) noexcept { return stepAllBlocks (network, inputs); }

template <>
float stepSixteenWide<3> (LstmNetwork<3>& network, const float* inputs) noexcept { return stepAllBlocks (network, inputs); }
