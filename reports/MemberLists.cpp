/*
 * Maintains four kinds of owned lists with one set of generic functions: navs, explorables and
 * character views under a view, and idea maps under a character view. A MemberFamily carries the
 * class ids and typed accessors of one kind, and the public functions mostly just pick a family
 * and forward to the helpers. An owner holds its list's id, with 0 for none, and the list holds
 * its members' ids. Deletion runs downwards, from list to member to the member's own contents, and
 * each object leaves its store after its contents are gone.
 */
#include "reports/MemberLists.h"

#include "content/KVAssetRefList.h"
#include "content/IdListClasses.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVHotSpot.h"
#include "content/KVIdeaMap.h"
#include "content/KVNav.h"
#include "content/KVView.h"
#include "reports/AssetLists.h"
#include "reports/Conversations.h"
#include "reports/HotSpots.h"
#include "reports/MaintenanceSupport.h"
#include "reports/Referrers.h"
#include "reports/TriggerLists.h"

namespace {

// One family: its classes, the owner's field, and what a member holds.
struct MemberFamily {
    // Class under which DeleteListContents looks up the ids in the list; it has to match the type
    // that fDeleteContents casts to.
    int32_t fMemberClass;
    // Answers 0 both for an owner without a list and for an owner of the wrong class.
    uint32_t (*fListId)(CNeoPersist& owner);
    void (*fSetListId)(CNeoPersist& owner, uint32_t id);
    // Returns a new list that is not yet stored; the caller takes over its first reference.
    CNeoPersist* (*fNewList)();
    // Casts without a check, so the object passed in must be of fListClass.
    ObjectRefListBase& (*fItems)(CNeoPersist& list);
    // Clears what the member owns but leaves the member itself stored; DeleteMember takes it out
    // afterwards.
    void (*fDeleteContents)(GameDatabase* database, CNeoPersist& member);
    int32_t fListClass;
};

// Builds the table for one family from its types and member pointers. The lambdas capture nothing,
// which is what lets them convert to the plain function pointers of MemberFamily.
template <class Owner, class List, class Member, uint32_t (Owner::*Get)() const, void (Owner::*Set)(uint32_t),
          void (*Contents)(GameDatabase*, Member*)>
constexpr MemberFamily Family() {
    // The values are matched to the fields by position, so a field added to or moved in
    // MemberFamily needs the same change here.
    return {Member::kClassId,
            [](CNeoPersist& owner) -> uint32_t {
                Owner* typed = dynamic_cast<Owner*>(&owner);
                return typed != nullptr ? (typed->*Get)() : 0;
            },
            [](CNeoPersist& owner, uint32_t id) {
                // An owner of another class is silently left unchanged.
                if (Owner* typed = dynamic_cast<Owner*>(&owner)) (typed->*Set)(id);
            },
            []() -> CNeoPersist* { return new List(); },
            [](CNeoPersist& list) -> ObjectRefListBase& { return static_cast<List&>(list).Items(); },
            [](GameDatabase* database, CNeoPersist& member) { Contents(database, static_cast<Member*>(&member)); },
            List::kClassId};
}

const MemberFamily kNavs = Family<KVView, KVNav_List, KVNav, &KVView::GetNavListId, &KVView::SetNavListId,
                                  &DeleteNavContents>();
const MemberFamily kExplorables =
    Family<KVView, KVExplorableList, KVExplorable, &KVView::GetExplorableListId, &KVView::SetExplorableListId,
           &DeleteExplorableContents>();
const MemberFamily kCharViews = Family<KVView, KVCharViewList, KVCharView, &KVView::GetCharViewListId,
                                       &KVView::SetCharViewListId, &DeleteCharViewContents>();
// The one family whose owner is a character view. Deleting a character view therefore starts a
// second list deletion inside the first.
const MemberFamily kIdeaMaps = Family<KVCharView, KVIdeaMapList, KVIdeaMap, &KVCharView::GetIdeaMapListId,
                                      &KVCharView::SetIdeaMapListId, &DeleteIdeaMapContents>();

// Finds the owner's list without creating one; null covers an id of 0, a list that cannot be
// fetched and an object of another class.
ObjectRef<CNeoPersist> OwnerList(GameDatabase* database, const MemberFamily& family, CNeoPersist& owner) {
    const uint32_t id = family.fListId(owner);
    if (id == 0) return ObjectRef<CNeoPersist>();
    ObjectRef<CNeoPersist> list = FindContentObject(family.fListClass, static_cast<int32_t>(id),
                                                     MaintenanceDatabase(database));
    // The class must match exactly, because fItems later casts the object to the family's list
    // type unchecked.
    if (!list.IsNull() && list->ClassId() != family.fListClass) return ObjectRef<CNeoPersist>();
    return list;
}

// The owner's list, made, entered and attached when it has none.
ObjectRef<CNeoPersist> OwnerListMade(GameDatabase* database, const MemberFamily& family, CNeoPersist& owner) {
    ObjectRef<CNeoPersist> list = OwnerList(database, family, owner);
    if (!list.IsNull()) return list;
    // Also reached when the owner's id names a list that cannot be fetched; the new list's id then
    // replaces the old one.
    list = ObjectRef<CNeoPersist>(family.fNewList(), kAdoptRef);
    // The list is entered before the owner learns its id, so a failure leaves the owner as it was
    // and the reference frees the unused list.
    if (!EnterInStore(database, list.Get())) return ObjectRef<CNeoPersist>();
    family.fSetListId(owner, static_cast<uint32_t>(list->fID));
    return list;
}

// Makes the list first, so the member is not entered when no list can be had. The append does not
// look for an existing entry.
bool AddToOwner(GameDatabase* database, const MemberFamily& family, CNeoPersist* member, CNeoPersist* owner) {
    if (member == nullptr || owner == nullptr) return false;
    ObjectRef<CNeoPersist> list = OwnerListMade(database, family, *owner);
    if (list.IsNull()) return false;
    EnterInStore(database, member);
    return AppendEntry(family.fItems(*list.Get()), member);
}

// Does not touch the list that names the member; callers remove that entry first. The member must
// not be null.
void DeleteMember(GameDatabase* database, const MemberFamily& family, CNeoPersist* member) {
    // Leaving the store may drop the last other reference, and the caller's pointer alone would
    // not keep the member alive through the steps below.
    ObjectRef<CNeoPersist> hold(member);
    family.fDeleteContents(database, *member);
    RemoveFromStore(database, member);
}

void DeleteListContents(GameDatabase* database, const MemberFamily& family, CNeoPersist* list) {
    if (list == nullptr) return;
    ObjectRefListBase& items = family.fItems(*list);
    // Fetches the first entry afresh on every pass instead of walking a snapshot, since deleting a
    // member can change what is stored. With entries 5 and 8 where 8 is gone, the first pass
    // deletes 5, the next drops 8 as unfetchable, and the loop ends on the empty list.
    for (ObjectRef<CNeoPersist> member = FirstFetchableEntry<CNeoPersist>(items, database, family.fMemberClass); !member.IsNull();
         member = FirstFetchableEntry<CNeoPersist>(items, database, family.fMemberClass)) {
        // Taking the entry out before deleting the member is what moves the loop forward and keeps
        // the list from naming a deleted object.
        RemoveEntry(items, member->fID);
        DeleteMember(database, family, member.Get());
    }
    UnlinkOwnedRecords(database, list);
}

// A null owner is allowed and simply skips the unlinking. Otherwise the owner should be the one
// that holds this list, as its id is cleared without being compared.
void DeleteListOfOwner(GameDatabase* database, const MemberFamily& family, CNeoPersist* list, CNeoPersist* owner) {
    if (list == nullptr) return;
    ObjectRef<CNeoPersist> hold(list);
    // The owner lets go before the cascade starts, so a lookup through it during the deletion no
    // longer finds the list.
    if (owner != nullptr) family.fSetListId(*owner, 0);
    DeleteListContents(database, family, list);
    RemoveFromStore(database, list);
}

// Takes the member out of the owner's list; a list left empty is deleted.
// False when the owner has no list.
bool RemoveFromOwner(GameDatabase* database, const MemberFamily& family, CNeoPersist* member, CNeoPersist* owner,
                     bool deleteMember) {
    // Both member and owner are dereferenced without a check, so callers test them for null first.
    // The reference held here keeps the list valid until the count is taken.
    ObjectRef<CNeoPersist> list = OwnerList(database, family, *owner);
    if (list.IsNull()) return false;
    // The result is not used: a member that was not in the list is still deleted when deleteMember
    // is set.
    RemoveEntry(family.fItems(*list.Get()), member->fID);
    if (deleteMember) DeleteMember(database, family, member);
    // Counted after the removal: a list holding only 12 is empty once 12 goes, so it is deleted
    // and the owner's id becomes 0, while 12 and 15 leave a list with 15.
    if (family.fItems(*list.Get()).ObjectCount() == 0) DeleteListOfOwner(database, family, list.Get(), owner);
    return true;
}

// When the owner has no list, RemoveFromOwner returns early and the member is not deleted either.
void DeleteFromOwner(GameDatabase* database, const MemberFamily& family, CNeoPersist* member, CNeoPersist* owner) {
    if (member == nullptr || owner == nullptr) return;
    RemoveFromOwner(database, family, member, owner, true);
}

bool AddToList(GameDatabase* database, CNeoPersist* member, ObjectRefListBase* items) {
    if (member == nullptr || items == nullptr) return false;
    EnterInStore(database, member);
    return AppendEntry(*items, member);
}

// Enters the list before its id is read, which SetList leaves to the caller. A list the owner
// named earlier is replaced in the field, not deleted.
bool AttachList(GameDatabase* database, const MemberFamily& family, CNeoPersist* list, CNeoPersist* owner) {
    if (list == nullptr || owner == nullptr) return false;
    EnterInStore(database, list);
    family.fSetListId(*owner, static_cast<uint32_t>(list->fID));
    return true;
}

bool SetList(const MemberFamily& family, CNeoPersist* list, CNeoPersist* owner) {
    if (list == nullptr || owner == nullptr) return false;
    family.fSetListId(*owner, static_cast<uint32_t>(list->fID));
    return true;
}

// The list serves only as a null check here; it stays stored with its entries, and just the
// owner's id is cleared.
void ClearList(const MemberFamily& family, CNeoPersist* list, CNeoPersist* owner) {
    if (list != nullptr && owner != nullptr) family.fSetListId(*owner, 0);
}

// Links without entering, so a member that still needs storing should go through AddToList.
bool Append(CNeoPersist* member, ObjectRefListBase* items) {
    return member != nullptr && items != nullptr && AppendEntry(*items, member);
}

// Drops one entry and leaves the member stored, in contrast to the Delete functions.
void RemoveFrom(CNeoPersist* member, ObjectRefListBase* items) {
    if (member != nullptr && items != nullptr) RemoveEntry(*items, member->fID);
}

// Passes a null list on as null items, which lets the helpers above do the null check for the
// typed wrappers.
template <class L>
ObjectRefListBase* ItemsOf(L* list) {
    return list != nullptr ? &list->Items() : nullptr;
}

}  // namespace

