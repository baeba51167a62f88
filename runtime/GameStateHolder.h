#pragma once

// The runtime object that the application embeds to hold the open saved
// game's state record as its definition, the object in the player's hand and
// the place to record instead of the live one; the accessors through which
// the rest of the program reads and writes that record; and what game code
// adds to the record's saved-state lists.
// (1) Without a state record every reader answers its default (0, and 1 for
//     the place source) and every writer does nothing.
// (2) The restore place stays as set until it is set again.

#include <array>
#include <cstdint>
#include <optional>

#include "content/ConversationVisit.h"
#include "content/KVGameState.h"
#include "runtime/RuntimeObject.h"

class CNeoPersist;
class KVAssetRef;

// The four ids of a place in the world, top level first.
struct PlaceIds {
    int32_t fNode = 0;
    int32_t fLocation = 0;
    int32_t fViewPoint = 0;
    int32_t fView = 0;

    bool operator==(const PlaceIds&) const = default;
};

// Where the state record's place came from (field 133).
enum PlaceSource : int32_t { kRestorePlaceSource = 0, kLivePlaceSource = 1, kQueuedPlaceSource = 2 };

class GameStateHolder : public TriggeredObject {
public:
    GameStateHolder() = default;
    ~GameStateHolder() override = default;

    int32_t GetKind() const override { return kGameStateHolderKind; }

    // The state record held, or null while the default saved game is open.
    KVGameState* Definition() const;
    // Lets go of the state record, before the store that holds it closes.
    void Release() { SetDefinition(nullptr, 0); }

    RuntimeObject* ObjectInHand() const { return fObjectInHand; }
    void SetObjectInHand(RuntimeObject* object) { fObjectInHand = object; }

    // Nonzero while a saved game is being put back.
    int32_t Restoring() const { return fRestoring; }
    void SetRestoring(int32_t value) { fRestoring = value; }

    // With a nonzero flag the next snapshots record this place instead of the
    // live one.
    void SetRestorePlace(int32_t flag, int32_t node, int32_t location, int32_t viewPoint, int32_t view)
    {
        fUseRestorePlace = flag;
        fRestorePlace = PlaceIds{node, location, viewPoint, view};
    }
    int32_t UsesRestorePlace() const { return fUseRestorePlace; }
    const PlaceIds& RestorePlace() const { return fRestorePlace; }

    // Copies every changed entry of the running game's enabled table into
    // its record in the saved-state store.
    void WriteBackEnabledFlags();

    // --- The state record's fields.
    PlaceIds GetPlace() const;
    void SetPlace(const PlaceIds& place);
    uint32_t GetDisc() const;
    uint32_t GetPhotoCount() const;
    void SetPhotoCount(uint32_t count);
    int32_t GetHintActionList() const;
    void SetHintActionList(int32_t id);
    int32_t GetHintTrigger() const;
    void SetHintTrigger(int32_t id);
    int32_t GetHintGlow() const;
    void SetHintGlow(int32_t value);
    // -1 while no caption shows.
    int32_t GetCaptionString() const;
    void SetCaptionString(int32_t number);
    int32_t GetConversationView() const;
    void SetConversationView(int32_t id);
    int32_t GetInterfaceLayout() const;
    void SetInterfaceLayout(int32_t id);
    // The mode that decides which activations fire their script event, read
    // as the place source by the snapshot; 1 without a state record.
    int32_t GetPlaceSource() const;
    void SetPlaceSource(int32_t source);
    // The flashlight settings, the overlay flag and the overlay colour.
    KVGameState::Flags GetDisplayState() const;
    void SetDisplayState(const KVGameState::Flags& display);

    // Each getter appends the stored records to the list in stored order;
    // each setter replaces the stored records by the list's.
    void GetPlayingAssets(Sequence<TimedEntry>& list) const;
    void SetPlayingAssets(Sequence<TimedEntry>& list);
    void GetInventoryItems(Sequence<int32_t>& list) const;
    void SetInventoryItems(Sequence<int32_t>& list);
    void GetEvidenceIcons(Sequence<FlaggedEntry>& list) const;
    void SetEvidenceIcons(Sequence<FlaggedEntry>& list);
    void GetKitIcons(Sequence<int32_t>& list) const;
    void SetKitIcons(Sequence<int32_t>& list);
    void GetScriptTimers(Sequence<TimedEntry>& list) const;
    void SetScriptTimers(Sequence<TimedEntry>& list);

    // --- The state record's saved-state lists. Each answers 1 when the
    // entry was added or removed, 0 without the state record, its list
    // record or the asset (an id is looked up among the content's assets).
    // Adding keeps an entry that is already there; removing takes out the
    // first equal one.
    int32_t AddPDANote(int32_t assetId);
    int32_t AddPDANoteObject(const KVAssetRef* asset);
    int32_t AddEmail(int32_t assetId);
    int32_t AddEmailObject(const KVAssetRef* asset);
    int32_t AddEmailRead(int32_t assetId);
    int32_t AddEmailReadObject(const KVAssetRef* asset);
    int32_t AddEmailPending(int32_t assetId);
    int32_t AddEmailPendingObject(const KVAssetRef* asset);
    int32_t RemoveEmailPending(int32_t assetId);
    int32_t RemoveEmailPendingObject(const KVAssetRef* asset);
    // The conversation history: 0 (or null) without one, or for a null object.
    int32_t AddConversationEntry(const ConversationVisit& entry);
    int32_t HasConversationEntry(const CNeoPersist* object) const;
    // A copy of the entry: the entry itself lives in the history record,
    // which is only held while the history is open.
    std::optional<ConversationVisit> FindConversationEntry(const CNeoPersist* object) const;

private:
    RuntimeObject* fObjectInHand = nullptr;
    int32_t fRestoring = 0;
    int32_t fUseRestorePlace = 0;
    PlaceIds fRestorePlace;
};
