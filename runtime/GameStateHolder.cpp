// The game-state holder: the state record it holds and the mode read from it.
#include "runtime/GameStateHolder.h"

#include "content/KVGameState.h"

KVGameState* GameStateHolder::GameState() const
{
    return dynamic_cast<KVGameState*>(GetDefinition());
}

int32_t GameStateHolder::ActivationMode() const
{
    const KVGameState* const state = GameState();
    return state != nullptr ? state->GetActivationMode() : 1;
}
