/*
 * Plans which destination pixels a drawing touches and which source pixel each one takes, then
 * runs copies and fills. Plan cuts the destination rectangle to the buffer, maps its columns and
 * rows onto the source, and last of all cuts the result by the clip into fRects. Copy builds such
 * a walk and picks a way through it: pixel by pixel for differing encodings or depths below 8
 * bits, memcpy for unstretched runs, a gather through the column map for stretched ones. Fill
 * needs no map, so it passes the clipped rectangles straight to FillRows.
 */
#include "host/raster/PixelCopy.h"

#include <cstring>

#include "host/raster/PixelFastPaths.h"
#include "host/raster/PixelRegion.h"

namespace kestro::host {
namespace {

// Nearest neighbour: the source pixel under the centre of destination pixel i
// of count, over a source run of sourceCount from sourceStart.
int64_t Nearest(int64_t i, int64_t count, int64_t sourceStart, int64_t sourceCount) {
    using Wide = __int128;
    // With count 4 and a source run of 2 from 10, i = 0 to 3 give 2/8, 6/8, 10/8 and 14/8, so
    // columns 10, 10, 11, 11. The product of two run lengths near 2^32 passes 64 bits, hence the
    // 128-bit type.
    return sourceStart + int64_t((Wide(2 * i + 1) * sourceCount) / (Wide(2) * count));
}

// Maps destination positions [begin, end) of a run (start, count) onto a source
// run, keeping the contiguous part whose source lies in [0, limit).
void MapRun(int32_t& begin, int32_t& end, int32_t start, int64_t count, int32_t sourceStart, int64_t sourceCount,
            int32_t limit, std::vector<int32_t>& map) {
    map.clear();
    int32_t first = end;
    for (int32_t d = begin; d < end; ++d) {
        const int64_t i = int64_t(d) - start;
        const int64_t s = count == sourceCount ? sourceStart + i : Nearest(i, count, sourceStart, sourceCount);
        // s never falls as d rises, so negative sources can only come first and those at or past
        // limit only last. That is what makes the kept part one run, and what lets the loop stop
        // at the first s that is too large.
        if (s < 0) continue;
        if (s >= limit) break;
        if (first == end) first = d;
        map.push_back(int32_t(s));
    }
    // For d in [0, 5) with s = -2 to 2 and limit 2, the run becomes [2, 4) and map {0, 1}. If
    // nothing was kept, first still equals the old end and the run comes out empty.
    begin = first;
    end = first + int32_t(map.size());
}

// Pixel-sized moves with the size known to the compiler, so each becomes one
// load and store (and the loops can be vectorised) instead of a memcpy call.
template <size_t Bytes>
void GatherRow(uint8_t* out, const uint8_t* in, const int32_t* columns, int32_t count) {
    for (int32_t i = 0; i < count; ++i) std::memcpy(out + size_t(i) * Bytes, in + size_t(columns[i]) * Bytes, Bytes);
}

template <size_t Bytes>
void RepeatPixel(uint8_t* out, const uint8_t* pixel, int32_t count) {
    for (int32_t i = 0; i < count; ++i) std::memcpy(out + size_t(i) * Bytes, pixel, Bytes);
}

// A run of count 32-bit pixels of one stored word: blocks of kBlockPixels
// stored from one vector register, then the pixels left over one at a time.
KESTRO_ROW_LOOP void RepeatWord(uint8_t* out, const uint8_t* pixel, int32_t count) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    int32_t i = 0;
#if KESTRO_PIXEL_BLOCKS
    const PixelBlock block = PixelBlock{} + word;
    // A count of 19 stores two blocks here and leaves three pixels to the loop below.
    for (; i + kBlockPixels <= count; i += kBlockPixels) std::memcpy(out + size_t(i) * 4, &block, sizeof block);
#endif
    for (; i < count; ++i) std::memcpy(out + size_t(i) * 4, &word, 4);
}

// The run of count pixels of bytes each; bytes is 1 to 4.
using RowGather = void (*)(uint8_t*, const uint8_t*, const int32_t*, int32_t);
using RowRepeat = void (*)(uint8_t*, const uint8_t*, int32_t);
// Indexed by bytes per pixel, so slot 0 only pads the table; Copy and FillRows have already dealt
// with depths below 8 bits when they look here.
constexpr RowGather kRowGathers[] = {nullptr, &GatherRow<1>, &GatherRow<2>, &GatherRow<3>, &GatherRow<4>};
constexpr RowRepeat kRowRepeats[] = {nullptr, &RepeatPixel<1>, &RepeatPixel<2>, &RepeatPixel<3>, &RepeatWord};

}  // namespace

