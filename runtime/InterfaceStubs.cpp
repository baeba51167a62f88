// Stand-ins for interface item operations that are not built yet.
#include "runtime/InterfaceStubs.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVInterfaceItem.h"
#include "runtime/Triggers.h"

// Appends a counted reference for each asset ref of the item's list to what the caller already
// holds; a missing item or missing list returns false and leaves the caller's list as it was.
bool CollectItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId)
{
    ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(itemId);
    if (item.IsNull()) return false;
    ObjectRef<KVAssetRefList> assets = item->GetAssetRefList();
    if (assets.IsNull()) return false;
    WalkStoredList(assets->Items(), [&](KVAssetRef& asset) {
        list.emplace_back(&asset);
        return true;
    });
    return !list.empty();
}
