// The game logic's services to the running application's session.
#include "game/GameLogicSession.h"

#include "app/Application.h"
#include "game/GameStateCapture.h"

void GameLogicSession::CaptureGameState(EventQueue& queue)
{
    if (GameStateHolder* const holder = fApplication.GameStateHolder()) ::CaptureGameState(*holder, queue);
}
