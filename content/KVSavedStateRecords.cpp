/*
 * Ties each saved-state record to the game state field that holds its id, and looks up single
 * conversation visits. Attaching, detaching, linking and unlinking are templates that pick the
 * field at compile time through kStateField, so one body serves all five record classes;
 * StateStore finds the store from a class id. The game state itself is added and removed through
 * the same store lookup, and its conversation history is taken out ahead of it.
 */
#include "content/KVSavedStateRecords.h"

#include "content/GameDatabase.h"
#include "content/KVGameState.h"

ConversationVisit* KVConversationHistory::Find(const CNeoPersist* conversation) {
    if (conversation == nullptr) return nullptr;
    // The count of 0 only fills the probe, since entries match by conversation id: a visit counted
    // 3 times is still found.
    const Position found = fItems.Find(ConversationVisit(conversation->fID, 0));
    return found != fItems.EndPosition() ? fItems.RefAtPosition(found) : nullptr;
}

namespace {

// The game state's setter of the field that keeps R's id.
template <class R>
constexpr void (KVGameState::*kStateField)(int32_t) = nullptr;
// Each record class needs its own specialization. The general template is null, so AttachRecord
// for a class without one would call through a null member pointer.
template <>
constexpr void (KVGameState::*kStateField<KVConversationHistory>)(int32_t) = &KVGameState::SetHistoryId;
template <>
constexpr void (KVGameState::*kStateField<KVPDANotes>)(int32_t) = &KVGameState::SetNotesId;
template <>
constexpr void (KVGameState::*kStateField<KVEmail>)(int32_t) = &KVGameState::SetEmailId;
template <>
constexpr void (KVGameState::*kStateField<KVEmailRead>)(int32_t) = &KVGameState::SetEmailReadId;
template <>
constexpr void (KVGameState::*kStateField<KVEmailPending>)(int32_t) = &KVGameState::SetEmailPendingId;

CNeoObjectStore* StateStore(GameDatabase* database, int32_t classId) {
    if (database == nullptr) database = CurrentGameDatabase();
    return database != nullptr ? database->OpenStoreForClass(classId) : nullptr;
}

}  // namespace

template <class R>
bool AttachRecord(GameDatabase* database, R* record, KVGameState* state) {
    if (record == nullptr || state == nullptr) return false;
    CNeoObjectStore* store = StateStore(database, R::kClassId);
    if (store == nullptr) return false;
    // The store assigns the id here, so fID may be read only afterwards; the other order would
    // leave the game state with the id from before.
    store->AddObject(record, 0, 0);
    (state->*kStateField<R>)(record->fID);
    return true;
}

template <class R>
void DetachRecord(GameDatabase* database, R* record, KVGameState* state) {
    if (record == nullptr) return;
    // The field is cleared first and without regard to the store, so the game state stops naming
    // the record even when no store is open.
    if (state != nullptr) (state->*kStateField<R>)(0);
    if (CNeoObjectStore* store = StateStore(database, R::kClassId)) store->RemoveObject(record, 0);
}

template <class R>
bool LinkRecord(GameDatabase* /*database*/, R* record, KVGameState* state) {
    if (record == nullptr || state == nullptr) return false;
    (state->*kStateField<R>)(record->fID);
    return true;
}

template <class R>
void UnlinkRecord(bool flag, KVGameState* state) {
    if (flag && state != nullptr) (state->*kStateField<R>)(0);
}

// The header only declares these templates, so a record class must be listed below for other
// source files to link against them.
#define KESTRO_SAVED_STATE_LINKS(R)                                 \
    template bool AttachRecord<R>(GameDatabase*, R*, KVGameState*); \
    template void DetachRecord<R>(GameDatabase*, R*, KVGameState*); \
    template bool LinkRecord<R>(GameDatabase*, R*, KVGameState*);   \
    template void UnlinkRecord<R>(bool, KVGameState*);

KESTRO_SAVED_STATE_LINKS(KVConversationHistory)
KESTRO_SAVED_STATE_LINKS(KVPDANotes)
KESTRO_SAVED_STATE_LINKS(KVEmail)
KESTRO_SAVED_STATE_LINKS(KVEmailRead)
KESTRO_SAVED_STATE_LINKS(KVEmailPending)

#undef KESTRO_SAVED_STATE_LINKS

bool AddRecordEntry(GameDatabase* /*database*/, const ConversationVisit* visit, KVConversationHistory* history) {
    if (visit == nullptr || history == nullptr) return false;
    history->Add(*visit);
    return true;
}

bool RemoveRecordEntry(GameDatabase* /*database*/, const ConversationVisit* visit, KVConversationHistory* history) {
    if (visit == nullptr || history == nullptr) return false;
    // True means both arguments were given, not that an entry matched.
    history->Remove(*visit);
    return true;
}

bool AddGameState(GameDatabase* database, KVGameState* state) {
    if (state == nullptr) return false;
    CNeoObjectStore* store = StateStore(database, KVGameState::kClassId);
    if (store == nullptr) return false;
    store->AddObject(state, 0, 0);
    return true;
}

void RemoveGameStateHistory(GameDatabase* database, KVGameState* state) {
    if (state == nullptr) return;
    // The reference is held until DetachRecord has finished with the record.
    ObjectRef<KVConversationHistory> history = state->GetConversationHistory(database);
    if (!history.IsNull()) DetachRecord(database, history.Get(), state);
}

void RemoveGameState(GameDatabase* database, KVGameState* state) {
    if (state == nullptr) return;
    // Must precede the removal of the state, because the history is found through it.
    RemoveGameStateHistory(database, state);
    if (CNeoObjectStore* store = StateStore(database, KVGameState::kClassId)) store->RemoveObject(state, 0);
}
