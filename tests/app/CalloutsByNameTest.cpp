// Callout actions of the test title run by name on the application: an
// action list of kind-6 actions of several families (random numbers, action
// lists run from a callout with the pair given either way round, chapter
// progress), each leaving its mark in a variable of its own.

#include <gtest/gtest.h>

#include <cstdint>

#include "content/KVVariable.h"
#include "runtime/Triggers.h"
#include "tests/app/CalloutTitleFixture.h"

namespace KESTRO_UNITY_ID {

// The title's fixed ids.
constexpr int32_t kCalloutActions = 230;
constexpr int32_t kCalloutTrigger = 231;
constexpr int32_t kDrawVariable = 240;
constexpr int32_t kRangeVariable = 241;
constexpr int32_t kListedVariable = 242;
constexpr int32_t kSwappedVariable = 243;
constexpr int32_t kNode2DoneVariable = 247;

class CalloutsByNameTest : public CalloutTitleFixture {
protected:
    int32_t Integer(int32_t id)
    {
        ObjectRef<KVVariable> variable = FindContent<KVVariable>(id);
        EXPECT_FALSE(variable.IsNull()) << id;
        return variable.IsNull() ? -1 : variable->GetInteger();
    }
};

TEST_F(CalloutsByNameTest, EachCalloutOfTheListLeavesItsMark)
{
    ASSERT_EQ(Integer(kDrawVariable), 5);
    RunActionList(kCalloutTrigger, kCalloutActions, *fApplication->RunQueue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(Integer(kDrawVariable), 0) << "RandGen with high 0";
    EXPECT_EQ(Integer(kRangeVariable), 7) << "RandGenRange from 7 to 7";
    EXPECT_EQ(Integer(kListedVariable), 3) << "DoActionList (trigger, list) runs the list's callout";
    EXPECT_EQ(Integer(kSwappedVariable), 4) << "DoActionList (list, trigger) runs it too";
    EXPECT_EQ(Integer(kNode2DoneVariable), 1) << "node 2 registered, its condition met and count 3: done";
}

}  // namespace
