// The script's variables and operands over a real saved-state store: typed
// values and their value objects, evaluation, the eight statements and the
// eight comparisons, with the signed and unsigned edges of 32-bit numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/KVEnabled.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "content/Operand.h"
#include "content/ReferenceMaintenance.h"
#include "objectdb/lists/PersistentList.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// A running trigger's locals and event arguments, as plain maps.
class FakeScope : public OperandScope {
public:
    // Indexing with [] creates a missing entry as 0, so reading a code or event index that no test
    // has set gives 0 and leaves that entry in the map. The fake therefore has no failure path; a
    // test that needs a certain start value must store it first.
    int32_t GetLocalValue(uint32_t code) override { return fLocals[code]; }
    void SetLocalValue(uint32_t code, int32_t value) override { fLocals[code] = value; }
    int32_t GetEventValue(uint32_t index) override { return fEvents[index]; }

    std::map<uint32_t, int32_t> fLocals;
    std::map<uint32_t, int32_t> fEvents;
};

// One side of a case: a variable of a type with a number or a text, or a
// plain operand.
struct Side {
    // Make turns each form into an operand in its own way: kVariable stores a new variable,
    // kMissing names an id that is not in the store, and kPlain passes number and kind straight
    // on.
    enum Form { kVariable, kMissing, kPlain } form = kPlain;
    uint8_t type = KVVariable::kInteger;
    // Meaning follows the form. For a variable it is the value to store; for a plain operand it is
    // the operand's data, which is the constant itself, a local's code, an event argument's index
    // or an asset list's id.
    int32_t number = 0;
    const char* text = "";
    // Read for kPlain sides only. A variable side is described by type instead, so the helpers
    // below pass 0 here for variables.
    int32_t kind = Operand::kInteger;
};

// The case tables are built before any fixture exists, so there is no open store to put a variable
// in yet. These helpers only describe a side, and Make creates the real object once the test runs.
// The braces fill Side by position, so reordering its fields would silently change their meaning.
Side Var(uint8_t type, int32_t number) { return {Side::kVariable, type, number, "", 0}; }
Side Str(const char* text) { return {Side::kVariable, KVVariable::kString, 0, text, 0}; }
Side Int(int32_t number) { return {Side::kPlain, 0, number, "", Operand::kInteger}; }
// The cast narrows to a signed byte before the operand is built: 0xE9 is 233, which becomes 233 -
// 256 = -23. Codes below 128, such as 'A' = 65, pass through unchanged.
Side Chr(int32_t character) { return {Side::kPlain, 0, static_cast<int8_t>(character), "", Operand::kCharacter}; }
Side Local(int32_t code) { return {Side::kPlain, 0, code, "", Operand::kLocal}; }
Side Event(int32_t index) { return {Side::kPlain, 0, index, "", Operand::kEventParam}; }
Side Missing() { return {Side::kMissing, 0, 0, "", 0}; }

class ScriptValueTest : public WorldFixture {
protected:
    // The state store has to be open for writing before NewVariable can add to it. The two start
    // values are part of the case tables: local 1 holds 7, so IntFromLocal expects 1 + 7 = 8, and
    // event argument 0 holds -1, which the comparisons read as the largest unsigned number.
    // Changing either one changes expected results further down.
    ScriptValueTest() {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fScope.fLocals[1] = 7;
        fScope.fEvents[0] = -1;
    }

    // kAdoptRef takes over the reference that comes with new, so the count is not raised a second
    // time. The variable must be in the state store because operands refer to it by its fID and
    // look it up there.
    ObjectRef<KVVariable> NewVariable() {
        ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
        fDatabase->StateStore().AddObject(variable.Get(), 1, 0);
        return variable;
    }

    // Builds the operand for one side of a case and needs the open store, so it can be called only
    // from a running test. For a variable the operand carries just the id; the local reference
    // ends on return and the store keeps the object reachable. Two calls with the same variable
    // side give two separate variables.
    Operand Make(const Side& side) {
        switch (side.form) {
            case Side::kMissing:
                // No test stores an object under this id, so the lookup behind the operand finds
                // nothing.
                return Operand(999999, Operand::kVariable);
            case Side::kPlain:
                return Operand(side.number, side.kind);
            case Side::kVariable:
                break;
        }
        ObjectRef<KVVariable> variable = NewVariable();
        if (side.type == KVVariable::kString) {
            variable->SetString(side.text);
        } else if (side.type == KVVariable::kBlob) {
            // A blob is not set through a setter like the other types. It is added as a value
            // object and linked to the variable, so the side's number and text play no part.
            ObjectRef<KVBlob> blob(new KVBlob("xy", 2), kAdoptRef);
            EXPECT_TRUE(AddVariableValue(nullptr, blob.Get(), variable.Get()));
        } else {
            // The order matters: SetInteger also sets the type to Integer, so the wanted type has
            // to be written afterwards. Setting the two separately also keeps the number exactly
            // as given. A Boolean made with 5 holds 5, where SetValue would have reduced it to 1,
            // and a Character made with 0xE9 starts out with 233 in fValue.
            variable->SetInteger(side.number);
            variable->SetType(side.type);
        }
        return Operand(variable->fID, Operand::kVariable);
    }

    // A null text is turned into "", so callers can compare with a plain string and an empty text
    // passes in either representation.
    std::string TextOf(const ObjectRef<KVVariable>& variable) {
        SafeString text;
        variable->GetString(text);
        return text.Text() != nullptr ? text.Text() : "";
    }

    // Belongs to the fixture, so each test starts with fresh locals and event arguments and no
    // statement on a local can leak into another test.
    FakeScope fScope;
};

