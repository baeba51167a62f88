/*
 * Folds each event into the pointer position and the set of held keys, which the accessors then
 * report.
 */
#include "host/InputState.h"

namespace kestro::host {

void InputState::Apply(const HostEvent& event) {
    switch (event.type) {
        case HostEventType::MouseMove:
        case HostEventType::MouseDown:
        case HostEventType::MouseUp:
        case HostEventType::MouseDoubleClick:
            fX = event.x;
            fY = event.y;
            break;
        case HostEventType::KeyDown:
            // Codes of 256 and up are ignored; set() would throw for them.
            if (event.virtualKey < fKeys.size()) fKeys.set(event.virtualKey);
            break;
        case HostEventType::KeyUp:
            if (event.virtualKey < fKeys.size()) fKeys.reset(event.virtualKey);
            break;
        case HostEventType::FocusLost:
            fKeys.reset();  // releases made while away are never seen
            break;
        // Other events, FocusGained among them, change nothing.
        default:
            break;
    }
}

}  // namespace kestro::host
