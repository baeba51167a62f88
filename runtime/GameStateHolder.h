#pragma once

#include <cstdint>

#include "content/KVGameState.h"
#include "core/ObjectRef.h"

// The runtime object that stands for the saved game's state: it holds the
// KVGameState of the open saved game as its definition (none while the
// default saved game is open).
class GameStateHolder {
public:
    GameStateHolder() = default;
    GameStateHolder(const GameStateHolder&) = delete;
    GameStateHolder& operator=(const GameStateHolder&) = delete;

    void SetDefinition(KVGameState* state, int32_t triggerList) {
        fDefinition = ObjectRef<KVGameState>(state);
        fTriggerList = triggerList;
    }
    KVGameState* Definition() const { return fDefinition.Get(); }
    // Lets go of the definition, before the store that holds it closes.
    void Release() { fDefinition = ObjectRef<KVGameState>(); }

private:
    ObjectRef<KVGameState> fDefinition;
    int32_t fTriggerList = 0;
};