TEST_F(ScriptValueTest, PlainSettersStoreTheirTypeAndValue) {
    ObjectRef<KVVariable> variable = NewVariable();
    // A new variable is a Boolean holding 0. ReleaseValue returns to this same state, and several
    // tests below rely on it.
    EXPECT_EQ(variable->GetType(), KVVariable::kBoolean);
    EXPECT_EQ(variable->GetInteger(), 0);

    // The byte 0xE9 is stored sign-extended as -23. Casting it back to unsigned gives 0xE9 again,
    // so no bit of the character is lost.
    variable->SetCharacter(static_cast<int8_t>(0xE9));
    EXPECT_EQ(variable->GetType(), KVVariable::kCharacter);
    EXPECT_EQ(variable->fValue, -23);
    EXPECT_EQ(static_cast<uint8_t>(variable->GetCharacter()), 0xE9);
    SafeString text;
    // Starts as the opposite of the expected answer, so the check passes only if GetValue really
    // writes the flag.
    bool isText = true;
    EXPECT_EQ(variable->GetValue(text, isText), -23);
    EXPECT_FALSE(isText);

    // SetBoolean keeps the number it is given, here 5. The reduction to 0 or 1 belongs to SetValue
    // and to the statements, not to this setter.
    variable->SetBoolean(5);
    EXPECT_EQ(variable->GetType(), KVVariable::kBoolean);
    EXPECT_EQ(variable->GetBoolean(), 5);
}

// A text lives in its own object of the saved-state store; any later value
// removes it, and the const mark outlives every change.
TEST_F(ScriptValueTest, TextValueObjectIsOwnedByItsVariable) {
    ObjectRef<KVVariable> variable = NewVariable();
    variable->SetConst(true);
    variable->SetString("Hi");
    // The id is kept because the variable forgets it on the next change; it is the only way to ask
    // the store afterwards whether the old text object is gone.
    const int32_t first = variable->GetValueId();
    ASSERT_FALSE(FindContent<KVString>(first).IsNull());
    EXPECT_EQ(TextOf(variable), "Hi");
    EXPECT_EQ(variable->GetType(), KVVariable::kString);

    // A new text is not written into the old object: the old one leaves the store and the variable
    // points to another. An id read earlier is therefore stale after any later SetString.
    variable->SetString("Ho");
    EXPECT_TRUE(FindContent<KVString>(first).IsNull());
    const int32_t second = variable->GetValueId();
    variable->SetInteger(4);
    EXPECT_TRUE(FindContent<KVString>(second).IsNull());
    EXPECT_EQ(variable->GetType(), KVVariable::kInteger);
    EXPECT_TRUE(variable->IsConst());

    // Releasing goes back to Boolean 0 and so changes type and value, but the const mark is kept
    // apart from both and stays.
    variable->ReleaseValue();
    EXPECT_EQ(variable->GetType(), KVVariable::kBoolean);
    EXPECT_EQ(variable->GetInteger(), 0);
    EXPECT_TRUE(variable->IsConst());
}

// SetValue keeps the variable's type and applies that type's rule.
TEST_F(ScriptValueTest, SetValueStoresUnderTheCurrentType) {
    ObjectRef<KVVariable> variable = NewVariable();
    // The variable is still a new Boolean, so the number 7 is reduced to 1 and the text is
    // ignored.
    variable->SetValue(7, "t");
    EXPECT_EQ(variable->GetType(), KVVariable::kBoolean);
    EXPECT_EQ(variable->GetBoolean(), 1);
    variable->SetCharacter(0);
    // A Character keeps the low byte of the number: 321 is 0x141, and 0x41 is 65.
    variable->SetValue(321, "t");
    EXPECT_EQ(variable->fValue, 65);
    variable->SetString("");
    // A String takes the text and ignores the number, the reverse of the plain types above.
    variable->SetValue(1, "text");
    EXPECT_EQ(TextOf(variable), "text");
    ObjectRef<KVBlob> blob(new KVBlob("xy", 2), kAdoptRef);
    // Drops the text and its object first, so that the blob is linked to a variable that owns no
    // value.
    variable->ReleaseValue();
    ASSERT_TRUE(AddVariableValue(nullptr, blob.Get(), variable.Get()));
    // A Blob takes neither the number nor the text. Type and value id stay as they were, so the
    // variable still owns the same blob.
    variable->SetValue(9, "t");
    EXPECT_EQ(variable->GetType(), KVVariable::kBlob);
    EXPECT_EQ(variable->GetValueId(), blob->fID);
}

// The variable keeps only the id of its text object, so this shows that the variable and the
// separate text object both reach the saved file and still find each other after loading.
TEST_F(ScriptValueTest, TextValueSurvivesCommitAndReopen) {
    int32_t id = 0;
    {
        // The block ends the reference to the variable before the database is destroyed. Only the
        // id is carried over, so what is read later has to come from the reopened store and not
        // from an object left in memory.
        ObjectRef<KVVariable> variable = NewVariable();
        variable->SetString("saved");
        id = variable->fID;
    }
    fDatabase->Commit();
    // Destroying the database comes after the commit and before Open. The state store is then
    // opened again explicitly, because the fixture's constructor did that only for the first
    // database.
    fDatabase.reset();
    Open();
    ASSERT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
    ObjectRef<KVVariable> variable = FindContent<KVVariable>(id);
    ASSERT_FALSE(variable.IsNull());
    EXPECT_EQ(variable->GetType(), KVVariable::kString);
    EXPECT_EQ(TextOf(variable), "saved");
}

// Adding with a null variable returns false, yet the value is still put in the store and gets an
// id. The false means that nothing was linked, not that nothing was added, so the value must be
// removed separately, which also works without a variable.
TEST_F(ScriptValueTest, ValueLinksWithoutAVariable) {
    ObjectRef<KVString> value(new KVString("x"), kAdoptRef);
    EXPECT_FALSE(AddVariableValue(nullptr, value.Get(), nullptr));
    const int32_t id = value->fID;
    ASSERT_NE(id, 0);
    EXPECT_FALSE(FindContent<KVString>(id).IsNull());
    RemoveVariableValue(nullptr, value.Get(), nullptr);
    EXPECT_TRUE(FindContent<KVString>(id).IsNull());
}

