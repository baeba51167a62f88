#pragma once

#include "host/Display.h"
#include "platform/Window.h"

// The game's main window: a pop-up over the whole screen whose paint shows
// the display's frame.
class GameWindow : public MainWindowBase {
public:
    explicit GameWindow(kestro::host::Display& display) : fDisplay(display) {}

    void OnPaint(HWND window) override {
        fDisplay.Present(fDisplay.GetFrame().Bounds());
        MainWindowBase::OnPaint(window);
    }

private:
    kestro::host::Display& fDisplay;
};
