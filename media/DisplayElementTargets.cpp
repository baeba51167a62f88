#include "graphics/DcSurface.h"
#include "media/DisplayElement.h"

// Drawing into a window or a device context goes through a device-context
// surface made for the one call; the surface gives the context back when the
// reference lets it go.

bool DisplayElement::DrawIntoWindow(Window& window, const Rect& source, const Rect& destination,
                                    const RegionHolder& clip)
{
    SurfaceRef target(new WindowDcSurface(window, 1));
    return Draw(target, source, destination, clip);
}

bool DisplayElement::DrawIntoDC(kestro::host::DeviceContext* dc, const Rect& source,
                                const Rect& destination, const RegionHolder& clip)
{
    if (dc == nullptr) return false;
    SurfaceRef target(new DcSurface(dc, 0));
    return Draw(target, source, destination, clip);
}

// The element-target forms wait for the fill element, which wraps a surface.
bool DisplayElement::SetTargetWindow(Window*) { return false; }
bool DisplayElement::SetTargetFromElement(DisplayElement*) { return false; }
bool DisplayElement::SetTargetDC(kestro::host::DeviceContext*) { return false; }
