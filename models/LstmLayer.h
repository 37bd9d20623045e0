#pragma once

#include <array>
#include <cstddef>

/** Sizes shared by the layers and their kernels. */
namespace LstmSizes
{
constexpr int numUnits = 40;
constexpr int numGates = 4;

/** Units are stored in blocks of eight: one 256-bit vector, or two 128-bit vectors of four units. */
constexpr int unitsPerBlock = 8;
constexpr int numUnitBlocks = numUnits / unitsPerBlock;
static_assert (numUnits % unitsPerBlock == 0);
} // namespace LstmSizes

/** The order in which a step evaluates its gates; also their order inside each stored block. */
enum LstmGate
{
    forgetGate,
    inputGate,
    outputGate,
    candidateGate
};

/** One block of eight units for each of the four gates. */
using GateBlock = std::array<std::array<float, LstmSizes::unitsPerBlock>, LstmSizes::numGates>;

/** An LSTM layer of NumInputs inputs and 40 units, with its weights in the order the kernels read them.

    Weights are grouped by block of eight units, then by the input (or previous hidden output) they weigh, then
    by gate, so that the inner loop over previous hidden outputs reads memory in one straight line and one load
    gives the same gate of eight neighbouring units. Every value starts at zero, which makes an unloaded layer
    output nothing at all.

    The arrays sit on 64-byte boundaries: the widest kernel reads two gates of a block as one 512-bit vector,
    and a load that straddles a cache line costs it almost half its speed.
*/
template <int NumInputs>
struct LstmLayer
{
    static constexpr int numInputs = NumInputs;

    alignas (64) std::array<std::array<GateBlock, NumInputs>, LstmSizes::numUnitBlocks> kernel {};
    alignas (64) std::array<std::array<GateBlock, LstmSizes::numUnits>, LstmSizes::numUnitBlocks> recurrent {};
    alignas (64) std::array<GateBlock, LstmSizes::numUnitBlocks> bias {};

    alignas (32) std::array<float, LstmSizes::numUnits> hidden {};
    alignas (32) std::array<float, LstmSizes::numUnits> cell {};

    float& kernelWeight (LstmGate gate, int unit, int input) noexcept
    {
        return kernel[(std::size_t) (unit / LstmSizes::unitsPerBlock)][(std::size_t) input][gate][(std::size_t) (unit % LstmSizes::unitsPerBlock)];
    }

    float& recurrentWeight (LstmGate gate, int unit, int previousUnit) noexcept
    {
        return recurrent[(std::size_t) (unit / LstmSizes::unitsPerBlock)][(std::size_t) previousUnit][gate][(std::size_t) (unit % LstmSizes::unitsPerBlock)];
    }

    float& gateBias (LstmGate gate, int unit) noexcept
    {
        return bias[(std::size_t) (unit / LstmSizes::unitsPerBlock)][gate][(std::size_t) (unit % LstmSizes::unitsPerBlock)];
    }

    void resetState() noexcept
    {
        hidden.fill (0.0f);
        cell.fill (0.0f);
    }
};

/** The dense layer of 40 inputs and one output that turns the hidden state into the network's output. */
struct DenseLayer
{
    alignas (32) std::array<float, LstmSizes::numUnits> weights {};
    float bias = 0.0f;
};

/** An LSTM layer followed by its dense layer: one complete network. */
template <int NumInputs>
struct LstmNetwork
{
    LstmLayer<NumInputs> lstm;
    DenseLayer dense;
};
