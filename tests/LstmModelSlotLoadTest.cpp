/*
 * Tests how LstmModelSlot::loadModelJson reacts to malformed or unusual model JSON. A table of
 * cases, each either a complete model document spoilt by a change or a replacement text, records
 * the nlohmann::json exception expected, the slot's inputSize afterwards and how many leading
 * parts of the selected network were set. Those parts are judged against a slot loaded from the
 * unspoilt document. Further tests cover member order and extra keys, summing the two PyTorch
 * biases per gate row, and a second load of another size keeping the first network. They also
 * check that loadModel on a parsed document matches the text path, and that early failures leave a
 * loaded slot byte-for-byte unchanged.
 */
#include "models/LstmModelSlot.h"
#include "tests/LstmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

using namespace LstmTestSupport;
using nlohmann::json;
using nlohmann::ordered_json;

namespace
{
// Which of the three nlohmann::json exception types loadAndCatch caught, or none when loading
// returned normally.
enum class Failure
{
    none,
    parseError,
    typeError,
    outOfRange
};

/** The parts of a network in the order loading sets them; a failing key keeps the parts before it. */
enum LoadedParts
{
    nothing,
    kernelOnly,
    kernelAndRecurrent,
    wholeLstm,
    lstmAndDenseWeights,
    // everything also counts the parts, and it sizes the flag arrays returned by equalParts.
    everything
};

// Flag k covers the part that LoadedParts value k + 1 adds: flag 0 the kernel, up to flag 4 the
// dense bias. The number of leading true flags is therefore itself a LoadedParts value.
template <int NumInputs>
std::array<bool, everything> equalParts (const LstmNetwork<NumInputs>& a, const LstmNetwork<NumInputs>& b)
{
    return { a.lstm.kernel == b.lstm.kernel, a.lstm.recurrent == b.lstm.recurrent, a.lstm.bias == b.lstm.bias,
             a.dense.weights == b.dense.weights, a.dense.bias == b.dense.bias };
}

// True only when every part still equals that of a value-initialised network.
template <int NumInputs>
bool isEmpty (const LstmNetwork<NumInputs>& network)
{
    const auto empty = equalParts (network, LstmNetwork<NumInputs> {});
    return std::all_of (empty.begin(), empty.end(), [] (bool equal) { return equal; });
}

/** How many leading parts equal the complete network's, or -1 when a later part is set too. */
template <int NumInputs>
int countLoadedParts (const LstmNetwork<NumInputs>& actual, const LstmNetwork<NumInputs>& complete)
{
    const auto loaded = equalParts (actual, complete);
    const auto empty = equalParts (actual, LstmNetwork<NumInputs> {});

    // Counts the matching prefix. For example, if the kernel and recurrent weights match the
    // complete network and the bias does not, count stops at 2, which is kernelAndRecurrent.
    int count = 0;
    while (count < everything && loaded[(size_t) count])
        ++count;

    // Every part after the prefix must still hold its default value. A part set out of order makes
    // the result -1, which no table row expects, so the check fails.
    for (int part = count; part < everything; ++part)
        if (! empty[(size_t) part])
            return -1;
    return count;
}

// One row of the failure table; partsLoaded holds a LoadedParts value.
struct LoadCase
{
    const char* name;
    int weightsInputSize;                       // the document starts as a complete model of this many inputs
    std::function<void (ordered_json&)> change; // then this spoils it; nullptr keeps it as it is
    const char* textInstead;                    // or, when set, this text is loaded instead
    // The exception that loading must raise, or Failure::none when it must succeed.
    Failure failure;
    int inputSizeAfter;   // 1 is also the value of a slot left unchanged
    int partsLoaded;      // of the network that inputSizeAfter selects
};

// The rows fall into groups. Unparsable texts and a bad or missing model_data or input_size fail
// before the size is set. Broken state_dict entries fail after inputSize becomes 2 and keep the
// parts read before the bad key. Paired biases of 3e38 or -3e38 sum beyond the float range. Odd
// sizes load without error and convert as listed: 1.9 to 1, true to 1, false to 0, 2^32 + 2 to 2,
// 1e10 to INT32_MIN. Sizes outside 1 to 3 select no network, so partsLoaded is nothing.
const LoadCase loadCases[] = {
    { "syntax error", 1, nullptr, "{\"model_data\": {\"input_size\": 2,}}", Failure::parseError, 1, nothing },
    { "cut-off text", 1, nullptr, "{\"model_data\": {\"input_size\": 2", Failure::parseError, 1, nothing },
    { "trailing content", 1, nullptr, "{\"model_data\": {\"input_size\": 2}} {}", Failure::parseError, 1, nothing },
    { "comment", 1, nullptr, "/* model */ {\"model_data\": {\"input_size\": 2}}", Failure::parseError, 1, nothing },
    { "empty text", 1, nullptr, "", Failure::parseError, 1, nothing },
    { "input size as string", 2, [] (auto& d) { d["model_data"]["input_size"] = "2"; }, nullptr, Failure::typeError, 1, nothing },
    { "input size null", 2, [] (auto& d) { d["model_data"]["input_size"] = nullptr; }, nullptr, Failure::typeError, 1, nothing },
    { "input size array", 2, [] (auto& d) { d["model_data"]["input_size"] = { 2 }; }, nullptr, Failure::typeError, 1, nothing },
    { "input size object", 2, [] (auto& d) { d["model_data"]["input_size"] = { { "n", 2 } }; }, nullptr, Failure::typeError, 1, nothing },
    { "top level array", 1, nullptr, "[{\"input_size\": 2}]", Failure::parseError, 1, nothing },
    { "model data array", 1, nullptr, "{\"model_data\": [2]}", Failure::parseError, 1, nothing },
    { "model data number", 1, nullptr, "{\"model_data\": 2}", Failure::outOfRange, 1, nothing },
    { "model data missing", 2, [] (auto& d) { d.erase ("model_data"); }, nullptr, Failure::outOfRange, 1, nothing },
    { "input size missing", 2, [] (auto& d) { d["model_data"].erase ("input_size"); }, nullptr, Failure::outOfRange, 1, nothing },
    { "state dict missing", 2, [] (auto& d) { d.erase ("state_dict"); }, nullptr, Failure::outOfRange, 2, nothing },
    { "state dict array", 2, [] (auto& d) { d["state_dict"] = json::array(); }, nullptr, Failure::typeError, 2, nothing },
    { "weight_ih missing", 2, [] (auto& d) { d["state_dict"].erase ("rec.weight_ih_l0"); }, nullptr, Failure::outOfRange, 2, nothing },
    { "weight_hh missing", 2, [] (auto& d) { d["state_dict"].erase ("rec.weight_hh_l0"); }, nullptr, Failure::outOfRange, 2, kernelOnly },
    { "bias_ih missing", 2, [] (auto& d) { d["state_dict"].erase ("rec.bias_ih_l0"); }, nullptr, Failure::outOfRange, 2, kernelAndRecurrent },
    { "bias_hh missing", 2, [] (auto& d) { d["state_dict"].erase ("rec.bias_hh_l0"); }, nullptr, Failure::outOfRange, 2, kernelAndRecurrent },
    { "lin.weight missing", 2, [] (auto& d) { d["state_dict"].erase ("lin.weight"); }, nullptr, Failure::outOfRange, 2, wholeLstm },
    { "lin.bias missing", 2, [] (auto& d) { d["state_dict"].erase ("lin.bias"); }, nullptr, Failure::outOfRange, 2, lstmAndDenseWeights },
    { "weight not an array", 2, [] (auto& d) { d["state_dict"]["rec.weight_hh_l0"] = 0.5; }, nullptr, Failure::typeError, 2, kernelOnly },
    { "element not a number", 2, [] (auto& d) { d["state_dict"]["lin.bias"][0] = "0.5"; }, nullptr, Failure::typeError, 2, lstmAndDenseWeights },
    { "too few rows", 2, [] (auto& d) { d["state_dict"]["rec.weight_hh_l0"].erase (159); }, nullptr, Failure::outOfRange, 2, kernelOnly },
    { "too few columns", 2, [] (auto& d) { d["state_dict"]["rec.weight_ih_l0"][7].erase (1); }, nullptr, Failure::outOfRange, 2, nothing },
    { "bias too short", 2, [] (auto& d) { d["state_dict"]["rec.bias_hh_l0"].erase (0); }, nullptr, Failure::outOfRange, 2, kernelAndRecurrent },
    { "empty dense bias", 2, [] (auto& d) { d["state_dict"]["lin.bias"] = json::array(); }, nullptr, Failure::outOfRange, 2, lstmAndDenseWeights },
    { "weight beyond float range", 2, [] (auto& d) { d["state_dict"]["lin.weight"][0][3] = 1.0e39; }, nullptr, Failure::outOfRange, 2, wholeLstm },
    { "weight true", 2, [] (auto& d) { d["state_dict"]["rec.weight_hh_l0"][3][5] = true; }, nullptr, Failure::typeError, 2, kernelOnly },
    { "dense bias false", 2, [] (auto& d) { d["state_dict"]["lin.bias"][0] = false; }, nullptr, Failure::typeError, 2, lstmAndDenseWeights },
    { "biases summing past float range", 2, [] (auto& d) { d["state_dict"]["rec.bias_ih_l0"][7] = 3.0e38; d["state_dict"]["rec.bias_hh_l0"][7] = 3.0e38; }, nullptr, Failure::outOfRange, 2, kernelAndRecurrent },
    { "biases summing below float range", 2, [] (auto& d) { d["state_dict"]["rec.bias_ih_l0"][159] = -3.0e38; d["state_dict"]["rec.bias_hh_l0"][159] = -3.0e38; }, nullptr, Failure::outOfRange, 2, kernelAndRecurrent },
    { "input size 0", 1, [] (auto& d) { d["model_data"]["input_size"] = 0; }, nullptr, Failure::none, 0, nothing },
    { "input size 4", 1, [] (auto& d) { d["model_data"]["input_size"] = 4; }, nullptr, Failure::none, 4, nothing },
    { "input size -1", 1, [] (auto& d) { d["model_data"]["input_size"] = -1; }, nullptr, Failure::none, -1, nothing },
    { "input size 1.9", 1, [] (auto& d) { d["model_data"]["input_size"] = 1.9; }, nullptr, Failure::none, 1, everything },
    { "input size true", 1, [] (auto& d) { d["model_data"]["input_size"] = true; }, nullptr, Failure::none, 1, everything },
    { "input size false", 1, [] (auto& d) { d["model_data"]["input_size"] = false; }, nullptr, Failure::none, 0, nothing },
    { "input size 2^32 + 2", 2, [] (auto& d) { d["model_data"]["input_size"] = 4294967298u; }, nullptr, Failure::none, 2, everything },
    { "input size 1e10", 1, [] (auto& d) { d["model_data"]["input_size"] = 1.0e10; }, nullptr, Failure::none, INT32_MIN, nothing },
    { "input size 1", 1, nullptr, nullptr, Failure::none, 1, everything },
    { "input size 2", 2, nullptr, nullptr, Failure::none, 2, everything },
    { "input size 3", 3, nullptr, nullptr, Failure::none, 3, everything },
};

/** The text a case loads: a complete model of weightsInputSize inputs, spoilt by change, or textInstead. */
std::string textOf (const LoadCase& loadCase, ordered_json document)
{
    // The table never sets both change and textInstead, so applying the change first never
    // matters.
    if (loadCase.change != nullptr)
        loadCase.change (document);
    // Dumping the ordered_json keeps the member order that toModelDocument gave.
    return loadCase.textInstead != nullptr ? std::string (loadCase.textInstead) : document.dump();
}

std::string textOf (const LoadCase& loadCase)
{
    // Seed 11 is the one the parameterised test uses, so both overloads give the same text for a
    // case.
    return textOf (loadCase, toModelDocument (makeRandomWeights (loadCase.weightsInputSize, 11)));
}

// Maps each library exception type to a Failure. Any other exception escapes and fails the test.
Failure loadAndCatch (LstmModelSlot& slot, const std::string& text)
{
    try
    {
        slot.loadModelJson (text.data(), text.size());
        return Failure::none;
    }
    catch (const json::parse_error&) { return Failure::parseError; }
    catch (const json::type_error&) { return Failure::typeError; }
    catch (const json::out_of_range&) { return Failure::outOfRange; }
}

std::unique_ptr<LstmModelSlot> loadedSlot (const std::string& text)
{
    auto slot = std::make_unique<LstmModelSlot>();
    slot->loadModelJson (text.data(), text.size());
    return slot;
}
} // namespace