// Records the unlinking passes with what the variable and the store held
// when each ran.
class RecordingMaintenance : public ReferenceMaintenance {
public:
    // Type, value and stored state are copied at the time of the call. The removal goes on after
    // the passes, so reading them later through the pointers would show the end state and hide the
    // order under test.
    struct Call {
        std::string pass;
        CNeoPersist* object;
        CNeoPersist* single;
        uint8_t variableType;
        int32_t variableValue;
        bool objectStillStored;
    };

    void UnlinkEnabledReferences(GameDatabase*, KVEnabled* record, CNeoPersist* object) override {
        Record("enabled", record, object);
    }
    void UnlinkReferences(GameDatabase*, KVVariable* variable, CNeoPersist* object) override {
        Record("variables", variable, object);
    }

    // The variable to observe, not owned. When it is null the records carry 0xFF as type and -1 as
    // value, so a record made without a variable cannot be mistaken for a Boolean 0.
    KVVariable* fVariable = nullptr;
    std::vector<Call> fCalls;

private:
    // Takes the single record before the object, while Call holds the object first, so the two
    // swap places in the braces. The object is dereferenced for its class and id and must not be
    // null; the store lookup with these tells whether it has been removed yet.
    void Record(const char* pass, CNeoPersist* single, CNeoPersist* object) {
        fCalls.push_back({pass, object, single, fVariable != nullptr ? fVariable->GetType() : uint8_t{0xFF},
                          fVariable != nullptr ? fVariable->fValue : -1,
                          !FindContentObject(object->ClassId(), object->fID).IsNull()});
    }
};

class ValueUnlinkTest : public ScriptValueTest {
protected:
    // Installing returns the maintenance object that was active before. The destructor puts it
    // back before fMaintenance is destroyed, so the installed pointer never outlives its object
    // and later tests see the earlier state.
    ValueUnlinkTest() : fPrevious(InstallReferenceMaintenance(&fMaintenance)) {}
    ~ValueUnlinkTest() override { InstallReferenceMaintenance(fPrevious); }

    // Declared before fPrevious on purpose: members are built in this order, so the recorder is
    // complete when the initializer of fPrevious installs its address.
    RecordingMaintenance fMaintenance;
    ReferenceMaintenance* fPrevious;
};

// Detach first, then both passes while the object is still stored, then the
// removal; with or without a variable.
TEST_F(ValueUnlinkTest, RemoveDetachesThenUnlinksThenRemoves) {
    for (const bool withVariable : {true, false}) {
        fMaintenance.fCalls.clear();
        ObjectRef<KVVariable> variable = NewVariable();
        ObjectRef<KVString> value(new KVString("gone"), kAdoptRef);
        // Both rounds link the value to the variable; they differ only in whether the removal is
        // told about that variable.
        ASSERT_TRUE(AddVariableValue(nullptr, value.Get(), variable.Get()));
        const int32_t id = value->fID;
        fMaintenance.fVariable = withVariable ? variable.Get() : nullptr;
        RemoveVariableValue(nullptr, value.Get(), withVariable ? variable.Get() : nullptr);

        ASSERT_EQ(fMaintenance.fCalls.size(), 2u) << withVariable;
        EXPECT_EQ(fMaintenance.fCalls[0].pass, "enabled");
        EXPECT_EQ(fMaintenance.fCalls[1].pass, "variables");
        for (const RecordingMaintenance::Call& call : fMaintenance.fCalls) {
            EXPECT_EQ(call.object, value.Get());
            // Both passes get null for the single record or variable, so the call is not limited
            // to one of them.
            EXPECT_EQ(call.single, nullptr);
            EXPECT_TRUE(call.objectStillStored);
            // During both passes the variable already reads as Boolean 0, which proves that the
            // detach came first. In the other round there is no variable to observe.
            if (withVariable) {
                EXPECT_EQ(call.variableType, KVVariable::kBoolean);
                EXPECT_EQ(call.variableValue, 0);
            }
        }
        EXPECT_TRUE(FindContent<KVString>(id).IsNull());
        // The detach works only on the variable passed in. Without one, the value leaves the store
        // but the variable keeps its String type, so a caller that knows the variable has to hand
        // it over.
        EXPECT_EQ(variable->GetType(), withVariable ? KVVariable::kBoolean : KVVariable::kString);
    }
    fMaintenance.fCalls.clear();
    // The cast picks the overload, since a bare nullptr would fit several value types. With a null
    // value neither function starts a pass. The last round left fVariable null, so the recorder
    // holds no pointer to a released variable here.
    RemoveVariableValue(nullptr, static_cast<KVBlob*>(nullptr), nullptr);
    UnlinkValueReferences(nullptr, nullptr);
    EXPECT_TRUE(fMaintenance.fCalls.empty());
}

