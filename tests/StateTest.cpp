/*
 * Tests how the processor saves and restores its state, which is a value tree of type "CARVELLE"
 * with one "PARAM" child per parameter, each holding an "id" and a "value". The tests expect bytes
 * that cannot be read, that belong to another tree type, that are oversized or that are built to
 * mislead a reader to be refused whole. Damaged values must be clamped, snapped or reset to their
 * defaults, and only preset properties of the right type may survive. Inputs are built either
 * through the framework's own tree writer or byte by byte with RawStream, and
 * ValueTreeStreamCheck's depth and count limits are tested directly against both.
 */
#include "ProcessorTestSupport.h"
#include "processor/CorvidAudioProcessor.h"
#include "processor/ValueTreeStreamCheck.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Serialises into a fresh block, so tests can compare two saved states byte for byte: equal blocks
// mean nothing in the saved state differs.
juce::MemoryBlock stateOf (CorvidAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Writes the tree in the framework's binary format, the same format setStateInformation is given;
// `false` makes the stream write from the block's start instead of appending to it.
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

void restore (CorvidAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Reads the atomic value in the parameter's own units (for example dB or Hz), not the normalised 0
// to 1 form.
float rawValue (CorvidAudioProcessor& processor, const char* id)
{
    return processor.valueTreeState->getRawParameterValue (id)->load();
}

// Converts the raw value to 0 to 1 and sets it through the host-notifying path, the same way
// automation arrives.
void setRaw (CorvidAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.valueTreeState->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The child layout a saved state uses; the value is a var, so tests can also put strings, bools,
// arrays or non-finite doubles in it.
juce::ValueTree paramChild (const char* id, const juce::var& value)
{
    return juce::ValueTree ("PARAM", { { "id", id }, { "value", value } });
}

// Children keep the order given, which matters for the duplicate-id cases where the first child
// must win.
juce::ValueTree stateWith (std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree state ("CARVELLE");
    for (const auto& child : children)
        state.appendChild (child, nullptr);
    return state;
}

/** A value-tree stream written element by element, for counts and nesting the framework's writer never makes. */
class RawStream
{
public:
    // writeString writes the text followed by a terminating zero byte, which is how the reader
    // finds where a name ends.
    RawStream& name (const char* text) { stream.writeString (text); return *this; }
    // Counts and sizes go through writeCompressedInt, the same encoding the framework's writer
    // uses for them.
    RawStream& count (int value) { stream.writeCompressedInt (value); return *this; }
    // Each value is written as one raw byte, for type tags and for compressed ints written by hand
    // in shapes that count() does not produce.
    RawStream& bytes (std::initializer_list<int> values)
    {
        for (auto value : values)
            stream.writeByte ((char) value);
        return *this;
    }
    RawStream& append (const juce::MemoryBlock& block) { stream.write (block.getData(), block.getSize()); return *this; }
    // A copy of everything written so far; the stream stays usable afterwards.
    juce::MemoryBlock block() const { return stream.getMemoryBlock(); }

private:
    juce::MemoryOutputStream stream;
};

// The tags the framework's var stream writes in front of an array, a string and a binary value, so
// raw bytes can declare those types.
constexpr int varArray = 7, varString = 5, varBinary = 8;
// Deep enough that a reader recursing once per level would go far past any depth limit; the same
// depth is used for both trees and arrays.
constexpr int deepNesting = 100000;

// Each level writes a type name, zero properties and one child, and the innermost PARAM has
// neither properties nor children. The root is of the accepted type, so nesting depth is the only
// thing wrong with this stream.
juce::MemoryBlock deeplyNestedTrees()
{
    RawStream raw;
    for (int level = 0; level < deepNesting; ++level)
        raw.name (level == 0 ? "CARVELLE" : "PARAM").count (0).count (1);
    return raw.name ("PARAM").count (0).count (0).block();
}

// One property "a" on the root. Each level declares a var size that shrinks as it goes deeper,
// then the array tag and an element count of one, so arrays are nested inside arrays 100000 deep.
juce::MemoryBlock deeplyNestedArrays()
{
    RawStream raw;
    raw.name ("CARVELLE").count (1).name ("a");
    for (int level = 0; level < deepNesting; ++level)
        raw.count (2 + 3 * (deepNesting - level)).bytes ({ varArray }).count (1);
    return raw.count (0).count (0).block();
}

/** The root with one property whose var declares `declaredSize` bytes of the given type, and a few bytes. */
juce::MemoryBlock propertyDeclaring (int declaredSize, int marker)
{
    // The declared size is huge, but only the tag, three letters and a zero byte follow, then a
    // zero child count. A reader that believes the size would try to read far past the end of the
    // block.
    return RawStream().name ("CARVELLE").count (1).name ("Current_Selected_Preset").count (declaredSize)
        .bytes ({ marker, 'D', 'e', 'f', 0 }).count (0).block();
}

/** Every parameter finite and inside its range, and the state saved now holds exactly one "PARAM" child per
    parameter, with exactly the value the parameter holds, and nothing else. */
void expectParametersAndSavedStateAgree (CorvidAudioProcessor& processor, const std::string& what)
{
    // Saves first, so the comparison is made against the state written after whatever the calling
    // test has done.
    const auto block = stateOf (processor);
    const auto saved = juce::ValueTree::readFromData (block.getData(), block.getSize());
    ASSERT_TRUE (saved.hasType ("CARVELLE")) << what;
    // Inside a void helper, ASSERT returns only from this helper, so a caller's loop still goes on
    // to its other cases.
    ASSERT_EQ (saved.getNumChildren(), processor.getParameters().size()) << what;

    for (auto* parameter : processor.getParameters())
    {
        // A reference dynamic_cast throws if a parameter is not ranged, so this check requires
        // every parameter to be ranged.
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto& range = ranged.getNormalisableRange();
        const auto value = rawValue (processor, ranged.paramID.toRawUTF8());
        // When no child has this id the result is an invalid tree, so the hasType check below
        // fails instead of the test crashing.
        const auto child = saved.getChildWithProperty ("id", ranged.paramID);

        EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end) << what << " " << ranged.paramID;
        EXPECT_TRUE (child.hasType ("PARAM")) << what << " " << ranged.paramID;
        // The saved double must equal the float value exactly once widened; a value rounded
        // differently on the way into the tree would fail here.
        EXPECT_EQ ((double) child["value"], (double) value) << what << " " << ranged.paramID;
    }
}
} // namespace

// 24 is the parameter count, because the fresh state holds one child per parameter and nothing
// else.
TEST (State, FreshStateHoldsEveryParameterAtItsDefault)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    const auto block = stateOf (processor);
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());

    EXPECT_EQ (tree.getType().toString(), "CARVELLE");
    EXPECT_EQ (tree.getNumChildren(), 24);
    // Compared with 0.01f widened, not with the double 0.01, because the value reaches the tree
    // from a float.
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "reduxKnob")["value"], (double) 0.01f);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "drymixKnob")["value"], 100.0);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "typeAbutton")["value"], 1.0);
}

