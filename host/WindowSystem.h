#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/PixelRect.h"
#include "host/WindowMessages.h"

namespace kestro::host {

class Clock;
class Display;
class EventSource;
struct HostEvent;
class WindowSystem;

// Windows as the engine's window code expects the system to keep them: numbered
// handles, classes registered by name, a per-window procedure that can be
// replaced (subclassing), and one message queue fed from the host's events.
// (1) A handle is never reused while the system lives, so a stale handle finds
//     nothing rather than another window.
// (2) The queue hands out posted messages first, then input in the order the
//     host delivered it, then a paint for a window with an update area, and the
//     quit message only when nothing else waits, as the system queue does.
// (3) Only the first top-level window stands for the host's window: its title
//     is the caption, and host input, close requests and drops go to it (or to
//     the window holding the focus or the capture).
using WindowHandle = uintptr_t;  // 0 is no window
using WindowProcedure = intptr_t (*)(WindowSystem& system, WindowHandle window, uint32_t message,
                                     uintptr_t wParam, intptr_t lParam);

struct WindowClassInfo {
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    int32_t classExtra = 0;
    int32_t windowExtra = 0;
    uintptr_t module = 0;
    uintptr_t icon = 0;
    uintptr_t cursor = 0;
    uintptr_t background = 0;
    std::string menuName;
    std::string className;
};

struct QueuedMessage {
    WindowHandle window = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t timeMs = 0;
};

struct WindowCreation {
    uint32_t exStyle = 0;
    std::string className;
    std::string title;
    uint32_t style = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    WindowHandle parent = 0;
    uintptr_t menu = 0;
    uintptr_t module = 0;
    uintptr_t param = 0;
};

class WindowSystem {
public:
    // display may be null: titles then go nowhere.
    WindowSystem(EventSource& events, const Clock& clock, Display* display);
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The default procedure: a close request destroys the window, the two
    // session queries answer 1, a paint validates; everything else answers 0.
    static intptr_t DefaultProcedure(WindowSystem& system, WindowHandle window, uint32_t message,
                                     uintptr_t wParam, intptr_t lParam);

    // --- Classes. A class is found by name in its module or among the system's
    // own classes (module 0); names match without regard to ASCII case. ---
    // A non-zero atom, or 0 when the name is empty, taken in that module or
    // the procedure is missing.
    uint16_t RegisterClass(const WindowClassInfo& info);
    bool GetClassInfo(uintptr_t module, std::string_view name, WindowClassInfo* info) const;
    bool UnregisterClass(std::string_view name, uintptr_t module);

    // --- Windows ---
    // Sends the creation message to the class procedure; 0 when the class is
    // unknown or the procedure answers -1.
    WindowHandle CreateWindowEx(const WindowCreation& creation);
    // Sends the destroy message to the window's procedure, then to its children's
    // first; false for a handle that is not a window.
    bool DestroyWindow(WindowHandle window);
    bool IsWindow(WindowHandle window) const;
    std::string GetClassName(WindowHandle window) const;
    std::optional<WindowClassInfo> ClassOf(WindowHandle window) const;

    intptr_t GetWindowWord(WindowHandle window, WindowWord which) const;
    // The previous value; 0 for a handle that is not a window.
    intptr_t SetWindowWord(WindowHandle window, WindowWord which, intptr_t value);

    bool SetTitle(WindowHandle window, std::string_view title);
    std::string Title(WindowHandle window) const;
    PixelRect WindowRect(WindowHandle window) const;  // screen coordinates
    PixelRect ClientRect(WindowHandle window) const;  // origin 0, 0
    // Sends the move and size messages when they changed.
    bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                    bool repaint);
    // True when the window was visible before.
    bool ShowWindow(WindowHandle window, int32_t command);
    bool IsVisible(WindowHandle window) const;
    bool IsIconic(WindowHandle window) const;
    bool IsZoomed(WindowHandle window) const;
    bool EnableWindow(WindowHandle window, bool enable);  // true when it was disabled
    bool IsEnabled(WindowHandle window) const;
    WindowHandle SetFocus(WindowHandle window);  // the window that had it
    WindowHandle Focus() const { return fFocus; }
    WindowHandle SetCapture(WindowHandle window);
    WindowHandle Capture() const { return fCapture; }
    void ReleaseCapture() { fCapture = 0; }

    // Z-order, top first, among all windows.
    bool PlaceAfter(WindowHandle window, WindowHandle after);  // 0: to the top
    bool SendToBottom(WindowHandle window);
    bool BringToTop(WindowHandle window) { return PlaceAfter(window, 0); }
    std::vector<WindowHandle> ZOrder() const { return fZOrder; }

    // A child's frame is in its parent's client coordinates; a client area
    // starts at its window's top-left corner.
    bool ClientToScreen(WindowHandle window, int32_t& x, int32_t& y) const;
    bool ScreenToClient(WindowHandle window, int32_t& x, int32_t& y) const;

