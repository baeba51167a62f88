// Callout dispatch: every script name found in the table, names that must
// not be, actions whose record carries a condition or fewer arguments than
// the callout reads, a callout run from inside another, a result that leaves
// an unchanged variable unmarked, and a database failure that ends only the
// callout it happened in.

#include "game/CalloutTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "objectdb/base/FailureFrame.h"
#include "tests/game/CalloutFixture.h"
#include "tests/game/CalloutNames.h"

namespace KESTRO_UNITY_ID {

using callout_fixtures::CalloutFixture;
using callout_fixtures::kCalloutNames;

// Comparing the two lists catches a lost, misspelt or moved entry, and searching for each name
// then shows that the order of the table suits the search.
TEST(CalloutTableTest, HoldsEveryScriptNameWhereTheSearchFindsIt)
{
    const std::span<const CalloutEntry> table = CalloutTable();
    // Stops the test on a mismatch, because the loop indexes the table by the positions of the
    // other list.
    ASSERT_EQ(table.size(), kCalloutNames.size());
    for (size_t index = 0; index < kCalloutNames.size(); ++index) {
        EXPECT_EQ(table[index].fName, kCalloutNames[index]);
        EXPECT_NE(table[index].fFunction, nullptr) << kCalloutNames[index];
        EXPECT_EQ(FindCallout(table, kCalloutNames[index]), static_cast<int>(index)) << kCalloutNames[index];
    }
}

struct LookupCase {
    const char* fLabel;
    const char* fName;
    int fExpected;  // -1: not found
};

class CalloutLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(CalloutLookupTest, FindsOnlyTheExactName)
{
    EXPECT_EQ(FindCallout(CalloutTable(), GetParam().fName), GetParam().fExpected);
}

// The found names cover both ends, the middle and neighbours whose order depends on letter case:
// RegVYIcon at 148 comes just before RegVaskelNode2 at 149, as Y sorts before a. The names not
// found are near misses, or fall before, between or after the entries. The numbers are positions
// in the table and move when a name is inserted ahead of them.
INSTANTIATE_TEST_SUITE_P(
    Names, CalloutLookupTest,
    testing::Values(LookupCase{"First", "AddIFLExcept", 0}, LookupCase{"Last", "TextOn", 202},
                    LookupCase{"Middle", "MainScroll", 57}, LookupCase{"FourteenCharacters", "PrefTranslucnt", 115},
                    LookupCase{"FourteenWithDigit", "RegVaskelNode2", 149},
                    LookupCase{"UpperCaseSortsFirst", "RegVYIcon", 148},
                    LookupCase{"FirstInLowerCase", "addiflexcept", -1}, LookupCase{"Empty", "", -1},
                    LookupCase{"BeforeTheFirst", "AAA", -1}, LookupCase{"AfterTheLast", "Zebra", -1},
                    LookupCase{"Prefix", "MainScrol", -1}, LookupCase{"Longer", "MainScrolls", -1},
                    LookupCase{"BetweenTwoNames", "MainScrollX", -1}, LookupCase{"TrailingSpace", "TextOn ", -1}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.fLabel); });

TEST(CalloutTableTest, SearchOfAnEmptyTableFindsNothing)
{
    // With no entries there is no first or middle element to compare, so the search must return -1
    // without reading one.
    EXPECT_EQ(FindCallout({}, "TextOn"), -1);
}

// There are no expectations here: the test passes if no callout crashes or fails when its
// arguments are missing. The callouts share one world, so each also runs after whatever the
// earlier ones left behind.
TEST_F(CalloutFixture, EveryNameRunsWithoutArgumentsAndWithoutATrigger)
{
    for (const std::string_view name : kCalloutNames) {
        ObjectRef<KVAction> action = Callout(std::string(name).c_str(), {});
        DispatchCallout(action.Get(), &fWorld.fQueue);
        // Lets work that the callout queued run before the next name is tried.
        fWorld.Pump();
    }
    // A null action must be accepted and do nothing.
    DispatchCallout(nullptr, &fWorld.fQueue);
}

// RandGen with a high bound of 0 always draws 0: the callout's effect is
// known, so the way its arguments are read shows.
TEST_F(CalloutFixture, ReadsNameAndArgumentsAfterAConditionAsWithout)
{
    for (const bool condition : {false, true}) {
        ObjectRef<KVVariable> variable = Variable(5);
        ObjectRef<KVAction> action = Callout("RandGen", {Var(variable), Int(0)}, condition);
        // Makes sure that the second round really has a condition; otherwise it would only repeat
        // the first.
        ASSERT_EQ(action->HasCondition(), condition);
        DispatchCallout(action.Get(), &fWorld.fQueue);
        EXPECT_EQ(variable->GetInteger(), 0) << "condition " << condition;
    }
}

TEST_F(CalloutFixture, AMissingArgumentReadsAsDatumZero)
{
    ObjectRef<KVVariable> variable = Variable(5);
    // Only the variable is given. The missing high bound reads as 0, so the draw is 0 and the
    // value goes from 5 to 0.
    ObjectRef<KVAction> highMissing = Callout("RandGen", {Var(variable)});
    DispatchCallout(highMissing.Get(), &fWorld.fQueue);
    EXPECT_EQ(variable->GetInteger(), 0);

    // Datum 0 names no variable: nothing is drawn and nothing fails.
    ObjectRef<KVAction> allMissing = Callout("RandGen", {});
    DispatchCallout(allMissing.Get(), &fWorld.fQueue);
}

