#include "host/sdl/SdlMachine.h"

#include <algorithm>
#include <string>

#include "host/CursorPlanes.h"
#include "host/HostEvent.h"
#include "host/KeyboardLayout.h"
#include "host/ModuleCursor.h"
#include "host/VirtualKeys.h"
#include "host/sdl/SdlDisplay.h"
#include "host/sdl/SdlEventSource.h"

namespace kestro::host {
namespace {

// Standard cursor k has the handle kStandardBase + k; made cursors count up
// from kCreatedBase.
constexpr CursorHandle kStandardBase = 0x100;
constexpr CursorHandle kCreatedBase = 0x10000;

constexpr SDL_SystemCursor kSystemCursors[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_CROSSHAIR,
                                               SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_WAIT,
                                               SDL_SYSTEM_CURSOR_WAITARROW};

}  // namespace

SdlMachine::SdlMachine(SdlDisplay& display, SdlEventSource& events, const FileSystem& files)
    : fDisplay(display), fEvents(events), fSystem(files), fNextCreated(kCreatedBase), fCurrent(kStandardBase) {}

SdlMachine::~SdlMachine() {
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [handle, cursor] : fCreated) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
    for (auto& [handle, cursor] : fShared) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
    for (auto& [kind, cursor] : fStandard) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
    if (fClipped) SDL_SetWindowMouseRect(fDisplay.Window(), nullptr);
}

// --- Cursors ---

SDL_Cursor* SdlMachine::CursorOf(CursorHandle handle) {
    auto created = fCreated.find(handle);
    if (created != fCreated.end()) return created->second;
    auto shared = fShared.find(handle);
    if (shared != fShared.end()) return shared->second;
    if (handle < kStandardBase || handle > kStandardBase + 4) return nullptr;
    const int kind = static_cast<int>(handle - kStandardBase);
    SDL_Cursor*& cursor = fStandard[kind];
    if (cursor == nullptr) cursor = SDL_CreateSystemCursor(kSystemCursors[kind]);
    return cursor;
}

CursorHandle SdlMachine::StandardCursor(int kind) {
    return kind >= 0 && kind <= 4 ? kStandardBase + static_cast<CursorHandle>(kind) : 0;
}

// Read once from the module and kept for the machine's life.
CursorHandle SdlMachine::ProgramCursor(const ResourceLibrary* module, uint16_t id) {
    auto known = fProgramIds.find(id);
    if (known != fProgramIds.end()) return known->second;
    if (module == nullptr) return 0;
    const std::optional<ModuleCursor> cursor = ReadModuleCursor(*module, id);
    if (!cursor) return 0;
    const CursorHandle handle = fNextCreated++;
    fShared[handle] = MakeCursor(cursor->Image());
    fProgramIds[id] = handle;
    return handle;
}

// Named cursors are not read on this machine: callers fall back to the
// standard cursors.
CursorHandle SdlMachine::ProgramCursor(std::string_view) { return 0; }

// A driver that shows no cursors makes none (null); the handle still stands
// for the cursor, so the program's choice of cursor does not hang on the driver.
SDL_Cursor* SdlMachine::MakeCursor(const CursorImage& image) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32,
        image.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

CursorHandle SdlMachine::CreateCursor(int32_t hotX, int32_t hotY, int32_t size, const uint8_t* andPlane,
                                      const uint8_t* xorPlane) {
    const CursorImage image = CursorFromPlanes(size, hotX, hotY, andPlane, xorPlane);
    if (image.pixels.empty()) return 0;
    const CursorHandle handle = fNextCreated++;
    fCreated[handle] = MakeCursor(image);
    return handle;
}

void SdlMachine::DestroyCursor(CursorHandle handle) {
    auto it = fCreated.find(handle);
    if (it == fCreated.end()) return;
    if (fCurrent == handle) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        fCurrent = 0;
    }
    if (it->second != nullptr) SDL_FreeCursor(it->second);
    fCreated.erase(it);
}

void SdlMachine::SetCursor(CursorHandle handle) {
    const bool known = fCreated.count(handle) != 0 || fShared.count(handle) != 0 ||
                       (handle >= kStandardBase && handle <= kStandardBase + 4);
    if (!known) return;
    SDL_Cursor* cursor = CursorOf(handle);
    if (cursor != nullptr) SDL_SetCursor(cursor);
    fCurrent = handle;
}

int32_t SdlMachine::ShowCursor(bool show) {
    fDisplayCount += show ? 1 : -1;
    fDisplay.ShowCursor(fDisplayCount >= 0);
    return fDisplayCount;
}

void SdlMachine::PointerPosition(int32_t& x, int32_t& y) const { fEvents.PointerPosition(x, y); }

bool SdlMachine::SetPointerPosition(int32_t x, int32_t y) {
    const PixelRect limit = ClipRect();
    x = std::clamp(x, limit.left, limit.right - 1);
    y = std::clamp(y, limit.top, limit.bottom - 1);
    int32_t windowX = 0;
    int32_t windowY = 0;
    fDisplay.FrameToWindow(x, y, windowX, windowY);
    SDL_WarpMouseInWindow(fDisplay.Window(), windowX, windowY);
    return true;
}

void SdlMachine::ClientOrigin(int32_t& x, int32_t& y) const {
    x = 0;
    y = 0;
}

