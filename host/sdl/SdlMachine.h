#pragma once

#include <SDL.h>

#include <map>

#include "host/Display.h"
#include "host/Machine.h"
#include "host/PosixSystemControl.h"

namespace kestro::host {

class SdlDisplay;
class SdlEventSource;

// The machine of the real program. The screen the program sees is its own
// frame: positions are frame coordinates, the client area starts at the
// screen's origin, and display modes are the frame's size at the depths the
// frame can be shown at, scaled to the real display in full screen. Pointer
// speed and the double-click time are the program's own: the desktop's settings
// are never changed.
class SdlMachine : public Machine, private CursorControl, private KeyboardControl, private MouseControl,
                   private ScreenControl {
public:
    SdlMachine(SdlDisplay& display, SdlEventSource& events, const FileSystem& files);
    ~SdlMachine() override;
    SdlMachine(const SdlMachine&) = delete;
    SdlMachine& operator=(const SdlMachine&) = delete;

    CursorControl& Cursors() override { return *this; }
    KeyboardControl& Keyboard() override { return *this; }
    MouseControl& Mouse() override { return *this; }
    ScreenControl& Screen() override { return *this; }
    SystemControl& System() override { return fSystem; }

private:
    // CursorControl
    CursorHandle StandardCursor(int kind) override;
    CursorHandle ProgramCursor(const ResourceLibrary* module, uint16_t id) override;
    CursorHandle ProgramCursor(std::string_view name) override;
    CursorHandle CreateCursor(int32_t hotX, int32_t hotY, int32_t size, const uint8_t* andPlane,
                              const uint8_t* xorPlane) override;
    void DestroyCursor(CursorHandle cursor) override;
    void SetCursor(CursorHandle cursor) override;
    CursorHandle CurrentCursor() const override { return fCurrent; }
    int32_t ShowCursor(bool show) override;
    void PointerPosition(int32_t& x, int32_t& y) const override;
    bool SetPointerPosition(int32_t x, int32_t y) override;
    void ClientOrigin(int32_t& x, int32_t& y) const override;
    void ClipPointer(const PixelRect* rect) override;
    PixelRect ClipRect() const override;

    // KeyboardControl
    bool IsToggled(uint16_t virtualKey) const override;
    bool IsKeyDown(uint16_t virtualKey) const override;
    void QueueKey(uint16_t virtualKey, bool down) override;
    uint8_t CharOfKey(uint16_t virtualKey) const override;
    int16_t KeyOfChar(uint8_t character) const override;

    // MouseControl
    int32_t ButtonCount() const override { return 3; }
    bool MousePresent() const override { return true; }
    uint32_t DoubleClickTime() const override { return fDoubleClickTime; }
    bool SetDoubleClickTime(uint32_t milliseconds) override;
    bool GetAcceleration(PointerAcceleration& values) const override;
    bool SetAcceleration(const PointerAcceleration& values) override;

    // ScreenControl
    int32_t Width() const override;
    int32_t Height() const override;
    int32_t Depth() const override;
    int32_t MenuHeight() const override { return 19; }
    int32_t CursorSize() const override { return 32; }
    bool IsPaletteDevice() const override { return Depth() <= 8; }
    bool OpenDisplay() override;
    void CloseDisplay() override;
    bool SetCooperation(bool exclusive) override;
    std::vector<DisplayMode> DisplayModes() const override;
    bool SetDisplayMode(const DisplayMode& mode) override;
    int32_t CreatePrimarySurface() override;

    SDL_Cursor* CursorOf(CursorHandle handle);
    static SDL_Cursor* MakeCursor(const CursorImage& image);
    // The desktop's size (depth 0); the frame's in a window.
    DisplayMode Desktop() const;

    SdlDisplay& fDisplay;
    SdlEventSource& fEvents;
    PosixSystemControl fSystem;

    std::map<int, SDL_Cursor*> fStandard;
    std::map<CursorHandle, SDL_Cursor*> fCreated;
    // The program module's cursors, by handle and by resource id; never destroyed.
    std::map<CursorHandle, SDL_Cursor*> fShared;
    std::map<uint16_t, CursorHandle> fProgramIds;
    CursorHandle fNextCreated;
    CursorHandle fCurrent;
    int32_t fDisplayCount = 0;
    bool fClipped = false;
    PixelRect fClip;

    uint32_t fDoubleClickTime = 500;
    PointerAcceleration fAcceleration{6, 10, 1};

    bool fDisplayOpen = false;
    int32_t fModeDepth = 0;  // 0 until the program sets a mode: the desktop's depth
    bool fFrameSized = false;  // the program took a mode of the frame's size
};

}  // namespace kestro::host
