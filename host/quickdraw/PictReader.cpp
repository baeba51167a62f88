// Reads QuickDraw pictures: version 1 (one-byte opcodes, no alignment) and
// version 2 (two-byte opcodes, each record starting on an even offset).
// (1) Every count and length read from the picture is checked against the
//     bytes that are left before anything is read or allocated with it.
// (2) Reading is a pass of its own that ends in a list of drawing steps;
//     nothing is drawn unless the whole picture was read without fault.
// (3) The pixels a picture can make are bounded (kMaxPixels), so a small
//     file cannot ask for gigabytes; so is the work of following its
//     regions' lines (kMaxRegionWork), which grows with each use of a region.

#include "host/quickdraw/PictReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "host/JpegDecoder.h"
#include "host/quickdraw/PictPackBits.h"

namespace kestro::host {
namespace {

constexpr int64_t kMaxPixels = int64_t{1} << 25;
constexpr int64_t kMaxRegionWork = int64_t{1} << 26;
// In an image without alpha, a colour whose top byte is set marks a pixel
// that draws nothing.
constexpr Quad kUnmapped = 0xFF000000u;

// A big-endian cursor over the picture. The first fault is kept; reads after
// it answer zeros, so a caller checks Failed() before acting on what it read.
class Cursor {
public:
    Cursor(std::span<const uint8_t> data, size_t base, std::string* error)
        : fData(data), fBase(base), fError(error) {}

    bool Failed() const { return fFailed; }
    size_t Pos() const { return fPos; }
    size_t Left() const { return fFailed ? 0 : fData.size() - fPos; }
    bool Fail(const char* what) {
        if (!fFailed && fError != nullptr) {
            *fError = "bad picture at byte " + std::to_string(fBase + fPos) + ": " + what;
        }
        fFailed = true;
        return false;
    }
    bool Need(size_t count) {
        if (fFailed) return false;
        if (fData.size() - fPos < count) return Fail("a record runs past the end of the data");
        return true;
    }
    std::span<const uint8_t> Bytes(size_t count) {
        if (!Need(count)) return {};
        const auto bytes = fData.subspan(fPos, count);
        fPos += count;
        return bytes;
    }
    void Skip(size_t count) { Bytes(count); }
    uint8_t U8() {
        const auto b = Bytes(1);
        return b.empty() ? 0 : b[0];
    }
    uint16_t U16() {
        const auto b = Bytes(2);
        return b.empty() ? 0 : uint16_t(b[0] << 8 | b[1]);
    }
    int16_t S16() { return int16_t(U16()); }
    uint32_t U32() {
        const uint32_t high = U16();
        return high << 16 | U16();
    }
    // QuickDraw's order: top, left, bottom, right.
    PixelRect Rect() {
        PixelRect r;
        r.top = S16();
        r.left = S16();
        r.bottom = S16();
        r.right = S16();
        return r;
    }
    void AlignEven() {
        if (!fFailed && (fBase + fPos) % 2 != 0 && fPos < fData.size()) ++fPos;
    }
    // A copy that reports nothing, for reading ahead.
    Cursor Quiet() const {
        Cursor copy = *this;
        copy.fError = nullptr;
        return copy;
    }
    // A cursor over the next count bytes, which this one passes over.
    Cursor Sub(size_t count) {
        const size_t at = fPos;
        const auto bytes = Bytes(count);
        Cursor sub(bytes, fBase + at, fError);
        if (fFailed) sub.fFailed = true;
        return sub;
    }
    void Adopt(const Cursor& sub) {
        if (sub.fFailed) fFailed = true;
    }

private:
    std::span<const uint8_t> fData;
    size_t fBase = 0;
    size_t fPos = 0;
    bool fFailed = false;
    std::string* fError = nullptr;
};

// A QuickDraw region: its bounding box and, unless it is that rectangle, the
// inversion points of each line where the inside changes (y, then x values,
// each line ended by 0x7fff, the whole by one more 0x7fff).
struct PictRegion {
    PixelRect box;
    bool rectangular = true;
    std::vector<int32_t> lineY;
    std::vector<uint32_t> lineStart;  // one more than lineY: where each line's x values begin
    std::vector<int32_t> xs;
    // At most the work of walking every line once: each line is merged with
    // the points of all lines before it.
    int64_t work = 0;
};

// The inside of a region row by row, for rows taken top to bottom.
class RegionRows {
public:
    explicit RegionRows(const PictRegion* region) : fRegion(region) {}

