// The stored records and plain accessors of the script's classes: triggers,
// standard actions, enable records, variables and text values.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/KVEnabled.h"
#include "content/KVStdAction.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "objectdb/base/ValueConversion.h"
#include "tests/content/StoredRecordSupport.h"

namespace KESTRO_UNITY_ID {

// One stored-record case: fStore fills and stores an object through the fixture it is handed, and
// fFields is the expected content in hex. The fixture is a parameter because the cases are built
// outside any test and have no fixture of their own.
struct GoldenCase {
    const char* fName;
    std::function<StoredRecordFixture::Stored(StoredRecordFixture&)> fStore;
    const char* fFields;  // after the persistent prefix; ".." any byte
};

// StoredRecordFixture already brings in testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class ScriptGoldenRecordTest : public StoredRecordFixture, public testing::WithParamInterface<GoldenCase> {};

// The case's function stores the object, and Fields() gives its bytes without the persistent
// prefix. On a mismatch the actual bytes are printed in hex, which shows a moved or resized field
// directly.
TEST_P(ScriptGoldenRecordTest, RecordHoldsTheFieldsInStoredOrder) {
    const Stored stored = GetParam().fStore(*this);
    EXPECT_TRUE(MatchesHex(stored.Fields(), GetParam().fFields)) << HexOf(stored.Fields());
}

// Numbers are stored with the high byte first, and the expected strings follow the stored order,
// not the order of the setter calls. A changed string here means that existing files would be read
// differently. The last lambda names the cases, so each fName must be unique and a valid gtest
// name.
INSTANTIATE_TEST_SUITE_P(
    Classes, ScriptGoldenRecordTest,
    testing::Values(
        GoldenCase{"Trigger",
                   [](StoredRecordFixture& f) {
                       return f.Store<KVTrigger>([](KVTrigger& trigger) {
                           // 0x12345 fills four bytes as 00 01 23 45. The event type takes a
                           // single byte: kWindowDeactivate is 11, hence 0B.
                           trigger.SetActionListId(0x12345);
                           trigger.SetEventType(KVTrigger::kWindowDeactivate);
                       });
                   },
                   "00012345 0B"},
        // The flag (102) comes before the class (103), though the class is
        // the member declared first.
        GoldenCase{"Enabled",
                   [](StoredRecordFixture& f) {
                       return f.Store<KVEnabled>([](KVEnabled& record) {
                           // The fields are set directly, so the class can be a plain number with
                           // no object of that class at hand. 12 is stored as 0000000C in four
                           // bytes, and 43 as 2B in one.
                           record.fTargetId = 12;
                           record.fTargetClass = 43;
                           record.SetEnabled(true);
                       });
                   },
                   "0000000C 01 2B"},
        // No field under 103: three longs, nothing between the number and the action.
        GoldenCase{"StdAction",
                   [](StoredRecordFixture& f) {
                       return f.Store<KVStdAction>([](KVStdAction& action) {
                           action.SetNameId(0x11);
                           // A negative number shows that the field is a signed four-byte long: -2
                           // is stored as FFFFFFFE.
                           action.SetNumber(-2);
                           action.SetActionId(0x33);
                       });
                   },
                   "00000011 FFFFFFFE 00000033"},
        // Name, value (103), owner id (105), owner class (104), type (102).
        GoldenCase{"Variable",
                   [](StoredRecordFixture& f) {
                       return f.Store<KVVariable>([](KVVariable& variable) {
                           // The name shows up as eight bytes, a mark and a length, which depend
                           // on where the store puts the text; the expected string therefore
                           // leaves them open.
                           variable.SetName("Ax");
                           // -23 is stored as FFFFFFE9, and the owner class 57 as 39. The last
                           // byte joins type and const mark: kCharacter is 0 and the mark is 0x80,
                           // giving 80.
                           variable.fValue = -23;
                           variable.fOwnerId = 0x01020304;
                           variable.fOwnerClass = 57;
                           variable.SetType(KVVariable::kCharacter);
                           variable.SetConst(true);
                       });
                   },
                   ".... .... .... .... FFFFFFE9 01020304 39 80"}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.fName); });

class ScriptRecordTest : public StoredRecordFixture {};

