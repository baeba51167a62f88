/*
 * Keeps a device-independent bitmap as a GDI section whose pixels can be reached directly through
 * fBits, with fInfo describing them and fPalette serving 8-bit pictures. Files, packed blocks,
 * resources and other bitmaps end in CreateFromInfo, which keeps a matching section or disposes of
 * the old one and has CreateSection make another; the pixels are then copied in, put into the
 * section's byte order and, at 8 bits, remapped to the palette. Bit-field pixels in a layout no
 * section has take a separate way and are widened to 32 bits. Drawing goes through a temporary
 * device context that the section is selected into. fInfo, fBitmap, fBits and fHasImage must
 * change together, because copies and pixel addresses are worked out from all of them.
 */
#include "graphics/DibSurface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/DebugCheck.h"
#include "core/Paint.h"
#include "core/Region.h"
#include "graphics/BmpFile.h"
#include "graphics/DcSurface.h"
#include "graphics/PaletteSelection.h"
#include "host/gdi/DibSection.h"
#include "platform/ApplicationBase.h"
#include "platform/ResourceData.h"
#include "platform/Screen.h"

namespace gdi = kestro::host;

namespace {

// The bytes of a section's pixels as GDI made it: what every copy into or out
// of fBits is bounded by, whatever a header from outside says its image size is.
uint32_t SectionBytes(const BitmapSurface& bitmap) {
    gdi::BitmapRecord record;
    // The answer 0 makes the copies bounded by it empty, so a bitmap GDI cannot describe is
    // neither read nor written.
    if (!gdi::GetBitmapRecord(bitmap.Handle(), record) || record.bmBits == nullptr) return 0;
    return uint32_t(uint64_t(record.bmWidthBytes) * uint64_t(record.bmHeight));
}

// 32-bit pixels stored blue first (a file's plain 32-bit pixels) turned into
// the red-first order of the section they were read into, and the reverse.
void MatchByteOrder(uint8_t* bits, uint32_t bytes, uint32_t fromLayout, uint32_t toLayout) {
    // Only layouts 17 and 18 differ merely in the place of red and blue; any other pair is left as
    // it is. Swapping is its own inverse, so one loop serves both directions.
    if (bits == nullptr || fromLayout == toLayout || (fromLayout != 17 && fromLayout != 18) ||
        (toLayout != 17 && toLayout != 18))
        return;
    // Bytes 1 and 3 of a pixel are the same in both orders. A tail shorter than 4 bytes is not
    // touched.
    for (uint32_t at = 0; at + 4 <= bytes; at += 4) std::swap(bits[at], bits[at + 2]);
}

uint32_t LayoutOf(const DibInfo& info) { return gdi::LayoutOfDib(info.Header(), info.BlockSize()); }

// One colour's bit field in a 16- or 32-bit pixel: a run of 1 to 8 set bits.
struct BitField {
    int shift = 0;
    uint32_t max = 0;  // the run's bits, shifted down

    // Scales a field to 0..255, rounding to the nearest by adding half the divisor. For a 5-bit
    // field max is 31, so the value 16 gives (4080 + 15) / 31 = 132, and 31 gives 255. max must
    // not be 0: a field is usable only after ReadBitField accepted it.
    uint8_t Of(uint32_t pixel) const { return uint8_t(((pixel >> shift & max) * 255 + max / 2) / max); }
};

bool ReadBitField(uint32_t mask, int32_t depth, BitField& field) {
    // A zero mask must leave here: countr_zero would answer 32 for it, and shifting a 32-bit value
    // by 32 is undefined.
    if (mask == 0 || (depth == 16 && mask > 0xFFFF)) return false;
    field.shift = std::countr_zero(mask);
    // Adding 1 to a run of ones carries past all of it, so the two share no bit. Mask 0x7E0 gives
    // shift 5 and max 0x3F, and 0x3F & 0x40 is 0; a mask with a gap, 0x5 for instance, gives 5 & 6
    // = 4 and is refused.
    field.max = mask >> field.shift;
    // A run of ones, at most 8 of them.
    return (field.max & (field.max + 1)) == 0 && field.max <= 0xFF;
}

// The red, green and blue fields of a raw header with bit-field masks; false
// when one is not a run of 1 to 8 bits or two overlap.
bool ReadBitFields(const uint8_t* header, BitField (&fields)[3]) {
    // The header must be followed by its 12 bytes of masks, so callers ask NeedsWidening first,
    // which is true only with bit-field compression at 16 or 32 bits.
    const int32_t depth = DibInfo::Depth(header);
    uint32_t seen = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t mask = DibInfo::Read32(header + DibInfo::kHeaderBytes + 4 * i);
        // seen gathers the masks accepted so far; a bit shared with an earlier colour shows up as
        // a non-zero AND.
        if (!ReadBitField(mask, depth, fields[i]) || (seen & mask) != 0) return false;
        seen |= mask;
    }
    return true;
}