    // Whether the row holds anything; Inside() then answers for its columns.
    bool Row(int32_t y) {
        if (fRegion == nullptr) return true;
        if (y < fRegion->box.top || y >= fRegion->box.bottom) return false;
        if (fRegion->rectangular) return true;
        if (y < fLastY) {
            fNext = 0;
            fPoints.clear();
        }
        fLastY = y;
        while (fNext < fRegion->lineY.size() && fRegion->lineY[fNext] <= y) {
            const auto begin = fRegion->xs.begin() + fRegion->lineStart[fNext];
            const auto end = fRegion->xs.begin() + fRegion->lineStart[fNext + 1];
            std::vector<int32_t> line(begin, end);
            std::sort(line.begin(), line.end());
            std::vector<int32_t> merged;
            std::set_symmetric_difference(fPoints.begin(), fPoints.end(), line.begin(), line.end(),
                                          std::back_inserter(merged));
            fPoints.swap(merged);
            ++fNext;
        }
        return !fPoints.empty();
    }
    bool Inside(int32_t x) const {
        if (fRegion == nullptr) return true;
        if (x < fRegion->box.left || x >= fRegion->box.right) return false;
        if (fRegion->rectangular) return true;
        const auto after = std::upper_bound(fPoints.begin(), fPoints.end(), x);
        return (after - fPoints.begin()) % 2 == 1;
    }

private:
    const PictRegion* fRegion;
    size_t fNext = 0;
    int32_t fLastY = INT32_MIN;
    std::vector<int32_t> fPoints;
};

std::shared_ptr<const PictRegion> ReadRegion(Cursor& in) {
    const uint16_t size = in.U16();
    if (in.Failed()) return nullptr;
    if (size < 10) {
        in.Fail("a region is shorter than its size word and box");
        return nullptr;
    }
    auto region = std::make_shared<PictRegion>();
    Cursor body = in.Sub(size - 2);
    if (in.Failed()) return nullptr;
    region->box = body.Rect();
    if (size > 10) {
        region->rectangular = false;
        int32_t lastY = INT32_MIN;
        for (;;) {
            const int16_t y = body.S16();
            if (body.Failed()) break;
            if (y == 0x7fff) break;
            if (y < lastY) {
                body.Fail("the lines of a region are out of order");
                break;
            }
            lastY = y;
            region->lineY.push_back(y);
            region->lineStart.push_back(uint32_t(region->xs.size()));
            for (;;) {
                const int16_t x = body.S16();
                if (body.Failed() || x == 0x7fff) break;
                region->xs.push_back(x);
            }
        }
        region->lineStart.push_back(uint32_t(region->xs.size()));
        for (size_t line = 0; line < region->lineY.size(); ++line) region->work += region->lineStart[line + 1];
    }
    in.Adopt(body);
    if (in.Failed()) return nullptr;
    return region;
}

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Quad> pixels;
    // Direct pixels of four components: every pixel draws, its extra byte
    // being its alpha, so no pixel is marked unmapped.
    bool alpha = false;
};

struct Pattern {
    std::array<uint8_t, 8> bits{};
    bool hasColour = false;  // a colour pattern: one colour everywhere
    Quad colour = 0;
};

struct DrawStep {
    enum Kind { kFill, kInvert, kImage } kind = kFill;
    PixelRect rect;  // in picture coordinates
    std::shared_ptr<const PictRegion> clip;
    std::shared_ptr<const PictRegion> mask;
    Pattern pattern;
    Quad fore = 0;
    Quad back = 0;
    std::shared_ptr<const Image> image;
    PixelRect source;  // in the image's own pixels
};

Quad ClassicColour(uint32_t code, Quad otherwise) {
    switch (code) {
        case 33: return MakeQuad(0, 0, 0);
        case 30: return MakeQuad(255, 255, 255);
        case 205: return MakeQuad(255, 0, 0);
        case 341: return MakeQuad(0, 255, 0);
        case 409: return MakeQuad(0, 0, 255);
        case 273: return MakeQuad(0, 255, 255);
        case 137: return MakeQuad(255, 0, 255);
        case 69: return MakeQuad(255, 255, 0);
        default: return otherwise;
    }
}

Quad ReadRgb(Cursor& in) {
    const uint8_t r = uint8_t(in.U16() >> 8);
    const uint8_t g = uint8_t(in.U16() >> 8);
    const uint8_t b = uint8_t(in.U16() >> 8);
    return MakeQuad(r, g, b);
}

uint8_t Widen5(uint32_t c) { return uint8_t(c << 3 | c >> 2); }

// A big-endian 5-5-5 pixel.
Quad From555(const uint8_t* p) {
    const uint32_t w = uint32_t(p[0]) << 8 | p[1];
    return MakeQuad(Widen5(w >> 10 & 31), Widen5(w >> 5 & 31), Widen5(w & 31));
}

// The head of a bit map or pixel map as picture records hold it.
struct MapHead {
    bool pixMap = false;
    int32_t rowBytes = 0;
    PixelRect bounds;
    int32_t packType = 0;
    int32_t pixelType = 0;
    int32_t pixelSize = 1;
    int32_t cmpCount = 1;
};

MapHead ReadMapHead(Cursor& in) {
    MapHead head;
    const uint16_t rowBytes = in.U16();
    head.pixMap = (rowBytes & 0x8000) != 0;
    head.rowBytes = rowBytes & 0x3fff;
    head.bounds = in.Rect();
    if (head.pixMap) {
        in.U16();  // version
        head.packType = in.U16();
        in.U32();  // packSize
        in.U32();  // hRes
        in.U32();  // vRes
        head.pixelType = in.U16();
        head.pixelSize = in.U16();
        head.cmpCount = in.U16();
        in.U16();  // cmpSize
        in.U32();  // planeBytes
        in.U32();  // pmTable
        in.U32();  // pmReserved
    }
    return head;
}

std::array<Quad, 256> ReadColourTable(Cursor& in) {
    std::array<Quad, 256> table;
    table.fill(kUnmapped);
    in.U32();  // seed
    const uint16_t flags = in.U16();
    const uint16_t last = in.U16();
    const size_t count = last == 0xffff ? 0 : size_t(last) + 1;
    if (!in.Need(count * 8)) return table;
    // A device table's entries are its indices in order; otherwise each
    // entry names its index.
    const bool device = (flags & 0x8000) != 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t value = in.U16();
        const Quad colour = ReadRgb(in);
        const size_t index = device ? i : value;
        if (index < table.size()) table[index] = colour;
    }
    return table;
}

