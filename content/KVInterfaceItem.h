#pragma once

#include <cstdint>

#include "content/IdRect.h"
#include "content/StoredField.h"
#include "core/BitFlags.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

class GameDatabase;
class KVAssetRef;
class KVAssetRefList;
class KVTriggerList;

// One rectangle of an interface layout: an area of a game screen with its own
// cursor, an asset list it shows and a trigger list that gives it its script.
//
// Stored record after the persistent prefix:
//   0   IdRect  fBounds         (101)  cursor id (u32), then four s16 edges
//   12  u32     fAssetListId    (102)
//   16  u32     fTriggerListId  (103)
//   20  u16     fDepthWord      (104)  bits 0-7 the depth, 15 a flag, 8-14 kept as read
//   22  s16     fNumber         (105, data version 5 on)  low 16 bits; reads back sign-extended
// From older records fNumber keeps its value.
class KVInterfaceItem : public DescribedPersist<KVInterfaceItem> {
public:
    static constexpr int32_t kClassId = 79;
    static constexpr uint32_t kNumberDataVersion = 5;
    static constexpr uint32_t kDefaultDepth = 255;
    static const RecordShape& Record();

    KVInterfaceItem() = default;

    IdRect& Bounds() { return fBounds; }
    void SetBounds(const IdRect& bounds)
    {
        fBounds.Assign(bounds);
        ApplyStateEvent(kEventModified);
    }

    uint32_t GetAssetListId() const { return fAssetListId; }
    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetAssetListId(uint32_t id) { SetStoredField(this, fAssetListId, id); }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }
    // The lists by id, from database (null: the current one), counted for the
    // caller; null for id 0, a missing list or no database.
    ObjectRef<KVAssetRefList> GetAssetRefList(GameDatabase* database = nullptr) const;
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const;
    // The first asset of the asset list; null also for an empty list.
    ObjectRef<KVAssetRef> GetFirstAsset(GameDatabase* database = nullptr) const;

    BitFlags GetDepth() const { return BitFlags(fDepthWord & kDepthMask); }
    // The low 8 bits of depth replace the depth; bits 8-15 of the word stay.
    void SetDepth(const BitFlags& depth);
    // A new item has depth 0 all the same.
    static BitFlags DefaultDepth() { return BitFlags(kDefaultDepth); }

    uint8_t GetFlag() const { return (fDepthWord & kFlagBit) != 0 ? 1 : 0; }
    // Bit 15 only.
    void SetFlag(uint8_t flag);

    int32_t GetNumber() const { return fNumber; }
    // Marks the item changed like every setter, or the number would be
    // written only when something else happened to be.
    void SetNumber(int32_t number) { SetStoredField(this, fNumber, number); }

    // The first asset's name and a space when the asset list has one, then
    // the object id and the rectangle. Lookups in the current database.
    SafeString& GetText(SafeString& out) const;

    // Bounds, both ids and the depth word are equal; fNumber is not compared.
    bool Equals(const KVInterfaceItem& other) const;
    bool Greater(const KVInterfaceItem&) const { return false; }

    IdRect fBounds;
    uint32_t fAssetListId = 0;
    uint32_t fTriggerListId = 0;
    uint16_t fDepthWord = 0;
    int32_t fNumber = 0;

private:
    static constexpr uint16_t kDepthMask = 0x00FF;
    static constexpr uint16_t kFlagBit = 0x8000;
};
