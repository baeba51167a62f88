// The input turn: the one place where queued events reach runtime objects.
// (1) The walk starts again from the front after every delivered event, so
//     the events a delivery posted (right behind it) come next, and held
//     events ahead of them are looked at again.
// (2) An event whose target is gone is deleted unread, except an activation
//     or a show, which is how an object becomes live.
// (3) The hold switch ends with the last interface layout (kind 30): the
//     sound kept for a timer is taken back, so a reaction scheduled while
//     the switch was on never comes, and the frameless players go on.
#include "app/Application.h"

#include "runtime/AssetPlayerObject.h"
#include "runtime/RuntimeObject.h"

void Application::FlushPendingInput() { fEventQueue.TakeAll(fPendingInput); }

void Application::QueueInput(ScreenEvent* event) { fPendingInput.Append(event); }

Application::QueuedEventFate Application::FateOf(ScreenEvent& event) {
    RuntimeObject* const target = event.GetTarget();
    const int32_t kind = event.GetKind();
    // A handled event's target may be destroyed: nothing of it is read.
    const bool gone = event.IsHandled() ||
                      (target != nullptr && kind != kActivationEvent && kind != kShowEvent &&
                       (fRuntimeObjects == nullptr || !fRuntimeObjects->Contains(target)));
    const bool playerCommand =
        !gone && target != nullptr && kind == kCommandEvent && target->GetKind() == kAssetPlayerKind;
    if (gone || (playerCommand && gPendingFlowRequest != nullptr)) return QueuedEventFate::kDrop;
    // A suspended player's command waits for its resume, except while a disc
    // is asked for: the disc change must not wait behind it.
    const bool waitsForResume = playerCommand && target->IsSuspended() && gPendingDiscRequest == nullptr;
    if (fEventHolds.IsHeld(event) || waitsForResume) return QueuedEventFate::kLeave;
    return QueuedEventFate::kDeliver;
}

bool Application::HasEventToTake() {
    for (uint32_t index = 0; index < fEventQueue.Count(); ++index) {
        ScreenEvent* const event = fEventQueue.EventAt(static_cast<int32_t>(index));
        if (event != nullptr && FateOf(*event) != QueuedEventFate::kLeave) return true;
    }
    return false;
}

void Application::ProcessEventQueue() {
    if (fEventQueue.IsEmpty()) return;
    fEventQueue.ToFirst();
    while (fEventQueue.HasCurrent()) {
        ServiceAssetPlayers();
        ScreenEvent* const event = fEventQueue.CurrentEvent();
        const QueuedEventFate fate = FateOf(*event);
        if (fate == QueuedEventFate::kDrop) {
            fEventQueue.RemoveCurrentMoveNext();
            delete event;
            continue;
        }
        if (fate == QueuedEventFate::kLeave) {
            fEventQueue.ToNext();
            continue;
        }
        if (!fEventHolds.IsSuppressed(*event)) {
            const Position position = fEventQueue.CurrentPosition();
            DispatchEvent(*event);
            fEventQueue.SetCurrentPosition(position);
        }
        delete event;
        fEventQueue.RemoveCurrentMoveNext();
        const bool more = fEventQueue.HasCurrent();
        fEventQueue.ToFirst();
        if (!more) break;
    }
    fEventQueue.ToLast();
    TrimEventQueue(fEventQueue);
    StartPendingPlayers();
    if (fEventHolds.IsHoldSwitchOn() && fRuntimeObjects != nullptr && fRuntimeObjects->GetKind30List()->IsEmpty()) {
        fEventHolds.SetHoldSwitch(false);
        StopSoundAndTimer(fEventQueue);
        SetFramelessPlayersSuspended(0, fEventQueue);
    }
}
