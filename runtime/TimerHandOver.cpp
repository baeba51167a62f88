// The hand-over from timer callbacks and finished movies to the idle turn.
#include "runtime/TimerHandOver.h"

#include <algorithm>
#include <atomic>

#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace {

// Carries timer expiries and finished players to the idle turn as handles rather than pointers. A
// callback finds the newest TimerHandOver through this pointer and leaves a handle with it;
// PostTimerExpiries, ServiceWaitTable and PostPlayerDone later take the stored handles, resolve
// them and append events to the queue. A handle that no longer resolves is skipped, except that a
// removed script timer's id is kept for expiries already stored. Script timers and wait records
// sit both in an owning vector and in a handle table, and the two must change together.
std::atomic<TimerHandOver*> gNewest{nullptr};

// Moves the owner out of the vector, so the caller decides when the object dies; ignoring the
// result deletes it at once. Null when the object isn't held.
template <typename T>
std::unique_ptr<T> TakeOwned(std::vector<std::unique_ptr<T>>& owned, const T* object) {
    const auto at = std::find_if(owned.begin(), owned.end(), [object](const auto& held) { return held.get() == object; });
    if (at == owned.end()) return nullptr;
    std::unique_ptr<T> taken = std::move(*at);
    owned.erase(at);
    return taken;
}

}  // namespace

// Cleans up a record that was never serviced. ServiceWaitTable empties both lists once the queue
// has the events, so nothing is deleted twice.
WaitRecord::~WaitRecord() {
    if (fEvents) {
        for (ScreenEvent* event : *fEvents) delete event;
    }
    for (RuntimeObject* object : fMadeObjects) object->Destroy();
}

TimerHandOver::TimerHandOver() { gNewest.store(this, std::memory_order_release); }

TimerHandOver::~TimerHandOver() {
    TimerHandOver* self = this;
    // Clears the pointer only if it still names this object; a hand-over created later stays
    // installed.
    gNewest.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // Timers end before the records they would name go.
    for (auto& entry : fOwnedTimers) entry->fTimer.reset();
    for (auto& record : fOwnedRecords) record->fObject.reset();
}

// The table gives out the handle first, because the timer's callback has to carry it. When the
// table answers 0, the entry and its timer are destroyed on return.
int32_t TimerHandOver::AddScriptTimer(int32_t id, std::unique_ptr<Timer> timer) {
    auto entry = std::make_unique<ScriptTimerEntry>(ScriptTimerEntry{id, std::move(timer)});
    const int32_t handle = fScriptTimers.Add(entry.get());
    if (handle == 0) return 0;
    entry->fHandle = handle;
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
    // Copied now, because the entry is deleted before the id is needed again.
    const int32_t id = entry->fId;
    fScriptTimers.Remove(handle);
    // The timer ends here, so what it stored so far is all it will store.
    TakeOwned(fOwnedTimers, entry);
    // An expiry stored before the removal must still post its event. If timer 7 with handle 12 is
    // removed while 12 is waiting, the retired pair lets ExpiryId(12) still answer 7.
    if (fExpiries.AnyOf([handle](int32_t stored) { return stored == handle; })) {
        fRetiredTimers.push_back(RetiredTimer{handle, id});
    }
}

Timer* TimerHandOver::ScriptTimer(int32_t handle) const {
    const ScriptTimerEntry* const entry = fScriptTimers.Resolve(handle);
    return entry != nullptr ? entry->fTimer.get() : nullptr;
}

int32_t TimerHandOver::ScriptTimerId(int32_t handle) const {
    const ScriptTimerEntry* const entry = fScriptTimers.Resolve(handle);
    return entry != nullptr ? entry->fId : -1;
}

std::vector<int32_t> TimerHandOver::ScriptTimerHandles() const {
    std::vector<int32_t> handles;
    for (const auto& entry : fOwnedTimers) handles.push_back(entry->fHandle);
    return handles;
}

// With duplicate ids the timer added earliest wins; 0 means none.
int32_t TimerHandOver::FindScriptTimer(int32_t id) const {
    for (const auto& entry : fOwnedTimers) {
        if (entry->fId == id) return entry->fHandle;
    }
    return 0;
}

