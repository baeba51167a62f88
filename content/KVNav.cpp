#include "content/KVNav.h"

const RecordShape& KVNav::Record()
{
    static constexpr RecordDescription<KVNav, 3> kRecord{{
        Long<&KVNav::fDestViewId>("fDestViewId", 101),
        Long<&KVNav::fHotSpotId>("fHotSpotId", 102),
        Long<&KVNav::fTriggerListId>("fTriggerListId", 103),
    }};
    return kRecord;
}

bool KVNav::Equals(const KVNav& other) const
{
    return fDestViewId == other.fDestViewId && fHotSpotId == other.fHotSpotId &&
           fTriggerListId == other.fTriggerListId;
}
