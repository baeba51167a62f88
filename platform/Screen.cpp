/*
 * Answers questions about the display and switches its mode, holding the display open while a
 * Screen uses it. SetDisplayMode opens a DisplayHold, tries the requested mode and then its
 * substitutes, and on success makes a primary surface and hands both objects to QuickTime. The
 * destructor withdraws them from QuickTime before freeing them. The desktop depth is cached in
 * file-level variables that all Screen objects share.
 */
#include "platform/Screen.h"

#include <algorithm>
#include <vector>

#include "host/Machine.h"
#include "platform/PlatformHost.h"
#include "platform/QuickTime.h"

namespace {

kestro::host::ScreenControl& Display() { return PlatformMachine().Screen(); }

// While this is false, the next GetDepth asks the display again; ForgetDepth and a successful
// SetDisplayMode clear it.
bool gDepthKnown = false;
int32_t gDepth = 0;

// The depth tried after current: 16 after 16 or 24, 24 after 32, the minimum
// after anything else, never below the minimum. A step that offers the current
// depth again goes to the minimum, so every walk ends.
int32_t NextDepth(int32_t current, int32_t minDepth) {
    int32_t next = minDepth;
    if (current == 16 || current == 24) next = 16;
    if (current == 32) next = 24;
    // From 32 with a minimum of 8 the walk goes 24, 16, 8: at 16 the step would offer 16 again, so
    // it drops to the minimum.
    if (next < minDepth || next == current) next = minDepth;
    return next;
}

}  // namespace

DisplayHold::~DisplayHold() {
    if (fOpen) Display().CloseDisplay();
}

bool DisplayHold::Open() {
    fOpen = Display().OpenDisplay();
    return fOpen;
}

bool DisplayHold::SetCooperation(bool exclusive) { return fOpen && Display().SetCooperation(exclusive); }

bool DisplayHold::HasDisplayMode(const Size& size, int32_t depth) const {
    if (!fOpen) return false;
    const std::vector<kestro::host::DisplayMode> modes = Display().DisplayModes();
    const kestro::host::DisplayMode wanted{size.width, size.height, depth};
    return std::find(modes.begin(), modes.end(), wanted) != modes.end();
}

bool DisplayHold::SetDisplayMode(const Size& size, int32_t depth) {
    return fOpen && Display().SetDisplayMode(kestro::host::DisplayMode{size.width, size.height, depth});
}

Screen::~Screen() {
    // The media library would otherwise keep drawing on a display given back.
    if (fPrimarySurface != nullptr && QuickTimePrimarySurface() == fPrimarySurface.get()) {
        QuickTimeUsePrimarySurface(nullptr);
    }
    if (fDirectDraw != nullptr && QuickTimeDirectDraw() == fDirectDraw.get()) QuickTimeUseDirectDraw(nullptr);
    fPrimarySurface.reset();
    fDirectDraw.reset();
}

bool Screen::IsLargeEnough() const {
    return static_cast<uint32_t>(Height()) >= 480 && static_cast<uint32_t>(Width()) >= 640;
}

bool Screen::HasEnoughColors() const { return GetDepth() >= 8; }

int32_t Screen::GetDepth() const {
    if (!gDepthKnown) {
        gDepth = Display().Depth();
        gDepthKnown = true;
    }
    return gDepth;
}

int32_t Screen::SurfaceDepth() const {
    // Without a primary surface the answer is the desktop's depth.
    return fPrimarySurface != nullptr ? fPrimarySurface->Depth() : GetDepth();
}

Rect Screen::Bounds() const { return Rect(0, 0, Width(), Height()); }

int32_t Screen::Width() const { return Display().Width(); }

int32_t Screen::Height() const { return Display().Height(); }

int32_t Screen::MenuHeight() const { return Display().MenuHeight(); }

int32_t Screen::CursorSize() const { return Display().CursorSize(); }

bool Screen::IsPaletteDevice() const { return Display().IsPaletteDevice(); }

void Screen::ForgetDepth() { gDepthKnown = false; }

bool Screen::WalkDepths(const Size& size, int32_t start, int32_t minDepth) {
    if (fDirectDraw == nullptr) return false;
    // The starting depth itself is not tried, so the caller must have dealt with it; a start equal
    // to the minimum tries nothing.
    for (int32_t current = start; current != minDepth;) {
        const int32_t next = NextDepth(current, minDepth);
        if (fDirectDraw->HasDisplayMode(size, next) && fDirectDraw->SetDisplayMode(size, next)) return true;
        current = next;
    }
    return false;
}

bool Screen::SetDisplayMode(const Size& size, int32_t depth, const Size& fallbackSize, int32_t minDepth,
                            int32_t walkFirst, int32_t cooperation) {
    if (cooperation == kKeepDesktop) return true;
    // A display already held is refused, so a second change needs a new Screen.
    if (fDirectDraw != nullptr) return false;

    // Every failure gives the display back, so that a later call starts afresh
    // instead of finding a held display it cannot use.
    fDirectDraw = std::make_unique<DisplayHold>();
    bool taken = fDirectDraw->Open();
    if (taken && cooperation == kFullScreen) {
        taken = fDirectDraw->SetCooperation(true);
        if (taken) {
            bool set = false;
            if (fDirectDraw->HasDisplayMode(size, depth)) {
                fDirectDraw->SetDisplayMode(size, depth);
                set = true;
            } else if (walkFirst == 1) {
                // With walkFirst 1, lower depths at the wanted size come before the fallback size.
                // For 800 by 600 at 32 with a minimum of 16, that means 24 and 16 there, then 24
                // and 16 at the fallback size.
                set = WalkDepths(size, depth, minDepth);
            } else if (fDirectDraw->HasDisplayMode(fallbackSize, depth)) {
                set = fDirectDraw->SetDisplayMode(fallbackSize, depth);
            }
            if (!set) set = WalkDepths(fallbackSize, depth, minDepth);
            taken = set;
        }
    } else if (taken) {
        taken = fDirectDraw->SetCooperation(false);
    }
    if (!taken) {
        // Destroying the hold closes the display if it was opened.
        fDirectDraw.reset();
        return false;
    }

    // A primary surface that cannot be made is not a failure of the mode change.
    const int32_t surfaceDepth = Display().CreatePrimarySurface();
    // A depth of 0 means no surface was made; the pointer then stays null and SurfaceDepth falls
    // back to GetDepth.
    if (surfaceDepth != 0) fPrimarySurface = std::make_unique<PrimarySurface>(surfaceDepth);
    QuickTimeUseDirectDraw(fDirectDraw.get());
    QuickTimeUsePrimarySurface(fPrimarySurface.get());
    // The mode may have changed the depth, so the cached value can no longer be relied on.
    gDepthKnown = false;
    return true;
}
