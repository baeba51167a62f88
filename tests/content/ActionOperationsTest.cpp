// The action record's operations: the setters' bytes as the file holds them,
// changes of kind and of the condition flag, records of the wrong size, the
// callout's name and arguments, the condition test and the statement.
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/KVAction.h"
#include "content/KVAssetRefList.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "content/ReferenceMaintenance.h"
#include "tests/content/StoredRecordSupport.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// Returns a copy of the record in machine order, so a test can compare it with the bytes after a
// later change. An empty record returns before its data pointer is asked for. The const_cast is
// needed because GetDataPtr is called on a const action's record; the bytes are only read.
std::vector<uint8_t> BytesOf(const KVAction& action) {
    const uint32_t size = action.fRecord.GetSize();
    if (size == 0) return {};
    const auto* bytes = static_cast<const uint8_t*>(const_cast<EmbeddedBlob&>(action.fRecord).GetDataPtr());
    return {bytes, bytes + size};
}

// Replaces the record without going through the setters. The kind stays as it is and the size is
// not matched to it, which is how the tests build records that are too short or too long.
void SetBytes(KVAction& action, const std::vector<uint8_t>& bytes) {
    action.fRecord.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Machine-order record bytes, field by field.
class Record {
public:
    Record& U32(uint32_t value) { return Put(&value, 4); }
    Record& U16(uint16_t value) { return Put(&value, 2); }
    Record& U8(uint8_t value) { return Put(&value, 1); }
    Record& Zeros(size_t count) {
        fBytes.insert(fBytes.end(), count, 0);
        return *this;
    }
    // text in a field of width bytes, the rest NUL.
    Record& Text(const char* text, size_t width) {
        // Longer text is cut at width and then has no NUL: \"ABCDEFGHIJKLMNOP\" in 15 bytes ends
        // with O. Shorter text is padded, so the field is width bytes long in either case.
        const size_t length = std::strlen(text);
        for (size_t i = 0; i < width; ++i) fBytes.push_back(i < length ? static_cast<uint8_t>(text[i]) : 0);
        return *this;
    }
    // Lets a chain of calls stand directly where a byte vector is expected, as in the damaged
    // records below.
    operator std::vector<uint8_t>() const { return fBytes; }  // NOLINT: a record is its bytes

private:
    // Appends the value as it lies in memory. On a little-endian machine U32(7) adds 07 00 00 00,
    // while the file patterns further down are written big-endian.
    Record& Put(const void* value, size_t width) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        fBytes.insert(fBytes.end(), bytes, bytes + width);
        return *this;
    }
    std::vector<uint8_t> fBytes;
};

// These helpers pair a number with its operand kind. The same number means different things by
// kind: Int(5) is the value 5, whereas Var(5) names the variable with id 5.
Operand Int(int32_t value) { return Operand(value, Operand::kInteger); }
Operand Var(int32_t id) { return Operand(id, Operand::kVariable); }
Operand Local(int32_t code) { return Operand(code, Operand::kLocal); }
Operand Event(int32_t index) { return Operand(index, Operand::kEventParam); }
Operand List(int32_t id) { return Operand(id, Operand::kAssetList); }

// --- The setters' records, as the file holds them.

struct SetterCase {
    // fFill runs on a new action, fKind is the kind byte expected in the file with the condition
    // flag included, and fFile is the record in file order as hex. fCheck uses the getters on the
    // action read back.
    const char* fName;
    std::function<void(KVAction&)> fFill;
    uint8_t fKind;
    const char* fFile;
    std::function<void(KVAction&)> fCheck;  // on the action read back
};

class ActionSetterBytesTest : public StoredRecordFixture, public testing::WithParamInterface<SetterCase> {};

