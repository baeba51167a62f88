// The idle turn: what the game does between messages, in a fixed order.
// (1) What the turn takes reaches the tail of the event queue in this order:
//     finished players, wait records' events, timer expiries, then the input
//     the window queued; the input turn then runs over all of it.
// (2) Playing media is stepped only while no game request waits.
// (3) The turn ends with one of: the disc-change step, the game-flow step
//     (each followed by one more input turn), or the redraw; a disc change
//     goes first.
// (4) On a screen, a pass with nothing due waits for input until the next
//     timer falls due, and a timer that fires ends the wait (the host wakes
//     it); while media plays it waits one frame at most. Headless it never
//     waits.
#include <algorithm>

#include "app/Application.h"
#include "host/EventSource.h"
#include "host/Host.h"
#include "host/WindowSystem.h"
#include "runtime/ClipObject.h"
#include "screens/TypedDateLine.h"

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
        fTimerHandOver.HasWaiting() || HasEventToTake()) {
        return 0;
    }
    const uint32_t toTimer = fHost.GetTimers().MillisecondsToNextExpiry();
    // A change made after the turn's redraw (the players are stepped once
    // more behind it) is drawn by the next turn, one frame on at the latest.
    const bool redraw = fScreenManager != nullptr && fScreenManager->HasRedrawPending();
    return MediaNeedsFrames() || redraw ? std::min(toTimer, kFrameWaitMs) : toTimer;
}

bool Application::MediaNeedsFrames() {
    if (fRuntimeObjects != nullptr) {
        for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) {
            RuntimeObjectTable::ObjectList& list = *fRuntimeObjects->KindList(kind);
            for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
                RuntimeObject* const object = *list.RefAtPosition(p);
                if (object->IsRunning() || object->StartPending()) return true;
                // A shared media object answers for the element it plays.
                auto* const clip = kind == kMediaObjectKind ? dynamic_cast<ClipObject*>(object) : nullptr;
                if (clip != nullptr && clip->IsPlaying()) return true;
            }
        }
    }
    return fScreenManager != nullptr && fScreenManager->HasPlayingElement();
}

bool Application::WaitFor(uint32_t milliseconds) { return fHost.WaitFor(milliseconds); }

bool Application::EndRequested() { return fHost.GetEvents().EndRequested(); }
