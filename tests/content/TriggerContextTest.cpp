// What a firing gives a trigger and its actions read back: the event's
// argument values, their names per event type, and the scratch locals named
// by script codes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/EventArgs.h"
#include "content/KVTrigger.h"
#include "content/LocalVariable.h"

namespace KESTRO_UNITY_ID {

// fCount is one past the highest index that was kept, not the number of writes: writing 3 and then
// 0 gives 4, and writing index 1 alone gives 2.
struct SlotCase {
    const char* fName;
    std::vector<uint32_t> fWrites;  // each index is written with 100 + index
    uint32_t fCount;
};

class EventArgsSlotTest : public testing::TestWithParam<SlotCase> {};

// Writes count in every index below the highest written, unwritten ones as 0;
// an index past the five slots writes nothing and reads 0.
TEST_P(EventArgsSlotTest, WritesCountInUpToTheHighestIndex) {
    const SlotCase& c = GetParam();
    EventArgs args;
    // The sum is taken unsigned, so index 0xFFFFFFFF wraps to 99 instead of overflowing. No case
    // expects that value back, because Set drops the index.
    for (uint32_t index : c.fWrites) args.Set(EventParamRef(index), static_cast<int32_t>(100 + index));
    EXPECT_EQ(args.Count(), c.fCount);
    // Indexes 0 to 4 are the slots and 5 is the first past them. The two largest values show up a
    // bounds check done in signed arithmetic, where 0xFFFFFFFF would pass as -1.
    for (uint32_t index : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        bool written = false;
        // An index counts as written only if it also lies inside the room, so 5 in the PastTheRoom
        // case is expected to read 0 although it was passed to Set.
        for (uint32_t w : c.fWrites) written = written || (w == index && w < EventArgs::kRoom);
        EXPECT_EQ(args.GetValue(EventParamRef(index)), written ? static_cast<int32_t>(100 + index) : 0)
            << "index " << index;
    }
    EXPECT_EQ(args.Count(), c.fCount) << "reading counted something in";

    const EventArgs copy(args);
    EXPECT_EQ(copy.Count(), c.fCount);
    // All slots are compared, not just the counted ones, so a copy must also read 0 beyond its
    // count.
    for (uint32_t index = 0; index < EventArgs::kRoom; ++index) {
        EXPECT_EQ(copy.GetValue(EventParamRef(index)), args.GetValue(EventParamRef(index)));
    }
}

// LastSlotThenPastIt writes 4, which raises the count to 5, and then 5, which must neither raise
// it further nor disturb slot 4. PastTheRoom leaves the count at 0 because none of its writes
// lands.
INSTANTIATE_TEST_SUITE_P(
    Slots, EventArgsSlotTest,
    testing::Values(SlotCase{"Empty", {}, 0}, SlotCase{"IndexOneAlone", {1}, 2},
                    SlotCase{"OutOfOrder", {3, 0}, 4}, SlotCase{"AllFive", {0, 1, 2, 3, 4}, 5},
                    SlotCase{"PastTheRoom", {5, 1000, 0xFFFFFFFF}, 0},
                    SlotCase{"LastSlotThenPastIt", {4, 5}, 5}),
    [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.fName); });

// Assignment drops what the target held; a trigger's own arguments assigned
// back to it change nothing.
TEST(EventArgsTest, AssignmentReplacesAndSelfAssignmentKeeps) {
    EventArgs longer;
    // All five slots are filled with -1 so that a leftover is visible: an assignment that copied
    // only the two counted slots and kept the old count would still read -1 at index 4.
    for (uint32_t i = 0; i < EventArgs::kRoom; ++i) longer.Set(EventParamRef(i), -1);
    EventArgs shorter;
    shorter.Set(EventParamRef(1), 7);
    longer = shorter;
    EXPECT_EQ(longer.Count(), 2u);
    EXPECT_EQ(longer.GetValue(EventParamRef(0)), 0);
    EXPECT_EQ(longer.GetValue(EventParamRef(1)), 7);
    EXPECT_EQ(longer.GetValue(EventParamRef(4)), 0);

    KVTrigger trigger;
    trigger.SetEventArgs(shorter);
    // If the getter hands out the trigger's own arguments by reference, source and target are one
    // object here, and an assignment that cleared its target first would lose the 7.
    trigger.SetEventArgs(trigger.GetEventArgs());
    EXPECT_EQ(trigger.GetEventArgs().Count(), 2u);
    EXPECT_EQ(GetTriggerEventValue(EventParamRef(1), &trigger), 7);

    shorter.Set(EventParamRef(1), 8);
    EXPECT_EQ(GetTriggerEventValue(EventParamRef(1), &trigger), 7) << "the trigger keeps a copy";
    // Without a trigger each index reads 0, whether it lies inside the room or, like 5, past it.
    for (uint32_t index : {0u, 1u, 4u, 5u}) EXPECT_EQ(GetTriggerEventValue(EventParamRef(index), nullptr), 0);
}

