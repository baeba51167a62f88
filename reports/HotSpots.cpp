/*
 * Links hot spots to their users by id and undoes those links on deletion. Navs, standard lists
 * and default slots refer to a hot spot by its fID, with 0 for none, while character views,
 * explorables and interface items are given a rectangle directly. The Attach and Add calls enter
 * the hot spot in its store before linking it; the Set and Append calls only link. Deleting a
 * standard hot spot drops the references first, then its contents, then the stored object.
 */
#include "reports/HotSpots.h"

#include "content/KVAssetRefList.h"
#include "content/IdRect.h"
#include "content/KVCharView.h"
#include "content/KVHotSpot.h"
#include "content/KVInterfaceItem.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "reports/MaintenanceSupport.h"
#include "reports/Referrers.h"

// Asks the lists rather than the hot spot: it compares ids across every stored KVStdHotSpotList,
// so the cost grows with the total number of entries. DeleteNavContents relies on the answer to
// tell a shared hot spot from a nav's own.
bool IsStandardHotSpot(GameDatabase* database, KVHotSpot* hotSpot) {
    if (hotSpot == nullptr) return false;
    for (ObjectRef<KVStdHotSpotList>& list : StoredObjectsOf<KVStdHotSpotList>(database)) {
        for (int32_t id : EntryIds(list->Items())) {
            if (id == hotSpot->fID) return true;
        }
    }
    return false;
}

bool AttachHotSpotToNav(GameDatabase* database, KVHotSpot* hotSpot, KVNav* nav) {
    if (hotSpot == nullptr || nav == nullptr) return false;
    // Entering comes before linking because the nav keeps nothing but the id, and an object whose
    // fID is 0 counts as not stored.
    EnterInStore(database, hotSpot);
    return SetNavHotSpot(database, hotSpot, nav);
}

bool SetNavHotSpot(GameDatabase*, KVHotSpot* hotSpot, KVNav* nav) {
    if (hotSpot == nullptr || nav == nullptr) return false;
    nav->SetHotSpotId(static_cast<uint32_t>(hotSpot->fID));
    return true;
}

bool AddHotSpotToStdList(GameDatabase* database, KVHotSpot* hotSpot, KVStdHotSpotList* list) {
    if (hotSpot == nullptr || list == nullptr) return false;
    EnterInStore(database, hotSpot);
    return AppendEntry(list->Items(), hotSpot);
}

bool AppendHotSpotToStdList(GameDatabase*, KVHotSpot* hotSpot, KVStdHotSpotList* list) {
    return hotSpot != nullptr && list != nullptr && AppendEntry(list->Items(), hotSpot);
}

bool SetDefaultHotSpot(GameDatabase*, KVHotSpot* hotSpot, KVDefaultHotSpots* defaults, int32_t index) {
    // Valid slots run from 0 to kSlotCount - 1, so with three slots index 2 is accepted, while 3
    // is refused and nothing changes.
    if (hotSpot == nullptr || defaults == nullptr || index < 0 || index >= KVDefaultHotSpots::kSlotCount) return false;
    defaults->SetSlotId(index, static_cast<uint32_t>(hotSpot->fID));
    return true;
}

void ClearDefaultHotSpot(GameDatabase* database, KVHotSpot* hotSpot, KVDefaultHotSpots* defaults, int32_t index) {
    if (hotSpot == nullptr) return;
    if (defaults != nullptr) {
        defaults->SetSlotId(index, 0);
        return;
    }
    ForEachStored<KVDefaultHotSpots>(database, [index](KVDefaultHotSpots& each) { each.SetSlotId(index, 0); });
}

bool SetCharViewArea(GameDatabase*, const IdRect& area, KVCharView* charView) {
    if (charView == nullptr) return false;
    charView->SetBounds(area);
    return true;
}

bool SetExplorableArea(GameDatabase*, const IdRect& area, KVExplorable* explorable) {
    if (explorable == nullptr) return false;
    explorable->SetBounds(area);
    return true;
}

bool SetInterfaceItemArea(GameDatabase*, const IdRect& area, KVInterfaceItem* item) {
    if (item == nullptr) return false;
    item->SetBounds(area);
    return true;
}

// The reset stores a default-built IdRect through the setter, whose null check also covers a null
// charView.
void ResetCharViewArea(GameDatabase* database, KVCharView* charView) { SetCharViewArea(database, IdRect(), charView); }

void ResetExplorableArea(GameDatabase* database, KVExplorable* explorable) {
    SetExplorableArea(database, IdRect(), explorable);
}

