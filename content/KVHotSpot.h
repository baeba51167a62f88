#pragma once

#include <cstdint>

#include "content/DefaultSlots.h"
#include "content/IdRect.h"
#include "content/KVName.h"
#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// A hot spot: a named clickable rectangle of a view with the cursor shown over
// it. It has no behaviour of its own; a navigation link points at it and
// lends it a destination and triggers.
//
// Stored record after the persistent prefix:
//   0   IdRect  fBounds   (101)  cursor id (u32), then left, top, right, bottom (s16)
//   12  u32     fNameId   (102)  its KVName, 0 none

class GameDatabase;
class KVCursor;

class KVHotSpot : public DescribedPersist<KVHotSpot>, public NamedObject<KVHotSpot> {
public:
    static constexpr int32_t kClassId = 57;
    static const RecordShape& Record();

    KVHotSpot() = default;
    // Named on database, or on the current one when none is given.
    KVHotSpot(const String& name, const String& secondText, GameDatabase* database = nullptr)
    {
        SetNames(name, secondText, database);
    }
    explicit KVHotSpot(const IdRect& bounds) { fBounds.Assign(bounds); }

    IdRect& Bounds() { return fBounds; }
    PackedRect& GetRect() { return fBounds.Bounds(); }
    // The edges only; the cursor id stays.
    void SetRect(const Rect& rect)
    {
        fBounds.AssignRect(rect);
        ApplyStateEvent(kEventModified);
    }

    // The cursor shown over the hot spot, counted for the caller; null for
    // none, a missing one or no database.
    ObjectRef<KVCursor> FindCursor(GameDatabase* database = nullptr) const;

    // Takes the other's name text and bounds and marks this hot spot changed;
    // nothing when other is this one. The name goes through the current
    // database: into this hot spot's KVName, or a new one when it has none;
    // without a current database the name stays as it was. The second text
    // is not copied.
    KVHotSpot& Assign(const KVHotSpot& other);
    // The name texts (read from the current database, case-sensitive) and the
    // bounds are equal; the name ids may differ.
    bool Equals(const KVHotSpot& other) const;
    bool NotEquals(const KVHotSpot& other) const { return !Equals(other); }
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

    // The hot spot of slot index, counted for the caller; null for an index
    // outside 0..2, an empty slot, a missing hot spot or no database.
    ObjectRef<KVHotSpot> FindHotSpot(int32_t index, GameDatabase* database = nullptr) const;
};