// The event type comes first here, while GetEventParamName takes the index first. Both are
// uint32_t, so swapped arguments would compile and merely look up another name.
struct ParamNameCase {
    uint32_t fEventType;
    uint32_t fIndex;
    const char* fName;
};

class EventParamNameTest : public testing::TestWithParam<ParamNameCase> {};

// The free function and the EventParamRef method must agree on each name, and an unknown event
// type or index gives an empty text.
TEST_P(EventParamNameTest, NamesTheParameterOfItsEvent) {
    const ParamNameCase& c = GetParam();
    EXPECT_STREQ(GetEventParamName(c.fIndex, c.fEventType).Text(), c.fName);
    EXPECT_STREQ(EventParamRef(c.fIndex).GetName(c.fEventType).Text(), c.fName);
}

// The empty names mark the edges: type 2 has names up to index 4 and none at 5, and type 12 is the
// first past the known events. An index of 0xFFFFFFFF must not reach outside the name table.
INSTANTIATE_TEST_SUITE_P(Names, EventParamNameTest,
                         testing::Values(ParamNameCase{0, 0, "XCoord"}, ParamNameCase{1, 1, "YCoord"},
                                         ParamNameCase{0, 2, ""}, ParamNameCase{2, 2, "IsDragging"},
                                         ParamNameCase{2, 4, "DragObjID"}, ParamNameCase{3, 0, "Key"},
                                         ParamNameCase{3, 3, "IsOptionDown"}, ParamNameCase{3, 4, ""},
                                         ParamNameCase{5, 3, "DragObjClass"}, ParamNameCase{6, 2, "DropObjClass"},
                                         ParamNameCase{6, 3, "DropObjID"}, ParamNameCase{7, 0, "TimerID"},
                                         ParamNameCase{7, 1, ""}, ParamNameCase{9, 1, "ObjID"},
                                         ParamNameCase{10, 0, ""}, ParamNameCase{11, 0, ""},
                                         ParamNameCase{12, 0, ""}, ParamNameCase{0xFFFFFFFF, 0, ""},
                                         ParamNameCase{2, 5, ""}, ParamNameCase{2, 0xFFFFFFFF, ""}));

// Every event names exactly its counted parameters, and none supplies more
// than an EventArgs holds.
TEST(EventParamCountTest, CountsMatchNamesAndRoom) {
    // Indexed by event type. The largest entry, 5, equals EventArgs::kRoom, so an event with a
    // sixth parameter would need a larger room as well.
    const uint32_t counts[] = {2, 2, 5, 4, 5, 5, 4, 1, 2, 2, 0, 0};
    for (uint32_t type = 0; type < 12; ++type) {
        EXPECT_EQ(GetEventParamCount(type), counts[type]) << "type " << type;
        for (uint32_t index = 0; index < EventArgs::kRoom; ++index) {
            // A name must exist exactly below the count: type 7 counts one parameter, so index 0
            // has a name and indexes 1 to 4 have none.
            EXPECT_EQ(GetEventParamName(index, type).Length() != 0, index < counts[type])
                << "type " << type << " index " << index;
        }
    }
    EXPECT_EQ(GetEventParamCount(12), 0u);
    EXPECT_EQ(GetMaxEventParamCount(), EventArgs::kRoom);
    EXPECT_EQ(GetMaxEventParamCount(), EventArgs::kRoom);
}

