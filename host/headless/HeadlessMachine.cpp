/*
 * Answers questions about cursors, keys, mouse, screen and system from plain fields, so a test can
 * set the state first and read back what was asked for. Setters such as SetScreen and AddDrive
 * fill the fields; the control overrides read them, count calls or append to lists. Pointer moves
 * are held inside ClipRect, which is the whole screen until ClipPointer narrows it. Until
 * OpenDisplay succeeds, SetCooperation, SetDisplayMode and CreatePrimarySurface fail.
 */
#include "host/headless/HeadlessMachine.h"

#include <algorithm>
#include <cctype>

#include "host/HostEvent.h"
#include "host/KeyboardLayout.h"
#include "host/ModuleCursor.h"
#include "host/headless/ScriptedEventSource.h"

namespace kestro::host {
namespace {

// Drive roots name the same drive whatever the case of their letters, with or
// without the backslash after the colon.
std::string DriveKey(std::string_view root) {
    // What follows the colon is dropped, so "c:", "C:\" and "c:\temp" all give "C:"; a root
    // without a colon in second place is kept whole.
    if (root.size() >= 2 && root[1] == ':') root = root.substr(0, 2);
    std::string key(root);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

// --- Cursors ---

const HeadlessMachine::CreatedCursor* HeadlessMachine::Created(CursorHandle cursor) const {
    auto it = fCreatedCursors.find(cursor);
    return it == fCreatedCursors.end() ? nullptr : &it->second;
}

CursorHandle HeadlessMachine::StandardCursor(int kind) {
    return kind >= 0 && kind <= 4 ? kStandardCursorBase + static_cast<CursorHandle>(kind) : 0;
}

const HeadlessMachine::CreatedCursor* HeadlessMachine::ModuleCursorShape(CursorHandle cursor) const {
    auto it = fModuleCursors.find(cursor);
    return it == fModuleCursors.end() ? nullptr : &it->second;
}

CursorHandle HeadlessMachine::ProgramCursor(const ResourceLibrary* module, uint16_t id) {
    const CursorHandle handle = kProgramCursorBase + id;
    // An id from AddProgramCursor is answered before the module is looked at, so it works with a
    // null module and gets no shape in fModuleCursors.
    if (fProgramCursors.count(id) != 0) return handle;
    if (module == nullptr) return 0;
    const std::optional<ModuleCursor> cursor = ReadModuleCursor(*module, id);
    if (!cursor) return 0;
    fModuleCursors[handle] = CreatedCursor{cursor->hotX, cursor->hotY, cursor->size};
    return handle;
}

CursorHandle HeadlessMachine::ProgramCursor(std::string_view name) {
    auto it = fNamedCursors.find(name);
    return it == fNamedCursors.end() ? 0 : kProgramCursorBase + it->second;
}

CursorHandle HeadlessMachine::CreateCursor(int32_t hotX, int32_t hotY, int32_t size, const uint8_t* andPlane,
                                           const uint8_t* xorPlane) {
    if (andPlane == nullptr || xorPlane == nullptr || size <= 0) return 0;
    // The counter only goes up, so a destroyed cursor's handle is not given to a later one.
    CursorHandle handle = fNextCreated++;
    fCreatedCursors[handle] = CreatedCursor{hotX, hotY, size};
    return handle;
}

void HeadlessMachine::DestroyCursor(CursorHandle cursor) { fCreatedCursors.erase(cursor); }

int32_t HeadlessMachine::ShowCursor(bool show) {
    ++fShowCursorCalls;
    fDisplayCount += show ? 1 : -1;
    return fDisplayCount;
}

void HeadlessMachine::PointerPosition(int32_t& x, int32_t& y) const {
    x = fPointerX;
    y = fPointerY;
}

bool HeadlessMachine::SetPointerPosition(int32_t x, int32_t y) {
    PixelRect limit = ClipRect();
    // Right and bottom are exclusive: on a 640-wide screen x 700 becomes 639. std::clamp needs a
    // low bound no higher than the high one, so the limit must not be empty.
    fPointerX = std::clamp(x, limit.left, limit.right - 1);
    fPointerY = std::clamp(y, limit.top, limit.bottom - 1);
    return true;
}

void HeadlessMachine::ClientOrigin(int32_t& x, int32_t& y) const {
    x = fOriginX;
    y = fOriginY;
}

void HeadlessMachine::ClipPointer(const PixelRect* rect) {
    fClipped = rect != nullptr && !rect->IsEmpty();
    // Only the part on the screen is kept: at a width of 640 a clip from 600 to 700 ends at 640. A
    // clip wholly off the screen is dropped by the next test.
    if (fClipped) fClip = rect->Intersect(PixelRect{0, 0, fWidth, fHeight});
    if (fClipped && fClip.IsEmpty()) fClipped = false;
    // Setting the position again pulls the pointer into the new clip; fClip and fClipped have to
    // be set first, as ClipRect reads both.
    if (fClipped) SetPointerPosition(fPointerX, fPointerY);
}

PixelRect HeadlessMachine::ClipRect() const { return fClipped ? fClip : PixelRect{0, 0, fWidth, fHeight}; }

// --- Keyboard ---

void HeadlessMachine::SetToggled(uint16_t virtualKey, bool on) {
    if (on) {
        fToggled.insert(virtualKey);
    } else {
        fToggled.erase(virtualKey);
    }
}

void HeadlessMachine::SetKeyDown(uint16_t virtualKey, bool down) {
    if (down) {
        fDown.insert(virtualKey);
    } else {
        fDown.erase(virtualKey);
    }
}

bool HeadlessMachine::IsToggled(uint16_t virtualKey) const { return fToggled.count(virtualKey) != 0; }

bool HeadlessMachine::IsKeyDown(uint16_t virtualKey) const { return fDown.count(virtualKey) != 0; }

void HeadlessMachine::QueueKey(uint16_t virtualKey, bool down) {
    // The key is recorded with or without an event script. fDown is not changed here; SetKeyDown
    // does that.
    fQueued.push_back({virtualKey, down});
    if (fEvents != nullptr) {
        HostEvent event;
        event.type = down ? HostEventType::KeyDown : HostEventType::KeyUp;
        event.virtualKey = virtualKey;
        fEvents->Push(event);
    }
}

uint8_t HeadlessMachine::CharOfKey(uint16_t virtualKey) const { return UsLayoutCharOfKey(virtualKey); }

int16_t HeadlessMachine::KeyOfChar(uint8_t character) const { return UsLayoutKeyOfChar(character); }

// --- Mouse ---

bool HeadlessMachine::SetDoubleClickTime(uint32_t milliseconds) {
    fDoubleClickTime = milliseconds == 0 ? 500 : milliseconds;
    return true;
}

bool HeadlessMachine::GetAcceleration(PointerAcceleration& values) const {
    if (!fAccelerationReadable) return false;
    values = fAcceleration;
    return true;
}

bool HeadlessMachine::SetAcceleration(const PointerAcceleration& values) {
    fAcceleration = values;
    return true;
}

// --- Screen ---

void HeadlessMachine::SetScreen(int32_t width, int32_t height, int32_t depth) {
    fWidth = width;
    fHeight = height;
    fDepth = depth;
}

int32_t HeadlessMachine::Depth() const {
    // The count changes in a const method, so fDepthReads is mutable; other methods here read
    // fDepth directly and leave the count alone.
    ++fDepthReads;
    return fDepth;
}

bool HeadlessMachine::OpenDisplay() {
    fDisplayOpen = fDisplayAvailable;
    return fDisplayOpen;
}

bool HeadlessMachine::SetCooperation(bool exclusive) {
    // Recorded before the outcome is known, so refused requests are in Cooperations() too.
    fCooperations.push_back(exclusive);
    return fDisplayOpen && fCooperationAllowed;
}

bool HeadlessMachine::SetDisplayMode(const DisplayMode& mode) {
    // fModes starts empty, so every mode is refused until SetDisplayModes lists it; refused modes
    // are not recorded.
    if (!fDisplayOpen || std::find(fModes.begin(), fModes.end(), mode) == fModes.end()) return false;
    fModesSet.push_back(mode);
    SetScreen(mode.width, mode.height, mode.depth);
    return true;
}

int32_t HeadlessMachine::CreatePrimarySurface() {
    if (!fDisplayOpen) return 0;
    ++fPrimarySurfaces;
    return fDepth;
}

// --- System ---

void HeadlessMachine::AddDrive(const std::string& root, DriveKind type, const DiskSpace& space) {
    // Adding the same drive again, say "c:" after "C:\", replaces its entry.
    fDrives[DriveKey(root)] = Drive{type, space};
}

SystemVersion HeadlessMachine::Version() const {
    ++fVersionReads;
    return fVersion;
}

bool HeadlessMachine::Space(std::string_view root, DiskSpace& space) const {
    auto it = fDrives.find(DriveKey(root));
    if (it == fDrives.end()) return false;
    space = it->second.space;
    return true;
}

DriveKind HeadlessMachine::TypeOfDrive(std::string_view root) const {
    auto it = fDrives.find(DriveKey(root));
    return it == fDrives.end() ? DriveKind::NoRoot : it->second.type;
}

}  // namespace kestro::host
