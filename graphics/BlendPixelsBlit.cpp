#include "graphics/BlendPixelsBlit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelFastPaths.h"
#include "host/raster/PixelMix.h"
#include "host/raster/PixelRegion.h"

using kestro::host::PixelBuffer;
using kestro::host::PixelRect;
using kestro::host::PixelRegion;

namespace {

// A mixer reads one source pixel and one destination pixel, each in its own
// layout, and writes their mix in the destination's layout: a parts of the
// source and b = 255 - a parts of the destination.
using Mixer = void (*)(const uint8_t* source, uint8_t* destination, uint32_t a, uint32_t b);

// The layouts that mix alike: 5-5-5 words (9, 11), 5-6-5 words (10, 12), then
// one group for each byte order 13 to 18.
enum Group : int { k555, k565, kRgb, kBgr, kXrgb, kXbgr, kBgrx, kRgbx, kGroupCount };

constexpr int GroupOf(uint32_t format) {
    switch (format) {
        case 9:
        case 11:
            return k555;
        case 10:
        case 12:
            return k565;
        default:
            return kRgb + int(format) - 13;
    }
}

// Byte offsets of red, green and blue within a pixel of each byte group. The
// extra byte of a 32-bit pixel has no entry: it is never read or written.
struct Offsets {
    int red, green, blue;
};
constexpr Offsets kOffsets[kGroupCount] = {
    {0, 0, 0}, {0, 0, 0}, {0, 1, 2}, {2, 1, 0}, {1, 2, 3}, {3, 2, 1}, {2, 1, 0}, {0, 1, 2},
};

// Components on the 8-bit scale. 16-bit fields widen by shifting alone (31
// becomes 248, not 255): that is how the mix has always widened them.
struct Rgb {
    uint32_t red, green, blue;
};

template <int G>
Rgb Read(const uint8_t* p) {
    if constexpr (G == k555 || G == k565) {
        uint16_t w;
        std::memcpy(&w, p, 2);
        if constexpr (G == k555) return {(w >> 10 & 31u) << 3, (w >> 5 & 31u) << 3, (w & 31u) << 3};
        else return {(w >> 11 & 31u) << 3, (w >> 5 & 63u) << 2, (w & 31u) << 3};
    } else {
        constexpr Offsets o = kOffsets[G];
        return {p[o.red], p[o.green], p[o.blue]};
    }
}

template <int G>
void Write(uint8_t* p, const Rgb& c) {
    if constexpr (G == k555 || G == k565) {
        const auto w = G == k555 ? uint16_t((c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3)
                                 : uint16_t((c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3);
        std::memcpy(p, &w, 2);
    } else {
        constexpr Offsets o = kOffsets[G];
        p[o.red] = uint8_t(c.red);
        p[o.green] = uint8_t(c.green);
        p[o.blue] = uint8_t(c.blue);
    }
}

template <int S, int D>
void Mix(const uint8_t* source, uint8_t* destination, uint32_t a, uint32_t b) {
    if (a == 0) {
        // The destination stays, yet a 5-5-5 word always leaves with bit 15 clear.
        if constexpr (D == k555) {
            uint16_t w;
            std::memcpy(&w, destination, 2);
            w &= 0x7FFF;
            std::memcpy(destination, &w, 2);
        }
        return;
    }
    const Rgb s = Read<S>(source);
    if (a == 255) {
        Write<D>(destination, s);
        return;
    }
    const Rgb d = Read<D>(destination);
    Write<D>(destination, {(s.red * a + d.red * b) >> 8, (s.green * a + d.green * b) >> 8,
                           (s.blue * a + d.blue * b) >> 8});
}

template <size_t... I>
constexpr std::array<Mixer, kGroupCount * kGroupCount> MakeMixers(std::index_sequence<I...>) {
    return {&Mix<int(I / kGroupCount), int(I % kGroupCount)>...};
}
constexpr auto kMixers = MakeMixers(std::make_index_sequence<kGroupCount * kGroupCount>());

enum Weighting : int { kSourceExtra = 1, kConstant = 2, kMaskByte = 3 };

// The fast path for a 32-bit source and destination of one byte order:
// host/raster/PixelMix's runs, whose rule is Mix's to the byte: weight 0 keeps
// the destination, 255 takes the source's colour, and the destination's extra
// byte stays. Where a map is blended onto itself with its runs overlapping,
// pixels are read and written in the order Mix visits them, so it mixes alike.
// extraShift: where the extra byte sits in the word (0 for layouts 15 and 16,
// 24 for 17 and 18).
template <int Mode>
void FastSpan(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t count, uint32_t constantWeight,
              int extraShift) {
    if constexpr (Mode == kConstant) kestro::host::MixRunByConstant(s, d, count, constantWeight, extraShift);
    else if constexpr (Mode == kMaskByte) kestro::host::MixRunByMask(s, d, m, count, extraShift);
    else kestro::host::MixRunBySourceExtra(s, d, count, extraShift);
}

// One walk, planned once per call. The area is in destination pixels and lies
// inside every map once the offsets are added; spans, when given, are the clip
// region's rectangles in band order, and only their pixels are visited.
struct Walk {
    Mixer mix;
    PixelRect area;
    const PixelBuffer* source;
    PixelBuffer* destination;
    const PixelBuffer* mask;
    int32_t sourceDx, sourceDy;
    int32_t maskDx, maskDy;
    int32_t sourceBytes, destinationBytes;
    uint32_t constantWeight;
    uint32_t sourceFormat;
    const std::vector<PixelRect>* spans;
    bool fast;  // both maps 32-bit of one byte order: FastSpan does the mixing
};

template <int Mode>
void WalkSpan(const Walk& w, int32_t y, int32_t left, int32_t right) {
    const uint8_t* s = w.source->Row(y + w.sourceDy) + int64_t{w.sourceBytes} * (left + w.sourceDx);
    uint8_t* d = w.destination->Row(y) + int64_t{w.destinationBytes} * left;
    const uint8_t* m = nullptr;
    if constexpr (Mode == kMaskByte) m = w.mask->Row(y + w.maskDy) + (left + w.maskDx);
    // The extra byte leads in layouts 15 and 16 and trails in 17 and 18.
    const int extra = w.sourceFormat <= 16 ? 0 : 3;
    if (w.fast) {
        FastSpan<Mode>(s, d, m, right - left, w.constantWeight, extra * 8);
        return;
    }
    for (int32_t x = left; x < right; ++x) {
        uint32_t a;
        if constexpr (Mode == kConstant) a = w.constantWeight;
        else if constexpr (Mode == kMaskByte) a = *m++;
        else a = s[extra];
        w.mix(s, d, a, 255 - a);
        s += w.sourceBytes;
        d += w.destinationBytes;
    }
}

template <int Mode>
int WalkRectangle(const Walk& w) {
    if (Mode == kSourceExtra && (w.sourceFormat < 15 || w.sourceFormat > 18)) return 0;
    for (int32_t y = w.area.top; y < w.area.bottom; ++y) WalkSpan<Mode>(w, y, w.area.left, w.area.right);
    return 1;
}

template <int Mode>
int WalkRegion(const Walk& w) {
    if (Mode == kSourceExtra && (w.sourceFormat < 15 || w.sourceFormat > 18)) return 0;
    const std::vector<PixelRect>& spans = *w.spans;
    size_t band = 0;
    // Row by row, top to bottom and left to right, as a pixel-by-pixel test of
    // the region would visit them, so a map blended onto itself mixes alike.
    for (int32_t y = w.area.top; y < w.area.bottom; ++y) {
        while (band < spans.size() && spans[band].bottom <= y) ++band;
        for (size_t k = band; k < spans.size() && spans[k].top <= y; ++k) {
            if (spans[k].bottom <= y) continue;
            const int32_t left = std::max(spans[k].left, w.area.left);
            const int32_t right = std::min(spans[k].right, w.area.right);
            if (left < right) WalkSpan<Mode>(w, y, left, right);
        }
    }
    return 1;
}

using Walker = int (*)(const Walk&);
constexpr Walker kRectangleWalkers[] = {nullptr, &WalkRectangle<1>, &WalkRectangle<2>,
                                        &WalkRectangle<3>};
constexpr Walker kRegionWalkers[] = {nullptr, &WalkRegion<1>, &WalkRegion<2>, &WalkRegion<3>};

bool IsDirect(uint32_t format) { return format >= 9 && format <= 18; }

// Cuts [first, first + length) of each of up to three maps, all moved by the
// same amount: the start moves past whichever map starts latest, the length
// ends at whichever map ends first.
void CutToMaps(int32_t& destination, int32_t& source, int32_t& mask, int32_t& length,
               int32_t destinationSize, int32_t sourceSize, int32_t maskSize, bool hasMask) {
    int64_t skip = std::max<int64_t>({0, -int64_t{destination}, -int64_t{source}});
    if (hasMask) skip = std::max<int64_t>(skip, -int64_t{mask});
    int64_t room = int64_t{length} - skip;
    room = std::min<int64_t>(room, int64_t{destinationSize} - (destination + skip));
    room = std::min<int64_t>(room, int64_t{sourceSize} - (source + skip));
    if (hasMask) room = std::min<int64_t>(room, int64_t{maskSize} - (mask + skip));
    destination = int32_t(destination + skip);
    source = int32_t(source + skip);
    mask = int32_t(mask + skip);
    length = int32_t(std::max<int64_t>(room, 0));
}

}  // namespace

int BlendPixelsBlit(const PixelBuffer& source, PixelBuffer& destination, const QDRect& sourceRect,
                    const QDRect& destinationRect, const QDRect& maskRect, const PixelRegion* clip,
                    const PixelBuffer* mask, uint8_t constantWeight, const BlendPort& port) {
    const int mode = constantWeight != 0 ? kConstant : mask != nullptr ? kMaskByte : kSourceExtra;
    const uint32_t sourceFormat = source.Layout();
    const uint32_t destinationFormat = destination.Layout();
    if (!IsDirect(sourceFormat) || !IsDirect(destinationFormat)) return 0;
    if (source.IsEmpty() || destination.IsEmpty()) return 0;
    if (mode == kMaskByte && (mask->IsEmpty() || mask->Depth() != 8)) return 0;

    // The destination rectangle in pixel-map coordinates; the source and the
    // mask are already in theirs.
    const int32_t dx = -port.origin.h, dy = -port.origin.v;
    int32_t left = destinationRect.left + dx, top = destinationRect.top + dy;
    int32_t sourceLeft = sourceRect.left, sourceTop = sourceRect.top;
    int32_t maskLeft = maskRect.left, maskTop = maskRect.top;
    // The rectangles should be of one size; where they are not, only the part
    // both cover from their top-left corners is paired.
    int32_t width = std::min(destinationRect.right - destinationRect.left, sourceRect.right - sourceRect.left);
    int32_t height = std::min(destinationRect.bottom - destinationRect.top, sourceRect.bottom - sourceRect.top);
    const bool hasMask = mode == kMaskByte;
    CutToMaps(left, sourceLeft, maskLeft, width, destination.Width(), source.Width(),
              hasMask ? mask->Width() : 0, hasMask);
    CutToMaps(top, sourceTop, maskTop, height, destination.Height(), source.Height(),
              hasMask ? mask->Height() : 0, hasMask);
    PixelRect area{left, top, left + width, top + height};

    // The clip region, moved into pixel-map coordinates, and the port's area
    // with it; a rectangle alone is walked without a region test.
    std::vector<PixelRect> spans;
    bool plainRectangle = true;
    if (clip != nullptr && !area.IsEmpty()) {
        PixelRegion region(area);
        PixelRegion moved(*clip);
        moved.Offset(dx, dy);
        region.Combine(region, moved, kestro::host::RegionCombine::kAnd);
        if (port.area != nullptr) {
            moved = *port.area;
            moved.Offset(dx, dy);
            region.Combine(region, moved, kestro::host::RegionCombine::kAnd);
        }
        area = area.Intersect(region.Bounds());
        plainRectangle = region.RectCount() <= 1;
        if (!plainRectangle) spans = region.Rects();
    }

    Walk walk{};
    walk.mix = kMixers[size_t(GroupOf(sourceFormat) * kGroupCount + GroupOf(destinationFormat))];
    walk.area = area;
    walk.source = &source;
    walk.destination = &destination;
    walk.mask = mask;
    walk.sourceDx = sourceLeft - left;
    walk.sourceDy = sourceTop - top;
    walk.maskDx = maskLeft - left;
    walk.maskDy = maskTop - top;
    walk.sourceBytes = source.Depth() / 8;
    walk.destinationBytes = destination.Depth() / 8;
    walk.constantWeight = constantWeight;
    walk.sourceFormat = sourceFormat;
    walk.spans = &spans;
    walk.fast = kestro::host::PixelFastPathsEnabled() && sourceFormat >= 15 && sourceFormat <= 18 &&
                sourceFormat == destinationFormat;
    return (plainRectangle ? kRectangleWalkers : kRegionWalkers)[mode](walk);
}
