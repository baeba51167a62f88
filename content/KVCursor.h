#pragma once

#include <cstdint>

#include "content/IdListClasses.h"
#include "content/IdRect.h"
#include "content/KVName.h"
#include "content/StoredField.h"
#include "objectdb/lists/RecordFields.h"

// One mouse cursor of the game: the hot spot within its image, its name, and
// the asset list whose first asset is the image.
//
// Stored record after the persistent prefix:
//   s16 x, s16 y  fHotPoint     (101)
//   u32           fNameId       (102)
//   u32           fAssetListId  (103)

class KVCursor : public DescribedPersist<KVCursor>, public NamedObject<KVCursor> {
public:
    static constexpr int32_t kClassId = 61;
    static const RecordShape& Record();

    KVCursor() = default;
    // Named on database, or on the current one when none is given.
    KVCursor(const String& name, const String& secondText, GameDatabase* database = nullptr);

    const PackedPoint& GetHotPoint() const { return fHotPoint; }
    void SetHotPoint(const Point& point) { SetStoredField(this, fHotPoint, point); }
    uint32_t GetAssetListId() const { return fAssetListId; }
    void SetAssetListId(uint32_t id) { SetStoredField(this, fAssetListId, id); }
    // The cursor's image: the first asset of its list, counted for the caller;
    // null without a list, asset or database.
    ObjectRef<KVAssetRef> GetFirstAsset(GameDatabase* database = nullptr) const
    {
        return FirstAssetOf(fAssetListId, database);
    }

    PackedPoint fHotPoint;
    uint32_t fNameId = 0;
    uint32_t fAssetListId = 0;
};