// Stores an action, looks at the raw file bytes and then loads it again. Comparing the reloaded
// record with the bytes taken before storing shows that the swap to file order is undone on
// reading, field by field; a field swapped with the wrong width would differ on one side or the
// other.
TEST_P(ActionSetterBytesTest, SettersLayTheFieldsTheFileKeepsBigEndian) {
    static_assert(std::endian::native == std::endian::little, "the cases are written for a little-endian machine");
    const SetterCase& c = GetParam();
    // Taken while the action is still in memory, because the store hands back file data and not
    // the action.
    std::vector<uint8_t> memory;
    const Stored stored = Store<KVAction>([&](KVAction& action) {
        c.fFill(action);
        memory = BytesOf(action);
    });
    const std::vector<uint8_t> fields = stored.Fields();
    // The action's own fields are two 32-bit values that locate the record in the file, followed
    // by the kind at byte 8. The record itself lies elsewhere and is fetched through those two
    // values.
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields[8], c.fKind);
    const std::vector<uint8_t> file = stored.At(GetU32(fields, 0), GetU32(fields, 4));
    EXPECT_TRUE(MatchesHex(file, c.fFile)) << HexOf(file);
    Reread<KVAction>(stored.fId, [&](KVAction& action) {
        EXPECT_EQ(BytesOf(action), memory);
        c.fCheck(action);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionSetterBytesTest,
    testing::Values(
        SetterCase{"Statement",
                   [](KVAction& a) {
                       // A statement takes 11 bytes: both values come first, then both operand
                       // kinds, then the operator. The kind is 0 for a variable and 2 for an
                       // integer, so the tail reads 00 02 03. The right value -2 is stored as
                       // FFFFFFFE.
                       a.SetStatementLeft(Var(0x0102));
                       a.SetStatementOperator(3);
                       a.SetStatementRight(Int(-2));
                   },
                   0x00, "00000102 FFFFFFFE 00 02 03",
                   [](KVAction& a) {
                       EXPECT_EQ(a.GetStatementLeft(), Var(0x0102));
                       EXPECT_EQ(a.GetStatementRight(), Int(-2));
                       EXPECT_EQ(a.GetStatementOperator(), 3);
                   }},
        // The condition leads; the statement's right side was never set.
        SetterCase{"ConditionThenStatement",
                   [](KVAction& a) {
                       // The condition takes 12 bytes: two values, two kinds, the operator and one
                       // byte left at zero. The statement follows at byte 12, where 10002 appears
                       // as 00002712 with local kind 1. The kind byte is 0x80 because the
                       // condition flag is added to statement kind 0.
                       a.SetConditionLeft(Var(5));
                       a.SetConditionOperator(2);
                       a.SetConditionRight(Int(-2));
                       a.SetStatementLeft(Local(10002));
                       a.SetStatementOperator(1);
                   },
                   0x80, "00000005 FFFFFFFE 00 02 02 00 00002712 00000000 01 00 01",
                   [](KVAction& a) {
                       EXPECT_TRUE(a.HasCondition());
                       EXPECT_EQ(a.GetConditionLeft(), Var(5));
                       EXPECT_EQ(a.GetConditionRight(), Int(-2));
                       EXPECT_EQ(a.GetConditionOperator(), 2);
                       EXPECT_EQ(a.GetStatementLeft(), Local(10002));
                   }},
        SetterCase{"Asset",
                   [](KVAction& a) {
                       // The list id fills four bytes and the verb the fifth. The second argument
                       // picks the kind: false gives a plain asset action, true a positioned one.
                       a.SetAssetList(List(17), false);
                       a.SetAssetVerb(2);
                   },
                   0x01, "00000011 02",
                   [](KVAction& a) {
                       EXPECT_EQ(a.GetAssetOperand(), List(17));
                       EXPECT_EQ(a.GetAssetVerb(), 2);
                   }},
        SetterCase{"Timer",
                   [](KVAction& a) {
                       // The first timer setter also turns the new action into a timer. 1500 is
                       // 0x5DC, and the last byte 81 joins the periodic bit 0x80 with verb 1. The
                       // verb is set after the periodic flag on purpose: it must leave that bit
                       // standing.
                       a.SetTimerId(2);
                       a.SetTimerDuration(Milliseconds(1500));
                       a.SetTimerPeriodic(true);
                       a.SetTimerVerb(1);
                   },
                   0x02, "000005DC 02 81",
                   [](KVAction& a) {
                       EXPECT_EQ(a.GetTimerDuration().Value(), 1500u);
                       EXPECT_EQ(a.GetTimerId(), 2);
                       EXPECT_EQ(a.GetTimerVerb(), 1);
                       EXPECT_TRUE(a.IsTimerPeriodic());
                   }},
        SetterCase{"Enable",
                   [](KVAction& a) {
                       // The record has 9 bytes: the record id, four bytes that no setter here
                       // fills and that stay zero, and the enable flag.
                       a.SetEnable(true);
                       a.SetEnableRecordId(0x1234);
                   },
                   0x03, "00001234 00000000 01",
                   [](KVAction& a) {
                       EXPECT_EQ(a.GetEnableRecordId(), 0x1234);
                       EXPECT_TRUE(a.IsEnable());
                   }},
        SetterCase{"SetView",
                   [](KVAction& a) {
                       // Four 32-bit ids in a row make 16 bytes, each swapped on its own when it
                       // goes to the file.
                       a.SetViewId(1);
                       a.SetNodeId(2);
                       a.SetLocationId(3);
                       a.SetViewPointId(0x01000004);
                   },
                   0x04, "00000001 00000002 00000003 01000004",
                   [](KVAction& a) {
                       EXPECT_EQ(a.GetViewId(), 1);
                       EXPECT_EQ(a.GetNodeId(), 2);
                       EXPECT_EQ(a.GetLocationId(), 3);
                       EXPECT_EQ(a.GetViewPointId(), 0x01000004);
                   }},
        SetterCase{"Interface",
                   [](KVAction& a) {
                       // 84328 is 0x14968, so a missing or wrong swap would be visible in the
                       // pattern.
                       a.SetInterfaceLayoutId(84328);
                       a.SetInterfaceVerb(1);
                   },
                   0x05, "00014968 01",
                   [](KVAction& a) {
                       EXPECT_EQ(a.GetInterfaceLayoutId(), 84328);
                       EXPECT_EQ(a.GetInterfaceVerb(), 1);
                   }},
        SetterCase{"Callout",
                   [](KVAction& a) {
                       // The name loses its space and fills a 15-byte field, followed by the
                       // count. The argument values stand together, then their kinds: 11223344
                       // 00000041 and then 02 03. With n arguments the record is 16 + 5n bytes
                       // long, here 26.
                       a.SetFunctionName("Play Sound");
                       a.SetArgumentCount(2);
                       a.SetArgument(0, Int(0x11223344));
                       a.SetArgument(1, Operand(0x41, Operand::kCharacter));
                   },
                   0x06, "506C6179 536F756E 64000000 000000 02 11223344 00000041 02 03",
                   [](KVAction& a) {
                       EXPECT_STREQ(a.GetFunctionName().Text(), "PlaySound");
                       EXPECT_EQ(a.GetArgumentCount(), 2);
                       EXPECT_EQ(a.GetArgument(0), Int(0x11223344));
                       EXPECT_EQ(a.GetArgument(1), Operand(0x41, Operand::kCharacter));
                       // Index 2 lies beyond the two arguments and reads as a default operand.
                       EXPECT_EQ(a.GetArgument(2), Operand());
                   }},
        SetterCase{"PositionedAsset",
                   [](KVAction& a) {
                       // The first five bytes match a plain asset action. A zero byte then aligns
                       // the position, whose coordinates are 16 bits each: -3 is FFFD and 40 is
                       // 0028.
                       a.SetAssetList(List(17), true);
                       a.SetAssetVerb(1);
                       a.SetPosition(Point(-3, 40));
                   },
                   0x07, "00000011 01 00 FFFD 0028",
                   [](KVAction& a) {
                       EXPECT_EQ(a.GetPosition().x, -3);
                       EXPECT_EQ(a.GetPosition().y, 40);
                       EXPECT_EQ(a.GetAssetOperand(), List(17));
                   }}),
    [](const testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.fName); });

// --- Records of the wrong size: whatever does not fit reads as its default
// and is not written.

struct DamagedCase {
    // fKind is written to the action directly and fBytes becomes its record, whatever size that
    // kind would need.
    const char* fName;
    uint8_t fKind;
    std::vector<uint8_t> fBytes;
    std::function<void(KVAction&)> fCheck;  // reads, then setters that must write nothing
};

class ActionDamagedRecordTest : public testing::TestWithParam<DamagedCase> {};