// Switching type A off and type G on checks that exclusive buttons travel together; every
// parameter of the destination must then match the source.
TEST (State, RoundTripRestoresEveryParameter)
{
    auto sourceOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& source = *sourceOwner;
    setRaw (source, "intrimKnob", -3.5f);
    setRaw (source, "HFFreqKnob", 7000.0f);
    setRaw (source, "typeAbutton", 0.0f);
    setRaw (source, "typeGbutton", 1.0f);
    const auto block = stateOf (source);

    auto destinationOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& destination = *destinationOwner;
    restore (destination, block);

    for (auto* parameter : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_FLOAT_EQ (rawValue (destination, id.toRawUTF8()), rawValue (source, id.toRawUTF8())) << id;
    }
    // An explicit non-default value, so the loop above cannot pass just because both processors
    // sit at their defaults.
    EXPECT_FLOAT_EQ (rawValue (destination, "HFFreqKnob"), 7000.0f);
}

TEST (State, SavingReplacesWhatTheBlockHeld)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    const auto expected = stateOf (processor);

    // The block starts filled with 100000 zero bytes. Equality with a save into an empty block
    // requires the save to replace those bytes, not append to them or leave a tail.
    juce::MemoryBlock block (100000, true);
    processor.getStateInformation (block);

    EXPECT_EQ (block, expected);
}

