/*
 * Checks the four-lane SSE approximations of tanh and the logistic sigmoid against
 * double-precision references. It measures their largest error over a dense sweep, their exact
 * values at zero, saturation at both ends for huge and infinite arguments, and the result for NaN.
 * Every check goes through evaluate(), which loads four floats into one __m128, applies the
 * activation and stores the four lanes back.
 */
#include "models/LstmActivations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using Lanes = std::array<float, 4>;

/** Evaluates an activation on four different arguments at once, so a mix-up between lanes shows. */
template <typename Activation>
Lanes evaluate (Activation activation, const Lanes& arguments)
{
    Lanes results;
    _mm_storeu_ps (results.data(), activation (_mm_loadu_ps (arguments.data())));
    return results;
}

// The static functions are wrapped in lambdas so evaluate() can take either one as a callable
// value.
const auto approxSigmoid = [] (__m128 x) { return LstmActivations::approxSigmoid (x); };
const auto approxTanh = [] (__m128 x) { return LstmActivations::approxTanh (x); };

// Double-precision logistic function, the reference that approxSigmoid is measured against.
double logistic (double x) { return 1.0 / (1.0 + std::exp (-x)); }
} // namespace

TEST (LstmActivations, FollowTanhAndLogisticFromMinus20To20)
{
    double worstTanhError = 0.0, worstSigmoidError = 0.0;

    // Each pass fills four consecutive points of a 1e-4 grid, so 100001 passes cover every point
    // from -20 to 20.0003 once: 400004 points in all.
    for (int i = -200000; i <= 200000; i += 4)
    {
        const Lanes x { (float) i * 1.0e-4f, (float) (i + 1) * 1.0e-4f, (float) (i + 2) * 1.0e-4f, (float) (i + 3) * 1.0e-4f };
        const auto tanhs = evaluate (approxTanh, x);
        const auto sigmoids = evaluate (approxSigmoid, x);

        for (size_t lane = 0; lane < x.size(); ++lane)
        {
            // The difference and both references are in double, so rounding in the reference adds
            // nothing to the measured error.
            worstTanhError = std::max (worstTanhError, std::abs (tanhs[lane] - std::tanh ((double) x[lane])));
            worstSigmoidError = std::max (worstSigmoidError, std::abs (sigmoids[lane] - logistic (x[lane])));
        }
    }

    EXPECT_LE (worstTanhError, 1.4e-5);
    EXPECT_LE (worstSigmoidError, 6.7e-6);
}

TEST (LstmActivations, AreExactAtZero)
{
    EXPECT_EQ (evaluate (approxTanh, { 0.0f, 0.0f, 0.0f, 0.0f }), (Lanes { 0.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (evaluate (approxSigmoid, { 0.0f, 0.0f, 0.0f, 0.0f }), (Lanes { 0.5f, 0.5f, 0.5f, 0.5f }));
}

// Unclamped, the squared polynomials overflow beyond 1856 (tanh) and 3710 (sigmoid) and give NaN, which would
// stay in a network's cell state forever.
TEST (LstmActivations, ReachTheirLimitsForHugeArguments)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto largest = std::numeric_limits<float>::max();

    // Each row mixes the overflow thresholds named above, far larger values, the float maximum and
    // infinity. Every argument is checked again negated, so both limits of each function are
    // reached.
    for (const auto& x : { Lanes { 1856.0f, 3710.0f, 1.0e30f, largest }, Lanes { 40.0f, 1.0e5f, infinity, 41.0f } })
    {
        const auto tanhs = evaluate (approxTanh, x);
        const auto negativeTanhs = evaluate (approxTanh, { -x[0], -x[1], -x[2], -x[3] });
        const auto sigmoids = evaluate (approxSigmoid, x);
        const auto negativeSigmoids = evaluate (approxSigmoid, { -x[0], -x[1], -x[2], -x[3] });

        for (size_t lane = 0; lane < x.size(); ++lane)
        {
            // Reports which argument failed, since the four lanes share one loop.
            SCOPED_TRACE (x[lane]);
            EXPECT_NEAR (tanhs[lane], 1.0f, 1.0e-6f);
            EXPECT_NEAR (negativeTanhs[lane], -1.0f, 1.0e-6f);
            EXPECT_NEAR (sigmoids[lane], 1.0f, 1.0e-6f);
            EXPECT_NEAR (negativeSigmoids[lane], 0.0f, 1.0e-6f);
        }
    }
}

TEST (LstmActivations, TreatNanAsLargeNegative)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    EXPECT_NEAR (evaluate (approxTanh, { nan, nan, nan, nan })[2], -1.0f, 1.0e-6f);
    EXPECT_NEAR (evaluate (approxSigmoid, { nan, nan, nan, nan })[1], 0.0f, 1.0e-6f);
}
