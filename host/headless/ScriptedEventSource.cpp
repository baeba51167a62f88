#include "host/headless/ScriptedEventSource.h"

namespace kestro::host {

bool ScriptedEventSource::Poll(HostEvent& event) {
    if (fPending.empty()) {
        if (!fQuitWhenEmpty) return false;
        event = HostEvent{};
        event.type = HostEventType::Quit;
    } else {
        event = std::move(fPending.front());
        fPending.pop_front();
    }
    if (event.timeMs == 0) event.timeMs = static_cast<uint32_t>(fClock.Milliseconds());
    fInput.Apply(event);
    return true;
}

bool ScriptedEventSource::Wait(HostEvent& event, uint32_t) { return Poll(event); }

void ScriptedEventSource::PointerPosition(int32_t& x, int32_t& y) const {
    x = fInput.X();
    y = fInput.Y();
}

}  // namespace kestro::host
