/*
 * Finds the object an id stands for, deletes it with the operations for its class, and reports
 * what still names something gone. DeleteContentObjectById notes the references that are already
 * broken, DeleteByClass looks up the object's holders and deletes it through them, and a second
 * search shows what broke since. Actions among those are deleted too; the rest is returned as
 * text. The first search must come before any change, since only the comparison tells old breaks
 * from new ones.
 */
#include "reports/ObjectDeletion.h"

#include <functional>
#include <set>
#include <tuple>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVIdeaMap.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVStdAction.h"
#include "content/KVTitle.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "reports/ActionLists.h"
#include "reports/AssetLists.h"
#include "reports/AssetRefDeletion.h"
#include "reports/ContentReferences.h"
#include "reports/Conversations.h"
#include "reports/MaintenanceSupport.h"
#include "reports/MemberLists.h"
#include "reports/TriggerLists.h"
#include "reports/ViewHierarchy.h"

namespace {

using Outcome = ObjectDeletion::Outcome;

// Goes through every content reference on each call and matches class and id together. The result
// is a separate vector, so callers may change the stores while reading it.
std::vector<ContentReference> ReferencesTo(GameDatabase& database, int32_t classId, int32_t id) {
    std::vector<ContentReference> found;
    ForEachContentReference(database, [&](const ContentReference& reference) {
        if (reference.fClassId == classId && reference.fId == id) found.push_back(reference);
    });
    return found;
}

// The stored objects of holderClass (any class for 0) among the referrers.
template <class H>
std::vector<ObjectRef<H>> Holders(GameDatabase& database, const std::vector<ContentReference>& references,
                                  int32_t holderClass) {
    // One entry per reference, so a holder that names the object twice comes twice. One that
    // cannot be fetched, or is no H, fails the cast and is left out. The ObjectRefs keep holders
    // alive while callers delete through them.
    std::vector<ObjectRef<H>> holders;
    for (const ContentReference& reference : references) {
        if (holderClass != 0 && reference.fFromClass != holderClass) continue;
        ObjectRef<CNeoPersist> found = FindContentObject(reference.fFromClass, reference.fFromId, &database);
        if (H* typed = dynamic_cast<H*>(found.Get())) holders.emplace_back(typed);
    }
    return holders;
}

// A child of the world tree leaves every container that lists it (rule 2);
// the delete operations take each container in turn, and a child already out
// of its store is not removed twice (MaintenanceSupport.h).
template <class C, class H>
void DeleteTreeChild(GameDatabase& database, C* child, void (*remove)(GameDatabase*, C*, H*)) {
    // Holders are collected before the first removal changes them. A child that nothing lists goes
    // through the operation once, with a null container; one listed by containers 4 and 9 goes
    // through it for 4 and again for 9.
    const std::vector<ObjectRef<H>> holders = Holders<H>(database, ReferencesTo(database, C::kClassId, child->fID),
                                                         H::kClassId);
    if (holders.empty()) remove(&database, child, nullptr);
    for (const ObjectRef<H>& holder : holders) remove(&database, child, holder.Get());
}

// A member of lists that owners keep by id: through each owner of each list
// that holds it; a list no owner keeps only loses the entry; a member that no
// owner's list held goes alone.
template <class M, class L, class O>
void DeleteListMember(GameDatabase& database, M* member, int32_t ownerClass,
                      const std::function<void(M*, O*)>& deleteFromOwner, void (*removeFromList)(GameDatabase*, M*, L*),
                      const std::function<void(M*)>& deleteAlone) {
    // Owners are looked up at each list's turn, after the earlier lists are done. If nav 12 stands
    // in list 30 and views 5 and 6 keep that list, the nav is deleted through 5, then 6. If no
    // view keeps list 30, just the entry goes and the nav waits for the last step.
    for (const ObjectRef<L>& list :
         Holders<L>(database, ReferencesTo(database, M::kClassId, member->fID), L::kClassId)) {
        const std::vector<ObjectRef<O>> owners =
            Holders<O>(database, ReferencesTo(database, L::kClassId, list->fID), ownerClass);
        if (owners.empty()) removeFromList(&database, member, list.Get());
        for (const ObjectRef<O>& owner : owners) deleteFromOwner(member, owner.Get());
    }
    // Still stored here means that no owner's deletion took the member away; without the check it
    // could be deleted twice.
    if (IsStored(&database, member)) deleteAlone(member);
}

void DeleteListedAssetRef(GameDatabase& database, KVAssetRef* assetRef) {
    const std::vector<ObjectRef<KVAssetRefList>> lists = Holders<KVAssetRefList>(
        database, ReferencesTo(database, KVAssetRef::kClassId, assetRef->fID), KVAssetRefList::kClassId);
    // The lists were noted first because the deletion may take some away. assetRef is still used
    // after it, which works because DeleteContentObjectById holds its own reference to the object.
    DeleteAssetRef(&database, assetRef);
    // Lists that no owner the deletion walks keeps.
    for (const ObjectRef<KVAssetRefList>& list : lists) {
        if (IsStored(&database, list.Get())) RemoveAssetRefEntry(&database, assetRef, list.Get());
    }
}

void DeleteEveryConversationLink(GameDatabase& database, KVConversation* conversation) {
    const std::vector<ContentReference> references =
        ReferencesTo(database, KVConversation::kClassId, conversation->fID);
    for (const ObjectRef<KVConversationList>& list :
         Holders<KVConversationList>(database, references, KVConversationList::kClassId)) {
        RemoveConversationEntry(&database, conversation, list.Get());
    }
    for (const ObjectRef<KVIdeaMap>& map : Holders<KVIdeaMap>(database, references, KVIdeaMap::kClassId)) {
        DetachConversationFromIdeaMap(&database, true, map.Get());
    }
    // Every stored history is visited, not just holders from the search above. The conversation
    // itself goes last, after its links.
    for (const ObjectRef<KVConversationHistory>& history : StoredObjectsOf<KVConversationHistory>(&database)) {
        ForgetConversationInHistory(&database, conversation, history.Get());
    }
    DeleteConversation(&database, conversation);
}

// A reference by where it stands and what it names.
using ReferenceKey = std::tuple<int32_t, int32_t, std::string, int32_t>;

// The key leaves out the target's class. In a set, a field that names the same missing id twice
// counts once, and keys come out ordered by class, id, field and target.
std::set<ReferenceKey> UnresolvedReferences(GameDatabase& database) {
    std::set<ReferenceKey> unresolved;
    ForEachContentReference(database, [&](const ContentReference& reference) {
        if (!ReferenceResolves(database, reference)) {
            unresolved.emplace(reference.fFromClass, reference.fFromId, reference.fField, reference.fId);
        }
    });
    return unresolved;
}

std::vector<ReferenceKey> NewlyUnresolved(GameDatabase& database, const std::set<ReferenceKey>& before) {
    std::vector<ReferenceKey> left;
    for (const ReferenceKey& key : UnresolvedReferences(database)) {
        if (!before.contains(key)) left.push_back(key);
    }
    return left;
}

// An action that still names something the deletion took away: one that the
// referrer walk does not reach (it stands in no trigger's list) or that it
// keeps (a standard action names it). A standard action goes with its action;
// the action leaves every list that holds it, and the store.
void DeleteStrandedAction(GameDatabase& database, KVAction* action) {
    GameDatabase* db = &database;
    const std::vector<ContentReference> references = ReferencesTo(database, KVAction::kClassId, action->fID);
    // These go first: RemoveActionFromList leaves an action in the store as long as a standard
    // action names it.
    for (const ObjectRef<KVStdAction>& standard :
         Holders<KVStdAction>(database, references, KVStdAction::kClassId)) {
        DeleteStandardAction(db, standard.Get());
    }
    for (const ObjectRef<KVActionList>& list : Holders<KVActionList>(database, references, KVActionList::kClassId)) {
        if (!IsStored(db, list.Get())) continue;
        const std::vector<ObjectRef<KVTrigger>> triggers = Holders<KVTrigger>(
            database, ReferencesTo(database, KVActionList::kClassId, list->fID), KVTrigger::kClassId);
        // With a trigger, the call also clears the trigger's list id and deletes the list if this
        // was its last entry. With null, an emptied list stays.
        RemoveActionFromList(db, action, list.Get(), true, triggers.empty() ? nullptr : triggers.front().Get());
    }
    // An action that stood in no list was not touched by the loop and may still be stored.
    if (IsStored(db, action)) DeleteContentObject(db, action);
}

std::string ClassNameOf(int32_t classId) {
    const char* name = EngineClassName(classId);
    return name != nullptr ? name : "class " + std::to_string(classId);
}

// Deletes object by its class; false for a class rule 1 leaves out.
bool DeleteByClass(GameDatabase& database, CNeoPersist* object) {
    // The first cast that fits decides, so a class derived from another one here would have to be
    // tested before it. False comes back before anything has changed, which
    // DeleteContentObjectById relies on for kNotDeletable.
    GameDatabase* db = &database;
    if (auto* node = dynamic_cast<KVNode*>(object)) {
        DeleteTreeChild<KVNode, KVTitle>(database, node, &DeleteNode);
    } else if (auto* location = dynamic_cast<KVLocaton*>(object)) {
        DeleteTreeChild<KVLocaton, KVNode>(database, location, &DeleteLocation);
    } else if (auto* point = dynamic_cast<KVViewPoint*>(object)) {
        DeleteTreeChild<KVViewPoint, KVLocaton>(database, point, &DeleteViewPoint);
    } else if (auto* view = dynamic_cast<KVView*>(object)) {
        DeleteTreeChild<KVView, KVViewPoint>(database, view, &DeleteView);
    } else if (auto* nav = dynamic_cast<KVNav*>(object)) {
        DeleteListMember<KVNav, KVNav_List, KVView>(
            database, nav, KVView::kClassId, [&](KVNav* m, KVView* o) { DeleteNavFromView(db, m, o); },
            &RemoveNavFromList, [&](KVNav* m) { DeleteNavFromList(db, m, nullptr); });
    } else if (auto* explorable = dynamic_cast<KVExplorable*>(object)) {
        DeleteListMember<KVExplorable, KVExplorableList, KVView>(
            database, explorable, KVView::kClassId,
            [&](KVExplorable* m, KVView* o) { DeleteExplorableFromView(db, m, o); }, &RemoveExplorableFromList,
            [&](KVExplorable* m) {
                // DeleteExplorableFromList needs a list, unlike the nav's version, so a lone
                // explorable has its contents deleted and then leaves the store directly.
                // Character views do the same.
                DeleteExplorableContents(db, m);
                RemoveFromStore(db, m);
            });
    } else if (auto* charView = dynamic_cast<KVCharView*>(object)) {
        DeleteListMember<KVCharView, KVCharViewList, KVView>(
            database, charView, KVView::kClassId, [&](KVCharView* m, KVView* o) { DeleteCharViewFromView(db, m, o); },
            &RemoveCharViewFromList, [&](KVCharView* m) {
                DeleteCharViewContents(db, m);
                RemoveFromStore(db, m);
            });
    } else if (auto* ideaMap = dynamic_cast<KVIdeaMap*>(object)) {
        DeleteListMember<KVIdeaMap, KVIdeaMapList, KVCharView>(
            database, ideaMap, KVCharView::kClassId,
            [&](KVIdeaMap* m, KVCharView* o) { DeleteIdeaMapFromCharView(db, m, o); }, &RemoveIdeaMapFromList,
            [&](KVIdeaMap* m) { DeleteIdeaMap(db, m); });
    } else if (auto* trigger = dynamic_cast<KVTrigger*>(object)) {
        // Class 0 lets Holders take owners of any class, as DeleteTriggerFromOwner accepts a plain
        // CNeoPersist or null.
        DeleteListMember<KVTrigger, KVTriggerList, CNeoPersist>(
            database, trigger, 0, [&](KVTrigger* m, CNeoPersist* o) { DeleteTriggerFromOwner(db, m, o); },
            &RemoveTriggerFromList, [&](KVTrigger* m) { DeleteTriggerFromOwner(db, m, nullptr); });
    } else if (auto* conversation = dynamic_cast<KVConversation*>(object)) {
        DeleteEveryConversationLink(database, conversation);
    } else if (auto* assetRef = dynamic_cast<KVAssetRef*>(object)) {
        DeleteListedAssetRef(database, assetRef);
    } else if (auto* standard = dynamic_cast<KVStdAction*>(object)) {
        DeleteStandardAction(db, standard);
    } else {
        return false;
    }
    return true;
}

}  // namespace

