/*
 * Keeps a bitmap's 40-byte header, its optional channel masks and its colour table together in one
 * malloc'ed block, in the layout GDI reads. The constructors and the assigning methods gather a
 * size, depth, colours and mask kind and hand them to Build, which checks them, grows the block
 * through Reserve, then writes header, masks and table in that order. The order matters because
 * the masks sit between header and table, so the table's address is known only once depth and
 * compression are written. The functions taking a raw header pointer work on foreign headers too
 * and answer 0 for sizes that cannot be used. An object may hold no block at all, after Free or a
 * failed allocation, and the methods test for that.
 */
#include "graphics/DibInfo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "graphics/Palette.h"

static_assert(sizeof(Color) == 4, "colour tables are read and written as Colors");

namespace {

// Field offsets of the 40-byte header.
constexpr size_t kInfoSizeAt = 0;
constexpr size_t kWidthAt = 4;
constexpr size_t kHeightAt = 8;
constexpr size_t kPlanesAt = 12;
constexpr size_t kBitCountAt = 14;
constexpr size_t kCompressionAt = 16;
constexpr size_t kSizeImageAt = 20;
constexpr size_t kClrUsedAt = 32;

// The blank block of the default constructor: the header and one colour.
constexpr uint32_t kBlankBlockBytes = 44;

// A size that no header may announce: the header, masks and a table of 2^16
// colours are far above anything a real bitmap carries, yet keep every sum in
// 32 bits.
constexpr uint64_t kMaxHeaderSize = DibInfo::kHeaderBytes + DibInfo::kMaskBytes + 4 * 65536;

// 0 stands for "does not fit", so a caller for whom 0 is also a legitimate size has to tell the
// two apart, as Build does for row bytes.
uint32_t Fits32(uint64_t value) { return value > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(value); }

bool IsIndexedDepth(int32_t depth) { return depth >= 1 && depth <= 8; }

// Stricter than IsIndexedDepth, which also accepts 3, 5, 6 and 7. Depth 2 passes both tests,
// although DefaultColors has no table for it.
bool IsKnownDepth(int32_t depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

uint32_t ColorsOfDepth(int32_t depth) { return IsIndexedDepth(depth) ? uint32_t{1} << depth : 0; }

// The block must have room for the header at least. Header size and plane count are written here
// and nowhere else, so every new block has to start from this or from a copy of a block that did.
void WriteBlankHeader(uint8_t* block, uint32_t bytes) {
    std::memset(block, 0, bytes);
    DibInfo::Write32(block + kInfoSizeAt, DibInfo::kHeaderBytes);
    DibInfo::Write16(block + kPlanesAt, 1);
}

// A one-bit pixel of 0 is black and of 1 is white.
constexpr Color kColors1[2] = {{0, 0, 0}, {255, 255, 255}};

constexpr Color kColors4[16] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// The 8-bit table: the twenty static colours fixed at both ends, and
// between them a cube of six reds, nine greens and four blues taken in order,
// whose first ten entries (hidden under the fixed colours) close the run at
// 236-245, with lighter tints where the cube's last reds would have gone.
std::array<Color, 256> MakeColors8() {
    std::array<Color, 256> table{};
    constexpr uint8_t reds[6] = {42, 85, 127, 170, 212, 255};
    constexpr uint8_t greens[9] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    constexpr uint8_t blues[4] = {0, 85, 170, 255};
    // Blue changes fastest, then green, then red: 4 blues times 9 greens make 36 entries per red.
    // Entry 100 has red 100 / 36 = 2, green 25 % 9 = 7 and blue 100 % 4 = 0, which is (127, 223,
    // 0).
    auto cube = [&](int i) { return Color(reds[i / 36], greens[i / 4 % 9], blues[i % 4]); };
    for (int i = 10; i < 212; ++i) table[i] = cube(i);
    constexpr Color tints[24] = {
        {204, 204, 255}, {204, 255, 255}, {255, 204, 255}, {255, 255, 204}, {204, 255, 204}, {255, 204, 204},
        {153, 153, 204}, {153, 204, 204}, {204, 153, 204}, {204, 204, 153}, {153, 204, 153}, {204, 153, 153},
        {32, 32, 32},    {64, 64, 64},    {96, 96, 96},    {160, 160, 160}, {224, 224, 224}, {240, 240, 240},
        {255, 255, 0},   {255, 255, 85},  {255, 255, 170}, {102, 102, 153}, {153, 102, 102}, {102, 153, 102},
    };
    // The tints take 212-235. Those landing at 230-232 are the cube's own entries 212-214, which
    // the loop above stops short of; its entry 215, white, is the last fixed colour.
    for (int i = 0; i < 24; ++i) table[212 + i] = tints[i];
    for (int i = 0; i < 10; ++i) table[236 + i] = cube(i);
    constexpr Color low[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                               {128, 0, 128}, {0, 128, 128}, {128, 128, 128}, {192, 220, 192}, {166, 202, 240}};
    constexpr Color high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    // With these twenty, all 256 entries are set: 0-9 and 246-255 here, 10-211 and 236-245 from
    // the cube, 212-235 from the tints.
    for (int i = 0; i < 10; ++i) {
        table[i] = low[i];
        table[246 + i] = high[i];
    }
    return table;
}

const std::array<Color, 256> kColors8 = MakeColors8();

// The colour-table entries a header of this depth reads, from a raw header.
uint64_t AnnouncedColors(const uint8_t* header) {
    // A nonzero colour-used word wins at any depth, so a 24-bit header may announce a table as
    // well. Zero means the full table of an indexed depth: 256 colours at 8 bits, none at 24. The
    // count is not limited here; callers do that.
    const uint32_t used = DibInfo::Read32(header + kClrUsedAt);
    return used != 0 ? used : ColorsOfDepth(DibInfo::Depth(header));
}

// Summed in 64 bits because the colour-used word can be any 32-bit value, and four times it may
// not fit in 32.
uint64_t AnnouncedHeaderSize(const uint8_t* header) {
    return DibInfo::kHeaderBytes + 4 * AnnouncedColors(header) + DibInfo::MaskBytes(header);
}

}  // namespace

// ---- construction ----

DibInfo::DibInfo() {
    fBlock = static_cast<uint8_t*>(std::malloc(kBlankBlockBytes));
    if (fBlock == nullptr) return;
    fBlockSize = kBlankBlockBytes;
    WriteBlankHeader(fBlock, fBlockSize);
}

DibInfo DibInfo::None() { return DibInfo(NoBlock{}); }

// The result of the assignment is dropped. A refused header leaves the blank one made by the
// default constructor, with width, height and depth all 0.
DibInfo::DibInfo(const uint8_t* header, Take take) : DibInfo() {
    if (take == Take::SizeAndDepth)
        AssignSizeAndDepth(header);
    else
        AssignHeader(header);
}

DibInfo::DibInfo(const Rect& size, PixelDepth depth, const Color* colors, uint32_t count) : DibInfo() {
    Build(size, depth, colors, count, kMaskPlain);
}

DibInfo::DibInfo(const Rect& size, PixelDepth depth, const LogicalPalette& palette) : DibInfo() {
    std::array<Color, kMaxColors> colors;
    // Palette entries beyond kMaxColors are dropped; passing them on would make Build refuse the
    // whole request.
    const uint32_t count = std::min<uint32_t>(palette.Count(), kMaxColors);
    for (uint32_t i = 0; i < count; ++i) {
        const PaletteEntry entry = palette.Entry(i);
        colors[i] = Color(entry.red, entry.green, entry.blue);
    }
    // An empty palette is passed as null, which makes Build fall back on the default colours of
    // the depth.
    Build(size, depth, count ? colors.data() : nullptr, count, kMaskPlain);
}

DibInfo::DibInfo(const Rect& size, PixelDepth depth, const Palette& palette) : DibInfo() {
    // The palette's colours are used only when the chosen depth is 8. Other depths, and an invalid
    // palette, get the default colours where the depth has some.
    if (PixelDepth::Choose(depth, 0).Value() == 8 && palette.IsValid()) {
        *this = DibInfo(size, depth, LogicalPalette(palette));
        return;
    }
    Build(size, depth, nullptr, 0, kMaskPlain);
}

DibInfo::DibInfo(const DibInfo& other) : DibInfo(NoBlock{}) { *this = other; }

DibInfo& DibInfo::operator=(const DibInfo& other) {
    if (this == &other) return *this;
    if (other.fBlock == nullptr) {
        Free();
        return *this;
    }
    // A block that is already large enough is reused. Otherwise the new one is allocated before
    // the old one is freed, so a failed allocation leaves this object as it was.
    if (fBlock == nullptr || fBlockSize < other.fBlockSize) {
        uint8_t* block = static_cast<uint8_t*>(std::malloc(other.fBlockSize));
        if (block == nullptr) return *this;
        std::free(fBlock);
        fBlock = block;
    }
    std::memcpy(fBlock, other.fBlock, other.fBlockSize);
    // The larger capacity is kept and the rest cleared, so no old colours remain behind the copy.
    // Copying a 44-byte block into one of 1064 bytes leaves 1064, with bytes 44 to 1063 zero.
    fBlockSize = std::max(fBlockSize, other.fBlockSize);
    if (fBlockSize > other.fBlockSize) std::memset(fBlock + other.fBlockSize, 0, fBlockSize - other.fBlockSize);
    return *this;
}

DibInfo::~DibInfo() { std::free(fBlock); }

// Only ever grows the block: what it held is kept and the added bytes are zero. Growing moves the
// block, so pointers from ColorTable are stale afterwards. On failure the old block stays in
// place.
bool DibInfo::Reserve(uint32_t bytes) {
    bytes = std::max(bytes, kHeaderBytes);
    if (fBlock != nullptr && fBlockSize >= bytes) return true;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(bytes));
    if (block == nullptr) return false;
    if (fBlock != nullptr) {
        std::memcpy(block, fBlock, fBlockSize);
        std::memset(block + fBlockSize, 0, bytes - fBlockSize);
        std::free(fBlock);
    } else {
        WriteBlankHeader(block, bytes);
    }
    fBlock = block;
    fBlockSize = bytes;
    return true;
}

