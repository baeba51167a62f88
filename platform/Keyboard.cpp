/*
 * Answers questions about the keyboard and the mouse, and changes a few mouse settings, by passing
 * the calls on to the controls of the machine that PlatformMachine gives. The pointer speed is the
 * part with logic of its own: SpeedValues turns a level into the system's three values and
 * MouseSettings::Speed turns them back, so a change to one needs the matching change in the other.
 * Mouse capture goes through the core environment and Window instead of the machine.
 */
#include "platform/Keyboard.h"

#include <cctype>

#include "core/CoreEnvironment.h"
#include "host/Machine.h"
#include "host/VirtualKeys.h"
#include "platform/PlatformHost.h"
#include "platform/Window.h"

namespace vk = kestro::host::vk;

namespace {

kestro::host::KeyboardControl& Keys() { return PlatformMachine().Keyboard(); }
kestro::host::MouseControl& Mouse() { return PlatformMachine().Mouse(); }

using Acceleration = kestro::host::PointerAcceleration;

// The system's three pointer values of each speed level; level 5 also stands
// for any level beyond 9.
Acceleration SpeedValues(int32_t level) {
    switch (level) {
        case 0:
        case 1: return {0, 0, 0};
        case 2: return {10, 0, 1};
        case 3: return {6, 0, 1};
        case 4: return {1, 0, 1};
        case 6: return {6, 12, 2};
        case 7: return {6, 7, 2};
        case 8: return {1, 1, 2};
        case 9: return {0, 0, 2};
        // Negative levels come here too, so -1 gives the values of level 5 and not those of level
        // 1.
        default: return {0, 0, 1};
    }
}

}  // namespace

bool Keyboard::ScrollLockOn() const { return Keys().IsToggled(vk::kScroll); }

bool Keyboard::CapsLockOn() const { return Keys().IsToggled(vk::kCapital); }

bool Keyboard::NumLockOn() const { return Keys().IsToggled(vk::kNumLock); }

bool Keyboard::LockKeyOn(uint16_t virtualKey) const {
    // Without this test the toggle state of an ordinary key would be passed off as a lock.
    if (virtualKey != vk::kCapital && virtualKey != vk::kNumLock && virtualKey != vk::kScroll) return false;
    return Keys().IsToggled(virtualKey);
}

bool Keyboard::ShiftDown() const { return KeyDown(vk::kShift); }

bool Keyboard::AltDown() const { return KeyDown(vk::kMenu); }

bool Keyboard::ControlDown() const { return KeyDown(vk::kControl); }

bool Keyboard::KeyDown(uint16_t virtualKey) const { return Keys().IsKeyDown(virtualKey); }

bool Keyboard::InputEnabled(const Window* window) const { return window != nullptr && window->IsEnabled(); }

void Keyboard::PressKey(uint16_t virtualKey) const {
    Keys().QueueKey(virtualKey, true);
    Keys().QueueKey(virtualKey, false);
}

uint8_t Keyboard::CharOfKey(uint16_t virtualKey) const {
    return static_cast<uint8_t>(std::toupper(Keys().CharOfKey(virtualKey)));
}

uint8_t Keyboard::KeyOfChar(uint8_t character) const {
    // The mask drops the shift state above the low byte; an answer of -1 becomes 0xFF.
    return static_cast<uint8_t>(Keys().KeyOfChar(character) & 0xFF);
}

int32_t MouseSettings::ButtonCount() const { return Mouse().ButtonCount(); }

bool MouseSettings::MousePresent() const { return Mouse().MousePresent(); }

Milliseconds MouseSettings::DoubleClickTime() const { return Mouse().DoubleClickTime(); }

bool MouseSettings::SetDoubleClickTime(const Milliseconds& time) const {
    return Mouse().SetDoubleClickTime(time.Value() == 0 ? 1 : time.Value());
}

int32_t MouseSettings::Speed() const {
    Acceleration values;
    if (!Mouse().GetAcceleration(values)) return 5;
    if (values.acceleration < 1) return 1;
    // The thresholds are compared as ranges, so values set elsewhere also get a level:
    // acceleration 1 with a first threshold of 8 fails the test for 10, passes the one for 6 and
    // answers 3.
    if (values.acceleration == 1) {
        if (values.firstThreshold >= 10) return 2;
        if (values.firstThreshold >= 6) return 3;
        if (values.firstThreshold >= 1) return 4;
        return 5;
    }
    // From acceleration 2 upwards only the second threshold counts: the {6, 7, 2} of level 7 fails
    // the test for 12, passes the one for 7 and reads back as 7.
    if (values.secondThreshold >= 12) return 6;
    if (values.secondThreshold >= 7) return 7;
    if (values.secondThreshold >= 1) return 8;
    return 9;
}

bool MouseSettings::SetSpeed(int32_t level) const { return Mouse().SetAcceleration(SpeedValues(level)); }

Window* MouseSettings::CaptureWindow() const { return Window::CaptureWindow(); }

bool MouseSettings::SetCapture(Window* window) const {
    if (window == nullptr) return false;
    GetCoreEnvironment().CaptureMouse(window);
    return true;
}

void MouseSettings::ReleaseCapture() const { GetCoreEnvironment().ReleaseMouseCapture(); }
