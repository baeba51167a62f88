#pragma once

// The script's numbered timers: started and stopped by timer actions,
// paused around modal screens, expiring into Timer Expiration triggers. They
// live in the timer hand-over of the running game, in start order.
// (1) At most one timer of an id runs: a start replaces the first timer of
//     its id, restarting it from its full time; a stop removes it and drops
//     its expiries that were not broadcast yet.
// (2) Pausing keeps what was left: a timer resumed after a pause expires
//     after the time it had left when paused.

#include <cstdint>
#include <optional>

#include "core/Milliseconds.h"

class ActionRunner;
class EventQueue;
class ScreenEvent;

// Performs the timer action the runner holds.
void RunTimerAction(ActionRunner& runner, ScreenEvent& event, EventQueue& queue);
// Posts, for every script timer in start order, a runner that stops it.
void StopAllTimers(EventQueue& queue);
// Posts a runner of a transient action that stops the timer of the id.
void PostTimerStop(int32_t id, EventQueue& queue);
// The time left until the first script timer of the id (in start order)
// expires, 0 once that moment is past; nothing when no timer has the id.
std::optional<Milliseconds> ScriptTimerTimeLeft(int32_t id);
// Deletes every script timer at once and drops their expiries that wait.
void DeleteAllScriptTimers();
// Flag 1 pauses every running script timer, keeping its remaining time; 0
// restarts every one that is not running.
void SuspendScriptTimers(int32_t flag);
