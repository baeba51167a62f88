#pragma once

// Turns one queued interface event into a call of one operation of one live
// runtime object. Here objects enter and leave the runtime object table, a
// pointer event finds its object (its own target while that is live, else
// the hit test), and roll-over tracking, the pressed object and drag and
// drop live.
// (1) An object leaves the table only through Release, which first clears
//     every reference the input road keeps to it (focus, pressed and rolled
//     objects), voids the events still queued for it, and then destroys it.
// (2) A stale rolled object is never called: its roll-out is posted only
//     while it still stands in its kind's list.
// (3) The dispatcher never calls itself; follow-up work is posted.

#include <cstdint>

#include "runtime/RuntimeKinds.h"

class EventQueue;
class GameStateHolder;
class RuntimeObject;
class RuntimeObjectTable;
class ScreenEvent;

class EventDispatcher {
public:
    EventDispatcher() = default;

    // Runs the handler of the event's kind; kinds 19, 20 and codes above 23
    // do nothing. Reads the game-state holder and the pointer position of the
    // installed runtime context.
    void DispatchEvent(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);

    RuntimeObject* RolledObject() const { return fRolledObject; }
    int32_t RolledKind() const { return fRolledKind; }

private:
    void Register(RuntimeObject& object, RuntimeObjectTable& table);
    void Release(RuntimeObject& object, RuntimeObjectTable& table, EventQueue& queue);
    // The event's own target while it is live, null when it is gone (the event
    // is then dropped: found is false), or the object under the point.
    RuntimeObject* TargetOrHit(ScreenEvent& event, RuntimeObjectTable& table, bool& found);
    void OnActivation(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnDeactivation(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnShow(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnHide(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnPress(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnDoubleClick(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnRelease(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnMove(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue, bool drag);
    void OnRoll(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnDrop(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnPointTarget(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnTimer(ScreenEvent& event, RuntimeObjectTable& table, EventQueue& queue);
    void OnHold(ScreenEvent& event, EventQueue& queue);

    RuntimeObject* fRolledObject = nullptr;
    int32_t fRolledKind = kNoRuntimeKind;
};
