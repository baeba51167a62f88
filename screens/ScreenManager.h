#pragma once

class Window;

// The game screen's layers and their composition over the main window. The
// application makes it with its other managers, attaches it to the main
// window at start-up and shuts it down before the managers go.
class ScreenManager {
public:
    ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Draws into window from now on; false without a window.
    bool Attach(Window* window) {
        fWindow = window;
        return window != nullptr;
    }
    Window* Attached() const { return fWindow; }
    // Lets go of the window and of what was drawn for it.
    void Shutdown() { fWindow = nullptr; }
    // Draws the whole picture at the end of an idle turn; nothing is drawn yet.
    void RedrawAll() {}

private:
    Window* fWindow = nullptr;
};
