// The registration callouts, run by name: what each group keeps when an
// argument names no variable, the completion tests writing their done flags
// from what was registered, and the hint callouts' glow and list.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "game/CalloutTable.h"
#include "runtime/HintState.h"
#include "runtime/RegisteredVariables.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

// An id that names no object of either store.
constexpr int32_t kNoVariable = 999999;
// Neither 0 nor 1, the two values a done flag is expected to take, so a flag still holding 7 was
// never written.
constexpr int32_t kUnwritten = 7;

// Variables in the saved-state store and callouts run by name.
class RegistrationFixture : public WorldFixture {
protected:
    // The state store has to be open before Variable adds anything to it. EXPECT is used because
    // the ASSERT macros return from the function, which a constructor does not allow.
    RegistrationFixture() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }
    ~RegistrationFixture() override
    {
        // Hints and registered variables are reached through free functions and outlive a fixture,
        // so they are let go here, while the world and the held variables still exist. Slots left
        // filled would break the tests that expect them empty. The queue is emptied last, as
        // ClearHints is given it too.
        ClearHints(fWorld.fQueue);
        TheRegisteredVariables().Release();
        fWorld.fQueue.DeleteAll();
    }

    // Makes an integer variable in the state store and returns its id, which is how callouts name
    // it. An id of 0 keeps the one the object was built with; another id is set before AddObject,
    // so the store takes the variable in under that id.
    int32_t Variable(int32_t value, int32_t id = 0)
    {
        auto* const variable = new KVVariable();
        if (id != 0) variable->fID = id;
        variable->SetInteger(value);
        const ObjectRef<KVVariable> held(variable, kAdoptRef);
        fDatabase->StateStore().AddObject(variable, 1, 0);
        // The fixture keeps a reference of its own, so the plain pointers that Find hands out stay
        // valid until the test ends.
        fHeld.push_back(held);
        return variable->fID;
    }
    // Searches the fixture's own list, not the store, and gives null for an id that Variable did
    // not make. The tests use the result unchecked, so they pass only ids they got from Variable.
    KVVariable* Find(int32_t id) const
    {
        for (const ObjectRef<KVVariable>& held : fHeld) {
            if (held->fID == id) return held.Get();
        }
        return nullptr;
    }
    // The ids come back in the order of the values. That matters because a registration callout
    // tells its arguments apart by position.
    std::vector<int32_t> Variables(const std::vector<int32_t>& values)
    {
        std::vector<int32_t> ids;
        for (const int32_t value : values) ids.push_back(Variable(value));
        return ids;
    }

    // Runs the callout with each id as a variable argument.
    void RunWithVariables(const char* name, const std::vector<int32_t>& ids)
    {
        std::vector<Operand> arguments;
        for (const int32_t id : ids) arguments.emplace_back(id, Operand::kVariable);
        Run(name, arguments);
    }
    // The argument count is set before the arguments are filled in by index. RunWithVariables and
    // RunWithData both end here and differ only in the kind of operand they build.
    void Run(const char* name, const std::vector<Operand>& arguments)
    {
        ObjectRef<KVAction> action = Add(new KVAction());
        action->SetKind(KVAction::kCallout);
        action->SetFunctionName(String(name));
        action->SetArgumentCount(static_cast<uint32_t>(arguments.size()));
        for (uint32_t index = 0; index < arguments.size(); ++index) action->SetArgument(index, arguments[index]);
        DispatchCallout(action.Get(), &fWorld.fQueue);
    }
    // Passes plain integers, also where the number is the id of a trigger or list, as with
    // SetVYList. An empty list runs the callout without arguments, as the completion tests need.
    void RunWithData(const char* name, std::initializer_list<int32_t> data)
    {
        std::vector<Operand> arguments;
        for (const int32_t datum : data) arguments.emplace_back(datum, Operand::kInteger);
        Run(name, arguments);
    }

    // The ids held in the slots from first on.
    static std::vector<int32_t> HeldIds(size_t first, size_t count)
    {
        std::vector<int32_t> ids;
        for (size_t slot = first; slot < first + count; ++slot) {
            const KVVariable* const variable = TheRegisteredVariables().Get(slot);
            ids.push_back(variable == nullptr ? 0 : variable->fID);
        }
        return ids;
    }

    runtime_fixtures::RuntimeWorld fWorld;
    std::vector<ObjectRef<KVVariable>> fHeld;
};