TEST (State, UnreadableOrForeignBytesLeaveTheStateAlone)
{
    auto sourceOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    const auto valid = stateOf (*sourceOwner);
    // A valid state followed by zeros up to 2 << 20 = 2,097,152 bytes: everything that can be read
    // is fine, so only its size can make the processor reject it.
    juce::MemoryBlock oversized (valid);
    oversized.setSize (2 << 20, true);

    // A well-formed tree with a value the processor could accept, refused only because its root
    // type is not "CARVELLE".
    juce::ValueTree foreign ("OTHERPRODUCT");
    foreign.appendChild (paramChild ("intrimKnob", 5.0), nullptr);

    const char zeroFirstByte[] = { 0, 'X', 'Y' };
    // sizeof includes the string's terminating zero, so the block ends in a zero byte.
    const char garbage[] = "not a value tree at all";

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "no bytes", juce::MemoryBlock() },
        { "first byte zero", juce::MemoryBlock (zeroFirstByte, sizeof (zeroFirstByte)) },
        { "garbage", juce::MemoryBlock (garbage, sizeof (garbage)) },
        { "another product's tree", bytesOf (foreign) },
        // The framework's reader trusts every count and recurses per level: such bytes never reach it.
        { "trees nested 100000 deep", deeplyNestedTrees() },
        { "arrays nested 100000 deep", deeplyNestedArrays() },
        { "child count 2^31 - 1", RawStream().name ("CARVELLE").count (0).count (0x7fffffff).name ("PARAM").count (0).count (0).block() },
        { "child count INT_MIN", RawStream().name ("CARVELLE").count (0).bytes ({ 0x84, 0, 0, 0, 0x80 }).block() },
        { "property count 2^31 - 1", RawStream().name ("CARVELLE").count (0x7fffffff).name ("a").count (0).count (0).block() },
        { "string of 2^31 - 2 bytes", propertyDeclaring (0x7fffffff, varString) },
        { "binary of 2^31 - 2 bytes", propertyDeclaring (0x7fffffff, varBinary) },
        { "array of 2^31 - 1 elements", RawStream().name ("CARVELLE").count (1).name ("a").count (6).bytes ({ varArray }).count (0x7fffffff).count (0).block() },
        { "compressed int of five bytes", RawStream().name ("CARVELLE").bytes ({ 5, 1, 0, 0, 0, 0 }).block() },
        { "empty child type", RawStream().name ("CARVELLE").count (0).count (1).name ("").count (0).count (0).block() },
        { "cut one byte short", juce::MemoryBlock (valid.getData(), valid.getSize() - 1) },
        { "cut in half", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "a state padded past 1 MB", oversized },
    };

    // A fresh processor per case, with intrimKnob at -2, so a restore that is refused, or applied
    // only in part, shows up as a change from `before`.
    for (const auto& [name, bytes] : cases)
    {
        auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
        auto& processor = *processorOwner;
        setRaw (processor, "intrimKnob", -2.0f);
        const auto before = stateOf (processor);

        restore (processor, bytes);

        // The whole saved state is compared, not just one value, so any partial application of a
        // case is caught.
        EXPECT_EQ (stateOf (processor), before) << name;
        EXPECT_FLOAT_EQ (rawValue (processor, "intrimKnob"), -2.0f) << name;
        expectParametersAndSavedStateAgree (processor, name);
    }
}

