// The idle turn: what the game does between messages, in a fixed order.
// (1) What the turn takes reaches the tail of the event queue in this order:
//     finished players, wait records' events, timer expiries, then the input
//     the window queued; the input turn then runs over all of it.
// (2) Playing media is stepped only while no game request waits.
// (3) The turn ends with one of: the disc-change step, the game-flow step
//     (each followed by one more input turn), or the redraw; a disc change
//     goes first.
// (4) On a screen, a pass with nothing due waits for input until the next
//     timer falls due; headless it never waits.
#include <algorithm>

#include "app/Application.h"
#include "host/Host.h"
#include "host/WindowSystem.h"
#include "screens/TypedDateLine.h"

namespace {

// How soon a pass looks again while events are held or media is live: they
// tell no time at which they become due.
constexpr uint32_t kLookAgainMs = 10;

}  // namespace

void Application::OnIdle() {
    NeoApp::Idle();
    fTimerHandOver.PostPlayerDone(fRuntimeObjects.get(), fEventQueue);
    fTimerHandOver.ServiceWaitTable(fEventQueue);
    fTimerHandOver.PostTimerExpiries(fEventQueue);
    FlushPendingInput();
    if (gPendingFlowRequest == nullptr) {
        ServiceAssetPlayers();
        if (const int32_t typed = fTimerHandOver.TakeTypingTick(); typed != 0) AdvanceTypedLine(typed, fEventQueue);
    }
    UpdateCaptionTexts();
    ProcessEventQueue();
    ProcessHotspotChanges();
    EndTurn();
    if (fWaitForEvents && Windows() != nullptr) {
        const uint32_t wait = IdleWaitMs();
        if (wait != 0) Windows()->WaitMessage(wait);
    }
}

void Application::UpdateCaptionTexts() {
    if (fCaptionText != nullptr && fCaptionText->IsShowing() && fCaptionText->Update(fEventQueue) == 0) {
        fCaptionText->SetActive(0);
    }
    if (fSecondCaptionText != nullptr && fSecondCaptionText->IsShowing()) fSecondCaptionText->Update(fEventQueue);
}

void Application::EndTurn() {
    if (gPendingDiscRequest != nullptr) {
        DiscChangeStep();
        ProcessEventQueue();
    } else if (gPendingFlowRequest != nullptr) {
        GameFlowStep();
        ProcessEventQueue();
        // What the opened game put up (its first view) shows this turn, not
        // only once some later input wakes the loop.
        if (gPendingFlowRequest == nullptr) RedrawScreen();
    } else {
        RedrawScreen();
    }
}

void Application::RedrawScreen() {
    if (fScreenManager != nullptr) fScreenManager->RedrawAll();
}

uint32_t Application::IdleWaitMs() {
    if (!fPendingInput.IsEmpty() || gPendingDiscRequest != nullptr || gPendingFlowRequest != nullptr ||
        fTimerHandOver.HasWaiting()) {
        return 0;
    }
    const uint32_t toTimer = fHost.GetTimers().MillisecondsToNextExpiry();
    // Live asset players and media objects are stepped by the turns
    // themselves, so they count as due soon.
    const bool mediaLive = fRuntimeObjects != nullptr &&
                           (!fRuntimeObjects->GetKind27List()->IsEmpty() || !fRuntimeObjects->GetKind28List()->IsEmpty());
    return mediaLive || !fEventQueue.IsEmpty() ? std::min(toTimer, kLookAgainMs) : toTimer;
}

void Application::WaitFor(uint32_t milliseconds) { fHost.WaitFor(milliseconds); }