// --- Navs.
bool AddNavToView(GameDatabase* database, KVNav* nav, KVView* view) { return AddToOwner(database, kNavs, nav, view); }
void DeleteNavFromView(GameDatabase* database, KVNav* nav, KVView* view) {
    DeleteFromOwner(database, kNavs, nav, view);
}
bool AddNavToList(GameDatabase* database, KVNav* nav, KVNav_List* list) {
    return AddToList(database, nav, ItemsOf(list));
}
bool AttachNavList(GameDatabase* database, KVNav_List* list, KVView* view) {
    return AttachList(database, kNavs, list, view);
}
// A null list is accepted: nothing is removed from it, but the nav is still deleted. The
// explorable and character view counterparts do nothing in that case.
void DeleteNavFromList(GameDatabase* database, KVNav* nav, KVNav_List* list) {
    if (nav == nullptr) return;
    RemoveFrom(nav, ItemsOf(list));
    DeleteMember(database, kNavs, nav);
}
// Works with a null view too, deleting the list without unlinking it from an owner; the other
// three families require the owner.
void DeleteNavListOfView(GameDatabase* database, KVNav_List* list, KVView* view) {
    DeleteListOfOwner(database, kNavs, list, view);
}
void DeleteNavContents(GameDatabase* database, KVNav* nav) {
    if (nav == nullptr) return;
    if (const uint32_t hotSpotId = nav->GetHotSpotId(); hotSpotId != 0) {
        // Fetched before the id is zeroed, because the nav finds its hot spot through that id. The
        // reference then keeps the hot spot alive until it has left the store.
        ObjectRef<KVHotSpot> hotSpot = nav->GetHotSpot(MaintenanceDatabase(database));
        nav->SetHotSpotId(0);
        // A standard hot spot may be shared by other navs, so this nav only lets go of it. One
        // found in no standard list is treated as the nav's own and is deleted with it.
        if (!hotSpot.IsNull() && !IsStandardHotSpot(database, hotSpot.Get())) {
            // Other hot spot lists and default slots are cleared first, so they do not go on
            // naming an id that is about to leave the store.
            RemoveHotSpotFromLists(database, hotSpot.Get());
            DeleteHotSpotContents(database, hotSpot.Get());
            RemoveFromStore(database, hotSpot.Get());
        }
    }
    DeleteOwnerTriggerList(database, nav);
    nav->SetDestViewId(0);
    UnlinkOwnedRecords(database, nav);
}
void DeleteNavListContents(GameDatabase* database, KVNav_List* list) { DeleteListContents(database, kNavs, list); }
bool AppendNavToList(GameDatabase*, KVNav* nav, KVNav_List* list) { return Append(nav, ItemsOf(list)); }
bool SetViewNavList(GameDatabase*, KVNav_List* list, KVView* view) { return SetList(kNavs, list, view); }
void RemoveNavFromList(GameDatabase*, KVNav* nav, KVNav_List* list) { RemoveFrom(nav, ItemsOf(list)); }
void ClearViewNavList(GameDatabase*, KVNav_List* list, KVView* view) { ClearList(kNavs, list, view); }

