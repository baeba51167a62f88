// The idle turn: what the game does between messages, in a fixed order.
// (1) What the turn takes reaches the tail of the event queue in this order:
//     finished players, wait records' events, timer expiries, then the input
//     the window queued; the input turn then runs over all of it.
// (2) Playing media is stepped only while no game request waits.
#include "app/Application.h"

#include "host/WindowSystem.h"

void Application::OnIdle() {
    NeoApp::Idle();
    fTimerHandOver.PostPlayerDone(fRuntimeObjects.get(), fEventQueue);
    fTimerHandOver.ServiceWaitTable(fEventQueue);
    fTimerHandOver.PostTimerExpiries(fEventQueue);
    FlushPendingInput();
    if (gPendingFlowRequest == nullptr) ServiceAssetPlayers();
    ProcessEventQueue();
    if (fWaitForEvents && Windows() != nullptr) Windows()->WaitMessage(50);
}