// Bit-field pixels whose masks no section layout has: they are widened to a
// 32-bit section.
bool NeedsWidening(const uint8_t* header) {
    const int32_t depth = DibInfo::Depth(header);
    return DibInfo::Compression(header) == DibInfo::kBitFields && (depth == 16 || depth == 32) &&
           DibInfo::MaskKind(header) == DibInfo::kMaskOther;
}

// Why a raw header's pixels cannot be loaded, or null when they can be tried.
const char* BmpProblem(const uint8_t* header) {
    // The compression is judged before the depth, so that a compressed picture is reported as
    // such. The masks come last and are checked only when the pixels will be widened by them.
    const int32_t depth = DibInfo::Depth(header);
    switch (DibInfo::Compression(header)) {
    case DibInfo::kPlain: break;
    case DibInfo::kBitFields:
        if (depth != 16 && depth != 32) return "bit-field masks are read at 16 and 32 bits only";
        break;
    case 1: return "RLE8-compressed pixels are not read";
    case 2: return "RLE4-compressed pixels are not read";
    default: return "pixels compressed otherwise than as bit fields are not read";
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return "a depth other than 1, 2, 4, 8, 16, 24 or 32 bits";
    // Height() drops the sign, so a top-down picture passes here and only a height of 0 is
    // refused.
    if (DibInfo::Width(header) <= 0 || DibInfo::Height(header) == 0) return "a bitmap without pixels";
    BitField fields[3];
    if (NeedsWidening(header) && !ReadBitFields(header, fields))
        return "bit-field masks that are not separate runs of 1 to 8 bits";
    return nullptr;
}

constexpr const char* kNoSection = "no section can be made for the bitmap's pixels";

// Always answers 0, so that a loader can report and fail in one statement. problem may be null
// when the caller wants no reason.
int32_t Refuse(std::string* problem, const char* why) {
    if (problem != nullptr) *problem = why;
    return 0;
}

}  // namespace

DibSurface::DibSurface() = default;

// Goes through assignment, so the copy gets a section of its own instead of sharing the other's
// pixels. A constructor cannot report failure: if no section can be made, the copy is left without
// one.
DibSurface::DibSurface(const DibSurface& other) : GraphicsSurface() { *this = other; }

DibSurface::DibSurface(const DibInfo& header, HBITMAP bitmap, uint8_t* bits, int32_t owns)
    : fInfo(header), fBits(bits) {
    fBitmap.SetHandle(bitmap, owns);
    // A handle without its pixel pointer, or the reverse, does not count as an image.
    fHasImage = bits != nullptr && bitmap != nullptr ? 1 : 0;
}

DibSurface& DibSurface::operator=(const DibSurface& other) {
    if (this == &other) return *this;
    if (other.IsValid() == 0) {
        Dispose();
        return *this;
    }
    // The section is reused only when header size, image size, bounds and depth all agree;
    // otherwise it goes, and one is made from the other's header and palette below.
    if (IsValid() != 0 && (HeaderSize() != other.HeaderSize() || ImageSize() != other.ImageSize() ||
                           !(fInfo.Bounds() == other.fInfo.Bounds()) || fInfo.Depth() != other.fInfo.Depth()))
        Dispose();
    if (IsValid() != 0) {
        fInfo = other.fInfo;
    } else if (CreateFromInfo(other.fInfo, other.fPalette) == 0) {
        return *this;
    }
    fHasImage = other.fHasImage;
    if (fHasImage != 0) {
        // The smaller of the two real section sizes bounds the copy, so neither side is overrun
        // even if the headers state something else.
        const uint32_t bytes = std::min(SectionBytes(fBitmap), SectionBytes(other.fBitmap));
        std::memcpy(fBits, other.fBits, bytes);
    }
    return *this;
}

DibSurface::~DibSurface() { Dispose(); }

void DibSurface::DeleteSection() {
    // The handle sits in fBitmap without its ownership: this is the one delete.
    gdi::DeleteObject(fBitmap.Detach());
}