// --- Explorables.
bool AddExplorableToView(GameDatabase* database, KVExplorable* explorable, KVView* view) {
    return AddToOwner(database, kExplorables, explorable, view);
}
void DeleteExplorableFromView(GameDatabase* database, KVExplorable* explorable, KVView* view) {
    DeleteFromOwner(database, kExplorables, explorable, view);
}
bool AddExplorableToList(GameDatabase* database, KVExplorable* explorable, KVExplorableList* list) {
    return AddToList(database, explorable, ItemsOf(list));
}
bool AttachExplorableList(GameDatabase* database, KVExplorableList* list, KVView* view) {
    return AttachList(database, kExplorables, list, view);
}
void DeleteExplorableFromList(GameDatabase* database, KVExplorable* explorable, KVExplorableList* list) {
    if (explorable == nullptr || list == nullptr) return;
    RemoveFrom(explorable, ItemsOf(list));
    DeleteMember(database, kExplorables, explorable);
}
void DeleteExplorableListOfView(GameDatabase* database, KVExplorableList* list, KVView* view) {
    if (view != nullptr) DeleteListOfOwner(database, kExplorables, list, view);
}
// Clears the trigger list and linked records only; the explorable's area is part of the object and
// goes with it.
void DeleteExplorableContents(GameDatabase* database, KVExplorable* explorable) {
    if (explorable == nullptr) return;
    DeleteOwnerTriggerList(database, explorable);
    UnlinkOwnedRecords(database, explorable);
}
void DeleteExplorableListContents(GameDatabase* database, KVExplorableList* list) {
    DeleteListContents(database, kExplorables, list);
}
bool AppendExplorableToList(GameDatabase*, KVExplorable* explorable, KVExplorableList* list) {
    return Append(explorable, ItemsOf(list));
}
bool SetViewExplorableList(GameDatabase*, KVExplorableList* list, KVView* view) {
    return SetList(kExplorables, list, view);
}
void RemoveExplorableFromList(GameDatabase*, KVExplorable* explorable, KVExplorableList* list) {
    RemoveFrom(explorable, ItemsOf(list));
}
void ClearViewExplorableList(GameDatabase*, KVExplorableList* list, KVView* view) {
    ClearList(kExplorables, list, view);
}