class Parser {
public:
    Parser(std::span<const uint8_t> picture, std::string* error, bool keepSteps)
        : fIn(picture, 0, error), fKeepSteps(keepSteps) {}

    bool Run();

    PictInfo fInfo;
    PixelRect fMapFrame;  // the rectangle that is mapped onto a destination
    std::vector<DrawStep> fSteps;

private:
    bool Record(uint32_t op);
    void Shape(uint32_t verb, const PixelRect& rect, std::shared_ptr<const PictRegion> region);
    void Fill(const PixelRect& rect, std::shared_ptr<const PictRegion> mask, const Pattern& pattern);
    void ReadPixPat(Pattern& into);
    void ReadBits(uint32_t op);
    void ReadCompressed(Cursor& in);
    std::shared_ptr<Image> ReadPixels(Cursor& in, const MapHead& head, bool direct, bool packed,
                                      const std::array<Quad, 256>& table);
    bool Budget(int64_t pixels) {
        fPixels += pixels;
        return fPixels <= kMaxPixels || fIn.Fail("the picture's images are too large");
    }
    void Add(DrawStep step) {
        step.clip = fClip;
        fRegionWork += (step.clip ? step.clip->work : 0) + (step.mask ? step.mask->work : 0);
        if (fRegionWork > kMaxRegionWork) {
            fIn.Fail("the picture's regions are too complex to draw");
            return;
        }
        if (fKeepSteps) fSteps.push_back(std::move(step));
    }

