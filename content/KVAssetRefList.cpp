#include "content/KVAssetRefList.h"

const RecordShape& KVAssetRefList::Record()
{
    static constexpr RecordDescription<KVAssetRefList, 1> kRecord{{RefList<&KVAssetRefList::fItems>("fItems", 101)}};
    return kRecord;
}