// The kind is compared at the end as well as the bytes. A setter that finds no room must not
// rebuild the record or switch the action to its own kind.
TEST_P(ActionDamagedRecordTest, ReadsOnlyWhatFitsAndWritesNothingPastTheEnd) {
    const DamagedCase& c = GetParam();
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->fKind = c.fKind;
    SetBytes(*action.Get(), c.fBytes);
    c.fCheck(*action.Get());
    EXPECT_EQ(action->fKind, c.fKind);
    EXPECT_EQ(BytesOf(*action.Get()), c.fBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ActionDamagedRecordTest,
    testing::Values(
        DamagedCase{"EmptyRecordGivesDefaults", KVAction::kStatement, {},
                    [](KVAction& a) {
                        EXPECT_EQ(a.GetStatementOperator(), 0);
                        EXPECT_EQ(a.GetStatementLeft(), Operand());
                        // The asset verb is the one default here that is not zero.
                        EXPECT_EQ(a.GetAssetVerb(), 1);
                        EXPECT_EQ(a.GetInterfaceVerb(), 0);
                        EXPECT_EQ(a.GetInterfaceLayoutId(), 0);
                        EXPECT_STREQ(a.GetFunctionName().Text(), "");
                        EXPECT_EQ(a.GetPosition().x, 0);
                        EXPECT_EQ(a.GetTimerDuration().Value(), 0u);
                        // The action is a statement with an empty record, so an asset setter has
                        // nothing to write to and must leave both kind and bytes alone.
                        a.SetAssetVerb(3);
                    }},
        DamagedCase{"SetViewCutAfterTheView", KVAction::kSetView, Record().U32(7).U8(1),
                    [](KVAction& a) {
                        // The record has 5 bytes. The view id uses bytes 0 to 3, but the node id
                        // needs bytes 4 to 7 and finds only one of them. It reads as 0 and not as
                        // a number made from the partial bytes.
                        EXPECT_EQ(a.GetViewId(), 7);
                        EXPECT_EQ(a.GetNodeId(), 0);
                        EXPECT_EQ(a.GetViewPointId(), 0);
                        a.SetViewPointId(9);
                        a.SetNodeId(9);
                    }},
        DamagedCase{"ArgumentCountPastTheRecordReadsZero", KVAction::kCallout, Record().Text("Go", 15).U8(200),
                    [](KVAction& a) {
                        // A count of 200 would need 16 + 5 * 200 = 1016 bytes, but the record has
                        // 16. The count is checked against the record size and reads 0, so a loop
                        // over the arguments does not run past the end.
                        EXPECT_EQ(a.GetArgumentCount(), 0);
                        EXPECT_EQ(a.GetArgument(0), Operand());
                        EXPECT_STREQ(a.GetFunctionName().Text(), "Go");
                        a.SetArgument(0, Int(5));
                    }},
        DamagedCase{"NameWithoutNulEndsWithItsField", KVAction::kCallout,
                    Record().Text("ABCDEFGHIJKLMNOP", 15).U8(0),
                    [](KVAction& a) { EXPECT_STREQ(a.GetFunctionName().Text(), "ABCDEFGHIJKLMNO"); }},
        DamagedCase{"NameCutByTheRecordEnd", KVAction::kCallout, Record().Text("Hello!", 6),
                    [](KVAction& a) {
                        EXPECT_STREQ(a.GetFunctionName().Text(), "Hello!");
                        EXPECT_EQ(a.GetArgumentCount(), 0);
                        // The name field is incomplete, so even a name of one letter is not
                        // written.
                        a.SetFunctionName("X");
                    }},
        // The condition's right kind (byte 9) and the timer behind it lie
        // past the end.
        DamagedCase{"ConditionCutInsideTheRightSide", KVAction::kTimer | KVAction::kConditionFlag,
                    Record().U32(5).U32(6).U8(2),
                    [](KVAction& a) {
                        // The left side fits completely: its value is in bytes 0 to 3 and its
                        // kind, 2 for integer, is in byte 8. The right value 6 is present too, but
                        // without its kind the whole operand reads as default.
                        EXPECT_EQ(a.GetConditionLeft(), Operand(5, Operand::kInteger));
                        EXPECT_EQ(a.GetConditionRight(), Operand());
                        EXPECT_EQ(a.GetConditionOperator(), 0);
                        EXPECT_EQ(a.GetTimerId(), 0);
                        // A condition that is flagged but cut short does not pass, whereas an
                        // action without the flag does.
                        EXPECT_FALSE(a.TestCondition(nullptr));
                        a.SetConditionOperator(1);
                        a.SetTimerId(3);
                    }},
        DamagedCase{"PositionPastTheEnd", KVAction::kPositionedAsset, Record().U32(17).U8(3).U8(0).U16(5),
                    [](KVAction& a) {
                        EXPECT_EQ(a.GetAssetOperand(), List(17));
                        EXPECT_EQ(a.GetAssetVerb(), 3);
                        // The record ends after x, at byte 8. The point is read as a whole or not
                        // at all, so x gives 0 although its two bytes hold 5.
                        EXPECT_EQ(a.GetPosition().x, 0);
                        EXPECT_EQ(a.GetPosition().y, 0);
                        a.SetPosition(Point(1, 2));
                    }},
        DamagedCase{"OversizedRecordReadsItsFields", KVAction::kTimer,
                    Record().U32(1500).U8(4).U8(0x81).Zeros(10),
                    [](KVAction& a) {
                        // A timer needs 6 bytes and this record has 16. The fields are read from
                        // the front, and the surplus is neither an error nor trimmed.
                        EXPECT_EQ(a.GetTimerDuration().Value(), 1500u);
                        EXPECT_EQ(a.GetTimerId(), 4);
                        EXPECT_EQ(a.GetTimerVerb(), 1);
                        EXPECT_TRUE(a.IsTimerPeriodic());
                    }}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.fName); });

// --- Kind and condition changes.

struct EmptyKindCase {
    uint8_t fKind;
    bool fCondition;
};

class ActionEmptyKindTest : public testing::TestWithParam<EmptyKindCase> {};

// An empty record becomes a zero-filled one of the kind's size; set again,
// the same kind keeps what was written since.
TEST_P(ActionEmptyKindTest, EmptyRecordGetsZerosAndTheSameKindKeepsTheRecord) {
    const EmptyKindCase& c = GetParam();
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    // The flag is set directly while the record is still empty, so SetKind has to make room for
    // the condition itself.
    if (c.fCondition) action->fKind = KVAction::kConditionFlag;
    action->SetKind(c.fKind);
    EXPECT_EQ(action->GetActionKind(), c.fKind);
    EXPECT_EQ(action->HasCondition(), c.fCondition);
    // The size is asked for with no arguments. A timer with a condition, for example, takes 12 + 6
    // = 18 bytes, all zero.
    const uint32_t size = KVAction::RecordSize(c.fKind, c.fCondition, 0);
    EXPECT_EQ(BytesOf(*action.Get()), std::vector<uint8_t>(size, 0));
    // A kind without a record has no last byte to mark, and back() on an empty vector would be
    // undefined.
    if (size == 0) return;
    std::vector<uint8_t> marked = BytesOf(*action.Get());
    // The last byte is marked because a rebuilt or resized record would lose it first.
    marked.back() = 0x5A;
    SetBytes(*action.Get(), marked);
    action->SetKind(c.fKind);
    EXPECT_EQ(BytesOf(*action.Get()), marked);
}

