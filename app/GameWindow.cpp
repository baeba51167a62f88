// The game window's input and paint.
#include "app/GameWindow.h"

#include "app/Application.h"
#include "host/HostEvent.h"
#include "media/ElementGroup.h"
#include "screens/ScreenEvent.h"

GameWindowClassParams::GameWindowClassParams(const SafeString& className) : AppWindowClass(className) {
    // The icon is the main window's: "APPICON" when the program has one.
    fClass.cursor = 0;
    fClass.style = kStyle;
    fClass.background = kBackground;
}

void GameWindow::GetClassParams(const SafeString& className, WindowClassParams& params) {
    params = GameWindowClassParams(className);
}

GameWindow::GameWindow(Application& application, kestro::host::Display& display)
    : fApplication(application), fDisplay(display) {
    // The source captures this window and reads fLastPointer at each call, so a caller gets the
    // position of the last reported move, not one fixed here.
    SetPointerSource([this] { return fLastPointer; });
}

// The installed source holds a pointer to this window; an empty one replaces it before
// fLastPointer goes.
GameWindow::~GameWindow() { SetPointerSource(PointerSource()); }

void GameWindow::OnKey(HWND, uint32_t key, bool down, uint32_t, uint32_t) {
    // Releases are dropped. A key travels as the first argument with character 0, the opposite of
    // OnChar.
    if (down) fApplication.HandleKey(static_cast<int32_t>(key), 0);
}

void GameWindow::OnSysKey(HWND, uint32_t key, bool down, uint32_t, uint32_t) {
    if (down) fApplication.HandleShortcut(static_cast<int32_t>(key));
}

// Key 0 tells HandleKey that the second argument is a typed character, which it queues without
// looking at its key table.
void GameWindow::OnChar(HWND, uint32_t ch, uint32_t) { fApplication.HandleKey(0, static_cast<int32_t>(ch)); }

void GameWindow::OnImeChar(HWND, uint32_t ch, uint32_t) { fApplication.HandleKey(0, static_cast<int32_t>(ch)); }

void GameWindow::OnMouseMove(HWND, int32_t x, int32_t y, uint32_t keys) {
    const Point point = Point(x, y);
    if (point == fLastPointer) return;
    if ((keys & kestro::host::kModLeftButton) != 0) {
        fApplication.QueueInput(new DragEvent(point, fLastPointer));
    } else {
        fApplication.QueueInput(new MouseMoveEvent(nullptr, point, fLastPointer));
    }
    // This comes after the event is built, because both kinds of move carry the previous position
    // too. Presses and releases leave it alone, so only moves shift the pointer source.
    fLastPointer = point;
}

void GameWindow::OnLButtonDown(HWND, bool, int32_t x, int32_t y, uint32_t) {
    fApplication.QueueInput(new MouseDownEvent(nullptr, Point(x, y)));
}

void GameWindow::OnLButtonUp(HWND, int32_t x, int32_t y, uint32_t) {
    fApplication.QueueInput(new MouseUpEvent(nullptr, Point(x, y)));
}

void GameWindow::OnRButtonDown(HWND, bool, int32_t x, int32_t y, uint32_t) {
    fApplication.QueueInput(new DoubleClickEvent(nullptr, Point(x, y)));
}

void GameWindow::OnPaint(HWND window) {
    // The repaint has to come before Present, which shows whatever the frame holds at that moment.
    fApplication.Repaint(ClientRect());
    fDisplay.Present(fDisplay.GetFrame().Bounds());
    MainWindowBase::OnPaint(window);
}
