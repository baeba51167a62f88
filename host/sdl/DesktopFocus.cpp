// Xlib's names (None, Bool, Status, Window...) are macros and types that
// clash with the program's own: this file includes no other header of ours
// and is compiled alone, never in a batch with other files.
#include "host/sdl/DesktopFocus.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <utility>

namespace kestro::host {

namespace {

// Set by the error handler while a call that may fail runs (the window that
// held the focus may be gone); X reports errors on the calling thread.
bool gFailed = false;

int NoteFailure(::Display*, XErrorEvent*) {
    gFailed = true;
    return 0;
}

// Runs calls whose X errors are expected, without the default handler
// (which ends the program); whether they all went through.
template <typename Calls>
bool Guarded(::Display* display, Calls calls) {
    XSync(display, False);
    gFailed = false;
    const XErrorHandler previous = XSetErrorHandler(NoteFailure);
    calls();
    XSync(display, False);
    XSetErrorHandler(previous);
    return !gFailed;
}

// The window a property of the window names, or 0.
::Window WindowProperty(::Display* display, ::Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        named = *reinterpret_cast<::Window*>(data);
    }
    if (data != nullptr) XFree(data);
    return named;
}

// The X window behind the SDL window now: SDL makes a new one when a
// renderer needs it; 0 off X.
::Window XWindowOf(SDL_Window* window, ::Display** display = nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return 0;
    }
    if (display != nullptr) *display = info.info.x11.display;
    return info.info.x11.window;
}

// A window manager that follows the desktop standard names a window of its
// own on the root window, and that window names itself.
bool WindowManagerRuns(::Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const ::Window manager = WindowProperty(display, DefaultRootWindow(display), check);
    if (manager == 0) return false;
    ::Window named = 0;
    Guarded(display, [&] { named = WindowProperty(display, manager, check); });
    return named == manager;
}

}  // namespace

struct DesktopFocus::Found {
    SDL_Window* window = nullptr;
    ::Display* display = nullptr;
    ::Window focus = None;
    int revert = RevertToNone;
};

DesktopFocus::DesktopFocus(std::unique_ptr<Found> found) : fFound(std::move(found)) {}

DesktopFocus::~DesktopFocus() = default;

std::unique_ptr<DesktopFocus> DesktopFocus::Note(SDL_Window* window) {
    auto found = std::make_unique<Found>();
    found->window = window;
    if (XWindowOf(window, &found->display) == 0) return nullptr;
    XGetInputFocus(found->display, &found->focus, &found->revert);
    return std::unique_ptr<DesktopFocus>(new DesktopFocus(std::move(found)));
}

void DesktopFocus::GiveBack() {
    ::Display* const display = fFound->display;
    ::Window focus = None;
    int revert = RevertToNone;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus != XWindowOf(fFound->window) || WindowManagerRuns(display)) return;
    // A window that went or no longer shows can't take the focus: the
    // keys then go where the pointer is, as on a desktop nobody set up.
    if (!Guarded(display, [&] { XSetInputFocus(display, fFound->focus, fFound->revert, CurrentTime); })) {
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    }
    XFlush(display);
}

}  // namespace kestro::host
