#pragma once

#include <cstdint>
#include <functional>

#include "content/KVAssetRef.h"
#include "core/ObjectRef.h"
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

    // The first asset in the list's order, counted for the caller; null for an
    // empty list or an id that names no loadable object. The list's current
    // entry is left as it was.
    ObjectRef<KVAssetRef> FirstAsset();
    // The first asset, in the list's order, that isEnabled accepts: the asset
    // the list plays. The enable state belongs to the running game, which
    // passes its test; entries naming no loadable object are passed over.
    // Counted for the caller; the current entry is left as it was.
    ObjectRef<KVAssetRef> FirstEnabledAsset(const std::function<bool(const KVAssetRef&)>& isEnabled);
    // The same, asking the installed enabled-state table.
    ObjectRef<KVAssetRef> FirstEnabledAsset();
    // Puts back an index noted before a positional read: true and current on
    // it when it is in the list; otherwise no current entry and false.
    bool RestoreIndex(int32_t index);

    ObjectRefList<KVAssetRef> fItems;
};