// The older core header stores width and height as 16-bit words at 4 and 6 and the bit count at
// 10, so the offsets above do not apply. Its colour table, of three-byte entries, is not read; the
// depth's default colours are used.
bool DibInfo::AssignCoreHeader(const uint8_t* core) {
    if (core == nullptr) return false;
    const Rect size(0, 0, Read16(core + 4), Read16(core + 6));
    return Build(size, Read16(core + 10), nullptr, 0, kMaskPlain);
}

// Masks and colours of the source are left behind; the result gets the defaults of its depth.
bool DibInfo::AssignSizeAndDepth(const uint8_t* header) {
    if (header == nullptr) return false;
    return Build(Bounds(header), Depth(header), nullptr, 0, kMaskPlain);
}

// The raw header must be followed in memory by the masks and the colours it announces, since the
// table is read from just behind them. More than kMaxColors announced colours are refused before
// the table is touched.
bool DibInfo::AssignHeader(const uint8_t* header) {
    if (header == nullptr) return false;
    const uint64_t colors = AnnouncedColors(header);
    if (colors > kMaxColors) return false;
    const Color* table = colors ? reinterpret_cast<const Color*>(header + kHeaderBytes + MaskBytes(header)) : nullptr;
    return Build(Bounds(header), Depth(header), table, uint32_t(colors), MaskKind(header));
}