// Can be called repeatedly, with or without a section, and always answers 1. fBits points into the
// section's own memory and dangles once the section is deleted, so it is cleared here too.
int32_t DibSurface::Dispose() {
    if (IsValid() != 0) {
        fInfo.ResetHeader();
        fPalette.Release();
        DeleteSection();
    }
    fBits = nullptr;
    fHasImage = 0;
    return 1;
}

// The pixel format and the last argument are ignored: the depth alone decides the layout. If the
// header cannot be built, the present section stays as it was.
int32_t DibSurface::Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat&, uintptr_t) {
    DibInfo header = DibInfo::None();
    if (!header.Build(bounds, depth, nullptr, 0, DibInfo::kMaskPlain)) return 0;
    return CreateFromInfo(header, Palette());
}

// Answers 1 with a section of the requested shape, either the present one with its pixels
// untouched or a new one. When a new one is needed, the old is gone even if the creation then
// fails. palette must not be this surface's own fPalette, because Dispose() releases it before
// CreateSection reads it.
int32_t DibSurface::CreateFromInfo(const DibInfo& header, const Palette& palette) {
    if (!header.IsValid()) return 0;
    // Only a section that exists is kept: a released surface's blank header
    // would otherwise match a request for no pixels and answer success with
    // nothing for the caller to write into.
    if (IsValid() != 0 && fInfo.Bounds() == header.Bounds() && fInfo.Depth() == header.Depth() &&
        fInfo.HeaderSize() == header.HeaderSize() && fInfo.ImageSize() == header.ImageSize())
        return 1;
    Dispose();
    // Normalize works on this copy; the caller's header stays unchanged and is still needed below
    // for its row order.
    fInfo = header;
    const bool normalized = fInfo.Normalize(DibInfo::kMaskPlain);
    // A header rebuilt with masks is bottom-up; a top-down picture must stay
    // top-down, or its pixels are read upside down.
    if (normalized && !header.IsBottomUp() && fInfo.IsBottomUp())
        DibInfo::Write32(fInfo.Header() + 8, uint32_t(-fInfo.Height()));
    if (!normalized || CreateSection(fInfo, palette) == 0) {
        Dispose();
        // A header no section was made for must not stay: the same request
        // again would find it and answer success without pixels.
        fInfo.ResetHeader();
        return 0;
    }
    return 1;
}

// Sets fBitmap and fBits only on success; the caller cleans up after a failure. On an 8-bit
// palette device the section is described by palette indices instead of colours, everywhere else
// by the header's own colour table.
int32_t DibSurface::CreateSection(const DibInfo& header, const Palette& palette) {
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    uint8_t* bits = nullptr;
    gdi::GdiBitmap* section = nullptr;
    if (Screen().IsPaletteDevice() && header.Depth() == 8) {
        fPalette.Release();
        if (palette.IsValid()) {
            // A palette given by the caller wins; without one, a palette is made from the header's
            // colour table and matched to the system.
            fPalette = palette;
        } else if (fPalette.CreateFromColorTable(header)) {
            fPalette.MatchSystem();
        }
        // A DIB_PAL_COLORS table holds indices into the palette selected in the device context, so
        // fPalette has to be selected before the section is made and stay so during the call.
        PaletteSelection selected(local, fPalette);
        DibInfo indices = DibInfo::None();
        if (!indices.ToPaletteIndices(header)) return 0;
        section = gdi::CreateDIBSection(local.GetDc(), indices.Header(), indices.BlockSize(), gdi::kDibPalColors,
                                        &bits);
    } else {
        section = gdi::CreateDIBSection(local.GetDc(), header.Header(), header.BlockSize(), gdi::kDibRgbColors,
                                        &bits);
    }
    if (section == nullptr) return 0;
    // The 0 leaves the handle unowned, since DeleteSection does the deleting. The pixel memory
    // belongs to the section and is never freed by itself.
    fBitmap.SetHandle(section, 0);
    fBits = bits;
    return 1;
}

