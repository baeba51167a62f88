// The game-state holder: the state record it holds and the mode read from it.
#include "runtime/GameStateHolder.h"

#include "content/KVGameState.h"

KVGameState* GameStateHolder::Definition() const
{
    return dynamic_cast<KVGameState*>(GetDefinition());
}

int32_t GameStateHolder::ActivationMode() const
{
    const KVGameState* const state = Definition();
    return state != nullptr ? state->GetActivationMode() : 1;
}
