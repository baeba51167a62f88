#include "content/KVIdeaMap.h"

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
