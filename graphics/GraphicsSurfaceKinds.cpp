#include "graphics/GraphicsSurfaceKinds.h"

#include "graphics/DcSurface.h"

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
            return nullptr;  // DirectDrawSurface
        default:
            return nullptr;  // GWorldSurface
    }
}

// Both are graphics-world routines; a reference asks for them only when source
// and destination are graphics worlds.
int32_t GraphicsSurfaceKinds::CopyAlpha(Surface& /*source*/, Surface& /*destination*/,
                                        const PixelDepth& /*depth*/) {
    return 0;  // GWorldSurface::CopyAlphaToSurface
}

int32_t GraphicsSurfaceKinds::ConvertToGrey(Surface& /*source*/, Surface& /*destination*/) {
    return 0;  // GWorldSurface::ConvertToGrey
}

void InstallGraphicsSurfaceKinds() {
    static GraphicsSurfaceKinds kinds;
    InstallSurfaceKinds(&kinds);
}
