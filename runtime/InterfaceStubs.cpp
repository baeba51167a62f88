// Stand-ins for interface item operations that are not built yet.
#include "runtime/InterfaceStubs.h"

#include "content/EnabledQuery.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVInterfaceItem.h"
#include "runtime/Triggers.h"

void ShowAssetInObject(int32_t, const String&, EventQueue&, const Color&, const Font&, int32_t, int32_t, int32_t) {}
void ShowFetchedAssetInItem(int32_t, KVAssetRef*, EventQueue&, const Color&, const Font&, int32_t, int32_t, int32_t)
{
}

namespace {

void CollectStubAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId, bool enabledOnly)
{
    ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(itemId);
    if (item.IsNull()) return;
    ObjectRef<KVAssetRefList> assets = item->GetAssetRefList();
    if (assets.IsNull()) return;
    WalkStoredList(assets->Items(), [&](KVAssetRef& asset) {
        if (!enabledOnly || IsObjectEnabled(&asset)) list.emplace_back(&asset);
        return true;
    });
}

}  // namespace

int32_t CollectEnabledItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId)
{
    CollectStubAssets(list, itemId, true);
    return list.empty() ? 0 : 1;
}

bool CollectItemAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId)
{
    CollectStubAssets(list, itemId, false);
    return !list.empty();
}