// fType and fIndex are what the code decodes to, and fName is the type's name followed by a letter
// for the index, A for 0.
struct LocalCase {
    uint32_t fCode;
    uint32_t fType;
    uint32_t fIndex;
    const char* fName;
};

class LocalDecodeTest : public testing::TestWithParam<LocalCase> {};

// A code in no range names Integer local 0, which encodes back as 0.
TEST_P(LocalDecodeTest, DecodesNamesAndEncodes) {
    const LocalCase& c = GetParam();
    const LocalVariable local = LocalVariable::FromData(c.fCode);
    EXPECT_EQ(local.GetType(), c.fType);
    EXPECT_EQ(local.GetIndex(), c.fIndex);
    EXPECT_STREQ(local.GetName().Text(), c.fName);
    // The round trip compares locals, not codes, since an invalid code does not come back: 8
    // decodes to Integer local 0, which encodes as 0.
    EXPECT_EQ(LocalVariable::FromData(local.Encode()), local);

    // Starting from Character local 3 shows that SetFromData replaces both type and index, and
    // that an invalid code resets them instead of leaving the old local in place.
    LocalVariable reused(kCharacterLocal, 3);
    reused.SetFromData(c.fCode);
    EXPECT_EQ(reused, local);
}

// Each type's codes start 10000 after the previous type's, so 10011 is Boolean local 11, named
// with L, the twelfth letter. The pairs 7 and 8, 10011 and 10012, and 20003 and 20004 stand on
// either side of each range's end.
INSTANTIATE_TEST_SUITE_P(Codes, LocalDecodeTest,
                         testing::Values(LocalCase{0, kIntegerLocal, 0, "IntegerA"},
                                         LocalCase{7, kIntegerLocal, 7, "IntegerH"},
                                         LocalCase{8, kIntegerLocal, 0, "IntegerA"},
                                         LocalCase{9999, kIntegerLocal, 0, "IntegerA"},
                                         LocalCase{10000, kBooleanLocal, 0, "BooleanA"},
                                         LocalCase{10011, kBooleanLocal, 11, "BooleanL"},
                                         LocalCase{10012, kIntegerLocal, 0, "IntegerA"},
                                         LocalCase{20000, kCharacterLocal, 0, "CharacterA"},
                                         LocalCase{20003, kCharacterLocal, 3, "CharacterD"},
                                         LocalCase{20004, kIntegerLocal, 0, "IntegerA"},
                                         LocalCase{0xFFFFFFFF, kIntegerLocal, 0, "IntegerA"}));

TEST(LocalVariableTest, TypeTablesAndEncodingOfEachType) {
    const struct {
        uint32_t fType;
        uint32_t fCount;
        const char* fName;
        uint32_t fCodeOfIndex2;
    } types[] = {{kIntegerLocal, 8, "Integer", 2},
                 {kBooleanLocal, 12, "Boolean", 10002},
                 {kCharacterLocal, 4, "Character", 20002},
                 {3, 0, "", 0},
                 {0xFFFFFFFF, 0, "", 0}};
    // Index 2 exists in each of the three types, so the code is the type's base plus 2. An unknown
    // type has no locals and an empty name, and encodes as 0 whatever its index.
    for (const auto& t : types) {
        EXPECT_EQ(LocalVariableCount(t.fType), t.fCount) << t.fType;
        EXPECT_STREQ(LocalTypeName(t.fType).Text(), t.fName);
        EXPECT_EQ(LocalVariable(t.fType, 2).Encode(), t.fCodeOfIndex2) << t.fType;
    }
    EXPECT_EQ(LocalVariable(), LocalVariable(kIntegerLocal, 0));
    EXPECT_FALSE(LocalVariable(kBooleanLocal, 1) == LocalVariable(kIntegerLocal, 1));
}

struct LocalValueCase {
    uint32_t fCode;
    int32_t fWritten;
    int32_t fRead;
};

class LocalValueTest : public testing::TestWithParam<LocalValueCase> {};

