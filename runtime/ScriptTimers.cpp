// The script's timers over the running game's timer hand-over.
#include "runtime/ScriptTimers.h"

#include <memory>

#include "content/KVAction.h"
#include "runtime/ActionRunner.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TimerHandOver.h"
#include "screens/EventQueue.h"

namespace {

// Starts, stops, pauses and clears the script's timers, which the running game's hand-over owns
// and gives out by handle, 0 standing for no timer. RunTimerAction creates and starts them. Stops
// can also be posted as runners on the event queue and then take effect only when the queue runs
// them, whereas DeleteAllScriptTimers and SuspendScriptTimers act at once. Without a hand-over,
// the functions that work on timers do nothing.
enum TimerVerb : uint8_t { kStartTimerVerb = 0, kStopTimerVerb = 1 };

TimerHandOver* ScriptTimerHandOver() { return CurrentRuntimeContext().fTimerHandOver; }

}  // namespace

void RunTimerAction(ActionRunner& runner, ScreenEvent& /*event*/, EventQueue& /*queue*/)
{
    const KVAction* const action = runner.GetAction();
    TimerHandOver* const handOver = ScriptTimerHandOver();
    if (action == nullptr || handOver == nullptr) return;
    const int32_t id = action->GetTimerId();
    // Comes before the verb is looked at, so a start never leaves a second timer beside the one
    // found, and a stop has only the waiting expiries left to drop.
    if (const int32_t running = handOver->FindScriptTimer(id); running != 0) handOver->RemoveScriptTimer(running);
    switch (action->GetTimerVerb()) {
    case kStartTimerVerb: {
        const int32_t handle =
            handOver->AddScriptTimer(id, std::make_unique<Timer>(action->GetTimerDuration(), action->IsTimerPeriodic()));
        // Ownership went to the hand-over with the unique_ptr, so the timer is looked up again by
        // its handle before it is started.
        if (Timer* const timer = handOver->ScriptTimer(handle)) timer->Start();
        break;
    }
    case kStopTimerVerb:
        // An expiry can already be waiting when its timer is removed; left there, it would still
        // be broadcast after the stop.
        handOver->DiscardTimerExpiry(id);
        break;
    default:
        break;
    }
}

void StopAllTimers(EventQueue& queue)
{
    TimerHandOver* const handOver = ScriptTimerHandOver();
    if (handOver == nullptr) return;
    // The stops are only posted, so no timer is removed while the handles are being walked.
    for (const int32_t handle : handOver->ScriptTimerHandles()) PostTimerStop(handOver->ScriptTimerId(handle), queue);
}

void PostTimerStop(int32_t id, EventQueue& queue)
{
    auto* const runner = new ActionRunner();
    // The zero duration and the false flag are fillers: the stop branch of RunTimerAction reads
    // neither.
    runner->SetTimerAction(id, kStopTimerVerb, Milliseconds(0), false);
    queue.PostAttach(runner);
}

std::optional<Milliseconds> ScriptTimerTimeLeft(int32_t id)
{
    const TimerHandOver* const handOver = ScriptTimerHandOver();
    if (handOver == nullptr) return std::nullopt;
    const int32_t handle = handOver->FindScriptTimer(id);
    const Timer* const timer = handle != 0 ? handOver->ScriptTimer(handle) : nullptr;
    if (timer == nullptr) return std::nullopt;
    return timer->Remaining();
}

void DeleteAllScriptTimers()
{
    TimerHandOver* const handOver = ScriptTimerHandOver();
    if (handOver == nullptr) return;
    for (const int32_t handle : handOver->ScriptTimerHandles()) {
        // The id is read while the handle still names a timer, because the expiries are dropped by
        // id after the removal.
        const int32_t id = handOver->ScriptTimerId(handle);
        handOver->RemoveScriptTimer(handle);
        handOver->DiscardTimerExpiry(id);
    }
}

void SuspendScriptTimers(int32_t flag)
{
    TimerHandOver* const handOver = ScriptTimerHandOver();
    if (handOver == nullptr) return;
    for (const int32_t handle : handOver->ScriptTimerHandles()) {
        Timer* const timer = handOver->ScriptTimer(handle);
        if (timer == nullptr) continue;
        if (flag == 0) {
            if (!timer->IsRunning()) timer->Start();
            continue;
        }
        // A one-shot timer that fired has its expiry on the way; restarting
        // it on resume would fire it twice.
        if (!timer->IsRunning() || (!timer->IsPeriodic() && timer->HasExpired())) continue;
        // A one-shot timer takes its remainder as its new period, so 1800 ms left of 5000 run as
        // 1800 after the resume. A periodic one gets its full period again, since the remainder
        // would shorten every later round too.
        const Milliseconds remaining = timer->IsPeriodic() ? timer->Period() : timer->Remaining();
        timer->Kill();
        if (remaining > Milliseconds(0)) timer->SetPeriod(remaining);
    }
}