// Every check and the allocation come before the first write to the header, so a refused call
// leaves the earlier contents intact.
bool DibInfo::Build(const Rect& size, PixelDepth request, const Color* colors, uint32_t count, uint32_t maskKind) {
    if ((count != 0 && colors == nullptr) || count > kMaxColors) return false;
    const int32_t depth = PixelDepth::Choose(request, 0).Value();
    if (!IsKnownDepth(depth)) return false;
    // Subtracted in 64 bits: edges of -2000000000 and 2000000000 give 4000000000, which is then
    // refused instead of wrapping round.
    const int64_t width = int64_t(size.right) - size.left;
    const int64_t height = int64_t(size.bottom) - size.top;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return false;
    const uint64_t imageSize = uint64_t(RowBytesFor(width, depth)) * uint64_t(height);
    // Row bytes of 0 for a nonzero width mean that the row alone overflowed 32 bits. The image
    // size then comes out as 0 too and would pass the first test.
    if (imageSize > std::numeric_limits<uint32_t>::max() || (width != 0 && RowBytesFor(width, depth) == 0))
        return false;
    // Depth 2 is indexed but has no default table, so without supplied colours its four entries
    // stay zero, which is black.
    if (colors == nullptr && IsIndexedDepth(depth) && DefaultColors(depth) != nullptr) {
        count = ColorsOfDepth(depth);
        colors = DefaultColors(depth);
    }
    // kMaskPlain asks for bit fields as well, so a 16- or 32-bit header built from a plain one
    // carries its masks explicitly. Kinds outside this test are built without masks.
    const uint32_t mode = maskKind <= kMask565 || maskKind == kMaskBgr32 || maskKind == kMaskPlain ? kBitFields : kPlain;
    const bool masks = mode == kBitFields && (depth == 16 || depth == 32);
    // The header announces 2^depth colours at indexed depths whatever was
    // supplied, so the table always has room for them all.
    const uint32_t entries = std::max(count, ColorsOfDepth(depth));
    // The colours may lie in this very block (Normalize, AssignHeader of our
    // own header): keep them aside before the block moves.
    std::array<Color, kMaxColors> kept;
    if (count) std::memcpy(static_cast<void*>(kept.data()), colors, 4 * size_t(count));
    if (!Reserve(kHeaderBytes + 4 * entries + (masks ? kMaskBytes : 0))) return false;

    Write32(fBlock + kWidthAt, uint32_t(width));
    // Bounds gives a top-down header's height as a positive number, so a header rebuilt from one
    // becomes bottom-up.
    Write32(fBlock + kHeightAt, uint32_t(height));
    Write16(fBlock + kBitCountAt, uint32_t(depth));
    Write32(fBlock + kClrUsedAt, ColorsOfDepth(depth));
    Write32(fBlock + kSizeImageAt, uint32_t(imageSize));
    // A header rebuilt without masks must not keep the bit-field compression
    // of what the block held before.
    if (!SetMasks(depth, mode, maskKind)) Write32(fBlock + kCompressionAt, kPlain);
    // MaskBytes reads the depth and compression written just above, so this address must not be
    // taken before SetMasks has run or the compression has been reset.
    uint8_t* table = fBlock + kHeaderBytes + MaskBytes();
    // Clears the entries nobody supplied. With 16 colours at 8 bits, 1024 bytes are cleared and 64
    // filled, leaving entries 16-255 black.
    std::memset(table, 0, 4 * size_t(entries));
    if (count) std::memcpy(table, kept.data(), 4 * size_t(count));
    return true;
}