TEST_F(CalloutFixture, NamesOutsideTheTableDoNothing)
{
    // Wrong case, one letter short, one letter too many and empty. Were any of them taken for
    // RandGen, the bound of 0 would turn the 5 into 0.
    for (const char* name : {"randgen", "RANDGEN", "RandGe", "RandGenX", ""}) {
        ObjectRef<KVVariable> variable = Variable(5);
        ObjectRef<KVAction> action = Callout(name, {Var(variable), Int(0)});
        DispatchCallout(action.Get(), &fWorld.fQueue);
        EXPECT_EQ(variable->GetInteger(), 5) << '"' << name << '"';
        EXPECT_EQ(variable->Dirty(), 0) << '"' << name << '"';
    }
}

TEST_F(CalloutFixture, AResultEqualToTheValueLeavesTheVariableUnmarked)
{
    ObjectRef<KVVariable> same = Variable(0);
    ObjectRef<KVAction> action = Callout("RandGen", {Var(same), Int(0)});
    DispatchCallout(action.Get(), &fWorld.fQueue);
    EXPECT_EQ(same->GetInteger(), 0);
    EXPECT_EQ(same->Dirty(), 0);

    ObjectRef<KVVariable> changed = Variable(3);
    // A range from 7 to 7 leaves one possible result, so the change from 3 is certain and the mark
    // can be checked without depending on chance.
    ObjectRef<KVAction> other = Callout("RandGenRange", {Var(changed), Int(7), Int(7)});
    DispatchCallout(other.Get(), &fWorld.fQueue);
    EXPECT_EQ(changed->GetInteger(), 7);
    EXPECT_NE(changed->Dirty(), 0);
}

// The inner callouts are dispatched while the outer one's action list is being run. Their results
// differ, 0 and 9, so the checks show that both ran and that each read its own arguments.
TEST_F(CalloutFixture, ACalloutRunsCalloutsThroughTheActionListItStarts)
{
    ObjectRef<KVVariable> first = Variable(5);
    ObjectRef<KVVariable> second = Variable(6);
    ObjectRef<KVAction> inner = Callout("RandGen", {Var(first), Int(0)});
    ObjectRef<KVAction> innerRange = Callout("RandGenRange", {Var(second), Int(9), Int(9)});
    ObjectRef<KVActionList> list = Add(new KVActionList());
    list->Items().Add(*inner.Get());
    list->Items().Add(*innerRange.Get());
    ObjectRef<KVTrigger> trigger = Add(new KVTrigger());
    trigger->SetActionListId(list->fID);

    ObjectRef<KVAction> outer = Callout("DoActionList", {Int(trigger->fID), Int(list->fID)});
    DispatchCallout(outer.Get(), &fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(first->GetInteger(), 0);
    EXPECT_EQ(second->GetInteger(), 9);
}

// A callout that fails inside the object database after writing one variable.
ObjectRef<KVVariable>* gFailingTarget = nullptr;

// Table entries are plain function pointers, which cannot capture anything, so the variable to
// write is reached through the global pointer. The test must set that pointer before dispatching.
void WriteThenFail(KVAction*, EventQueue*)
{
    (*gFailingTarget)->SetInteger(1);
    // Control does not come back from here. The test expects to find 1 in the variable, so the
    // write of 2 below must not be reached.
    CNeoFailure::Fail(CNeoFailure::kNoSuchObject);
    (*gFailingTarget)->SetInteger(2);
}

// Writes a value that the failing callout never uses, so a 3 can only come from this one.
void WriteThree(KVAction*, EventQueue*) { (*gFailingTarget)->SetInteger(3); }

TEST_F(CalloutFixture, ADatabaseFailureEndsOnlyTheCalloutItHappenedIn)
{
    ObjectRef<KVVariable> target = Variable(0);
    gFailingTarget = &target;
    // A small table of its own lets the test dispatch a callout that is sure to fail. Its names
    // are in byte order, like those of the real table.
    constexpr CalloutEntry kEntries[] = {{"Fails", &WriteThenFail}, {"Writes", &WriteThree}};
    ObjectRef<KVAction> failing = Callout("Fails", {});
    ObjectRef<KVAction> writing = Callout("Writes", {});

    // The outer Try reports 0 because the dispatch must already have dealt with the failure. The
    // write made before the failure is kept, as the value 1 shows.
    EXPECT_EQ(CNeoFailure::Try([&] { DispatchCalloutIn(kEntries, failing.Get(), &fWorld.fQueue); }), 0);
    EXPECT_EQ(target->GetInteger(), 1);
    // A second dispatch must work normally, which shows that the failure left nothing behind that
    // blocks later callouts.
    DispatchCalloutIn(kEntries, writing.Get(), &fWorld.fQueue);
    EXPECT_EQ(target->GetInteger(), 3);
    // The target is a local, so the global must not go on pointing to it after the test.
    gFailingTarget = nullptr;
}

}  // namespace
