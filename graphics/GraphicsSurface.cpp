#include "graphics/GraphicsSurface.h"

#include "graphics/DcSurface.h"
#include "graphics/GWorldSurface.h"
#include "platform/Window.h"

int32_t GraphicsSurface::CopyToPort(kestro::host::GraphicsPort* port, const Rect& source,
                                    const Rect& destination, const RegionHolder& clip, const Paint& paint) {
    if (port == nullptr) return 0;
    GWorldSurface borrowed(port);
    return CopyToGWorld(borrowed, source, destination, clip, paint);
}

int32_t GraphicsSurface::CopyToDirectDraw(DirectDrawSurface& target, const Rect& source, const Rect& destination,
                                          const RegionHolder& clip, const Paint& paint) {
    DirectDrawDcSurface lent(target);
    return CopyToDc(lent, source, destination, clip, paint);
}

int32_t GraphicsSurface::CopyToBitmap(BitmapSurface& /*target*/, const Rect& /*source*/,
                                      const Rect& /*destination*/, const RegionHolder& /*clip*/,
                                      const Paint& /*paint*/) {
    return 0;  // filled in with the device-context kinds
}

int32_t GraphicsSurface::CopyToDib(DibSurface& /*target*/, const Rect& /*source*/, const Rect& /*destination*/,
                                   const RegionHolder& /*clip*/, const Paint& /*paint*/) {
    return 0;  // filled in with the device-context kinds
}

int32_t GraphicsSurface::CopyToWindow(Window& target, const Rect& source, const Rect& destination,
                                      const RegionHolder& clip, const Paint& paint) {
    const int32_t done = CopyToPort(target.GetPort(), source, destination, clip, paint);
    if (done != 0) target.ShowDrawn(destination);
    return done;
}