PixelCopy::PixelCopy(const PixelBuffer& destination, const PixelRect& destinationRect, const PixelRegion* clip) {
    Plan(destination, destinationRect, nullptr, {}, clip);
}

PixelCopy::PixelCopy(const PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer& source,
                     const PixelRect& sourceRect, const PixelRegion* clip) {
    Plan(destination, destinationRect, &source, sourceRect, clip);
}

void PixelCopy::Plan(const PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer* source,
                     const PixelRect& sourceRect, const PixelRegion* clip) {
    fArea = destinationRect.Intersect(destination.Bounds());
    // Every early return leaves fRects empty, and that, not fArea, is what IsEmpty tests and the
    // ForEach loops run over.
    if (destination.IsEmpty() || fArea.IsEmpty()) return;
    if (source != nullptr) {
        if (source->IsEmpty() || sourceRect.IsEmpty()) return;
        const int64_t dw = int64_t(destinationRect.right) - destinationRect.left;
        const int64_t dh = int64_t(destinationRect.bottom) - destinationRect.top;
        const int64_t sw = int64_t(sourceRect.right) - sourceRect.left;
        const int64_t sh = int64_t(sourceRect.bottom) - sourceRect.top;
        fStretches = dw != sw || dh != sh;
        // Positions count from destinationRect's edge, not from the cut fArea: with a left edge of
        // -3 and fArea starting at 0, the first column is i = 3. MapRun also narrows fArea, which
        // must be done before the clip is applied.
        MapRun(fArea.left, fArea.right, destinationRect.left, dw, sourceRect.left, sw, source->Width(), fColumns);
        MapRun(fArea.top, fArea.bottom, destinationRect.top, dh, sourceRect.top, sh, source->Height(), fRows);
        if (fArea.IsEmpty()) return;
    } else {
        for (int32_t x = fArea.left; x < fArea.right; ++x) fColumns.push_back(x);
        for (int32_t y = fArea.top; y < fArea.bottom; ++y) fRows.push_back(y);
    }
    if (clip == nullptr) {
        fRects.push_back(fArea);
        return;
    }
    const size_t count = clip->RectCount();
    for (size_t i = 0; i < count; ++i) {
        // Cutting to the final fArea keeps every index into fColumns and fRows in range, since
        // those hold entries for fArea alone.
        const PixelRect r = clip->RectAt(i).Intersect(fArea);
        if (!r.IsEmpty()) fRects.push_back(r);
    }
}

bool PixelCopy::Overlap(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.IsEmpty() || b.IsEmpty()) return false;
    const uint8_t* aBegin = a.Bytes();
    const uint8_t* bBegin = b.Bytes();
    // Both ranges are half open, so buffers that merely touch end to end do not overlap.
    return aBegin < bBegin + b.ByteCount() && bBegin < aBegin + a.ByteCount();
}

bool PixelCopy::SameEncoding(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.Layout() != b.Layout()) return false;
    const bool indexed = a.Layout() >= 1 && a.Layout() <= 4;
    // In an indexed layout a stored value means a colour only through its palette, so equal
    // layouts are not enough.
    return !indexed || a.Palette() == b.Palette();
}

