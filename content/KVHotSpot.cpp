/*
 * Describes the stored records of the hot spot classes and turns the ids they hold, a cursor's or
 * a default hot spot's, into counted objects through a database. Copying and comparing go by the
 * name's text rather than its id, so two hot spots with separate KVName objects can still be
 * equal.
 */
#include "content/KVHotSpot.h"

#include "content/GameDatabase.h"
#include "content/KVCursor.h"

const RecordShape& KVHotSpot::Record()
{
    static constexpr RecordDescription<KVHotSpot, 2> kRecord{{
        Value<&KVHotSpot::fBounds>("fBounds", 101),
        Long<&KVHotSpot::fNameId>("fNameId", 102),
    }};
    return kRecord;
}

ObjectRef<KVCursor> KVHotSpot::FindCursor(GameDatabase* database) const
{
    return FindContent<KVCursor>(static_cast<int32_t>(fBounds.CursorId()), database);
}

KVHotSpot& KVHotSpot::Assign(const KVHotSpot& other)
{
    if (&other == this) return *this;
    if (GameDatabase* database = CurrentGameDatabase(); database != nullptr) {
        // Copies the text, not fNameId: with a shared id, renaming one hot spot would rename the
        // other too.
        SetName(other.GetName(database), database);
    }
    fBounds.Assign(other.fBounds);
    ApplyStateEvent(kEventModified);
    return *this;
}

bool KVHotSpot::Equals(const KVHotSpot& other) const
{
    return GetName().Equals(other.GetName()) && fBounds.Equals(other.fBounds);
}

const RecordShape& KVHotSpotList::Record()
{
    static constexpr RecordDescription<KVHotSpotList, 1> kRecord{{RefList<&KVHotSpotList::fItems>("fItems", 101)}};
    return kRecord;
}

const RecordShape& KVDefaultHotSpots::Record()
{
    static constexpr RecordDescription<KVDefaultHotSpots, kSlotCount> kRecord{SlotRows()};
    return kRecord;
}

ObjectRef<KVHotSpot> KVDefaultHotSpots::FindHotSpot(int32_t index, GameDatabase* database) const
{
    // SlotId answers 0 for an index outside the set, and id 0 finds nothing.
    return FindContent<KVHotSpot>(static_cast<int32_t>(SlotId(index)), database);
}
