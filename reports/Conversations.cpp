/*
 * Links conversations to idea maps, conversation lists and the history, and deletes them with
 * their parts. Links are plain ids, so nothing counts the holders: IsHeld searches the stored
 * lists and idea maps each time. The deletions that start from a holder therefore drop that
 * holder's link first and then ask whether another remains. DeleteConversation itself does not
 * ask.
 */
#include "reports/Conversations.h"

#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVIdeaMap.h"
#include "content/KVName.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "reports/AssetLists.h"
#include "reports/MaintenanceSupport.h"
#include "reports/Referrers.h"
#include "reports/TriggerLists.h"

namespace {

// Whether a conversation list lists the conversation or an idea map names it.
bool IsHeld(GameDatabase* database, const KVConversation& conversation) {
    // This goes through every stored conversation list and then every stored idea map, so its cost
    // grows with the whole store and is paid for each conversation deleted.
    for (ObjectRef<KVConversationList>& list : StoredObjectsOf<KVConversationList>(database)) {
        for (int32_t id : EntryIds(list->Items())) {
            if (id == conversation.fID) return true;
        }
    }
    for (ObjectRef<KVIdeaMap>& ideaMap : StoredObjectsOf<KVIdeaMap>(database)) {
        if (ideaMap->GetConversationId() == static_cast<uint32_t>(conversation.fID)) return true;
    }
    return false;
}

// A conversation that another list or idea map still holds stays with it.
void DeleteConversationNoOneHolds(GameDatabase* database, KVConversation* conversation) {
    // The caller must have given up its own hold already, or IsHeld would find that one and the
    // conversation would stay. With lists A and B both naming conversation 7, removal through A
    // keeps it and a later removal through B deletes it.
    if (!IsHeld(database, *conversation)) DeleteConversation(database, conversation);
}

}  // namespace

bool AttachNewConversationToIdeaMap(GameDatabase* database, KVConversation* conversation, KVIdeaMap* ideaMap) {
    if (conversation == nullptr || ideaMap == nullptr) return false;
    // The conversation enters the store before its fID is written into the idea map, so the map
    // never names an object that is not stored yet.
    EnterInStore(database, conversation);
    return AttachConversationToIdeaMap(database, conversation, ideaMap);
}

bool AttachConversationToIdeaMap(GameDatabase*, KVConversation* conversation, KVIdeaMap* ideaMap) {
    if (conversation == nullptr || ideaMap == nullptr) return false;
    ideaMap->SetConversationId(static_cast<uint32_t>(conversation->fID));
    return true;
}

void DetachConversationFromIdeaMap(GameDatabase*, bool detach, KVIdeaMap* ideaMap) {
    // With detach false the call does nothing.
    if (detach && ideaMap != nullptr) ideaMap->SetConversationId(0);
}

bool InsertNewConversation(GameDatabase* database, KVConversation* conversation, KVConversationList* list,
                           int32_t position) {
    if (conversation == nullptr || list == nullptr) return false;
    EnterInStore(database, conversation);
    return InsertConversation(database, conversation, list, position);
}

bool InsertConversation(GameDatabase*, KVConversation* conversation, KVConversationList* list, int32_t position) {
    if (conversation == nullptr || list == nullptr) return false;
    return InsertEntry(list->Items(), conversation, position);
}

void RemoveConversationEntry(GameDatabase*, KVConversation* conversation, KVConversationList* list) {
    if (conversation != nullptr && list != nullptr) RemoveEntry(list->Items(), conversation->fID);
}

bool AttachNewConversationList(GameDatabase* database, KVConversationList* list, KVCharView* charView) {
    if (list == nullptr || charView == nullptr) return false;
    EnterInStore(database, list);
    return AttachConversationList(database, list, charView);
}

bool AttachConversationList(GameDatabase*, KVConversationList* list, KVCharView* charView) {
    if (list == nullptr || charView == nullptr) return false;
    charView->SetConversationListId(static_cast<uint32_t>(list->fID));
    return true;
}

void DetachConversationList(GameDatabase*, bool detach, KVCharView* charView) {
    if (detach && charView != nullptr) charView->SetConversationListId(0);
}

void DeleteIdeaMapConversation(GameDatabase* database, KVConversation* conversation, KVIdeaMap* ideaMap) {
    if (conversation == nullptr || ideaMap == nullptr) return;
    ideaMap->SetConversationId(0);
    DeleteConversationNoOneHolds(database, conversation);
}

void DeleteListedConversation(GameDatabase* database, KVConversation* conversation, KVConversationList* list) {
    if (conversation == nullptr || list == nullptr) return;
    RemoveEntry(list->Items(), conversation->fID);
    DeleteConversationNoOneHolds(database, conversation);
}

void DeleteConversation(GameDatabase* database, KVConversation* conversation) {
    if (conversation == nullptr) return;
    // Keeps the conversation alive until the last call, whatever the steps between let go of.
    ObjectRef<KVConversation> hold(conversation);
    ReleaseConversationParts(database, conversation);
    RemoveFromStore(database, conversation);
}

void DeleteOwnedConversationList(GameDatabase* database, KVConversationList* list, KVCharView* charView) {
    if (list == nullptr || charView == nullptr) return;
    ObjectRef<KVConversationList> hold(list);
    // The char view lets go first, so it names no list while the list is being taken apart.
    charView->SetConversationListId(0);
    RemoveAllConversations(database, list);
    RemoveFromStore(database, list);
}

void RemoveAllConversations(GameDatabase* database, KVConversationList* list) {
    if (list == nullptr) return;
    // The loop runs over the ids from EntryIds and not over the list, since each turn takes an
    // entry out of it.
    for (int32_t id : EntryIds(list->Items())) {
        RemoveEntry(list->Items(), id);
        ObjectRef<KVConversation> conversation = FindContent<KVConversation>(id, MaintenanceDatabase(database));
        // An id that names no stored conversation still loses its entry; there is just nothing to
        // delete.
        if (!conversation.IsNull()) DeleteConversationNoOneHolds(database, conversation.Get());
    }
    UnlinkOwnedRecords(database, list);
}

void ReleaseConversationParts(GameDatabase* database, KVConversation* conversation) {
    if (conversation == nullptr) return;
    // DeleteName gets the address of the conversation's own field, not of a copy.
    DeleteName(MaintenanceDatabase(database), &conversation->fNameId);
    for (const uint32_t tag : {102u, 104u}) {
        // The list is looked up through the conversation's field for this tag, so this must come
        // before the field is cleared; no list means the tag is skipped.
        ObjectRef<KVAssetRefList> list = GetOwnerAssetList(database, conversation, tag);
        if (!list.IsNull()) DeleteOwnedAssetList(database, list.Get(), conversation, tag);
    }
    DeleteOwnerTriggerList(database, conversation);
    UnlinkOwnedRecords(database, conversation);
}

bool RecordConversationInHistory(GameDatabase*, KVConversation* conversation, KVConversationHistory* history) {
    if (history == nullptr) return false;
    // A missing conversation adds nothing yet still counts as success; only a missing history
    // fails.
    if (conversation != nullptr) history->Add(ConversationVisit(conversation->fID, 1));
    return true;
}

void ForgetConversationInHistory(GameDatabase*, KVConversation* conversation, KVConversationHistory* history) {
    // The visit is built with the same two values as in RecordConversationInHistory, so the two
    // calls must be changed together.
    if (history != nullptr && conversation != nullptr) history->Remove(ConversationVisit(conversation->fID, 1));
}
