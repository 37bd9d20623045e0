/*
 * Tests ModelBank's loading and warm-up, mostly against random networks. GeneratedTexts gives
 * every embeddable name a network with its own seed and keeps its float dense bias, so a loaded
 * slot's bias shows which text reached it. Its source callback records each name the bank asks for
 * and can answer one name as missing. One bank is loaded once for the suite and shared by the
 * fixture's tests, which check slot placement, equal weights on both channels, separate state and
 * the errors loading throws. The warm-up tests run warmUpPair on empty and loaded slots.
 */
#include "models/ModelBank.h"
#include "tests/LstmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace LstmTestSupport;

namespace
{
// 1 + 4 × 6 = 25 names: R1A1, then R2A1 to R5A6, each with the suffix appended; 25 matches the
// loop in expectedSlotTexts.
std::vector<std::string> rSet (const std::string& suffix)
{
    std::vector<std::string> names { "R1A1" + suffix };
    for (int group = 2; group <= 5; ++group)
        for (int model = 1; model <= 6; ++model)
            names.push_back ("R" + std::to_string (group) + "A" + std::to_string (model) + suffix);
    return names;
}

// Type names in slot order, A to H.
const std::vector<std::string> typeNames { "A_96_json", "B_96_json", "C_96_json", "D_96_json",
                                           "E_96_json", "F_96_json", "G_96_json", "H_96_json" };

/** Which text each slot should hold after loading: the 44.1 kHz set, the types, the 48 kHz set. */
std::map<int, std::string> expectedSlotTexts()
{
    // Slots 0 to 24 get the 44.1 kHz set, 70 to 94 the 48 kHz set and 41 to 48 the types; every
    // other index expects no text. The _96N_ set is generated but placed nowhere, so the
    // requested-name check shows that loading never asks for it.
    std::map<int, std::string> slots;
    const auto first = rSet ("_44N_json"), second = rSet ("_48N_json");
    for (int k = 0; k < 25; ++k)
    {
        slots[k] = first[(size_t) k];
        slots[70 + k] = second[(size_t) k];
    }
    for (int type = 0; type < 8; ++type)
        slots[41 + type] = typeNames[(size_t) type];
    return slots;
}

/** Every text a plug-in embeds, each a random network with its own weights, so a slot shows which one it got. */
struct GeneratedTexts
{
    // 8 type names plus three sets of 25 make 83 texts; seed 1000 + i gives each a distinct
    // network.
    GeneratedTexts()
    {
        std::vector<std::string> names = typeNames;
        for (const auto* suffix : { "_44N_json", "_48N_json", "_96N_json" })
            for (const auto& name : rSet (suffix))
                names.push_back (name);

        for (size_t i = 0; i < names.size(); ++i)
        {
            const auto weights = makeRandomWeights (1, 1000 + (unsigned) i);
            texts[names[i]] = toModelText (weights);
            // Kept as float so it compares exactly with the slot's float bias after loading.
            denseBiases[names[i]] = (float) weights.linBias;
        }
    }

    // The callback captures this, so the GeneratedTexts must outlive any load using it. Every
    // asked name is recorded, even ones then answered empty. The name passed as missing gets the
    // same default ModelText as an unknown name.
    ModelBank::TextSource source (std::set<std::string>* requested = nullptr, const std::string& missing = {}) const
    {
        return [this, requested, missing] (const char* name) -> ModelBank::ModelText
        {
            if (requested != nullptr)
                requested->insert (name);
            const auto found = texts.find (name);
            if (found == texts.end() || found->first == missing)
                return {};
            // Points into the map's own string, which stays valid while texts is unchanged.
            return { found->second.data(), found->second.size() };
        };
    }

    std::map<std::string, std::string> texts;
    std::map<std::string, float> denseBiases;
};

// Exact equality of every weight array, which holds when both networks were loaded from the same
// text.
template <int NumInputs>
bool sameWeights (const LstmNetwork<NumInputs>& a, const LstmNetwork<NumInputs>& b)
{
    return a.lstm.kernel == b.lstm.kernel && a.lstm.recurrent == b.lstm.recurrent && a.lstm.bias == b.lstm.bias
           && a.dense.weights == b.dense.weights && a.dense.bias == b.dense.bias;
}

// Three distinct samples processed in place; a slot without a network must leave them exactly
// equal.
bool passesInputThrough (LstmModelSlot& slot)
{
    const std::vector<float> input { 0.5f, -0.25f, 1.0f };
    auto output = input;
    slot.processUnconditioned (output.data(), output.data(), (int) output.size());
    return output == input;
}
} // namespace

class ModelBankTest : public ::testing::Test
{
protected:
    // Runs once before the first TEST_F; requestedNames fills during this load and is read by the
    // first test.
    static void SetUpTestSuite()
    {
        generated = new GeneratedTexts();
        loadedBank = new ModelBank();
        loadedBank->load (generated->source (&requestedNames));
    }

