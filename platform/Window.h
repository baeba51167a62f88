#pragma once

// Windows and window classes: one engine object per system window, with a
// virtual handler per message.
// (1) Classes are registered with the default procedure; after creation each
//     engine window is subclassed by one engine procedure, which finds the
//     object of the handle in the window registry and hands it the message. So
//     the creation messages reach the class procedure, not the object.
// (2) A handler that the object does not replace rebuilds the message and
//     passes it to the procedure that was in place before subclassing.
// (3) The destroy message never reaches the object's WindowProc: the engine
//     procedure puts the previous procedure back, drops the registry entry and
//     clears the object's handle.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Rect.h"
#include "core/String.h"
#include "host/WindowSystem.h"

namespace kestro::host {
class GraphicsPort;
}

using HWND = kestro::host::WindowHandle;
using WNDPROC = kestro::host::WindowProcedure;

// The window system the window objects talk to; the application installs the
// one of its host. Returns the previous one.
kestro::host::WindowSystem* UseWindowSystem(kestro::host::WindowSystem* system);
kestro::host::WindowSystem* WindowSystemInUse();

// The handle of the system's own application icon, which classes fall back on.
constexpr uintptr_t kSystemApplicationIcon = 32512;
// The stock white brush, the default class background.
constexpr uintptr_t kWhiteBrush = 0x0001;

// One message on its way to a window's handlers.
class WindowMessage {
public:
    WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : fMessage(message), fWParam(wParam), fLParam(lParam) {}
    virtual ~WindowMessage() = default;

    uint32_t fMessage;
    uintptr_t fWParam;
    intptr_t fLParam;
    intptr_t fResult = 0;
};

// What a window class is registered with.
class WindowClassParams {
public:
    // Everything zero and both names "".
    WindowClassParams();
    // The defaults for a class of this name.
    explicit WindowClassParams(const SafeString& className);
    WindowClassParams(const WindowClassParams& other) = default;
    WindowClassParams& operator=(const WindowClassParams& other) = default;
    virtual ~WindowClassParams() = default;

    void SetStyle(uint32_t style) { fClass.style = style; }
    void SetIcon(uintptr_t icon) { fClass.icon = icon; }
    void SetCursor(uintptr_t cursor) { fClass.cursor = cursor; }
    void SetBackground(uintptr_t brush) { fClass.background = brush; }
    void SetMenuName(const String& name) { fMenuName = name; }
    void SetClassName(const SafeString& name) { fClassName = name; }

    // The record with its two names filled in from the strings.
    kestro::host::WindowClassInfo Record() const;
    void FromRecord(const kestro::host::WindowClassInfo& info);

    kestro::host::WindowClassInfo fClass;
    String fMenuName;
    SafeString fClassName;
};

// The main window's class: the program's icon and cursor, or the system's.
class AppWindowClass : public WindowClassParams {
public:
    explicit AppWindowClass(const SafeString& className);
};

class Window;

// What a window is created with.
class WindowSpec {
public:
    WindowSpec();
    WindowSpec(const WindowSpec& other) = default;
    WindowSpec& operator=(const WindowSpec& other) = default;
    virtual ~WindowSpec() = default;

    void SetStyle(int32_t style) { fStyle = style; }

    String fTitle;
    int32_t fStyle = 0;
    int32_t fExStyle = 0;
    Rect fFrame{0, 0, 480, 360};
    Window* fParent = nullptr;
    uintptr_t fMenu = 0;
    uintptr_t fCreateParam = 0;
};

// The main window's creation: the application's name as title, an overlapped
// window with caption, system menu, sizing border and both boxes.
class MainWindowSpec : public WindowSpec {
public:
    static constexpr int32_t kMainStyle = 0x00CF0000;
    MainWindowSpec();
};

class Window {
public:
    Window();
    // Wraps an existing window; it is neither registered nor subclassed until Attach.
    Window(HWND handle, bool owns);
    // Creates a new system window like other's.
    explicit Window(const Window& other);
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    // Slot 1: cracks the message into one of the handlers below.
    virtual void WindowProc(HWND window, WindowMessage& message);