void ResetInterfaceItemArea(GameDatabase* database, KVInterfaceItem* item) {
    SetInterfaceItemArea(database, IdRect(), item);
}

void RemoveHotSpotFromStdLists(GameDatabase* database, KVHotSpot* hotSpot, KVStdHotSpotList* list) {
    if (hotSpot == nullptr) return;
    if (list != nullptr) {
        RemoveEntry(list->Items(), hotSpot->fID);
        return;
    }
    ForEachStored<KVStdHotSpotList>(database,
                                    [hotSpot](KVStdHotSpotList& each) { RemoveEntry(each.Items(), hotSpot->fID); });
}

void RemoveHotSpotFromLists(GameDatabase* database, KVHotSpot* hotSpot) {
    if (hotSpot == nullptr) return;
    ForEachStored<KVHotSpotList>(
        database, [hotSpot](KVHotSpotList& each) { RemoveEntry(each.Items(), hotSpot->fID); },
        KVHotSpotList::kClassId);
    ForEachStored<KVDefaultHotSpots>(database, [hotSpot](KVDefaultHotSpots& each) {
        for (int32_t index = 0; index < KVDefaultHotSpots::kSlotCount; ++index) {
            // The loop does not stop at the first match, since one hot spot may fill several
            // slots: with hot spot 40, slots 40, 7, 40 become 0, 7, 0.
            if (each.SlotId(index) == static_cast<uint32_t>(hotSpot->fID)) each.SetSlotId(index, 0);
        }
    });
}

void DeleteStdHotSpot(GameDatabase* database, KVHotSpot* hotSpot, KVStdHotSpotList* list) {
    if (hotSpot == nullptr) return;
    // Keeps the hot spot alive to the end, because its bounds and id are still read after the
    // lists have let go of it.
    ObjectRef<KVHotSpot> hold(hotSpot);
    RemoveHotSpotFromStdLists(database, hotSpot, list);
    ForEachStored<KVNav>(database, [database, hotSpot](KVNav& nav) {
        // A nav holding 0 has no hot spot; testing that first keeps such navs out even when the
        // hot spot passed in has fID 0 itself.
        if (nav.GetHotSpotId() == 0 || nav.GetHotSpotId() != static_cast<uint32_t>(hotSpot->fID)) return;
        ObjectRef<KVHotSpot> copy(new KVHotSpot(hotSpot->Bounds()), kAdoptRef);
        // Zero goes in first, so a copy that cannot be entered leaves the nav without a hot spot
        // instead of with the id of the one being deleted. If two navs use hot spot 40, each ends
        // up with a separate copy.
        nav.SetHotSpotId(0);
        if (EnterInStore(database, copy.Get())) nav.SetHotSpotId(static_cast<uint32_t>(copy->fID));
    });
    DeleteHotSpotContents(database, hotSpot);
    RemoveFromStore(database, hotSpot);
}

void DeleteHotSpotContents(GameDatabase* database, KVHotSpot* hotSpot) {
    if (hotSpot == nullptr) return;
    DeleteName(MaintenanceDatabase(database), &hotSpot->fNameId);
    UnlinkOwnedRecords(database, hotSpot);
}

void DeleteStdHotSpotList(GameDatabase* database, KVStdHotSpotList* list) {
    if (list == nullptr) return;
    ObjectRef<KVStdHotSpotList> hold(list);
    DeleteStdHotSpotListContents(database, list);
    RemoveFromStore(database, list);
}

void DeleteStdHotSpotListContents(GameDatabase* database, KVStdHotSpotList* list) {
    if (list == nullptr) return;
    // Empties the list without the work DeleteStdHotSpot does for each hot spot, so navs keep the
    // ids they hold.
    list->Items().RemoveAllObjects();
    UnlinkOwnedRecords(database, list);
}

void DeleteDefaultHotSpots(GameDatabase* database, KVDefaultHotSpots* defaults) {
    if (defaults == nullptr) return;
    ObjectRef<KVDefaultHotSpots> hold(defaults);
    DeleteDefaultHotSpotsContents(database, defaults);
    RemoveFromStore(database, defaults);
}

void DeleteDefaultHotSpotsContents(GameDatabase* database, KVDefaultHotSpots* defaults) {
    if (defaults == nullptr) return;
    // Only the references are zeroed; the hot spots they named stay stored.
    for (int32_t index = 0; index < KVDefaultHotSpots::kSlotCount; ++index) defaults->SetSlotId(index, 0);
    UnlinkOwnedRecords(database, defaults);
}
