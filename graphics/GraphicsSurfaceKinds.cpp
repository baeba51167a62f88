/*
 * Makes surfaces by kind code and passes alpha and grey work on to the graphics-world routines.
 * The rest of the program reaches it through the one object that InstallGraphicsSurfaceKinds
 * registers.
 */
#include "graphics/GraphicsSurfaceKinds.h"

#include <new>

#include "graphics/BitmapSurface.h"
#include "graphics/DcSurface.h"
#include "graphics/DibSurface.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/GWorldSurface.h"
#include "graphics/PictureSurface.h"

// Nothing here keeps the new surface, so it belongs to the caller. With nothrow, a failed
// allocation of the object answers null.
Surface* GraphicsSurfaceKinds::MakeSurface(int32_t kind) {
    switch (kind) {
        case Surface::kPicture:
            return new (std::nothrow) PictureSurface;
        case Surface::kDc:
            return new (std::nothrow) DcSurface;
        case Surface::kDib:
            return new (std::nothrow) DibSurface;
        case Surface::kBitmap:
            return new (std::nothrow) BitmapSurface;
        case Surface::kDirectDraw:
            return new (std::nothrow) DirectDrawSurface;
        default:
            return new (std::nothrow) GWorldSurface;
    }
}

// Both are graphics-world routines; a reference asks for them only when source
// and destination are graphics worlds.
int32_t GraphicsSurfaceKinds::CopyAlpha(Surface& source, Surface& destination, const PixelDepth& depth) {
    auto* from = dynamic_cast<GWorldSurface*>(&source);
    auto* to = dynamic_cast<GWorldSurface*>(&destination);
    if (from == nullptr || to == nullptr) return 0;
    return CopyAlphaToSurface(*from, *to, depth) ? 1 : 0;
}

int32_t GraphicsSurfaceKinds::ConvertToGrey(Surface& source, Surface& destination) {
    auto* from = dynamic_cast<GWorldSurface*>(&source);
    auto* to = dynamic_cast<GWorldSurface*>(&destination);
    if (from == nullptr || to == nullptr) return 0;
    // The leading :: picks the free function; without it the name would find this member, which
    // would call itself without end.
    return ::ConvertToGrey(*from, *to) ? 1 : 0;
}

void InstallGraphicsSurfaceKinds() {
    // A static object outlives the call, so the registered pointer stays good, and each call
    // registers the same address.
    static GraphicsSurfaceKinds kinds;
    InstallSurfaceKinds(&kinds);
}
