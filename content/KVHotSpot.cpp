#include "content/KVHotSpot.h"

const RecordShape& KVHotSpot::Record()
{
    static constexpr RecordDescription<KVHotSpot, 2> kRecord{{
        Value<&KVHotSpot::fBounds>("fBounds", 101),
        Long<&KVHotSpot::fNameId>("fNameId", 102),
    }};
    return kRecord;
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