// Values missing from a state go back to their defaults instead of keeping their current ones:
// intrimKnob was -2 and must read 0 afterwards.
TEST (State, PartialStatesAreAcceptedWithDefaultsAndUnknownChildrenDropped)
{
    juce::ValueTree partial ("CARVELLE");
    partial.appendChild (paramChild ("outtrimKnob", 4.0), nullptr);
    partial.appendChild (paramChild ("noSuchKnob", 1.0), nullptr);

    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    setRaw (processor, "intrimKnob", -2.0f);
    restore (processor, bytesOf (partial));

    EXPECT_FLOAT_EQ (rawValue (processor, "outtrimKnob"), 4.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "intrimKnob"), 0.0f); // missing from the state: its default
    const auto state = processor.valueTreeState->copyState();
    EXPECT_FALSE (state.getChildWithProperty ("id", "noSuchKnob").isValid());
    // The unknown id is dropped instead of added, so the restored tree still has exactly one child
    // per parameter.
    EXPECT_EQ (state.getNumChildren(), 24);
}

// Restores repeatedly on one thread while this thread saves; each snapshot must be a complete tree
// with all 24 children, never one caught halfway through being replaced.
TEST (State, RestoreRacingASaveOnAnotherThreadIsConsistent)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    setRaw (processor, "outtrimKnob", 6.0f);
    const auto saved = stateOf (processor);

    // Atomic, so this loop sees the restorer finish.
    std::atomic<bool> done { false };
    std::thread restorer ([&] {
        for (int i = 0; i < 200; ++i)
            restore (processor, saved);
        done = true;
    });

    while (! done)
    {
        const auto block = stateOf (processor);
        const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
        ASSERT_TRUE (tree.hasType ("CARVELLE"));
        ASSERT_EQ (tree.getNumChildren(), 24);
    }
    restorer.join();
}

TEST (State, DamagedBytesNeverBreakTheProcessor)
{
    auto sourceOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    const auto valid = stateOf (*sourceOwner);
    auto processorOwner = std::make_unique<CorvidAudioProcessor>();
    auto& processor = *processorOwner;

    // Appends the length or byte position to the case name, so a failure shows which damage broke
    // the state.
    const auto checkStillWhole = [&] (const char* what, size_t at)
    {
        expectParametersAndSavedStateAgree (processor, what + std::to_string (at));
    };

    // Cut short anywhere: refused whole, like unreadable bytes.
    for (size_t length = 0; length < valid.getSize(); length += 7)
    {
        // Every seventh prefix length, starting at zero bytes, each passed with a size that stops
        // short of the end of the valid state.
        processor.setStateInformation (valid.getData(), (int) length);
        checkStillWhole ("cut at", length);
    }

    // Single bytes overwritten.
    juce::Random random (1234);
    for (int trial = 0; trial < 300; ++trial)
    {
        // A fresh copy each trial, so at most one byte differs from the valid state and damage
        // does not build up.
        auto damaged = valid;
        const auto at = (size_t) random.nextInt ((int) damaged.getSize());
        // A changed byte may still leave a readable state with different values; the test checks
        // only that the processor stays whole, not which values it ends up with.
        damaged[at] = (char) random.nextInt (256);
        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
        checkStillWhole ("byte changed at", at);
    }
}

// A NaN in a saved value used to pass straight into the parameter and from there into the audio chain.
TEST (State, NonFiniteValuesInAStateNeverReachTheParameters)
{
    // NaN, infinity, and a finite value far below any range, which must be clamped like the
    // non-finite values are replaced.
    for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0e300 })
    {
        juce::ValueTree state ("CARVELLE");
        state.appendChild (paramChild ("driveKnob", bad), nullptr);
        state.appendChild (paramChild ("LFFreqKnob", bad), nullptr);

        auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
        auto& processor = *processorOwner;
        restore (processor, bytesOf (state));

        for (const auto* id : { "driveKnob", "LFFreqKnob" })
        {
            const auto value = rawValue (processor, id);
            auto* parameter = processor.valueTreeState->getParameter (id);
            EXPECT_TRUE (std::isfinite (value)) << id << " from " << bad;
            EXPECT_GE (value, parameter->convertFrom0to1 (0.0f)) << id;
            EXPECT_LE (value, parameter->convertFrom0to1 (1.0f)) << id;
        }
        EXPECT_FLOAT_EQ (rawValue (processor, "driveKnob"), 0.05f) << bad; // the default, or the clamped range start
    }
}

