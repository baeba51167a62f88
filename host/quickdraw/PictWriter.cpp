// Writes QuickDraw version 2 pictures.
// (1) Every record starts on an even offset from the start of the picture.
// (2) Colour components are written as each byte times 256, which a reader
//     taking the high byte gets back exactly.

#include "host/quickdraw/PictWriter.h"

#include <algorithm>

#include "host/quickdraw/PictPackBits.h"

namespace kestro::host {
namespace {

constexpr int32_t kMaxRowBytes = 0x3fff;
constexpr uint32_t k72Dpi = 0x00480000;

bool Fits16(const PixelRect& r) {
    auto ok = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    return ok(r.left) && ok(r.top) && ok(r.right) && ok(r.bottom);
}

PixelRect Cut16(const PixelRect& r) {
    auto cut = [](int32_t v) { return std::clamp<int32_t>(v, INT16_MIN, INT16_MAX); };
    return {cut(r.left), cut(r.top), cut(r.right), cut(r.bottom)};
}

}  // namespace

PictWriter::PictWriter(const PixelRect& frameIn) {
    const PixelRect frame = Cut16(frameIn);
    U16(0);  // size word, set by Finish
    Rect(frame);
    U16(0x0011);  // version record: version 2
    U16(0x02ff);
    U16(0x0c00);  // extended header: version -2, reserved, resolutions, source rectangle, reserved
    U16(0xfffe);
    U16(0);
    U32(k72Dpi);
    U32(k72Dpi);
    Rect(frame);
    U32(0);
    U16(0x0001);  // clip to the frame
    U16(10);
    Rect(frame);
}

bool PictWriter::PaintRect(const PixelRect& rect, Quad colour) {
    if (!Fits16(rect)) return false;
    U16(0x001a);  // foreground colour
    U16(uint32_t(QuadRed(colour)) << 8);
    U16(uint32_t(QuadGreen(colour)) << 8);
    U16(uint32_t(QuadBlue(colour)) << 8);
    U16(0x0008);  // pen mode: pattern copy
    U16(8);
    U16(0x0009);  // pen pattern: solid
    for (int i = 0; i < 4; ++i) U16(0xffff);
    U16(0x0031);  // paint rectangle
    Rect(rect);
    return true;
}

bool PictWriter::CopyBits(const PixelBuffer& source, const PixelRect& sourceRect, const PixelRect& destRect,
                          Components components) {
    if (source.IsEmpty() || sourceRect.IsEmpty() || sourceRect.Intersect(source.Bounds()) != sourceRect ||
        !Fits16(sourceRect) || !Fits16(destRect)) {
        return false;
    }
    const int32_t width = sourceRect.Width();
    const uint32_t layout = source.Layout();
    const bool indexed = layout >= 1 && layout <= 4 && !source.Palette().empty();
    const int32_t depth = indexed ? source.Depth() : 32;
    const bool alpha = !indexed && components == Components::kColourAndAlpha;
    const bool ownAlpha = source.Depth() == 32;
    const uint32_t planes = alpha ? 4 : 3;
    int64_t rowBytes = (int64_t{width} * depth + 7) / 8;
    rowBytes += rowBytes % 2;
    if (rowBytes > kMaxRowBytes) return false;

    U16(indexed ? 0x0098 : 0x009a);
    if (!indexed) U32(0x000000ff);  // base address
    U16(uint32_t(rowBytes) | 0x8000);
    Rect(sourceRect);
    U16(0);                    // version
    U16(indexed ? 0 : 4);      // pack type: direct pixels packed plane by plane
    U32(0);                    // pack size
    U32(k72Dpi);
    U32(k72Dpi);
    U16(indexed ? 0 : 16);     // pixel type: indexed or direct
    U16(uint32_t(depth));      // pixel size
    U16(indexed ? 1 : planes);  // components
    U16(indexed ? uint32_t(depth) : 8);
    U32(0);                    // plane bytes
    U32(0);                    // colour table handle
    U32(0);                    // reserved
    if (indexed) {
        const size_t count = std::min(source.Palette().size(), size_t(1) << depth);
        U32(0);  // seed
        U16(0);  // flags
        U16(uint32_t(count - 1));
        for (size_t i = 0; i < count; ++i) {
            const Quad q = source.Palette()[i];
            U16(uint32_t(i));
            U16(uint32_t(QuadRed(q)) << 8);
            U16(uint32_t(QuadGreen(q)) << 8);
            U16(uint32_t(QuadBlue(q)) << 8);
        }
    }
    Rect(sourceRect);
    Rect(destRect);
    U16(0);  // transfer mode: copy

    // Rows shorter than 8 bytes are stored as they are; longer ones packed,
    // with a one-byte count up to 250 bytes a row and a two-byte one beyond.
    std::vector<uint8_t> row;
    std::vector<uint8_t> packed;
    for (int32_t y = sourceRect.top; y < sourceRect.bottom; ++y) {
        row.assign(size_t(rowBytes), 0);
        if (indexed) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t index = source.GetRaw(sourceRect.left + x, y) & ((1u << depth) - 1);
                const size_t bit = size_t(x) * size_t(depth);
                row[bit / 8] |= uint8_t(index << (8 - depth - bit % 8));
            }
        } else if (rowBytes < 8) {
            for (int32_t x = 0; x < width; ++x) {
                const Quad q = source.GetColor(sourceRect.left + x, y);
                if (alpha) row[4 * size_t(x)] = ownAlpha ? QuadExtra(q) : 255;
                row[4 * size_t(x) + 1] = QuadRed(q);
                row[4 * size_t(x) + 2] = QuadGreen(q);
                row[4 * size_t(x) + 3] = QuadBlue(q);
            }
        } else {
            // One plane after another: alpha (when written), red, green, blue.
            row.resize(planes * size_t(width));
            const size_t red = alpha ? size_t(width) : 0;
            for (int32_t x = 0; x < width; ++x) {
                const Quad q = source.GetColor(sourceRect.left + x, y);
                if (alpha) row[size_t(x)] = ownAlpha ? QuadExtra(q) : 255;
                row[red + size_t(x)] = QuadRed(q);
                row[red + size_t(width) + size_t(x)] = QuadGreen(q);
                row[red + 2 * size_t(width) + size_t(x)] = QuadBlue(q);
            }
        }
        if (rowBytes < 8) {
            fBytes.insert(fBytes.end(), row.begin(), row.end());
            continue;
        }
        packed.clear();
        PackBits(row, packed);
        if (rowBytes > 250) U16(uint32_t(packed.size()));
        else fBytes.push_back(uint8_t(packed.size()));
        fBytes.insert(fBytes.end(), packed.begin(), packed.end());
    }
    Pad();
    return true;
}

