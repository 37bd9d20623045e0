// Model texts: whatever the text, loading either succeeds or raises the JSON library's error, and no network of
// the slot ever holds a non-finite weight; a network the declared input count does not choose stays untouched.

#include "models/LstmModelSlot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
[[noreturn]] void fail (const char* what, int inputs)
{
    std::fprintf (stderr, "model invariant broken: %s (network of %d inputs)\n", what, inputs);
    std::abort();
}

/** The weight arrays are nested std::arrays of floats, which lie contiguous in memory. */
template <typename FloatArrays>
bool allFinite (const FloatArrays& values)
{
    static_assert (sizeof (FloatArrays) % sizeof (float) == 0);
    const auto* first = reinterpret_cast<const float*> (&values);
    return std::all_of (first, first + sizeof (FloatArrays) / sizeof (float), [] (float x) { return std::isfinite (x); });
}

template <int NumInputs>
void checkNetwork (const LstmNetwork<NumInputs>& network, const LstmModelSlot& slot)
{
    const auto& lstm = network.lstm;
    const auto& dense = network.dense;

    if (! (allFinite (lstm.kernel) && allFinite (lstm.recurrent) && allFinite (lstm.bias) && allFinite (dense.weights)
           && std::isfinite (dense.bias)))
        fail ("non-finite weight", NumInputs);

    const LstmNetwork<NumInputs> empty {};
    const auto untouched = lstm.kernel == empty.lstm.kernel && lstm.recurrent == empty.lstm.recurrent
                           && lstm.bias == empty.lstm.bias && dense.weights == empty.dense.weights
                           && dense.bias == empty.dense.bias;

    if (slot.inputSize != NumInputs && ! untouched)
        fail ("a network the text did not choose was written", NumInputs);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto slot = std::make_unique<LstmModelSlot>(); // about 80 KB

    try
    {
        slot->loadModelJson (reinterpret_cast<const char*> (data), size);
    }
    catch (const nlohmann::json::exception&)
    {
        // The documented failure: the library's error, with whatever keys loaded before it.
    }

    checkNetwork (slot->singleInputModel, *slot);
    checkNetwork (slot->twoInputModel, *slot);
    checkNetwork (slot->threeInputModel, *slot);
    return 0;
}