// The values 0 to 7 are the kinds set up in the cases above; 9 lies outside them, yet it must
// still be kept as the kind, together with the condition flag.
INSTANTIATE_TEST_SUITE_P(Kinds, ActionEmptyKindTest,
                         testing::Values(EmptyKindCase{0, false}, EmptyKindCase{1, false}, EmptyKindCase{2, true},
                                         EmptyKindCase{3, false}, EmptyKindCase{4, false}, EmptyKindCase{5, true},
                                         EmptyKindCase{6, false}, EmptyKindCase{7, false}, EmptyKindCase{9, true}));

// Reference maintenance that records what it is asked to delete and does it:
// the owner's list id becomes 0 and the list leaves its store.
class RecordingMaintenance : public ReferenceMaintenance {
public:
    // The pointers are kept to be compared with the expected objects, not to be followed later.
    struct Call {
        GameDatabase* fDatabase;
        int32_t fListId;
        KVAction* fOwner;
    };

    // Notes the call first, because it needs the list's id before the list leaves the store. Each
    // pointer may be null, and then the step that needs it is skipped. The return value is
    // whatever the test chose in fAnswer and says nothing about whether a list was removed.
    bool DeleteOwnedAssetList(GameDatabase* database, KVAssetRefList* list, KVAction* owner) override {
        fCalls.push_back({database, list != nullptr ? list->fID : 0, owner});
        if (owner != nullptr) {
            // The second argument repeats the owner's current kind. A fixed value would turn a
            // positioned action into a plain one, or the other way round, in the middle of its own
            // change of kind.
            owner->SetAssetList(List(0), owner->GetActionKind() == KVAction::kPositionedAsset);
        }
        if (list != nullptr && fStore != nullptr) fStore->RemoveObject(list, true);
        return fAnswer;
    }

    std::vector<Call> fCalls;
    // Must point to the store that holds the lists. While it is null, calls are recorded but no
    // list is removed.
    CNeoObjectStore* fStore = nullptr;
    bool fAnswer = true;
};

class ActionStoreTest : public WorldFixture {
protected:
    // Installs the recorder for the length of one test and keeps the one it replaces. The state is
    // opened for reading and writing so that changes can be stored.
    ActionStoreTest() : fPrevious(InstallReferenceMaintenance(&fMaintenance)) {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fMaintenance.fStore = &Content();
    }
    // Puts the earlier maintenance back while fMaintenance still exists, so the installed pointer
    // does not outlive its object.
    ~ActionStoreTest() override { InstallReferenceMaintenance(fPrevious); }

    // A stored asset action on a stored list.
    ObjectRef<KVAction> StoredAssetAction(bool positioned, uint8_t verb) {
        // The list is added first because the action stores its id, which the store has to have
        // given out by then. SetAssetList comes before the verb, since it decides between the
        // plain and the positioned kind.
        fList = Add(new KVAssetRefList());
        ObjectRef<KVAction> action = Add(new KVAction());
        action->SetAssetList(List(fList->fID), positioned);
        action->SetAssetVerb(verb);
        return action;
    }
    // Asks the store by id. fList keeps its own reference, so the id can still be read after the
    // list has left the store; fList must not be null.
    bool ListExists() { return !Find<KVAssetRefList>(fList->fID).IsNull(); }

    RecordingMaintenance fMaintenance;
    // Declared after fMaintenance because its initializer installs that object, and members are
    // built in the order of their declaration.
    ReferenceMaintenance* fPrevious;
    ObjectRef<KVAssetRefList> fList;
};

// A setter that changes a field in place still gets its bytes written.
TEST_F(ActionStoreTest, FieldChangedInPlaceReachesTheFile) {
    ObjectRef<KVAction> action = Add(new KVAction());
    action->SetTimerId(2);
    action->SetTimerDuration(Milliseconds(1500));
    const int32_t id = action->fID;
    // The reference is dropped before the reopen, so the lookup afterwards has to read the action
    // from the file.
    action = ObjectRef<KVAction>();
    Reopen();
    // The timer kind and record size stay the same here, so nothing but the setter itself can mark
    // the action as changed.
    Find<KVAction>(id)->SetTimerId(7);
    Reopen();
    ObjectRef<KVAction> back = Find<KVAction>(id);
    ASSERT_FALSE(back.IsNull());
    EXPECT_EQ(back->GetTimerId(), 7);
    EXPECT_EQ(back->GetTimerDuration().Value(), 1500u);
}

// Every setter marks a stored action changed: the value it sets survives a
// commit and a reopen. The action is stored as fFill leaves it, then read back
// clean and changed by fChange alone.
struct StoredSetterCase {
    // fFill sets the starting state, fChange makes the single change under test, and fCheck looks
    // at the result after the last reopen.
    const char* fName;
    std::function<void(KVAction&)> fFill;
    std::function<void(KVAction&)> fChange;
    std::function<void(KVAction&)> fCheck;
};

class ActionStoredSetterTest : public ActionStoreTest, public testing::WithParamInterface<StoredSetterCase> {};

// There are two reopens. The first gives an action without pending changes, so the second can only
// bring back fChange's value if that setter marked the action itself. With a single reopen, the
// changes pending from fFill would carry the value along and hide a setter that marks nothing.
TEST_P(ActionStoredSetterTest, TheValueSetReachesTheFile) {
    const StoredSetterCase& c = GetParam();
    ObjectRef<KVAction> action = Add(new KVAction());
    c.fFill(*action.Get());
    const int32_t id = action->fID;
    action = ObjectRef<KVAction>();
    Reopen();
    ObjectRef<KVAction> stored = Find<KVAction>(id);
    ASSERT_FALSE(stored.IsNull());
    c.fChange(*stored.Get());
    // Released before the reopen for the same reason as above: the check must not see the object
    // that was changed in memory.
    stored = ObjectRef<KVAction>();
    Reopen();
    ObjectRef<KVAction> back = Find<KVAction>(id);
    ASSERT_FALSE(back.IsNull());
    c.fCheck(*back.Get());
}

// These helpers bring an action to a kind by setting one of its fields. Their values differ from
// those the cases set later, such as timer id 1 against 7, so a lost change cannot look like a
// stored one.
void AStatement(KVAction& a) { a.SetStatementOperator(1); }
void ATimer(KVAction& a) { a.SetTimerId(1); }
void AnEnable(KVAction& a) { a.SetEnableRecordId(5); }
void AView(KVAction& a) { a.SetViewId(9); }
void AnInterface(KVAction& a) { a.SetInterfaceLayoutId(9); }
void ACallout(KVAction& a) {
    a.SetFunctionName("Go");
    a.SetArgumentCount(1);
}