void PixelCopy::Copy(PixelBuffer& destination, const PixelRect& destinationRect, const PixelBuffer& source,
                     const PixelRect& sourceRect, const PixelRegion* clip) {
    const PixelBuffer* from = &source;
    PixelBuffer snapshot;
    // With shared memory, a row written early could be the source of a later one, so reads go
    // through the snapshot. It is declared outside the branch because from points at it until the
    // function ends.
    if (Overlap(destination, source)) from = &(snapshot = source);
    const PixelCopy walk(destination, destinationRect, *from, sourceRect, clip);
    if (walk.IsEmpty()) return;
    if (!SameEncoding(destination, *from)) {
        walk.ForEachPixel([&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
            destination.SetColor(dx, dy, from->GetColor(sx, sy));
        });
        return;
    }
    const int32_t bits = destination.Depth();
    // Pixels narrower than a byte have no address of their own, so they cannot be moved by memcpy.
    if (bits < 8) {
        walk.ForEachPixel([&](int32_t dx, int32_t dy, int32_t sx, int32_t sy) {
            destination.SetRaw(dx, dy, from->GetRaw(sx, sy));
        });
        return;
    }
    const size_t bytes = size_t(bits / 8);
    if (!walk.Stretches()) {
        // Without stretching the source columns of a run are consecutive, so sx[0] alone places
        // the whole run.
        walk.ForEachSpan([&](int32_t dy, int32_t begin, int32_t end, int32_t sy, const int32_t* sx) {
            std::memcpy(destination.Row(dy) + size_t(begin) * bytes, from->Row(sy) + size_t(sx[0]) * bytes,
                        size_t(end - begin) * bytes);
        });
        return;
    }
    const RowGather gather = kRowGathers[bytes];
    // The source row is passed from its start because sx holds columns of the buffer, not offsets
    // into the run. This path also serves copies where only the heights differ.
    walk.ForEachSpan([&](int32_t dy, int32_t begin, int32_t end, int32_t sy, const int32_t* sx) {
        gather(destination.Row(dy) + size_t(begin) * bytes, from->Row(sy), sx, end - begin);
    });
}

void PixelCopy::Fill(PixelBuffer& destination, const PixelRect& rect, const PixelRegion* clip, uint32_t raw) {
    // A fill takes no source, so the walk's rectangles are the rectangle within
    // the buffer and the clip's rectangles, with no columns to plan.
    const PixelRect area = rect.Intersect(destination.Bounds());
    if (destination.IsEmpty() || area.IsEmpty()) return;
    if (clip == nullptr) {
        FillRows(destination, area, raw);
        return;
    }
    const size_t count = clip->RectCount();
    // A clip rectangle outside area gives an empty one here, which FillRows ignores.
    for (size_t i = 0; i < count; ++i) FillRows(destination, clip->RectAt(i).Intersect(area), raw);
}

void PixelCopy::FillRows(PixelBuffer& destination, const PixelRect& rect, uint32_t raw) {
    const PixelRect cells = rect.Intersect(destination.Bounds());
    if (destination.IsEmpty() || cells.IsEmpty()) return;
    const int32_t bits = destination.Depth();
    if (bits < 8) {
        for (int32_t y = cells.top; y < cells.bottom; ++y) {
            for (int32_t x = cells.left; x < cells.right; ++x) destination.SetRaw(x, y, raw);
        }
        return;
    }
    // The pixel's stored bytes, taken from a pixel written the ordinary way.
    uint8_t pixel[4] = {};
    const size_t bytes = size_t(bits / 8);
    // Letting SetRaw write the first pixel and reading its bytes back keeps the byte order of each
    // layout out of this function. The loop then writes that pixel again with the same bytes.
    destination.SetRaw(cells.left, cells.top, raw);
    std::memcpy(pixel, destination.Row(cells.top) + size_t(cells.left) * bytes, bytes);
    const RowRepeat repeat = kRowRepeats[bytes];
    const int32_t width = cells.Width();
    for (int32_t y = cells.top; y < cells.bottom; ++y) {
        uint8_t* out = destination.Row(y) + size_t(cells.left) * bytes;
        if (bytes == 1) {
            std::memset(out, pixel[0], size_t(width));
        } else {
            repeat(out, pixel, width);
        }
    }
}

}  // namespace kestro::host
