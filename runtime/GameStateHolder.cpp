// The game-state holder: the state record it holds and the mode read from it.
#include "runtime/GameStateHolder.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"

KVGameState* GameStateHolder::Definition() const
{
    return dynamic_cast<KVGameState*>(GetDefinition());
}

int32_t GameStateHolder::ActivationMode() const
{
    const KVGameState* const state = Definition();
    return state != nullptr ? state->GetActivationMode() : 1;
}

void AddPendingEmail(const KVAssetRef* asset, const GameStateHolder& holder)
{
    const KVGameState* const state = holder.Definition();
    if (asset == nullptr || state == nullptr) return;
    ObjectRef<KVEmailPending> pending = state->GetEmailPending();
    if (!pending.IsNull()) pending->Add(asset);
}

void AddEmailToGameState(const GameStateHolder& holder, int32_t assetId)
{
    const KVGameState* const state = holder.Definition();
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset.IsNull() || state == nullptr) return;
    ObjectRef<KVEmail> email = state->GetEmail();
    if (!email.IsNull()) email->Add(asset.Get());
}
