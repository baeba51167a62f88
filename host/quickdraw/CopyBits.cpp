#include "host/quickdraw/CopyBits.h"

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "host/raster/PixelCopy.h"
#include "host/raster/PixelFastPaths.h"
#include "host/raster/PixelMix.h"

namespace kestro::host {
namespace {

// A rectangle of a pixel map that the destination rectangle maps onto.
struct Mapping {
    const PixMap* map = nullptr;
    PixelRect rect;
};

// The parts of the destination rectangle that (2) lets a copy draw into, in
// local coordinates, before the source is considered.
std::vector<PixelRect> DrawingParts(const PixMap& destination, const PixelRect& destinationRect,
                                    const ClipArea& clip) {
    ClipArea area = clip;
    if (const GraphicsPort* port = CurrentPort(); port != nullptr && &port->GetPixMap() == &destination) {
        area = area.Intersect(PortDrawingArea(*port));
    }
    return area.Cut(destinationRect.Intersect(destination.bounds));
}

// An unscaled copy of stored values a row at a time; the pixel maps share a
// layout of whole bytes per pixel.
void CopyRows(const PixMap& source, PixMap& destination, const PixelRect& sourceRect,
              const PixelRect& destinationRect, const ClipArea& clip) {
    const int32_t dx = destinationRect.left - sourceRect.left;
    const int32_t dy = destinationRect.top - sourceRect.top;
    // The source's pixels where the copy would put them.
    const PixelRect held = PixelRect{source.bounds.left + dx, source.bounds.top + dy, source.bounds.right + dx,
                                     source.bounds.bottom + dy};
    const int32_t bytes = source.PixelSize() / 8;
    for (const PixelRect& part : DrawingParts(destination, destinationRect, clip)) {
        const PixelRect cells = part.Intersect(held);
        if (cells.IsEmpty()) continue;
        const size_t length = size_t(cells.Width()) * size_t(bytes);
        for (int32_t y = cells.top; y < cells.bottom; ++y) {
            const uint8_t* from = source.pixels.Row(y - dy - source.bounds.top) +
                                  int64_t{cells.left - dx - source.bounds.left} * bytes;
            uint8_t* to = destination.pixels.Row(y - destination.bounds.top) +
                          int64_t{cells.left - destination.bounds.left} * bytes;
            std::memmove(to, from, length);
        }
    }
}

// The buffer column (horizontal) or row of m that destination offset maps onto
// by (1); offsets count from the destination rectangle's left or top edge.
int32_t MappedCoordinate(const Mapping& m, const PixelRect& destinationRect, int32_t offset, bool horizontal) {
    const int64_t extent = horizontal ? m.rect.Width() : m.rect.Height();
    const int64_t start = horizontal ? m.rect.left : m.rect.top;
    const int64_t origin = horizontal ? m.map->bounds.left : m.map->bounds.top;
    const int64_t span = horizontal ? destinationRect.Width() : destinationRect.Height();
    return int32_t(start + offset * extent / span - origin);
}

// Whether nothing can be drawn: an empty rectangle or a map without pixels.
bool NothingToWalk(const PixMap& destination, const PixelRect& destinationRect, const Mapping& first,
                   const std::optional<Mapping>& second) {
    if (destinationRect.IsEmpty() || first.rect.IsEmpty()) return true;
    if (second && second->rect.IsEmpty()) return true;
    if (destination.pixels.IsEmpty() || first.map->pixels.IsEmpty()) return true;
    return second && second->map->pixels.IsEmpty();
}

// Visits the destination pixels of (2) with the buffer coordinates of the
// destination pixel and of the pixels it maps to in each mapping:
// fn(dx, dy, sx, sy, mx, my); mx and my are 0 without a second mapping.
template <typename Fn>
void Walk(PixMap& destination, const PixelRect& destinationRect, const ClipArea& clip,
          const Mapping& first, const std::optional<Mapping>& second, Fn&& fn) {
    if (NothingToWalk(destination, destinationRect, first, second)) return;
    auto along = [&](const Mapping& m, int32_t offset, bool horizontal) {
        return MappedCoordinate(m, destinationRect, offset, horizontal);
    };
    std::vector<int32_t> firstColumns, secondColumns;
    for (const PixelRect& part : DrawingParts(destination, destinationRect, clip)) {
        firstColumns.clear();
        secondColumns.clear();
        for (int32_t x = part.left; x < part.right; ++x) {
            firstColumns.push_back(along(first, x - destinationRect.left, true));
            if (second) secondColumns.push_back(along(*second, x - destinationRect.left, true));
        }
        for (int32_t y = part.top; y < part.bottom; ++y) {
            const int32_t sy = along(first, y - destinationRect.top, false);
            if (sy < 0 || sy >= first.map->pixels.Height()) continue;
            const int32_t my = second ? along(*second, y - destinationRect.top, false) : 0;
            if (second && (my < 0 || my >= second->map->pixels.Height())) continue;
            const int32_t dy = y - destination.bounds.top;
            for (int32_t x = part.left; x < part.right; ++x) {
                const size_t i = size_t(x - part.left);
                const int32_t sx = firstColumns[i];
                if (sx < 0 || sx >= first.map->pixels.Width()) continue;
                const int32_t mx = second ? secondColumns[i] : 0;
                if (second && (mx < 0 || mx >= second->map->pixels.Width())) continue;
                fn(x - destination.bounds.left, dy, sx, sy, mx, my);
            }
        }
    }
}

bool SameStoredColours(const PixMap& a, const PixMap& b) {
    if (a.Layout() != b.Layout()) return false;
    if (a.Layout() >= 1 && a.Layout() <= 4) {
        return a.colorSeed == b.colorSeed || a.pixels.Palette() == b.pixels.Palette();
    }
    return true;
}

uint8_t Mix(uint32_t s, uint32_t d, uint32_t a) {
    if (a == 0) return uint8_t(d);
    if (a >= 255) return uint8_t(s);
    return uint8_t((s * a + d * (255 - a)) >> 8);
}

uint8_t MixWide(uint32_t s, uint32_t d, uint32_t w) {
    return uint8_t((uint64_t(s) * w + uint64_t(d) * (0xFFFF - w) + 0x7FFF) / 0xFFFF);
}

// A copy of the source when it is the destination itself, so that an
// overlapping copy reads the pixels as they were before it began.
const PixMap& Unaliased(const PixMap& source, const PixMap& destination, std::optional<PixMap>& copy) {
    if (&source != &destination) return source;
    copy.emplace(source);
    return *copy;
}

// The pixels Walk visits, a run of a row at a time: fn(dy, dx, count, sy, sx,
// my, mx) for destination buffer pixels dx to dx + count - 1 of row dy, where
// sx[i] (and mx[i], with a second mapping) is the buffer column that pixel
// dx + i maps onto. Columns map in order, so the pixels whose source and mask
// lie inside their buffers form one run of each part's row.
template <typename Fn>
void WalkRuns(PixMap& destination, const PixelRect& destinationRect, const ClipArea& clip, const Mapping& first,
              const std::optional<Mapping>& second, Fn&& fn) {
    if (NothingToWalk(destination, destinationRect, first, second)) return;
    std::vector<int32_t> firstColumns, secondColumns;
    for (const PixelRect& part : DrawingParts(destination, destinationRect, clip)) {
        firstColumns.clear();
        secondColumns.clear();
        int32_t begin = part.right, end = part.left;
        for (int32_t x = part.left; x < part.right; ++x) {
            const int32_t sx = MappedCoordinate(first, destinationRect, x - destinationRect.left, true);
            const int32_t mx =
                second ? MappedCoordinate(*second, destinationRect, x - destinationRect.left, true) : 0;
            const bool inside = sx >= 0 && sx < first.map->pixels.Width() &&
                                (!second || (mx >= 0 && mx < second->map->pixels.Width()));
            if (!inside) continue;
            if (begin == part.right) begin = x;
            end = x + 1;
            firstColumns.push_back(sx);
            if (second) secondColumns.push_back(mx);
        }
        if (begin >= end) continue;
        for (int32_t y = part.top; y < part.bottom; ++y) {
            const int32_t sy = MappedCoordinate(first, destinationRect, y - destinationRect.top, false);
            if (sy < 0 || sy >= first.map->pixels.Height()) continue;
            const int32_t my = second ? MappedCoordinate(*second, destinationRect, y - destinationRect.top, false) : 0;
            if (second && (my < 0 || my >= second->map->pixels.Height())) continue;
            fn(y - destination.bounds.top, begin - destination.bounds.left, end - begin, sy, firstColumns.data(), my,
               secondColumns.data());
        }
    }
}

uint32_t LoadWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

void StoreWord(uint8_t* p, uint32_t word) { std::memcpy(p, &word, 4); }

// A stored value of a 32-bit layout as the four bytes SetRaw writes, read as
// one machine word.
uint32_t StoredWord(uint32_t raw) {
    const uint8_t bytes[4] = {uint8_t(raw >> 24), uint8_t(raw >> 16), uint8_t(raw >> 8), uint8_t(raw)};
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Copies the words of a row whose colour bytes (mask) are not the key's: a
// block of pixels at a time, each lane keeping the destination's word where
// the source's equals the key, then the pixels left over.
KESTRO_ROW_LOOP void KeyedRow(uint8_t* out, const uint8_t* in, int32_t count, uint32_t mask, uint32_t key) {
    int32_t i = 0;
#if KESTRO_PIXEL_BLOCKS
    for (; i + kBlockPixels <= count; i += kBlockPixels) {
        PixelBlock s, d;
        std::memcpy(&s, in + size_t(i) * 4, sizeof s);
        std::memcpy(&d, out + size_t(i) * 4, sizeof d);
        const PixelBlock keyed = PixelBlock((s & mask) == key);
        const PixelBlock result = (d & keyed) | (s & ~keyed);
        std::memcpy(out + size_t(i) * 4, &result, sizeof result);
    }
#endif
    for (; i < count; ++i) {
        const uint32_t s = LoadWord(in + size_t(i) * 4);
        const uint32_t d = LoadWord(out + size_t(i) * 4);
        StoreWord(out + size_t(i) * 4, (s & mask) == key ? d : s);
    }
}

bool Consecutive(const int32_t* columns, int32_t count) { return columns[count - 1] - columns[0] == count - 1; }

// What the fast paths take a source pixel for: the 32-bit words of a source of
// the destination's own 32-bit layout, or each index of an 8-bit source looked
// up in a table of what the general path would store for it.
class SourceWords {
public:
    // keyColour, when given, marks the source values whose colour is the key:
    // those pixels are left (At answers false). False when the pair of maps
    // has no fast path.
    bool Take(const PixelBuffer& from, const PixelBuffer& to, std::optional<Quad> keyColour) {
        if (!PixelFastPathsEnabled() || PixelCopy::Overlap(from, to)) return false;
        if (from.Depth() == 32 && to.Layout() == from.Layout()) {
            fWide = true;
            fColourMask = StoredWord(from.Encode(0x00FFFFFF));
            if (keyColour) fKey = StoredWord(from.Encode(*keyColour));
            fKeyed = keyColour.has_value();
            return true;
        }
        // An 8-bit source into a 32-bit destination by colour, or into its own
        // layout and colours as stored.
        if (from.Depth() != 8) return false;
        const bool raw = to.Layout() == from.Layout() && (from.Layout() != 4 || from.Palette() == to.Palette());
        if (!raw && to.Depth() != 32) return false;
        fTo8 = raw;
        for (uint32_t i = 0; i < 256; ++i) {
            fSkip[i] = keyColour && (from.Decode(i) & 0x00FFFFFF) == *keyColour;
            fTable[i] = raw ? i : StoredWord(to.Encode(from.Decode(i)));
        }
        return true;
    }

    // Whether the source is 32-bit words of the destination's layout.
    bool Wide() const { return fWide; }
    // Whether the destination takes 8-bit values (else 32-bit words).
    bool To8() const { return fTo8; }

    // The source pixel at column sx of row, as the destination would store it;
    // false for a pixel of the key colour.
    bool At(const uint8_t* row, int32_t sx, uint32_t& word) const {
        if (fWide) {
            word = LoadWord(row + size_t(sx) * 4);
            return !fKeyed || (word & fColourMask) != fKey;
        }
        const uint8_t index = row[sx];
        word = fTable[index];
        return !fSkip[index];
    }

    // A copy of a run, keyed or not: the whole row as the general path writes it.
    void CopyRun(uint8_t* out, const uint8_t* row, const int32_t* sx, int32_t count) const {
        if (fWide && Consecutive(sx, count)) {
            const uint8_t* in = row + size_t(sx[0]) * 4;
            if (!fKeyed) {
                std::memmove(out, in, size_t(count) * 4);
                return;
            }
            KeyedRow(out, in, count, fColourMask, fKey);
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            uint32_t word;
            if (!At(row, sx[i], word)) continue;
            if (fTo8) {
                out[i] = uint8_t(word);
            } else {
                StoreWord(out + size_t(i) * 4, word);
            }
        }
    }

private:
    bool fWide = false;
    bool fKeyed = false;
    bool fTo8 = false;
    uint32_t fColourMask = 0xFFFFFFFF;
    uint32_t fKey = 0;
    // Filled by Take for 8-bit sources only.
    bool fSkip[256];
    uint32_t fTable[256];
};

// Copies (keyed or not) a run at a time when SourceWords takes the pair of maps.
bool CopyRuns(const PixMap& source, PixMap& destination, const PixelRect& sourceRect,
              const PixelRect& destinationRect, const ClipArea& clip, std::optional<Quad> keyColour) {
    SourceWords words;
    if (!words.Take(source.pixels, destination.pixels, keyColour)) return false;
    const size_t bytes = words.To8() ? 1 : 4;
    PixelBuffer& to = destination.pixels;
    WalkRuns(destination, destinationRect, clip, Mapping{&source, sourceRect}, std::nullopt,
             [&](int32_t dy, int32_t dx, int32_t count, int32_t sy, const int32_t* sx, int32_t, const int32_t*) {
                 words.CopyRun(to.Row(dy) + size_t(dx) * bytes, source.pixels.Row(sy), sx, count);
             });
    return true;
}

// CopyDeepMask a run at a time: a 1- or 8-bit mask into a 32-bit destination.
bool MaskRuns(const PixMap& source, const PixMap& mask, PixMap& destination, const PixelRect& sourceRect,
              const PixelRect& maskRect, const PixelRect& destinationRect, const ClipArea& clip) {
    const PixelBuffer& weights = mask.pixels;
    PixelBuffer& to = destination.pixels;
    if (to.Depth() != 32 || (weights.Depth() != 8 && weights.Depth() != 1)) return false;
    if (PixelCopy::Overlap(weights, to)) return false;
    SourceWords words;
    if (!words.Take(source.pixels, to, std::nullopt)) return false;
    // The destination's colour bytes, from its own encoding.
    const uint32_t colourMask = StoredWord(to.Encode(0x00FFFFFF));
    const bool byteMask = weights.Depth() == 8;
    const int extraShift = std::countr_zero(~colourMask);
    WalkRuns(destination, destinationRect, clip, Mapping{&source, sourceRect}, Mapping{&mask, maskRect},
             [&](int32_t dy, int32_t dx, int32_t count, int32_t sy, const int32_t* sx, int32_t my,
                 const int32_t* mx) {
                 uint8_t* out = to.Row(dy) + size_t(dx) * 4;
                 const uint8_t* in = source.pixels.Row(sy);
                 const uint8_t* weightRow = weights.Row(my);
                 if (words.Wide() && byteMask && Consecutive(sx, count) && Consecutive(mx, count)) {
                     MixRunByMask(in + size_t(sx[0]) * 4, out, weightRow + mx[0], count, extraShift);
                     return;
                 }
                 for (int32_t i = 0; i < count; ++i) {
                     const uint32_t m = uint32_t(mx[i]);
                     const uint32_t weight =
                         byteMask ? weightRow[m] : ((weightRow[m / 8] >> (7 - m % 8)) & 1) != 0 ? 255 : 0;
                     if (weight == 0) continue;
                     uint32_t s;
                     words.At(in, sx[i], s);
                     StoreWord(out + size_t(i) * 4, MixWords(s, LoadWord(out + size_t(i) * 4), weight, colourMask));
                 }
             });
    return true;
}

}  // namespace

Quad MixQuad(Quad source, Quad destination, uint32_t weight) {
    return MakeQuad(Mix(QuadRed(source), QuadRed(destination), weight),
                    Mix(QuadGreen(source), QuadGreen(destination), weight),
                    Mix(QuadBlue(source), QuadBlue(destination), weight), QuadExtra(destination));
}

void CopyBits(const PixMap& sourceMap, PixMap& destination, const PixelRect& sourceRect,
              const PixelRect& destinationRect, int16_t mode, const ClipArea& clip) {
    std::optional<PixMap> copy;
    const PixMap& source = Unaliased(sourceMap, destination, copy);
    const Mapping first{&source, sourceRect};
    const PixelBuffer& from = source.pixels;
    PixelBuffer& to = destination.pixels;
    const GraphicsPort* port = CurrentPort();

    if (mode == kTransparentMode) {
        const RGBColor back = port != nullptr ? port->fBackColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        // The key as the source stores it, so that a colour the source cannot
        // hold exactly still matches the pixels it became.
        const Quad keyColour = from.Decode(from.Encode(QuadFromRGB(back))) & 0x00FFFFFF;
        if (CopyRuns(source, destination, sourceRect, destinationRect, clip, keyColour)) return;
        const bool raw = SameStoredColours(source, destination);
        Walk(destination, destinationRect, clip, first, std::nullopt,
             [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t, int32_t) {
                 const uint32_t value = from.GetRaw(sx, sy);
                 if ((from.Decode(value) & 0x00FFFFFF) == keyColour) return;
                 if (raw) {
                     to.SetRaw(dx, dy, value);
                 } else {
                     to.SetColor(dx, dy, from.Decode(value));
                 }
             });
        return;
    }
    if (mode == kBlendMode) {
        const RGBColor op = port != nullptr ? port->fOpColor : RGBColor{};
        Walk(destination, destinationRect, clip, first, std::nullopt,
             [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t, int32_t) {
                 const Quad s = from.GetColor(sx, sy);
                 const Quad d = to.GetColor(dx, dy);
                 to.SetColor(dx, dy,
                             MakeQuad(MixWide(QuadRed(s), QuadRed(d), op.red),
                                      MixWide(QuadGreen(s), QuadGreen(d), op.green),
                                      MixWide(QuadBlue(s), QuadBlue(d), op.blue), QuadExtra(d)));
             });
        return;
    }
    if (SameStoredColours(source, destination)) {
        if (from.Depth() >= 8 && !from.IsEmpty() && !to.IsEmpty() && sourceRect.Width() == destinationRect.Width() &&
            sourceRect.Height() == destinationRect.Height() && !sourceRect.IsEmpty()) {
            CopyRows(source, destination, sourceRect, destinationRect, clip);
            return;
        }
        if (CopyRuns(source, destination, sourceRect, destinationRect, clip, std::nullopt)) return;
        Walk(destination, destinationRect, clip, first, std::nullopt,
             [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t, int32_t) {
                 to.SetRaw(dx, dy, from.GetRaw(sx, sy));
             });
        return;
    }
    if (CopyRuns(source, destination, sourceRect, destinationRect, clip, std::nullopt)) return;
    Walk(destination, destinationRect, clip, first, std::nullopt,
         [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t, int32_t) {
             to.SetColor(dx, dy, from.GetColor(sx, sy));
         });
}

void CopyDeepMask(const PixMap& sourceMap, const PixMap& mask, PixMap& destination,
                  const PixelRect& sourceRect, const PixelRect& maskRect,
                  const PixelRect& destinationRect, const ClipArea& clip) {
    std::optional<PixMap> copy;
    const PixMap& source = Unaliased(sourceMap, destination, copy);
    const PixelBuffer& from = source.pixels;
    const PixelBuffer& weights = mask.pixels;
    PixelBuffer& to = destination.pixels;
    if (MaskRuns(source, mask, destination, sourceRect, maskRect, destinationRect, clip)) return;
    const int32_t maskDepth = weights.Depth();
    Walk(destination, destinationRect, clip, Mapping{&source, sourceRect}, Mapping{&mask, maskRect},
         [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t mx, int32_t my) {
             uint32_t weight;
             if (maskDepth == 8) {
                 weight = weights.GetRaw(mx, my);
             } else if (maskDepth == 1) {
                 weight = weights.GetRaw(mx, my) != 0 ? 255 : 0;
             } else {
                 const Quad m = weights.GetColor(mx, my);
                 weight = 255 - (uint32_t(QuadRed(m)) + QuadGreen(m) + QuadBlue(m)) / 3;
             }
             if (weight == 0) return;
             to.SetColor(dx, dy, MixQuad(from.GetColor(sx, sy), to.GetColor(dx, dy), weight));
         });
}

void DrawStraightAlpha(const PixMap& sourceMap, PixMap& destination, const PixelRect& sourceRect,
                       const PixelRect& destinationRect, const ClipArea& clip, uint8_t level) {
    std::optional<PixMap> copy;
    const PixMap& source = Unaliased(sourceMap, destination, copy);
    const PixelBuffer& from = source.pixels;
    PixelBuffer& to = destination.pixels;
    const bool ownAlpha = from.Depth() == 32;
    Walk(destination, destinationRect, clip, Mapping{&source, sourceRect}, std::nullopt,
         [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t, int32_t) {
             const Quad s = from.GetColor(sx, sy);
             const uint32_t weight = level != 0 ? level : ownAlpha ? QuadExtra(s) : 255;
             if (weight == 0) return;
             to.SetColor(dx, dy, MixQuad(s, to.GetColor(dx, dy), weight));
         });
}

}  // namespace kestro::host
