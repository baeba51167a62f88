/*
 * Resolves stored list ids to typed objects through FindContent and takes an asset list's first
 * entry; a missing list gives an empty reference, not a failure.
 */
#include "content/IdListClasses.h"

#include "content/GameDatabase.h"

ObjectRef<KVAssetRef> FirstAssetOf(uint32_t assetListId, GameDatabase* database) {
    ObjectRef<KVAssetRefList> list = FindContent<KVAssetRefList>(static_cast<int32_t>(assetListId), database);
    if (list.IsNull()) return {};
    return list->FirstAsset();
}

ObjectRef<KVTriggerList> FindTriggerList(uint32_t triggerListId, GameDatabase* database) {
    return FindContent<KVTriggerList>(static_cast<int32_t>(triggerListId), database);
}