ObjectDeletion DeleteContentObjectById(GameDatabase& database, int32_t id) {
    ObjectDeletion deletion;
    ObjectRef<CNeoPersist> object;
    for (const EngineClass& row : EngineClassTable()) {
        if (GameDatabase::IsStateClass(row.fClassId)) continue;
        ObjectRef<CNeoPersist> found = FindContentObject(row.fClassId, id, &database);
        // The object's own class must match the row, so that fClassId names what was really found.
        // The first match ends the search.
        if (found.IsNull() || found->ClassId() != row.fClassId) continue;
        object = found;
        deletion.fClassId = row.fClassId;
        break;
    }
    if (object.IsNull()) return deletion;
    // What named nothing before the deletion is not its doing (rule 3).
    const std::set<ReferenceKey> before = UnresolvedReferences(database);
    if (!DeleteByClass(database, object.Get())) {
        deletion.fOutcome = Outcome::kNotDeletable;
        return deletion;
    }
    for (const auto& [fromClass, fromId, field, to] : NewlyUnresolved(database, before)) {
        if (fromClass != KVAction::kClassId) continue;
        // An action with two broken fields appears twice in the list. It is fetched anew each
        // time, and once deleted it is no longer found.
        ObjectRef<KVAction> action = FindContent<KVAction>(fromId, &database);
        if (!action.IsNull()) DeleteStrandedAction(database, action.Get());
    }
    // Searched again, because deleting actions takes some broken references away and may break
    // others. One entry left is enough for kStillReferred, although the deletion has been carried
    // out by then.
    for (const auto& [fromClass, fromId, field, to] : NewlyUnresolved(database, before)) {
        deletion.fLeft.push_back(ClassNameOf(fromClass) + " " + std::to_string(fromId) + " " + field + " " +
                                 std::to_string(to));
    }
    deletion.fOutcome = deletion.fLeft.empty() ? Outcome::kDeleted : Outcome::kStillReferred;
    return deletion;
}
