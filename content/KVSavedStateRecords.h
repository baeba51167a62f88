#pragma once

#include <cstdint>

#include "collections/IdList.h"
#include "content/ConversationVisit.h"
#include "content/EmbeddedBlob.h"
#include "objectdb/lists/RecordFields.h"

// The saved game's sets of content objects the player has met: e-mail
// received, read and still to come, notes, conversations heard. Each record
// keeps its ids in a list in memory and stores them as the bytes of fBody.
//
// Record after the persistent prefix (no tag 101 was ever stored):
//   0  blob  fBody  (tag 102)  the body's reference (mark, count)
// Body: the ids of fItems in list order, each 4 bytes little-endian (the
// machine order the files were written in, not the record's big-endian);
// 4 bytes per id, an empty list an empty body.
//
// (1) fBody always mirrors fItems: every change made through the record
//     rebuilds it at once (Pack).
// (2) Reading rebuilds fItems from the complete ids of the body alone; a
//     trailing remainder of fewer than 4 bytes is ignored.
template <class C, class L>
class SavedStateIdRecord : public DescribedPersist<C> {
public:
    using ItemList = L;
    using Entry = typename L::Element;

    static const RecordShape& Record() {
        static constexpr RecordDescription<SavedStateIdRecord, 1> kRecord{{
            Blob<&SavedStateIdRecord::fBody>("fBody", 102),
        }};
        return kRecord;
    }

    SavedStateIdRecord() : fBody(this) {}

    void Read(CNeoStream* stream, uint32_t tag) override {
        if (stream == nullptr || stream->GetReadFormat() == nullptr) return;
        DescribedPersist<C>::Read(stream, tag);
        Unpack();
    }

    // Rebuilds fBody from fItems.
    void Pack() {
        const uint32_t count = fItems.Count();
        if (count == 0) {
            fBody.SetData(nullptr, 0);
            return;
        }
        auto* bytes = static_cast<uint8_t*>(EmbeddedBlob::Allocate(count * 4));
        uint8_t* at = bytes;
        for (Position p = fItems.FirstPosition(); p != fItems.EndPosition(); p = fItems.NextPosition(p)) {
            const auto id = static_cast<uint32_t>(IdOf(*fItems.RefAtPosition(p)));
            for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<uint8_t>(id >> shift);
        }
        fBody.AdoptData(bytes, count * 4);
    }

    ItemList& Items() { return fItems; }

    // Same entries in the same order.
    bool Equals(SavedStateIdRecord& other) { return fItems.Equals(other.fItems); }
    bool Greater(const SavedStateIdRecord&) const { return false; }

    ItemList fItems;
    EmbeddedBlob fBody;

protected:
    void AddEntry(const Entry& entry) {
        fItems.Add(entry);
        Pack();
    }
    // Nothing leaves when no entry equals it; the body is rebuilt all the same.
    void RemoveEntry(const Entry& entry) {
        fItems.Remove(entry);
        Pack();
    }

private:
    static int32_t IdOf(int32_t id) { return id; }
    static int32_t IdOf(const ConversationVisit& visit) { return visit.fConversationId; }
    // What reading makes of a stored id: a visit counted once.
    static Entry EntryFor(int32_t id) {
        if constexpr (std::is_same_v<Entry, ConversationVisit>) {
            return ConversationVisit(id, 1);
        } else {
            return id;
        }
    }

    void Unpack() {
        fItems.RemoveAll();
        const uint32_t count = fBody.GetSize() / 4;
        if (count == 0) return;
        const auto* bytes = static_cast<const uint8_t*>(fBody.GetDataPtr());
        if (bytes == nullptr) return;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            for (int b = 3; b >= 0; --b) id = id << 8 | bytes[i * 4 + static_cast<uint32_t>(b)];
            fItems.Add(EntryFor(static_cast<int32_t>(id)));
        }
    }
};