// Writes the masks directly behind the header, where the colour table begins when there are none,
// so a table has to be written after this call. False means that no masks were set, and Build then
// resets the compression.
bool DibInfo::SetMasks(int32_t depth, uint32_t mode, uint32_t maskKind) {
    if (fBlock == nullptr || mode != kBitFields || (depth != 16 && depth != 32)) return false;
    const Color red = Color::FromStandard(Color::kRed);
    const Color green = Color::FromStandard(5);
    const Color blue = Color::FromStandard(Color::kBlue);
    uint32_t masks[3];
    if (depth == 16 && maskKind == kMask565) {
        // A primary colour converted to the pixel format has just its own channel's bits set, and
        // that is the channel's mask. In 5-6-5, red gives 0xF800, the value MaskKind looks for.
        masks[0] = red.To565(), masks[1] = green.To565(), masks[2] = blue.To565();
    } else if (depth == 16) {
        masks[0] = red.To555(), masks[1] = green.To555(), masks[2] = blue.To555();
    } else {
        masks[0] = red.ToColorRef(), masks[1] = green.ToColorRef(), masks[2] = blue.ToColorRef();
    }
    // Build has already reserved more than this, so the block does not move in the middle of a
    // build.
    if (!Reserve(kHeaderBytes + kMaskBytes)) return false;
    for (int i = 0; i < 3; ++i) Write32(fBlock + kHeaderBytes + 4 * i, masks[i]);
    Write32(fBlock + kCompressionAt, kBitFields);
    return true;
}

bool DibInfo::Normalize(uint32_t maskKind) {
    if (fBlock == nullptr) return false;
    // Only a 16- or 32-bit header can be kMaskPlain; any other is left alone and counts as done.
    // The rebuild goes into a separate object, so a failure leaves this header untouched.
    if (MaskKind() != kMaskPlain) return true;
    DibInfo rebuilt;
    const uint32_t count = std::min(ColorCount(), kMaxColors);
    if (!rebuilt.Build(Bounds(), Depth(), count ? ColorTable() : nullptr, count, maskKind)) return false;
    *this = rebuilt;
    return true;
}