int32_t TimerHandOver::ExpiryId(int32_t handle) const {
    if (const ScriptTimerEntry* const entry = fScriptTimers.Resolve(handle)) return entry->fId;
    for (const RetiredTimer& retired : fRetiredTimers) {
        if (retired.fHandle == handle) return retired.fId;
    }
    return -1;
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

// Matches by id through ExpiryId, so stored expiries of already removed timers with that id go
// too.
void TimerHandOver::DiscardTimerExpiry(int32_t id) {
    fExpiries.RemoveIf([this, id](int32_t handle) { return ExpiryId(handle) == id; });
}

void TimerHandOver::DropWaitRecords() {
    // The timers end first, so no callback names a record being deleted.
    for (auto& record : fOwnedRecords) record->fObject.reset();
    fWaitRecords.RemoveAll();
    // The result is dropped on purpose: this empties the waiting handles, whose records are about
    // to go.
    fWaits.TakeAll();
    fOwnedRecords.clear();
}

// A handle already waiting in fWaits may stay there; ServiceWaitTable no longer resolves it and
// skips it.
void TimerHandOver::DropWaitRecord(int32_t handle) {
    WaitRecord* const record = fWaitRecords.Resolve(handle);
    if (record == nullptr) return;
    fWaitRecords.Remove(handle);
    std::unique_ptr<WaitRecord> owned = TakeOwned(fOwnedRecords, record);
    // The timer ends first, so no callback names the record being deleted.
    if (owned != nullptr) owned->fObject.reset();
}

void TimerHandOver::PostPlayerDone(RuntimeObjectTable* table, EventQueue& queue) {
    for (const int32_t handle : fPlayersDone.TakeAll()) {
        RuntimeObject* const player = fPlayers.Resolve(handle);
        // The player must still be watched and still be in the table. The handles were taken
        // either way, so a skipped one isn't tried again.
        if (player == nullptr || table == nullptr || !table->Contains(player)) continue;
        queue.Append(new Hook15Event(player));
    }
}

void TimerHandOver::ServiceWaitTable(EventQueue& queue) {
    // These timers start only after the loop, when the events of all records taken this turn are
    // in the queue.
    std::vector<Timer*> chained;
    for (const int32_t handle : fWaits.TakeAll()) {
        WaitRecord* const record = fWaitRecords.Resolve(handle);
        if (record == nullptr) continue;
        // Removed before its events are queued, so the same handle appearing twice in one batch is
        // serviced once.
        fWaitRecords.Remove(handle);
        std::unique_ptr<WaitRecord> owned = TakeOwned(fOwnedRecords, record);
        if (record->fEvents) {
            for (ScreenEvent* event : *record->fEvents) queue.Append(event);
            // Drops only the list. Left in place, the record's destructor would delete events that
            // the queue now holds.
            record->fEvents.reset();
            // The queue's activations bring them to life from here on.
            record->fMadeObjects.clear();
            if (record->fTimer != nullptr) chained.push_back(record->fTimer);
        }
    }
    for (Timer* timer : chained) timer->Start();
}

void TimerHandOver::PostTimerExpiries(EventQueue& queue) {
    const std::vector<int32_t> taken = fExpiries.TakeAll();
    for (const int32_t handle : taken) {
        const int32_t id = ExpiryId(handle);
        if (id < 0) continue;
        queue.Append(new TimerEvent(id));
        const Timer* const timer = ScriptTimer(handle);
        // A periodic timer stays for its next expiry. For a timer already removed the call finds
        // nothing and returns.
        if (timer == nullptr || !timer->IsPeriodic()) RemoveScriptTimer(handle);
    }
    // Every expiry that could name a deleted timer was taken above.
    fRetiredTimers.clear();
}

// Called by the timer with just its handle; without a live hand-over the expiry is dropped.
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

void TypingTick(int32_t handle) {
    if (TimerHandOver* const handOver = gNewest.load(std::memory_order_acquire)) handOver->StoreTypingTick(handle);
}