// A new setter needs a row here whose change differs both from the starting state and from the
// default the getter gives; otherwise the row passes without anything having been written.
INSTANTIATE_TEST_SUITE_P(
    Setters, ActionStoredSetterTest,
    testing::Values(
        StoredSetterCase{"Kind", AStatement, [](KVAction& a) { a.SetKind(KVAction::kTimer); },
                         [](KVAction& a) { EXPECT_EQ(a.GetActionKind(), KVAction::kTimer); }},
        StoredSetterCase{"HasCondition", ATimer, [](KVAction& a) { a.SetHasCondition(true); },
                         [](KVAction& a) {
                             EXPECT_TRUE(a.HasCondition());
                             // The new condition moves the timer part 12 bytes back, and its id
                             // must still be found there.
                             EXPECT_EQ(a.GetTimerId(), 1);
                         }},
        StoredSetterCase{"ConditionLeft", ATimer, [](KVAction& a) { a.SetConditionLeft(Var(5)); },
                         [](KVAction& a) { EXPECT_EQ(a.GetConditionLeft(), Var(5)); }},
        StoredSetterCase{"ConditionRight", ATimer, [](KVAction& a) { a.SetConditionRight(Int(-2)); },
                         [](KVAction& a) { EXPECT_EQ(a.GetConditionRight(), Int(-2)); }},
        StoredSetterCase{"ConditionOperator", ATimer, [](KVAction& a) { a.SetConditionOperator(3); },
                         [](KVAction& a) { EXPECT_EQ(a.GetConditionOperator(), 3); }},
        StoredSetterCase{"StatementLeft", AStatement, [](KVAction& a) { a.SetStatementLeft(Local(2)); },
                         [](KVAction& a) { EXPECT_EQ(a.GetStatementLeft(), Local(2)); }},
        StoredSetterCase{"StatementRight", AStatement, [](KVAction& a) { a.SetStatementRight(Int(77)); },
                         [](KVAction& a) { EXPECT_EQ(a.GetStatementRight(), Int(77)); }},
        StoredSetterCase{"StatementOperator", AStatement, [](KVAction& a) { a.SetStatementOperator(7); },
                         [](KVAction& a) { EXPECT_EQ(a.GetStatementOperator(), 7); }},
        StoredSetterCase{"AssetList", [](KVAction& a) { a.SetAssetList(List(17), false); },
                         [](KVAction& a) { a.SetAssetList(List(18), false); },
                         [](KVAction& a) { EXPECT_EQ(a.GetAssetOperand(), List(18)); }},
        StoredSetterCase{"AssetVerb", [](KVAction& a) { a.SetAssetList(List(17), false); },
                         [](KVAction& a) { a.SetAssetVerb(3); },
                         [](KVAction& a) { EXPECT_EQ(a.GetAssetVerb(), 3); }},
        StoredSetterCase{"Position", [](KVAction& a) { a.SetAssetList(List(17), true); },
                         [](KVAction& a) { a.SetPosition(Point(-3, 40)); },
                         [](KVAction& a) {
                             EXPECT_EQ(a.GetPosition().x, -3);
                             EXPECT_EQ(a.GetPosition().y, 40);
                         }},
        StoredSetterCase{"TimerDuration", ATimer, [](KVAction& a) { a.SetTimerDuration(Milliseconds(1500)); },
                         [](KVAction& a) { EXPECT_EQ(a.GetTimerDuration().Value(), 1500u); }},
        StoredSetterCase{"TimerId", ATimer, [](KVAction& a) { a.SetTimerId(7); },
                         [](KVAction& a) { EXPECT_EQ(a.GetTimerId(), 7); }},
        StoredSetterCase{"TimerVerb", ATimer, [](KVAction& a) { a.SetTimerVerb(2); },
                         [](KVAction& a) { EXPECT_EQ(a.GetTimerVerb(), 2); }},
        StoredSetterCase{"TimerPeriodicOn", ATimer, [](KVAction& a) { a.SetTimerPeriodic(true); },
                         [](KVAction& a) { EXPECT_TRUE(a.IsTimerPeriodic()); }},
        StoredSetterCase{"TimerPeriodicOff",
                         [](KVAction& a) {
                             // Both halves of the shared byte are set first, giving 0x81. Turning
                             // periodic off must leave 0x01, the verb alone.
                             a.SetTimerVerb(1);
                             a.SetTimerPeriodic(true);
                         },
                         [](KVAction& a) { a.SetTimerPeriodic(false); },
                         [](KVAction& a) {
                             EXPECT_FALSE(a.IsTimerPeriodic());
                             EXPECT_EQ(a.GetTimerVerb(), 1);
                         }},
        StoredSetterCase{"EnableRecordId", AnEnable, [](KVAction& a) { a.SetEnableRecordId(0x1234); },
                         [](KVAction& a) { EXPECT_EQ(a.GetEnableRecordId(), 0x1234); }},
        StoredSetterCase{"EnableOn", AnEnable, [](KVAction& a) { a.SetEnable(true); },
                         [](KVAction& a) { EXPECT_TRUE(a.IsEnable()); }},
        StoredSetterCase{"EnableOff",
                         [](KVAction& a) {
                             AnEnable(a);
                             // The flag has to be on in the file first, since a record that was
                             // never enabled would read false anyway.
                             a.SetEnable(true);
                         },
                         [](KVAction& a) { a.SetEnable(false); }, [](KVAction& a) { EXPECT_FALSE(a.IsEnable()); }},
        StoredSetterCase{"ViewId", AView, [](KVAction& a) { a.SetViewId(11); },
                         [](KVAction& a) { EXPECT_EQ(a.GetViewId(), 11); }},
        StoredSetterCase{"NodeId", AView, [](KVAction& a) { a.SetNodeId(12); },
                         [](KVAction& a) { EXPECT_EQ(a.GetNodeId(), 12); }},
        StoredSetterCase{"LocationId", AView, [](KVAction& a) { a.SetLocationId(13); },
                         [](KVAction& a) { EXPECT_EQ(a.GetLocationId(), 13); }},
        StoredSetterCase{"ViewPointId", AView, [](KVAction& a) { a.SetViewPointId(0x01000004); },
                         [](KVAction& a) { EXPECT_EQ(a.GetViewPointId(), 0x01000004); }},
        StoredSetterCase{"InterfaceLayoutId", AnInterface, [](KVAction& a) { a.SetInterfaceLayoutId(84328); },
                         [](KVAction& a) {
                             // 84328 is 0x00014968. This row looks at the record's bytes in file
                             // order instead of using the getter.
                             EXPECT_TRUE(MatchesHex(a.RecordInFileOrder(), "00014968 .."))
                                 << HexOf(a.RecordInFileOrder());
                         }},
        StoredSetterCase{"InterfaceVerb", AnInterface, [](KVAction& a) { a.SetInterfaceVerb(1); },
                         [](KVAction& a) { EXPECT_EQ(a.GetInterfaceVerb(), 1); }},
        StoredSetterCase{"FunctionName", ACallout, [](KVAction& a) { a.SetFunctionName("Beep"); },
                         [](KVAction& a) { EXPECT_STREQ(a.GetFunctionName().Text(), "Beep"); }},
        StoredSetterCase{"ArgumentCount", ACallout, [](KVAction& a) { a.SetArgumentCount(3); },
                         [](KVAction& a) { EXPECT_EQ(a.GetArgumentCount(), 3); }},
        StoredSetterCase{"Argument", ACallout, [](KVAction& a) { a.SetArgument(0, Int(0x11223344)); },
                         [](KVAction& a) { EXPECT_EQ(a.GetArgument(0), Int(0x11223344)); }}),
    [](const testing::TestParamInfo<StoredSetterCase>& info) { return std::string(info.param.fName); });