// Expects the header, masks or colours, and pixels in one run of bytes. bytes must be the true
// length of the block, since every check below relies on it.
int32_t DibSurface::CreateFromPacked(const uint8_t* packed, uint32_t bytes, const Palette& palette) {
    if (packed == nullptr || bytes < DibInfo::kHeaderBytes) return 0;
    const uint32_t headerSize = DibInfo::HeaderSize(packed);
    const uint32_t pixelBytes = DibInfo::ComputedImageSize(packed);
    // Both sizes come from the header and are added in 64 bits, so the sum cannot wrap. A 10 by 10
    // picture at 8 bits with 256 colours needs 40 + 1024 bytes of header and 10 rows of 12,
    // together 1184. The test precedes BmpProblem, which may read the masks behind the header.
    if (headerSize == 0 || uint64_t(headerSize) + pixelBytes > bytes) return 0;
    if (BmpProblem(packed) != nullptr) return 0;
    if (NeedsWidening(packed)) return LoadWidened(packed, packed + headerSize, pixelBytes, palette);
    DibInfo header(packed, DibInfo::Take::Whole);
    if (!header.IsValid()) return 0;
    // Taken over, the header is rebuilt bottom-up; the pixels that follow it
    // keep the row order the packed header gives them.
    if (!DibInfo::IsBottomUp(packed) && header.IsBottomUp() && header.Height() != 0)
        DibInfo::Write32(header.Header() + 8, uint32_t(-header.Height()));
    if (CreateFromInfo(header, palette) == 0) return 0;
    const uint32_t count = std::min(pixelBytes, SectionBytes(fBitmap));
    std::memcpy(fBits, packed + headerSize, count);
    // header tells how the packed pixels are stored, while fInfo was normalized for the section;
    // the two can differ in the order of red and blue.
    MatchByteOrder(fBits, count, LayoutOf(header), LayoutOf(fInfo));
    fHasImage = 1;
    // Does nothing unless the picture has 8 bits and the section was made with a palette.
    RemapToPalette(fPalette);
    return 1;
}

int32_t DibSurface::LoadBmp(BmpFile& file, const Palette& palette) { return LoadBmp(file, palette, nullptr); }

// problem is written only on failure. The header is judged before the present section is touched,
// so a file refused for its header leaves the old picture in place.
int32_t DibSurface::LoadBmp(BmpFile& file, const Palette& palette, std::string* problem) {
    if (!file.IsOpen()) return Refuse(problem, "the bitmap file is not open");
    DibInfo header = DibInfo::None();
    if (!file.ReadInfo(header)) return Refuse(problem, "the bitmap's header or colours cannot be read");
    if (const char* why = BmpProblem(header.Header())) return Refuse(problem, why);
    if (NeedsWidening(header.Header())) {
        // Takes no more than the file holds and no more than the header calls for. A file short of
        // pixels is still loaded, and LoadWidened leaves the remainder black.
        std::vector<uint8_t> pixels(std::min(file.PixelBytes(), header.ComputedImageSize()));
        if (!pixels.empty() && !file.ReadPixels(pixels.data(), uint32_t(pixels.size())))
            return Refuse(problem, "the bitmap's pixels cannot be read");
        if (LoadWidened(header.Header(), pixels.data(), uint32_t(pixels.size()), palette) == 0)
            return Refuse(problem, kNoSection);
        return 1;
    }
    // Besides the sizes, the shape, depth and masks must be the section's:
    // pixels of another shape read into this section would be drawn wrongly.
    if (IsValid() != 0 &&
        (fInfo.Depth() == 8 || file.HeaderBytes() != HeaderSize() || file.PixelBytes() != ImageSize() ||
         !(header.Bounds() == fInfo.Bounds()) || header.Depth() != fInfo.Depth() ||
         header.MaskKind() != fInfo.MaskKind() || header.IsBottomUp() != fInfo.IsBottomUp()))
        Dispose();
    if (IsValid() == 0) {
        if (CreateFromInfo(header, palette) == 0) return Refuse(problem, kNoSection);
    } else if (header.ColorCount() != 0) {
        fInfo.SetColors(header.ColorTable(), std::min(header.ColorCount(), fInfo.ColorCount()));
    }
    // Bounded by the real section as well as by the file, whatever image size the header states.
    const uint32_t count = std::min(SectionBytes(fBitmap), file.PixelBytes());
    if (!file.ReadPixels(fBits, count)) return Refuse(problem, "the bitmap's pixels cannot be read");
    // The section keeps 32-bit pixels red first; a file's plain ones are blue first.
    MatchByteOrder(fBits, count, LayoutOf(header), LayoutOf(fInfo));
    fHasImage = 1;
    RemapToPalette(fPalette);
    return 1;
}

