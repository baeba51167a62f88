#pragma once

#include <cstdint>

#include "content/KVInterfaceItem.h"
#include "content/KVName.h"
#include "content/StoredField.h"
#include "core/String.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

class GameDatabase;

// A named set of interface items that the script shows and hides as one.
//
// Stored record after the persistent prefix:
//   0   part  fItems   (101)  the items, in the order added
//   +0  u32   fNameId  (102)  its KVName, 0 none
//   +4  u8    fFlag    (103)  kept, never tested
// Every data version stores all three.
class KVIFaceLayout : public DescribedPersist<KVIFaceLayout>, public NamedObject<KVIFaceLayout> {
public:
    static constexpr int32_t kClassId = 78;
    static const RecordShape& Record();

    KVIFaceLayout() : fItems(this) {}
    // Named on database, or on the current one when none is given.
    KVIFaceLayout(const String& name, const String& secondText, GameDatabase* database = nullptr);

    ObjectRefList<KVInterfaceItem>& Items() { return fItems; }
    // Whether fItems lists the object with id. The walk moves the list's
    // cursor: a cursor the list already had is left on the entry found, or
    // past the last one; a cursor opened for the call is closed again. An
    // entry whose object can't be had ends the walk.
    bool HasItem(int32_t id);

    uint8_t GetFlag() const { return fFlag; }
    void SetFlag(uint8_t flag) { SetStoredField(this, fFlag, flag); }

    ObjectRefList<KVInterfaceItem> fItems;
    uint32_t fNameId = 0;
    uint8_t fFlag = 0;
};
