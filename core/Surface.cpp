/*
 * Supplies the fallbacks for surface kinds that lack an operation: the optional steps do nothing
 * and answer 0, while Fill and HasAlpha are built on the kind's own GetBounds, FillRect and
 * GetDepth. One global pointer holds the factory from which SurfaceRef gets its surfaces.
 */
#include "core/Surface.h"

#include "core/Region.h"

int32_t Surface::Create(const Rect& /*bounds*/, const PixelDepth& /*depth*/,
                        const PixelFormat& /*format*/, uintptr_t /*option*/) {
    return 0;
}

int32_t Surface::MarkHasContent() { return 0; }

int32_t Surface::Fill(const Color& color) {
    Rect bounds;
    GetBounds(bounds);
    const RegionHolder noClip;
    return FillRect(color, bounds, noClip);
}

int32_t Surface::ConvertDepth(const PixelDepth& /*depth*/) { return 0; }

int32_t Surface::Resize(const Rect& /*bounds*/) { return 0; }

int32_t Surface::HasAlpha() const {
    PixelDepth depth;
    return GetDepth(depth).Value() == 32 ? 1 : 0;
}

int32_t SurfaceKinds::CopyAlpha(Surface& /*source*/, Surface& /*destination*/,
                                const PixelDepth& /*depth*/) {
    return 0;
}

int32_t SurfaceKinds::ConvertToGrey(Surface& /*source*/, Surface& /*destination*/) { return 0; }

namespace {
SurfaceKinds* gSurfaceKinds = nullptr;
}

SurfaceKinds* InstalledSurfaceKinds() { return gSurfaceKinds; }

SurfaceKinds* InstallSurfaceKinds(SurfaceKinds* kinds) {
    SurfaceKinds* const previous = gSurfaceKinds;
    // Just the pointer is stored and nothing is deleted, so ownership stays with the caller.
    gSurfaceKinds = kinds;
    return previous;
}