// Callers must have passed the header through BmpProblem, which refuses masks that cannot be
// split. With 16-bit masks 0xF00, 0xF0 and 0xF, the pixel 0x0F80 becomes red 255, green (8 * 255 +
// 7) / 15 = 136 and blue 0.
int32_t DibSurface::LoadWidened(const uint8_t* header, const uint8_t* pixels, uint32_t count,
                                const Palette& palette) {
    BitField fields[3];
    if (KESTRO_NEVER(!ReadBitFields(header, fields))) return 0;
    DibInfo wide = DibInfo::None();
    if (!wide.Build(DibInfo::Bounds(header), PixelDepth(32), nullptr, 0, DibInfo::kMaskPlain)) return 0;
    // Build got a positive height and so made a bottom-up header; the sign is turned to keep the
    // source's row order.
    if (!DibInfo::IsBottomUp(header)) DibInfo::Write32(wide.Header() + 8, uint32_t(-wide.Height()));
    // Without this, CreateFromInfo could keep a section of the same shape, and a file short of
    // pixels would leave parts of the former picture showing.
    Dispose();
    if (CreateFromInfo(wide, palette) == 0) return 0;
    // Layout 18 stores red in byte 0 and blue in byte 2; otherwise they change places, and green
    // is byte 1 either way.
    const bool redFirst = LayoutOf(fInfo) == 18;
    const uint32_t bytes = uint32_t(DibInfo::Depth(header)) / 8;
    const uint32_t sourceRow = DibInfo::RowBytes(header), targetRow = RowBytes();
    const uint32_t section = SectionBytes(fBitmap);
    const int32_t width = Width(), height = Height();
    // Stored rows map to stored rows: both keep the file's row order. A file
    // short of pixels leaves the rest black.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint64_t from = uint64_t(y) * sourceRow + uint64_t(x) * bytes;
            const uint64_t to = uint64_t(y) * targetRow + uint64_t(x) * 4;
            // Both ends are checked before each pixel, with offsets in 64 bits. The break leaves
            // only this row, but later rows start further on and stop at their first pixel.
            if (from + bytes > count || to + 4 > section) break;
            const uint32_t pixel = bytes == 2 ? DibInfo::Read16(pixels + from) : DibInfo::Read32(pixels + from);
            uint8_t* out = fBits + to;
            out[redFirst ? 0 : 2] = fields[0].Of(pixel);
            out[1] = fields[1].Of(pixel);
            out[redFirst ? 2 : 0] = fields[2].Of(pixel);
            out[3] = 0;
        }
    }
    fHasImage = 1;
    return 1;
}

// Changes pixels, fInfo's table and the section's table together, so that each pixel keeps its
// colour as nearly as the palette allows. Without a valid palette, or at another depth, nothing
// happens.
void DibSurface::RemapToPalette(const Palette& palette) {
    Color* table = fInfo.ColorTable();
    if (fInfo.Depth() != 8 || !palette.IsValid() || table == nullptr) return;
    uint32_t count = std::min(fInfo.ColorCount(), DibInfo::kMaxColors);
    uint8_t map[256];
    palette.MapColorTable(table, count, map);
    if (fBits != nullptr) {
        const int32_t width = Width(), height = Height();
        const uint32_t rowBytes = RowBytes();
        // The rows are walked only if all of them lie inside the section, so the loop needs no
        // check per pixel.
        if (uint64_t(rowBytes) * uint64_t(height) <= SectionBytes(fBitmap)) {
            for (int32_t y = 0; y < height; ++y) {
                uint8_t* row = fBits + size_t(rowBytes) * size_t(y);
                // An old index is replaced by the palette index of its colour: if map[3] is 9,
                // every pixel 3 becomes 9. Only Width() bytes are changed; the padding at the
                // row's end is left alone.
                for (int32_t x = 0; x < width; ++x) row[x] = map[row[x]];
            }
        }
    }
    // The pixels now index the palette, which may hold more entries than the
    // table had: the table grows to the palette's size, so that every pixel
    // keeps a colour in it.
    const uint32_t total = std::min(palette.EntryCount(), DibInfo::kMaxColors);
    if (total > count) {
        // Copies the old colours out first, because table points into fInfo's block, which is
        // replaced below. The added entries start at zero and take the palette's colours further
        // down.
        std::vector<Color> grown(table, table + count);
        grown.resize(total);
        DibInfo rebuilt = DibInfo::None();
        if (rebuilt.Build(fInfo.Bounds(), PixelDepth(8), grown.data(), total, DibInfo::kMaskOther)) {
            if (!fInfo.IsBottomUp()) DibInfo::Write32(rebuilt.Header() + 8, uint32_t(-rebuilt.Height()));
            fInfo = rebuilt;
            // The old pointer belonged to the block before the assignment and must be fetched
            // again.
            table = fInfo.ColorTable();
            count = std::min(fInfo.ColorCount(), total);
        }
    }
    std::vector<PaletteEntry> entries(count);
    const uint32_t moved = palette.GetEntries(entries.data(), count, 0);
    std::vector<uint32_t> quads;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries the palette did not deliver keep the colour they had.
        if (i < moved) {
            table[i].red = entries[i].red;
            table[i].green = entries[i].green;
            table[i].blue = entries[i].blue;
        }
        // Packs the bytes as blue, green, red and 0 in memory: red 0x12, green 0x34 and blue 0x56
        // give 0x00123456.
        quads.push_back(uint32_t(table[i].blue) | uint32_t(table[i].green) << 8 | uint32_t(table[i].red) << 16);
    }
    // The section draws its pixels through its own table: it must follow the
    // pixels to their new indices, or every remapped pixel is drawn in the
    // colour its new index had in the old table.
    gdi::SetDIBColorTable(fBitmap.Handle(), 0, count, quads.data());
}