// Changes the header only, not any pixels. At an unchanged depth masks and colours stay as they
// are; at a new one the old colours are lost to the defaults.
bool DibInfo::ConvertDepth(PixelDepth request) {
    if (fBlock == nullptr) return false;
    const PixelDepth depth = PixelDepth::Choose(request, Depth());
    if (depth.Value() == Depth()) return true;
    return Build(Bounds(), depth, nullptr, 0, kMaskPlain);
}

bool DibInfo::ToPaletteIndices(const DibInfo& source) {
    if (source.fBlock == nullptr) return false;
    *this = source;
    if (fBlock == nullptr) return false;
    // Zero announces the full table of the depth, whatever count the source had given.
    Write32(fBlock + kClrUsedAt, 0);
    const uint32_t indices = ColorsOfDepth(Depth());
    const uint32_t at = kHeaderBytes + MaskBytes();
    // A source table shorter than the depth's colour count leaves too little
    // room for the indices: grow the block first, and to the full table the
    // cleared colour-used word now announces.
    if (!Reserve(at + 2 * indices) || !Fit()) return false;
    // Replaces the four-byte colours by 16-bit palette indices, the form GDI reads with
    // DIB_PAL_COLORS. Each entry names itself, so pixel value 7 picks entry 7 of the palette
    // selected in the device context. Depths above 8 have no indices to write.
    for (uint32_t i = 0; i < indices; ++i) Write16(fBlock + at + 2 * i, i);
    return true;
}

void DibInfo::ResetHeader() {
    // The allocation and its size are kept, while masks and colours are zeroed along with the
    // header.
    if (fBlock != nullptr) WriteBlankHeader(fBlock, fBlockSize);
}

void DibInfo::Free() {
    std::free(fBlock);
    fBlock = nullptr;
    fBlockSize = 0;
}

bool DibInfo::SetColors(const Color* colors, uint32_t count) {
    if (fBlock == nullptr || (count != 0 && colors == nullptr)) return false;
    // The header's own announced count is the limit, and Fit makes the block large enough for it
    // before anything is written. Entries past count keep their colours.
    if (uint64_t(count) > AnnouncedColors(fBlock) || !Fit()) return false;
    std::memmove(fBlock + kHeaderBytes + MaskBytes(), colors, 4 * size_t(count));
    return true;
}

bool DibInfo::Fit() {
    if (fBlock == nullptr) return false;
    const uint64_t needed = AnnouncedHeaderSize(fBlock);
    // Tested before the cast to 32 bits, which could otherwise turn a huge size into a small one.
    if (needed > kMaxHeaderSize) return false;
    return Reserve(uint32_t(needed));
}

Color* DibInfo::ColorTable() {
    // The table starts further on when the header has masks, so the pointer holds only until the
    // block grows or depth or compression changes.
    return fBlock ? reinterpret_cast<Color*>(fBlock + kHeaderBytes + MaskBytes()) : nullptr;
}

const Color* DibInfo::ColorTable() const {
    return fBlock ? reinterpret_cast<const Color*>(fBlock + kHeaderBytes + MaskBytes()) : nullptr;
}

// ---- sizes of raw headers ----

int32_t DibInfo::Width(const uint8_t* header) { return header ? int32_t(Read32(header + kWidthAt)) : 0; }

int32_t DibInfo::Height(const uint8_t* header) {
    if (header == nullptr) return 0;
    // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart; it is
    // answered as INT32_MAX.
    const int64_t height = int32_t(Read32(header + kHeightAt));
    return int32_t(std::min<int64_t>(height < 0 ? -height : height, INT32_MAX));
}

int32_t DibInfo::Depth(const uint8_t* header) { return header ? Read16(header + kBitCountAt) : 0; }

uint32_t DibInfo::Compression(const uint8_t* header) { return header ? Read32(header + kCompressionAt) : 0; }

uint32_t DibInfo::ColorCount(const uint8_t* header) {
    return header ? Fits32(AnnouncedColors(header)) : 0;
}