class LstmModelSlotLoading : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P (LstmModelSlotLoading, RaisesTheLibraryErrorAndKeepsWhatWasLoaded)
{
    const auto& loadCase = GetParam();
    // The complete slot is loaded from the unspoilt document and supplies the values that each
    // loaded part must match.
    const auto document = toModelDocument (makeRandomWeights (loadCase.weightsInputSize, 11));
    const auto completeSlot = loadedSlot (document.dump());
    const auto text = textOf (loadCase, document);

    // Each case uses a fresh slot, so only this case's load can have set anything.
    auto slot = std::make_unique<LstmModelSlot>();
    EXPECT_EQ (loadAndCatch (*slot, text), loadCase.failure);
    EXPECT_EQ (slot->inputSize, loadCase.inputSizeAfter);

    // The network that inputSizeAfter selects must have exactly partsLoaded leading parts loaded;
    // every other network, and the selected one when partsLoaded is nothing, must stay empty. For
    // example, "bias_ih missing" requires twoInputModel to match the complete kernel and recurrent
    // weights with default bias and dense layer, while the one-input and three-input networks stay
    // empty.
    const auto check = [&] (const auto& actual, const auto& complete, int inputs)
    {
        if (inputs == loadCase.inputSizeAfter && loadCase.partsLoaded != nothing)
            EXPECT_EQ (countLoadedParts (actual, complete), loadCase.partsLoaded) << inputs << " inputs";
        else
            EXPECT_TRUE (isEmpty (actual)) << inputs << " inputs";
    };
    check (slot->singleInputModel, completeSlot->singleInputModel, 1);
    check (slot->twoInputModel, completeSlot->twoInputModel, 2);
    check (slot->threeInputModel, completeSlot->threeInputModel, 3);
}

