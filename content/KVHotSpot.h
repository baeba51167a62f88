#pragma once

#include <cstdint>

#include "content/DefaultSlots.h"
#include "content/IdRect.h"
#include "content/StoredField.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// A hot spot: a named clickable rectangle of a view with the cursor shown over
// it. It has no behaviour of its own; a navigation link points at it and
// lends it a destination and triggers.
//
// Stored record after the persistent prefix:
//   0   IdRect  fBounds   (101)  cursor id (u32), then left, top, right, bottom (s16)
//   12  u32     fNameId   (102)  its KVName, 0 none
class KVHotSpot : public DescribedPersist<KVHotSpot> {
public:
    static constexpr int32_t kClassId = 57;
    static const RecordShape& Record();

    KVHotSpot() = default;
    explicit KVHotSpot(const IdRect& bounds) { fBounds.Assign(bounds); }

    IdRect& Bounds() { return fBounds; }
    PackedRect& GetRect() { return fBounds.Bounds(); }
    // The edges only; the cursor id stays.
    void SetRect(const Rect& rect)
    {
        fBounds.AssignRect(rect);
        ApplyStateEvent(kEventModified);
    }

    uint32_t GetNameId() const { return fNameId; }
    void SetNameId(uint32_t id) { SetStoredField(this, fNameId, id); }

    bool Greater(const KVHotSpot&) const { return false; }

    IdRect fBounds;
    uint32_t fNameId = 0;
};

// An ID list of hot spots, in the order added. Stored record after the
// persistent prefix: the part reference of fItems (tag 101).
class KVHotSpotList : public DescribedPersist<KVHotSpotList> {
public:
    static constexpr int32_t kClassId = 58;
    static const RecordShape& Record();

    KVHotSpotList() : fItems(this) {}

    ObjectRefList<KVHotSpot>& Items() { return fItems; }

    ObjectRefList<KVHotSpot> fItems;
};

// The standard hot spots, which several links share: the same list and record
// under a class id of its own, so that a hot spot it holds outlives the links
// that use it.
class KVStdHotSpotList : public KVHotSpotList {
public:
    static constexpr int32_t kClassId = 59;

    int32_t ClassId() const override { return kClassId; }
};

// Three KVHotSpot ids, addressed by index only.
class KVDefaultHotSpots : public DefaultSlots<KVDefaultHotSpots> {
public:
    static constexpr int32_t kClassId = 64;
    static const RecordShape& Record();
};