// Makes the same choice as CreateSection. As fPalette is released first, palette must not be
// fPalette itself.
void DibSurface::RebuildPalette(const Palette& palette) {
    fPalette.Release();
    if (palette.IsValid()) {
        fPalette = palette;
    } else if (fPalette.CreateFromColorTable(fInfo)) {
        fPalette.MatchSystem();
    }
}

int32_t DibSurface::CopyFromBitmap(const BitmapSurface& bitmap, const Palette& palette) {
    Rect bounds;
    return CopyFromBitmap(bitmap, bitmap.GetBounds(bounds), palette);
}

// Lets GDI translate the other bitmap's pixels into this section's layout. bitmap must not be
// selected into a device context meanwhile, as GetDIBits requires.
int32_t DibSurface::CopyFromBitmap(const BitmapSurface& bitmap, const Rect& bounds, const Palette& palette) {
    if (bitmap.IsValid() == 0) return 0;
    PixelDepth depth;
    bitmap.GetDepth(depth);
    Rect mine;
    // An 8-bit section is made anew each time; at other depths one of the same bounds and depth is
    // written over.
    if (IsValid() != 0 && (fInfo.Depth() == 8 || !(GetBounds(mine) == bounds) || fInfo.Depth() != depth.Value()))
        Dispose();
    if (IsValid() == 0 && CreateFromInfo(DibInfo(bounds, depth, palette), palette) == 0) return 0;
    LocalDcSurface local;
    if (local.GetDc() == nullptr) return 0;
    int32_t lines = 0;
    if (Screen().IsPaletteDevice() && depth.Value() == 8) {
        RebuildPalette(palette);
        PaletteSelection selected(local, fPalette);
        DibInfo indices = DibInfo::None();
        if (!indices.ToPaletteIndices(fInfo)) return 0;
        // The temporary header receives whatever GDI writes back, so fInfo keeps its colours
        // instead of getting indices.
        lines = gdi::GetDIBits(local.GetDc(), bitmap.Handle(), 0, uint32_t(Height()), fBits, indices.Header(),
                               indices.BlockSize(), gdi::kDibPalColors);
    } else {
        lines = gdi::GetDIBits(local.GetDc(), bitmap.Handle(), 0, uint32_t(Height()), fBits, fInfo.Header(),
                               fInfo.BlockSize(), gdi::kDibRgbColors);
        // GetDIBits has filled fInfo's table with the colours its pixels refer to. The section
        // draws through a table of its own, which has to be given the same colours.
        const uint32_t count = std::min(fInfo.ColorCount(), DibInfo::kMaxColors);
        if (count != 0 && fInfo.ColorTable() != nullptr) {
            std::vector<uint32_t> quads(count);
            std::memcpy(quads.data(), fInfo.ColorTable(), 4 * size_t{count});
            gdi::SetDIBColorTable(fBitmap.Handle(), 0, count, quads.data());
        }
    }
    // lines is the number of rows GDI delivered; 0 means failure.
    if (lines == 0) return 0;
    fHasImage = 1;
    return 1;
}

