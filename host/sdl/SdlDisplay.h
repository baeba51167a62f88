#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Display.h"

namespace kestro::host {

// The game's frame in an SDL window. The renderer's logical size is the frame's,
// so SDL scales with the aspect ratio kept and maps pointer positions back.
class SdlDisplay : public Display {
public:
    static std::unique_ptr<SdlDisplay> Create(std::string* error);
    ~SdlDisplay() override;

    Frame& GetFrame() override { return fFrame; }
    void Present(const PixelRect& dirty) override;
    void SetCaption(std::string_view caption) override;
    void SetTint(uint32_t tint) override;
    uint32_t Tint() const override { return fTint; }
    void SetCursorImage(const CursorImage& image) override;
    void ShowCursor(bool visible) override;
    bool IsCursorVisible() const override { return fCursorVisible; }
    void SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override { return fFullscreen; }

    SDL_Window* Window() const { return fWindow; }
    SDL_Renderer* Renderer() const { return fRenderer; }

private:
    SdlDisplay() = default;

    SDL_Window* fWindow = nullptr;
    SDL_Renderer* fRenderer = nullptr;
    SDL_Texture* fTexture = nullptr;
    SDL_Cursor* fCursor = nullptr;
    std::vector<uint32_t> fPixels;
    Frame fFrame;
    bool fCursorVisible = true;
    bool fFullscreen = false;
    uint32_t fTint = kNoTint;
};

}  // namespace kestro::host
