#pragma once

#include <cstdint>

#include "core/Rect.h"

class Window;

// The mouse cursor: Cursor objects that choose it, the process-wide visibility
// switch, the pointer position and clipping, and cursors made from bit planes.
// (1) The visibility flag changes only through the operations here; it holds
//     whether their last display-count change left the count at 0 or more.
// (2) Cursors loaded by id, name or kind are shared and never destroyed; only a
//     CreatedCursor destroys the cursor it made, and never while it is shown.

// The engine's numbers for the standard cursors.
enum class CursorKind : int32_t { kArrow = 0, kCross = 1, kIBeam = 2, kWait = 3, kAppStarting = 4 };

class Cursor {
public:
    Cursor() = default;
    // Loaded from the program's resources or the standard set; none is set.
    explicit Cursor(const char* name);
    explicit Cursor(int32_t id);
    explicit Cursor(CursorKind kind);
    Cursor(uintptr_t handle, int32_t tag) : fTag(tag), fHandle(handle) {}
    Cursor(const Cursor& other) = default;
    Cursor& operator=(const Cursor& other) = default;
    virtual ~Cursor() = default;

    // Load and, when that gave a cursor, set it.
    Cursor& SetFromResource(int32_t id);
    Cursor& SetFromName(const char* name);
    // False when the kind has no cursor; the handle is then null.
    bool SetSystemCursor(int32_t kind);

    // Load only; true when a cursor was obtained. A failed load leaves no handle.
    bool LoadResource(int32_t id);
    bool LoadNamed(const char* name);
    bool LoadSystem(int32_t kind);

    // Stores both; true when the handle is not null. AssignAndShow also sets it.
    bool Assign(uintptr_t handle, int32_t tag);
    bool AssignAndShow(uintptr_t handle, int32_t tag);

    // Makes this cursor the current one; false, doing nothing, when there is none.
    bool Show() const;
    bool IsSet() const { return fHandle != 0; }
    // The cursor shown now, with tag 0.
    static Cursor Current();
    void Clear() {
        fTag = 0;
        fHandle = 0;
    }

    uintptr_t Handle() const { return fHandle; }
    int32_t Tag() const { return fTag; }

    // Cursors are the same when their handles are.
    bool operator==(const Cursor& other) const { return fHandle == other.fHandle; }

protected:
    int32_t fTag = 0;
    uintptr_t fHandle = 0;
};

// A cursor made from an AND and an XOR plane, square, as wide as the system's
// cursors; the object owns it.
class CreatedCursor : public Cursor {
public:
    // Holds nothing when either plane is null. The hot spot is clamped into the
    // cursor. Each plane is size rows of whole 16-bit words.
    CreatedCursor(const Point& hotSpot, const uint8_t* andPlane, const uint8_t* xorPlane);
    // When the cursor is shown, the arrow replaces it before it is destroyed.
    ~CreatedCursor() override;
    CreatedCursor(const CreatedCursor&) = delete;
    CreatedCursor& operator=(const CreatedCursor&) = delete;

    uintptr_t CreatedHandle() const { return fCreated; }

private:
    uintptr_t fCreated = 0;
};

// The pointer in screen coordinates, and in the main window's client coordinates.
Point CursorScreenPosition();
Point CursorPosition();
bool SetCursorPosition(const Point& clientPoint);
bool SetCursorScreenPosition(const Point& screenPoint);

// Clipping in screen coordinates.
void ClipCursorTo(const Rect& rect);
// To the window's whole rectangle, frame included.
void ClipCursorToWindow(const Window& window);
void ReleaseCursorClip();
void GetCursorClip(Rect& rect);

// Forces the system display count to the visible or the hidden side, however
// many shows and hides other code made; nothing when show equals the flag.
void ShowMouseCursor(bool show);
// One show or hide; true when the cursor is now visible (show) or hidden (hide).
bool ShowCursorOnce();
bool HideCursorOnce();
bool CursorShown();