// The name lies in a block of its own, which the record's reference names.
TEST_F(ScriptRecordTest, VariableNameIsStoredApartAndReadBack) {
    // The type is deliberately not set, so the value read back below also shows which type a new
    // variable is stored with.
    const Stored stored = Store<KVVariable>([](KVVariable& variable) {
        variable.SetName("Harbour");
        variable.SetValueId(7);
    });
    const std::vector<uint8_t> fields = stored.Fields();
    // Eight bytes of name reference, then ten for the rest: value 4, owner id 4, owner class 1,
    // type 1.
    ASSERT_EQ(fields.size(), 8u + 10u);
    const uint32_t mark = GetU32(fields, 0);
    const uint32_t length = GetU32(fields, 4);
    // Only a lower bound, as the stored length may be more than the seven letters.
    ASSERT_GE(length, 7u);
    // Reads the seven letters straight from the store at the mark, so the test does not depend on
    // KVVariable's own reading code.
    const std::vector<uint8_t> text = stored.At(mark, 7);
    EXPECT_EQ(std::string(text.begin(), text.end()), "Harbour");

    Reread<KVVariable>(stored.fId, [](KVVariable& variable) {
        EXPECT_STREQ(variable.GetName().Text(), "Harbour");
        // GetInteger reads the same field that SetValueId wrote: one four-byte value serves as an
        // id or as a plain number, depending on the type.
        EXPECT_EQ(variable.GetInteger(), 7);
        EXPECT_EQ(variable.GetType(), KVVariable::kBoolean);
    });
}

// A text value never given a text reads back without one; a given text
// reads back as it was.
TEST_F(ScriptRecordTest, TextValueKeepsHavingNoText) {
    // Nothing is set, so the record holds no text. Reading back must give a null pointer, which
    // callers can tell from an empty string.
    const Stored none = Store<KVString>([](KVString&) {});
    Reread<KVString>(none.fId, [](KVString& value) { EXPECT_EQ(value.GetText(), nullptr); });

    const Stored some = Store<KVString>([](KVString& value) { value.SetText("Hi"); });
    Reread<KVString>(some.fId, [](KVString& value) { EXPECT_STREQ(value.GetText(), "Hi"); });
}

// The store orders and selects enable records by attribute 103, the target
// class; every other attribute is the persistent base's.
TEST_F(ScriptRecordTest, EnabledAnswersTheTargetClassAsAttribute103) {
    // The record is not stored here; GetAttribute answers from the object's own fields.
    KVEnabled record;
    record.fTargetClass = 43;
    record.fID = 77;

    int32_t asLong = 0;
    EXPECT_TRUE(record.GetAttribute(KVEnabled::kTargetClassAttribute, kValueLong, &asLong));
    EXPECT_EQ(asLong, 43);
    // The same attribute is asked for as a short, so the answer has to be written in the width of
    // the requested type. Writing a long here would run past the variable.
    int16_t asShort = 0;
    EXPECT_TRUE(record.GetAttribute(KVEnabled::kTargetClassAttribute, kValueShor, &asShort));
    EXPECT_EQ(asShort, 43);

    int32_t id = 0;
    EXPECT_TRUE(record.GetAttribute(CNeoPersist::kIDAttribute, kValueLong, &id));
    EXPECT_EQ(id, 77);
    // A value the call must leave alone: an attribute the class does not know answers false and
    // writes nothing.
    int32_t untouched = -1;
    EXPECT_FALSE(record.GetAttribute(104, kValueLong, &untouched));
    EXPECT_EQ(untouched, -1);
}

TEST_F(ScriptRecordTest, EnabledAndVariableTakeClassAndIdOfTheirObject) {
    // The target is on the stack and not stored, which is enough because the setters copy its
    // class and id and nothing more.
    KVTrigger target;
    target.fID = 12;
    KVEnabled record;
    record.SetTarget(&target);
    EXPECT_EQ(record.GetTargetClass(), KVTrigger::kClassId);
    EXPECT_EQ(record.GetTargetId(), 12);
    // A null target is ignored and does not clear the link: the record still names the earlier
    // trigger. The null owner below behaves the same way, so neither setter can be used to unlink.
    record.SetTarget(nullptr);
    EXPECT_EQ(record.GetTargetClass(), KVTrigger::kClassId);

    KVVariable variable;
    variable.SetOwner(&target);
    EXPECT_EQ(variable.GetOwnerClass(), KVTrigger::kClassId);
    EXPECT_EQ(variable.GetOwnerId(), 12u);
    variable.SetOwner(nullptr);
    EXPECT_EQ(variable.GetOwnerId(), 12u);
}

