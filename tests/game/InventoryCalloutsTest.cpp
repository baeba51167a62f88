// The inventory and evidence kit callouts, seen from the script: each hands
// its arguments, in the script's order, to the inventory or the kit.

#include <gtest/gtest.h>

#include "content/KVIcons.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/IconBars.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeKinds.h"
#include "tests/game/CalloutFixture.h"

namespace KESTRO_UNITY_ID {

using callout_fixtures::CalloutFixture;

class InventoryCalloutsTest : public CalloutFixture {
protected:
    // The queue is emptied on both sides of dropping the held icon, because that call is given the
    // queue and may post to it. The statics are released after that, so no event is left that
    // could reach them.
    ~InventoryCalloutsTest() override
    {
        fWorld.fQueue.DeleteAll();
        SetHeldIcon(nullptr, fWorld.fQueue);
        fWorld.fQueue.DeleteAll();
        ReleaseInventoryStatics();
        SetEvidenceDetailOpen(0);
    }
    // Pumps after the dispatch, so the checks see the effect of events the callout posted as well.
    void Run(const char* name, std::initializer_list<Operand> arguments)
    {
        ObjectRef<KVAction> action = Callout(name, arguments);
        DispatchCallout(action.Get(), &fWorld.fQueue);
        fWorld.Pump();
    }
};

TEST_F(InventoryCalloutsTest, TheKitCalloutsShowEnableAndRollByTheirArguments)
{
    ObjectRef<KVEvidenceIcon> evidence = Add(new KVEvidenceIcon());
    Run("EnableKitIcon", {Int(evidence->fID)});
    ASSERT_EQ(fWorld.fTable.Snapshot(kEvidenceIconKind).size(), 1u);
    Run("DispEvIcons", {Int(1)});
    EXPECT_TRUE(IsEvidenceDetailOpen());
    Run("DispEvIcons", {Int(0)});
    EXPECT_FALSE(IsEvidenceDetailOpen());

    ObjectRef<KVInventory> icon = Add(new KVInventory());
    auto* const item = new InventoryListObject(icon.Get());
    fWorld.fQueue.PostAttach(item);
    fWorld.Pump();
    // The strip's place follows from this rectangle: it keeps the sides 40 and 80 and lies just
    // above the top edge 430, two units high, from 428 to 430.
    item->SetHitRect(Rect(40, 430, 80, 470));
    Run("RollOnEvKit", {Int(icon->fID), Int(1)});
    RuntimeObject* const strip = fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->HitArea(), Rect(40, 428, 80, 430));
    // Moves the pointer away from the item and the strip before rolling off.
    fWorld.fPointer = Point(10, 10);
    Run("RollOnEvKit", {Int(icon->fID), Int(0)});
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind), nullptr);
    // Brings the panel back, so that the click has something to close.
    Run("RollOnEvKit", {Int(icon->fID), Int(1)});
    Run("EvKitIconClick", {});
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind), nullptr);
}

TEST_F(InventoryCalloutsTest, SelectAndDeselectNameTheItemByItsDefinitionsId)
{
    ObjectRef<KVInventory> icon = Add(new KVInventory());
    auto* const item = new InventoryListObject(icon.Get());
    fWorld.fQueue.PostAttach(item);
    fWorld.fQueue.PostAttach(new InventoryBar(InventoryBar::Bounds(), 0));
    fWorld.Pump();
    // Dispatched without Run, because the posted events must be looked at before a pump takes them
    // off the queue.
    ObjectRef<KVAction> select = Callout("SelectInv", {Int(icon->fID)});
    DispatchCallout(select.Get(), &fWorld.fQueue);
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kCommandEvent, kMouseMoveEvent}));
    fWorld.Pump();

    fWorld.Live(kRectangleKind, 900);
    SetHeldIcon(icon.Get(), fWorld.fQueue);
    // An id other than the held item's must leave it held.
    Run("DeselectInv", {Int(icon->fID + 1)});
    EXPECT_EQ(GetHeldIcon(), icon.Get());
    // The id 0 names no item and lets go of whichever is held. The live rectangle object goes with
    // it.
    Run("DeselectInv", {Int(0)});
    EXPECT_EQ(GetHeldIcon(), nullptr);
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kRectangleKind), nullptr);
}

}  // namespace