// The list id and the verb lie at the same offsets in both kinds, so growing from 5 to 10 bytes
// keeps them and the new bytes give position 0, 0. The action still names the list, hence no call
// to maintenance.
TEST_F(ActionStoreTest, AssetToPositionedKeepsListAndVerb) {
    ObjectRef<KVAction> action = StoredAssetAction(false, 2);
    action->SetKind(KVAction::kPositionedAsset);
    EXPECT_EQ(action->GetAssetOperand(), List(fList->fID));
    EXPECT_EQ(action->GetAssetVerb(), 2);
    EXPECT_EQ(action->GetPosition().x, 0);
    EXPECT_EQ(action->GetPosition().y, 0);
    EXPECT_EQ(action->fRecord.GetSize(), 10u);
    EXPECT_TRUE(fMaintenance.fCalls.empty());
}

// fSize is the record size of the new kind without a condition: 5 for asset, 6 for timer, 9 for
// enable and 11 for statement.
struct LeaveAssetCase {
    const char* fName;
    bool fPositioned;
    uint8_t fNewKind;
    uint32_t fSize;
    bool fReadBack;  // the action and its list come from the file
};

class ActionLeaveAssetTest : public ActionStoreTest, public testing::WithParamInterface<LeaveAssetCase> {};

// A stored action that stops being an asset action gives its list up.
TEST_P(ActionLeaveAssetTest, StoredActionGivesItsListToMaintenance) {
    const LeaveAssetCase& c = GetParam();
    ObjectRef<KVAction> action = StoredAssetAction(c.fPositioned, 1);
    const int32_t listId = fList->fID;
    if (c.fReadBack) {
        const int32_t id = action->fID;
        // Both references go before the reopen, so the action and its list are loaded afresh and
        // the change of kind has to find the list by its stored id.
        action = ObjectRef<KVAction>();
        fList = ObjectRef<KVAssetRefList>();
        Reopen();
        // The recorder's store pointer is taken again after the reopen, so the list is removed
        // from the store that now holds it.
        fMaintenance.fStore = &Content();
        action = Find<KVAction>(id);
        fList = Find<KVAssetRefList>(listId);
        ASSERT_FALSE(action.IsNull());
        ASSERT_FALSE(fList.IsNull());
    }
    action->SetKind(c.fNewKind);
    // Exactly one call, although the recorder itself calls SetAssetList on the owner while the
    // kind is changing. That inner call must not give up the list a second time.
    ASSERT_EQ(fMaintenance.fCalls.size(), 1u);
    EXPECT_EQ(fMaintenance.fCalls[0].fDatabase, fDatabase.get());
    EXPECT_EQ(fMaintenance.fCalls[0].fListId, listId);
    EXPECT_EQ(fMaintenance.fCalls[0].fOwner, action.Get());
    EXPECT_FALSE(ListExists());
    EXPECT_EQ(action->GetActionKind(), c.fNewKind);
    EXPECT_EQ(action->fRecord.GetSize(), c.fSize);
    // The verb had been 1, so all zeros show that the old bytes were not carried over into a
    // record of another size.
    EXPECT_EQ(BytesOf(*action.Get()), std::vector<uint8_t>(c.fSize, 0));
}

// PositionedToAsset gives up its list although both kinds have one; the opposite change, from
// plain to positioned, keeps it.
INSTANTIATE_TEST_SUITE_P(Kinds, ActionLeaveAssetTest,
                         testing::Values(LeaveAssetCase{"PositionedToAsset", true, KVAction::kAsset, 5, false},
                                         LeaveAssetCase{"AssetToTimer", false, KVAction::kTimer, 6, false},
                                         LeaveAssetCase{"PositionedToStatement", true, KVAction::kStatement, 11, false},
                                         LeaveAssetCase{"ReadBackAssetToEnable", false, KVAction::kEnable, 9, true}),
                         [](const testing::TestParamInfo<LeaveAssetCase>& info) {
                             return std::string(info.param.fName);
                         });

// Asset and Interface records have the same size: the bytes stay, so the
// verb becomes the interface verb; the list id is gone with the list.
TEST_F(ActionStoreTest, AssetToInterfaceDeletesTheListAndKeepsTheVerbByte) {
    ObjectRef<KVAction> action = StoredAssetAction(false, 1);
    action->SetKind(KVAction::kInterface);
    EXPECT_EQ(fMaintenance.fCalls.size(), 1u);
    EXPECT_FALSE(ListExists());
    EXPECT_EQ(action->GetInterfaceVerb(), 1);
    // Maintenance set the list id to 0 before the record was taken over, so the first four bytes
    // are zero and only the verb in the fifth remains.
    EXPECT_EQ(BytesOf(*action.Get()), std::vector<uint8_t>(Record().U32(0).U8(1)));
}

// An action built in memory names lists that stored content shares: changing
// its kind must leave the list alone.
TEST_F(ActionStoreTest, ActionOfNoStoreKeepsTheListItNames) {
    fList = Add(new KVAssetRefList());
    // The list is in the store but this action is not. The same change of kind on a stored action
    // would delete the list, as PositionedToAsset shows.
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetAssetList(List(fList->fID), true);
    action->SetKind(KVAction::kAsset);
    EXPECT_TRUE(fMaintenance.fCalls.empty());
    EXPECT_TRUE(ListExists());
    EXPECT_EQ(action->GetActionKind(), KVAction::kAsset);
}