// --- Null rules.

struct NullRuleCase {
    const char* name;
    size_t count;
    size_t firstSlot;
    // All-or-nothing groups keep the previous variables; the others store
    // every argument, the one naming nothing included.
    bool keepsPrevious;
};

// Found by googletest through the namespace of its argument; without it a failing case would be
// printed as raw bytes.
void PrintTo(const NullRuleCase& c, std::ostream* out) { *out << c.name; }

class NullRuleTest : public RegistrationFixture, public testing::WithParamInterface<NullRuleCase> {};

// A second registration whose last argument names no variable.
TEST_P(NullRuleTest, AnArgumentNamingNoVariable)
{
    const NullRuleCase& c = GetParam();
    // The first registration names real variables throughout. It is asserted, since the second one
    // proves nothing about keeping or replacing unless the slots were filled before.
    const std::vector<int32_t> first = Variables(std::vector<int32_t>(c.count, 1));
    RunWithVariables(c.name, first);
    ASSERT_EQ(HeldIds(c.firstSlot, c.count), first);

    // Fresh variables, so their ids differ from the first set at each position. With RegNode2Vars,
    // ids a, b, c are followed by d, e and one that names nothing: the slots must still read a, b,
    // c. With RegCookEmail, a, b followed by c and nothing must read c, 0.
    std::vector<int32_t> second = Variables(std::vector<int32_t>(c.count, 1));
    second.back() = kNoVariable;
    RunWithVariables(c.name, second);

    std::vector<int32_t> expected = second;
    // HeldIds gives 0 for an empty slot, which is what a group that stores each argument leaves
    // for the one naming nothing.
    expected.back() = 0;
    EXPECT_EQ(HeldIds(c.firstSlot, c.count), c.keepsPrevious ? first : expected);
}

// The count has to match the number of slots the group fills from its first slot on, since it sets
// both how many arguments are passed and how many slots are read back. Eleven groups keep their
// previous variables and the last four do not.
INSTANTIATE_TEST_SUITE_P(
    Groups, NullRuleTest,
    testing::Values(NullRuleCase{"RegCurrNode", 1, RegisteredVariables::kCurrentNode, true},
                    NullRuleCase{"RegNode2Vars", 3, RegisteredVariables::kNode2, true},
                    NullRuleCase{"RegNode3Vars", 4, RegisteredVariables::kNode3, true},
                    NullRuleCase{"RegNode4Vars", 2, RegisteredVariables::kNode4, true},
                    NullRuleCase{"RegNode5Vars", 3, RegisteredVariables::kNode5, true},
                    NullRuleCase{"RegNode6Vars", 2, RegisteredVariables::kNode6, true},
                    NullRuleCase{"RegLink2Vars", 2, RegisteredVariables::kLink2, true},
                    NullRuleCase{"RegLink3Vars", 2, RegisteredVariables::kLink3, true},
                    NullRuleCase{"RegUberVars", 3, RegisteredVariables::kCounters, true},
                    NullRuleCase{"RegViewState", 1, RegisteredVariables::kViewState, true},
                    NullRuleCase{"RegViewSpecial", 1, RegisteredVariables::kSpecialView, true},
                    NullRuleCase{"RegVaskelNode2", 20, RegisteredVariables::kVaskelNode2, false},
                    NullRuleCase{"RegVaskelNode3", 18, RegisteredVariables::kVaskelNode3, false},
                    NullRuleCase{"RegVaskelNode6", 5, RegisteredVariables::kVaskelNode6, false},
                    NullRuleCase{"RegCookEmail", 2, RegisteredVariables::kCookEmail, false}),
    [](const testing::TestParamInfo<NullRuleCase>& info) { return std::string(info.param.name); });