// A record whose entries are the ids of the objects added, in the order added
// or ascending as its list keeps them; the class id is all that tells the
// records of this kind apart.
template <int32_t Id, class L>
class SavedStateObjectRecord : public SavedStateIdRecord<SavedStateObjectRecord<Id, L>, L> {
public:
    static constexpr int32_t kClassId = Id;

    // Adds the object's id (null: nothing).
    void Add(const CNeoPersist* object) {
        if (object != nullptr) this->AddEntry(object->fID);
    }
    // Removes the first entry with the object's id.
    void Remove(const CNeoPersist* object) {
        if (object != nullptr) this->RemoveEntry(object->fID);
    }
};

// The KVAssetRef of each e-mail received, read, not yet delivered; of each
// note in the notepad, ascending.
using KVEmail = SavedStateObjectRecord<90, IdList>;
using KVEmailRead = SavedStateObjectRecord<91, IdList>;
using KVEmailPending = SavedStateObjectRecord<92, IdList>;
using KVPDANotes = SavedStateObjectRecord<88, SortedIdList>;

// The KVConversation of each conversation heard, ascending; the visit counts
// are not stored, and each reads back as 1.
class KVConversationHistory : public SavedStateIdRecord<KVConversationHistory, ConversationVisitList> {
public:
    static constexpr int32_t kClassId = 86;

    // Inserts the visit in order.
    void Add(const ConversationVisit& visit) { AddEntry(visit); }
    // Removes the first entry with the visit's conversation id.
    void Remove(const ConversationVisit& visit) { RemoveEntry(visit); }
    // The entry of the conversation, or null (also for none). Raising its
    // count leaves the body as it is.
    ConversationVisit* Find(const CNeoPersist* conversation);
    bool Contains(const CNeoPersist* conversation) { return Find(conversation) != nullptr; }
};

// Tying the records to a saved game. Each record class has its field in the
// KVGameState: history fHistoryId, notes fNotesId, e-mail fEmailId, e-mail
// read fEmailReadId, e-mail pending fEmailPendingId. The store is always the
// saved-state store of database (null: the current game database), which
// holds every class here.
class GameDatabase;
class KVGameState;

// Adds record to the store, which gives it an id, and sets the game state's
// field to that id. False for a null record or game state, or with no open
// saved-state store.
template <class R>
bool AttachRecord(GameDatabase* database, R* record, KVGameState* state);
// Clears the game state's field (when a game state is given) and removes
// record from the store (when it is open). Nothing for a null record.
template <class R>
void DetachRecord(GameDatabase* database, R* record, KVGameState* state);
// The game state's field takes the id the record already has. False when
// either is null.
template <class R>
bool LinkRecord(GameDatabase* database, R* record, KVGameState* state);
// With flag set, the game state's field for R becomes 0.
template <class R>
void UnlinkRecord(bool flag, KVGameState* state);

// The record's Add and Remove; false when the object or the record is null.
template <int32_t Id, class L>
bool AddRecordEntry(GameDatabase* /*database*/, const CNeoPersist* object, SavedStateObjectRecord<Id, L>* record) {
    if (object == nullptr || record == nullptr) return false;
    record->Add(object);
    return true;
}
template <int32_t Id, class L>
bool RemoveRecordEntry(GameDatabase* /*database*/, const CNeoPersist* object,
                       SavedStateObjectRecord<Id, L>* record) {
    if (object == nullptr || record == nullptr) return false;
    record->Remove(object);
    return true;
}
bool AddRecordEntry(GameDatabase* database, const ConversationVisit* visit, KVConversationHistory* history);
bool RemoveRecordEntry(GameDatabase* database, const ConversationVisit* visit, KVConversationHistory* history);

// Adds the game state to the store; false for none or with no open
// saved-state store.
bool AddGameState(GameDatabase* database, KVGameState* state);
// Detaches and removes the game state's conversation history, when it has
// one, then removes the game state from the store.
void RemoveGameState(GameDatabase* database, KVGameState* state);
// The same, with the game state left in the store.
void RemoveGameStateHistory(GameDatabase* database, KVGameState* state);