// Locals are the loaded trigger's alone: every slot counts from the start,
// Booleans hold 0 or 1, characters their low byte read back with its sign,
// and an index past the end reads 0 and keeps nothing.
TEST_F(ScriptRecordTest, TriggerLocals) {
    KVTrigger trigger;
    EXPECT_EQ(trigger.fIntegerLocals.Count(), 8u);
    EXPECT_EQ(trigger.fBooleanLocals.Count(), 12u);
    EXPECT_EQ(trigger.fCharacterLocals.Count(), 4u);
    // Index 7 is the last of the eight integer slots, and -70000 does not fit in 16 bits, so the
    // slot must keep the full width and the sign.
    trigger.SetIntegerLocal(7, -70000);
    trigger.SetBooleanLocal(11, 5);
    trigger.SetBooleanLocal(0, 0);
    // 200 is C8 as a byte; read back with its sign that is 200 - 256 = -56.
    trigger.SetCharacterLocal(3, 200);
    // Index 8 is one past the end. The write is dropped, and the read below gives 0.
    trigger.SetIntegerLocal(8, 9);
    trigger.SetCharacterLocal(4, 9);
    EXPECT_EQ(trigger.GetIntegerLocal(7), -70000);
    EXPECT_EQ(trigger.GetBooleanLocal(11), 1);
    EXPECT_EQ(trigger.GetBooleanLocal(0), 0);
    EXPECT_EQ(trigger.GetCharacterLocal(3), -56);
    EXPECT_EQ(trigger.GetIntegerLocal(8), 0);
    EXPECT_EQ(trigger.GetCharacterLocal(4), 0);
    // The index is unsigned, so a -1 passed by a caller arrives as this huge number and must be
    // caught by the same upper bound.
    EXPECT_EQ(trigger.GetBooleanLocal(0xFFFFFFFF), 0);

    // Resetting sets the values to 0 but keeps the slots, as the count checked after the loops
    // shows.
    trigger.ResetLocals();
    for (uint32_t i = 0; i < KVTrigger::kIntegerLocalCount; ++i) EXPECT_EQ(trigger.GetIntegerLocal(i), 0);
    for (uint32_t i = 0; i < KVTrigger::kBooleanLocalCount; ++i) EXPECT_EQ(trigger.GetBooleanLocal(i), 0);
    for (uint32_t i = 0; i < KVTrigger::kCharacterLocalCount; ++i) EXPECT_EQ(trigger.GetCharacterLocal(i), 0);
    EXPECT_EQ(trigger.fIntegerLocals.Count(), 8u);

    // Equality ignores locals: this trigger holds 4 in a slot where the other holds 0 and still
    // compares equal. The event type does count.
    KVTrigger same;
    same.SetIntegerLocal(0, 4);
    EXPECT_TRUE(same == trigger);
    same.SetEventType(KVTrigger::kDrop);
    EXPECT_FALSE(same == trigger);
}

// The const mark is one bit of the type byte: a change of type keeps it.
TEST_F(ScriptRecordTest, VariableTypeKeepsTheConstMark) {
    KVVariable variable;
    EXPECT_EQ(variable.GetType(), KVVariable::kBoolean);
    EXPECT_FALSE(variable.IsConst());
    EXPECT_EQ(variable.GetValueId(), 0);
    EXPECT_EQ(variable.GetOwnerClass(), 0);
    EXPECT_STREQ(variable.GetName().Text(), "");

    // The const mark is set before the type, so a SetType that wrote the whole byte would lose it.
    // With kString as 3 the byte becomes 0x80 + 3 = 0x83, and clearing the mark leaves 3.
    variable.SetConst(true);
    variable.SetType(KVVariable::kString);
    EXPECT_TRUE(variable.IsConst());
    EXPECT_EQ(variable.GetType(), KVVariable::kString);
    EXPECT_EQ(variable.fType, 0x83);
    variable.SetConst(false);
    EXPECT_EQ(variable.fType, KVVariable::kString);

    // The low byte E9 is 233 unsigned and -23 signed; GetCharacter must answer the signed one.
    variable.SetValueId(static_cast<int32_t>(0xFFFFFFE9));
    EXPECT_EQ(variable.GetCharacter(), -23);
}

// One setter case. The lambdas capture nothing, so they convert to the plain function pointer
// fRun, which answers whether the object ended up marked; fMarks is the expected answer.
struct MarkCase {
    const char* fName;
    bool (*fRun)();
    bool fMarks;
};

class SetterMarkTest : public testing::TestWithParam<MarkCase> {};

// Setters of stored fields mark their object changed, also when the value
// stays the same. The value id is written by the value links after the type,
// which marks; a null object changes nothing and marks nothing.
TEST_P(SetterMarkTest, SetterMarksAsItShould) { EXPECT_EQ(GetParam().fRun(), GetParam().fMarks); }

// Runs one change on a fresh object that poses as already stored, and reports whether the change
// marked it. Each call makes its own object, so no mark carries over between cases. Callers must
// name C, because it cannot be deduced from a lambda passed as a function pointer.
template <class C>
bool Marks(void (*change)(C&)) {
    PosingAsStored<C> object;
    change(*object);
    return object.Marked();
}