// Layout of the record after its opcode (0x8200) and 32-bit length, all
// big-endian:
//   0  2   version (0)
//   2  36  matrix a b u c d v x y w, 16.16 fixed (u v 2.30): scale and move
//   38 4   matte size (0)      42 8  matte rectangle
//   50 2   transfer mode (0)   52 8  source rectangle (the whole image)
//   60 4   accuracy (0)        64 4  mask size (0)
//   68 86  image description: size, codec, 8 reserved bytes, version and
//          revision, vendor, temporal and spatial quality, width, height,
//          72 dpi twice, data size, frame count, 32-byte name, depth, no
//          colour table (-1)
//   154    the data
bool PictWriter::CompressedImage(const char (&codec)[5], std::span<const uint8_t> data, int32_t width,
                                 int32_t height, int32_t depth, const PixelRect& destRect) {
    if (width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX || data.empty() ||
        data.size() > 0x7fffffffu - 154 || destRect.IsEmpty() || !Fits16(destRect)) {
        return false;
    }
    U16(0x8200);
    U32(uint32_t(154 + data.size()));
    U16(0);
    U32(uint32_t((int64_t{destRect.Width()} << 16) / width));
    U32(0);
    U32(0);
    U32(0);
    U32(uint32_t((int64_t{destRect.Height()} << 16) / height));
    U32(0);
    U32(uint32_t(destRect.left) << 16);
    U32(uint32_t(destRect.top) << 16);
    U32(0x40000000);  // w: 1 in 2.30
    U32(0);
    Rect({0, 0, 0, 0});
    U16(0);
    Rect({0, 0, width, height});
    U32(0);
    U32(0);
    U32(86);
    for (int i = 0; i < 4; ++i) fBytes.push_back(uint8_t(codec[i]));
    U32(0);
    U16(0);
    U16(0);  // data reference index
    U16(0);  // version
    U16(0);  // revision
    U32(0);  // vendor
    U32(0);  // temporal quality
    U32(0);  // spatial quality
    U16(uint32_t(width));
    U16(uint32_t(height));
    U32(k72Dpi);
    U32(k72Dpi);
    U32(uint32_t(data.size()));
    U16(1);  // frame count
    fBytes.insert(fBytes.end(), 32, 0);
    U16(uint32_t(depth));
    U16(0xffff);
    fBytes.insert(fBytes.end(), data.begin(), data.end());
    Pad();
    return true;
}

std::vector<uint8_t> PictWriter::Finish() {
    Pad();
    U16(0x00ff);
    fBytes[0] = uint8_t(fBytes.size() >> 8);
    fBytes[1] = uint8_t(fBytes.size());
    std::vector<uint8_t> picture;
    picture.swap(fBytes);
    return picture;
}

void PictWriter::U16(uint32_t value) {
    fBytes.push_back(uint8_t(value >> 8));
    fBytes.push_back(uint8_t(value));
}

void PictWriter::U32(uint32_t value) {
    U16(value >> 16);
    U16(value & 0xffff);
}

void PictWriter::Rect(const PixelRect& rect) {
    U16(uint16_t(rect.top));
    U16(uint16_t(rect.left));
    U16(uint16_t(rect.bottom));
    U16(uint16_t(rect.right));
}

void PictWriter::Pad() {
    if (fBytes.size() % 2 != 0) fBytes.push_back(0);
}

bool ReadPictFrame(std::span<const uint8_t> picture, PixelRect& frame) {
    if (picture.size() < 10) return false;
    auto at = [&](size_t i) { return int16_t(picture[i] << 8 | picture[i + 1]); };
    frame = {at(4), at(2), at(8), at(6)};
    return true;
}

bool MovePictFrameToOrigin(std::span<uint8_t> picture) {
    PixelRect frame;
    if (!ReadPictFrame(picture, frame)) return false;
    auto put = [&](size_t i, int32_t value) {
        picture[i] = uint8_t(uint16_t(value) >> 8);
        picture[i + 1] = uint8_t(value);
    };
    put(2, 0);
    put(4, 0);
    put(6, frame.bottom - frame.top);
    put(8, frame.right - frame.left);
    return true;
}

}  // namespace kestro::host
