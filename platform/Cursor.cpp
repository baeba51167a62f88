/*
 * Chooses, creates and positions the mouse cursor through the cursor control of the current
 * platform machine. Loading and showing are separate steps: a load stores a handle, 0 on failure,
 * and Show passes a nonzero handle to the machine. Cursor objects share the one cursor on screen,
 * so the last Show wins. Visibility is kept apart from them, in a display count held by the
 * machine and a flag here that mirrors its sign.
 */
#include "platform/Cursor.h"

#include <algorithm>

#include "host/Machine.h"
#include "platform/ApplicationBase.h"
#include "platform/PlatformHost.h"
#include "platform/Window.h"

namespace {

bool gCursorShown = true;

kestro::host::CursorControl& Cursors() { return PlatformMachine().Cursors(); }

// Kinds outside 0 to 4, the range of CursorKind, give 0 without asking the machine.
uintptr_t StandardCursor(int32_t kind) { return kind >= 0 && kind <= 4 ? Cursors().StandardCursor(kind) : 0; }

// Resource ids are 16-bit: the rest of the word is not part of the id. The
// cursors are those of the program module.
uintptr_t ProgramCursor(int32_t id) {
    // The cast keeps the low 16 bits: 0x10005 loads cursor 5.
    return Cursors().ProgramCursor(GetAppInstanceHandle(), static_cast<uint16_t>(id));
}

uintptr_t NamedCursor(const char* name) { return name == nullptr ? 0 : Cursors().ProgramCursor(name); }

int32_t ChangeDisplayCount(bool show) {
    const int32_t count = Cursors().ShowCursor(show);
    // The cursor counts as visible from 0 upwards, so the flag follows the sign of the count and
    // not the direction of the last call.
    gCursorShown = count >= 0;
    return count;
}

}  // namespace

Cursor::Cursor(const char* name) : fHandle(NamedCursor(name)) {}

Cursor::Cursor(int32_t id) : fHandle(ProgramCursor(id)) {}

Cursor::Cursor(CursorKind kind) : fHandle(StandardCursor(static_cast<int32_t>(kind))) {}

Cursor& Cursor::SetFromResource(int32_t id) {
    // When the load fails the handle here becomes 0, but the cursor on screen stays as it was.
    if (LoadResource(id)) Show();
    return *this;
}

Cursor& Cursor::SetFromName(const char* name) {
    if (LoadNamed(name)) Show();
    return *this;
}

bool Cursor::SetSystemCursor(int32_t kind) { return LoadSystem(kind) && Show(); }

bool Cursor::LoadResource(int32_t id) {
    fHandle = ProgramCursor(id);
    return IsSet();
}

bool Cursor::LoadNamed(const char* name) {
    fHandle = NamedCursor(name);
    return IsSet();
}

bool Cursor::LoadSystem(int32_t kind) {
    fHandle = StandardCursor(kind);
    return IsSet();
}

bool Cursor::Assign(uintptr_t handle, int32_t tag) {
    fHandle = handle;
    fTag = tag;
    return IsSet();
}

bool Cursor::AssignAndShow(uintptr_t handle, int32_t tag) { return Assign(handle, tag) && Show(); }

bool Cursor::Show() const {
    if (!IsSet()) return false;
    Cursors().SetCursor(fHandle);
    return true;
}

Cursor Cursor::Current() { return Cursor(Cursors().CurrentCursor(), 0); }

CreatedCursor::CreatedCursor(const Point& hotSpot, const uint8_t* andPlane, const uint8_t* xorPlane) {
    if (andPlane == nullptr || xorPlane == nullptr) return;
    const int32_t size = PlatformMachine().Screen().CursorSize();
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    const int32_t x = std::clamp(hotSpot.x, 0, std::max(size, 0));
    const int32_t y = std::clamp(hotSpot.y, 0, std::max(size, 0));
    fCreated = Cursors().CreateCursor(x, y, size, andPlane, xorPlane);
    fHandle = fCreated;
}

CreatedCursor::~CreatedCursor() {
    // Tests fCreated and not fHandle, because the inherited Assign, Clear and load methods can
    // replace fHandle while this object still owns the created cursor.
    if (fCreated == 0) return;
    if (Cursors().CurrentCursor() == fCreated) {
        fHandle = StandardCursor(static_cast<int32_t>(CursorKind::kArrow));
        Show();
    }
    Cursors().DestroyCursor(fCreated);
}

Point CursorScreenPosition() {
    Point point;
    Cursors().PointerPosition(point.x, point.y);
    return point;
}

Point CursorPosition() {
    Point origin;
    Cursors().ClientOrigin(origin.x, origin.y);
    // With the client origin at (100, 50) and the pointer at (130, 80) on screen, the result is
    // (30, 30). SetCursorPosition adds the same origin back.
    return CursorScreenPosition() - origin;
}

bool SetCursorPosition(const Point& clientPoint) {
    Point origin;
    Cursors().ClientOrigin(origin.x, origin.y);
    return SetCursorScreenPosition(clientPoint + origin);
}

bool SetCursorScreenPosition(const Point& screenPoint) {
    return Cursors().SetPointerPosition(screenPoint.x, screenPoint.y);
}

void ClipCursorTo(const Rect& rect) {
    const kestro::host::PixelRect clip{rect.left, rect.top, rect.right, rect.bottom};
    Cursors().ClipPointer(&clip);
}

void ClipCursorToWindow(const Window& window) { ClipCursorTo(window.WindowRect()); }

void ReleaseCursorClip() { Cursors().ClipPointer(nullptr); }

void GetCursorClip(Rect& rect) {
    const kestro::host::PixelRect clip = Cursors().ClipRect();
    rect = Rect(clip.left, clip.top, clip.right, clip.bottom);
}

void ShowMouseCursor(bool show) {
    if (show == gCursorShown) return;
    if (show) {
        // The call in the condition does the work: from a count of -3 it runs three times, through
        // -2 and -1 to 0.
        while (ChangeDisplayCount(true) < 0) {
        }
    } else {
        while (ChangeDisplayCount(false) >= 0) {
        }
    }
}

// One step may not be enough: from -2 the count becomes -1, so this returns false and the cursor
// stays hidden.
bool ShowCursorOnce() { return ChangeDisplayCount(true) >= 0; }

bool HideCursorOnce() { return ChangeDisplayCount(false) < 0; }

bool CursorShown() { return gCursorShown; }