// Each local keeps its own value in the running trigger, shaped by its type;
// without a trigger nothing is read or written.
TEST_P(LocalValueTest, WritesIntoTheTriggerShapedByType) {
    const LocalValueCase& c = GetParam();
    KVTrigger trigger;
    // The locals are cleared first because the sweep below expects every other local to read 0.
    trigger.ResetLocals();
    const LocalVariable local = LocalVariable::FromData(c.fCode);
    local.SetValue(c.fWritten, &trigger);
    EXPECT_EQ(local.GetValue(&trigger), c.fRead);
    EXPECT_EQ(local.GetValue(nullptr), 0);
    local.SetValue(c.fWritten, nullptr);

    // Walks all 24 locals, 8 Integer, 12 Boolean and 4 Character, so a write that lands in a
    // neighbour or in another type's array is found. The loop relies on the type constants being
    // consecutive.
    for (uint32_t type = kIntegerLocal; type <= kCharacterLocal; ++type) {
        for (uint32_t index = 0; index < LocalVariableCount(type); ++index) {
            const LocalVariable other(type, index);
            if (other == local) continue;
            EXPECT_EQ(other.GetValue(&trigger), 0) << other.GetName().Text();
        }
    }
    trigger.ResetLocals();
    EXPECT_EQ(local.GetValue(&trigger), 0);
}

// Integers keep all 32 bits, and Booleans turn any nonzero value into 1. Characters keep the low
// byte as a signed number: 300 is 256 + 44 and reads 44, while 200 reads 200 - 256 = -56.
INSTANTIATE_TEST_SUITE_P(Values, LocalValueTest,
                         testing::Values(LocalValueCase{0, -70000, -70000}, LocalValueCase{7, INT32_MIN, INT32_MIN},
                                         LocalValueCase{10000, 7, 1}, LocalValueCase{10011, -1, 1},
                                         LocalValueCase{10005, 0, 0}, LocalValueCase{20000, 300, 44},
                                         LocalValueCase{20003, 0xFF, -1}, LocalValueCase{20001, 200, -56}));

// A type that is none of the three reads 0 and leaves every local alone.
TEST(LocalVariableTest, UnknownTypeTouchesNothing) {
    KVTrigger trigger;
    trigger.SetIntegerLocal(2, 5);
    // Index 2 is valid in all three arrays, so if type 3 fell back to one of them, the write of 9
    // would change one of the values checked below.
    const LocalVariable stray(3, 2);
    stray.SetValue(9, &trigger);
    EXPECT_EQ(stray.GetValue(&trigger), 0);
    EXPECT_EQ(trigger.GetIntegerLocal(2), 5);
    EXPECT_EQ(trigger.GetBooleanLocal(2), 0);
    EXPECT_EQ(trigger.GetCharacterLocal(2), 0);
}

// The locals order as signed numbers: a negative one sorts before every
// positive one.
TEST(TriggerLocalArraysTest, SortAsSignedValues) {
    KVTrigger trigger;
    trigger.ResetLocals();
    // Compared as unsigned bytes, -128 and -1 would be 0x80 and 0xFF and sort after 0x7F, so this
    // mix tells the two orders apart.
    const int8_t characters[] = {0x7F, -128, 1, -1};
    for (uint32_t i = 0; i < 4; ++i) trigger.SetCharacterLocal(i, characters[i]);
    trigger.fCharacterLocals.Sort(false);
    const int32_t sortedCharacters[] = {-128, -1, 1, 0x7F};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(trigger.GetCharacterLocal(i), sortedCharacters[i]) << i;
    EXPECT_TRUE(trigger.fCharacterLocals.IsSorted(false));

    trigger.SetIntegerLocal(0, INT32_MAX);
    trigger.SetIntegerLocal(1, -2);
    // Passing true sorts downwards. The six untouched locals are 0, so -2 ends up last, at index
    // 7; read as unsigned it would be 0xFFFFFFFE and come first.
    trigger.fIntegerLocals.Sort(true);
    EXPECT_EQ(trigger.GetIntegerLocal(0), INT32_MAX);
    EXPECT_EQ(trigger.GetIntegerLocal(7), -2);
}

}  // namespace