// --- Completion tests.

struct DoneCase {
    const char* label;
    const char* registration;
    const char* test;
    // The value the current-node variable holds when the test callout runs.
    int32_t node;
    // The group's values before its done flag, which comes last.
    std::vector<int32_t> values;
    int32_t expected;
};

void PrintTo(const DoneCase& c, std::ostream* out) { *out << c.label; }

class CompletionTest : public RegistrationFixture, public testing::WithParamInterface<DoneCase> {};

TEST_P(CompletionTest, WritesTheDoneFlagFromTheRegisteredVariables)
{
    const DoneCase& c = GetParam();
    // Has the fixed id 5122 and is registered nowhere, so it can be found only by looking that id
    // up in the state store, where it reads 1.
    Variable(1, 5122);
    // Registered before the completion test runs, because without a current node the done flag
    // would not be written at all.
    RunWithVariables("RegCurrNode", {Variable(c.node)});
    std::vector<int32_t> group = Variables(c.values);
    // Appended last, since the groups take their done flag as the final argument. It starts at 7,
    // so an expected 0 is not simply what was there before.
    const int32_t done = Variable(kUnwritten);
    group.push_back(done);
    RunWithVariables(c.registration, group);
    RunWithData(c.test, {});
    EXPECT_EQ(Find(done)->GetBoolean(), c.expected);
}

// With {1, 2} node 2 is not done and with {1, 3} it is, so its count must get past 2. Node 3
// accepts a count of 2 while its third value is 0, but not when that is 1. Node 4 tested at node 5
// gets a false written, which differs from being skipped. For node 6 the value 2 fails, so the
// condition is compared with 1 and not merely with zero.
INSTANTIATE_TEST_SUITE_P(
    Rules, CompletionTest,
    testing::Values(DoneCase{"Node2CountTwo", "RegNode2Vars", "SetIsNode2Done", 2, {1, 2}, 0},
                    DoneCase{"Node2CountThree", "RegNode2Vars", "SetIsNode2Done", 2, {1, 3}, 1},
                    DoneCase{"Node3ModeOffCountTwo", "RegNode3Vars", "SetIsNode3Done", 3, {1, 2, 0}, 1},
                    DoneCase{"Node3ModeOnCountTwo", "RegNode3Vars", "SetIsNode3Done", 3, {1, 2, 1}, 0},
                    DoneCase{"Node4AtNode5WritesFalse", "RegNode4Vars", "SetIsNode4Done", 5, {1}, 0},
                    DoneCase{"Node4", "RegNode4Vars", "SetIsNode4Done", 4, {1}, 1},
                    DoneCase{"Node5OneConditionOnly", "RegNode5Vars", "SetIsNode5Done", 5, {0, 1}, 0},
                    DoneCase{"Node6ConditionNotExactlyOne", "RegNode6Vars", "SetIsNode6Done", 6, {2}, 0},
                    DoneCase{"Link2AtTwelve", "RegLink2Vars", "SetIsLink2Done", 12, {1}, 1},
                    DoneCase{"Link3AtThirteen", "RegLink3Vars", "SetIsLink3Done", 13, {1}, 1}),
    [](const testing::TestParamInfo<DoneCase>& info) { return std::string(info.param.label); });

// Without the current node registered no done flag is written.
TEST_F(RegistrationFixture, ACompletionTestWithoutTheCurrentNodeWritesNothing)
{
    // No current node is registered here; the slots were released when the previous fixture went.
    // The flag must still be the integer 7.
    const int32_t done = Variable(kUnwritten);
    RunWithVariables("RegNode4Vars", {Variable(1), done});
    RunWithData("SetIsNode4Done", {});
    EXPECT_EQ(Find(done)->GetInteger(), kUnwritten);
}

