#pragma once

#include <SDL.h>

#include <memory>

namespace kestro::host {

// The X display's keyboard focus as the program found it. Where no window
// manager runs, the X server hands the focus of a window that goes to no
// one, and SDL takes the focus for each window it shows: a copy of the
// program that opens a window and ends (refused because another runs) would
// leave the desktop with no window taking keys. Before its window goes, the
// program gives the focus back to the window that held it, or to the window
// under the pointer when that one is gone. Under a window manager, which
// looks after the focus itself, and on displays other than X, it does
// nothing.
class DesktopFocus {
public:
    // Notes who holds the focus; called before the window is shown. Null
    // where the window is not on an X display.
    static std::unique_ptr<DesktopFocus> Note(SDL_Window* window);
    ~DesktopFocus();
    DesktopFocus(const DesktopFocus&) = delete;
    DesktopFocus& operator=(const DesktopFocus&) = delete;

    // Called while the window is still there, before it is destroyed: gives
    // the focus back when the window holds it.
    void GiveBack();

private:
    struct Found;
    explicit DesktopFocus(std::unique_ptr<Found> found);

    std::unique_ptr<Found> fFound;
};

}  // namespace kestro::host
