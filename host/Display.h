#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/PixelRect.h"

namespace kestro::host {

constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 480;
// The raster layout code of the frame's pixels: 0x00RRGGBB words, so blue,
// green, red and a spare byte in memory.
constexpr uint32_t kFrameLayout = 17;
// The depths the frame can be shown at: the frame is converted when presented.
constexpr int32_t kFrameDepths[] = {8, 16, 24, 32};

// The program's 640x480 frame: 32-bit pixels 0x00RRGGBB, rows top to bottom,
// pitch in pixels. The program draws here and then presents what changed.
struct Frame {
    uint32_t* pixels = nullptr;
    int32_t width = kFrameWidth;
    int32_t height = kFrameHeight;
    int32_t pitch = kFrameWidth;

    uint32_t& At(int32_t x, int32_t y) { return pixels[y * pitch + x]; }
    uint32_t At(int32_t x, int32_t y) const { return pixels[y * pitch + x]; }
    PixelRect Bounds() const { return {0, 0, width, height}; }
};

constexpr uint32_t kNoTint = 0xFFFFFF;

// A 0x00RRGGBB pixel with each channel scaled by the tint's.
constexpr uint32_t TintedPixel(uint32_t pixel, uint32_t tint) {
    auto channel = [pixel, tint](int shift) {
        return ((pixel >> shift & 0xFFu) * (tint >> shift & 0xFFu) + 127u) / 255u << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Where the frame stands: on a screen of this size, its top-left corner at
// (x, y). The display mode set-up decides it; the display alone applies it,
// so that no code above the host moves a point by the screen origin.
struct FramePlacement {
    int32_t screenWidth = kFrameWidth;
    int32_t screenHeight = kFrameHeight;
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FramePlacement&) const = default;
};

// The part of an output of outputWidth x outputHeight pixels the frame
// covers when the placement's screen fills that output, scaled to fit with
// its aspect kept and centred (black around). Empty for an empty output or
// screen.
PixelRect FrameOnOutput(const FramePlacement& placement, int32_t outputWidth, int32_t outputHeight);

// The frame's point shown at (outputX, outputY) of an output on which the
// frame covers area (see FrameOnOutput), the inverse of that placement. A
// point in the black around the frame maps to a point outside the frame,
// never onto its edge, so that it lies over nothing the game draws; values
// stay within 16 bits. An empty area is taken as the frame shown one to one.
void FramePointOnOutput(const PixelRect& area, double outputX, double outputY, int32_t& frameX, int32_t& frameY);

// Whether a point in the frame's coordinates lies on the frame.
constexpr bool IsOnFrame(int32_t x, int32_t y) { return x >= 0 && x < kFrameWidth && y >= 0 && y < kFrameHeight; }

// A pointer image: 32-bit pixels 0xAARRGGBB, straight alpha, rows top to bottom.
struct CursorImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    int32_t hotX = 0;
    int32_t hotY = 0;
};

class Display {
public:
    virtual ~Display() = default;

    virtual Frame& GetFrame() = 0;
    // Shows the part of the frame inside dirty (clipped to the frame).
    virtual void Present(const PixelRect& dirty) = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    // The screen's tint, 0x00RRGGBB: every shown pixel's channels are scaled
    // by the tint's (x * c / 255), so 0xFFFFFF shows the frame as drawn. The
    // frame keeps its pixels; a new tint shows at once over the whole screen.
    virtual void SetTint(uint32_t tint) = 0;
    virtual uint32_t Tint() const = 0;

    // An image with no pixels restores the system's arrow.
    virtual void SetCursorImage(const CursorImage& image) = 0;
    virtual void ShowCursor(bool visible) = 0;
    virtual bool IsCursorVisible() const = 0;

    // Shows the frame on the placement's screen from now on, that screen
    // filling the display's whole output (see FrameOnOutput). A display
    // that runs in a window of the frame's size keeps it so. Pointer
    // positions keep arriving in the frame's coordinates, outside the frame
    // where the pointer is beside it (see FramePointOnOutput).
    virtual void PlaceFrame(const FramePlacement& placement) = 0;
    virtual FramePlacement Placement() const = 0;
};

}  // namespace kestro::host
