/*
 * Finds parents from the parents' side: a finder first rejects a null child, uses the child's
 * container reference where it has one, and otherwise lets SearchContainers walk the stored
 * containers while a small callback names the list to scan. The id versions fetch the child
 * through ParentId and run the same finders, so both routes agree. Enable records and owned
 * variables are matched by a similar walk, FirstStateRecord. Results are not remembered here, so
 * each search costs a pass over the stored objects of one class.
 */
#include "content/ParentLookups.h"

#include <algorithm>
#include <vector>

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVIFaceLayout.h"
#include "content/KVNode.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"

namespace {

// Whether list holds childId. The ids come from the list's own nodes, so no
// element is loaded and a cursor the list has stays where it was.
bool ListHolds(ObjectRefListBase& list, int32_t childId)
{
    // The ids are copied into a local vector and scanned from the front, so a visit costs time in
    // proportion to the list's length; an empty list gives false.
    std::vector<int32_t> ids;
    list.CollectIds(ids);
    return std::find(ids.begin(), ids.end(), childId) != ids.end();
}

// The first Container of the store that lists childId. listOf answers the
// container's list, or null to pass the container by; a list kept in an
// object of its own is held in keep for the length of the visit.
template <class Container, class ListOf>
ObjectRef<Container> SearchContainers(GameDatabase* database, int32_t childId, ListOf listOf)
{
    // The database is settled once, because the callbacks get the same one for lists kept by id; a
    // container is thus not paired with a list from another database. With neither a given nor a
    // current database the search ends empty.
    GameDatabase* searched = database != nullptr ? database : CurrentGameDatabase();
    if (searched == nullptr) return {};
    ObjectSelection selection = SelectClass(Container::kClassId, searched);
    while (CNeoPersist* next = selection.NextObject()) {
        // held takes over the count that comes with next, so every way out of this turn gives it
        // back, also the continue for an object of an unexpected type.
        ObjectRef<CNeoPersist> held(next, kAdoptRef);
        auto* container = dynamic_cast<Container*>(next);
        if (container == nullptr) continue;
        // Declared outside the callback because list may point into the object that keep holds; it
        // has to last until ListHolds is done.
        ObjectRef<CNeoPersist> keep;
        ObjectRefListBase* list = listOf(*container, searched, keep);
        // The reference returned is a new one beside held, so the container stays counted for the
        // caller when held goes.
        if (list != nullptr && ListHolds(*list, childId)) return ObjectRef<Container>(container);
    }
    return {};
}

// The list inside a list object that a view or character view names by id;
// the object is kept in keep while the list is read.
template <class ListObject>
ObjectRefListBase* KeptList(ObjectRef<ListObject> object, ObjectRef<CNeoPersist>& keep)
{
    // Null makes the search pass this container by and go on with the next.
    if (object.IsNull()) return nullptr;
    // The parameter object ends with this call. Without a second hold in keep, the pointer
    // returned into its items could be left dangling.
    keep.Assign(object.Get());
    return &object->Items();
}

// The child's container reference when it is set to a Container.
template <class Container>
ObjectRef<Container> Cached(CNeoPersist* container)
{
    // The cast gives null both for an unset reference and for an object of another class; in
    // either case the caller goes on to the full search.
    return ObjectRef<Container>(dynamic_cast<Container*>(container));
}

// Turns a finder over objects into one over ids: the child is fetched by class and id, handed to
// finder, and the parent's id is read while parent still holds it. If view 12 is the first to list
// navigation link 7, and the link has no view set, ParentId for KVNav with id 7 gives 12.
template <class Child, class Finder>
int32_t ParentId(GameDatabase* database, int32_t id, Finder finder)
{
    // found must stay alive through the finder call, since child is only a bare pointer to the
    // same object.
    ObjectRef<CNeoPersist> found = FindContentObject(Child::kClassId, id, database);
    auto* child = dynamic_cast<Child*>(found.Get());
    if (child == nullptr) return 0;
    const auto parent = finder(database, child);
    return parent.IsNull() ? 0 : parent->fID;
}

// Stops at the first record that matches accepts, so among several fitting records the selection's
// order decides. The database goes to SelectClass as given, without the fallback to the current
// one that SearchContainers has.
template <class Record, class Matches>
ObjectRef<Record> FirstStateRecord(GameDatabase* database, const CNeoPersist* object, Matches matches)
{
    // The callbacks read the object's class and id without a check of their own, so null has to
    // stop here.
    if (object == nullptr) return {};
    ObjectSelection selection = SelectClass(Record::kClassId, database);
    while (CNeoPersist* next = selection.NextObject()) {
        ObjectRef<CNeoPersist> held(next, kAdoptRef);
        auto* record = dynamic_cast<Record*>(next);
        if (record != nullptr && matches(*record)) return ObjectRef<Record>(record);
    }
    return {};
}

}  // namespace