    uintptr_t GetMenu(WindowHandle window) const;
    bool SetMenu(WindowHandle window, uintptr_t menu);
    // Sends a paint at once when the window has an area to paint.
    bool UpdateWindow(WindowHandle window);

    uintptr_t GetProp(WindowHandle window, std::string_view name) const;
    bool SetProp(WindowHandle window, std::string_view name, uintptr_t value);
    uintptr_t RemoveProp(WindowHandle window, std::string_view name);

    // The update area is kept as one bounding rectangle; null means all.
    bool InvalidateRect(WindowHandle window, const PixelRect* rect);
    bool ValidateRect(WindowHandle window, const PixelRect* rect);
    // False, with an empty rectangle, when nothing needs painting.
    bool GetUpdateRect(WindowHandle window, PixelRect* rect) const;

    void DragAcceptFiles(WindowHandle window, bool accept);
    bool AcceptsFiles(WindowHandle window) const;
    // Files of a drop handle: the count for index 0xFFFFFFFF, else the path's
    // length with the path in *path; 0 for an unknown handle or index.
    uint32_t DragQueryFile(uintptr_t drop, uint32_t index, std::string* path) const;
    void DragFinish(uintptr_t drop);

    // --- Messages ---
    intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t CallWindowProc(WindowProcedure procedure, WindowHandle window, uint32_t message,
                            uintptr_t wParam, intptr_t lParam);
    // Window 0 posts to the thread's queue; false for another handle that is
    // not a window.
    bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void PostQuitMessage(int32_t exitCode);
    // Whether a message waits; when remove is set it is taken. Takes every
    // event the host has ready without waiting.
    bool PeekMessage(QueuedMessage& message, bool remove);
    // As above, for a message numbered first to last only; the others keep
    // their places. The quit message is taken whatever the range, once no
    // message of the range waits.
    bool PeekMessage(QueuedMessage& message, bool remove, uint32_t first, uint32_t last);
    // Waits for a message; 0 for the quit message (its exit code in wParam),
    // else non-zero.
    int GetMessage(QueuedMessage& message);
    // Waits up to timeoutMs for host input when no message waits; whether one
    // waits afterwards. A loop that would otherwise poll without rest calls it
    // from its idle turn.
    bool WaitMessage(uint32_t timeoutMs);
    // As above, counting only a message numbered first to last, or the quit:
    // input of other kinds ends the wait but is left waiting.
    bool WaitMessage(uint32_t timeoutMs, uint32_t first, uint32_t last);
    // Characters arrive from the host already translated; kept for the order
    // of calls the loop makes.
    void TranslateMessage(const QueuedMessage&) {}
    intptr_t DispatchMessage(const QueuedMessage& message);

    // Host input becomes the message it stands for; a host close request goes
    // to the main window. Exposed for tests of the mapping.
    std::optional<QueuedMessage> Translate(const HostEvent& event);

    // The window that host input reaches.
    WindowHandle InputTarget() const;
    WindowHandle HostWindow() const { return fHostWindow; }
    // The display the windows show on; null when there is none.
    Display* GetDisplay() const { return fDisplay; }

private:
    struct WindowRecord {
        std::string className;
        uintptr_t classModule = 0;
        WindowProcedure procedure = nullptr;
        std::string title;
        uint32_t style = 0;
        uint32_t exStyle = 0;
        intptr_t userData = 0;
        WindowHandle parent = 0;
        uintptr_t menu = 0;
        PixelRect frame;
        bool visible = false;
        bool iconic = false;
        bool zoomed = false;
        bool enabled = true;
        bool acceptsFiles = false;
        bool hasUpdate = false;
        PixelRect update;
        std::map<std::string, uintptr_t> props;
    };

    WindowRecord* Find(WindowHandle window);
    const WindowRecord* Find(WindowHandle window) const;
    const WindowClassInfo* FindClass(uintptr_t module, std::string_view name) const;
    void TakeHostEvents(uint32_t waitMs);
    bool NextMessage(QueuedMessage& message, bool remove, uint32_t first, uint32_t last);

    EventSource& fEvents;
    const Clock& fClock;
    Display* fDisplay;
    std::vector<WindowClassInfo> fClasses;
    std::map<WindowHandle, WindowRecord> fWindows;
    std::vector<WindowHandle> fZOrder;
    WindowHandle fNextHandle = 0x10;
    WindowHandle fHostWindow = 0;
    WindowHandle fFocus = 0;
    WindowHandle fCapture = 0;
    std::deque<QueuedMessage> fPosted;
    std::deque<QueuedMessage> fInput;
    bool fQuitPosted = false;
    bool fHostQuit = false;  // the quit came from the host
    int32_t fQuitCode = 0;
    std::map<uintptr_t, std::vector<std::string>> fDrops;
    uintptr_t fNextDrop = 0x100;
};

}  // namespace kestro::host