// Linking only writes the type and the id into the variable, and unlinking only clears them.
// Neither adds, removes or replaces a value object, which is what sets them apart from
// AddVariableValue and RemoveVariableValue.
TEST_F(ValueUnlinkTest, LinkAndUnlinkLeaveTheStoreAlone) {
    ObjectRef<KVVariable> variable = NewVariable();
    ObjectRef<KVString> text(new KVString("t"), kAdoptRef);
    ObjectRef<KVBlob> blob(new KVBlob("b", 1), kAdoptRef);
    ObjectRef<PersistentList> list(new PersistentList(), kAdoptRef);
    // The ids are set by hand because these objects are never added to the store, and linking
    // copies the id from the object.
    text->fID = 70;
    blob->fID = 71;
    list->fID = 72;
    struct Case {
        // The overloads take different value types, so each lambda casts the common base pointer
        // back to its own type. The entries in values must stay in the same order as the cases, or
        // a cast would go to the wrong class.
        bool (*link)(CNeoPersist*, KVVariable*);
        uint8_t type;
        int32_t id;
    };
    const Case cases[] = {
        {[](CNeoPersist* v, KVVariable* k) { return LinkVariableValue(nullptr, static_cast<KVString*>(v), k); },
         KVVariable::kString, 70},
        {[](CNeoPersist* v, KVVariable* k) { return LinkVariableValue(nullptr, static_cast<KVBlob*>(v), k); },
         KVVariable::kBlob, 71},
        {[](CNeoPersist* v, KVVariable* k) { return LinkVariableValue(nullptr, static_cast<PersistentList*>(v), k); },
         KVVariable::kList, 72},
    };
    CNeoPersist* values[] = {text.Get(), blob.Get(), list.Get()};
    for (size_t i = 0; i < 3; ++i) {
        // A missing variable or a missing value gives false. The links that follow reuse one
        // variable, so each of them replaces the type and id of the one before.
        EXPECT_FALSE(cases[i].link(values[i], nullptr));
        EXPECT_FALSE(cases[i].link(nullptr, variable.Get()));
        EXPECT_TRUE(cases[i].link(values[i], variable.Get()));
        EXPECT_EQ(variable->GetType(), cases[i].type);
        EXPECT_EQ(variable->GetValueId(), cases[i].id);
        EXPECT_TRUE(FindContentObject(values[i]->ClassId(), cases[i].id).IsNull());
    }
    // With false the call changes nothing and the List link from the last round stays. With true
    // the variable goes back to Boolean with id 0, and a null variable is accepted.
    UnlinkVariableValue(false, variable.Get());
    EXPECT_EQ(variable->GetType(), KVVariable::kList);
    UnlinkVariableValue(true, variable.Get());
    EXPECT_EQ(variable->GetType(), KVVariable::kBoolean);
    EXPECT_EQ(variable->GetValueId(), 0);
    UnlinkVariableValue(true, nullptr);

    // The passes can also be run on their own, for a value that was never stored. Linking and
    // unlinking above started none, so the count of two comes from this call alone.
    UnlinkValueReferences(nullptr, blob.Get());
    ASSERT_EQ(fMaintenance.fCalls.size(), 2u);
    EXPECT_EQ(fMaintenance.fCalls[1].object, blob.Get());
}

struct EvaluateCase {
    const char* name;
    Side operand;
    // False passes a null scope, as when no trigger is running. Locals and event arguments then
    // evaluate to 0, while constants and variables do not need the scope.
    bool withScope;
    int32_t number;
    bool isText;
    const char* text;
};

class EvaluateTest : public ScriptValueTest, public testing::WithParamInterface<EvaluateCase> {};

TEST_P(EvaluateTest, GivesNumberAndText) {
    const EvaluateCase& c = GetParam();
    const Operand operand = Make(c.operand);
    // Text and flag both start out wrong, "junk" and the opposite of the expected flag, so
    // Evaluate has to write both in every case, including those that end with no text.
    SafeString text("junk");
    bool isText = !c.isText;
    EXPECT_EQ(operand.Evaluate(text, isText, c.withScope ? &fScope : nullptr), c.number);
    EXPECT_EQ(isText, c.isText);
    EXPECT_STREQ(text.Text() != nullptr ? text.Text() : "", c.text);
}

// A text evaluates to its first character as a number and also hands over the whole text: "Hi"
// gives 72, the code of 'H', and "" gives 0 with the flag still set. Blobs, missing variables and
// asset lists give 0 without a text. The character variable is stored as 233 and read as -23, so
// the narrowing happens on reading.
INSTANTIATE_TEST_SUITE_P(
    Operands, EvaluateTest,
    testing::Values(EvaluateCase{"Default", Int(0), true, 0, false, ""},
                    EvaluateCase{"IntegerMinimum", Int(INT32_MIN), true, INT32_MIN, false, ""},
                    EvaluateCase{"CharacterSignExtends", Chr(0xE9), true, -23, false, ""},
                    EvaluateCase{"CharacterVariable", Var(KVVariable::kCharacter, 0xE9), true, -23, false, ""},
                    EvaluateCase{"BooleanVariableAsStored", Var(KVVariable::kBoolean, 5), true, 5, false, ""},
                    EvaluateCase{"IntegerVariable", Var(KVVariable::kInteger, -7), true, -7, false, ""},
                    EvaluateCase{"StringGivesFirstCharacter", Str("Hi"), true, 72, true, "Hi"},
                    EvaluateCase{"EmptyString", Str(""), true, 0, true, ""},
                    EvaluateCase{"BlobVariable", Var(KVVariable::kBlob, 0), true, 0, false, ""},
                    EvaluateCase{"MissingVariable", Missing(), true, 0, false, ""},
                    EvaluateCase{"Local", Local(1), true, 7, false, ""},
                    EvaluateCase{"LocalWithoutTrigger", Local(1), false, 0, false, ""},
                    EvaluateCase{"EventArgument", Event(0), true, -1, false, ""},
                    EvaluateCase{"EventArgumentWithoutTrigger", Event(0), false, 0, false, ""},
                    EvaluateCase{"AssetList", Side{Side::kPlain, 0, 12, "", Operand::kAssetList}, true, 0, false, ""}),
    [](const testing::TestParamInfo<EvaluateCase>& info) { return std::string(info.param.name); });

