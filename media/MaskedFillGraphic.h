#pragma once

// The graphic that one screen hangs on its panel's media element entry: a
// solid grey picture, copied through a pattern made from that element's
// surface, drawn in the element's place. The picture never shows below y = 240
// of the source, and slides one pixel where the source reaches the right or
// bottom edge of the limit, which is why it is one pixel wider and taller than
// the bounds.

#include <cstdint>

#include "core/Color.h"
#include "core/Rect.h"
#include "graphics/GraphicBase.h"
#include "media/FillElement.h"

class DisplayElement;

class MaskedFillGraphic : public GraphicBase {
public:
    // Only limit's right edge is kept as given; its bottom is always kLimitBottom.
    MaskedFillGraphic(const Rect& bounds, const Rect& limit, DisplayElement* element,
                      const Color& color);
    ~MaskedFillGraphic() override;

    // The context word (the entry's element) is not used.
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                 const RegionHolder& clip) override;

    static constexpr int32_t kLimitBottom = 240;

    FillElement& Picture() { return fPicture; }
    const Rect& Limit() const { return fLimit; }

private:
    FillElement fPicture;
    Rect fLimit;
};
