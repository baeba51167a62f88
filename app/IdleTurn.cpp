// The idle turn: what the game does between messages, in a fixed order.
// (1) Input that the window queued reaches the event queue before the turn's
//     input turn runs, behind what the turn took from the timers.
// (2) Playing media is stepped only while no game request waits.
#include "app/Application.h"

#include "host/WindowSystem.h"

void Application::OnIdle() {
    NeoApp::Idle();
    FlushPendingInput();
    if (gPendingFlowRequest == nullptr) ServiceAssetPlayers();
    ProcessEventQueue();
    if (fWaitForEvents && Windows() != nullptr) Windows()->WaitMessage(50);
}