TEST_F(ActionStoreTest, ReleaseAssetListAsksMaintenanceOnlyForAnExistingList) {
    ObjectRef<KVAction> action = StoredAssetAction(true, 1);
    // The answer of maintenance is passed on unchanged. The recorder removes the list even when it
    // answers false, which sets up the next call.
    fMaintenance.fAnswer = false;
    EXPECT_FALSE(action->ReleaseAssetList(fDatabase.get()));
    ASSERT_EQ(fMaintenance.fCalls.size(), 1u);
    EXPECT_EQ(fMaintenance.fCalls[0].fOwner, action.Get());
    // Set to true so that a false from the next call cannot have come from maintenance.
    fMaintenance.fAnswer = true;
    // The list is gone now.
    EXPECT_FALSE(action->ReleaseAssetList(fDatabase.get()));

    ObjectRef<KVAction> timer = Add(new KVAction());
    timer->SetTimerId(5);
    EXPECT_FALSE(timer->ReleaseAssetList(fDatabase.get()));
    // The count is still that of the first release: neither the missing list nor the timer reached
    // maintenance.
    EXPECT_EQ(fMaintenance.fCalls.size(), 1u);
}

// Set View and callout records are both 16 bytes: the view point's last byte
// lands on the argument count, which does not fit and reads 0.
TEST(ActionKindChange, SetViewToCalloutKeepsTheBytesAndReadsNoArguments) {
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    // In memory the view point is 04 00 00 05 at bytes 12 to 15. Byte 15 is the callout's argument
    // count, and 5 arguments would need 16 + 25 = 41 bytes.
    action->SetViewPointId(0x05000004);
    const std::vector<uint8_t> before = BytesOf(*action.Get());
    action->SetKind(KVAction::kCallout);
    EXPECT_EQ(BytesOf(*action.Get()), before);
    EXPECT_EQ(action->GetArgumentCount(), 0);
    EXPECT_EQ(action->GetArgument(0), Operand());
}

TEST(ActionConditionFlag, TimerConditionComesAndGoesInFrontOfThePart) {
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetTimerDuration(Milliseconds(1500));
    action->SetTimerId(2);
    // Kept so that removing the condition can be checked against the exact bytes from before it
    // was added.
    const std::vector<uint8_t> timer = BytesOf(*action.Get());
    action->SetHasCondition(true);
    EXPECT_EQ(BytesOf(*action.Get()), std::vector<uint8_t>(Record().Zeros(12).U32(1500).U8(2).U8(0)));
    // A zero-filled condition reads as variable 0 on the left, because variable is operand kind 0.
    EXPECT_EQ(action->GetConditionLeft(), Var(0));
    EXPECT_EQ(action->GetConditionOperator(), 0);
    EXPECT_EQ(action->GetTimerId(), 2);
    action->SetHasCondition(false);
    EXPECT_EQ(BytesOf(*action.Get()), timer);
}

// The argument count is read before the flag moves the part.
TEST(ActionConditionFlag, CalloutKeepsItsArgumentsBehindANewCondition) {
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetFunctionName("Go");
    action->SetArgumentCount(2);
    action->SetArgument(0, Int(1));
    action->SetArgument(1, Event(3));
    const std::vector<uint8_t> callout = BytesOf(*action.Get());
    // Setting one side is enough to create the condition. The callout part is 16 + 5 * 2 = 26
    // bytes long and moves behind the 12 bytes of the condition. If its size were worked out after
    // the flag was set, the count would be looked for 12 bytes too far on.
    action->SetConditionRight(Int(9));
    EXPECT_EQ(action->fRecord.GetSize(), 12u + 26u);
    EXPECT_STREQ(action->GetFunctionName().Text(), "Go");
    EXPECT_EQ(action->GetArgument(1), Event(3));
    EXPECT_EQ(action->GetConditionRight(), Int(9));
    action->SetHasCondition(false);
    EXPECT_EQ(BytesOf(*action.Get()), callout);
}

// --- The callout's name and argument count.

struct NameCase {
    const char* fGiven;
    const char* fStored;
};

class ActionFunctionNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ActionFunctionNameTest, SpacesGoThenTheNameIsCutTo14) {
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    // A full name goes in first, so a shorter one that failed to end itself would show the old
    // letters behind it.
    action->SetFunctionName("ABCDEFGHIJKLMN");
    action->SetFunctionName(GetParam().fGiven);
    EXPECT_STREQ(action->GetFunctionName().Text(), GetParam().fStored);
    // Byte 14 is the last of the 15-byte name field and stays NUL, which is why 14 letters is the
    // limit.
    EXPECT_EQ(BytesOf(*action.Get())[14], 0);
}

// The fourth name shows the order of the steps. Its first 14 characters hold just seven letters, A
// to G, so cutting before removing the spaces would lose half of the name.
INSTANTIATE_TEST_SUITE_P(Names, ActionFunctionNameTest,
                         testing::Values(NameCase{"Beep", "Beep"}, NameCase{"Play Sound Now", "PlaySoundNow"},
                                         NameCase{"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMN"},
                                         NameCase{" A B C D E F G H I J K L M N O P ", "ABCDEFGHIJKLMN"},
                                         NameCase{"   ", ""}));

TEST(ActionArguments, CountChangesResizeAndKeepTheBytesThatFit) {
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetArgumentCount(2);
    action->SetArgument(0, Int(0x11223344));
    action->SetArgument(1, Int(7));
    const std::vector<uint8_t> two = BytesOf(*action.Get());

    // The count is stored in one byte, where 256 would become 0. The call is refused and the
    // record keeps its two arguments.
    action->SetArgumentCount(256);
    EXPECT_EQ(BytesOf(*action.Get()), two);
    EXPECT_EQ(action->GetArgumentCount(), 2);

    // Cuts the record from 26 to 21 bytes, which is 16 + 5 for the one argument left.
    action->SetArgumentCount(1);
    EXPECT_EQ(action->fRecord.GetSize(), 21u);
    EXPECT_EQ(action->GetArgumentCount(), 1);
    // Just the value is compared. The kinds follow the values, so with one argument the kind is
    // read from byte 20, where the low byte of the second value, 7, used to begin. The bytes are
    // kept as they are and not rearranged.
    EXPECT_EQ(action->GetArgument(0).GetData(), 0x11223344);
    EXPECT_EQ(action->GetArgument(1), Operand());
    // Writing past the count does not add an argument; the count has to be raised first.
    action->SetArgument(1, Int(5));
    EXPECT_EQ(action->fRecord.GetSize(), 21u);

    // The largest count a byte can hold, which makes a record of 16 + 5 * 255 = 1291 bytes.
    action->SetArgumentCount(255);
    EXPECT_EQ(action->fRecord.GetSize(), 16u + 5u * 255u);
    EXPECT_EQ(action->GetArgumentCount(), 255);
}

