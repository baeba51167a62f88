#include "host/quickdraw/CopyBits.h"

#include <cstring>
#include <optional>
#include <vector>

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

// Visits the destination pixels of (2) with the buffer coordinates of the
// destination pixel and of the pixels it maps to in each mapping:
// fn(dx, dy, sx, sy, mx, my); mx and my are 0 without a second mapping.
template <typename Fn>
void Walk(PixMap& destination, const PixelRect& destinationRect, const ClipArea& clip,
          const Mapping& first, const std::optional<Mapping>& second, Fn&& fn) {
    if (destinationRect.IsEmpty() || first.rect.IsEmpty()) return;
    if (second && second->rect.IsEmpty()) return;
    if (destination.pixels.IsEmpty() || first.map->pixels.IsEmpty()) return;
    if (second && second->map->pixels.IsEmpty()) return;

    const int64_t dw = destinationRect.Width(), dh = destinationRect.Height();
    auto along = [&](const Mapping& m, int32_t offset, bool horizontal) -> int32_t {
        const int64_t extent = horizontal ? m.rect.Width() : m.rect.Height();
        const int64_t start = horizontal ? m.rect.left : m.rect.top;
        const int64_t origin = horizontal ? m.map->bounds.left : m.map->bounds.top;
        return int32_t(start + offset * extent / (horizontal ? dw : dh) - origin);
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
        Walk(destination, destinationRect, clip, first, std::nullopt,
             [&](int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t, int32_t) {
                 to.SetRaw(dx, dy, from.GetRaw(sx, sy));
             });
        return;
    }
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
