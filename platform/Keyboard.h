#pragma once

#include <cstdint>

#include "core/Milliseconds.h"

class Window;

// Questions about the keyboard and the mouse, answered from the machine at the
// moment of the call; neither class keeps anything.

class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Whether the lock key is switched on.
    bool ScrollLockOn() const;
    bool CapsLockOn() const;
    bool NumLockOn() const;
    // Only Caps Lock, Num Lock and Scroll Lock have a lock state; any other key
    // answers false.
    bool LockKeyOn(uint16_t virtualKey) const;

    // Whether the key is held down now.
    bool ShiftDown() const;
    bool AltDown() const;
    bool ControlDown() const;
    bool KeyDown(uint16_t virtualKey) const;
    // Whether the window takes keyboard and mouse input; false for a null window.
    bool InputEnabled(const Window* window) const;

    // A press and its release, into the program's own event queue. A press
    // alone would leave the key held down for every later question.
    void PressKey(uint16_t virtualKey) const;

    // The character the key types, in upper case; 0 for none.
    uint8_t CharOfKey(uint16_t virtualKey) const;
    // The key that types the character, without its shift state; 0xFF for none.
    uint8_t KeyOfChar(uint8_t character) const;
};

class MouseSettings {
public:
    virtual ~MouseSettings() = default;

    int32_t ButtonCount() const;
    bool MousePresent() const;
    Milliseconds DoubleClickTime() const;
    // 0 asks for 1 ms, not for the system's default.
    bool SetDoubleClickTime(const Milliseconds& time) const;

    // The pointer speed as a level 1 (slowest, no acceleration) to 9; 5 when the
    // machine does not say.
    int32_t Speed() const;
    // Levels 0 and 1 both switch acceleration off; a level above 9 is 5.
    bool SetSpeed(int32_t level) const;

    // The window object holding the mouse capture; null when none holds it or
    // the window holding it is not one of the engine's.
    Window* CaptureWindow() const;
    // false for a null window.
    bool SetCapture(Window* window) const;
    void ReleaseCapture() const;
};
