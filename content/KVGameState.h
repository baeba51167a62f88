#pragma once

#include <cstdint>

#include "content/EmbeddedBlob.h"
#include "content/KVSavedStateRecords.h"
#include "core/ObjectRef.h"
#include "objectdb/lists/RecordFields.h"

class GameDatabase;

// A 9-byte record of the game state's arrays: a playing asset (its
// KVAssetRef, position in milliseconds, the player's flag) or a running
// script timer (its id, time in milliseconds, periodic flag).
struct TimedEntry {
    int32_t fId = 0;
    uint32_t fMilliseconds = 0;
    uint8_t fFlag = 0;
};

// A 5-byte record: an evidence icon and whether to show it at once.
struct FlaggedEntry {
    int32_t fId = 0;
    uint8_t fFlag = 0;
};

// Where the player stands and what is going on, the one record of a saved
// game that says so: the place shown, the ids of the five saved-state id
// records, the disc and photo count, the action run in progress, and compact
// snapshots of the runtime. The class stores these values; it interprets
// none of them.
//
// Record after the persistent prefix, big-endian, in tag order:
//   0  s32 x9  fNodeId, fLocationId, fViewPointId, fViewId, fHistoryId,
//              fNotesId, fEmailId, fEmailReadId, fEmailPendingId  (101-109)
//  36  u32     fDisc (110)            40  u32  fPhotoCount (111)
//  44  s32 x3  fRunActionListId, fRunTriggerId, fFocusHighlight  (112-114)
//  56  u32     fTypistValue (115)
//  60  blob x5 fPlayingAssets, fInventoryIds, fEvidenceEntries, fEvidenceIds,
//              fTimers (116-120), each mark and count
// 100  u8 x3   fFlowModes (121-123)   103  u8  fTintOn (124)
// 104  u8 x3   fTint, red, green, blue (125-127)
// 107  s32     fViewMovieId (128)     111  u8  fViewMovieFlag (129)
// 112  u32     fViewMovieTime (130)
// 116  s32 x2  fOpenCharViewId, fOpenLayoutId (131, 132)
// 124  s16     fActivationMode (133), held in 32 bits, read sign-extended
// 126 bytes after the prefix under the current format: 86 plus 5 x 8.
//
// Array bodies, records back to back, little-endian (the machine order of
// the files): playing assets and timers 9 bytes (id, milliseconds, flag),
// evidence entries 5 (id, flag), inventory and evidence ids 4.
class KVGameState : public DescribedPersist<KVGameState> {
public:
    static constexpr int32_t kClassId = 87;
    static const RecordShape& Record();

    // The 7 bytes of 121 to 127, together in memory as the runtime hands them.
    struct Flags {
        uint8_t fFlowModes[3];
        uint8_t fTintOn;
        uint8_t fTint[3];
    };
    static_assert(sizeof(Flags) == 7);

    KVGameState();

    int32_t GetNodeId() const { return fNodeId; }
    void SetNodeId(int32_t id) { Set(fNodeId, id); }
    int32_t GetLocationId() const { return fLocationId; }
    void SetLocationId(int32_t id) { Set(fLocationId, id); }
    int32_t GetViewPointId() const { return fViewPointId; }
    void SetViewPointId(int32_t id) { Set(fViewPointId, id); }
    int32_t GetViewId() const { return fViewId; }
    void SetViewId(int32_t id) { Set(fViewId, id); }
    int32_t GetHistoryId() const { return fHistoryId; }
    void SetHistoryId(int32_t id) { Set(fHistoryId, id); }
    int32_t GetNotesId() const { return fNotesId; }
    void SetNotesId(int32_t id) { Set(fNotesId, id); }
    int32_t GetEmailId() const { return fEmailId; }
    void SetEmailId(int32_t id) { Set(fEmailId, id); }
    int32_t GetEmailReadId() const { return fEmailReadId; }
    void SetEmailReadId(int32_t id) { Set(fEmailReadId, id); }
    int32_t GetEmailPendingId() const { return fEmailPendingId; }
    void SetEmailPendingId(int32_t id) { Set(fEmailPendingId, id); }

    // The objects the ids name, from database (null: the current one); null
    // for an id of 0 or an object that is not there.
    ObjectRef<CNeoPersist> GetNode(GameDatabase* database = nullptr) const;
    ObjectRef<CNeoPersist> GetLocation(GameDatabase* database = nullptr) const;
    ObjectRef<CNeoPersist> GetViewPoint(GameDatabase* database = nullptr) const;
    ObjectRef<CNeoPersist> GetView(GameDatabase* database = nullptr) const;
    ObjectRef<KVConversationHistory> GetConversationHistory(GameDatabase* database = nullptr) const;
    ObjectRef<KVPDANotes> GetPDANotes(GameDatabase* database = nullptr) const;
    ObjectRef<KVEmail> GetEmail(GameDatabase* database = nullptr) const;
    ObjectRef<KVEmailRead> GetEmailRead(GameDatabase* database = nullptr) const;
    ObjectRef<KVEmailPending> GetEmailPending(GameDatabase* database = nullptr) const;

