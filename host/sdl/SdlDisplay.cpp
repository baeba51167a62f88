/*
 * Shows a pixel buffer held in memory through one streaming texture in an SDL window. Create
 * builds window, renderer, texture and buffer in that order. Present then copies a changed
 * rectangle into the texture, and ShowFrame redraws the whole output from it. Drawing and both
 * pointer mappings take the frame's place from FrameArea, so they agree.
 */
#include "host/sdl/SdlDisplay.h"

#include <algorithm>
#include <cmath>

#include "host/TextEncoding.h"
#include "host/sdl/DesktopFocus.h"

namespace kestro::host {

std::unique_ptr<SdlDisplay> SdlDisplay::Create(bool windowed, std::string* error) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay());
    // SDL's error is read here, before the half-built display is destroyed on return and its
    // clean-up can change it.
    auto fail = [&](const char* what) {
        if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    display->fWindowed = windowed;
    display->fWindow = SDL_CreateWindow("Kestro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kFrameWidth, kFrameHeight, SDL_WINDOW_HIDDEN);
    if (display->fWindow == nullptr) return fail("cannot create the window");
    // Who has the keyboard is noted before the window shows and takes it.
    display->fDesktopFocus = DesktopFocus::Note(display->fWindow);
    SDL_ShowWindow(display->fWindow);
    display->fRenderer = SDL_CreateRenderer(display->fWindow, -1, 0);
    if (display->fRenderer == nullptr) {
        display->fRenderer = SDL_CreateRenderer(display->fWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (display->fRenderer == nullptr) return fail("cannot create a renderer");
    display->fTexture = SDL_CreateTexture(display->fRenderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
    if (display->fTexture == nullptr) return fail("cannot create the frame texture");
    display->fPixels.assign(kFrameWidth * kFrameHeight, 0);
    // The frame only borrows the vector's memory, so fPixels must not be resized from here on.
    display->fFrame.pixels = display->fPixels.data();
    // Whatever the window's memory held before is never seen.
    display->Present(display->fFrame.Bounds());
    return display;
}

// Runs after a failed Create too, hence the null checks. Texture goes before renderer and renderer
// before window, and the focus is given back while the window still exists.
SdlDisplay::~SdlDisplay() {
    if (fCursor != nullptr) SDL_FreeCursor(fCursor);
    if (fTexture != nullptr) SDL_DestroyTexture(fTexture);
    if (fRenderer != nullptr) SDL_DestroyRenderer(fRenderer);
    if (fDesktopFocus != nullptr) fDesktopFocus->GiveBack();
    if (fWindow != nullptr) SDL_DestroyWindow(fWindow);
}

void SdlDisplay::TakeKeyboard() {
    if ((SDL_GetWindowFlags(fWindow) & SDL_WINDOW_INPUT_FOCUS) != 0) return;
    SDL_SetWindowInputFocus(fWindow);
}

void SdlDisplay::Present(const PixelRect& dirty) {
    // Clipping keeps the upload inside the buffer. An empty rectangle uploads nothing but still
    // redraws, which SetTint relies on.
    PixelRect r = dirty.Intersect(fFrame.Bounds());
    if (!r.IsEmpty()) {
        SDL_Rect area{r.left, r.top, r.Width(), r.Height()};
        // The pitch counts pixels while SDL wants bytes. A rectangle at left 10, top 2 starts 2 *
        // pitch + 10 pixels into the buffer.
        SDL_UpdateTexture(fTexture, &area, fFrame.pixels + r.top * fFrame.pitch + r.left,
                          fFrame.pitch * static_cast<int>(sizeof(uint32_t)));
    }
    ShowFrame();
}

void SdlDisplay::ShowFrame() {
    // The whole output is drawn each time: the window's back buffer does not
    // keep what was shown before.
    SDL_SetRenderDrawColor(fRenderer, 0, 0, 0, 255);
    SDL_RenderClear(fRenderer);
    const PixelRect area = FrameArea();
    if (!area.IsEmpty()) {
        const SDL_Rect to{area.left, area.top, area.Width(), area.Height()};
        SDL_RenderCopy(fRenderer, fTexture, nullptr, &to);
    }
    SDL_RenderPresent(fRenderer);
}

PixelRect SdlDisplay::FrameArea() const {
    int width = 0;
    int height = 0;
    // Without an output size the area is empty: ShowFrame then leaves the window black.
    if (SDL_GetRendererOutputSize(fRenderer, &width, &height) != 0) return {};
    return FrameOnOutput(fWindowed ? FramePlacement{} : fPlacement, width, height);
}

// Window coordinates and output pixels differ on high-density displays: an output 1600 wide for a
// window 800 wide gives x = 2.0. A size that can't be had leaves 1.0.
void SdlDisplay::OutputScale(double& x, double& y) const {
    x = 1.0;
    y = 1.0;
    int windowWidth = 0;
    int windowHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetWindowSize(fWindow, &windowWidth, &windowHeight);
    if (SDL_GetRendererOutputSize(fRenderer, &outputWidth, &outputHeight) != 0) return;
    if (windowWidth > 0) x = static_cast<double>(outputWidth) / windowWidth;
    if (windowHeight > 0) y = static_cast<double>(outputHeight) / windowHeight;
}

void SdlDisplay::WindowToFrame(int32_t windowX, int32_t windowY, int32_t& frameX, int32_t& frameY) const {
    double scaleX = 1.0;
    double scaleY = 1.0;
    OutputScale(scaleX, scaleY);
    FramePointOnOutput(FrameArea(), windowX * scaleX, windowY * scaleY, frameX, frameY);
}

void SdlDisplay::FrameToWindow(int32_t frameX, int32_t frameY, int32_t& windowX, int32_t& windowY) const {
    const PixelRect area = FrameArea();
    // With no area to map through, the point is passed on unchanged.
    if (area.IsEmpty()) {
        windowX = frameX;
        windowY = frameY;
        return;
    }
    double scaleX = 1.0;
    double scaleY = 1.0;
    OutputScale(scaleX, scaleY);
    // The middle of the frame's pixel, so that mapping back gives the pixel.
    const double x = area.left + (frameX + 0.5) * area.Width() / kFrameWidth;
    // Drawn at twice its height from the top, frame row 3 covers output rows 6 and 7; (3 + 0.5) *
    // 2 gives 7, inside them.
    const double y = area.top + (frameY + 0.5) * area.Height() / kFrameHeight;
    windowX = static_cast<int32_t>(x / scaleX);
    windowY = static_cast<int32_t>(y / scaleY);
}

void SdlDisplay::PlaceFrame(const FramePlacement& placement) {
    // Kept even when windowed, where FrameArea ignores it.
    fPlacement = placement;
    if (!fWindowed) {
        const int index = SDL_GetWindowDisplayIndex(fWindow);
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) == 0) {
            // Both ways: by position and size for a server without a window
            // manager, and as a full-screen window for one with a manager,
            // which would otherwise keep room for the window's title.
            SDL_SetWindowBordered(fWindow, SDL_FALSE);
            // The display's own origin is used, since a second monitor seldom starts at 0, 0.
            SDL_SetWindowPosition(fWindow, bounds.x, bounds.y);
            SDL_SetWindowSize(fWindow, bounds.w, bounds.h);
            SDL_SetWindowFullscreen(fWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
            SDL_RaiseWindow(fWindow);
        }
    }
    ShowFrame();
}

void SdlDisplay::SetTint(uint32_t tint) {
    // Tints that differ only in bits outside kNoTint count as equal and cause no redraw.
    tint &= kNoTint;
    if (tint == fTint) return;
    fTint = tint;
    // The texture's colour modulation scales each channel by c / 255.
    SDL_SetTextureColorMod(fTexture, static_cast<uint8_t>(tint >> 16), static_cast<uint8_t>(tint >> 8),
                           static_cast<uint8_t>(tint));
    Present(PixelRect{});
}

void SdlDisplay::SetCaption(std::string_view caption) {
    SDL_SetWindowTitle(fWindow, Windows1252ToUtf8(caption).c_str());
}

void SdlDisplay::SetCursorImage(const CursorImage& image) {
    SDL_Cursor* cursor = nullptr;
    // Too few pixels for the stated size would make SDL read past the vector's end; such an image
    // gets the default cursor.
    if (image.width > 0 && image.height > 0 &&
        image.pixels.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        // The surface borrows the image's pixels without copying, so it is freed before this call
        // returns; the cursor keeps its own copy.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32,
            image.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
        if (surface != nullptr) {
            cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
            SDL_FreeSurface(surface);
        }
    }
    // The new cursor is set before the old one is freed, as SDL falls back to its default when the
    // active cursor goes.
    SDL_SetCursor(cursor != nullptr ? cursor : SDL_GetDefaultCursor());
    if (fCursor != nullptr) SDL_FreeCursor(fCursor);
    // Null while the default cursor shows: that one belongs to SDL and must not be freed here.
    fCursor = cursor;
}

void SdlDisplay::ShowCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    fCursorVisible = visible;
}

}  // namespace kestro::host
