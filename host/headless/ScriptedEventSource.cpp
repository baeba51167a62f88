/*
 * Hands out queued events from the front and updates the input state as each one is taken, so key
 * and pointer queries reflect what the program has received, not what is still queued.
 */
#include "host/headless/ScriptedEventSource.h"

#include <algorithm>

namespace kestro::host {

namespace {

constexpr uint32_t kCommandModifiers = kModAlt | kModControl;

}  // namespace

bool ScriptedEventSource::Poll(HostEvent& event) {
    for (;;) {
        if (fPending.empty()) {
            if (!fQuitWhenEmpty) return false;
            event = HostEvent{};
            event.type = HostEventType::Quit;
            break;
        }
        event = std::move(fPending.front());
        fPending.pop_front();
        if (EndsTheProgram(event)) fEndTaken = true;
        if (event.type == HostEventType::KeyDown) {
            // With Ctrl+S queued as KeyDown, Char, KeyUp, the Char is skipped and Poll goes on to
            // the KeyUp. A later key pressed without Alt or Ctrl clears fCommandKey, so its
            // character passes.
            fCommandKey = (event.modifiers & kCommandModifiers) != 0 ? event.virtualKey : 0;
        } else if (event.type == HostEventType::KeyUp && event.virtualKey == fCommandKey) {
            fCommandKey = 0;
        }
        if (event.type != HostEventType::Char || fCommandKey == 0) break;
    }
    // A time of 0 means not stamped yet.
    if (event.timeMs == 0) event.timeMs = static_cast<uint32_t>(fClock.Milliseconds());
    fInput.Apply(event);
    return true;
}

bool ScriptedEventSource::Wait(HostEvent& event, uint32_t) { return Poll(event); }

bool ScriptedEventSource::EndRequested() {
    return fEndTaken || std::any_of(fPending.begin(), fPending.end(), EndsTheProgram);
}

void ScriptedEventSource::PointerPosition(int32_t& x, int32_t& y) const {
    x = fInput.X();
    y = fInput.Y();
}

}  // namespace kestro::host
