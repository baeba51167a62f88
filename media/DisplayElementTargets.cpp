#include "graphics/DcSurface.h"
#include "media/DisplayElement.h"
#include "media/FillElement.h"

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

// The target forms hand a temporary fill element over the surface to
// SetTargetElement, which takes what it needs from it before it returns.
bool DisplayElement::SetTargetWindow(Window* window)
{
    if (window == nullptr) return false;
    FillElement target(SurfaceRef(new WindowDcSurface(*window, 1)));
    return SetTargetElement(&target);
}

bool DisplayElement::SetTargetFromElement(DisplayElement* element)
{
    if (element == nullptr) return false;
    FillElement target(*element->SurfaceOf());
    return SetTargetElement(&target);
}

bool DisplayElement::SetTargetDC(kestro::host::DeviceContext* dc)
{
    if (dc == nullptr) return false;
    FillElement target(SurfaceRef(new DcSurface(dc, 0)));
    return SetTargetElement(&target);
}
