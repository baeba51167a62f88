// The registered variable slots across the close of the saved-state store:
// dropped before it, found again by id in the store opened after it.
#include "runtime/RegisteredVariables.h"

#include <gtest/gtest.h>

#include "content/GameDatabase.h"
#include "content/KVVariable.h"
#include "runtime/ChapterProgress.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr int32_t kNodeId = 7001;
constexpr int32_t kCounterId = 7002;
constexpr int32_t kUncommittedId = 7003;

// A saved-state store holding two committed variables, 7001 (the node, 4)
// and 7002 (a counter, 9).
class RegisteredVariablesTest : public WorldFixture {
protected:
    RegisteredVariablesTest()
    {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        AddVariable(kNodeId, 4);
        AddVariable(kCounterId, 9);
        fDatabase->CommitState();
    }
    ~RegisteredVariablesTest() override { Slots().Release(); }

    static RegisteredVariables& Slots() { return TheRegisteredVariables(); }

    KVVariable* AddVariable(int32_t id, int32_t value)
    {
        auto* const variable = new KVVariable();
        variable->fID = id;
        variable->SetInteger(value);
        const ObjectRef<KVVariable> held(variable, kAdoptRef);
        fDatabase->StateStore().AddObject(variable, 1, 0);
        return variable;
    }
    ObjectRef<KVVariable> Stored(int32_t id) { return FindContent<KVVariable>(id); }

    // What the game flow does around opening the next game.
    void ReopenState()
    {
        Slots().Drop();
        ASSERT_TRUE(fDatabase->CloseSavedStateStore());
        ASSERT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        Slots().Resolve();
    }

    int32_t IdIn(size_t slot) const
    {
        const KVVariable* const variable = TheRegisteredVariables().Get(slot);
        return variable == nullptr ? 0 : variable->fID;
    }
};

// A change that was never committed is gone with the store: the slot reads
// the stored value of the same id afterwards, and the progress code reads
// through it.
TEST_F(RegisteredVariablesTest, SlotsHoldTheSameIdsFromTheStoreOpenedAfterTheClose)
{
    RegisterCurrentNode(Stored(kNodeId).Get());
    Slots().Hold(RegisteredVariables::kCounters + 1, Stored(kCounterId).Get());
    TheRegisteredVariables().Get(RegisteredVariables::kCurrentNode)->SetInteger(5);
    ASSERT_EQ(CurrentNodeValue(), 5);

    ReopenState();

    EXPECT_EQ(IdIn(RegisteredVariables::kCurrentNode), kNodeId);
    EXPECT_EQ(IdIn(RegisteredVariables::kCounters + 1), kCounterId);
    EXPECT_EQ(CurrentNodeValue(), 4);
    EXPECT_EQ(IdIn(RegisteredVariables::kCounters), 0) << "an empty slot stays empty";
}

// Dropping lets go of every variable at once, so that nothing of the store
// is held while it closes.
TEST_F(RegisteredVariablesTest, DropEmptiesEverySlot)
{
    const ObjectRef<KVVariable> counter = Stored(kCounterId);
    for (size_t slot = 0; slot < RegisteredVariables::kSlotCount; ++slot) Slots().Hold(slot, counter.Get());
    Slots().Drop();
    for (size_t slot = 0; slot < RegisteredVariables::kSlotCount; ++slot) EXPECT_EQ(Slots().Get(slot), nullptr);
}

// A variable the next game lacks leaves its slot empty; a registration made
// between the drop and the resolve wins over the remembered id; a drop
// without a store in between (an open that failed) still resolves later.
TEST_F(RegisteredVariablesTest, WhatTheNextGameLacksOrTheScriptReplacedIsNotBroughtBack)
{
    Slots().Hold(RegisteredVariables::kCookEmail, AddVariable(kUncommittedId, 1));
    Slots().Hold(RegisteredVariables::kCookEmail + 1, Stored(kNodeId).Get());
    Slots().Hold(RegisteredVariables::kViewState, Stored(kCounterId).Get());
    Slots().Drop();
    Slots().Drop();
    ASSERT_TRUE(fDatabase->CloseSavedStateStore());
    ASSERT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
    Slots().Hold(RegisteredVariables::kViewState, Stored(kNodeId).Get());
    Slots().Resolve();

    EXPECT_EQ(IdIn(RegisteredVariables::kCookEmail), 0);
    EXPECT_EQ(IdIn(RegisteredVariables::kCookEmail + 1), kNodeId);
    EXPECT_EQ(IdIn(RegisteredVariables::kViewState), kNodeId);
}

// Release at shut-down forgets the ids as well: nothing comes back.
TEST_F(RegisteredVariablesTest, ReleaseForgetsTheDroppedIds)
{
    Slots().Hold(RegisteredVariables::kCurrentInventory, Stored(kCounterId).Get());
    Slots().Drop();
    Slots().Release();
    Slots().Resolve();
    EXPECT_EQ(Slots().Get(RegisteredVariables::kCurrentInventory), nullptr);
}

// Holding the variable a slot already holds keeps one count of it.
TEST_F(RegisteredVariablesTest, HoldingTheSameVariableTwiceKeepsOneCount)
{
    const ObjectRef<KVVariable> held = Stored(kCounterId);
    KVVariable* const variable = held.Get();
    const uint16_t before = variable->fRefCnt;
    Slots().Hold(RegisteredVariables::kSpecialView, variable);
    Slots().Hold(RegisteredVariables::kSpecialView, variable);
    EXPECT_EQ(variable->fRefCnt, before + 1);
    Slots().Hold(RegisteredVariables::kSpecialView, nullptr);
    EXPECT_EQ(variable->fRefCnt, before);
}

}  // namespace
