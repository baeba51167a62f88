#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/PixelRect.h"

// The machine as the platform classes ask about it: the pointer and its cursor,
// the keyboard, the mouse settings, the screen and its display modes, and what
// the system says about its processor, memory and disks. Each answer is read at
// the moment of the call; nothing above the host layer caches the machine.
namespace kestro::host {

class ResourceLibrary;

// Cursors are opaque handles; 0 is no cursor.
using CursorHandle = uintptr_t;

class CursorControl {
public:
    virtual ~CursorControl() = default;

    // The standard cursors: 0 arrow, 1 cross, 2 I-beam, 3 wait, 4 arrow with
    // hourglass. 0 for any other kind.
    virtual CursorHandle StandardCursor(int kind) = 0;
    // A cursor of the program's own resources: by integer id, the group cursor
    // of the program module (null for none); by name, one the machine knows.
    // 0 when there is none. Such cursors are shared: the same id gives the
    // same handle.
    virtual CursorHandle ProgramCursor(const ResourceLibrary* module, uint16_t id) = 0;
    virtual CursorHandle ProgramCursor(std::string_view name) = 0;
    // A square cursor of size x size pixels from two 1-bit planes, each row a
    // whole number of 16-bit words, leftmost pixel in the most significant bit.
    // AND 1 / XOR 0 is see-through, AND 0 / XOR 0 black, AND 0 / XOR 1 white,
    // AND 1 / XOR 1 inverts (shown black). 0 when it cannot be made.
    virtual CursorHandle CreateCursor(int32_t hotX, int32_t hotY, int32_t size, const uint8_t* andPlane,
                                      const uint8_t* xorPlane) = 0;
    // Only cursors made by CreateCursor are destroyed; other handles are shared.
    virtual void DestroyCursor(CursorHandle cursor) = 0;

    virtual void SetCursor(CursorHandle cursor) = 0;
    virtual CursorHandle CurrentCursor() const = 0;

    // The display count: a show adds one, a hide takes one away, and the pointer
    // is visible while the count is 0 or more. Returns the count after the change.
    virtual int32_t ShowCursor(bool show) = 0;

    // The pointer in screen coordinates, and where the main window's client area
    // begins on the screen.
    virtual void PointerPosition(int32_t& x, int32_t& y) const = 0;
    virtual bool SetPointerPosition(int32_t x, int32_t y) = 0;
    virtual void ClientOrigin(int32_t& x, int32_t& y) const = 0;

    // Keeps the pointer inside rect (screen coordinates); null lets it go
    // anywhere again. ClipRect answers the whole screen when nothing clips.
    virtual void ClipPointer(const PixelRect* rect) = 0;
    virtual PixelRect ClipRect() const = 0;
};

class KeyboardControl {
public:
    virtual ~KeyboardControl() = default;

    // Whether a lock key (Caps Lock, Num Lock, Scroll Lock) is switched on.
    virtual bool IsToggled(uint16_t virtualKey) const = 0;
    // Whether the key is held down now.
    virtual bool IsKeyDown(uint16_t virtualKey) const = 0;
    // Puts a key-down or key-up into the program's own event queue. Nothing
    // reaches other programs.
    virtual void QueueKey(uint16_t virtualKey, bool down) = 0;
    // The unshifted character the key types (letters in upper case); 0 for none.
    virtual uint8_t CharOfKey(uint16_t virtualKey) const = 0;
    // The key that types the character in the low byte and the shift state it
    // needs in the high byte (1 Shift); -1 when no key types it.
    virtual int16_t KeyOfChar(uint8_t character) const = 0;
};

// The three pointer-speed values of the system: two movement thresholds and the
// acceleration (0 off, 1 doubles beyond the first, 2 quadruples beyond the second).
struct PointerAcceleration {
    int32_t firstThreshold = 0;
    int32_t secondThreshold = 0;
    int32_t acceleration = 0;
    bool operator==(const PointerAcceleration&) const = default;
};

class MouseControl {
public:
    virtual ~MouseControl() = default;
    virtual int32_t ButtonCount() const = 0;
    virtual bool MousePresent() const = 0;
    virtual uint32_t DoubleClickTime() const = 0;
    virtual bool SetDoubleClickTime(uint32_t milliseconds) = 0;
    // False when the values cannot be read or written.
    virtual bool GetAcceleration(PointerAcceleration& values) const = 0;
    virtual bool SetAcceleration(const PointerAcceleration& values) = 0;
};

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;  // bits per pixel
    bool operator==(const DisplayMode&) const = default;
};

class ScreenControl {
public:
    virtual ~ScreenControl() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Bits per pixel times colour planes.
    virtual int32_t Depth() const = 0;
    virtual int32_t MenuHeight() const = 0;
    // Cursors are square, this many pixels wide.
    virtual int32_t CursorSize() const = 0;
    // Colours go through a palette (an 8-bit display).
    virtual bool IsPaletteDevice() const = 0;

    // Taking the display for the program's own display mode. OpenDisplay fails
    // when the display cannot be taken at all; SetCooperation asks for the whole
    // screen (exclusive) or for a window on the desktop.
    virtual bool OpenDisplay() = 0;
    virtual void CloseDisplay() = 0;
    virtual bool SetCooperation(bool exclusive) = 0;
    virtual std::vector<DisplayMode> DisplayModes() const = 0;
    virtual bool SetDisplayMode(const DisplayMode& mode) = 0;
    // The surface the program draws the whole screen on; its depth is 0 when
    // it cannot be made.
    virtual int32_t CreatePrimarySurface() = 0;
};

// Processor families, as the system names them by a part number.
constexpr uint32_t kProcessor386 = 386;
constexpr uint32_t kProcessor486 = 486;
constexpr uint32_t kProcessorPentium = 586;
constexpr uint32_t kProcessorMips = 4000;
constexpr uint32_t kProcessorAlpha = 21064;

enum class SystemPlatform : uint32_t { Other, Win32s, Windows95, WindowsNT };

struct SystemVersion {
    SystemPlatform platform = SystemPlatform::Other;
    uint32_t major = 0;
    uint32_t minor = 0;
};

// Byte counts, 64-bit: a machine of today overflows 32 bits in every one.
struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalPageFile = 0;
    uint64_t availablePageFile = 0;
};

struct DiskSpace {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

enum class DriveKind { Unknown, NoRoot, Removable, Fixed, Remote, CdRom, RamDisk };

// The loudness of the sound output device, per channel: 0 silent, 0xFFFF full.
struct OutputVolume {
    uint16_t left = 0xFFFF;
    uint16_t right = 0xFFFF;
    bool operator==(const OutputVolume&) const = default;
};

class SystemControl {
public:
    virtual ~SystemControl() = default;
    virtual uint32_t ProcessorType() const = 0;
    virtual SystemVersion Version() const = 0;
    virtual MemoryStatus Memory() const = 0;
    // root is a drive root of the program's file system ("C:\"). False when the
    // drive cannot be read.
    virtual bool Space(std::string_view root, DiskSpace& space) const = 0;
    virtual DriveKind TypeOfDrive(std::string_view root) const = 0;
    // The volume of the first sound output device; full on a system that does
    // not tell it.
    virtual OutputVolume DeviceVolume() const = 0;
};

class Machine {
public:
    virtual ~Machine() = default;
    virtual CursorControl& Cursors() = 0;
    virtual KeyboardControl& Keyboard() = 0;
    virtual MouseControl& Mouse() = 0;
    virtual ScreenControl& Screen() = 0;
    virtual SystemControl& System() = 0;
};

}  // namespace kestro::host
