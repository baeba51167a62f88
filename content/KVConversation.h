#pragma once

#include <cstdint>

#include "content/KVCharView.h"
#include "content/KVName.h"
#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

class GameDatabase;
class KVAssetRef;
class KVAssetRefList;
class KVTriggerList;

// A conversation: one topic the player can raise with a character. It names
// four asset lists (the clips of the exchange), a trigger list, and whether
// the player's choices of it count in the conversation history.
//
// Stored record after the persistent prefix. Tags 103 and 105 came with data
// version 3 and tag 107 with data version 4; each is stored after the fields
// older versions have, so the order is not the tag order:
//   0   u32  fNameId             (101)
//   4   u32  fFirstAssetListId   (102)
//   8   u32  fThirdAssetListId   (104)
//   12  u32  fTriggerListId      (106)
//   16  u32  fSecondAssetListId  (103, data version 3 on)
//   20  u32  fFourthAssetListId  (105, data version 3 on)
//   24  u8   fCounted            (107, data version 4 on; 255 true, 0 false)
// A field an older record lacks keeps its value; converting a file from before
// data version 4 sets fCounted, the default those records imply.
class KVConversation : public DescribedPersist<KVConversation>, public NamedObject<KVConversation> {
public:
    static constexpr int32_t kClassId = 49;
    static constexpr uint32_t kListsDataVersion = 3;
    static constexpr uint32_t kCountedDataVersion = 4;
    static const RecordShape& Record();

    KVConversation() = default;
    // Named on database, or on the current one when none is given.
    KVConversation(const String& name, const String& secondText, GameDatabase* database = nullptr);

    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after) override;

    uint32_t GetFirstAssetListId() const { return fFirstAssetListId; }
    uint32_t GetSecondAssetListId() const { return fSecondAssetListId; }
    uint32_t GetThirdAssetListId() const { return fThirdAssetListId; }
    uint32_t GetFourthAssetListId() const { return fFourthAssetListId; }
    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetFirstAssetListId(uint32_t id) { SetStoredField(this, fFirstAssetListId, id); }
    void SetSecondAssetListId(uint32_t id) { SetStoredField(this, fSecondAssetListId, id); }
    void SetThirdAssetListId(uint32_t id) { SetStoredField(this, fThirdAssetListId, id); }
    void SetFourthAssetListId(uint32_t id) { SetStoredField(this, fFourthAssetListId, id); }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }

    // The lists by id, from database (null: the current one), counted for the
    // caller; null for id 0, a missing list or no database.
    ObjectRef<KVAssetRefList> GetFirstAssetRefList(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRefList> GetSecondAssetRefList(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRefList> GetThirdAssetRefList(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRefList> GetFourthAssetRefList(GameDatabase* database = nullptr) const;
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const;
    // The first asset of each list; null also for an empty list.
    ObjectRef<KVAssetRef> GetFirstListAsset(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRef> GetSecondListAsset(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRef> GetThirdListAsset(GameDatabase* database = nullptr) const;
    ObjectRef<KVAssetRef> GetFourthListAsset(GameDatabase* database = nullptr) const;

    bool IsCounted() const { return fCounted == 1; }
    // Stores the truth of flag, 1 or 0: the stored byte reads back as 1 for
    // any non-zero value, so a raw byte such as 255 kept in memory would answer
    // "not counted" now and "counted" after the next load. Marks the
    // conversation changed like every setter, or the flag would be lost unless
    // something else happened to be written.
    void SetCounted(uint8_t flag) { SetStoredField(this, fCounted, flag != 0 ? 1 : 0); }

    // The character view that holds the conversation, uncounted for the caller.
    KVCharView* GetCharView() const { return fCharView.Get(); }
    void SetCharView(KVCharView* charView) { fCharView.Assign(charView); }

    // Equal name texts (read from the current database, whatever the name
    // ids), the same five list ids and the same counted byte.
    bool Equals(const KVConversation& other) const;
    bool Greater(const KVConversation&) const { return false; }

    uint32_t fNameId = 0;
    uint32_t fFirstAssetListId = 0;
    uint32_t fSecondAssetListId = 0;
    uint32_t fThirdAssetListId = 0;
    uint32_t fFourthAssetListId = 0;
    uint32_t fTriggerListId = 0;
    uint8_t fCounted = 1;
    ObjectRef<KVCharView> fCharView;
};

// The conversations offered at a character view, in the order added. Stored
// record after the persistent prefix: the part reference of fItems (tag 101).
class KVConversationList : public DescribedPersist<KVConversationList> {
public:
    static constexpr int32_t kClassId = 50;
    static const RecordShape& Record();

    KVConversationList() : fItems(this) {}

    ObjectRefList<KVConversation>& Items() { return fItems; }

    ObjectRefList<KVConversation> fItems;
};
