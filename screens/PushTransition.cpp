/*
 * Slides one image out and another in by moving pairs of source and destination rectangles a step
 * at a time. The constructor shares the two images' surfaces, blends a seam strip from their
 * meeting edges, builds the ghosted copies and sets the starting rectangles. Each tick takes a
 * distance from a table and moves the rectangles one way or the other, until the seam has no room
 * left and the push is marked finished. Drawing places the rectangles on the target, and it is the
 * draw after the finish that marks the push done, so ticks alone never complete it. The distance
 * depends on the number of ticks, not on the time between them.
 */
#include "screens/PushTransition.h"

#include <algorithm>

#include "core/Region.h"
#include "screens/TransitionPixels.h"

namespace {

// The distance of each tick: easing in, then out; the last holds on.
constexpr int32_t kSteps[10] = {100, 25, 50, 100, 125, 125, 100, 50, 25, 25};

// A null image leaves the element as it was, with no surface or fill taken over.
void Share(FillElement& element, DisplayElement* from)
{
    if (from == nullptr) return;
    element.SetSurface(*from->SurfaceOf());
    element.SetFill(from->GetFill());
}

bool DrawPart(FillElement& element, SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip)
{
    // An empty rectangle would draw the whole image: a part with nothing in
    // it is not drawn at all.
    if (source.IsEmpty() || destination.IsEmpty()) return false;
    return element.Draw(target, source, destination, clip);
}

}  // namespace

// Both images should have the same width: the seam strip of one is located by the right edge of
// the other.
PushTransition::PushTransition(const Rect& bounds, DisplayElement* outgoing, DisplayElement* incoming,
                               int32_t direction, Milliseconds start, Milliseconds duration, const Paint& seamPaint)
    : GraphicBase(bounds), TransitionClock(start, duration), fDirection(direction)
{
    Share(fOutgoing, outgoing);
    Share(fIncoming, incoming);

    SurfaceRef seam;
    seam.DrawWithMode(Transitions::kStripSize, Surface::kNone, PixelDepth(PixelDepth::kScreen), PixelFormat(), 0,
                      0);
    fSeam.SetSurface(seam);
    fSeam.SetFill(seamPaint);
    fSeamSource = fSeam.GetBounds();

    // The seam: the first image's edge on the seam side, the other image's
    // far edge blended over it, so that each image fades into the other.
    FillElement& first = direction == 1 ? fIncoming : fOutgoing;
    FillElement& other = direction == 1 ? fOutgoing : fIncoming;
    const Rect firstFrame = first.GetBounds();
    Rect otherPart = fSeamSource;
    // For images 640 wide and a strip 20 wide the offset is 640 - 20 = 620, so the part taken is
    // 620 to 640.
    otherPart.Offset(Point(firstFrame.right - fSeamSource.right, 0));
    const RegionHolder noClip;
    // The plain copy has to come first, since it would overwrite the masked blend that follows.
    SurfaceRef::CopyBitsFrom(*first.SurfaceOf(), *fSeam.SurfaceOf(), fSeamSource, fSeamSource, noClip, Paint());
    SurfaceRef::CopyBitsFrom(*other.SurfaceOf(), *fSeam.SurfaceOf(), otherPart, fSeamSource, noClip,
                             Transitions::FallingMask());

    // The ghosts: each image with two faint copies of itself trailing it.
    Paint level;
    level.SetBlendLevel(52);
    // The copies are offset against the movement: to the right when the push goes left, to the
    // left when it goes right.
    const Point trail(direction == 1 ? 4 : -4, 0);
    for (auto [ghost, image] : {std::pair{&fGhostIncoming, &fIncoming}, std::pair{&fGhostOutgoing, &fOutgoing}}) {
        Share(*ghost, image);
        StampCopies(*ghost->SurfaceOf(), *image->SurfaceOf(), level, 2, trail, Point(0, 0));
    }

    // Each image loses the seam's width on its seam side; the incoming one
    // starts with nothing shown, at that edge.
    const int32_t seamWidth = fSeamSource.right - fSeamSource.left;
    const Rect in = fIncoming.GetBounds();
    const Rect out = fOutgoing.GetBounds();
    // For images 640 wide and a seam of 20, the incoming source starts as the empty 20 to 20 and
    // lands at 640 to 640. The outgoing image keeps 0 to 620 and the seam takes 620 to 640, so the
    // three fill the width from the start.
    if (direction == 1) {
        fIncomingSource = Rect(in.left + seamWidth, in.top, in.left + seamWidth, in.bottom);
        fIncomingDestination = Rect(in.right, in.top, in.right, in.bottom);
        fOutgoingSource = Rect(out.left, out.top, out.right - seamWidth, out.bottom);
        fOutgoingDestination = fOutgoingSource;
        fSeamDestination = Rect(out.right - seamWidth, fSeamSource.top, out.right, fSeamSource.bottom);
    } else {
        fIncomingSource = Rect(in.right - seamWidth, in.top, in.right - seamWidth, in.bottom);
        fIncomingDestination = Rect(in.left, in.top, in.left, in.bottom);
        fOutgoingSource = Rect(out.left + seamWidth, out.top, out.right, out.bottom);
        fOutgoingDestination = fOutgoingSource;
        fSeamDestination = Rect(out.left, fSeamSource.top, out.left + seamWidth, fSeamSource.bottom);
    }
}