// Takes the bitmap out of the device context for the length of the copy, since GetDIBits cannot
// read one that is still selected.
int32_t DibSurface::CopyFromBitmap(DcSurface& dc, const Rect& bounds, const Palette& palette) {
    if (dc.GetDc() == nullptr) return 0;
    // Selecting the stock bitmap hands back the one the device context held.
    gdi::GdiObject* held = dc.Select(gdi::StockBitmap());
    if (held == nullptr) return 0;
    auto* bitmap = dynamic_cast<gdi::GdiBitmap*>(held);
    int32_t done = 0;
    // Getting the stock bitmap back means that the device context had no picture of its own, so
    // there is nothing to copy.
    if (bitmap != nullptr && !bitmap->IsStock()) {
        const BitmapSurface borrowed(bitmap, 0);
        Palette used;
        PixelDepth depth;
        if (borrowed.GetDepth(depth).Value() == 8 && !palette.IsValid()) {
            // The current palette can only be learned by selecting another one in its place, so
            // the default palette goes in for a moment and the current one is put straight back.
            auto* current = dc.SelectPalette(
                static_cast<gdi::GdiPalette*>(gdi::GetStockObject(gdi::kDefaultPalette)), 0);
            if (current != nullptr) {
                dc.SelectPalette(current, 0);
                used.Adopt(current, false);
            }
        }
        done = CopyFromBitmap(borrowed, bounds, palette.IsValid() ? palette : used);
    }
    // Reached whether or not the copy worked; otherwise the device context would be left drawing
    // on the stock bitmap.
    dc.Select(held);
    return done;
}

// Builds a second surface at the new depth, draws this one into it and then takes its section
// over. Until Dispose() below, a failure leaves this surface as it was. If the resolved depth is
// the present one, the answer is 1 with nothing done.
int32_t DibSurface::ConvertDepth(const PixelDepth& request) {
    const PixelDepth depth = PixelDepth::Choose(request, PixelDepth(fInfo.Depth()));
    if (depth.Value() == fInfo.Depth()) return 1;
    if (IsValid() == 0) return 0;
    DibInfo header(fInfo);
    if (!header.ConvertDepth(depth)) return 0;
    DibSurface converted;
    if (converted.CreateFromInfo(header, Palette()) == 0) return 0;
    Rect bounds;
    GetBounds(bounds);
    if (CopyToDib(converted, bounds, bounds, RegionHolder(), Paint()) == 0) return 0;
    // The old section must be deleted before the new handle is stored, or its handle would be
    // lost. Detach() takes the handle from converted, whose destructor therefore must not find the
    // section any more.
    Dispose();
    fBitmap.SetHandle(converted.fBitmap.Detach(), 0);
    fPalette = converted.fPalette;
    fInfo = converted.fInfo;
    fBits = converted.fBits;
    fHasImage = converted.fHasImage;
    converted.fBits = nullptr;  // its section is ours now
    return 1;
}

// Answers the byte that holds the pixel, or null for a point outside the picture. In a bottom-up
// picture 10 rows high, y = 0 is stored row 9. Below 8 bits several pixels share the byte: at 1
// bit, x = 10 gives byte 10 / 8 = 1, and the caller picks the bit.
uint8_t* DibSurface::PixelAddress(const Point& point) const {
    if (fBits == nullptr || point.x < 0 || point.y < 0 || point.x >= Width() || point.y >= Height()) return nullptr;
    const int64_t row = fInfo.IsBottomUp() ? int64_t(Height()) - point.y - 1 : point.y;
    const uint64_t offset = uint64_t(RowBytes()) * uint64_t(row) + uint64_t(point.x) * uint64_t(fInfo.Depth()) / 8;
    return offset < SectionBytes(fBitmap) ? fBits + offset : nullptr;
}

uint32_t DibSurface::NearestIndex(const Color& color) const {
    if (fPalette.IsValid()) return fPalette.NearestIndex(color);
    // Without a palette of its own, the surface builds one from the colour table on each call,
    // which is costly in a loop over pixels. The 0 for a missing table cannot be told from index
    // 0.
    Palette table;
    if (!table.CreateFromColorTable(fInfo)) return 0;
    return table.NearestIndex(color);
}

// Lays out header and pixels in one block, the form CreateFromPacked reads. The caller owns the
// block; null means no section, a header larger than its block, or no memory.
std::unique_ptr<uint8_t[]> DibSurface::PackedCopy() const {
    if (IsValid() == 0) return nullptr;
    const uint32_t headerSize = HeaderSize(), pixels = SectionBytes(fBitmap);
    if (headerSize > fInfo.BlockSize()) return nullptr;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(headerSize) + pixels]);
    if (block == nullptr) return nullptr;
    std::memcpy(block.get(), fInfo.Header(), headerSize);
    std::memcpy(block.get() + headerSize, fBits, pixels);
    return block;
}

