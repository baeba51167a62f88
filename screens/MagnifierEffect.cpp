/*
 * Draws an enlarged piece of some content through a lens. The constructor prepares an off-screen
 * buffer and takes the lens frame and the buffer's fill from the lens element. Draw then rebuilds
 * the full lens frame from the visible part, shrinks it about its centre by the zoom, lets the
 * content draw that smaller area stretched into the buffer, and draws the buffer to the target.
 */
#include "screens/MagnifierEffect.h"

#include <algorithm>

#include "core/Region.h"
#include "media/DisplayElement.h"
#include "screens/TransitionPixels.h"

namespace {

// Moves the span [low, high) inside [0, limit) keeping its length where it
// fits; a longer span is cut to the limit.
void KeepInside(int32_t& low, int32_t& high, int32_t limit)
{
    if (high < low) std::swap(low, high);
    if (low < 0) {
        // Moves the far end by the same amount: [-10, 50) becomes [0, 60).
        high -= low;
        low = 0;
    } else if (high > limit) {
        low -= high - limit;
        high = limit;
    }
    // Matters only for a span longer than the limit: with a limit of 640, [-10, 700) was moved to
    // [0, 710) and is now cut to [0, 640).
    low = std::max(low, 0);
    high = std::min(high, limit);
}

}  // namespace

MagnifierEffect::MagnifierEffect(const Rect& bounds, const Rect& area, int32_t zoom, DisplayElement* lens)
    // The zoom divides the sampled span: 0 would divide by zero.
    : GraphicBase(bounds), fZoom(zoom > 0 ? zoom : 1), fArea(area)
{
    // The given area's bottom is not used; the area reaches down to the bottom of the screen.
    fArea.bottom = Transitions::kScreenArea.bottom;
    SurfaceRef buffer;
    // One column and one row more than the bounds, which Draw needs when it shifts the buffer
    // rectangle by a pixel.
    buffer.DrawWithMode(Rect(0, 0, bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1), Surface::kNone,
                        PixelDepth(PixelDepth::kScreen), PixelFormat(), 0, 0);
    fBuffer.SetSurface(buffer);
    if (lens != nullptr) {
        fLensFrame = lens->GetBounds();
        fBuffer.SetFill(Paint(*lens->SurfaceOf(), false));
    }
}

MagnifierEffect::~MagnifierEffect() = default;

int32_t MagnifierEffect::Draw(uintptr_t context, SurfaceRef& target, const Rect& source, const Rect& destination,
                              const RegionHolder& clip)
{
    // The context must hold the address of a DisplayElement, or 0, which draws nothing.
    return Draw(reinterpret_cast<DisplayElement*>(context), target, source, destination, clip);
}

int32_t MagnifierEffect::Draw(DisplayElement* content, SurfaceRef& target, const Rect& sourceIn,
                              const Rect& destinationIn, const RegionHolder& clip)
{
    if (content == nullptr) return 0;
    Rect source = sourceIn;
    Rect destination = destinationIn;
    // Source and destination lose the same number of rows, so the picture is cut, not squeezed.
    if (source.bottom > fArea.bottom) {
        destination.bottom -= source.bottom - fArea.bottom;
        source.bottom = fArea.bottom;
    }
    if (source.right <= source.left || source.bottom <= source.top) return 0;

    // Against an edge of the screen the lens is cut short; its full frame is
    // measured back from the opposite edge so that the centre stays true.
    const Rect& screen = Transitions::kScreenArea;
    const int32_t lensWidth = fLensFrame.right - fLensFrame.left;
    const int32_t lensHeight = fLensFrame.bottom - fLensFrame.top;
    Rect lens = source;
    // With a lens 100 wide and a source from 0 to 60, left becomes -40 and the centre 10, as for
    // the uncut lens; the source's own centre would be 30.
    if (source.left == screen.left) lens.left = source.right - lensWidth;
    if (source.right == screen.right) lens.right = source.left + lensWidth;
    if (source.top == screen.top) lens.top = source.bottom - lensHeight;
    if (source.bottom == screen.bottom) lens.bottom = source.top + lensHeight;

    const int32_t cx = lens.left + (lens.right - lens.left) / 2;
    const int32_t cy = lens.top + (lens.bottom - lens.top) / 2;
    Rect sampled(cx + (lens.left - cx) / fZoom, cy + (lens.top - cy) / fZoom, cx + (lens.right - cx) / fZoom,
                 cy + (lens.bottom - cy) / fZoom);
    // At zoom 2 that lens, from -40 to 60, samples -15 to 35, which is moved to 0 to 50 so that it
    // keeps its width.
    KeepInside(sampled.left, sampled.right, screen.right);
    KeepInside(sampled.top, sampled.bottom, screen.bottom);
    fSampled = sampled;

    Rect buffer(0, 0, source.right - source.left, source.bottom - source.top);
    // At the area's right or bottom edge the rectangle moves into the buffer's spare column or
    // row.
    if (source.right >= fArea.right) buffer.Offset(Point(1, 0));
    if (source.bottom >= fArea.bottom) buffer.Offset(Point(0, 1));

    SurfaceRef& pixels = *fBuffer.SurfaceOf();
    // The buffer is kept between draws, so content that blends needs a fresh ground, or the last
    // picture would show through.
    if (content->GetFill().Kind() == Paint::kBlend) pixels.FillAll(Color::FromStandard(18));
    if (!content->Draw(pixels, sampled, buffer, RegionHolder())) return 0;
    return fBuffer.Draw(target, buffer, destination, clip) ? 1 : 0;
}