ObjectRef<KVNode> FindNodeOfLocation(GameDatabase* database, KVLocaton* location)
{
    if (location == nullptr) return {};
    // A node already set is answered as it stands; its list is not consulted.
    if (location->GetNode() != nullptr) return ObjectRef<KVNode>(location->GetNode());
    return SearchContainers<KVNode>(database, location->fID, [](KVNode& node, GameDatabase*, ObjectRef<CNeoPersist>&) {
        // The list is a member of the node, which the search already holds, so keep stays unused.
        return static_cast<ObjectRefListBase*>(&node.Locations());
    });
}

ObjectRef<KVLocaton> FindLocationOfViewPoint(GameDatabase* database, KVViewPoint* viewPoint)
{
    if (viewPoint == nullptr) return {};
    if (viewPoint->GetLocation() != nullptr) return ObjectRef<KVLocaton>(viewPoint->GetLocation());
    return SearchContainers<KVLocaton>(
        database, viewPoint->fID, [](KVLocaton& location, GameDatabase*, ObjectRef<CNeoPersist>&) {
            return static_cast<ObjectRefListBase*>(&location.ViewPoints());
        });
}

ObjectRef<KVViewPoint> FindViewPointOfView(GameDatabase* database, KVView* view)
{
    if (view == nullptr) return {};
    if (view->GetViewPoint() != nullptr) return ObjectRef<KVViewPoint>(view->GetViewPoint());
    return SearchContainers<KVViewPoint>(
        database, view->fID, [](KVViewPoint& viewPoint, GameDatabase*, ObjectRef<CNeoPersist>&) {
            return static_cast<ObjectRefListBase*>(&viewPoint.Views());
        });
}

ObjectRef<KVView> FindViewOfNav(GameDatabase* database, KVNav* nav)
{
    if (nav == nullptr) return {};
    if (ObjectRef<KVView> cached = Cached<KVView>(nav->GetView()); !cached.IsNull()) return cached;
    return SearchContainers<KVView>(database, nav->fID,
                                    [](KVView& view, GameDatabase* searched, ObjectRef<CNeoPersist>& keep) {
                                        return KeptList(view.GetNavList(searched), keep);
                                    });
}

ObjectRef<KVView> FindViewOfExplorable(GameDatabase* database, KVExplorable* explorable)
{
    if (explorable == nullptr) return {};
    if (ObjectRef<KVView> cached = Cached<KVView>(explorable->GetView()); !cached.IsNull()) return cached;
    return SearchContainers<KVView>(database, explorable->fID,
                                    [](KVView& view, GameDatabase* searched, ObjectRef<CNeoPersist>& keep) {
                                        return KeptList(view.GetExplorableList(searched), keep);
                                    });
}

ObjectRef<KVView> FindViewOfCharView(GameDatabase* database, KVCharView* charView)
{
    if (charView == nullptr) return {};
    if (ObjectRef<KVView> cached = Cached<KVView>(charView->GetView()); !cached.IsNull()) return cached;
    return SearchContainers<KVView>(database, charView->fID,
                                    [](KVView& view, GameDatabase* searched, ObjectRef<CNeoPersist>& keep) {
                                        return KeptList(view.GetCharViewList(searched), keep);
                                    });
}

