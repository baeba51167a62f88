#pragma once

// Deleting an asset ref everywhere: it leaves every owner's asset list
// (lists left empty are deleted and their owners' fields cleared), its name
// record and trigger list go, the actions that played it leave their lists,
// and then it leaves the store.

#include <cstdint>

#include "reports/Referrers.h"

class GameDatabase;
class KVAssetRef;
class KVTriggerList;

void DeleteAssetRef(GameDatabase* database, KVAssetRef* assetRef);
// The same with the actions that play the asset ref already collected.
void DeleteAssetRefWithReferrers(GameDatabase* database, KVAssetRef* assetRef, ReferrerList& referrers);
// Takes the asset ref out of the lists of every stored object of classId.
void RemoveAssetRefFromClass(KVAssetRef* assetRef, int32_t classId, GameDatabase* database);
void RemoveAssetRefFromIcons(KVAssetRef* assetRef, GameDatabase* database);
void RemoveAssetRefFromConversations(GameDatabase* database, KVAssetRef* assetRef);
// Name record, trigger list, own records and the collected actions go; the
// asset ref stays.
void ReleaseAssetRefParts(GameDatabase* database, KVAssetRef* assetRef, ReferrerList& referrers);
void DeleteAssetRefTriggerList(KVTriggerList* list, KVAssetRef* assetRef, GameDatabase* database);
void DetachAssetRefTriggerList(KVTriggerList* list, KVAssetRef* assetRef);
