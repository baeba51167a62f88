#pragma once

#include <cstdint>
#include <string>

namespace kestro::host {

enum class HostEventType {
    MouseMove,
    MouseDown,
    MouseUp,
    MouseDoubleClick,  // arrives in place of the second press of a double click
    KeyDown,
    KeyUp,
    Char,         // one character of typed text, in Windows-1252
    FocusGained,
    FocusLost,
    Paint,        // the window's contents were lost and must be drawn again
    Close,        // the user asked to close the window
    Quit,         // the program is asked to end
    DropFile,     // one event per dropped file
};

enum class MouseButton : uint8_t { None, Left, Right, Middle };

// Button and modifier state carried by pointer and key events. The values are the
// Windows mouse-message key flags, which the input code compares against.
enum ModifierFlags : uint32_t {
    kModLeftButton = 0x0001,
    kModRightButton = 0x0002,
    kModShift = 0x0004,
    kModControl = 0x0008,
    kModMiddleButton = 0x0010,
    kModAlt = 0x0020,
};

struct HostEvent {
    HostEventType type = HostEventType::MouseMove;
    uint32_t timeMs = 0;          // milliseconds on the host clock, low 32 bits

    int32_t x = 0;                // pointer position in frame coordinates
    int32_t y = 0;
    MouseButton button = MouseButton::None;
    uint32_t modifiers = 0;       // ModifierFlags

    uint16_t virtualKey = 0;      // VirtualKeys.h
    bool isRepeat = false;        // key held down: auto-repeat press
    uint16_t repeatCount = 1;

    uint8_t character = 0;        // Char: Windows-1252 code
    std::string path;             // DropFile: host path of the file

    int32_t exitCode = 0;         // Quit
};

// A request to end the program: the window's close or a quit.
inline bool EndsTheProgram(const HostEvent& event) {
    return event.type == HostEventType::Close || event.type == HostEventType::Quit;
}

}  // namespace kestro::host
