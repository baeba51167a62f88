#pragma once

#include <cstdint>
#include <vector>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"

namespace kestro::host {

class PixelRegion;

// The pixel walk under every fill, copy, raster operation and blend of the
// drawing stand-ins: which destination pixels a drawing touches and which
// source pixel each one takes.
// (1) A walk never touches a pixel outside the destination buffer, outside the
//     clip region (when one is given) or outside the destination rectangle, and
//     never names a source pixel outside the source buffer: a destination pixel
//     whose source lies outside is left alone.
// (2) When the two rectangles differ in size the source is stretched or shrunk
//     by nearest neighbour: destination column i of w takes source column
//     ((2i + 1) * sourceWidth) / (2w), the source pixel under its centre; rows
//     alike. A rectangle with a reversed edge pair covers nothing.
// (3) Pixels are visited band by band from the clip's rectangles, each row
//     left to right: no per-pixel region test.
class PixelCopy {
public:
    // A walk over a destination rectangle with no source (fills).
    PixelCopy(const PixelBuffer& destination, const PixelRect& destinationRect, const PixelRegion* clip);
    // A walk taking pixels from sourceRect of source.
    PixelCopy(const PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer& source,
              const PixelRect& sourceRect, const PixelRegion* clip);

    bool IsEmpty() const { return fRects.empty(); }
    bool Stretches() const { return fStretches; }
    // The destination rectangles the walk covers, in band order.
    const std::vector<PixelRect>& Rects() const { return fRects; }

    // fn(dx, dy, sx, sy) for every pixel; without a source, sx = dx and sy = dy.
    template <class Fn>
    void ForEachPixel(Fn&& fn) const {
        for (const PixelRect& r : fRects) {
            for (int32_t y = r.top; y < r.bottom; ++y) {
                const int32_t sy = SourceRow(y);
                for (int32_t x = r.left; x < r.right; ++x) fn(x, y, SourceColumn(x), sy);
            }
        }
    }

    // fn(dy, dxBegin, dxEnd, sy, sx) for every run of a row, where sx[i] is the
    // source column of destination column dxBegin + i.
    template <class Fn>
    void ForEachSpan(Fn&& fn) const {
        for (const PixelRect& r : fRects) {
            const int32_t* columns = fColumns.data() + (r.left - fArea.left);
            for (int32_t y = r.top; y < r.bottom; ++y) fn(y, r.left, r.right, SourceRow(y), columns);
        }
    }

    int32_t SourceColumn(int32_t dx) const { return fColumns[size_t(dx - fArea.left)]; }
    int32_t SourceRow(int32_t dy) const { return fRows[size_t(dy - fArea.top)]; }

    // Copies source pixels as they are when the layouts match (and, for
    // indexed layouts, the palettes), else by colour. Source and destination
    // may be the same buffer, overlapping or not.
    static void Copy(PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer& source,
                     const PixelRect& sourceRect, const PixelRegion* clip);
    // Sets every pixel of the rectangle to a stored value.
    static void Fill(PixelBuffer& destination, const PixelRect& rect, const PixelRegion* clip, uint32_t raw);
    // Fill of one rectangle (cut to the buffer), a row at a time.
    static void FillRows(PixelBuffer& destination, const PixelRect& rect, uint32_t raw);

    // combine(destinationRaw, sourceRaw) -> the new stored value, with the
    // source value first converted to the destination's layout when the two
    // differ; a pixel is written only when its value changes.
    template <class Combine>
    static void CombineRaw(PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer& source,
                           const PixelRect& sourceRect, const PixelRegion* clip, Combine&& combine) {
        const PixelBuffer* from = &source;
        PixelBuffer snapshot;
        if (Overlap(destination, source)) from = &(snapshot = source);
        const bool convert = !SameEncoding(destination, *from);
        PixelCopy(destination, destinationRect, *from, sourceRect, clip).ForEachPixel(
            [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
                uint32_t s = from->GetRaw(sx, sy);
                if (convert) s = destination.Encode(from->Decode(s));
                const uint32_t d = destination.GetRaw(dx, dy);
                const uint32_t n = combine(d, s);
                if (n != d) destination.SetRaw(dx, dy, n);
            });
    }

    // combine(destinationColour, sourceColour) -> the new colour; a pixel is
    // written only when its colour changes.
    template <class Combine>
    static void CombineColor(PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer& source,
                             const PixelRect& sourceRect, const PixelRegion* clip, Combine&& combine) {
        const PixelBuffer* from = &source;
        PixelBuffer snapshot;
        if (Overlap(destination, source)) from = &(snapshot = source);
        PixelCopy(destination, destinationRect, *from, sourceRect, clip).ForEachPixel(
            [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
                const Quad d = destination.GetColor(dx, dy);
                const Quad n = combine(d, from->GetColor(sx, sy));
                if (n != d) destination.SetColor(dx, dy, n);
            });
    }

    // Whether two buffers share any byte of memory.
    static bool Overlap(const PixelBuffer& a, const PixelBuffer& b);
    // Whether a stored value means the same colour in both buffers.
    static bool SameEncoding(const PixelBuffer& a, const PixelBuffer& b);

private:
    void Plan(const PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer* source,
              const PixelRect& sourceRect, const PixelRegion* clip);

    PixelRect fArea;               // the destination pixels before the clip region
    std::vector<int32_t> fColumns;  // source column per destination column of fArea
    std::vector<int32_t> fRows;     // source row per destination row of fArea
    std::vector<PixelRect> fRects;  // fArea within the clip region
    bool fStretches = false;
};

}  // namespace kestro::host
