#pragma once

#include "models/LstmLayer.h"

/** The ways a network step can be evaluated. Both give the same results to within about 1e-6; the wide one
    needs AVX2 and FMA and is chosen at run time where the CPU has them. */
enum class LstmKernel
{
    fourWide,  // SSE2, four units per vector: runs on every x86-64 CPU
    eightWide, // AVX2 with fused multiply-adds, eight units per vector
};

/** The fastest kernel this CPU runs, decided once when the library loads. */
LstmKernel preferredLstmKernel() noexcept;

bool isLstmKernelSupported (LstmKernel kernel) noexcept;

/** One time step: advances the network's state by the given input vector (NumInputs values) and returns the
    dense layer's output. */
template <int NumInputs>
float stepFourWide (LstmNetwork<NumInputs>& network, const float* inputs) noexcept;

template <int NumInputs>
float stepEightWide (LstmNetwork<NumInputs>& network, const float* inputs) noexcept;

// Both kernels exist for one, two and three inputs; the wide ones are specialised one by one because their
// bodies must be compiled for AVX2 while these declarations stay plain.
template <> float stepEightWide<1> (LstmNetwork<1>& network, const float* inputs) noexcept;
template <> float stepEightWide<2> (LstmNetwork<2>& network, const float* inputs) noexcept;
template <> float stepEightWide<3> (LstmNetwork<3>& network, const float* inputs) noexcept;

template <int NumInputs>
float stepNetwork (LstmNetwork<NumInputs>& network, const float* inputs, LstmKernel kernel) noexcept
{
    return kernel == LstmKernel::eightWide ? stepEightWide (network, inputs) : stepFourWide (network, inputs);
}
