/*
 * Builds the gradient masks and does the pixel work behind soft edges and ghost images. FillRamp
 * writes a linear ramp straight into a surface's rows, and the shared masks are such ramps wrapped
 * in a Paint. StampCopies and SmearEdge go through CopyBitsFrom instead, repeating a picture at
 * growing offsets so that the paint passed in decides how strongly each copy shows.
 */
#include "screens/TransitionPixels.h"

#include "core/Region.h"
#include "graphics/PixelReader.h"

namespace Transitions {
namespace {

Paint MakeMask(uint8_t from, uint8_t to)
{
    SurfaceRef mask;
    // Without a surface the result is a plain Paint with no usable mask, which SharedMask tries to
    // replace at its next call.
    if (mask.DrawWithMode(kStripSize, Surface::kGWorld, PixelDepth(8), PixelFormat(), 0, 0) != 1) return Paint();
    FillRamp(mask, from, to, kStripSize, false);
    return Paint(mask, false);
}

}  // namespace

// Made again while it could not be made (before the surface kinds exist).
const Paint& SharedMask(Paint& mask, uint8_t from, uint8_t to)
{
    if (mask.Pattern() == nullptr || !mask.Pattern()->IsValid()) mask = MakeMask(from, to);
    return mask;
}

const Paint& RisingMask()
{
    // Static, so the returned reference stays valid; a rebuild assigns into the same object.
    static Paint mask;
    return SharedMask(mask, 1, 254);
}

const Paint& FallingMask()
{
    static Paint mask;
    return SharedMask(mask, 254, 1);
}

}  // namespace Transitions

bool FillRamp(SurfaceRef& surface, uint8_t from, uint8_t to, const Rect& rect, bool vertical)
{
    if (surface.Kind() != Surface::kGWorld || !surface.IsValid()) return false;
    Rect bounds;
    surface.GetBounds(bounds);
    // The loops below write through raw row addresses with no further check, so this test is what
    // keeps them inside the surface.
    if (rect.left < bounds.left || rect.top < bounds.top || rect.right > bounds.right ||
        rect.bottom > bounds.bottom || rect.right <= rect.left || rect.bottom <= rect.top) {
        return false;
    }
    PixelDepth depth;
    surface.GetPixelDepth(depth);
    PixelReader pixels(surface);
    if (!pixels.IsReady()) return false;
    int32_t byteInPixel = 0;
    int32_t pixelBytes = 1;
    if (depth.Value() == 32) {
        pixelBytes = 4;
        const uint32_t format = pixels.Format().Kind();
        // Formats 15 and 16 take the value in the pixel's first byte, 17 and 18 in its last; the
        // other three bytes are left alone.
        if (format == 15 || format == 16) {
            byteInPixel = 0;
        } else if (format == 17 || format == 18) {
            byteInPixel = 3;
        } else {
            return false;
        }
    } else if (depth.Value() != 8) {
        return false;
    }
    const int32_t n = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    // Signed, so that a ramp can fall. From 1 to 254 over 100 pixels, d is 253: pixel 0 gets 1,
    // pixel 50 gets 1 + 12650 / 99 = 128, and pixel 99 gets exactly 254.
    const int32_t d = int32_t(to) - int32_t(from);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = pixels.RowAddress(y - bounds.top);
        if (row == nullptr) return false;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const int32_t i = vertical ? y - rect.top : x - rect.left;
            // A ramp one pixel long is its first value alone.
            const int32_t value = n > 1 ? from + i * d / (n - 1) : from;
            row[(x - bounds.left) * pixelBytes + byteInPixel] = uint8_t(value);
        }
    }
    surface.MarkHasContent();
    return true;
}

bool StampCopies(SurfaceRef& destination, const SurfaceRef& source, const Paint& paint, int32_t count,
                 const Point& step, const Point& origin)
{
    Rect from = Transitions::kScreenArea;
    from.Offset(origin);
    bool drew = false;
    // Counting from 1 leaves out a copy at the unmoved place: step (3, 0) and count 2 give offsets
    // 3 and 6.
    for (int32_t k = 1; k <= count; ++k) {
        Rect to = from;
        to.Offset(Point(step.x * k, step.y * k));
        if (SurfaceRef::CopyBitsFrom(source, destination, from, to, RegionHolder(), paint) != 0) drew = true;
    }
    return drew;
}

bool SmearEdge(SurfaceRef& destination, const SurfaceRef& source, const Paint& paint, int32_t count, int32_t step,
               int32_t edgeX, int32_t direction)
{
    Rect bounds;
    source.GetBounds(bounds);
    const int32_t sense = direction == 1 ? 1 : -1;
    bool drew = false;
    const Rect parts[2] = {Rect(bounds.left, bounds.top, edgeX, bounds.bottom),
                           Rect(edgeX, bounds.top, bounds.right, bounds.bottom)};
    for (const Rect& part : parts) {
        // An edge on the image's left or right border leaves one part empty, and only the other is
        // smeared.
        if (part.right <= part.left || part.bottom <= part.top) continue;
        for (int32_t k = 1; k <= count; ++k) {
            Rect to = part;
            to.Offset(Point(sense * step * k, 0));
            // Each copy reads source, not the result so far, so ghosts do not pile up on earlier
            // ghosts while destination has pixels of its own.
            if (SurfaceRef::CopyBitsFrom(source, destination, part, to, RegionHolder(), paint) != 0) drew = true;
        }
    }
    return drew;
}