// --- Further variables.

// The view-state variable becomes the Character 0, whatever it held.
TEST_F(RegistrationFixture, RegViewStateResetsTheVariableToCharacterZero)
{
    const int32_t state = Variable(41);
    RunWithVariables("RegViewState", {state});
    EXPECT_EQ(Find(state)->GetType(), KVVariable::kCharacter);
    EXPECT_EQ(Find(state)->GetCharacter(), 0);
}

// The day-night variable is read and neither held nor changed.
TEST_F(RegistrationFixture, RegDayNightChangesNothing)
{
    const int32_t dayNight = Variable(3);
    // Setting up the variable may have marked it, so the mark is cleared before the callout gets
    // its chance to set one.
    Find(dayNight)->SetDirty(0);
    RunWithVariables("RegDayNight", {dayNight});
    EXPECT_EQ(Find(dayNight)->GetInteger(), 3);
    EXPECT_EQ(Find(dayNight)->Dirty(), 0);
    // Looks through all slots, not just one, so a variable held under the wrong group would be
    // found too.
    for (size_t slot = 0; slot < RegisteredVariables::kSlotCount; ++slot) {
        EXPECT_EQ(TheRegisteredVariables().Get(slot), nullptr) << "slot " << slot;
    }
}

// --- Hints.

struct GlowCase {
    int32_t value;
    bool glowing;
    int32_t counter;
};

class GlowTest : public RegistrationFixture, public testing::WithParamInterface<GlowCase> {};

// From a glow of 5: a negative value changes nothing, 1 glows without a
// value, 2 and above store it, 0 puts the glow out.
TEST_P(GlowTest, SetVYGlowFromAGlowOfFive)
{
    // Each case starts from a stored 5, which tells "unchanged" from "reset": -1 leaves the 5,
    // while 1 keeps the glow on but drops the counter to 0.
    RunWithData("SetVYGlow", {5});
    RunWithData("SetVYGlow", {GetParam().value});
    EXPECT_EQ(HintGlowing(), GetParam().glowing);
    EXPECT_EQ(HintCounter(), GetParam().counter);
}

INSTANTIATE_TEST_SUITE_P(Values, GlowTest,
                         testing::Values(GlowCase{-1, true, 5}, GlowCase{1, true, 0}, GlowCase{2, true, 2},
                                         GlowCase{0, false, 0}));

// A list id that names no action list still replaces the held trigger;
// ClearVYList lets go of both.
TEST_F(RegistrationFixture, SetVYListKeepsTheTriggerOfAMissingListAndClearVYListDropsBoth)
{
    // Two triggers are needed to see a replacement, as setting the same one again would look like
    // nothing had happened.
    const ObjectRef<KVTrigger> first = Add(new KVTrigger());
    const ObjectRef<KVTrigger> second = Add(new KVTrigger());
    const ObjectRef<KVActionList> list = Add(new KVActionList());
    RunWithData("SetVYList", {first->fID, list->fID});
    ASSERT_EQ(HintTriggerId(), first->fID);
    ASSERT_EQ(HintActionListId(), list->fID);

    // The trigger changes to the second one and the list goes to 0. The earlier list is not kept
    // beside the new trigger.
    RunWithData("SetVYList", {second->fID, kNoVariable});
    EXPECT_EQ(HintTriggerId(), second->fID);
    EXPECT_EQ(HintActionListId(), 0);

    // Both are set again first, because the call before left no list and ClearVYList would have
    // had only the trigger to drop.
    RunWithData("SetVYList", {first->fID, list->fID});
    RunWithData("ClearVYList", {});
    EXPECT_EQ(HintTriggerId(), 0);
    EXPECT_EQ(HintActionListId(), 0);
}

}  // namespace
