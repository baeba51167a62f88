/*
 * Draws one picture, prepared in the constructor, in place of an element; Draw only trims the
 * rectangles at the limit and chooses which part of the picture to copy.
 */
#include "media/MaskedFillGraphic.h"

#include <algorithm>

#include "core/Paint.h"
#include "core/PixelFormat.h"
#include "media/DisplayElement.h"

MaskedFillGraphic::MaskedFillGraphic(const Rect& bounds, const Rect& limit, DisplayElement* element,
                                     const Color& color)
    : GraphicBase(bounds), fLimit(limit)
{
    fLimit.bottom = kLimitBottom;
    const Rect widened(bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1);
    Element::FillRectColor(fPicture, color, widened, PixelDepth(PixelDepth::kScreen));
    if (element != nullptr) {
        Paint pattern;
        pattern.SetPattern(*element->SurfaceOf(), false);
        fPicture.SetFill(pattern);
    }
}

MaskedFillGraphic::~MaskedFillGraphic() = default;

int32_t MaskedFillGraphic::Draw(uintptr_t /*context*/, SurfaceRef& target, const Rect& source,
                                const Rect& destination, const RegionHolder& clip)
{
    Rect from = source;
    Rect to = destination;
    const int32_t below = from.bottom - fLimit.bottom;
    if (below > 0) {
        // A source from 200 to 300 loses 60 rows, and so does the destination. The max keeps a
        // source that starts below the limit at height zero instead of turning it over.
        from.bottom = std::max(from.top, from.bottom - below);
        to.bottom = std::max(to.top, to.bottom - below);
    }
    Rect picturePart = from;
    picturePart.MoveToOrigin();
    if (fLimit.right == from.right) picturePart.Offset(Point(1, 0));
    // Tested after the trimming, so a source cut back to the limit slides too.
    if (fLimit.bottom == from.bottom) picturePart.Offset(Point(0, 1));
    return fPicture.Draw(target, picturePart, to, clip) ? 1 : 0;
}