    Cursor fIn;
    bool fKeepSteps;
    int64_t fPixels = 0;
    int64_t fRegionWork = 0;
    Quad fFore = MakeQuad(0, 0, 0);
    Quad fBack = MakeQuad(255, 255, 255);
    Pattern fPen{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    Pattern fFill{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    Pattern fBackPattern{};
    int32_t fPenWidth = 1;
    int32_t fPenHeight = 1;
    PixelRect fLastRect;
    std::shared_ptr<const PictRegion> fLastRegion;
    std::shared_ptr<const PictRegion> fClip;
};

bool Parser::Run() {
    const PixelRect frame = [&] {
        fIn.U16();  // the size word: only its low 16 bits, so not a length to trust
        return fIn.Rect();
    }();
    if (fIn.Failed()) return false;
    fInfo.frame = frame;
    fMapFrame = frame;
    const auto start = fIn.Bytes(2);
    if (fIn.Failed()) return false;
    if (start[0] == 0x11 && start[1] == 0x01) {
        fInfo.version = 1;
    } else if (start[0] == 0x00 && start[1] == 0x11 && fIn.U16() == 0x02ff) {
        fInfo.version = 2;
    } else {
        return fIn.Fail("no picture version record after the frame");
    }
    while (!fIn.Failed()) {
        if (fInfo.version == 2) fIn.AlignEven();
        if (fIn.Left() == 0) return fIn.Fail("the picture has no end record");
        const uint32_t op = fInfo.version == 1 ? fIn.U8() : fIn.U16();
        if (op == 0x00ff) return !fIn.Failed();
        Record(op);
    }
    return false;
}

// Reads one record after its opcode.
bool Parser::Record(uint32_t op) {
    Cursor& in = fIn;
    if (op >= 0x0100) {
        if (op == 0x0c00) {
            // The extended header names the rectangle its records are drawn in.
            Cursor head = in.Sub(24);
            const int16_t version = head.S16();
            head.Skip(2 + 8);
            const PixelRect source = head.Rect();
            in.Adopt(head);
            if (version == -2 && !source.IsEmpty()) fMapFrame = source;
        } else if (op < 0x8000) {
            in.Skip(size_t(op >> 8) * 2);
        } else if (op >= 0x8100) {
            const uint32_t length = in.U32();
            Cursor body = in.Sub(length);
            if (op == 0x8200 && !in.Failed()) ReadCompressed(body);
            in.Adopt(body);
        }
        return !in.Failed();
    }
    switch (op) {
        case 0x00: break;
        case 0x01: fClip = ReadRegion(in); break;
        case 0x02: {
            const auto bits = in.Bytes(8);
            if (!bits.empty()) std::copy(bits.begin(), bits.end(), fBackPattern.bits.begin());
            fBackPattern.hasColour = false;
            break;
        }
        case 0x07:
            fPenHeight = in.S16();
            fPenWidth = in.S16();
            break;
        case 0x09:
        case 0x0a: {
            Pattern& pattern = op == 0x09 ? fPen : fFill;
            const auto bits = in.Bytes(8);
            if (!bits.empty()) std::copy(bits.begin(), bits.end(), pattern.bits.begin());
            pattern.hasColour = false;
            break;
        }
        case 0x0e: fFore = ClassicColour(in.U32(), fFore); break;
        case 0x0f: fBack = ClassicColour(in.U32(), fBack); break;
        case 0x11: in.Skip(fInfo.version == 1 ? 1 : 2); break;
        case 0x12: ReadPixPat(fBackPattern); break;
        case 0x13: ReadPixPat(fPen); break;
        case 0x14: ReadPixPat(fFill); break;
        case 0x1a: fFore = ReadRgb(in); break;
        case 0x1b: fBack = ReadRgb(in); break;
        case 0x28: in.Skip(4); in.Skip(in.U8()); break;
        case 0x29:
        case 0x2a: in.Skip(1); in.Skip(in.U8()); break;
        case 0x2b: in.Skip(2); in.Skip(in.U8()); break;
        case 0xa1: in.Skip(2); in.Skip(in.U16()); break;
        case 0x90:
        case 0x91:
        case 0x98:
        case 0x99:
        case 0x9a:
        case 0x9b: ReadBits(op); break;
        default:
            if (op >= 0x30 && op <= 0x37) {
                fLastRect = in.Rect();
                if (op <= 0x34 && !in.Failed()) Shape(op - 0x30, fLastRect, nullptr);
            } else if (op >= 0x38 && op <= 0x3c) {
                Shape(op - 0x38, fLastRect, nullptr);
            } else if (op >= 0x70 && op <= 0x77) {
                const uint16_t size = in.U16();
                if (size < 2) return in.Fail("a polygon is shorter than its size word");
                in.Skip(size - 2u);
            } else if (op >= 0x80 && op <= 0x87) {
                auto region = ReadRegion(in);
                if (in.Failed()) break;
                fLastRegion = region;
                if (op <= 0x84) Shape(op - 0x80, region->box, region);
            } else if (op >= 0x88 && op <= 0x8c) {
                if (fLastRegion) Shape(op - 0x88, fLastRegion->box, fLastRegion);
            } else if ((op >= 0x24 && op <= 0x27) || (op >= 0x2c && op <= 0x2f) ||
                       (op >= 0x92 && op <= 0x97) || (op >= 0x9c && op <= 0x9f) ||
                       (op >= 0xa2 && op <= 0xaf)) {
                in.Skip(in.U16());
            } else if (op >= 0xd0 && op <= 0xfe) {
                in.Skip(in.U32());
            } else {
                // Records of a fixed length.
                static constexpr uint8_t kLength[0x70] = {
                    0, 0, 8, 2, 1, 2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,  // 0x00
                    8, 0, 0, 0, 0, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6,  // 0x10
                    8, 4, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x20
                    8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x30
                    8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x40
                    8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x50
                    12, 12, 12, 12, 12, 12, 12, 12, 4, 4, 4, 4, 4, 4, 4, 4,  // 0x60
                };
                if (op < 0x70) in.Skip(kLength[op]);
                // 0x78-0x7f, 0x8d-0x8f and 0xb0-0xcf carry nothing.
            }
            break;
    }
    return !in.Failed();
}

// verb: 0 frame, 1 paint, 2 erase, 3 invert, 4 fill.
void Parser::Shape(uint32_t verb, const PixelRect& rect, std::shared_ptr<const PictRegion> region) {
    if (rect.IsEmpty()) return;
    switch (verb) {
        case 0: {
            if (region || fPenWidth <= 0 || fPenHeight <= 0) return;  // region outlines are not drawn
            const int32_t w = std::min(fPenWidth, rect.Width());
            const int32_t h = std::min(fPenHeight, rect.Height());
            Fill({rect.left, rect.top, rect.right, rect.top + h}, nullptr, fPen);
            Fill({rect.left, rect.bottom - h, rect.right, rect.bottom}, nullptr, fPen);
            Fill({rect.left, rect.top, rect.left + w, rect.bottom}, nullptr, fPen);
            Fill({rect.right - w, rect.top, rect.right, rect.bottom}, nullptr, fPen);
            return;
        }
        case 1: Fill(rect, region, fPen); return;
        case 2: Fill(rect, region, fBackPattern); return;
        case 3: {
            DrawStep step;
            step.kind = DrawStep::kInvert;
            step.rect = rect;
            step.mask = region;
            Add(std::move(step));
            return;
        }
        default: Fill(rect, region, fFill); return;
    }
}

void Parser::Fill(const PixelRect& rect, std::shared_ptr<const PictRegion> mask, const Pattern& pattern) {
    DrawStep step;
    step.rect = rect;
    step.mask = std::move(mask);
    step.pattern = pattern;
    step.fore = fFore;
    step.back = fBack;
    Add(std::move(step));
}

// A pixel pattern: its one-bit form, then a colour (type 2) or a pixel map
// (type 1). A pixel-map pattern draws as its one-bit form.
void Parser::ReadPixPat(Pattern& into) {
    Cursor& in = fIn;
    const uint16_t type = in.U16();
    const auto bits = in.Bytes(8);
    if (in.Failed()) return;
    std::copy(bits.begin(), bits.end(), into.bits.begin());
    into.hasColour = false;
    if (type == 2) {
        into.colour = ReadRgb(in);
        into.hasColour = true;
    } else if (type == 1) {
        const MapHead head = ReadMapHead(in);
        if (in.Failed()) return;
        if (!head.pixMap) {
            in.Fail("a pixel pattern without a pixel map");
            return;
        }
        const auto table = ReadColourTable(in);
        if (!in.Failed()) ReadPixels(in, head, false, true, table);
    } else if (type != 0) {
        in.Fail("a pixel pattern of unknown type");
    }
}

void Parser::ReadBits(uint32_t op) {
    Cursor& in = fIn;
    const bool direct = op >= 0x9a;
    const bool packed = op >= 0x98;
    const bool withRegion = (op & 1) != 0;
    if (direct) in.U32();  // the base address, always 0xff
    const MapHead head = ReadMapHead(in);
    if (in.Failed()) return;
    if (direct && !head.pixMap) {
        in.Fail("direct pixels without a pixel map");
        return;
    }
    std::array<Quad, 256> table;
    table.fill(kUnmapped);
    if (!direct && head.pixMap) {
        table = ReadColourTable(in);
    } else if (!head.pixMap) {
        table[0] = fBack;
        table[1] = fFore;
    }
    DrawStep step;
    step.kind = DrawStep::kImage;
    step.source = in.Rect();
    step.rect = in.Rect();
    in.U16();  // the transfer mode: every mode draws as a copy
    if (withRegion) step.mask = ReadRegion(in);
    if (in.Failed()) return;
    fInfo.imageDepth = !head.pixMap                             ? 1
                       : head.pixelSize == 32 && head.cmpCount == 3 ? 24
                                                                : head.pixelSize;
    auto image = ReadPixels(in, head, direct, packed, table);
    if (!image) return;
    step.source.left -= head.bounds.left;
    step.source.right -= head.bounds.left;
    step.source.top -= head.bounds.top;
    step.source.bottom -= head.bounds.top;
    step.image = std::move(image);
    Add(std::move(step));
}

// Whether every packed row, read with counts of the given width, unpacks to
// exactly its length.
bool RowsWhole(Cursor in, bool wideCounts, int32_t height, std::vector<uint8_t>& row, int32_t storage) {
    for (int32_t y = 0; y < height; ++y) {
        const size_t count = wideCounts ? in.U16() : in.U8();
        const auto bytes = in.Bytes(count);
        size_t produced = 0;
        if (in.Failed() || !UnpackBits(bytes, row, storage == 2 ? 2 : 1, &produced) || produced != row.size()) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<Image> Parser::ReadPixels(Cursor& in, const MapHead& head, bool direct, bool packed,
                                          const std::array<Quad, 256>& table) {
    const int32_t width = head.bounds.Width();
    const int32_t height = head.bounds.Height();
    if (width < 0 || height < 0) {
        in.Fail("a pixel map's bounds are inverted");
        return nullptr;
    }
    const int32_t depth = head.pixMap ? head.pixelSize : 1;
    const bool depthOk = direct ? (depth == 16 || depth == 32)
                                : (depth == 1 || depth == 2 || depth == 4 || depth == 8);
    if (!depthOk) {
        in.Fail("a pixel map of a pixel size this record cannot hold");
        return nullptr;
    }
    if (int64_t{head.rowBytes} * 8 < int64_t{width} * depth) {
        in.Fail("a pixel map's rows are shorter than its width");
        return nullptr;
    }
    // How the rows are stored: 0 as they are (rowBytes each), 1 packed bytes,
    // 2 packed 16-bit words, 3 packed planes, 4 red-green-blue triples.
    int32_t storage = packed && head.rowBytes >= 8 ? 1 : 0;
    int32_t components = 0;
    if (direct && head.rowBytes >= 8) {
        const int32_t type = head.packType;
        if (depth == 16 && (type == 0 || type == 3)) storage = 2;
        else if (depth == 32 && (type == 0 || type == 4)) storage = 3;
        else if (type == 1) storage = 0;
        else if (depth == 32 && type == 2) storage = 4;
        else {
            in.Fail("direct pixels of an unknown packing");
            return nullptr;
        }
        if (storage == 3) {
            components = head.cmpCount;
            if (components != 3 && components != 4) {
                in.Fail("packed direct pixels of neither three nor four components");
                return nullptr;
            }
        }
    }
    // The fourth component of 32-bit pixels is alpha: the plane before red
    // when packed by planes, the byte before red when stored as they are.
    const bool alpha = direct && depth == 32 && head.cmpCount == 4 && (storage == 0 || storage == 3);
    if (!Budget(int64_t{width} * height)) return nullptr;
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.assign(size_t(width) * size_t(height), kUnmapped);
    image->alpha = alpha;
    const size_t rowLength = storage == 3 ? size_t(components) * size_t(width)
                             : storage == 4 ? size_t(width) * 3
                                            : size_t(head.rowBytes);
    std::vector<uint8_t> row(rowLength);
    // QuickDraw counts the packed bytes of rows of up to 250 bytes in one
    // byte, of longer rows in two. Some writers (netpbm's among them) use two
    // bytes for shorter rows too; their pictures are told by one-byte counts
    // that fail to make whole rows where two-byte counts make every row whole.
    bool wideCounts = head.rowBytes > 250;
    if (!wideCounts && storage != 0 && storage != 4) {
        wideCounts = !RowsWhole(in.Quiet(), false, height, row, storage) &&
                     RowsWhole(in.Quiet(), true, height, row, storage);
    }
    for (int32_t y = 0; y < height; ++y) {
        if (storage == 0 || storage == 4) {
            const auto bytes = in.Bytes(rowLength);
            if (in.Failed()) return nullptr;
            std::copy(bytes.begin(), bytes.end(), row.begin());
        } else {
            const size_t count = wideCounts ? in.U16() : in.U8();
            const auto bytes = in.Bytes(count);
            if (in.Failed()) return nullptr;
            std::fill(row.begin(), row.end(), 0);
            if (!UnpackBits(bytes, row, storage == 2 ? 2 : 1)) {
                in.Fail("a packed row runs past its byte count");
                return nullptr;
            }
        }
        Quad* out = image->pixels.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            if (storage == 3) {
                const size_t plane = size_t(components - 3) * size_t(width);
                out[x] = MakeQuad(row[plane + x], row[plane + width + x], row[plane + 2 * size_t(width) + x],
                                  alpha ? row[x] : 0);
            } else if (storage == 4) {
                out[x] = MakeQuad(row[3 * size_t(x)], row[3 * size_t(x) + 1], row[3 * size_t(x) + 2]);
            } else if (depth == 32) {
                const uint8_t* p = row.data() + 4 * size_t(x);
                out[x] = MakeQuad(p[1], p[2], p[3], alpha ? p[0] : 0);
            } else if (depth == 16) {
                out[x] = From555(row.data() + 2 * size_t(x));
            } else {
                const size_t bit = size_t(x) * size_t(depth);
                const uint32_t index = uint32_t(row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                out[x] = table[index];
            }
        }
    }
    return image;
}

// Uncompressed 16-, 24- and 32-bit images of QuickTime's "raw " codec; the row
// length is what the data holds per row.
std::shared_ptr<Image> DecodeRaw(std::span<const uint8_t> data, int32_t width, int32_t height, int32_t depth) {
    if (width <= 0 || height <= 0 || (depth != 16 && depth != 24 && depth != 32)) return nullptr;
    const size_t rowBytes = data.size() / size_t(height);
    if (rowBytes < size_t(width) * size_t(depth / 8)) return nullptr;
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = data.data() + size_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            Quad q;
            if (depth == 32) {
                q = MakeQuad(row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
            } else if (depth == 24) {
                q = MakeQuad(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
            } else {
                q = From555(row + 2 * x);
            }
            image->pixels[size_t(y) * size_t(width) + size_t(x)] = q;
        }
    }
    return image;
}

int32_t MapFixed(int64_t scale, int64_t offset, int32_t value) {
    const int64_t mapped = (scale * value + offset + 0x8000) >> 16;
    return int32_t(std::clamp<int64_t>(mapped, -(int64_t{1} << 20), int64_t{1} << 20));
}

// A QuickTime compressed image: placement, optional matte and mask, the image
// description and the compressed data.
void Parser::ReadCompressed(Cursor& in) {
    in.U16();  // version
    std::array<int32_t, 9> matrix;
    for (auto& m : matrix) m = int32_t(in.U32());
    const uint32_t matteSize = in.U32();
    in.Rect();  // matte rectangle
    in.U16();   // transfer mode
    const PixelRect source = in.Rect();
    in.U32();  // accuracy
    const uint32_t maskSize = in.U32();
    in.Skip(matteSize);
    std::shared_ptr<const PictRegion> mask;
    if (maskSize > 0) {
        Cursor maskBytes = in.Sub(maskSize);
        if (in.Failed()) return;
        mask = ReadRegion(maskBytes);
        in.Adopt(maskBytes);
    }
    const size_t describedAt = in.Pos();
    const uint32_t descriptionSize = in.U32();
    const auto codec = in.Bytes(4);
    in.Skip(4 + 2 + 2 + 2 + 2 + 4 + 4 + 4);
    const int32_t width = in.U16();
    const int32_t height = in.U16();
    in.Skip(8);
    const uint32_t dataSize = in.U32();
    in.Skip(2 + 32);
    const int32_t depth = in.S16();
    if (in.Failed()) return;
    if (descriptionSize < 86) {
        in.Fail("an image description shorter than its fields");
        return;
    }
    in.Skip(descriptionSize - (in.Pos() - describedAt));  // the colour table id and anything after
    const auto data = in.Bytes(dataSize == 0 ? in.Left() : dataSize);
    if (in.Failed()) return;
    fInfo.imageDepth = depth;
    std::shared_ptr<const Image> image;
    const std::string type(codec.begin(), codec.end());
    if (type == "jpeg") {
        std::string why;
        auto decoded = DecodeJpeg(data, &why);
        if (!decoded) {
            in.Fail(("a compressed image that does not decode: " + why).c_str());
            return;
        }
        if (!Budget(int64_t{decoded->width} * decoded->height)) return;
        auto converted = std::make_shared<Image>();
        converted->width = decoded->width;
        converted->height = decoded->height;
        converted->pixels = std::move(decoded->pixels);
        image = std::move(converted);
    } else if (type == "raw ") {
        if (!Budget(int64_t{width} * height)) return;
        image = DecodeRaw(data, width, height, depth);
        if (!image) {
            in.Fail("an uncompressed image shorter than its size");
            return;
        }
    } else {
        return;  // a codec not read here: nothing drawn
    }
    // The matrix places the image: x' = a x + c y + tx, y' = b x + d y + ty;
    // only scaling and moving are followed.
    const int64_t a = matrix[0], d = matrix[4], tx = matrix[6], ty = matrix[7];
    if (a <= 0 || d <= 0) return;
    DrawStep step;
    step.kind = DrawStep::kImage;
    step.source = source.IsEmpty() ? PixelRect{0, 0, image->width, image->height} : source;
    step.rect = {MapFixed(a, tx, step.source.left), MapFixed(d, ty, step.source.top),
                 MapFixed(a, tx, step.source.right), MapFixed(d, ty, step.source.bottom)};
    step.mask = mask;
    step.image = std::move(image);
    Add(std::move(step));
}

// Where destination pixels sample the picture: the picture coordinate of each
// visible column and row, found once per drawing.
struct Sampling {
    PixelRect visible;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
};

std::vector<int32_t> SampleAxis(int32_t from, int32_t to, int32_t destStart, int32_t destLength,
                                int32_t frameStart, int32_t frameLength) {
    std::vector<int32_t> at;
    at.reserve(size_t(std::max(0, to - from)));
    for (int32_t d = from; d < to; ++d) {
        const int64_t centre = (int64_t{d} - destStart) * 2 + 1;
        at.push_back(frameStart + int32_t(centre * frameLength / (int64_t{destLength} * 2)));
    }
    return at;
}

void Render(const DrawStep& step, const Sampling& s, const PixelRegion* destClip, PixelBuffer& dest) {
    const PixelRect& r = step.rect;
    if (r.IsEmpty()) return;
    const auto x0 = std::lower_bound(s.x.begin(), s.x.end(), r.left) - s.x.begin();
    const auto x1 = std::lower_bound(s.x.begin(), s.x.end(), r.right) - s.x.begin();
    const auto y0 = std::lower_bound(s.y.begin(), s.y.end(), r.top) - s.y.begin();
    const auto y1 = std::lower_bound(s.y.begin(), s.y.end(), r.bottom) - s.y.begin();
    if (x0 >= x1 || y0 >= y1) return;
    const Image* image = step.image.get();
    if (image != nullptr && step.source.IsEmpty()) return;
    RegionRows clip(step.clip.get());
    RegionRows mask(step.mask.get());
    for (auto j = y0; j < y1; ++j) {
        const int32_t py = s.y[size_t(j)];
        if (!clip.Row(py) || !mask.Row(py)) continue;
        const int32_t dy = s.visible.top + int32_t(j);
        int32_t sy = 0;
        if (image != nullptr) {
            sy = step.source.top + int32_t(int64_t{py - r.top} * step.source.Height() / r.Height());
            if (sy < 0 || sy >= image->height) continue;
        }
        for (auto i = x0; i < x1; ++i) {
            const int32_t px = s.x[size_t(i)];
            if (!clip.Inside(px) || !mask.Inside(px)) continue;
            const int32_t dx = s.visible.left + int32_t(i);
            if (destClip != nullptr && !destClip->Contains(dx, dy)) continue;
            switch (step.kind) {
                case DrawStep::kFill: {
                    const Pattern& p = step.pattern;
                    const bool on = (p.bits[size_t(py & 7)] >> (7 - (px & 7))) & 1;
                    dest.SetColor(dx, dy, p.hasColour ? p.colour : on ? step.fore : step.back);
                    break;
                }
                case DrawStep::kInvert:
                    dest.SetColor(dx, dy, (dest.GetColor(dx, dy) ^ 0x00ffffffu) & 0x00ffffffu);
                    break;
                case DrawStep::kImage: {
                    const int32_t sx =
                        step.source.left + int32_t(int64_t{px - r.left} * step.source.Width() / r.Width());
                    if (sx < 0 || sx >= image->width) break;
                    const Quad q = image->pixels[size_t(sy) * size_t(image->width) + size_t(sx)];
                    if (image->alpha || (q & kUnmapped) == 0) dest.SetColor(dx, dy, q);
                    break;
                }
            }
        }
    }
}

}  // namespace

std::span<const uint8_t> PictFileData(std::span<const uint8_t> file) {
    if (file.size() < kPictFileHeaderSize + 10) return {};
    return file.subspan(kPictFileHeaderSize);
}

std::optional<PictInfo> ReadPictInfo(std::span<const uint8_t> picture, std::string* error) {
    Parser parser(picture, error, false);
    if (!parser.Run()) return std::nullopt;
    return parser.fInfo;
}

bool DrawPict(std::span<const uint8_t> picture, PixelBuffer& destination, const PixelRect& destRect,
              const PixelRegion* clip, std::string* error) {
    if (destination.IsEmpty()) {
        if (error != nullptr) *error = "nothing to draw into";
        return false;
    }
    Parser parser(picture, error, true);
    if (!parser.Run()) return false;
    const PixelRect& frame = parser.fMapFrame;
    Sampling s;
    s.visible = destRect.Intersect(destination.Bounds());
    if (clip != nullptr) s.visible = s.visible.Intersect(clip->Bounds());
    if (frame.IsEmpty() || destRect.IsEmpty() || s.visible.IsEmpty()) return true;
    s.x = SampleAxis(s.visible.left, s.visible.right, destRect.left, destRect.Width(), frame.left, frame.Width());
    s.y = SampleAxis(s.visible.top, s.visible.bottom, destRect.top, destRect.Height(), frame.top, frame.Height());
    for (const DrawStep& step : parser.fSteps) Render(step, s, clip, destination);
    return true;
}

}  // namespace kestro::host
