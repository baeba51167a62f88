/*
 * Describes the stored fields of an asset category and compares two categories by name text and
 * number.
 */
#include "content/KVAssetCategory.h"

#include <cstring>

const RecordShape& KVAssetCategory::Record()
{
    static constexpr RecordDescription<KVAssetCategory, 2> kRecord{{
        Long<&KVAssetCategory::fNameId>("fNameId", 101),
        Byte<&KVAssetCategory::fCategoryNumber>("fCategoryNumber", 102),
    }};
    return kRecord;
}

bool KVAssetCategory::Equals(const KVAssetCategory& other) const
{
    const SafeString name = GetName();
    const SafeString otherName = other.GetName();
    // Lengths are compared first, so memcmp never reads past the end of the shorter name.
    return fCategoryNumber == other.fCategoryNumber && name.Length() == otherName.Length() &&
           std::memcmp(name.CharPtr(0), otherName.CharPtr(0), name.Length()) == 0;
}
