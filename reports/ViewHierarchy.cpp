/*
 * Edits the tree of titles, nodes, locations, view points and views. The public add, insert and
 * remove functions pick the container's child list with ListOf and hand it to one shared helper.
 * Deletion runs top down: a delete function takes the object out of its container, clears its
 * contents, which calls the delete function of the level below for each child, and then takes the
 * object out of the store. At the bottom, deleting a view also sweeps the stored views for navs
 * that lead to it.
 */
#include "reports/ViewHierarchy.h"

#include "content/IdListClasses.h"
#include "content/KVAssetRefList.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "reports/AssetLists.h"
#include "reports/MaintenanceSupport.h"
#include "reports/MemberLists.h"
#include "reports/TriggerLists.h"

namespace {

// Tests the arguments before entering the child, so a call without a container leaves the store as
// it was.
bool AddChild(GameDatabase* database, CNeoPersist* child, CNeoPersist* container, ObjectRefListBase* list) {
    if (child == nullptr || container == nullptr || list == nullptr) return false;
    EnterInStore(database, child);
    return AppendEntry(*list, child);
}

// Does not enter the child in a store, unlike AddChild. In a list of two, position 1 puts the
// child between them, -1 puts it last and 3 is refused.
bool InsertChild(CNeoPersist* child, ObjectRefListBase* list, int32_t position) {
    return child != nullptr && list != nullptr && InsertEntry(*list, child, position);
}

// Drops the list entry only; the child stays stored, so it can be inserted elsewhere afterwards.
void RemoveChild(CNeoPersist* child, ObjectRefListBase* list) {
    if (child != nullptr && list != nullptr) RemoveEntry(*list, child->fID);
}

// The return type names Views(), so this template serves only containers that have that method;
// the overloads below cover the other levels. A null container gives a null list, which the child
// helpers turn into a refusal or a call without effect.
template <class C>
auto ListOf(C* container) -> decltype(&container->Views()) {
    return container != nullptr ? &container->Views() : nullptr;
}
ObjectRefListBase* ListOf(KVLocaton* location) { return location != nullptr ? &location->ViewPoints() : nullptr; }
ObjectRefListBase* ListOf(KVNode* node) { return node != nullptr ? &node->Locations() : nullptr; }
ObjectRefListBase* ListOf(KVTitle* title) { return title != nullptr ? &title->Nodes() : nullptr; }

void DeleteNameField(GameDatabase* database, uint32_t* field) { DeleteName(MaintenanceDatabase(database), field); }

// Deletes every nav that leads to the view with viewId, and every nav list
// that is left empty.
void SweepNavsLeadingTo(GameDatabase* database, int32_t viewId) {
    ForEachStored<KVView>(database, [database, viewId](KVView& view) {
        ObjectRef<KVNav_List> navs = view.GetNavList(MaintenanceDatabase(database));
        if (navs.IsNull()) return;
        // The loop runs over ids, not over the entries themselves, because its body removes
        // entries from the same list.
        for (int32_t id : EntryIds(navs->Items())) {
            ObjectRef<KVNav> nav = FindContent<KVNav>(id, MaintenanceDatabase(database));
            // An entry whose nav cannot be fetched is dropped as well; otherwise it would keep the
            // list from ever counting as empty.
            if (nav.IsNull()) {
                RemoveEntry(navs->Items(), id);
            } else if (static_cast<int32_t>(nav->GetDestViewId()) == viewId) {
                DeleteNavFromList(database, nav.Get(), navs.Get());
            }
        }
        // Tested for each view with a nav list, so a list that was already empty before the sweep
        // goes too.
        if (navs->Items().IsEmpty()) DeleteNavListOfView(database, navs.Get(), &view);
    });
}

}  // namespace

bool AddViewToViewPoint(GameDatabase* database, KVView* view, KVViewPoint* viewPoint) {
    return AddChild(database, view, viewPoint, ListOf(viewPoint));
}
bool AddViewPointToLocation(GameDatabase* database, KVViewPoint* viewPoint, KVLocaton* location) {
    return AddChild(database, viewPoint, location, ListOf(location));
}
bool AddLocationToNode(GameDatabase* database, KVLocaton* location, KVNode* node) {
    return AddChild(database, location, node, ListOf(node));
}
bool AddNodeToTitle(GameDatabase* database, KVNode* node, KVTitle* title) {
    return AddChild(database, node, title, ListOf(title));
}