// A tree to restore and the raw values expected afterwards, each checked to within 1e-5.
struct DamagedStateCase
{
    const char* name;
    juce::ValueTree state;
    std::vector<std::pair<const char*, float>> expected;
};

TEST (State, DamagedTreesRestoreOnlyValuesTheParametersCanHold)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // The same layout as a PARAM child under another type; the cases expect ids in such children
    // to be ignored, leaving defaults.
    const auto notParam = [] (const char* id, const juce::var& value)
    { return juce::ValueTree ("NOTPARAM", { { "id", id }, { "value", value } }); };

    // Worked examples: duplicate intrimKnob 3 then -5 gives 3; HFFreqKnob 1e300 clamps to 16000;
    // LFFreqKnob 200.4 snaps to 200 and intrimKnob 1.04 to 1.0; the string "7", bool true and an
    // array each give the default.
    const DamagedStateCase cases[] = {
        { "non-PARAM children with a parameter's id",
          stateWith ({ notParam ("driveKnob", nan), notParam ("outPKnob", inf), notParam ("intrimKnob", -inf) }),
          { { "driveKnob", 0.05f }, { "outPKnob", 1.0f }, { "intrimKnob", 0.0f } } },
        { "non-PARAM child after the PARAM child", stateWith ({ paramChild ("driveKnob", 0.7), notParam ("driveKnob", nan) }),
          { { "driveKnob", 0.7f } } },
        { "duplicate ids: the first wins", stateWith ({ paramChild ("intrimKnob", 3.0), paramChild ("intrimKnob", -5.0) }),
          { { "intrimKnob", 3.0f } } },
        { "a first duplicate without a value gives the default",
          stateWith ({ juce::ValueTree ("PARAM", { { "id", "outtrimKnob" } }), paramChild ("outtrimKnob", 6.0) }),
          { { "outtrimKnob", 0.0f } } },
        { "far out of range: clamped", stateWith ({ paramChild ("typeDbutton", -8.4e46), paramChild ("HFFreqKnob", 1.0e300),
                                                    paramChild ("drymixKnob", -1.0), paramChild ("typeAbutton", 7.0) }),
          { { "typeDbutton", 0.0f }, { "HFFreqKnob", 16000.0f }, { "drymixKnob", 0.0f }, { "typeAbutton", 1.0f } } },
        { "non-finite values in PARAM children", stateWith ({ paramChild ("LFFreqKnob", nan), paramChild ("SdriveKnob", inf) }),
          { { "LFFreqKnob", 160.0f }, { "SdriveKnob", 0.2f } } },
        { "values that are not numbers", stateWith ({ paramChild ("MFKnob", "7"), paramChild ("smButton", true),
                                                      paramChild ("reduxKnob", juce::var (juce::Array<juce::var> { 0.5 })) }),
          { { "MFKnob", 0.0f }, { "smButton", 0.0f }, { "reduxKnob", 0.01f } } },
        { "an id that is not a string", stateWith ({ juce::ValueTree ("PARAM", { { "id", 5 }, { "value", 3.0 } }) }),
          { { "intrimKnob", 0.0f } } },
        { "between steps: snapped", stateWith ({ paramChild ("LFFreqKnob", 200.4), paramChild ("intrimKnob", 1.04) }),
          { { "LFFreqKnob", 200.0f }, { "intrimKnob", 1.0f } } },
    };

    for (const auto& damaged : cases)
    {
        auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
        auto& processor = *processorOwner;
        restore (processor, bytesOf (damaged.state));

        for (const auto& [id, value] : damaged.expected)
            EXPECT_NEAR (rawValue (processor, id), value, 1.0e-5f) << damaged.name << " " << id; // a default of 0 reads 9.5e-7
        expectParametersAndSavedStateAgree (processor, damaged.name);

        // A second restore of what was saved changes nothing.
        const auto saved = stateOf (processor);
        // Restoring the state that was just saved must reproduce it byte for byte, so whatever
        // cleaning a restore does settles after one pass.
        restore (processor, saved);
        EXPECT_EQ (stateOf (processor), saved) << damaged.name;
    }
}

