#pragma once

#include <cstdint>
#include <memory>

#include "core/Rect.h"

// The display: whether it is large and deep enough, its metrics, and the
// display mode the game takes for full-screen play.
// (1) The display's depth is read once and kept until a display mode changes.
// (2) A Screen holds the display from a successful SetDisplayMode until it is
//     destroyed; every failure gives the display back, so a later call can try
//     again.

// The display taken for the program's own display mode; given back when destroyed.
class DisplayHold {
public:
    DisplayHold() = default;
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    bool Open();
    bool SetCooperation(bool exclusive);
    bool HasDisplayMode(const Size& size, int32_t depth) const;
    bool SetDisplayMode(const Size& size, int32_t depth);

private:
    bool fOpen = false;
};

// The surface the whole screen is drawn on.
class PrimarySurface {
public:
    explicit PrimarySurface(int32_t depth) : fDepth(depth) {}
    int32_t Depth() const { return fDepth; }

private:
    int32_t fDepth;
};

class Screen {
public:
    // How SetDisplayMode takes the display.
    enum Cooperation : int32_t { kKeepDesktop = 0, kFullScreen = 1, kWindowed = 2 };

    Screen() = default;
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // At least 640 by 480.
    virtual bool IsLargeEnough() const;
    // At least 8 bits per pixel.
    virtual bool HasEnoughColors() const;

    int32_t GetDepth() const;
    // The primary surface's depth when there is one.
    int32_t SurfaceDepth() const;
    Rect Bounds() const;
    int32_t Width() const;
    int32_t Height() const;
    int32_t MenuHeight() const;
    int32_t CursorSize() const;
    bool IsPaletteDevice() const;

    DisplayHold* DirectDraw() const { return fDirectDraw.get(); }
    PrimarySurface* GetPrimarySurface() const { return fPrimarySurface.get(); }

    // Takes the display in the mode (size, depth), trying lower depths down to
    // minDepth and the fallback size when the display lacks it (walkFirst 1:
    // lower depths at size before the fallback size), then makes the primary
    // surface. kKeepDesktop changes nothing and succeeds; a Screen that holds
    // the display already fails.
    bool SetDisplayMode(const Size& size, int32_t depth, const Size& fallbackSize, int32_t minDepth,
                        int32_t walkFirst, int32_t cooperation);
    // Tries the depths below start, down to minDepth, at size; true when one was set.
    bool WalkDepths(const Size& size, int32_t start, int32_t minDepth);

    // The display changed outside the program: read its depth again.
    static void ForgetDepth();

private:
    std::unique_ptr<DisplayHold> fDirectDraw;
    std::unique_ptr<PrimarySurface> fPrimarySurface;
};