void SdlMachine::ClipPointer(const PixelRect* rect) {
    const PixelRect frame{0, 0, kFrameWidth, kFrameHeight};
    fClipped = rect != nullptr && !rect->Intersect(frame).IsEmpty();
    if (!fClipped) {
        SDL_SetWindowMouseRect(fDisplay.Window(), nullptr);
        return;
    }
    fClip = rect->Intersect(frame);
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    fDisplay.FrameToWindow(fClip.left, fClip.top, left, top);
    fDisplay.FrameToWindow(fClip.right - 1, fClip.bottom - 1, right, bottom);
    const SDL_Rect area{left, top, std::max(right - left + 1, 1), std::max(bottom - top + 1, 1)};
    SDL_SetWindowMouseRect(fDisplay.Window(), &area);
}

PixelRect SdlMachine::ClipRect() const { return fClipped ? fClip : PixelRect{0, 0, kFrameWidth, kFrameHeight}; }

// --- Keyboard ---

bool SdlMachine::IsToggled(uint16_t virtualKey) const {
    const SDL_Keymod mods = SDL_GetModState();
    switch (virtualKey) {
        case vk::kCapital: return (mods & KMOD_CAPS) != 0;
        case vk::kNumLock: return (mods & KMOD_NUM) != 0;
        case vk::kScroll: return (mods & KMOD_SCROLL) != 0;
        default: return false;
    }
}

bool SdlMachine::IsKeyDown(uint16_t virtualKey) const { return fEvents.IsKeyDown(virtualKey); }

void SdlMachine::QueueKey(uint16_t virtualKey, bool down) {
    HostEvent event;
    event.type = down ? HostEventType::KeyDown : HostEventType::KeyUp;
    event.virtualKey = virtualKey;
    event.timeMs = SDL_GetTicks();
    fEvents.Queue(event);
}

uint8_t SdlMachine::CharOfKey(uint16_t virtualKey) const { return UsLayoutCharOfKey(virtualKey); }

int16_t SdlMachine::KeyOfChar(uint8_t character) const { return UsLayoutKeyOfChar(character); }

// --- Mouse ---

bool SdlMachine::SetDoubleClickTime(uint32_t milliseconds) {
    fDoubleClickTime = milliseconds == 0 ? 500 : milliseconds;
    return SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, std::to_string(fDoubleClickTime).c_str()) == SDL_TRUE;
}

bool SdlMachine::GetAcceleration(PointerAcceleration& values) const {
    values = fAcceleration;
    return true;
}

bool SdlMachine::SetAcceleration(const PointerAcceleration& values) {
    fAcceleration = values;
    return true;
}

// --- Screen ---

// The desktop as it is; the frame's size in a window or when the desktop
// cannot be read.
DisplayMode SdlMachine::Desktop() const {
    DisplayMode desktop{kFrameWidth, kFrameHeight, 0};
    if (fDisplay.IsWindowed()) return desktop;
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(fDisplay.Window());
    if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        desktop.width = mode.w;
        desktop.height = mode.h;
    }
    return desktop;
}

// The screen the game sees: the frame's size once the game took a mode of
// that size, else the desktop.
int32_t SdlMachine::Width() const { return fFrameSized ? kFrameWidth : Desktop().width; }

int32_t SdlMachine::Height() const { return fFrameSized ? kFrameHeight : Desktop().height; }

int32_t SdlMachine::Depth() const {
    if (fModeDepth != 0) return fModeDepth;
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(fDisplay.Window());
    if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return 32;
    // A pixel's depth is the room it takes: true colour kept in 32-bit words
    // (24 bits of colour) is a 32-bit display, as 15-bit colour is a 16-bit one.
    const int bits = 8 * static_cast<int>(SDL_BYTESPERPIXEL(mode.format));
    return bits > 0 ? bits : 32;
}

bool SdlMachine::OpenDisplay() {
    fDisplayOpen = true;
    return true;
}

void SdlMachine::CloseDisplay() {
    fDisplayOpen = false;
    fModeDepth = 0;
    fFrameSized = false;
}

// The desktop's resolution is never changed: the display shows the game's
// screen over the whole of it, whatever the game asks for.
bool SdlMachine::SetCooperation(bool) { return fDisplayOpen; }

// The frame's size, and the desktop's own, at every depth the frame can be
// shown at.
std::vector<DisplayMode> SdlMachine::DisplayModes() const {
    std::vector<DisplayMode> modes;
    const DisplayMode desktop = Desktop();
    for (int32_t depth : kFrameDepths) {
        modes.push_back(DisplayMode{kFrameWidth, kFrameHeight, depth});
        if (desktop.width != kFrameWidth || desktop.height != kFrameHeight) {
            modes.push_back(DisplayMode{desktop.width, desktop.height, depth});
        }
    }
    return modes;
}

// A mode of the frame's size makes the game's screen the frame's size, shown
// scaled over the desktop; the desktop's own size leaves it as it is. The
// depth is recorded and answered from then on: frames are converted when
// shown.
bool SdlMachine::SetDisplayMode(const DisplayMode& mode) {
    if (!fDisplayOpen) return false;
    const std::vector<DisplayMode> modes = DisplayModes();
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return false;
    fModeDepth = mode.depth;
    fFrameSized = mode.width == kFrameWidth && mode.height == kFrameHeight;
    return true;
}

int32_t SdlMachine::CreatePrimarySurface() { return fDisplayOpen ? Depth() : 0; }

}  // namespace kestro::host
