#pragma once

#include <cstdint>

#include "host/HostEvent.h"

namespace kestro::host {

class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes the next pending event, if any, without waiting.
    virtual bool Poll(HostEvent& event) = 0;
    // Waits up to timeoutMs for an event; false when none came.
    virtual bool Wait(HostEvent& event, uint32_t timeoutMs) = 0;
    // Puts an event taken back in front of those waiting: the next Poll or
    // Wait takes it again. For a reader that took an event meant for another.
    virtual void PutBack(const HostEvent& event) = 0;
    // Pointer and modifier state as of the last event taken.
    virtual void PointerPosition(int32_t& x, int32_t& y) const = 0;
    // True while the key (a virtual-key code) is held down.
    virtual bool IsKeyDown(uint16_t virtualKey) const = 0;
    // Whether the system asked the program to end (the window's close, a
    // quit): true once such a request is among the events, taken or not,
    // since the program ends on it. Nothing is taken. Every wait that holds
    // the main thread asks it, and stops. A source that hears no such
    // request answers false.
    virtual bool EndRequested() { return false; }
};

}  // namespace kestro::host