TEST (State, AFreshStateRestoresUnchanged)
{
    auto sourceOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    const auto fresh = stateOf (*sourceOwner);

    auto processorOwner = std::make_unique<CorvidAudioProcessor>();
    auto& processor = *processorOwner;
    // driveKnob is moved first, so the restore has to set it back to its default for the two
    // states to match.
    setRaw (processor, "driveKnob", 1.2345f);
    restore (processor, fresh);

    EXPECT_EQ (stateOf (processor), fresh);
    expectParametersAndSavedStateAgree (processor, "fresh");
}

// Of the root's properties, only Preset_Has_Been_Modified as a bool and Current_Selected_Preset as
// a string may come through; any other name is dropped.
TEST (State, PresetPropertiesTravelOnlyWithTheirOwnTypes)
{
    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;

    auto wellTyped = stateWith ({});
    wellTyped.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    wellTyped.setProperty ("Current_Selected_Preset", "Warm Bus", nullptr);
    wellTyped.setProperty ("somethingElse", 3, nullptr);
    restore (processor, bytesOf (wellTyped));

    auto state = processor.valueTreeState->copyState();
    ASSERT_EQ (state.getNumProperties(), 2);
    // The kept properties keep the order they had in the restored tree, which set the modified
    // flag first.
    EXPECT_EQ (state.getPropertyName (0).toString(), "Preset_Has_Been_Modified"); // the restored order
    EXPECT_EQ (state["Current_Selected_Preset"], juce::var ("Warm Bus"));
    EXPECT_EQ (state["Preset_Has_Been_Modified"], juce::var (true));

    auto wrongTypes = stateWith ({});
    wrongTypes.setProperty ("Current_Selected_Preset", 12, nullptr);
    wrongTypes.setProperty ("Preset_Has_Been_Modified", "yes", nullptr);
    // With the types swapped, both are dropped, and nothing from the previous restore remains
    // either.
    restore (processor, bytesOf (wrongTypes));

    EXPECT_EQ (processor.valueTreeState->copyState().getNumProperties(), 0);
}

// A NaN drive in a child of another type used to bind to the parameter and reach the soft clip.
TEST (State, ANonFiniteDriveInAnotherChildTypeKeepsTheOutputFinite)
{
    using namespace ProcessorTestSupport;
    // A NaN drive under a NOTPARAM child, with smButton on and SdriveKnob at 20: forty 480-sample
    // blocks (0.4 s at 48 kHz) of a 0.5 sine at 220 Hz must all stay finite.
    auto processor = makeProcessor();
    const auto state = stateWith ({ juce::ValueTree ("NOTPARAM", { { "id", "driveKnob" }, { "value", std::numeric_limits<double>::quiet_NaN() } }),
                                    paramChild ("smButton", 1.0), paramChild ("SdriveKnob", 20.0) });
    restore (*processor, bytesOf (state));
    processor->prepareToPlay (48000.0, 480);

    HostAudio audio (2, 480);
    int phase = 0;
    EXPECT_TRUE (processSineBlocks (*processor, audio, 40, 0.5f, 220.0, 48000.0, phase));
    EXPECT_FLOAT_EQ (rawValue (*processor, "driveKnob"), 0.05f);
}

