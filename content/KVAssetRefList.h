#pragma once

#include <cstdint>

#include "content/KVAssetRef.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// The assets that one piece of content shows or plays, in the order added.
// Stored record after the persistent prefix: the part reference of fItems
// (tag 101).
class KVAssetRefList : public DescribedPersist<KVAssetRefList> {
public:
    static constexpr int32_t kClassId = 54;
    static const RecordShape& Record();

    KVAssetRefList() : fItems(this) {}

    ObjectRefList<KVAssetRef>& Items() { return fItems; }

    ObjectRefList<KVAssetRef> fItems;
};
