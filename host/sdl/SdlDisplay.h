#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Display.h"

namespace kestro::host {

class DesktopFocus;

// The game's frame in an SDL window.
// (1) The window opens the frame's size and black: nothing but black is shown
//     before the program presents its first frame, which starts black too.
// (2) Windowed, the window stays the frame's size and shows it one to one.
//     Otherwise, once the frame is placed, the window covers the whole
//     display, without a border, at the display's own resolution (which is
//     never changed), and shows the placement's screen scaled to fit it.
// (3) The window is made to cover the display by its position and size, and
//     then asked to be full screen: without a window manager only the first
//     is carried out (while SDL takes the second as done), and with one the
//     first alone leaves room for the window's title.
// (4) The keyboard focus the window took is given back when it goes (see
//     DesktopFocus).
// (5) Pointer positions map back through the same scale and origin: what
//     the event source hands on is in the frame's coordinates, beyond its
//     edges where the pointer is in the black around it.
class SdlDisplay : public Display {
public:
    static std::unique_ptr<SdlDisplay> Create(bool windowed, std::string* error);
    ~SdlDisplay() override;

    Frame& GetFrame() override { return fFrame; }
    void Present(const PixelRect& dirty) override;
    void SetCaption(std::string_view caption) override;
    void SetTint(uint32_t tint) override;
    uint32_t Tint() const override { return fTint; }
    void SetCursorImage(const CursorImage& image) override;
    void ShowCursor(bool visible) override;
    bool IsCursorVisible() const override { return fCursorVisible; }
    void PlaceFrame(const FramePlacement& placement) override;
    FramePlacement Placement() const override { return fPlacement; }

    bool IsWindowed() const { return fWindowed; }
    // The frame's point under a point of the window (SDL's window
    // coordinates): outside the frame for a point in the black around it.
    void WindowToFrame(int32_t windowX, int32_t windowY, int32_t& frameX, int32_t& frameY) const;
    // The window's point over a point of the frame.
    void FrameToWindow(int32_t frameX, int32_t frameY, int32_t& windowX, int32_t& windowY) const;

    // Gives the window the keyboard when it lacks it: a click into the game
    // lets it take keys again, also where no window manager gives the focus.
    void TakeKeyboard();

    SDL_Window* Window() const { return fWindow; }
    SDL_Renderer* Renderer() const { return fRenderer; }

private:
    SdlDisplay() = default;

    // Where the frame lies in the renderer's output, in its pixels.
    PixelRect FrameArea() const;
    // The renderer's output pixels per window coordinate, across and down.
    void OutputScale(double& x, double& y) const;
    void ShowFrame();

    SDL_Window* fWindow = nullptr;
    SDL_Renderer* fRenderer = nullptr;
    SDL_Texture* fTexture = nullptr;
    SDL_Cursor* fCursor = nullptr;
    std::unique_ptr<DesktopFocus> fDesktopFocus;
    std::vector<uint32_t> fPixels;
    Frame fFrame;
    bool fCursorVisible = true;
    bool fWindowed = false;
    FramePlacement fPlacement;
    uint32_t fTint = kNoTint;
};

}  // namespace kestro::host
