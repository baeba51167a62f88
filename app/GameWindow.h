#pragma once

// The game's main window: a pop-up over the whole screen whose paint copies
// the composed screen into the display's frame and shows it,
// and which turns the host's pointer and key input into
// events on the application's pending input, in game coordinates.
// The window's client area is the 640x480 frame: the display alone places
// the frame on the screen (Application::SetUpDisplayMode tells it where) and
// gives pointer positions back in the frame's coordinates, so no point here
// is moved by the screen origin.
// (1) A move is a drag when the message says the left button is down: after a
//     release outside the window no move is taken for a drag.
// (2) A move to the position of the last reported one reports nothing.
// (3) A right press acts as a double click.
// (4) While the window lives, the element groups' pointer source is its last
//     reported pointer in game coordinates: the drawn pointer's stage follows
//     that point, offset by its hot spot, in every frame the screen composes.

#include "core/Rect.h"
#include "host/Display.h"
#include "platform/Window.h"

class Application;

// The game window's class: the main window's, with no cursor of its own (the
// game draws its pointer), the program's "APPICON" or else the system's
// application icon, byte-aligned with its own device context and double
// clicks reported, and the window-frame colour behind it.
class GameWindowClassParams : public AppWindowClass {
public:
    static constexpr uint32_t kStyle = 0x2028;
    static constexpr uintptr_t kBackground = 7;

    explicit GameWindowClassParams(const SafeString& className);
};

class GameWindow : public MainWindowBase {
public:
    GameWindow(Application& application, kestro::host::Display& display);
    ~GameWindow() override;

    void OnKey(HWND window, uint32_t key, bool down, uint32_t repeat, uint32_t flags) override;
    void OnSysKey(HWND window, uint32_t key, bool down, uint32_t repeat, uint32_t flags) override;
    void OnChar(HWND window, uint32_t ch, uint32_t repeat) override;
    void OnImeChar(HWND window, uint32_t ch, uint32_t repeat) override;
    void OnMouseMove(HWND window, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonUp(HWND window, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys) override;
    void OnPaint(HWND window) override;
    int32_t OnQueryEndSession(HWND) override { return 1; }
    void GetClassParams(const SafeString& className, WindowClassParams& params) override;

private:
    Application& fApplication;
    kestro::host::Display& fDisplay;
    Point fLastPointer;
};
