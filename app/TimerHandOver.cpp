// The hand-over from timer callbacks and finished movies to the idle turn.
#include "app/TimerHandOver.h"

#include <algorithm>
#include <atomic>

#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace {

// Callbacks only leave a handle with the newest TimerHandOver, and the Post and Service methods
// later take the waiting handles and turn them into events on the queue they are given. Each
// handle is resolved again at that point, so one whose timer, record or player has gone is
// skipped. Timer entries and wait records are owned here in vectors beside their handle tables;
// players are only watched.
std::atomic<TimerHandOver*> gNewest{nullptr};

// Finds the object by address and moves it out of the vector; a caller that drops the result
// destroys the object there and then.
template <typename T>
std::unique_ptr<T> TakeOwned(std::vector<std::unique_ptr<T>>& owned, const T* object) {
    const auto at = std::find_if(owned.begin(), owned.end(), [object](const auto& held) { return held.get() == object; });
    if (at == owned.end()) return nullptr;
    std::unique_ptr<T> taken = std::move(*at);
    owned.erase(at);
    return taken;
}

}  // namespace

WaitRecord::~WaitRecord() {
    if (fEvents) {
        for (ScreenEvent* event : *fEvents) delete event;
    }
}

// Published from the constructor's body, when the members are already built; the release store
// pairs with the acquire loads in the callbacks.
TimerHandOver::TimerHandOver() { gNewest.store(this, std::memory_order_release); }

TimerHandOver::~TimerHandOver() {
    TimerHandOver* self = this;
    // Clears the pointer only if it still names this object: with A made before B, destroying A
    // leaves B in place. A failed exchange overwrites its expected value, hence the local copy of
    // this.
    gNewest.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // Timers end before the records they would name go.
    for (auto& entry : fOwnedTimers) entry->fTimer.reset();
    for (auto& record : fOwnedRecords) record->fObject.reset();
}

int32_t TimerHandOver::AddScriptTimer(int32_t id, std::unique_ptr<Timer> timer) {
    auto entry = std::make_unique<ScriptTimerEntry>(ScriptTimerEntry{id, std::move(timer)});
    const int32_t handle = fScriptTimers.Add(entry.get());
    // On a zero handle the entry goes out of scope here and takes the timer with it.
    if (handle == 0) return 0;
    if (entry->fTimer != nullptr) {
        entry->fTimer->SetUserData(handle);
        entry->fTimer->SetCallback(&::StoreTimerExpiry);
    }
    fOwnedTimers.push_back(std::move(entry));
    return handle;
}

void TimerHandOver::RemoveScriptTimer(int32_t handle) {
    ScriptTimerEntry* const entry = fScriptTimers.Resolve(handle);
    if (entry == nullptr) return;
    // The handle goes first, so that it never leads to a destroyed entry.
    fScriptTimers.Remove(handle);
    TakeOwned(fOwnedTimers, entry);
}

Timer* TimerHandOver::ScriptTimer(int32_t handle) const {
    const ScriptTimerEntry* const entry = fScriptTimers.Resolve(handle);
    return entry != nullptr ? entry->fTimer.get() : nullptr;
}

int32_t TimerHandOver::AddWaitRecord(std::unique_ptr<WaitRecord> record) {
    const int32_t handle = fWaitRecords.Add(record.get());
    if (handle == 0) return 0;
    if (record->fObject != nullptr) {
        record->fObject->SetUserData(handle);
        record->fObject->SetCallback(&::RegisterWaitObject);
    }
    fOwnedRecords.push_back(std::move(record));
    return handle;
}

int32_t TimerHandOver::WatchPlayer(RuntimeObject* player) { return fPlayers.Add(player); }

void TimerHandOver::ForgetPlayer(int32_t handle) { fPlayers.Remove(handle); }

// Matches by script id, not by handle, so it drops the waiting expiries of every entry that shares
// the id.
void TimerHandOver::DiscardTimerExpiry(int32_t id) {
    fExpiries.RemoveIf([this, id](int32_t handle) {
        const ScriptTimerEntry* const entry = fScriptTimers.Resolve(handle);
        return entry != nullptr && entry->fId == id;
    });
}

void TimerHandOver::PostPlayerDone(RuntimeObjectTable* table, EventQueue& queue) {
    for (const int32_t handle : fPlayersDone.TakeAll()) {
        RuntimeObject* const player = fPlayers.Resolve(handle);
        if (player == nullptr || table == nullptr || !table->Contains(player)) continue;
        queue.Append(new Hook15Event(player));
    }
}

void TimerHandOver::ServiceWaitTable(EventQueue& queue) {
    std::vector<Timer*> chained;
    for (const int32_t handle : fWaits.TakeAll()) {
        WaitRecord* const record = fWaitRecords.Resolve(handle);
        if (record == nullptr) continue;
        fWaitRecords.Remove(handle);
        // Keeps the record alive to the end of this pass, after its handle is gone.
        std::unique_ptr<WaitRecord> owned = TakeOwned(fOwnedRecords, record);
        if (record->fEvents) {
            for (ScreenEvent* event : *record->fEvents) queue.Append(event);
            // The queue has the events now; left here, the record's destructor would delete them
            // again.
            record->fEvents.reset();
            if (record->fTimer != nullptr) chained.push_back(record->fTimer);
        }
    }
    // Started after the loop, so this batch's events are queued before a chained timer starts.
    for (Timer* timer : chained) timer->Start();
}

void TimerHandOver::PostTimerExpiries(EventQueue& queue) {
    for (const int32_t handle : fExpiries.TakeAll()) {
        ScriptTimerEntry* const entry = fScriptTimers.Resolve(handle);
        if (entry == nullptr) continue;
        queue.Append(new TimerEvent(entry->fId));
        // A periodic timer keeps its entry for the next expiry. Otherwise the entry is destroyed
        // here, so its id is read beforehand.
        if (entry->fTimer == nullptr || !entry->fTimer->IsPeriodic()) RemoveScriptTimer(handle);
    }
}

void StoreTimerExpiry(int32_t handle) {
    if (TimerHandOver* const handOver = gNewest.load(std::memory_order_acquire)) handOver->StoreTimerExpiry(handle);
}

void RegisterWaitObject(int32_t handle) {
    if (TimerHandOver* const handOver = gNewest.load(std::memory_order_acquire)) handOver->RegisterWaitObject(handle);
}

void StorePlayerDone(uintptr_t handle) {
    if (TimerHandOver* const handOver = gNewest.load(std::memory_order_acquire)) {
        handOver->StorePlayerDone(static_cast<int32_t>(handle));
    }
}
