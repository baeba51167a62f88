#pragma once

#include <cstddef>
#include <deque>

#include "host/Clock.h"
#include "host/EventSource.h"
#include "host/InputState.h"

namespace kestro::host {

// Events a test queues in advance, handed out in order. An event queued with no
// time is stamped with the clock when it is taken.
// (1) As a keyboard does, a test may queue the character a key types with
//     the key; while a key pressed with Alt or Ctrl is down, the characters
//     queued are dropped, as the windowed backend drops them: such a key is
//     a command and types nothing.
class ScriptedEventSource : public EventSource {
public:
    explicit ScriptedEventSource(const Clock& clock) : fClock(clock) {}

    bool Poll(HostEvent& event) override;
    // Never blocks: there is nobody to send an event while the test waits.
    bool Wait(HostEvent& event, uint32_t timeoutMs) override;
    void PutBack(const HostEvent& event) override { fPending.push_front(event); }
    void PointerPosition(int32_t& x, int32_t& y) const override;
    bool IsKeyDown(uint16_t virtualKey) const override { return fInput.IsKeyDown(virtualKey); }
    // A Close or Quit event queued or taken; the quit an exhausted script
    // answers with is none: a test's program may go on after it.
    bool EndRequested() override;

    void Push(const HostEvent& event) { fPending.push_back(event); }
    size_t Pending() const { return fPending.size(); }
    // When set, an exhausted script answers with a Quit event, so a program run on
    // this backend ends by itself.
    void SetQuitWhenEmpty(bool quit) { fQuitWhenEmpty = quit; }

private:
    const Clock& fClock;
    std::deque<HostEvent> fPending;
    InputState fInput;
    bool fQuitWhenEmpty = false;
    bool fEndTaken = false;  // a queued Close or Quit was taken
    // The command key that is down, 0 for none.
    uint16_t fCommandKey = 0;
};

}  // namespace kestro::host
