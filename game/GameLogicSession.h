#pragma once

// The running application's session with the game logic's services: what
// leaving a game asks of the game layer (capturing the game state) on top of
// what the application answers itself.

#include "app/ApplicationSession.h"

class GameLogicSession : public ApplicationSession {
public:
    using ApplicationSession::ApplicationSession;

    void CaptureGameState(EventQueue& queue) override;
};
