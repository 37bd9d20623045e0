#pragma once

#include "models/LstmLayer.h"

/** The ways a network step can be evaluated. All give the same results to within about 1e-6; the wider ones
    need newer instruction sets, and the widest the CPU has is chosen at run time. Each kernel's instruction sets
    include those of the kernels before it. */
enum class LstmKernel
{
    fourWide,    // SSE2, four units per vector: runs on every x86-64 CPU
    eightWide,   // AVX2 with fused multiply-adds, eight units per vector
    sixteenWide, // AVX-512F, two gates of eight units per vector
};

/** Every kernel, narrowest first, for code that tries each one the CPU supports. */
constexpr LstmKernel allLstmKernels[] = { LstmKernel::fourWide, LstmKernel::eightWide, LstmKernel::sixteenWide };

const char* getLstmKernelName (LstmKernel kernel) noexcept;

/** The fastest kernel this CPU runs, decided once when the library loads. */
LstmKernel preferredLstmKernel() noexcept;

bool isLstmKernelSupported (LstmKernel kernel) noexcept;

/** One time step: advances the network's state by the given input vector (NumInputs values) and returns the
    dense layer's output. */
template <int NumInputs>
float stepFourWide (LstmNetwork<NumInputs>& network, const float* inputs) noexcept;

template <int NumInputs>
float stepEightWide (LstmNetwork<NumInputs>& network, const float* inputs) noexcept;

template <int NumInputs>
float stepSixteenWide (LstmNetwork<NumInputs>& network, const float* inputs) noexcept;

// Every kernel exists for one, two and three inputs; the wide ones are specialised one by one because their
// bodies must be compiled for AVX2 or AVX-512 while these declarations stay plain.
template <> float stepEightWide<1> (LstmNetwork<1>& network, const float* inputs) noexcept;
template <> float stepEightWide<2> (LstmNetwork<2>& network, const float* inputs) noexcept;
template <> float stepEightWide<3> (LstmNetwork<3>& network, const float* inputs) noexcept;
template <> float stepSixteenWide<1> (LstmNetwork<1>& network, const float* inputs) noexcept;
template <> float stepSixteenWide<2> (LstmNetwork<2>& network, const float* inputs) noexcept;
template <> float stepSixteenWide<3> (LstmNetwork<3>& network, const float* inputs) noexcept;

template <int NumInputs>
float stepNetwork (LstmNetwork<NumInputs>& network, const float* inputs, LstmKernel kernel) noexcept
{
    switch (kernel)
    {
        case LstmKernel::sixteenWide: return stepSixteenWide (network, inputs);
        case LstmKernel::eightWide: return stepEightWide (network, inputs);
        case LstmKernel::fourWide: break;
    }
    return stepFourWide (network, inputs);
}
