/*
 * Benchmarks the network: a double-precision reference step, the slot's block processing with each
 * kernel at chosen weight alignments, and loading the model bank from generated or embedded texts.
 * Each per-sample benchmark runs one block of blockLength samples per iteration, and countSteps
 * turns that into the time of one step. PlacedSlot builds the slot inside its own oversized
 * storage so the benchmark, not the heap, decides where the recurrent weights fall against a
 * 64-byte boundary.
 */
#include "models/LstmModelSlot.h"
#include "models/ModelBank.h"
#include "tests/LstmTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace LstmTestSupport;

namespace
{
constexpr int blockLength = 4096;

/** Reports the time of one network step (one sample) next to the time of a whole block. */
void countSteps (benchmark::State& state)
{
    // A rate divides the step count by the elapsed time, and inverting it gives seconds per step,
    // e.g. 10 iterations of 4096 samples in 0.04 s reads as about 0.98 µs.
    state.counters["per_step"] = benchmark::Counter ((double) state.iterations() * blockLength,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReferenceDoubleStep (benchmark::State& state)
{
    ReferenceLstm reference (makeRandomWeights (1, 1));
    const auto signal = makeTestSignal (blockLength);

    for (auto _ : state)
    {
        for (const auto sample : signal)
        {
            // The reference takes its input through a pointer to double, so each float sample is
            // widened into a local first.
            const double input = sample;
            benchmark::DoNotOptimize (reference.step (&input));
        }
    }
    countSteps (state);
}

/** A slot whose recurrent weights start the given number of bytes past a 64-byte boundary. The layers promise
    only 32-byte alignment, so where the heap puts a slot decides whether the sixteen-wide kernel's 512-bit loads
    straddle cache lines, which costs it about a third of its speed. */
class PlacedSlot
{
public:
    explicit PlacedSlot (size_t weightsOffset)
    {
        // Rounds the storage's address up to the next multiple of 64; the 128 spare bytes cover up
        // to 63 for this and 63 for the shift.
        const auto boundary = (reinterpret_cast<std::uintptr_t> (storage.data()) + 63) & ~std::uintptr_t (63);
        // A trial slot at the boundary shows where the weights land within a 64-byte line; e.g. at
        // 32 with a wanted offset of 0, shift is (0 + 64 − 32) % 64 = 32.
        const auto shift = (weightsOffset + 64 - recurrentOffset (placeAt (boundary))) % 64;
        // The slot was built with placement new, so it is destroyed explicitly before the second
        // one is placed.
        slot->~LstmModelSlot();
        placeAt (boundary + shift);
    }

    ~PlacedSlot() { slot->~LstmModelSlot(); }

    // The pointer refers into this object's own storage, so a copy would point at the other
    // object's slot.
    PlacedSlot (const PlacedSlot&) = delete;
    PlacedSlot& operator= (const PlacedSlot&) = delete;

    LstmModelSlot* operator->() const noexcept { return slot; }

private:
    LstmModelSlot* placeAt (std::uintptr_t address)
    {
        return slot = new (reinterpret_cast<void*> (address)) LstmModelSlot();
    }

    static size_t recurrentOffset (const LstmModelSlot* placed)
    {
        return (size_t) (reinterpret_cast<std::uintptr_t> (&placed->singleInputModel.lstm.recurrent) % 64);
    }

    std::vector<char> storage = std::vector<char> (sizeof (LstmModelSlot) + 128);
    LstmModelSlot* slot = nullptr;
};

void runProcessUnconditioned (benchmark::State& state, LstmKernel kernel)
{
    // Skipped, not failed, so one run covers every kernel on any CPU.
    if (! isLstmKernelSupported (kernel))
    {
        state.SkipWithError ("this CPU lacks the kernel's instruction sets");
        return;
    }

    PlacedSlot slot ((size_t) state.range (0));
    const auto text = toModelText (makeRandomWeights (1, 1));
    slot->loadModelJson (text.data(), text.size());
    const auto signal = makeTestSignal (blockLength);
    std::vector<float> output (signal.size());

    for (auto _ : state)
    {
        slot->processUnconditioned (signal.data(), output.data(), blockLength, kernel);
        benchmark::DoNotOptimize (output.data());
    }
    countSteps (state);
}

void BM_ProcessUnconditionedFourWide (benchmark::State& state) { runProcessUnconditioned (state, LstmKernel::fourWide); }
void BM_ProcessUnconditionedEightWide (benchmark::State& state) { runProcessUnconditioned (state, LstmKernel::eightWide); }
void BM_ProcessUnconditionedSixteenWide (benchmark::State& state) { runProcessUnconditioned (state, LstmKernel::sixteenWide); }

/** 58 texts of the shipped size under the names the bank asks for. */
std::map<std::string, std::string> makeBankTexts()
{
    std::map<std::string, std::string> texts;
    unsigned seed = 0;
    // Pre-incrementing gives each text its own seed, from 1 to 58.
    const auto add = [&] (const std::string& name) { texts[name] = toModelText (makeRandomWeights (1, ++seed)); };

    // Per suffix, one R1 text plus four groups of six, so 25; two suffixes make 50, and the eight
    // typed texts make 58.
    for (const auto* suffix : { "_44N_json", "_48N_json" })
    {
        add (std::string ("R1A1") + suffix);
        for (int group = 2; group <= 5; ++group)
            for (int model = 1; model <= 6; ++model)
                add ("R" + std::to_string (group) + "A" + std::to_string (model) + suffix);
    }
    for (char type = 'A'; type <= 'H'; ++type)
        add (std::string (1, type) + "_96_json");
    return texts;
}

void BM_ModelBankLoad (benchmark::State& state)
{
    const auto texts = makeBankTexts();
    const auto findText = [&texts] (const char* name) -> ModelBank::ModelText
    {
        // at throws if the bank asks for a name the map lacks.
        const auto& text = texts.at (name);
        return { text.data(), text.size() };
    };

    // Counted once outside the timed loop; it is only reported.
    std::uint64_t totalBytes = 0;
    for (const auto& [name, text] : texts)
        totalBytes += text.size();

    for (auto _ : state)
    {
        auto bank = std::make_unique<ModelBank>();
        bank->load (findText);
        benchmark::DoNotOptimize (bank.get());
    }
    state.counters["texts"] = (double) texts.size();
    state.counters["text_bytes"] = (double) totalBytes;
}

/** What the processor's constructor spends on the texts compiled into the plug-in. */
void BM_ModelBankLoadEmbedded (benchmark::State& state)
{
    // A missing embedded text reads as a null pointer, so one lookup tells whether any were built
    // in.
    if (ModelBank::findEmbeddedText ("R1A1_44N_json").data == nullptr)
    {
        state.SkipWithError ("the plug-in was built without its model texts");
        return;
    }

    for (auto _ : state)
    {
        auto bank = std::make_unique<ModelBank>();
        bank->loadEmbeddedModels();
        benchmark::DoNotOptimize (bank.get());
    }
}
} // namespace

BENCHMARK (BM_ReferenceDoubleStep);
BENCHMARK (BM_ProcessUnconditionedFourWide)->ArgName ("weights_offset")->Arg (0);
BENCHMARK (BM_ProcessUnconditionedEightWide)->ArgName ("weights_offset")->Arg (0);
// 32 puts the weights half a cache line off, so every 512-bit load straddles two lines.
BENCHMARK (BM_ProcessUnconditionedSixteenWide)->ArgName ("weights_offset")->Arg (0)->Arg (32);
BENCHMARK (BM_ModelBankLoad)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ModelBankLoadEmbedded)->Unit (benchmark::kMillisecond);
