#include "content/KVAssetCategory.h"

const RecordShape& KVAssetCategory::Record()
{
    static constexpr RecordDescription<KVAssetCategory, 2> kRecord{{
        Long<&KVAssetCategory::fNameId>("fNameId", 101),
        Byte<&KVAssetCategory::fCategoryNumber>("fCategoryNumber", 102),
    }};
    return kRecord;
}