// Test names may hold only letters, digits and underscores, so every other character becomes an
// underscore, as in "input size 2^32 + 2" becoming input_size_2_32___2.
INSTANTIATE_TEST_SUITE_P (FailureTable, LstmModelSlotLoading, ::testing::ValuesIn (loadCases), [] (const auto& info)
                          {
                              auto name = std::string (info.param.name);
                              for (auto& character : name)
                                  if (! std::isalnum ((unsigned char) character))
                                      character = '_';
                              return name;
                          });

TEST (LstmModelSlotLoad, ReadsTheShippedTextStyleRegardlessOfMemberOrderAndExtras)
{
    const auto weights = makeRandomWeights (1, 21);
    const auto plain = loadedSlot (toModelText (weights));

    auto document = toModelDocument (weights);
    // Unknown keys are added at all three levels, model_data, state_dict and the top level, and
    // loading must ignore each of them.
    document["model_data"]["comment"] = "trained at 96 kHz";
    document["state_dict"]["rec.extra"] = { 1, 2, 3 };
    document["extra"] = { { "a", nullptr } };
    const auto reordered = json (document); // json keeps its members sorted, unlike the shipped order
    const auto withExtras = loadedSlot (reordered.dump());

    EXPECT_EQ (plain->inputSize, 1);
    EXPECT_EQ (withExtras->singleInputModel.lstm.recurrent, plain->singleInputModel.lstm.recurrent);
    EXPECT_EQ (withExtras->singleInputModel.lstm.bias, plain->singleInputModel.lstm.bias);
    EXPECT_EQ (withExtras->singleInputModel.dense.weights, plain->singleInputModel.dense.weights);
}