// A statement on a variable: the result, as a number or a text, and the type
// it is stored under.
struct StatementCase {
    const char* name;
    // Must be a variable side, because the test looks up the variable behind it and compares the
    // final type with this side's type.
    Side left;
    StatementOperator op;
    Side right;
    int32_t number;    // for plain types
    const char* text;  // for String variables
};

class StatementTest : public ScriptValueTest, public testing::WithParamInterface<StatementCase> {};

TEST_P(StatementTest, StoresUnderTheVariablesOwnType) {
    const StatementCase& c = GetParam();
    const Operand left = Make(c.left);
    const Operand right = Make(c.right);
    // The reference is taken before the statement and read after it, so the checks see the
    // variable that the operand names. The old value id has to be saved now as well, because the
    // statement may replace the value object.
    ObjectRef<KVVariable> variable = left.GetVariable();
    ASSERT_FALSE(variable.IsNull());
    const int32_t oldValueId = variable->GetValueId();
    Operand::Execute(c.op, left, right, &fScope);
    EXPECT_EQ(variable->GetType(), c.left.type);
    if (c.left.type == KVVariable::kString) {
        EXPECT_EQ(TextOf(variable), c.text);
        // Every statement gives a text variable a new value object.
        EXPECT_TRUE(FindContent<KVString>(oldValueId).IsNull());
    } else if (c.left.type == KVVariable::kBlob) {
        // A statement leaves a blob variable alone, so it must still point to the very same
        // object, not to a copy.
        EXPECT_EQ(variable->GetValueId(), oldValueId);
    } else {
        EXPECT_EQ(variable->fValue, c.number);
    }
}

// Short names that keep each row of the tables below on one line; the same operators are used
// again in the tests on locals and named operations.
constexpr auto kAssign = StatementOperator::kAssign;
constexpr auto kInc = StatementOperator::kIncrement;
constexpr auto kDec = StatementOperator::kDecrement;
constexpr auto kAdd = StatementOperator::kAddAssign;
constexpr auto kSub = StatementOperator::kSubtractAssign;
constexpr auto kMul = StatementOperator::kMultiplyAssign;
constexpr auto kDiv = StatementOperator::kDivideAssign;
constexpr auto kMod = StatementOperator::kModuloAssign;
constexpr uint8_t kI = KVVariable::kInteger;
constexpr uint8_t kC = KVVariable::kCharacter;
constexpr uint8_t kB = KVVariable::kBoolean;

