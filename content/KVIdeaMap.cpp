/*
 * Describes the stored records of an idea map and of the list that holds such maps. A map keeps
 * two ids and no pointers, so each getter looks its object up in the database again on every call.
 */
#include "content/KVIdeaMap.h"

#include "content/GameDatabase.h"
#include "content/KVConversation.h"
#include "content/KVIcons.h"

const RecordShape& KVIdeaMap::Record()
{
    static constexpr RecordDescription<KVIdeaMap, 2> kRecord{{
        Long<&KVIdeaMap::fIdeaIconId>("fIdeaIconId", 101),
        Long<&KVIdeaMap::fConversationId>("fConversationId", 102),
    }};
    return kRecord;
}

const RecordShape& KVIdeaMapList::Record()
{
    static constexpr RecordDescription<KVIdeaMapList, 1> kRecord{{RefList<&KVIdeaMapList::fItems>("fItems", 101)}};
    return kRecord;
}

ObjectRef<KVIdeaIcon> KVIdeaMap::GetIdeaIcon(GameDatabase* database) const
{
    return FindContent<KVIdeaIcon>(static_cast<int32_t>(fIdeaIconId), database);
}

ObjectRef<KVConversation> KVIdeaMap::GetConversation(GameDatabase* database) const
{
    return FindContent<KVConversation>(static_cast<int32_t>(fConversationId), database);
}