TEST (LstmModelSlotLoad, SumsTheTwoBiasesAndPlacesEachGateRow)
{
    const auto weights = makeRandomWeights (1, 31);
    const auto slot = loadedSlot (toModelText (weights));
    auto& layer = slot->singleInputModel.lstm;

    // PyTorch's row 40q + j is gate q of unit j, with q counting input, forget, candidate, output.
    const LstmGate gates[] = { inputGate, forgetGate, candidateGate, outputGate };
    // Rows at the edges of each gate block and one inside. Row 95 is 2 * 40 + 15, so it is the
    // candidate gate of unit 15.
    for (int row : { 0, 39, 40, 95, 120, 159 })
    {
        const auto gate = gates[row / 40];
        const auto unit = row % 40;
        // Each bias is rounded to float before the two are added, matching the exact comparison
        // that EXPECT_EQ makes.
        EXPECT_EQ (layer.gateBias (gate, unit), (float) weights.biasIh[(size_t) row] + (float) weights.biasHh[(size_t) row]);
        EXPECT_EQ (layer.kernelWeight (gate, unit, 0), (float) weights.weightIh[(size_t) row][0]);
        EXPECT_EQ (layer.recurrentWeight (gate, unit, 17), (float) weights.weightHh[(size_t) row][17]);
    }
}