// Arithmetic runs on unsigned 32-bit numbers, then the variable's type narrows the result. For an
// Integer, -7 is 4294967289, so dividing by 2 gives 2147483644, and 0x10000 * 0x10001 keeps only
// 0x10000. For a Character, -2 / 2 gives 2147483647, whose low byte 0xFF is -1. For a Boolean, 0 -
// 1 is not zero and becomes 1. A zero divisor keeps the old value. A number assigned to a text
// uses its low byte: 300 is 0x12C, and 0x2C is a comma; 32 empties the text.
INSTANTIATE_TEST_SUITE_P(
    Operators, StatementTest,
    testing::Values(StatementCase{"IntAssign", Var(kI, 3), kAssign, Int(-9), -9, ""},
                    StatementCase{"IntIncrementWraps", Var(kI, INT32_MAX), kInc, Int(0), INT32_MIN, ""},
                    StatementCase{"IntDecrementWraps", Var(kI, INT32_MIN), kDec, Int(0), INT32_MAX, ""},
                    StatementCase{"IntAddWraps", Var(kI, INT32_MAX), kAdd, Int(2), INT32_MIN + 1, ""},
                    StatementCase{"IntSubtract", Var(kI, 5), kSub, Int(7), -2, ""},
                    StatementCase{"IntMultiplyKeepsLow32Bits", Var(kI, 0x10000), kMul, Int(0x10001), 0x10000, ""},
                    StatementCase{"IntDivideByZeroKeeps", Var(kI, 7), kDiv, Int(0), 7, ""},
                    StatementCase{"IntModuloByZeroKeeps", Var(kI, -7), kMod, Int(0), -7, ""},
                    StatementCase{"IntDivideIsUnsigned", Var(kI, -7), kDiv, Int(2), 2147483644, ""},
                    StatementCase{"IntModuloIsUnsigned", Var(kI, -7), kMod, Int(2), 1, ""},
                    StatementCase{"IntDivideByNegative", Var(kI, 7), kDiv, Int(-1), 0, ""},
                    StatementCase{"IntFromLocal", Var(kI, 1), kAdd, Local(1), 8, ""},
                    StatementCase{"IntFromText", Var(kI, 0), kAssign, Str("xyz"), 120, ""},
                    StatementCase{"CharIncrementWraps", Var(kC, 127), kInc, Int(0), -128, ""},
                    StatementCase{"CharAssignKeepsLowByte", Var(kC, 0), kAssign, Int(321), 65, ""},
                    StatementCase{"CharDivideIsUnsigned", Var(kC, -2), kDiv, Int(2), -1, ""},
                    StatementCase{"BoolIncrementStaysOne", Var(kB, 1), kInc, Int(0), 1, ""},
                    StatementCase{"BoolDecrementToZero", Var(kB, 1), kDec, Int(0), 0, ""},
                    StatementCase{"BoolDecrementFromZero", Var(kB, 0), kDec, Int(0), 1, ""},
                    StatementCase{"BoolAssignReduces", Var(kB, 0), kAssign, Int(5), 1, ""},
                    StatementCase{"BoolModuloByZeroKeeps", Var(kB, 1), kMod, Int(0), 1, ""},
                    StatementCase{"StrAppendCharacter", Str("ab"), kAdd, Int(67), 0, "abC"},
                    StatementCase{"StrAppendControlIgnored", Str("ab"), kAdd, Int(5), 0, "ab"},
                    StatementCase{"StrAppendText", Str("ab"), kAdd, Str("cd"), 0, "abcd"},
                    StatementCase{"StrAssignCharacter", Str("ab"), kAssign, Int(65), 0, "A"},
                    StatementCase{"StrAssignLowByte", Str("ab"), kAssign, Int(300), 0, ","},
                    StatementCase{"StrAssignSpaceEmpties", Str("ab"), kAssign, Int(32), 0, ""},
                    StatementCase{"StrAssignText", Str("ab"), kAssign, Str("zz"), 0, "zz"},
                    StatementCase{"StrIncrementKeepsText", Str("ab"), kInc, Int(0), 0, "ab"},
                    StatementCase{"StrDivideByZeroKeepsText", Str("ab"), kDiv, Int(0), 0, "ab"},
                    StatementCase{"BlobUnchanged", Var(KVVariable::kBlob, 0), kAssign, Int(4), 0, ""}),
    [](const testing::TestParamInfo<StatementCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptValueTest, StatementsOnLocalsGoThroughTheTrigger) {
    // Local 1 starts at 7 from the fixture, so adding 5 gives 12. The division by zero that
    // follows must leave that 12 in place.
    Operand::Execute(kAdd, Operand(1, Operand::kLocal), Operand(5, Operand::kInteger), &fScope);
    EXPECT_EQ(fScope.fLocals[1], 12);
    Operand::Execute(kDiv, Operand(1, Operand::kLocal), Operand(0, Operand::kInteger), &fScope);
    EXPECT_EQ(fScope.fLocals[1], 12);
    // Without a running trigger, and on a constant, nothing happens.
    Operand::Execute(kAdd, Operand(1, Operand::kLocal), Operand(5, Operand::kInteger), nullptr);
    Operand constant(3, Operand::kInteger);
    // The left side is a constant and has nowhere to store a result, so the operand keeps its own
    // 3 and the scope is not written either.
    Operand::Execute(kAssign, constant, Operand(5, Operand::kInteger), &fScope);
    EXPECT_EQ(fScope.fLocals[1], 12);
    EXPECT_EQ(constant.GetData(), 3);
}

// Each operator's own operation: on a variable and on a local through the
// operand, and on the local itself, 7 with 2 on the right gives the same
// result as Execute with the stored operator, a different one per operator.
struct NamedStatementCase {
    const char* name;
    StatementOperator op;
    // Increment and decrement take no right operand, but all rows share these two signatures so
    // that the test can call every operator alike. The small wrappers below drop the unused
    // argument.
    void (*onOperand)(const Operand& left, const Operand& right, OperandScope* scope);
    void (*onLocal)(const LocalVariable& local, const Operand& right, OperandScope* scope);
    int32_t result;
};

// Turns a member function, fixed as a template argument, into a plain function that fits the
// onLocal pointer. Each operator gets its own instance, so no object has to carry the member
// pointer.
template <void (LocalVariable::*statement)(const Operand&, OperandScope*) const>
void OnLocal(const LocalVariable& local, const Operand& right, OperandScope* scope) {
    (local.*statement)(right, scope);
}
void OperandIncrement(const Operand& left, const Operand&, OperandScope* scope) { Operand::Increment(left, scope); }
void OperandDecrement(const Operand& left, const Operand&, OperandScope* scope) { Operand::Decrement(left, scope); }
void LocalIncrement(const LocalVariable& local, const Operand&, OperandScope* scope) { local.Increment(scope); }
void LocalDecrement(const LocalVariable& local, const Operand&, OperandScope* scope) { local.Decrement(scope); }

class NamedStatementTest : public ScriptValueTest, public testing::WithParamInterface<NamedStatementCase> {};

TEST_P(NamedStatementTest, EachOperatorHasItsOwnOperation) {
    const NamedStatementCase& c = GetParam();
    const Operand two(2, Operand::kInteger);
    const Operand named = Make(Var(kI, 7));
    c.onOperand(named, two, &fScope);
    EXPECT_EQ(named.GetVariable()->fValue, c.result);
    // A second variable with 7 is needed because the first already holds a result; running both on
    // one variable would apply the operator twice.
    const Operand dispatched = Make(Var(kI, 7));
    Operand::Execute(c.op, dispatched, two, &fScope);
    EXPECT_EQ(dispatched.GetVariable()->fValue, c.result);

    // The expected results hold only for a start value of 7, so the test stops here if the
    // fixture's value for local 1 ever changes. Locals 2 and 3 are set to 7 below, which gives
    // each way of calling its own untouched local.
    ASSERT_EQ(fScope.fLocals[1], 7);
    c.onOperand(Operand(1, Operand::kLocal), two, &fScope);
    EXPECT_EQ(fScope.fLocals[1], c.result);
    fScope.fLocals[2] = 7;
    // An integer local with index 2 uses code 2 in the scope, which is why the result is read from
    // fLocals[2].
    c.onLocal(LocalVariable(kIntegerLocal, 2), two, &fScope);
    EXPECT_EQ(fScope.fLocals[2], c.result);
    fScope.fLocals[3] = 7;
    Operand::Execute(c.op, Operand(3, Operand::kLocal), two, &fScope);
    EXPECT_EQ(fScope.fLocals[3], c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, NamedStatementTest,
    testing::Values(
        NamedStatementCase{"Assign", kAssign, Operand::Assign, OnLocal<&LocalVariable::Assign>, 2},
        NamedStatementCase{"Increment", kInc, OperandIncrement, LocalIncrement, 8},
        NamedStatementCase{"Decrement", kDec, OperandDecrement, LocalDecrement, 6},
        NamedStatementCase{"AddAssign", kAdd, Operand::AddAssign, OnLocal<&LocalVariable::AddAssign>, 9},
        NamedStatementCase{"SubtractAssign", kSub, Operand::SubtractAssign, OnLocal<&LocalVariable::SubtractAssign>, 5},
        NamedStatementCase{"MultiplyAssign", kMul, Operand::MultiplyAssign, OnLocal<&LocalVariable::MultiplyAssign>, 14},
        NamedStatementCase{"DivideAssign", kDiv, Operand::DivideAssign, OnLocal<&LocalVariable::DivideAssign>, 3},
        NamedStatementCase{"ModuloAssign", kMod, Operand::ModuloAssign, OnLocal<&LocalVariable::ModuloAssign>, 1}),
    [](const testing::TestParamInfo<NamedStatementCase>& info) { return std::string(info.param.name); });

// One condition: left, the operator code, right, the answer.
struct CompareCase {
    const char* name;
    Side left;
    // A plain number rather than the enum below, so that a row can also pass a code that is no
    // operator.
    uint32_t code;
    Side right;
    bool withScope;
    bool result;
};

class CompareTest : public ScriptValueTest, public testing::WithParamInterface<CompareCase> {};

TEST_P(CompareTest, Answers) {
    const CompareCase& c = GetParam();
    const Operand left = Make(c.left);
    const Operand right = Make(c.right);
    EXPECT_EQ(Operand::Compare(c.code, left, right, c.withScope ? &fScope : nullptr), c.result);
}

// The order is the contract: the names count from 0 to 7 and are passed to Compare as they are, so
// inserting or moving one would test the wrong operator. The first free code, 8, is used for the
// unknown operator, which answers false.
enum : uint32_t { kEq, kNe, kGt, kLt, kGe, kLe, kAnd, kOr };

// Numbers compare unsigned: -1 is 4294967295 and lies above 1, and the character 0xE9 reads as
// -23, or 4294967273, above 5. Two texts compare as texts. Against a number, a one-character text
// counts as its character, so "a" equals 97, but "abc" does not equal 97 and lies below 5. A
// missing variable equals another missing one yet differs from 0, although it evaluates to 0.
// Event arguments without a scope count as 0.
INSTANTIATE_TEST_SUITE_P(
    Operators, CompareTest,
    testing::Values(CompareCase{"CharEqualsInt", Chr('A'), kEq, Int(65), true, true},
                    CompareCase{"IntEqualsChar", Int(65), kEq, Chr('A'), true, true},
                    CompareCase{"NotEquals", Int(1), kNe, Int(2), true, true},
                    CompareCase{"MinusOneAboveOneUnsigned", Int(-1), kGt, Int(1), true, true},
                    CompareCase{"OneBelowMinusOne", Int(1), kLt, Int(-1), true, true},
                    CompareCase{"GreaterOrEqualWhenEqual", Int(4), kGe, Int(4), true, true},
                    CompareCase{"LessOrEqualFalseWhenAbove", Int(5), kLe, Int(4), true, false},
                    CompareCase{"HighCharVariableAboveFive", Var(kC, 0xE9), kGt, Int(5), true, true},
                    CompareCase{"IntVariableMinimumAboveMaximum", Var(kI, INT32_MIN), kGt, Int(INT32_MAX), true, true},
                    CompareCase{"ConstantBelowVariable", Int(3), kLt, Var(kI, -1), true, true},
                    CompareCase{"ConstantAboveVariable", Int(-1), kGt, Var(kI, 3), true, true},
                    CompareCase{"OneCharTextEqualsNumber", Str("a"), kEq, Int(97), true, true},
                    CompareCase{"LongTextNotEqualNumber", Str("abc"), kEq, Int(97), true, false},
                    CompareCase{"ConstantAboveLongText", Int(5), kGt, Str("abc"), true, true},
                    CompareCase{"NumberEqualsOneCharText", Int(97), kEq, Str("a"), true, true},
                    CompareCase{"TextsCompareAsText", Str("b"), kGt, Str("a"), true, true},
                    CompareCase{"TextsEqual", Str("a"), kEq, Str("a"), true, true},
                    CompareCase{"EmptyTextsEqual", Str(""), kEq, Str(""), true, true},
                    CompareCase{"TextsAreCaseSensitive", Str("a"), kEq, Str("A"), true, false},
                    CompareCase{"TextAndOne", Str("xyz"), kAnd, Int(1), true, true},
                    CompareCase{"ZeroAndOne", Int(0), kAnd, Int(1), true, false},
                    CompareCase{"ZeroOrZero", Int(0), kOr, Int(0), true, false},
                    CompareCase{"ZeroOrBoolean", Int(0), kOr, Var(kB, 1), true, true},
                    CompareCase{"MissingEqualsItself", Missing(), kEq, Missing(), true, true},
                    CompareCase{"MissingNotAboveItself", Missing(), kGt, Missing(), true, false},
                    CompareCase{"MissingNotEqualToZero", Missing(), kNe, Int(0), true, true},
                    CompareCase{"LocalEqualsItsValue", Local(1), kEq, Int(7), true, true},
                    CompareCase{"ConstantBelowLocal", Int(3), kLt, Local(1), true, true},
                    CompareCase{"ConstantNotAboveAnEqualLocal", Int(7), kGt, Local(1), true, false},
                    CompareCase{"ConstantAboveALowerLocal", Int(8), kGt, Local(1), true, true},
                    CompareCase{"ConstantNotAboveAnEqualEventArgument", Int(-1), kGt, Event(0), true, false},
                    CompareCase{"ConstantEqualToAnEventArgument", Int(-1), kGe, Event(0), true, true},
                    CompareCase{"EventArgumentAboveUnsigned", Event(0), kGt, Int(5), true, true},
                    CompareCase{"EventWithoutTriggerEqualsZero", Event(0), kEq, Int(0), false, true},
                    CompareCase{"EventWithoutTriggerNotAbove", Event(0), kGt, Int(0), false, false},
                    CompareCase{"ConstantAboveEventWithoutTrigger", Int(1), kGt, Event(0), false, true},
                    CompareCase{"UnknownOperator", Int(1), 8, Int(1), true, false}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    int32_t kind;
    // For a variable row only zero or not zero matters: any other number asks for a new variable,
    // whose real id then replaces it. In the other rows this is the operand's data as it stands.
    int32_t data;
    uint8_t ownerClass;  // for a variable; 0 none
    bool isConst;
    const char* text;
    const char* typed;
};

class OperandTextTest : public ScriptValueTest, public testing::WithParamInterface<TextCase> {};

TEST_P(OperandTextTest, ShowsNameAndClass) {
    const TextCase& c = GetParam();
    Operand operand(c.data, c.kind);
    // Data 0 skips the setup, so the operand points to no variable and both texts come out empty.
    // The variable created otherwise keeps its first type, Boolean, which is why these rows expect
    // Bool.
    if (c.kind == Operand::kVariable && c.data != 0) {
        ObjectRef<KVVariable> variable = NewVariable();
        variable->SetName("score");
        variable->SetConst(c.isConst);
        variable->fOwnerClass = c.ownerClass;
        operand.SetVariable(variable->fID);
    }
    SafeString text("left over");
    // GetText fills the given string and returns that same string, so the addresses are compared.
    // The old content must be replaced even when the result is empty. The trigger's event type
    // supplies the argument names: for a mouse click index 1 is YCoord, and index 2 has no name.
    EXPECT_EQ(&operand.GetText(text, KVTrigger::kMouseClick), &text);
    EXPECT_STREQ(text.Text(), c.text);
    EXPECT_STREQ(operand.GetTypedText().Text(), c.typed);
}

// Integers are shown unsigned, so -1 reads 4294967295. A local's code holds its type and its
// letter: codes from 10000 are Booleans and from 20000 Characters, and the rest counts letters
// from A = 0. So 7 is IntegerH, 10002 is BooleanC and 20003 is CharacterD. The const mark appears
// in the typed text only, not in the name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OperandTextTest,
    testing::Values(TextCase{"Default", Operand::kInteger, 0, 0, false, "0", " (Int)"},
                    TextCase{"NegativeShowsUnsigned", Operand::kInteger, -1, 0, false, "4294967295", " (Int)"},
                    TextCase{"Character", Operand::kCharacter, 'q', 0, false, "q", " (Char)"},
                    TextCase{"NodeVariable", Operand::kVariable, 1, 40, false, "Node::score", " (Bool)"},
                    TextCase{"ConstInterfaceVariable", Operand::kVariable, 1, 79, true, "Iface::score",
                             " (const Bool)"},
                    TextCase{"HotSpotOwnerShowsIcon", Operand::kVariable, 1, 57, false, "Icon::score", " (Bool)"},
                    TextCase{"MissingVariable", Operand::kVariable, 0, 0, false, "", ""},
                    TextCase{"IntegerLocal", Operand::kLocal, 7, 0, false, "Local::IntegerH", " (Int)"},
                    TextCase{"BooleanLocal", Operand::kLocal, 10002, 0, false, "Local::BooleanC", " (Bool)"},
                    TextCase{"CharacterLocal", Operand::kLocal, 20003, 0, false, "Local::CharacterD", " (Char)"},
                    TextCase{"EventArgumentByName", Operand::kEventParam, 1, 0, false, "Event::YCoord", " (Int)"},
                    TextCase{"EventArgumentTheEventLacks", Operand::kEventParam, 2, 0, false, "Event::", " (Int)"},
                    TextCase{"MissingAssetList", Operand::kAssetList, 4242, 0, false, "", " (Asset)"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(OperandValueClass, CompatibilityAndNames) {
    // Row: the left class, in ValueClass order (Bool, Str, Char, Int, Asset);
    // column: the right one.
    constexpr bool kCompatibleClasses[5][5] = {
        {true, false, false, true, false},  {false, true, true, false, false}, {false, true, true, true, false},
        {true, false, true, true, false},   {false, false, false, false, true},
    };
    // Runs through all 25 pairs in both directions. The relation is symmetric but does not chain:
    // Str goes with Char and Char goes with Int, yet Str does not go with Int, so compatibility
    // cannot be worked out through a third class.
    for (uint8_t left = 0; left < 5; ++left) {
        for (uint8_t right = 0; right < 5; ++right) {
            EXPECT_EQ(Operand::IsCompatible(static_cast<ValueClass>(left), static_cast<ValueClass>(right)),
                      kCompatibleClasses[left][right])
                << ValueClassName(left).Text() << " and " << ValueClassName(right).Text();
        }
    }
    // The table above uses bare numbers; these checks use the enumerators by name and so tie the
    // rows and columns to the classes they stand for.
    EXPECT_TRUE(Operand::IsCompatible(ValueClass::kChar, ValueClass::kInt));
    EXPECT_FALSE(Operand::IsCompatible(ValueClass::kInt, ValueClass::kStr));
    EXPECT_TRUE(Operand::IsCompatible(ValueClass::kAsset, ValueClass::kAsset));
    EXPECT_FALSE(Operand::IsCompatible(ValueClass::kBool, ValueClass::kChar));
    EXPECT_STREQ(ValueClassName(4).Text(), "Asset");
    // A number past the last class gives an empty name, so a caller can ask for any value without
    // checking the range first.
    EXPECT_STREQ(ValueClassName(5).Text(), "");
    EXPECT_EQ(Operand().GetValueClass(), ValueClass::kInt);
    EXPECT_EQ(Operand(0x41, Operand::kCharacter).GetValueClass(), ValueClass::kChar);
}

}  // namespace