// --- The condition test and the statement.

struct ConditionCase {
    const char* fName;
    // When false, the operands and the operator of the row are not used and the action has no
    // condition at all.
    bool fCondition;
    Operand fLeft;
    uint8_t fOperator;
    Operand fRight;
    // When false, the test passes a null trigger, which leaves locals and event arguments without
    // a source.
    bool fTrigger;
    bool fPasses;
};

class ActionConditionTest : public testing::TestWithParam<ConditionCase> {};

// The trigger holds Integer local B = 7 and the event argument 0 = -1.
TEST_P(ActionConditionTest, OperatorComparesOverTheTrigger) {
    const ConditionCase& c = GetParam();
    ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
    trigger->SetIntegerLocal(1, 7);
    EventArgs args;
    args.Set(EventParamRef(0), -1);
    trigger->SetEventArgs(args);
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    // Gives the action a timer part first, so the condition is put in front of something, as it
    // would be in a working action.
    action->SetTimerId(1);
    if (c.fCondition) {
        action->SetConditionLeft(c.fLeft);
        action->SetConditionOperator(c.fOperator);
        action->SetConditionRight(c.fRight);
    }
    EXPECT_EQ(action->TestCondition(c.fTrigger ? trigger.Get() : nullptr), c.fPasses);
}

// The operators run from 0 to 7: equal, not equal, greater, less, greater or equal, less or equal,
// and, or. Values compare as unsigned, so -1 counts as 0xFFFFFFFF and is above 1. Operator 8 fails
// even with equal sides. The two ConstantNotAbove rows have equal sides, so they also show that
// the right operand is looked up in the trigger: 7 against local B, and -1 against the event
// argument.
INSTANTIATE_TEST_SUITE_P(
    Operators, ActionConditionTest,
    testing::Values(ConditionCase{"NoConditionPasses", false, Int(0), 0, Int(1), false, true},
                    ConditionCase{"Equal", true, Int(3), 0, Int(3), false, true},
                    ConditionCase{"NotEqualWhenEqual", true, Int(3), 1, Int(3), false, false},
                    ConditionCase{"GreaterIsUnsigned", true, Int(-1), 2, Int(1), false, true},
                    ConditionCase{"LessIsUnsigned", true, Int(1), 3, Int(-1), false, true},
                    ConditionCase{"GreaterOrEqualWhenEqual", true, Int(4), 4, Int(4), false, true},
                    ConditionCase{"LessOrEqualWhenAbove", true, Int(5), 5, Int(4), false, false},
                    ConditionCase{"ZeroAndFive", true, Int(0), 6, Int(5), false, false},
                    ConditionCase{"ZeroOrFive", true, Int(0), 7, Int(5), false, true},
                    ConditionCase{"OperatorEightNeverPasses", true, Int(3), 8, Int(3), true, false},
                    ConditionCase{"LocalOfTheTrigger", true, Local(1), 0, Int(7), true, true},
                    ConditionCase{"LocalWithoutTrigger", true, Local(1), 0, Int(7), false, false},
                    ConditionCase{"ConstantNotAboveAnEqualLocal", true, Int(7), 2, Local(1), true, false},
                    ConditionCase{"ConstantNotAboveAnEqualEventArgument", true, Int(-1), 2, Event(0), true, false},
                    ConditionCase{"EventArgumentAboveUnsigned", true, Event(0), 2, Int(5), true, true},
                    ConditionCase{"EventArgumentWithoutTrigger", true, Event(0), 2, Int(5), false, false}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.fName); });

struct StatementCase {
    const char* fName;
    uint8_t fOperator;
    // The local starts at fStart and must end at fResult; fRight is the constant on the
    // statement's right side.
    int32_t fStart;
    int32_t fRight;
    int32_t fResult;
};

class ActionStatementTest : public testing::TestWithParam<StatementCase> {};

// Integer local A of the running trigger, by the statement's operator.
TEST_P(ActionStatementTest, OperatorChangesTheLocal) {
    const StatementCase& c = GetParam();
    ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
    // The local is given its value before the action runs, because the operators from 1 to 7 work
    // on what it already holds.
    trigger->SetIntegerLocal(0, c.fStart);
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetStatementLeft(Local(0));
    action->SetStatementOperator(c.fOperator);
    action->SetStatementRight(Int(c.fRight));
    action->ExecuteStatement(trigger.Get());
    EXPECT_EQ(trigger->GetIntegerLocal(0), c.fResult);
}

// Arithmetic wraps at the ends of the range: INT32_MIN minus 1 gives INT32_MAX. Increment and
// decrement ignore the right side, here 100. Division is unsigned, so -2 is 0xFFFFFFFE and half of
// it is 0x7FFFFFFF, where a signed division would give -1. A modulo by zero and an unknown
// operator both leave the local at 4.
INSTANTIATE_TEST_SUITE_P(
    Operators, ActionStatementTest,
    testing::Values(StatementCase{"Assign", 0, 4, 9, 9}, StatementCase{"IncrementIgnoresTheRight", 1, 4, 100, 5},
                    StatementCase{"Decrement", 2, INT32_MIN, 100, INT32_MAX},
                    StatementCase{"AddWraps", 3, INT32_MAX, 1, INT32_MIN},
                    StatementCase{"Subtract", 4, 4, 9, -5}, StatementCase{"Multiply", 5, -3, 7, -21},
                    StatementCase{"DivideUnsigned", 6, -2, 2, 0x7FFFFFFF},
                    StatementCase{"Modulo", 7, 17, 5, 2}, StatementCase{"ModuloByZeroKeeps", 7, 4, 0, 4},
                    StatementCase{"OperatorEightDoesNothing", 8, 4, 9, 4}),
    [](const testing::TestParamInfo<StatementCase>& info) { return std::string(info.param.fName); });

TEST(ActionStatement, OnlyAStatementIsExecuted) {
    ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetStatementLeft(Local(0));
    action->SetStatementRight(Int(9));
    // The kind is overwritten directly because SetKind would replace the record. The bytes still
    // form a valid assignment of 9 to local 0, so the kind alone keeps it from running and the
    // local stays 0.
    action->fKind = KVAction::kTimer;
    action->ExecuteStatement(trigger.Get());
    EXPECT_EQ(trigger->GetIntegerLocal(0), 0);
}

}  // namespace