// A type of 0 stands for kBitmapResource. The pixels are copied into the section before data goes
// out of scope.
int32_t DibSurface::LoadResource(uintptr_t id, uintptr_t type) {
    ResourceData data;
    const uint8_t* packed =
        data.Load(uint32_t(id), uint16_t(type != 0 ? type : kBitmapResource), GetAppInstanceHandle());
    if (packed == nullptr) return 0;
    return CreateFromPacked(packed, data.Size(), Palette());
}

int32_t DibSurface::LoadOpenFile(FileAccess&, int32_t) { return 0; }

int32_t DibSurface::LoadFile(const String& path) {
    BmpFile file;
    if (!file.Open(Path(path), 0)) return 0;
    // With an empty palette, an 8-bit picture on a palette device gets one made from its own
    // colours.
    return LoadBmp(file, Palette());
}

// GDI draws straight into the section's memory, so the result shows through fBits without copying
// back. A successful fill counts as an image even if it covers only part of the surface.
int32_t DibSurface::FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) {
    if (IsValid() == 0) return 0;
    LocalDcSurface local;
    SelectedBitmap held(local, fBitmap.Handle());
    if (!held.Held()) return 0;
    const int32_t done = local.FillRect(color, rect, clip);
    if (done != 0) fHasImage = 1;
    return done;
}

PixelDepth& DibSurface::GetDepth(PixelDepth& depth) const {
    depth = PixelDepth(fInfo.Depth());
    return depth;
}

Rect& DibSurface::GetBounds(Rect& bounds) const {
    // Tests for a header block, not for a section. The origin is always 0, 0, whatever bounds the
    // surface was made with.
    bounds = fInfo.IsValid() ? Rect(0, 0, Width(), Height()) : Rect();
    return bounds;
}

// Rounds down: 1184 bytes give 1, and less than 1024 give 0. The sum is taken in 64 bits so that a
// large image size cannot wrap.
uint32_t DibSurface::SizeInKilobytes() const { return uint32_t((uint64_t(HeaderSize()) + ImageSize()) >> 10); }

// target must be another surface: its section is selected here while CopyToDc selects this one's,
// and GDI lets a bitmap be in only one device context at a time.
int32_t DibSurface::CopyToDib(DibSurface& target, const Rect& source, const Rect& destination,
                              const RegionHolder& clip, const Paint& paint) {
    if (target.IsValid() == 0) return 0;
    LocalDcSurface local;
    SelectedBitmap held(local, target.fBitmap.Handle());
    if (!held.Held()) return 0;
    const int32_t done = CopyToDc(local, source, destination, clip, paint);
    if (done != 0) target.fHasImage = 1;
    return done;
}

int32_t DibSurface::CopyToWindow(Window& target, const Rect& source, const Rect& destination,
                                 const RegionHolder& clip, const Paint& paint) {
    WindowDcSurface dc(target, 1);
    const int32_t done = CopyToDc(dc, source, destination, clip, paint);
    // The window is told only about a copy that succeeded, and only about the area drawn.
    if (done != 0) target.ShowDrawn(destination);
    return done;
}

// The other copies end here. fPalette is selected into the target before drawing, so that 8-bit
// colours are matched through it. held is declared after local and therefore destroyed first,
// while the device context still exists.
int32_t DibSurface::CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                             const RegionHolder& clip, const Paint& paint) {
    if (IsValid() == 0 || target.GetDc() == nullptr) return 0;
    LocalDcSurface local;
    PaletteSelection selected(target, fPalette);
    SelectedBitmap held(local, fBitmap.Handle());
    if (!held.Held()) return 0;
    return local.CopyToDc(target, source, destination, clip, paint);
}

// Converts this surface itself to 1 bit, replacing its pixels; the colour argument is not looked
// at.
int32_t DibSurface::MakeMask(const Color*) { return ConvertDepth(PixelDepth(1)); }

// Hands on the surface's own pixel pointer, which no longer holds once the surface disposes of its
// section or makes a new one.
DibPixelAccess::DibPixelAccess(const DibSurface& surface) : DibPixelAccess(surface.Info(), surface.Bits()) {}