ObjectRef<KVCharView> FindCharViewOfConversation(GameDatabase* database, KVConversation* conversation)
{
    if (conversation == nullptr) return {};
    if (conversation->GetCharView() != nullptr) return ObjectRef<KVCharView>(conversation->GetCharView());
    return SearchContainers<KVCharView>(
        database, conversation->fID, [](KVCharView& charView, GameDatabase* searched, ObjectRef<CNeoPersist>& keep) {
            // The reference from FindContent is a temporary, so KeptList has to put its hold into
            // keep before the list is read.
            return KeptList(FindContent<KVConversationList>(
                                static_cast<int32_t>(charView.GetConversationListId()), searched),
                            keep);
        });
}

ObjectRef<KVIFaceLayout> FindLayoutOfItem(GameDatabase* database, KVInterfaceItem* item)
{
    if (item == nullptr) return {};
    return SearchContainers<KVIFaceLayout>(database, item->fID,
                                           [](KVIFaceLayout& layout, GameDatabase*, ObjectRef<CNeoPersist>&) {
                                               return static_cast<ObjectRefListBase*>(&layout.Items());
                                           });
}

int32_t ParentNodeId(GameDatabase* database, int32_t classId, int32_t id)
{
    // Checked before the fetch, because ParentId looks for a location whatever class the caller
    // meant; an object of another class with an equal id would otherwise get a location's node.
    if (classId != KVLocaton::kClassId) return 0;
    return ParentId<KVLocaton>(database, id, &FindNodeOfLocation);
}

int32_t ParentLocationId(GameDatabase* database, int32_t classId, int32_t id)
{
    if (classId != KVViewPoint::kClassId) return 0;
    return ParentId<KVViewPoint>(database, id, &FindLocationOfViewPoint);
}

int32_t ParentViewPointId(GameDatabase* database, int32_t classId, int32_t id)
{
    if (classId != KVView::kClassId) return 0;
    return ParentId<KVView>(database, id, &FindViewPointOfView);
}

int32_t ParentViewId(GameDatabase* database, int32_t classId, int32_t id)
{
    // The class id picks both the class fetched and the kind of list searched in the views.
    switch (classId) {
    case KVCharView::kClassId:
        return ParentId<KVCharView>(database, id, &FindViewOfCharView);
    case KVNav::kClassId:
        return ParentId<KVNav>(database, id, &FindViewOfNav);
    case KVExplorable::kClassId:
        return ParentId<KVExplorable>(database, id, &FindViewOfExplorable);
    default:
        return 0;
    }
}

ObjectRef<KVEnabled> FindEnabledRecord(GameDatabase* database, const CNeoPersist* object)
{
    return FirstStateRecord<KVEnabled>(database, object, [object](const KVEnabled& record) {
        // Both parts must fit, as an id by itself could also belong to an object of another class.
        return record.GetTargetClass() == object->ClassId() && record.GetTargetId() == object->fID;
    });
}

int32_t EnabledRecordId(GameDatabase* database, const CNeoPersist* object)
{
    const ObjectRef<KVEnabled> record = FindEnabledRecord(database, object);
    return record.IsNull() ? 0 : record->fID;
}

ObjectRef<KVVariable> FindOwnedVariable(GameDatabase* database, const CNeoPersist* object)
{
    return FirstStateRecord<KVVariable>(database, object, [object](const KVVariable& variable) {
        return variable.GetOwnerClass() == object->ClassId() &&
               variable.GetOwnerId() == static_cast<uint32_t>(object->fID);
    });
}

int32_t OwnedVariableId(GameDatabase* database, const CNeoPersist* object)
{
    const ObjectRef<KVVariable> variable = FindOwnedVariable(database, object);
    return variable.IsNull() ? 0 : variable->fID;
}