// The check must accept what the framework writes up to maxNestingDepth and refuse one level more,
// while the framework still reads both, so any refusal comes from the check alone.
TEST (State, TheStreamCheckPassesWhatTheFrameworkWritesUpToTheDepthLimit)
{
    using ValueTreeStreamCheck::isSafeToRead;
    using ValueTreeStreamCheck::maxNestingDepth;

    // The root counts as level 1, so depth 1 is the root alone and depth n adds n - 1 single PARAM
    // children, each inside the one before.
    const auto nestedTrees = [] (int depth)
    {
        juce::ValueTree root ("CARVELLE");
        auto innermost = root;
        for (int level = 1; level < depth; ++level)
        {
            innermost.appendChild (juce::ValueTree ("PARAM"), nullptr);
            innermost = innermost.getChild (0);
        }
        return root;
    };
    // Each level wraps the previous value in a two-element array together with 1; depth 1 is the
    // plain string.
    const auto nestedArrays = [] (int depth) // the tree holding the array is the first level
    {
        juce::var value ("innermost");
        for (int level = 1; level < depth; ++level)
            value = juce::Array<juce::var> { value, 1 };
        return juce::ValueTree ("CARVELLE", { { "a", value } });
    };

    // One property for each kind of var the stream writes, including an empty string, an empty
    // binary block, void, undefined and an empty array nested in an array.
    juce::ValueTree everyType ("CARVELLE", { { "int", -7 }, { "int64", -((juce::int64) 1 << 40) }, { "double", -0.1 },
                                             { "true", true }, { "false", false }, { "empty", "" },
                                             { "text", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbcn \xe2\x99\xaa")) },
                                             { "binary", juce::var (juce::MemoryBlock ("\0\1\2", 3)) },
                                             { "no bytes", juce::var (juce::MemoryBlock()) }, { "void", juce::var() },
                                             { "undefined", juce::var::undefined() },
                                             { "array", juce::Array<juce::var> { juce::var(), juce::Array<juce::var>(), 2.5 } } });
    everyType.appendChild (paramChild ("intrimKnob", 1.5), nullptr);

    const std::tuple<const char*, juce::ValueTree, bool> cases[] = {
        { "every type of value", everyType, true },
        { "trees at the depth limit", nestedTrees (maxNestingDepth), true },
        { "trees one level deeper", nestedTrees (maxNestingDepth + 1), false },
        { "arrays at the depth limit", nestedArrays (maxNestingDepth), true },
        { "arrays one level deeper", nestedArrays (maxNestingDepth + 1), false },
    };

    for (const auto& [name, tree, passes] : cases)
    {
        const auto bytes = bytesOf (tree);
        EXPECT_EQ (isSafeToRead (bytes.getData(), bytes.getSize()), passes) << name;
        // Each tree reads back equivalent to itself, so the cases above that are refused are
        // well-formed and refused for depth only.
        EXPECT_TRUE (juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()).isEquivalentTo (tree)) << name;
    }

    // Whatever follows a whole tree is ignored, as the framework's reader ignores it.
    auto padded = bytesOf (everyType);
    // 15 bytes after the whole tree; the check stops at the tree's end, as the framework's reader
    // does, and still passes.
    padded.append ("JUCEPrivateData", 15);
    EXPECT_TRUE (isSafeToRead (padded.getData(), padded.getSize()));
}

