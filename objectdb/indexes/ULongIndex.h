#pragma once

#include <cstdint>

#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/Select.h"

using CNeoULongEntry = CNeoScalarIndex<uint32_t>::Entry;

// The leaf of an unsigned-long index (class -8): objects by an unsigned
// 32-bit attribute, so 0x80000000 and above sort after 0x7FFFFFFF; otherwise
// the long index's node.
class CNeoULongIndex : public CNeoScalarIndex<uint32_t> {
public:
    static constexpr int32_t kClassId = -8;
    static constexpr uint32_t kKeyTag = NeoCode("ul~g");

    static CNeoPersist* New();
    int32_t ClassId() const override { return kClassId; }
};

// The key of an unsigned-long index: the value of the key attribute
// (CurrentKeyTag at construction) then the object ID, both held inside the
// key. Equal values are ordered by ID, so every key is unique.
class CNeoULongKey : public CNeoAndSelect {
public:
    CNeoULongKey(uint32_t value, int32_t id);
    CNeoULongKey(uint32_t keyTag, uint32_t value, int32_t id);
    ~CNeoULongKey() override;

    CNeoULongSelect fValuePart;
    CNeoIDSelect fIDPart;
};

// The unsigned-long key maker (class -8):
// - "ngky", subject a CNeoPersist*: a new CNeoULongKey of the object's
//   CurrentKeyTag attribute and its fID, owned by the caller; null when the
//   object has no such attribute readable as "ul~g".
// - "ncsp", subject a DatabaseSelect*: as the long key maker's.
uintptr_t ULongKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t);

// Registers class -8 ("CNeoULongIndex"), replacing an earlier registration.
// It registers itself at start-up; a test that empties the registry
// registers it again.
void RegisterULongIndexClass();
