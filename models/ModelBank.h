#pragma once

#include "models/LstmModelSlot.h"

#include <array>
#include <cstdint>
#include <functional>

/** Every network the processor can run: one array of 100 slots per channel, both channels holding the same
    weights, each with its own state.

    load() fills slots 0-24 (the 44.1 kHz R set), 41-48 (the type models A to H) and 70-94 (the 48 kHz R set);
    every other slot stays zeroed and passes its input through. The bank is about 16 MB and belongs inside an
    object on the heap (the processor), never on a stack.
*/
class ModelBank
{
public:
    static constexpr int numChannels = 2;
    static constexpr int slotsPerChannel = 100;

    /** "Type A" to "Type H" select slots firstTypeSlot to firstTypeSlot + 7. */
    static constexpr int firstTypeSlot = 41;
    static constexpr int numTypes = 8;

    static constexpr int warmUpLength = 128;

    using ChannelSlots = std::array<LstmModelSlot, slotsPerChannel>;

    /** The bytes of one model text; data is nullptr when no text has the name asked for. */
    struct ModelText
    {
        const char* data = nullptr;
        std::uint64_t size = 0;
    };

    /** Where load() finds a text by its resource name, e.g. "A_96_json" or "R2A3_44N_json". */
    using TextSource = std::function<ModelText (const char* name)>;

    /** Parses each of the 58 texts once and loads the document into the same slot of both channels.
        A missing text raises std::runtime_error naming it; a text that does not load raises the JSON library's
        error (see LstmModelSlot::loadModel). Nothing is caught: the slots loaded before the error keep their
        weights. Runs on the thread that builds the processor, never on the audio thread. */
    void load (const TextSource& findText);

    /** load() from the texts compiled into the plug-in. */
    void loadEmbeddedModels();

    /** Looks a text up among the plug-in's compiled-in resources. */
    static ModelText findEmbeddedText (const char* name);

    ChannelSlots& operator[] (int channel) noexcept { return channels[(size_t) channel]; }
    const ChannelSlots& operator[] (int channel) const noexcept { return channels[(size_t) channel]; }

    /** Two channels of warmUpLength samples, owned by the caller so that the warm-up on the audio thread does
        not allocate. */
    using WarmUpBuffer = std::array<std::array<float, warmUpLength>, numChannels>;

    /** Advances the state of a newly chosen pair so it does not start cold: a 100 Hz sine at 0.001 runs through
        first (channel 0) and second (channel 1) five times, each pass on half of the previous pass's output.
        Conditioned pairs run processConditioned with conditioningValue, others processUnconditioned. Leaves the
        last pass's output, halved, in scratch. A sample rate that is not positive and finite changes nothing. */
    static void warmUpPair (LstmModelSlot& first, LstmModelSlot& second, float conditioningValue, double sampleRate,
                            bool conditioned, WarmUpBuffer& scratch) noexcept;

private:
    void loadIntoBothChannels (int slot, const char* name, const TextSource& findText);

    std::array<ChannelSlots, numChannels> channels;
};