// Counts were bounded only by the bytes left: 200,000 distinct property names in 1 MB passed and took the
// framework's reader seconds. A state now declares no more than the plug-in could hold, with room to spare.
TEST (State, TheStreamCheckBoundsWhatAStateMayDeclare)
{
    using namespace ValueTreeStreamCheck;

    // Names are the prefix followed by an index, so every property is distinct and none overwrites
    // another.
    const auto withProperties = [] (juce::ValueTree tree, size_t count, const juce::String& prefix)
    {
        for (size_t i = 0; i < count; ++i)
            tree.setProperty (prefix + juce::String ((int) i), 1, nullptr);
        return tree;
    };
    // Builds a root with `count` PARAM children, each holding its own grandchildren and
    // properties, so the per-tree and whole-stream limits can be reached separately.
    const auto rootWithChildren = [&] (size_t count, size_t grandChildrenEach, size_t propertiesEach)
    {
        juce::ValueTree root ("CARVELLE");
        for (size_t i = 0; i < count; ++i)
        {
            auto child = withProperties (juce::ValueTree ("PARAM"), propertiesEach, "p");
            for (size_t j = 0; j < grandChildrenEach; ++j)
                child.appendChild (juce::ValueTree ("X"), nullptr);
            root.appendChild (child, nullptr);
        }
        return root;
    };
    const auto withArray = [] (size_t count)
    {
        juce::Array<juce::var> elements;
        for (size_t i = 0; i < count; ++i)
            elements.add (1);
        return juce::ValueTree ("CARVELLE", { { "a", elements } });
    };

    // Trees at the limit: the root plus (maxTrees - 1) / 2 children with one grandchild each; for
    // an odd maxTrees that is exactly maxTrees trees, and (maxTrees + 1) / 2 children gives two
    // more.
    const std::tuple<const char*, juce::ValueTree, bool> cases[] = {
        { "properties of one tree at the limit", withProperties (juce::ValueTree ("CARVELLE"), maxPropertiesPerTree, "p"), true },
        { "one property more", withProperties (juce::ValueTree ("CARVELLE"), maxPropertiesPerTree + 1, "p"), false },
        { "children of one tree at the limit", rootWithChildren (maxChildrenPerTree, 0, 0), true },
        { "one child more", rootWithChildren (maxChildrenPerTree + 1, 0, 0), false },
        { "trees at the limit", rootWithChildren ((maxTrees - 1) / 2, 1, 0), true },
        { "two trees more", rootWithChildren ((maxTrees + 1) / 2, 1, 0), false },
        { "properties at the limit", rootWithChildren (maxProperties / maxPropertiesPerTree, 0, maxPropertiesPerTree), true },
        { "one tree of properties more", rootWithChildren (maxProperties / maxPropertiesPerTree + 1, 0, maxPropertiesPerTree), false },
        { "array elements at the limit", withArray (maxArrayElements), true },
        { "one element more", withArray (maxArrayElements + 1), false },
    };
    for (const auto& [name, tree, passes] : cases)
    {
        const auto bytes = bytesOf (tree);
        EXPECT_EQ (isSafeToRead (bytes.getData(), bytes.getSize()), passes) << name;
    }

    // 200000 properties on the root, each with a three-byte name, its terminating zero and an
    // empty value count.
    RawStream manyNames;
    manyNames.name ("CARVELLE").count (200000);
    for (int i = 0; i < 200000; ++i) // three-byte names, each with an empty value: five bytes a property
        manyNames.bytes ({ 1 + i % 127, 1 + i / 127 % 127, 1 + i / (127 * 127), 0 }).count (0);
    const auto block = manyNames.count (0).block();
    // About a megabyte, within maxStreamBytes, so the size alone does not reject this stream and
    // only the count bounds can.
    ASSERT_LE (block.getSize(), maxStreamBytes);

    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    const auto before = stateOf (*processorOwner);
    restore (*processorOwner, block);
    // The restore must be refused whole, leaving the state as it was before.
    EXPECT_EQ (stateOf (*processorOwner), before) << "200,000 distinct property names";
}

// A host saving on its own thread used to bring pending parameter values into the live tree there (and the
// preset box, hearing it, wrote the modified flag there too), racing the message thread.
TEST (State, SavingOnAnotherThreadWritesNothingIntoTheTree)
{
    // Records every property written into the live tree from any thread other than the message
    // thread.
    struct WriteRecorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                offMessageThread.add (property.toString());
        }
        juce::StringArray offMessageThread;
    };

    auto processorOwner = std::make_unique<CorvidAudioProcessor>(); // too large for the stack
    auto& processor = *processorOwner;
    WriteRecorder recorder;
    processor.valueTreeState->state.addListener (&recorder);
    // Per the comment, this value is still waiting on the tree's timer, so a save made now is the
    // first thing that could write it into the tree.
    setRaw (processor, "driveKnob", 1.2f); // waiting for the parameter tree's timer

    juce::MemoryBlock saved;
    // Saves on a new thread and joins it straight away, before the listener is removed.
    std::thread ([&] { processor.getStateInformation (saved); }).join();
    processor.valueTreeState->state.removeListener (&recorder);

    EXPECT_TRUE (recorder.offMessageThread.isEmpty()) << recorder.offMessageThread.joinIntoString (", ").toStdString();
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    // Nothing was written into the tree off the message thread, yet the saved bytes must already
    // carry the pending 1.2 and the modified flag.
    EXPECT_FLOAT_EQ ((float) (double) tree.getChildWithProperty ("id", "driveKnob")["value"], 1.2f);
    EXPECT_EQ (tree["Preset_Has_Been_Modified"], juce::var (true)) << "the change counts already";
}