    static void TearDownTestSuite()
    {
        // Frees in the reverse order of creation.
        delete loadedBank;
        delete generated;
    }

    static inline GeneratedTexts* generated = nullptr;
    static inline ModelBank* loadedBank = nullptr; // 16 MB: kept off the stack
    static inline std::set<std::string> requestedNames;
};

TEST_F (ModelBankTest, FillsTheRSetsAndTypesAndLeavesTheOtherSlotsEmpty)
{
    const auto expected = expectedSlotTexts();
    std::set<std::string> expectedNames;
    for (const auto& [slot, name] : expected)
        expectedNames.insert (name);
    EXPECT_EQ (requestedNames, expectedNames);

    // Each channel is checked separately, so a text loaded into only one channel fails here.
    for (int channel = 0; channel < ModelBank::numChannels; ++channel)
    {
        for (int index = 0; index < ModelBank::slotsPerChannel; ++index)
        {
            SCOPED_TRACE ("channel " + std::to_string (channel) + ", slot " + std::to_string (index));
            auto& slot = (*loadedBank)[channel][(size_t) index];
            const auto text = expected.find (index);

            // Empty slots also report input size 1.
            EXPECT_EQ (slot.inputSize, 1);
            if (text == expected.end())
                EXPECT_TRUE (passesInputThrough (slot));
            else
                EXPECT_EQ (slot.singleInputModel.dense.bias, generated->denseBiases.at (text->second)) << text->second;
        }
    }
}

TEST_F (ModelBankTest, GivesBothChannelsIdenticalWeights)
{
    for (size_t index = 0; index < (size_t) ModelBank::slotsPerChannel; ++index)
        EXPECT_TRUE (sameWeights ((*loadedBank)[0][index].singleInputModel, (*loadedBank)[1][index].singleInputModel)) << index;
}

TEST_F (ModelBankTest, KeepsEachChannelsStateApart)
{
    auto& left = (*loadedBank)[0][ModelBank::firstTypeSlot];
    auto& right = (*loadedBank)[1][ModelBank::firstTypeSlot];
    // Resetting both makes the result independent of which shared-bank tests ran before.
    left.reset();
    right.reset();
    const auto signal = makeTestSignal (256);

    auto leftOutput = signal;
    left.processUnconditioned (leftOutput.data(), leftOutput.data(), (int) leftOutput.size());
    // Processing the left slot only must leave the right cell at zero, so the channels hold
    // separate state.
    EXPECT_EQ (right.singleInputModel.lstm.cell, (std::array<float, 40> {}));

    auto rightOutput = signal;
    right.processUnconditioned (rightOutput.data(), rightOutput.data(), (int) rightOutput.size());
    // Same weights and the same zero start, so the right slot must produce the left output
    // exactly.
    EXPECT_EQ (rightOutput, leftOutput);
}

TEST_F (ModelBankTest, MissingTextStopsLoadingWithItsName)
{
    auto bank = std::make_unique<ModelBank>();

    try
    {
        // The source answers R3A2_48N_json empty; load must throw runtime_error with that name in
        // its message.
        bank->load (generated->source (nullptr, "R3A2_48N_json"));
        FAIL() << "a missing text must stop loading";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE (std::string (error.what()).find ("R3A2_48N_json"), std::string::npos) << error.what();
    }
}

TEST_F (ModelBankTest, TextThatDoesNotLoadStopsLoadingWithTheJsonError)
{
    // A copy, so the shared texts used by the suite's bank stay unchanged.
    auto texts = *generated;
    // A text without state_dict; reading it throws nlohmann's out_of_range, which load passes on
    // unchanged.
    texts.texts["C_96_json"] = "{\"model_data\": {\"input_size\": 1}}";
    auto bank = std::make_unique<ModelBank>();

    EXPECT_THROW (bank->load (texts.source()), nlohmann::json::out_of_range);
    // Slot 42 is type B (41 + 1). On channel 1 it still holds B's bias, so texts loaded before the
    // failing C stay in place.
    EXPECT_EQ ((*bank)[1][42].singleInputModel.dense.bias, generated->denseBiases.at ("B_96_json"));
}

TEST (ModelBankEmbedded, LoadsTheShippedModelsWhenPresent)
{
    std::vector<std::string> missing;
    for (const auto& [slot, name] : expectedSlotTexts())
        if (ModelBank::findEmbeddedText (name.c_str()).data == nullptr)
            missing.push_back (name);

    // Skips until every expected name is embedded, reporting the count and the first one missing.
    if (! missing.empty())
        GTEST_SKIP() << missing.size() << " model texts are not embedded yet, " << missing.front() << " among them";

    auto bank = std::make_unique<ModelBank>();
    bank->loadEmbeddedModels();

    // Only channel 0's type slots are checked; a slot that no longer passes its input through
    // holds a network.
    for (int type = 0; type < ModelBank::numTypes; ++type)
    {
        auto& slot = (*bank)[0][(size_t) (ModelBank::firstTypeSlot + type)];
        EXPECT_EQ (slot.inputSize, 1);
        EXPECT_FALSE (passesInputThrough (slot)) << "type " << type;
    }
}

