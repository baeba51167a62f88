#include "content/KVNav.h"

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVHotSpot.h"
#include "content/KVView.h"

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

ObjectRef<KVView> KVNav::GetDestView(GameDatabase* database) const
{
    return FindContent<KVView>(static_cast<int32_t>(fDestViewId), database);
}

ObjectRef<KVHotSpot> KVNav::GetHotSpot(GameDatabase* database) const
{
    return FindContent<KVHotSpot>(static_cast<int32_t>(fHotSpotId), database);
}

ObjectRef<KVTriggerList> KVNav::GetTriggerList(GameDatabase* database) const
{
    return FindTriggerList(fTriggerListId, database);
}
