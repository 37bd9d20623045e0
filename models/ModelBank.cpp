/*
 * Fills the bank's slots from named JSON texts and warms up a pair of slots before it is used.
 * load() first walks the two loaded R sets, giving each of the 25 names its set's suffix and
 * placing it at the set's first slot plus its position. It then loads the eight type models. For
 * each name, loadIntoBothChannels looks up the text, parses it once and hands the same document to
 * that slot of both channels. loadEmbeddedModels feeds load() from the compiled-in resources
 * through findEmbeddedText, while the static warmUpPair touches only the two slots and the
 * caller's scratch buffer.
 */
#include "models/ModelBank.h"

#include "BinaryData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace
{
/** The 25 models of an R set, in slot order; each set's resource names add its own suffix. */
constexpr const char* rSetModels[] = {
    "R1A1", "R2A1", "R2A2", "R2A3", "R2A4", "R2A5", "R2A6", "R3A1", "R3A2", "R3A3", "R3A4", "R3A5", "R3A6",
    "R4A1", "R4A2", "R4A3", "R4A4", "R4A5", "R4A6", "R5A1", "R5A2", "R5A3", "R5A4", "R5A5", "R5A6",
};

// Indexed by type: typeModels[t] goes into slot firstTypeSlot + t, so A lands in 41 and H in 48.
constexpr const char* typeModels[ModelBank::numTypes] = {
    "A_96_json", "B_96_json", "C_96_json", "D_96_json", "E_96_json", "F_96_json", "G_96_json", "H_96_json",
};

struct RSet
{
    // Model k of rSetModels goes to firstSlot + k, so the 44N set fills slots 0-24 and the 48N set
    // fills 70-94.
    int firstSlot;
    const char* suffix;
};

// The 96 kHz set ("_96N_json") is embedded but not loaded.
constexpr RSet loadedRSets[] = { { 0, "_44N_json" }, { 70, "_48N_json" } };

// Divided by the sample rate, this gives the phase step per sample; at 48000 Hz that is about
// 0.0131 radians.
constexpr float warmUpFrequencyTimesTwoPi = 628.318542f;
constexpr float warmUpLevel = 0.001f;
constexpr int warmUpPasses = 5;
} // namespace

void ModelBank::load (const TextSource& findText)
{
    for (const auto& set : loadedRSets)
        for (int k = 0; k < (int) std::size (rSetModels); ++k)
            loadIntoBothChannels (set.firstSlot + k, (std::string (rSetModels[k]) + set.suffix).c_str(), findText);

    for (int type = 0; type < numTypes; ++type)
        loadIntoBothChannels (firstTypeSlot + type, typeModels[type], findText);
}

void ModelBank::loadIntoBothChannels (int slot, const char* name, const TextSource& findText)
{
    const auto text = findText (name);

    // An unknown name stops the whole load here, before either channel's slot for it changes.
    if (text.data == nullptr)
        throw std::runtime_error (std::string ("Carvelle: the model text ") + name + " is missing");

    // One parse serves both channels: the same document gives both slots identical weights.
    const auto document = nlohmann::json::parse (text.data, text.data + text.size);

    for (auto& channel : channels)
        channel[(size_t) slot].loadModel (document);
}

void ModelBank::loadEmbeddedModels()
{
    load (findEmbeddedText);
}

ModelBank::ModelText ModelBank::findEmbeddedText (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return { data, (std::uint64_t) size };
}

void ModelBank::warmUpPair (LstmModelSlot& first, LstmModelSlot& second, float conditioningValue, double sampleRate,
                            bool conditioned, WarmUpBuffer& scratch) noexcept
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected too.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return;

    // The increment is divided in double precision, the signal itself computed in single precision.
    const auto increment = (float) (warmUpFrequencyTimesTwoPi / sampleRate);

    for (size_t i = 0; i < (size_t) warmUpLength; ++i)
        scratch[0][i] = std::sin ((float) i * increment) * warmUpLevel;

    // Both channels start from the same sine.
    scratch[1] = scratch[0];

    LstmModelSlot* const slots[numChannels] = { &first, &second };

    for (int pass = 0; pass < warmUpPasses; ++pass)
    {
        for (size_t channel = 0; channel < (size_t) numChannels; ++channel)
        {
            auto* samples = scratch[channel].data();

            if (conditioned)
                slots[channel]->processConditioned (samples, conditioningValue, samples, warmUpLength);
            else
                slots[channel]->processUnconditioned (samples, samples, warmUpLength);
        }

        // Halving after each pass means the next pass runs on half of what the previous one
        // produced, which is also what remains in scratch after the fifth.
        for (auto& channel : scratch)
            for (auto& sample : channel)
                sample *= 0.5f;
    }
}