// --- Character views.
bool AddCharViewToView(GameDatabase* database, KVCharView* charView, KVView* view) {
    return AddToOwner(database, kCharViews, charView, view);
}
void DeleteCharViewFromView(GameDatabase* database, KVCharView* charView, KVView* view) {
    DeleteFromOwner(database, kCharViews, charView, view);
}
bool AddCharViewToList(GameDatabase* database, KVCharView* charView, KVCharViewList* list) {
    return AddToList(database, charView, ItemsOf(list));
}
bool AttachCharViewList(GameDatabase* database, KVCharViewList* list, KVView* view) {
    return AttachList(database, kCharViews, list, view);
}
// Both arguments are required, so the character view is not deleted unless a list is given.
void DeleteCharViewFromList(GameDatabase* database, KVCharView* charView, KVCharViewList* list) {
    if (charView == nullptr || list == nullptr) return;
    RemoveFrom(charView, ItemsOf(list));
    DeleteMember(database, kCharViews, charView);
}
void DeleteCharViewListOfView(GameDatabase* database, KVCharViewList* list, KVView* view) {
    if (view != nullptr) DeleteListOfOwner(database, kCharViews, list, view);
}
void DeleteCharViewContents(GameDatabase* database, KVCharView* charView) {
    if (charView == nullptr) return;
    // Resolved once here because the lookups below are handed this pointer directly.
    database = MaintenanceDatabase(database);
    // Only the reference to the character is cleared; no call here deletes the character.
    charView->SetCharacterId(0);
    ObjectRef<KVIdeaMapList> ideaMaps =
        FindContent<KVIdeaMapList>(static_cast<int32_t>(charView->GetIdeaMapListId()), database);
    // Cascades through every idea map in the list, each of which deletes its conversation in
    // DeleteIdeaMapContents.
    if (!ideaMaps.IsNull()) DeleteIdeaMapListOfCharView(database, ideaMaps.Get(), charView);
    if (ObjectRef<KVAssetRefList> assets = GetOwnerAssetList(database, charView); !assets.IsNull()) {
        DeleteOwnedAssetList(database, assets.Get(), charView);
    }
    // These are the character view's own conversations, separate from those deleted with the idea
    // maps above.
    if (ObjectRef<KVConversationList> talks = charView->FindConversationList(database); !talks.IsNull()) {
        DeleteOwnedConversationList(database, talks.Get(), charView);
    }
    DeleteOwnerTriggerList(database, charView);
    UnlinkOwnedRecords(database, charView);
}
void DeleteCharViewListContents(GameDatabase* database, KVCharViewList* list) {
    DeleteListContents(database, kCharViews, list);
}
bool AppendCharViewToList(GameDatabase*, KVCharView* charView, KVCharViewList* list) {
    return Append(charView, ItemsOf(list));
}
bool SetViewCharViewList(GameDatabase*, KVCharViewList* list, KVView* view) { return SetList(kCharViews, list, view); }
void RemoveCharViewFromList(GameDatabase*, KVCharView* charView, KVCharViewList* list) {
    RemoveFrom(charView, ItemsOf(list));
}
void ClearViewCharViewList(GameDatabase*, KVCharViewList* list, KVView* view) { ClearList(kCharViews, list, view); }