// A new stored field needs a case here: a setter that forgets the mark would leave its change out
// of the store without any error. TriggerActionList sets the 0 a new trigger already has and still
// expects the mark.
INSTANTIATE_TEST_SUITE_P(
    Setters, SetterMarkTest,
    testing::Values(
        MarkCase{"TriggerEventType", [] { return Marks<KVTrigger>([](KVTrigger& t) { t.SetEventType(0); }); }, true},
        MarkCase{"TriggerActionList", [] { return Marks<KVTrigger>([](KVTrigger& t) { t.SetActionListId(0); }); },
                 true},
        MarkCase{"TriggerRunTimeState",
                 [] {
                     // Event arguments and locals belong to the running trigger and are not in its
                     // stored record, so changing all of them together must not mark it.
                     return Marks<KVTrigger>([](KVTrigger& t) {
                         EventArgs args;
                         args.Set(EventParamRef(0), 3);
                         t.SetEventArgs(args);
                         t.ResetLocals();
                         t.SetIntegerLocal(0, 1);
                     });
                 },
                 false},
        MarkCase{"StdActionName", [] { return Marks<KVStdAction>([](KVStdAction& a) { a.SetNameId(4); }); }, true},
        MarkCase{"StdActionNumber", [] { return Marks<KVStdAction>([](KVStdAction& a) { a.SetNumber(4); }); }, true},
        MarkCase{"StdActionAction", [] { return Marks<KVStdAction>([](KVStdAction& a) { a.SetActionId(4); }); },
                 true},
        MarkCase{"EnabledFlag", [] { return Marks<KVEnabled>([](KVEnabled& e) { e.SetEnabled(false); }); }, true},
        MarkCase{"EnabledTarget",
                 [] {
                     return Marks<KVEnabled>([](KVEnabled& e) {
                         // The target may go out of scope right after the call, since the record
                         // takes its class and id and keeps no pointer to it.
                         KVTrigger target;
                         e.SetTarget(&target);
                     });
                 },
                 true},
        MarkCase{"EnabledNoTarget", [] { return Marks<KVEnabled>([](KVEnabled& e) { e.SetTarget(nullptr); }); },
                 false},
        MarkCase{"VariableName", [] { return Marks<KVVariable>([](KVVariable& v) { v.SetName("A"); }); }, true},
        MarkCase{"VariableType", [] { return Marks<KVVariable>([](KVVariable& v) { v.SetType(1); }); }, true},
        MarkCase{"VariableConst", [] { return Marks<KVVariable>([](KVVariable& v) { v.SetConst(true); }); }, true},
        MarkCase{"VariableValueId", [] { return Marks<KVVariable>([](KVVariable& v) { v.SetValueId(9); }); },
                 false},
        MarkCase{"VariableNoOwner", [] { return Marks<KVVariable>([](KVVariable& v) { v.SetOwner(nullptr); }); },
                 false},
        MarkCase{"StringText", [] { return Marks<KVString>([](KVString& s) { s.SetText("x"); }); }, true},
        MarkCase{"StringForEdit", [] { return Marks<KVString>([](KVString& s) { s.TextForEdit(); }); }, true},
        MarkCase{"StringRead", [] { return Marks<KVString>([](KVString& s) { (void)s.GetText(); }); }, false}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.fName); });

// One code is looked up in two separate tables, event names and variable type names, the latter in
// a full and a short form.
struct NameCase {
    uint32_t fCode;
    const char* fEventName;
    const char* fFullTypeName;
    const char* fShortTypeName;
};

class ScriptNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ScriptNameTest, CodesNameTheirTableEntryAndNothingPastTheEnd) {
    const NameCase& c = GetParam();
    EXPECT_STREQ(EventTypeName(c.fCode).Text(), c.fEventName);
    EXPECT_STREQ(VariableTypeName(c.fCode, true).Text(), c.fFullTypeName);
    EXPECT_STREQ(VariableTypeName(c.fCode, false).Text(), c.fShortTypeName);
}

// The type names end at code 3, while the event names go on to 11, so 5 and 11 give an event name
// with empty type names. 12 is the first code past both tables, and 255 is the largest a one-byte
// field can hold.
INSTANTIATE_TEST_SUITE_P(Codes, ScriptNameTest,
                         testing::Values(NameCase{0, "Mouse Click", "Character", "Char"},
                                         NameCase{1, "Mouse Double-Click", "Integer", "Int"},
                                         NameCase{2, "Mouse Move", "Boolean", "Bool"},
                                         NameCase{3, "Key Press", "String", "Str"},
                                         NameCase{5, "Roll Out Of", "", ""},
                                         NameCase{11, "KV Window Deactivate", "", ""},
                                         NameCase{12, "", "", ""}, NameCase{255, "", "", ""}));

}  // namespace