bool InsertViewInViewPoint(GameDatabase*, KVView* view, KVViewPoint* viewPoint, int32_t position) {
    return InsertChild(view, ListOf(viewPoint), position);
}
bool InsertViewPointInLocation(GameDatabase*, KVViewPoint* viewPoint, KVLocaton* location, int32_t position) {
    return InsertChild(viewPoint, ListOf(location), position);
}
bool InsertLocationInNode(GameDatabase*, KVLocaton* location, KVNode* node, int32_t position) {
    return InsertChild(location, ListOf(node), position);
}
bool InsertNodeInTitle(GameDatabase*, KVNode* node, KVTitle* title, int32_t position) {
    return InsertChild(node, ListOf(title), position);
}

void RemoveViewFromViewPoint(GameDatabase*, KVView* view, KVViewPoint* viewPoint) {
    RemoveChild(view, ListOf(viewPoint));
}
void RemoveViewPointFromLocation(GameDatabase*, KVViewPoint* viewPoint, KVLocaton* location) {
    RemoveChild(viewPoint, ListOf(location));
}
void RemoveLocationFromNode(GameDatabase*, KVLocaton* location, KVNode* node) { RemoveChild(location, ListOf(node)); }
void RemoveNodeFromTitle(GameDatabase*, KVNode* node, KVTitle* title) { RemoveChild(node, ListOf(title)); }

void DeleteView(GameDatabase* database, KVView* view, KVViewPoint* viewPoint) {
    ReferrerList referrers;
    // The referrers are collected while the view is still intact. For a null view nothing is
    // collected and the next call returns at once.
    CollectReferrers(database, view, referrers);
    DeleteViewWithReferrers(database, view, viewPoint, referrers);
}

void DeleteViewWithReferrers(GameDatabase* database, KVView* view, KVViewPoint* viewPoint, ReferrerList& referrers) {
    if (view == nullptr) return;
    // Holds the view across its removal from list and store; DeleteViewContents and
    // RemoveFromStore still use the pointer after the list entry is gone.
    ObjectRef<KVView> hold(view);
    const int32_t viewId = view->fID;
    RemoveChild(view, ListOf(viewPoint));
    DeleteViewContents(database, view, referrers);
    RemoveFromStore(database, view);
    // Runs after the view has left the store, and needs only the saved id. Each deleted view costs
    // one pass over the stored views, so a view point with three views causes three passes.
    SweepNavsLeadingTo(database, viewId);
}

void DeleteViewPoint(GameDatabase* database, KVViewPoint* viewPoint, KVLocaton* location) {
    if (viewPoint == nullptr) return;
    ObjectRef<KVViewPoint> hold(viewPoint);
    RemoveChild(viewPoint, ListOf(location));
    // The contents go while the view point is still stored, since its lists and records are found
    // through it. DeleteLocation and DeleteNode keep the same order.
    DeleteViewPointContents(database, viewPoint);
    RemoveFromStore(database, viewPoint);
}

void DeleteLocation(GameDatabase* database, KVLocaton* location, KVNode* node) {
    if (location == nullptr) return;
    ObjectRef<KVLocaton> hold(location);
    RemoveChild(location, ListOf(node));
    DeleteLocationContents(database, location);
    RemoveFromStore(database, location);
}

void DeleteNode(GameDatabase* database, KVNode* node, KVTitle* title) {
    if (node == nullptr) return;
    ObjectRef<KVNode> hold(node);
    RemoveChild(node, ListOf(title));
    DeleteNodeContents(database, node);
    RemoveFromStore(database, node);
}

