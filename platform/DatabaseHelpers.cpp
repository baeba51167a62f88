/*
 * Deletes an e-mail from a saved game by finding its asset and removing that from two records of
 * the state.
 */
#include "platform/DatabaseHelpers.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"

void DeleteEmail(int32_t assetId, KVGameState* state, GameDatabase* database) {
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId, database);
    if (asset.IsNull() || state == nullptr) return;
    const ObjectRef<KVEmail> email = state->GetEmail(database);
    if (email.IsNull()) return;
    const ObjectRef<KVEmailRead> read = state->GetEmailRead(database);
    if (read.IsNull()) return;
    // Both records were fetched before this first change, so a missing one ends the call with
    // neither altered.
    email->Remove(asset.Get());
    read->Remove(asset.Get());
}

void DeleteEmailByRef(const int32_t* assetId, KVGameState* state, GameDatabase* database) {
    if (assetId != nullptr) DeleteEmail(*assetId, state, database);
}
