#include "graphics/GraphicsSurfaceKinds.h"

#include "graphics/DcSurface.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/GWorldSurface.h"

Surface* GraphicsSurfaceKinds::MakeSurface(int32_t kind) {
    switch (kind) {
        case Surface::kPicture:
            return nullptr;  // PictureSurface
        case Surface::kDc:
            return new DcSurface();
        case Surface::kDib:
            return nullptr;  // DibSurface
        case Surface::kBitmap:
            return nullptr;  // BitmapSurface
        case Surface::kDirectDraw:
            return new DirectDrawSurface();
        default:
            return new GWorldSurface;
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
    return ::ConvertToGrey(*from, *to) ? 1 : 0;
}

void InstallGraphicsSurfaceKinds() {
    static GraphicsSurfaceKinds kinds;
    InstallSurfaceKinds(&kinds);
}
