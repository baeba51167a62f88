#include "host/sdl/SdlDisplay.h"

#include "host/TextEncoding.h"

namespace kestro::host {

std::unique_ptr<SdlDisplay> SdlDisplay::Create(std::string* error) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay());
    auto fail = [&](const char* what) {
        if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    display->fWindow = SDL_CreateWindow("Kestro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kFrameWidth, kFrameHeight, SDL_WINDOW_SHOWN);
    if (display->fWindow == nullptr) return fail("cannot create the window");
    display->fRenderer = SDL_CreateRenderer(display->fWindow, -1, 0);
    if (display->fRenderer == nullptr) {
        display->fRenderer = SDL_CreateRenderer(display->fWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (display->fRenderer == nullptr) return fail("cannot create a renderer");
    if (SDL_RenderSetLogicalSize(display->fRenderer, kFrameWidth, kFrameHeight) != 0) {
        return fail("cannot scale the frame");
    }
    display->fTexture = SDL_CreateTexture(display->fRenderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
    if (display->fTexture == nullptr) return fail("cannot create the frame texture");
    display->fPixels.assign(kFrameWidth * kFrameHeight, 0);
    display->fFrame.pixels = display->fPixels.data();
    return display;
}

SdlDisplay::~SdlDisplay() {
    if (fCursor != nullptr) SDL_FreeCursor(fCursor);
    if (fTexture != nullptr) SDL_DestroyTexture(fTexture);
    if (fRenderer != nullptr) SDL_DestroyRenderer(fRenderer);
    if (fWindow != nullptr) SDL_DestroyWindow(fWindow);
}

void SdlDisplay::Present(const PixelRect& dirty) {
    PixelRect r = dirty.Intersect(fFrame.Bounds());
    if (!r.IsEmpty()) {
        SDL_Rect area{r.left, r.top, r.Width(), r.Height()};
        SDL_UpdateTexture(fTexture, &area, fFrame.pixels + r.top * fFrame.pitch + r.left,
                          fFrame.pitch * static_cast<int>(sizeof(uint32_t)));
    }
    // The whole texture is drawn each time: the window's back buffer does not keep
    // what was shown before.
    SDL_SetRenderDrawColor(fRenderer, 0, 0, 0, 255);
    SDL_RenderClear(fRenderer);
    SDL_RenderCopy(fRenderer, fTexture, nullptr, nullptr);
    SDL_RenderPresent(fRenderer);
}

void SdlDisplay::SetTint(uint32_t tint) {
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
    if (image.width > 0 && image.height > 0 &&
        image.pixels.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(image.pixels.data()), image.width, image.height, 32,
            image.width * static_cast<int>(sizeof(uint32_t)), SDL_PIXELFORMAT_ARGB8888);
        if (surface != nullptr) {
            cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
            SDL_FreeSurface(surface);
        }
    }
    SDL_SetCursor(cursor != nullptr ? cursor : SDL_GetDefaultCursor());
    if (fCursor != nullptr) SDL_FreeCursor(fCursor);
    fCursor = cursor;
}

void SdlDisplay::ShowCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    fCursorVisible = visible;
}

void SdlDisplay::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(fWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fFullscreen = fullscreen;
    }
}

}  // namespace kestro::host
