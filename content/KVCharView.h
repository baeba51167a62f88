#pragma once

#include <cstdint>

#include "content/IdRect.h"
#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

// The two clickable areas a view holds besides its navigation links: a
// character placed in the view, and an explorable spot that reacts through its
// scripts. Each keeps the view whose list holds it in memory only (fView),
// null after loading until the runtime sets it. Every lookup below takes the
// database to search (none: the current one) and answers its object counted
// for the caller, or null for id 0, a missing object or no database.

class GameDatabase;
class KVAssetRef;
class KVCharacter;
class KVConversationList;
class KVIdeaMapList;
class KVTriggerList;

// Stored record after the persistent prefix:
//   0   u32     fCharacterId         (101)
//   4   IdRect  fBounds              (102)  cursor id (u32), then four s16 edges
//   16  u32     fConversationListId  (103)
//   20  u32     fIdeaMapListId       (104)
//   24  u32     fAssetListId         (105)
//   28  u32     fTriggerListId       (106)
class KVCharView : public DescribedPersist<KVCharView> {
public:
    static constexpr int32_t kClassId = 45;
    static const RecordShape& Record();

    KVCharView() = default;

    uint32_t GetCharacterId() const { return fCharacterId; }
    uint32_t GetConversationListId() const { return fConversationListId; }
    uint32_t GetIdeaMapListId() const { return fIdeaMapListId; }
    uint32_t GetAssetListId() const { return fAssetListId; }
    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetCharacterId(uint32_t id) { SetStoredField(this, fCharacterId, id); }
    void SetConversationListId(uint32_t id) { SetStoredField(this, fConversationListId, id); }
    void SetIdeaMapListId(uint32_t id) { SetStoredField(this, fIdeaMapListId, id); }
    void SetAssetListId(uint32_t id) { SetStoredField(this, fAssetListId, id); }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }

    ObjectRef<KVCharacter> FindCharacter(GameDatabase* database = nullptr) const;
    ObjectRef<KVConversationList> FindConversationList(GameDatabase* database = nullptr) const;
    // The first asset of the asset list; null also for an empty list.
    ObjectRef<KVAssetRef> GetFirstAsset(GameDatabase* database = nullptr) const;
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const;

    const IdRect& Bounds() const { return fBounds; }
    void SetBounds(const IdRect& bounds)
    {
        fBounds.Assign(bounds);
        ApplyStateEvent(kEventModified);
    }

    CNeoPersist* GetView() const { return fView.Get(); }
    void SetView(CNeoPersist* view) { fView.Assign(view); }

    // The character's name, or "No char specified" and the rectangle when
    // the character is missing. Lookups in the current database.
    SafeString& GetText(SafeString& out) const;

    // Every stored field is equal; fView is not compared.
    bool Equals(const KVCharView& other) const;
    bool Greater(const KVCharView&) const { return false; }

    uint32_t fCharacterId = 0;
    IdRect fBounds;
    uint32_t fConversationListId = 0;
    uint32_t fIdeaMapListId = 0;
    uint32_t fAssetListId = 0;
    uint32_t fTriggerListId = 0;
    ObjectRef<CNeoPersist> fView;
};

// The idea map list of a character view (none: null).
ObjectRef<KVIdeaMapList> FindIdeaMapListOf(const KVCharView* charView, GameDatabase* database = nullptr);

// Stored record after the persistent prefix:
//   0   IdRect  fBounds         (101)
//   12  u32     fTriggerListId  (102)
class KVExplorable : public DescribedPersist<KVExplorable> {
public:
    static constexpr int32_t kClassId = 55;
    static const RecordShape& Record();

    KVExplorable() = default;

    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const;

    const IdRect& Bounds() const { return fBounds; }
    void SetBounds(const IdRect& bounds)
    {
        fBounds.Assign(bounds);
        ApplyStateEvent(kEventModified);
    }

    CNeoPersist* GetView() const { return fView.Get(); }
    void SetView(CNeoPersist* view) { fView.Assign(view); }

    // The cursor's name, when there is one, and the rectangle. Lookups in
    // the current database.
    SafeString& GetText(SafeString& out) const;

    bool Equals(const KVExplorable& other) const
    {
        return fBounds.Equals(other.fBounds) && fTriggerListId == other.fTriggerListId;
    }
    bool Greater(const KVExplorable&) const { return false; }

    IdRect fBounds;
    uint32_t fTriggerListId = 0;
    ObjectRef<CNeoPersist> fView;
};