/** Pairs of slots to warm up, loaded or left empty. */
class ModelBankWarmUp : public ::testing::Test
{
protected:
    // The fixed seed 77 gives slots of the same input size identical weights and starting state,
    // which the tests need to compare separately made slots.
    static std::unique_ptr<LstmModelSlot> makeSlot (int inputSize)
    {
        auto slot = std::make_unique<LstmModelSlot>();
        const auto text = toModelText (makeRandomWeights (inputSize, 77));
        slot->loadModelJson (text.data(), text.size());
        return slot;
    }

    // Scratch is reused across calls and read after each one.
    ModelBank::WarmUpBuffer scratch {};
};

// Empty networks pass the signal through, so after five halvings the scratch holds the sine divided by 32.
TEST_F (ModelBankWarmUp, RunsAQuiet100HzSine)
{
    // Default slots hold no network, so warming them up only writes the scratch.
    LstmModelSlot first, second;

    ModelBank::warmUpPair (first, second, 0.0f, 48000.0, false, scratch);
    for (const auto& channel : scratch)
    {
        // A sine from phase zero starts at 0.
        EXPECT_EQ (channel[0], 0.0f);
        // Undoing the division by 32 gives 1e-3 × sin(2π × 100 / 48000) ≈ 1.30896e-5 for sample 1,
        // and twice the phase for sample 2.
        EXPECT_NEAR (channel[1] * 32.0f, 1.30896e-5f, 1.0e-10f);
        EXPECT_NEAR (channel[2] * 32.0f, 2.61769e-5f, 1.0e-10f);
    }

    const auto at48k = scratch;
    ModelBank::warmUpPair (first, second, 0.0f, 96000.0, false, scratch);
    // At 96 kHz each sample advances half as much phase, so sample 2 there matches sample 1 at 48
    // kHz.
    EXPECT_NEAR (scratch[0][2], at48k[0][1], 1.0e-12f);
}

TEST_F (ModelBankWarmUp, AdvancesTheStateFurtherEachTime)
{
    // Four identically weighted slots: the once pair is warmed once, the twice pair twice.
    auto onceFirst = makeSlot (1), onceSecond = makeSlot (1), twiceFirst = makeSlot (1), twiceSecond = makeSlot (1);

    ModelBank::warmUpPair (*onceFirst, *onceSecond, 0.0f, 48000.0, false, scratch);
    ModelBank::warmUpPair (*twiceFirst, *twiceSecond, 0.0f, 48000.0, false, scratch);
    // After one call each, the pairs still match, and the first slot's cell has moved off zero.
    EXPECT_EQ (twiceSecond->singleInputModel.lstm.cell, onceSecond->singleInputModel.lstm.cell);
    EXPECT_NE (onceFirst->singleInputModel.lstm.cell, (std::array<float, 40> {}));

    // warmUpPair does not reset state, so a second call carries both slots further than the once
    // pair.
    ModelBank::warmUpPair (*twiceFirst, *twiceSecond, 0.0f, 48000.0, false, scratch);
    EXPECT_NE (twiceFirst->singleInputModel.lstm.cell, onceFirst->singleInputModel.lstm.cell);
    EXPECT_NE (twiceSecond->singleInputModel.lstm.cell, onceSecond->singleInputModel.lstm.cell);
}

TEST_F (ModelBankWarmUp, ConditionedPairRunsTheTwoInputNetworks)
{
    auto first = makeSlot (2), second = makeSlot (2);

    // With conditioning on, the two-input networks run: 0.6 is stored as previousParameter and
    // their state moves.
    ModelBank::warmUpPair (*first, *second, 0.6f, 44100.0, true, scratch);

    for (auto* slot : { first.get(), second.get() })
    {
        EXPECT_EQ (slot->previousParameter, 0.6f);
        EXPECT_NE (slot->twoInputModel.lstm.cell, (std::array<float, 40> {}));
    }
}

TEST_F (ModelBankWarmUp, IgnoresAnUnusableSampleRate)
{
    auto first = makeSlot (1), second = makeSlot (1);

    // Zero, negative and NaN rates must each leave both cells at zero, so nothing was run.
    for (const auto sampleRate : { 0.0, -48000.0, std::nan ("") })
        ModelBank::warmUpPair (*first, *second, 0.0f, sampleRate, false, scratch);

    EXPECT_EQ (first->singleInputModel.lstm.cell, (std::array<float, 40> {}));
    EXPECT_EQ (second->singleInputModel.lstm.cell, (std::array<float, 40> {}));
}
