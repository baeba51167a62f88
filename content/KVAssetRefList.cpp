/*
 * Finds assets by position inside a cursor scope and returns counted references, while
 * RestoreIndex deliberately moves the list's own cursor.
 */
#include "content/KVAssetRefList.h"

#include "content/EnabledQuery.h"

const RecordShape& KVAssetRefList::Record()
{
    static constexpr RecordDescription<KVAssetRefList, 1> kRecord{{RefList<&KVAssetRefList::fItems>("fItems", 101)}};
    return kRecord;
}

ObjectRef<KVAssetRef> KVAssetRefList::FirstAsset()
{
    if (fItems.IsEmpty()) return {};
    RefListCursorScope walk(&fItems);
    // The returned reference is built before walk is destroyed, so the asset is already counted
    // when the scope ends.
    return ObjectRef<KVAssetRef>(fItems.RefAtIndex(0));
}

bool KVAssetRefList::RestoreIndex(int32_t index)
{
    fItems.RestorePosition(index);
    // Negative values below -1 turn into huge unsigned numbers and fail the count test; with 3
    // entries, 2 gives true and 3 false.
    return index != -1 && !fItems.IsEmpty() && static_cast<uint32_t>(index) < fItems.Count();
}

ObjectRef<KVAssetRef> KVAssetRefList::FirstEnabledAsset(const std::function<bool(const KVAssetRef&)>& isEnabled)
{
    if (fItems.IsEmpty()) return {};
    RefListCursorScope walk(&fItems);
    const int32_t count = fItems.ObjectCount();
    for (int32_t index = 0; index < count; ++index) {
        KVAssetRef* asset = fItems.RefAtIndex(index);
        // The null test must come first, because isEnabled takes a reference.
        if (asset != nullptr && isEnabled(*asset)) return ObjectRef<KVAssetRef>(asset);
    }
    return {};
}

ObjectRef<KVAssetRef> KVAssetRefList::FirstEnabledAsset()
{
    return FirstEnabledAsset([](const KVAssetRef& asset) { return IsObjectEnabled(&asset); });
}
