#pragma once

// What timer callbacks and finished movies hand to the idle turn: expiries of
// script timers, wait records and finished asset players. Callbacks carry
// only 32-bit handles; the idle turn resolves them on the main thread.
// (1) Nothing handed over is dropped, however many arrive between two turns;
//     they are taken in the order they came.
// (2) A handle whose object was forgotten resolves to nothing, so a late
//     expiry or a finished player whose slot was reused reaches no newer
//     object.
// (3) Discarding a timer's expiries removes every one stored before the
//     discard began, in one step against the timer thread.
// (4) A script timer's expiry posts the id the timer had even when the timer
//     was deleted before the idle turn took it (a script restarted it), and
//     deletes only the one-shot timer that fired, never another of its id.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "collections/HandOver.h"
#include "collections/HandleTable.h"
#include "platform/Timer.h"

class EventQueue;
class RuntimeObject;
class RuntimeObjectTable;
class ScreenEvent;

// A one-shot timer's hand-over: what the idle turn does once it fired.
struct WaitRecord {
    // Deleted by the idle turn; as a rule the timer that fired.
    std::unique_ptr<Timer> fObject;
    // Appended to the event queue, first to last; without a list nothing is
    // appended and fTimer is not started.
    std::optional<std::vector<ScreenEvent*>> fEvents;
    // Started once every record of the turn was taken; not owned.
    Timer* fTimer = nullptr;
    // Objects made for the events and not yet live: the record's until the
    // idle turn appends its events, which then bring them to life.
    std::vector<RuntimeObject*> fMadeObjects;

    WaitRecord() = default;
    WaitRecord(const WaitRecord&) = delete;
    WaitRecord& operator=(const WaitRecord&) = delete;
    // Events never appended go with the record, and so do the objects they
    // would have brought to life.
    ~WaitRecord();
};

class TimerHandOver {
public:
    // The newest is the one the callbacks reach, while it lives.
    TimerHandOver();
    ~TimerHandOver();
    TimerHandOver(const TimerHandOver&) = delete;
    TimerHandOver& operator=(const TimerHandOver&) = delete;

    // --- Main thread: what callbacks may name.
    // The timer's expiries post timer events of id; its callback and user
    // value are set. A one-shot timer is deleted once its expiry was posted.
    int32_t AddScriptTimer(int32_t id, std::unique_ptr<Timer> timer);
    // Deletes the timer of the handle; its pending expiries still post its
    // id unless they are discarded.
    void RemoveScriptTimer(int32_t handle);
    // The timer of the handle, or null once it was deleted.
    Timer* ScriptTimer(int32_t handle) const;
    // The id of the handle's timer; -1 once it was deleted.
    int32_t ScriptTimerId(int32_t handle) const;
    // The handles of the script timers, in the order they were added.
    std::vector<int32_t> ScriptTimerHandles() const;
    // The first script timer of the id, in that order; 0 when none.
    int32_t FindScriptTimer(int32_t id) const;
    // The record waits for its timer, fObject, whose callback and user value
    // are set when it is there.
    int32_t AddWaitRecord(std::unique_ptr<WaitRecord> record);
    // A handle to give a player's media as its done callback's user value.
    int32_t WatchPlayer(RuntimeObject* player);
    void ForgetPlayer(int32_t handle);
    // Drops the expiries of timer id that wait.
    void DiscardTimerExpiry(int32_t id);
    // Stops every waiting record's timer and deletes the records, with their
    // events and the objects made for them; before the stores close at
    // shut-down, as those objects hold stored objects.
    void DropWaitRecords();
    // The same for one record, while it still waits; nothing once the idle
    // turn took it.
    void DropWaitRecord(int32_t handle);
    // Whether anything was handed over that the idle turn has not taken.
    bool HasWaiting() {
        return fExpiries.Count() != 0 || fWaits.Count() != 0 || fPlayersDone.Count() != 0 ||
               fTypingTick.load(std::memory_order_acquire) != 0;
    }
    // The typing target's handle of the last typing tick, or 0 when none
    // came since the last take; the word is 0 afterwards.
    int32_t TakeTypingTick() { return fTypingTick.exchange(0, std::memory_order_acq_rel); }

    // --- The idle turn's steps, in the order the turn runs them. Each
    // appends to the tail of queue.
    // A finished player still live in table gets a hook event.
    void PostPlayerDone(RuntimeObjectTable* table, EventQueue& queue);
    void ServiceWaitTable(EventQueue& queue);
    void PostTimerExpiries(EventQueue& queue);

    // --- Any thread: the callbacks.
    void StoreTimerExpiry(int32_t handle) { fExpiries.Store(handle); }
    void RegisterWaitObject(int32_t handle) { fWaits.Store(handle); }
    void StorePlayerDone(int32_t handle) { fPlayersDone.Store(handle); }
    // A later tick before the idle turn replaces the earlier one.
    void StoreTypingTick(int32_t handle) { fTypingTick.store(handle, std::memory_order_release); }

private:
    struct ScriptTimerEntry {
        int32_t fId;
        std::unique_ptr<Timer> fTimer;
        int32_t fHandle = 0;
    };
    // A deleted timer whose expiries still wait.
    struct RetiredTimer {
        int32_t fHandle;
        int32_t fId;
    };

    // The timer id an expiry names; -1 for none.
    int32_t ExpiryId(int32_t handle) const;

    HandOver<int32_t> fExpiries;
    HandOver<int32_t> fWaits;
    HandOver<int32_t> fPlayersDone;
    std::atomic<int32_t> fTypingTick{0};
    HandleTable<ScriptTimerEntry> fScriptTimers;
    HandleTable<WaitRecord> fWaitRecords;
    HandleTable<RuntimeObject> fPlayers;
    // What the two owning tables name, until it is removed.
    std::vector<std::unique_ptr<ScriptTimerEntry>> fOwnedTimers;
    std::vector<std::unique_ptr<WaitRecord>> fOwnedRecords;
    std::vector<RetiredTimer> fRetiredTimers;
};

// The callbacks, each with its handle, on the newest hand-over; without one
// they do nothing. Timers call the first two from their thread.
void StoreTimerExpiry(int32_t handle);
void RegisterWaitObject(int32_t handle);
// A movie's done callback; its user value is the handle of WatchPlayer.
void StorePlayerDone(uintptr_t handle);
// The typing timer's callback; its user value is the typing target's handle.
void TypingTick(int32_t handle);