uint32_t DibInfo::MaskBytes(const uint8_t* header) {
    if (header == nullptr) return 0;
    const int32_t depth = Depth(header);
    // At other depths a bit-field compression adds no masks, so the table follows the header
    // directly.
    return Compression(header) == kBitFields && (depth == 16 || depth == 32) ? kMaskBytes : 0;
}

uint32_t DibInfo::HeaderSize(const uint8_t* header) {
    if (header == nullptr) return 0;
    // A colour-used word of 0x40000000 without masks gives 4294967336 bytes here and so the answer
    // 0; in 32 bits it would have wrapped to 40.
    const uint64_t size = AnnouncedHeaderSize(header);
    return size > kMaxHeaderSize ? 0 : uint32_t(size);
}

uint32_t DibInfo::RowBytesFor(int64_t width, int32_t depth) {
    if (width < 0 || depth < 0) return 0;
    // Bits are rounded up to whole bytes, then to a multiple of four, as DIB rows require. Five
    // pixels at 24 bits are 120 bits, 15 bytes, and so 16.
    return Fits32(((uint64_t(width) * uint64_t(depth) + 7) / 8 + 3) & ~uint64_t{3});
}

uint32_t DibInfo::RowBytes(const uint8_t* header) {
    return header ? RowBytesFor(Width(header), Depth(header)) : 0;
}

uint32_t DibInfo::ImageSize(const uint8_t* header) {
    if (header == nullptr) return 0;
    const uint32_t stored = Read32(header + kSizeImageAt);
    // A stored size is taken as it stands, because that of a compressed image does not follow from
    // its dimensions. Uncompressed bitmaps may leave the word 0, and the size is then computed.
    return stored != 0 ? stored : ComputedImageSize(header);
}

uint32_t DibInfo::ComputedImageSize(const uint8_t* header) {
    if (header == nullptr) return 0;
    return Fits32(uint64_t(RowBytes(header)) * uint64_t(Height(header)));
}

uint32_t DibInfo::TotalSize(const uint8_t* header) {
    // An oversized header must not count as 0 bytes in the sum, so it makes the whole total 0.
    if (header == nullptr || HeaderSize(header) == 0) return 0;
    return Fits32(uint64_t(HeaderSize(header)) + ImageSize(header));
}

Rect DibInfo::Bounds(const uint8_t* header) { return Rect(0, 0, Width(header), Height(header)); }

bool DibInfo::IsBottomUp(const uint8_t* header) {
    // Reads the stored word because Height drops the sign. A height of 0 is not bottom-up, a null
    // header is.
    return header == nullptr || int32_t(Read32(header + kHeightAt)) > 0;
}

// For bit fields at 16 or 32 bits the three masks are read from behind the header, so they must be
// there in memory. Depths other than these have no mask layout and answer kMaskOther.
uint32_t DibInfo::MaskKind(const uint8_t* header) {
    if (header == nullptr) return kMaskOther;
    const int32_t depth = Depth(header);
    const uint32_t compression = Compression(header);
    if (depth == 16) {
        if (compression == kPlain) return kMaskPlain;
        if (compression != kBitFields) return kMaskOther;
        const uint32_t red = Read32(header + 40), green = Read32(header + 44), blue = Read32(header + 48);
        if (red == 0x7C00 && green == 0x03E0 && blue == 0x001F) return kMask555;
        if (red == 0xF800 && green == 0x07E0 && blue == 0x001F) return kMask565;
        return kMaskOther;
    }
    if (depth == 32) {
        if (compression == kPlain) return kMaskPlain;
        if (compression != kBitFields) return kMaskOther;
        const uint32_t red = Read32(header + 40), green = Read32(header + 44), blue = Read32(header + 48);
        // Here blue occupies the lowest byte of the pixel; in the plain layout below, red does, as
        // in a COLORREF.
        if (red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) return kMaskBgr32;
        // The masks a 32-bit header is built with: the plain layout.
        if (red == 0xFF && green == 0xFF00 && blue == 0xFF0000) return kMaskPlain;
        return kMaskOther;
    }
    return kMaskOther;
}

// The tables are static, so the caller must not free them. Each has exactly 2^depth entries, which
// Build relies on when it takes the count from ColorsOfDepth.
const Color* DibInfo::DefaultColors(int32_t depth) {
    switch (depth) {
    case 1: return kColors1;
    case 4: return kColors4;
    case 8: return kColors8.data();
    default: return nullptr;
    }
}
