#pragma once

// The base every surface kind derives from: the routes that turn the copies a
// kind cannot do itself into one it can.
// (1) A copy to a graphics port or a window ends as the source's CopyToGWorld
//     onto a surface that borrows the port.
// (2) A copy to a bitmap, a DIB section or a DirectDraw surface ends as the
//     source's CopyToDc onto a device context over the destination.

#include "core/Surface.h"

class GraphicsSurface : public Surface {
public:
    int32_t CopyToPort(kestro::host::GraphicsPort* port, const Rect& source, const Rect& destination,
                       const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToDirectDraw(DirectDrawSurface& target, const Rect& source, const Rect& destination,
                             const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToBitmap(BitmapSurface& target, const Rect& source, const Rect& destination,
                         const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToDib(DibSurface& target, const Rect& source, const Rect& destination,
                      const RegionHolder& clip, const Paint& paint) override;
    // What the copy drew is shown on the screen at once, as drawing into a
    // window is.
    int32_t CopyToWindow(Window& target, const Rect& source, const Rect& destination,
                         const RegionHolder& clip, const Paint& paint) override;
};
