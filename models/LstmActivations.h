#pragma once

#include <emmintrin.h>

/** The networks' sigmoid and tanh, four lanes at a time, built from multiplies, adds and one reciprocal
    square-root estimate so that a step needs no exponentials or divisions.

    Both are odd polynomials P(x) ~ sinh(x) (Q(x) ~ sinh(x/2) for the sigmoid) mapped through P / sqrt(P^2 + 1).
    They stay within 1.4e-5 of tanh and 6.7e-6 of the logistic function over -20..20.
*/
namespace LstmActivations
{
constexpr float sigmoidA1 = 2.08503678e-2f;
constexpr float sigmoidA2 = 2.55174498e-4f;
constexpr float sigmoidA3 = 1.90805372e-6f;
constexpr float tanhT1 = 1.66769937e-1f;
constexpr float tanhT2 = 8.18199944e-3f;
constexpr float tanhT3 = 2.43153292e-4f;

/** Beyond this magnitude both functions are already 0, 1 or +-1 in single precision, while the squared
    polynomials would overflow to a NaN near 1856 that then stays in the cell state forever. */
constexpr float argumentLimit = 40.0f;

/** Clamps to +-argumentLimit; a NaN lane becomes -argumentLimit (max returns its second operand when either
    is NaN), so not even a NaN pre-activation can reach the cell state. */
inline __m128 limitArgument (__m128 x) noexcept
{
    return _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-argumentLimit)), _mm_set1_ps (argumentLimit));
}

/** 1 / sqrt(z): the CPU's 12-bit estimate refined by one Newton-Raphson step. */
inline __m128 reciprocalSqrt (__m128 z) noexcept
{
    const auto r0 = _mm_rsqrt_ps (z);
    const auto zr0r0 = _mm_mul_ps (_mm_mul_ps (z, r0), r0);
    return _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), r0), _mm_sub_ps (_mm_set1_ps (3.0f), zr0r0));
}

/** Horner form of c0 + s*(c1 + s*(c2 + s*c3)). */
inline __m128 cubicInSquare (__m128 s, float c0, float c1, float c2, float c3) noexcept
{
    auto sum = _mm_add_ps (_mm_set1_ps (c2), _mm_mul_ps (s, _mm_set1_ps (c3)));
    sum = _mm_add_ps (_mm_set1_ps (c1), _mm_mul_ps (s, sum));
    return _mm_add_ps (_mm_set1_ps (c0), _mm_mul_ps (s, sum));
}

inline __m128 approxSigmoid (__m128 x) noexcept
{
    x = limitArgument (x);
    const auto s = _mm_mul_ps (x, x);
    const auto q = _mm_mul_ps (x, cubicInSquare (s, 0.5f, sigmoidA1, sigmoidA2, sigmoidA3));
    const auto r = reciprocalSqrt (_mm_add_ps (_mm_mul_ps (q, q), _mm_set1_ps (1.0f)));
    const auto half = _mm_set1_ps (0.5f);
    return _mm_add_ps (half, _mm_mul_ps (_mm_mul_ps (half, q), r));
}

inline __m128 approxTanh (__m128 x) noexcept
{
    x = limitArgument (x);
    const auto s = _mm_mul_ps (x, x);
    const auto p = _mm_mul_ps (x, cubicInSquare (s, 1.0f, tanhT1, tanhT2, tanhT3));
    return _mm_mul_ps (p, reciprocalSqrt (_mm_add_ps (_mm_mul_ps (p, p), _mm_set1_ps (1.0f))));
}
} // namespace LstmActivations