void DeleteViewContents(GameDatabase* database, KVView* view, ReferrerList& referrers) {
    if (view == nullptr) return;
    GameDatabase* db = MaintenanceDatabase(database);
    // Codes up to 9 are directions and have no name record to delete: 9 is left alone, while 10 is
    // deleted as a name id. The id is copied to a local because DeleteNameField wants a pointer
    // and the view offers only accessors; the view's own code is then set to 0 here.
    if (view->GetNameCode() > 9) {
        auto nameId = static_cast<uint32_t>(view->GetNameCode());
        DeleteNameField(db, &nameId);
        view->SetNameCode(0);
    }
    if (ObjectRef<KVAssetRefList> assets = view->GetAssetList(db); !assets.IsNull()) {
        DeleteOwnedAssetList(database, assets.Get(), view);
    }
    if (ObjectRef<KVCharViewList> people = view->GetCharViewList(db); !people.IsNull()) {
        DeleteCharViewListOfView(database, people.Get(), view);
    }
    if (ObjectRef<KVNav_List> navs = view->GetNavList(db); !navs.IsNull()) {
        DeleteNavListOfView(database, navs.Get(), view);
    }
    if (ObjectRef<KVExplorableList> places = view->GetExplorableList(db); !places.IsNull()) {
        DeleteExplorableListOfView(database, places.Get(), view);
    }
    DeleteOwnerTriggerList(database, view);
    UnlinkOwnedRecords(database, view);
    // The pairs were collected before the steps above and hold their own references, so they are
    // still valid here even if one of those steps has already deleted an action.
    RemoveReferringActions(database, referrers);
}

void DeleteViewPointContents(GameDatabase* database, KVViewPoint* viewPoint) {
    if (viewPoint == nullptr) return;
    DeleteNameField(database, &viewPoint->fNameId);
    DeleteOwnerTriggerList(database, viewPoint);
    // Fetches the first entry anew on each round instead of stepping through the list, because
    // DeleteView shortens it. Passing viewPoint matters: it lets DeleteView remove the entry, so
    // the next round meets the next view.
    for (ObjectRef<KVView> view = FirstFetchableEntry<KVView>(viewPoint->Views(), database); !view.IsNull();
         view = FirstFetchableEntry<KVView>(viewPoint->Views(), database)) {
        DeleteView(database, view.Get(), viewPoint);
    }
    UnlinkOwnedRecords(database, viewPoint);
}

void DeleteLocationContents(GameDatabase* database, KVLocaton* location) {
    if (location == nullptr) return;
    DeleteNameField(database, &location->fNameId);
    // Locations have an asset list of their own to delete, a step that view points and nodes do
    // not have here.
    if (ObjectRef<KVAssetRefList> assets = GetOwnerAssetList(database, location); !assets.IsNull()) {
        DeleteOwnedAssetList(database, assets.Get(), location);
    }
    DeleteOwnerTriggerList(database, location);
    for (ObjectRef<KVViewPoint> viewPoint = FirstFetchableEntry<KVViewPoint>(location->ViewPoints(), database);
         !viewPoint.IsNull(); viewPoint = FirstFetchableEntry<KVViewPoint>(location->ViewPoints(), database)) {
        DeleteViewPoint(database, viewPoint.Get(), location);
    }
    UnlinkOwnedRecords(database, location);
}

void DeleteNodeContents(GameDatabase* database, KVNode* node) {
    if (node == nullptr) return;
    DeleteNameField(database, &node->fNameId);
    DeleteOwnerTriggerList(database, node);
    for (ObjectRef<KVLocaton> location = FirstFetchableEntry<KVLocaton>(node->Locations(), database);
         !location.IsNull(); location = FirstFetchableEntry<KVLocaton>(node->Locations(), database)) {
        // Starts the whole cascade below the node: each location deletes its view points, and each
        // of those its views, before the next location is fetched.
        DeleteLocation(database, location.Get(), node);
    }
    UnlinkOwnedRecords(database, node);
}

// For a view that is already stored or is entered by the caller; AddViewToViewPoint does both
// steps.
bool AppendViewToViewPoint(GameDatabase*, KVView* view, KVViewPoint* viewPoint) {
    return view != nullptr && viewPoint != nullptr && AppendEntry(viewPoint->Views(), view);
}
