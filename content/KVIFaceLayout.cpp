#include "content/KVIFaceLayout.h"

const RecordShape& KVIFaceLayout::Record()
{
    static constexpr RecordDescription<KVIFaceLayout, 3> kRecord{{
        RefList<&KVIFaceLayout::fItems>("fItems", 101),
        Long<&KVIFaceLayout::fNameId>("fNameId", 102),
        Byte<&KVIFaceLayout::fFlag>("fFlag", 103),
    }};
    return kRecord;
}