// --- Idea maps.
bool AddIdeaMapToCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView) {
    if (ideaMap == nullptr || charView == nullptr) return false;
    // The idea map is entered before the list is looked up, so it stays stored even when no list
    // can be made and the call returns false.
    EnterInStore(database, ideaMap);
    return AppendIdeaMapToCharView(database, ideaMap, charView);
}
// Does not enter the idea map, but may still create, enter and attach the list that will hold it.
bool AppendIdeaMapToCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView) {
    if (ideaMap == nullptr || charView == nullptr) return false;
    ObjectRef<CNeoPersist> list = OwnerListMade(database, kIdeaMaps, *charView);
    return !list.IsNull() && AppendEntry(kIdeaMaps.fItems(*list.Get()), ideaMap);
}
void DeleteIdeaMapFromCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView) {
    if (ideaMap == nullptr || charView == nullptr) return;
    // Spans both calls, since the removal may give up a reference before DeleteIdeaMap takes its
    // own.
    ObjectRef<KVIdeaMap> hold(ideaMap);
    RemoveIdeaMapFromCharView(database, ideaMap, charView);
    // Runs whether or not the character view had a list, unlike DeleteFromOwner, which stops when
    // there is none.
    DeleteIdeaMap(database, ideaMap);
}
// The idea map stays stored, but taking out the last one also deletes the list and clears the
// character view's list id.
void RemoveIdeaMapFromCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView) {
    if (ideaMap == nullptr || charView == nullptr) return;
    RemoveFromOwner(database, kIdeaMaps, ideaMap, charView, false);
}
bool AttachIdeaMapList(GameDatabase* database, KVIdeaMapList* list, KVCharView* charView) {
    return AttachList(database, kIdeaMaps, list, charView);
}
// Leaves any list entry that names the idea map in place, so callers remove it from its list
// beforehand.
void DeleteIdeaMap(GameDatabase* database, KVIdeaMap* ideaMap) {
    if (ideaMap != nullptr) DeleteMember(database, kIdeaMaps, ideaMap);
}
void DeleteIdeaMapListOfCharView(GameDatabase* database, KVIdeaMapList* list, KVCharView* charView) {
    if (charView != nullptr) DeleteListOfOwner(database, kIdeaMaps, list, charView);
}
void DeleteIdeaMapContents(GameDatabase* database, KVIdeaMap* ideaMap) {
    if (ideaMap == nullptr) return;
    // The conversation belongs to the idea map and is deleted with it; an idea map without one
    // goes straight to its linked records.
    if (ObjectRef<KVConversation> talk = ideaMap->GetConversation(MaintenanceDatabase(database)); !talk.IsNull()) {
        DeleteIdeaMapConversation(database, talk.Get(), ideaMap);
    }
    UnlinkOwnedRecords(database, ideaMap);
}
void DeleteIdeaMapListContents(GameDatabase* database, KVIdeaMapList* list) {
    DeleteListContents(database, kIdeaMaps, list);
}
bool AppendIdeaMapToList(GameDatabase*, KVIdeaMap* ideaMap, KVIdeaMapList* list) {
    return Append(ideaMap, ItemsOf(list));
}
bool SetCharViewIdeaMapList(GameDatabase*, KVIdeaMapList* list, KVCharView* charView) {
    return SetList(kIdeaMaps, list, charView);
}
void RemoveIdeaMapFromList(GameDatabase*, KVIdeaMap* ideaMap, KVIdeaMapList* list) {
    RemoveFrom(ideaMap, ItemsOf(list));
}
// Unlike DeleteIdeaMapListOfCharView, this leaves the list and its idea maps stored.
void ClearCharViewIdeaMapList(GameDatabase*, KVIdeaMapList* list, KVCharView* charView) {
    ClearList(kIdeaMaps, list, charView);
}