PushTransition::~PushTransition() = default;

// Source and destination change by the same amount, so the parts are moved and not scaled. With
// images 640 wide, a seam of 20 and a step of 25, the incoming part 595 to 620 lands at 0 to 25,
// the seam at 25 to 45 and the outgoing part 20 to 615 at 45 to 640.
void PushTransition::StepRight(int32_t s)
{
    const Rect out = fOutgoing.GetBounds();
    // The source's left edge serves as the distance still to go, which counts on the incoming
    // image's frame starting at 0.
    if (fIncomingSource.left > s) {
        fIncomingDestination.right += s;
        fIncomingSource.left -= s;
        // With equal widths both images have the same distance left, so this case arises only for
        // a narrower outgoing image. The part becomes empty and is no longer drawn.
        if (fOutgoingSource.right - s < fOutgoingSource.left) {
            fOutgoingSource.right = fOutgoingSource.left;
            fOutgoingDestination.left = out.right;
        } else {
            fOutgoingSource.right -= s;
            fOutgoingDestination.left += s;
        }
    } else {
        // The last move is cut to what remains: with 20 left and a step of 25, everything moves
        // 20.
        const int32_t r = fIncomingSource.left;
        fIncomingDestination.right += r;
        fOutgoingDestination.left = std::min(fOutgoingDestination.left + r, out.right);
        fOutgoingSource.right = fOutgoingSource.left;
        fIncomingSource.left = 0;
    }
    // A step that just reaches the edge is still taken. Once finished the seam may stay short of
    // it, because the next draw shows the incoming image alone.
    if (fSeamDestination.right + s > out.right) {
        fFinished = 1;
    } else {
        fSeamDestination.Offset(Point(s, 0));
    }
}

void PushTransition::StepLeft(int32_t s)
{
    const Rect in = fIncoming.GetBounds();
    const Rect out = fOutgoing.GetBounds();
    // The part of the incoming image not yet shown lies to the right of its source, so the
    // remainder is measured from the frame's right edge.
    const int32_t left = in.right - fIncomingSource.right;
    if (left > s) {
        fIncomingDestination.left -= s;
        fIncomingSource.right += s;
        if (fOutgoingSource.left + s > fOutgoingSource.right) {
            fOutgoingSource.left = fOutgoingSource.right;
            fOutgoingDestination.right = out.left;
        } else {
            fOutgoingSource.left += s;
            fOutgoingDestination.right -= s;
        }
    } else {
        fIncomingDestination.left -= left;
        fOutgoingDestination.right = std::max(fOutgoingDestination.right - left, out.left);
        fOutgoingSource.left = fOutgoingSource.right;
        fIncomingSource.right = in.right;
    }
    if (fSeamDestination.left - s < out.left) {
        fFinished = 1;
    } else {
        fSeamDestination.Offset(Point(-s, 0));
    }
}

void PushTransition::Tick(Milliseconds now)
{
    MarkTick(now);
    ++fTickCount;
    // The count is raised first, so the first tick reads entry 1. The first nine ticks move 25,
    // 50, 100, 125, 125, 100, 50, 25 and 25, together 625, and each later one 25.
    fStep = kSteps[std::min(fTickCount, 9)];
    if (fDirection == 1) {
        StepLeft(fStep);
    } else {
        StepRight(fStep);
    }
    Invalidate();
}

int32_t PushTransition::Draw(uintptr_t /*context*/, SurfaceRef& target, const Rect& /*source*/,
                             const Rect& destination, const RegionHolder& clip)
{
    // The rectangles stay in the images' own coordinates, where the steps are
    // bounded by the images' frames; the first draw fixes where they land.
    if (fFirstDraw != 0) {
        fOrigin = destination.TopLeft();
        fFirstDraw = 0;
    }
    // The rectangle is taken by value, so the offset never reaches the stored ones that the steps
    // go on changing.
    auto placed = [this](Rect rect) { return rect.Offset(fOrigin); };
    if (fFinished != 0) {
        const Rect whole = fIncoming.GetBounds();
        const bool drawn = DrawPart(fIncoming, target, whole, placed(whole), clip);
        // Done is set even when the image could not be drawn; only the return value tells the
        // difference.
        fDone = 1;
        return drawn ? 1 : 0;
    }
    DrawPart(fGhostOutgoing, target, fOutgoingSource, placed(fOutgoingDestination), clip);
    DrawPart(fSeam, target, fSeamSource, placed(fSeamDestination), clip);
    DrawPart(fGhostIncoming, target, fIncomingSource, placed(fIncomingDestination), clip);
    return 1;
}
