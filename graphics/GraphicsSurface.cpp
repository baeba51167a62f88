/*
 * Carries copies to ports, windows, bitmaps, DIBs and DirectDraw surfaces over to the source's own
 * CopyToGWorld or CopyToDc. Each route sets up a temporary surface around the destination for one
 * virtual copy and passes the result back. The DIB and window routes add a step after a copy that
 * succeeded.
 */
#include "graphics/GraphicsSurface.h"

#include "graphics/BitmapSurface.h"
#include "graphics/DcSurface.h"
#include "graphics/DibSurface.h"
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

namespace {

// The copy into a bitmap: through a memory device context holding it.
int32_t CopyIntoBitmap(Surface& source, kestro::host::GdiBitmap* bitmap, const Rect& from, const Rect& to,
                       const RegionHolder& clip, const Paint& paint) {
    if (bitmap == nullptr) return 0;
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    // The object selected before is kept because a bitmap can be in only one device context at a
    // time and has to come out again afterwards.
    kestro::host::GdiObject* old = local.Select(bitmap);
    if (old == nullptr) return 0;  // held by another device context
    const int32_t done = source.CopyToDc(local, from, to, clip, paint);
    // Done whether or not the copy worked: a bitmap left selected could not be selected for the
    // next copy.
    local.Select(old);
    return done;
}

}  // namespace

int32_t GraphicsSurface::CopyToBitmap(BitmapSurface& target, const Rect& source, const Rect& destination,
                                      const RegionHolder& clip, const Paint& paint) {
    return CopyIntoBitmap(*this, target.Handle(), source, destination, clip, paint);
}

int32_t GraphicsSurface::CopyToDib(DibSurface& target, const Rect& source, const Rect& destination,
                                   const RegionHolder& clip, const Paint& paint) {
    const int32_t done = CopyIntoBitmap(*this, target.Bitmap().Handle(), source, destination, clip, paint);
    if (done != 0) target.MarkDrawn();
    return done;
}

int32_t GraphicsSurface::CopyToWindow(Window& target, const Rect& source, const Rect& destination,
                                      const RegionHolder& clip, const Paint& paint) {
    // A window without a port answers 0 through CopyToPort's null test, and then nothing is shown.
    const int32_t done = CopyToPort(target.GetPort(), source, destination, clip, paint);
    if (done != 0) target.ShowDrawn(destination);
    return done;
}