    virtual void OnActivate(HWND window, uint32_t state, HWND other, bool minimised);
    virtual void OnClose(HWND window);
    virtual void OnCommand(HWND window, uint32_t id, HWND control, uint32_t notifyCode);
    virtual void OnEnable(HWND window, bool enable);
    virtual void OnGetMinMaxInfo(HWND window, intptr_t info);
    virtual void OnSetFocus(HWND window, HWND losing);
    virtual void OnKey(HWND window, uint32_t key, bool down, uint32_t repeat, uint32_t flags);
    virtual void OnSysKey(HWND window, uint32_t key, bool down, uint32_t repeat, uint32_t flags);
    virtual void OnChar(HWND window, uint32_t ch, uint32_t repeat);
    virtual void OnImeChar(HWND window, uint32_t ch, uint32_t repeat);
    virtual void OnDeadChar(HWND window, uint32_t ch, uint32_t repeat);
    virtual void OnKillFocus(HWND window, HWND receiving);
    virtual void OnInitMenu(HWND window, uintptr_t menu);
    virtual void OnMenuSelect(HWND window, uintptr_t menu, uint32_t item, uintptr_t submenu, int32_t flags);
    virtual void OnMouseMove(HWND window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnLButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys);
    virtual void OnLButtonUp(HWND window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnRButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys);
    virtual void OnRButtonUp(HWND window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnMButtonDown(HWND window, bool isDouble, int32_t x, int32_t y, uint32_t keys);
    virtual void OnMButtonUp(HWND window, int32_t x, int32_t y, uint32_t keys);
    virtual void OnMove(HWND window, int32_t x, int32_t y);
    virtual void OnPaint(HWND window);
    virtual int32_t OnQueryEndSession(HWND window);
    virtual int32_t OnQueryOpen(HWND window);
    virtual void OnHScroll(HWND window, HWND bar, uint32_t code, int32_t position);
    virtual void OnVScroll(HWND window, HWND bar, uint32_t code, int32_t position);
    virtual void OnSize(HWND window, uint32_t type, int32_t width, int32_t height);
    virtual void OnTimer(HWND window, uint32_t id);
    virtual void OnDropFiles(HWND window, uintptr_t drop);
    virtual void GetClassParams(const SafeString& className, WindowClassParams& params);
    virtual void GetCreateParams(WindowSpec& spec);

    // --- Life ---
    void Attach(HWND handle);
    int Create(const WindowSpec& spec);
    int CreateDefault();
    int CreateLike(const Window& other);
    int RegisterClass(const SafeString& name);
    int RegisterClassParams(const WindowClassParams& params);
    void Destroy();
    void Reset();
    int ReadClassParams(WindowClassParams& params) const;
    bool ReadCreateParams(WindowSpec& spec) const;
    bool HasClass() const { return !fClassName.IsEmpty(); }
    const SafeString& ClassName() const { return fClassName; }
    HWND Handle() const { return fHandle; }
    WNDPROC PreviousProcedure() const { return fPrevious; }

    // The window's drawing port, made on first use; null without a window.
    // It draws straight into the display's frame at the window's client area
    // (into pixels of its own when there is no display), and follows the
    // window when it moves or changes size.
    kestro::host::GraphicsPort* GetPort();
    // Shows what was drawn into area (client coordinates) of the port.
    void ShowDrawn(const Rect& area);

    // --- Registry lookups ---
    static Window* FromHandle(HWND handle);
    static Window* CaptureWindow();
    Window* SetCapture();
    Window* ParentWindow() const;

    // --- Thin operations: nothing, 0 or null without a handle ---
    uintptr_t GetProp(const String& name) const;
    bool SetProp(const String& name, uintptr_t value);
    uintptr_t RemoveProp(const String& name);
    Rect WindowRect() const;
    Rect ClientRect() const;
    Size ClientSize() const;
    bool MoveTo(const Rect& frame, bool repaint);
    bool GetUpdateRect(Rect& rect, bool erase) const;
    void InvalidateAll(bool erase);
    void InvalidateRect(const Rect& rect, bool erase);
    void ValidateAll();
    void ValidateRect(const Rect& rect);
    void SetFocus();
    bool PlaceBehind(const Window* other);
    bool SendToBottom();
    bool BringToTop();
    static bool BringToTop(HWND handle);
    bool ShowOwnedPopups(bool show);
    bool Update();
    bool Flash(bool invert);
    bool ClientToScreen(Point& point) const;
    // Passes even a null handle to the system.
    bool ScreenToClient(Point& point) const;
    bool SetMenu(uintptr_t menu);
    uintptr_t GetMenu() const;
    bool DrawMenuBar();
    bool Show(int32_t command);
    bool Maximize();
    bool Minimize();
    bool RestoreFromIcon();
    bool IsIconic() const;
    bool IsZoomed() const;
    bool IsEnabled() const;
    bool Enable(bool enable);
    bool IsVisible() const;
    bool SetTitle(const String& title);
    int32_t TitleLength() const;
    void GetTitle(String& title) const;
    int32_t Style() const;
    int32_t SetStyle(int32_t style);
    int32_t ExStyle() const;
    int32_t SetExStyle(int32_t style);
    intptr_t UserData() const;
    HWND ParentHandle() const;
    int32_t SetStyleAndRefresh(int32_t style);
    // Centres this window over other, or over the screen when other has no
    // window, kept on the screen; false when it was there already.
    bool CenterOver(const Window& other);
    void AcceptDroppedFiles(bool accept);
    // These four pass even a null handle to the system.
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void SetRedraw(bool redraw);
    bool Close();
    intptr_t CallPrevious(HWND window, const WindowMessage& message);

    friend bool operator==(const Window& a, const Window& b) { return a.fHandle == b.fHandle; }
    friend bool operator!=(const Window& a, const Window& b) { return a.fHandle != b.fHandle; }

    // The engine procedure that every engine window is subclassed with.
    static intptr_t EngineProcedure(kestro::host::WindowSystem& system, HWND window, uint32_t message,
                                    uintptr_t wParam, intptr_t lParam);

protected:
    // Sends the message to the previous procedure (the default of every handler).
    void PassOn(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    HWND fHandle = 0;
    bool fOwnsWindow = true;
    SafeString fClassName;
    std::unique_ptr<kestro::host::GraphicsPort> fPort;
    WNDPROC fPrevious = nullptr;

private:
    void Subclass(HWND handle);
    void DropHandle();
};

// Whether a class of this name exists in the module or among the system's.
bool ClassExists(uintptr_t module, const String& name);

// The application's main window: a close ends the program, commands reach
// numbered handlers and the arrow keys move the mouse cursor.
class MainWindowBase : public Window {
public:
    MainWindowBase() = default;

    void OnActivate(HWND window, uint32_t state, HWND other, bool minimised) override;
    void OnClose(HWND window) override;
    void OnCommand(HWND window, uint32_t id, HWND control, uint32_t notifyCode) override;
    void OnKey(HWND window, uint32_t key, bool down, uint32_t repeat, uint32_t flags) override;
    void OnInitMenu(HWND window, uintptr_t menu) override;
    void OnMenuSelect(HWND window, uintptr_t menu, uint32_t item, uintptr_t submenu, int32_t flags) override;
    void OnPaint(HWND window) override;
    int32_t OnQueryEndSession(HWND window) override;
    void GetClassParams(const SafeString& className, WindowClassParams& params) override;
    void GetCreateParams(WindowSpec& spec) override;

    // Command handlers 1 to 13, in slot order; empty here.
    virtual void OnCommand1(HWND) {}
    virtual void OnCommand2(HWND) {}
    virtual void OnCommand3(HWND) {}
    virtual void OnCommand4(HWND) {}
    virtual void OnCommand5(HWND) {}
    virtual void OnCommand6(HWND) {}
    virtual void OnCommand7(HWND) {}
    virtual void OnCommand8(HWND) {}
    virtual void OnCommand9(HWND) {}
    virtual void OnCommand10(HWND) {}
    virtual void OnCommand11(HWND) {}
    virtual void OnCommand12(HWND) {}
    virtual void OnCommand13(HWND) {}
    virtual void MoveCursorByKey(uint32_t key);

    int32_t KeyStep() const { return fKeyStep; }

protected:
    int32_t fKeyStep = 0;
};
