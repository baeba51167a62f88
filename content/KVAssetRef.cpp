#include "content/KVAssetRef.h"

const RecordShape& KVAssetRef::Record()
{
    static constexpr RecordDescription<KVAssetRef, 5> kRecord{{
        Text<&KVAssetRef::fDescriptor>("fDescriptor", 101),
        Long<&KVAssetRef::fNameAndLocales>("fNameAndLocales", 102),
        Long<&KVAssetRef::fTriggersAndLocales>("fTriggersAndLocales", 103),
        Byte<&KVAssetRef::fFlags>("fFlags", 104),
        Byte<&KVAssetRef::fCategoryNumber>("fCategoryNumber", 105),
    }};
    return kRecord;
}

void KVAssetRef::SetKind(uint8_t kind)
{
    fFlags = static_cast<uint8_t>((fFlags & ~kKindMask) | kind);
    fDescriptor.Assign("");
}

void KVAssetRef::ResetFields()
{
    fNameAndLocales = 0;
    fTriggersAndLocales = 0;
    fFlags = kNewKind;
    fCategoryNumber = 0;
}
