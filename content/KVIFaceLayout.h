#pragma once

#include <cstdint>

#include "content/KVInterfaceItem.h"
#include "content/StoredField.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// A named set of interface items that the script shows and hides as one.
//
// Stored record after the persistent prefix:
//   0   part  fItems   (101)  the items, in the order added
//   +0  u32   fNameId  (102)  its KVName, 0 none
//   +4  u8    fFlag    (103)  kept, never tested
class KVIFaceLayout : public DescribedPersist<KVIFaceLayout> {
public:
    static constexpr int32_t kClassId = 78;
    static const RecordShape& Record();

    KVIFaceLayout() : fItems(this) {}

    ObjectRefList<KVInterfaceItem>& Items() { return fItems; }

    uint32_t GetNameId() const { return fNameId; }
    void SetNameId(uint32_t id) { SetStoredField(this, fNameId, id); }
    uint8_t GetFlag() const { return fFlag; }
    void SetFlag(uint8_t flag) { SetStoredField(this, fFlag, flag); }

    ObjectRefList<KVInterfaceItem> fItems;
    uint32_t fNameId = 0;
    uint8_t fFlag = 0;
};