TEST (LstmModelSlotLoad, ASecondTextOfAnotherSizeLeavesTheFirstNetwork)
{
    // A separately loaded slot with the same seed-41 text gives the values that the single-input
    // network must keep.
    const auto single = loadedSlot (toModelText (makeRandomWeights (1, 41)));
    auto slot = loadedSlot (toModelText (makeRandomWeights (1, 41)));
    const auto text = toModelText (makeRandomWeights (2, 42));
    slot->loadModelJson (text.data(), text.size());

    // The second text switches the selected size to 2, while the single-input network keeps what
    // the first text set.
    EXPECT_EQ (slot->inputSize, 2);
    EXPECT_EQ (slot->singleInputModel.lstm.recurrent, single->singleInputModel.lstm.recurrent);
    EXPECT_EQ (slot->singleInputModel.dense.bias, single->singleInputModel.dense.bias);
    // The two-input network was actually filled: its dense bias is no longer zero.
    EXPECT_NE (slot->twoInputModel.dense.bias, 0.0f);
}

TEST (LstmModelSlotLoad, LoadsAParsedDocumentLikeItsText)
{
    const auto weights = makeRandomWeights (1, 51);
    const auto fromText = loadedSlot (toModelText (weights));
    auto fromDocument = std::make_unique<LstmModelSlot>();
    // Converting to json sorts the members, so this also checks that loadModel does not depend on
    // member order.
    fromDocument->loadModel (json (toModelDocument (weights)));

    EXPECT_EQ (fromDocument->singleInputModel.lstm.kernel, fromText->singleInputModel.lstm.kernel);
    EXPECT_EQ (fromDocument->singleInputModel.lstm.recurrent, fromText->singleInputModel.lstm.recurrent);
    EXPECT_EQ (fromDocument->singleInputModel.dense.bias, fromText->singleInputModel.dense.bias);
}

TEST (LstmModelSlotLoad, AFailureBeforeTheInputSizeLeavesALoadedSlotExactlyAsItWas)
{
    // A slot holding a two-input network that has run a block: weights, state and conditioning ramp all set.
    auto slot = loadedSlot (toModelText (makeRandomWeights (2, 61)));
    // A 64-sample sine of amplitude 0.3, processed in place, moves the state and ramp away from
    // their defaults.
    std::array<float, 64> block {};
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.3f * std::sin (0.2f * (float) i);
    slot->processConditioned (block.data(), 0.7f, block.data(), (int) block.size());

    // Copies the whole object as raw bytes, so a write to any member shows up as a difference.
    const auto bytesOf = [] (const LstmModelSlot& s)
    {
        const auto* first = reinterpret_cast<const unsigned char*> (&s);
        return std::vector<unsigned char> (first, first + sizeof (LstmModelSlot));
    };
    const auto before = bytesOf (*slot);

    // The cases whose slot afterwards reads the input size of a fresh slot are those that fail before reading it.
    for (const auto& loadCase : loadCases)
    {
        // Failing rows expect inputSize 2 once input_size has been read and 1 before that. Keeping
        // the rows with 1 selects the parse and early-structure failures.
        if (loadCase.failure == Failure::none || loadCase.inputSizeAfter != 1)
            continue;

        SCOPED_TRACE (loadCase.name);
        EXPECT_EQ (loadAndCatch (*slot, textOf (loadCase)), loadCase.failure);
        // The slot keeps the 2 it already held, not the 1 the table records for a fresh slot.
        EXPECT_EQ (slot->inputSize, 2);
        EXPECT_TRUE (bytesOf (*slot) == before);
    }
}