    uint32_t GetDisc() const { return fDisc; }
    // Only discs 1 to 7; anything else changes nothing.
    void SetDisc(uint32_t disc);
    uint32_t GetPhotoCount() const { return fPhotoCount; }
    void SetPhotoCount(uint32_t count) { Set(fPhotoCount, count); }

    int32_t GetRunActionListId() const { return fRunActionListId; }
    void SetRunActionListId(int32_t id) { Set(fRunActionListId, id); }
    int32_t GetRunTriggerId() const { return fRunTriggerId; }
    void SetRunTriggerId(int32_t id) { Set(fRunTriggerId, id); }
    int32_t GetFocusHighlight() const { return fFocusHighlight; }
    void SetFocusHighlight(int32_t highlight) { Set(fFocusHighlight, highlight); }
    uint32_t GetTypistValue() const { return fTypistValue; }
    void SetTypistValue(uint32_t value) { Set(fTypistValue, value); }

    Flags& GetFlags() { return fFlags; }
    void SetFlags(const Flags& flags);
    int32_t GetViewMovieId() const { return fViewMovieId; }
    uint32_t GetViewMovieTime() const { return fViewMovieTime; }
    uint8_t GetViewMovieFlag() const { return fViewMovieFlag; }
    void SetViewMovie(int32_t id, uint32_t time, uint8_t flag);
    // The movie as one record, the form the runtime captures it in.
    TimedEntry GetViewMovie() const { return TimedEntry{fViewMovieId, fViewMovieTime, fViewMovieFlag}; }
    void SetViewMovie(const TimedEntry& movie) { SetViewMovie(movie.fId, movie.fMilliseconds, movie.fFlag); }

    int32_t GetOpenCharViewId() const { return fOpenCharViewId; }
    void SetOpenCharViewId(int32_t id) { Set(fOpenCharViewId, id); }
    int32_t GetOpenLayoutId() const { return fOpenLayoutId; }
    void SetOpenLayoutId(int32_t id) { Set(fOpenLayoutId, id); }
    int32_t GetActivationMode() const { return fActivationMode; }
    // Only the low 16 bits are stored.
    void SetActivationMode(int32_t mode) { Set(fActivationMode, mode); }

    // Each array's body becomes the list's records in list order (an empty
    // list an empty body).
    void StorePlayingAssets(Sequence<TimedEntry>& list);
    void StoreTimers(Sequence<TimedEntry>& list);
    void StoreEvidenceEntries(Sequence<FlaggedEntry>& list);
    void StoreInventoryIds(Sequence<int32_t>& list);
    void StoreEvidenceIds(Sequence<int32_t>& list);
    // Each appends to the list one record for each complete record of the
    // body, in order; a remainder too short for a record is ignored.
    void LoadPlayingAssets(Sequence<TimedEntry>& list);
    void LoadTimers(Sequence<TimedEntry>& list);
    void LoadEvidenceEntries(Sequence<FlaggedEntry>& list);
    void LoadInventoryIds(Sequence<int32_t>& list);
    void LoadEvidenceIds(Sequence<int32_t>& list);

    int32_t fNodeId = 0;
    int32_t fLocationId = 0;
    int32_t fViewPointId = 0;
    int32_t fViewId = 0;
    int32_t fHistoryId = 0;
    int32_t fNotesId = 0;
    int32_t fEmailId = 0;
    int32_t fEmailReadId = 0;
    int32_t fEmailPendingId = 0;
    uint32_t fDisc = 1;
    uint32_t fPhotoCount = 0;
    int32_t fRunActionListId = 0;
    int32_t fRunTriggerId = 0;
    int32_t fFocusHighlight = 0;
    uint32_t fTypistValue = 0xFFFFFFFF;
    EmbeddedBlob fPlayingAssets;
    EmbeddedBlob fInventoryIds;
    EmbeddedBlob fEvidenceEntries;
    EmbeddedBlob fEvidenceIds;
    EmbeddedBlob fTimers;
    Flags fFlags{};
    int32_t fViewMovieId = 0;
    uint32_t fViewMovieTime = 0;
    uint8_t fViewMovieFlag = 0;
    int32_t fOpenCharViewId = 0;
    int32_t fOpenLayoutId = 0;
    int32_t fActivationMode = 1;

private:
    // Every setter marks the record changed, so that the capture that fills
    // it before a save always writes it.
    template <class T>
    void Set(T& field, T value) {
        field = value;
        ApplyStateEvent(kEventModified);
    }
};
