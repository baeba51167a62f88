/*
 * Keeps palettes in two forms and moves colours between them: LogicalPalette is an allocated
 * record of version, count and four-byte entries, while Palette wraps a handle that the current
 * PaletteSystem creates, reads, changes and deletes. Files, colour tables and copied palettes are
 * brought to a record first, from which CreateFromLogical makes the handle. Handles carry no note
 * of the system that made them, so a change through SetPaletteSystem sends the live ones to the
 * new system too.
 */
#include "graphics/Palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/BmpFile.h"
#include "graphics/Brush.h"
#include "graphics/DcSurface.h"
#include "graphics/DibInfo.h"
#include "graphics/DibSurface.h"
#include "host/gdi/GdiObjects.h"
#include "platform/FileAccess.h"
#include "platform/RiffFile.h"
#include "platform/Screen.h"

static_assert(sizeof(PaletteEntry) == 4, "entries are read and written as they lie in a LOGPALETTE");

// ---- the built-in palette system ----

namespace {

using kestro::host::GdiPalette;

// Red lies in the lowest byte and the flags in the highest: {1, 2, 3, 4} becomes 0x04030201.
uint32_t ToWord(const PaletteEntry& e) {
    return uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16 | uint32_t(e.flags) << 24;
}

PaletteEntry FromWord(uint32_t word) {
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

// The system in use until another is set. Each palette is a host GDI object with one packed word
// per entry. Stock palettes can be read, but SetEntries and Resize refuse them, because the stock
// object is shared by whoever asks for it.
class GdiPaletteSystem final : public PaletteSystem {
public:
    PaletteHandle Create(const PaletteEntry* entries, uint32_t count) override {
        if (entries == nullptr || count == 0) return nullptr;
        std::vector<uint32_t> words(count);
        for (uint32_t i = 0; i < count; ++i) words[i] = ToWord(entries[i]);
        return kestro::host::CreatePalette(words);
    }
    void Delete(PaletteHandle palette) override { kestro::host::DeleteObject(palette); }
    uint32_t EntryCount(PaletteHandle palette) override { return palette ? uint32_t(palette->fEntries.size()) : 0; }
    uint32_t GetEntries(PaletteHandle palette, uint32_t start, uint32_t count, PaletteEntry* out) override {
        if (out == nullptr) return 0;
        const uint32_t moved = Span(palette, start, count);
        for (uint32_t i = 0; i < moved; ++i) out[i] = FromWord(palette->fEntries[start + i]);
        return moved;
    }
    uint32_t SetEntries(PaletteHandle palette, uint32_t start, uint32_t count, const PaletteEntry* in) override {
        if (palette == nullptr || palette->IsStock() || in == nullptr) return 0;
        const uint32_t moved = Span(palette, start, count);
        for (uint32_t i = 0; i < moved; ++i) palette->fEntries[start + i] = ToWord(in[i]);
        return moved;
    }
    // Takes the smallest squared distance over red, green and blue; the flags play no part. The
    // comparison is strict, so the lowest index wins a tie: for red 10, entries with red 0 and red
    // 20 both lie at 100 and the earlier one is answered. The largest possible distance, 3 * 255 *
    // 255 = 195075, is below the starting value, so the first entry is always taken at first.
    uint32_t NearestIndex(PaletteHandle palette, uint32_t colorRef) override {
        if (palette == nullptr) return 0;
        const int red = colorRef & 0xFF, green = colorRef >> 8 & 0xFF, blue = colorRef >> 16 & 0xFF;
        uint32_t best = 0;
        int bestDistance = 1 << 30;
        for (uint32_t i = 0; i < palette->fEntries.size(); ++i) {
            const PaletteEntry e = FromWord(palette->fEntries[i]);
            const int distance = (e.red - red) * (e.red - red) + (e.green - green) * (e.green - green) +
                                 (e.blue - blue) * (e.blue - blue);
            if (distance < bestDistance) best = i, bestDistance = distance;
        }
        return best;
    }
    // The upper limit is what the 16-bit count of a palette record can hold. Entries added by
    // growing are zero: black without flags.
    bool Resize(PaletteHandle palette, uint32_t count) override {
        if (palette == nullptr || palette->IsStock() || count == 0 || count > 65535) return false;
        palette->fEntries.resize(count);
        return true;
    }
    PaletteHandle Stock() override {
        return static_cast<GdiPalette*>(kestro::host::GetStockObject(kestro::host::kDefaultPalette));
    }
    uint32_t StaticColorCount() override { return EntryCount(Stock()); }
    uint32_t SystemPaletteSize() override { return 256; }
    // The fixed colours keep both ends; the palette's entries take the free
    // slots between them in order, except those that are a fixed colour
    // already (and may collapse onto it).
    bool RealizeInForeground(PaletteHandle palette, PaletteEntry* systemEntries) override {
        if (palette == nullptr || systemEntries == nullptr) return false;
        const std::vector<uint32_t>& fixed = Stock()->fEntries;
        // With 20 fixed colours half is 10: the first ten go to slots 0 to 9, the other ten to 246
        // to 255, and slots 10 to 245 are left for the palette.
        const uint32_t half = uint32_t(fixed.size()) / 2, size = SystemPaletteSize();
        std::fill(systemEntries, systemEntries + size, PaletteEntry{});
        for (uint32_t i = 0; i < half; ++i) {
            systemEntries[i] = FromWord(fixed[i]);
            systemEntries[size - half + i] = FromWord(fixed[half + i]);
        }
        uint32_t next = half;
        for (uint32_t word : palette->fEntries) {
            // Entries that find no free slot are dropped; free slots that get no entry keep the
            // zero they were filled with.
            if (next >= size - half) break;
            const PaletteEntry entry = FromWord(word);
            // The entry's flags are masked off before the search. An entry flagged kNoCollapse
            // takes a slot of its own even when its colour is a fixed one.
            const bool isFixed = std::find(fixed.begin(), fixed.end(), word & 0xFFFFFF) != fixed.end();
            if (isFixed && !(entry.flags & PaletteEntry::kNoCollapse)) continue;
            systemEntries[next++] = {entry.red, entry.green, entry.blue, 0};
        }
        return true;
    }

private:
    // The number of entries that really exist from start on, at most count: with 10 entries, start
    // 8 and count 5 give 2. The test of start comes first because the subtraction would wrap for a
    // start past the end.
    static uint32_t Span(PaletteHandle palette, uint32_t start, uint32_t count) {
        if (palette == nullptr || start >= palette->fEntries.size()) return 0;
        return uint32_t(std::min<size_t>(count, palette->fEntries.size() - start));
    }
};

GdiPaletteSystem& BuiltInSystem() {
    static GdiPaletteSystem system;
    return system;
}

// Null stands for the built-in system.
PaletteSystem* gSystem = nullptr;

constexpr size_t kRecordHead = 4;  // version and count

uint32_t RecordCount(const uint8_t* record) { return DibInfo::Read16(record + 2); }

// Head, one entry to spare and the entries themselves: 16 entries take 8 + 64 = 72 bytes, and even
// a count of 0 takes 8.
size_t RecordBytes(uint32_t count) { return 8 + 4 * size_t(count); }

}  // namespace

PaletteSystem& GetPaletteSystem() { return gSystem ? *gSystem : BuiltInSystem(); }

// Null goes back to the built-in system. The answer is never null, so handing it back later
// restores what was in use. The system is not owned and has to outlive its use here.
PaletteSystem* SetPaletteSystem(PaletteSystem* system) {
    PaletteSystem* previous = gSystem ? gSystem : &BuiltInSystem();
    gSystem = system;
    return previous;
}

// ---- LogicalPalette ----

LogicalPalette::LogicalPalette(uint32_t count) { SetCount(count); }

LogicalPalette::LogicalPalette(const LogicalPalette& other) { Assign(other.fBlock); }

LogicalPalette::LogicalPalette(const Palette& palette) { Assign(palette); }

LogicalPalette::LogicalPalette(const Color* colors, uint32_t count) { Assign(colors, count); }

LogicalPalette& LogicalPalette::operator=(const LogicalPalette& other) { return Assign(other.fBlock); }

LogicalPalette::~LogicalPalette() { Clear(); }

LogicalPalette& LogicalPalette::Assign(const uint8_t* record) {
    if (record == fBlock) return *this;
    const uint32_t count = record ? RecordCount(record) : 0;
    if (fBlock != nullptr && record != nullptr && count == Count() && std::memcmp(fBlock, record, RecordBytes(count)) == 0) return *this;
    if (count == 0) {
        Clear();
        return *this;
    }
    // The copy is complete before the old block is freed, so a failed allocation leaves the old
    // record in place.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(RecordBytes(count)));
    if (block == nullptr) return *this;
    std::memcpy(block, record, RecordBytes(count));
    Clear();
    fBlock = block;
    return *this;
}

// SetCount makes the room and the entries are then read straight into the new block. When this
// answers false, the earlier record is still there.
bool LogicalPalette::Assign(const Palette& palette) {
    const uint32_t count = palette.EntryCount();
    if (count == 0 || !SetCount(count)) return false;
    palette.GetEntries(EntryAddress(0), count, 0);
    return true;
}

bool LogicalPalette::Assign(const Color* colors, uint32_t count) {
    if (colors == nullptr || count == 0 || !SetCount(count)) return false;
    for (uint32_t i = 0; i < count; ++i) *EntryAddress(i) = {colors[i].red, colors[i].green, colors[i].blue, 0};
    return true;
}

// Counts above 65535 do not fit the 16-bit field. The old record goes only once the new block is
// allocated. The new entries hold no defined values until the caller writes them.
bool LogicalPalette::SetCount(uint32_t count) {
    if (count > 0xFFFF) return false;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(RecordBytes(count)));
    if (block == nullptr) return false;
    Clear();
    fBlock = block;
    DibInfo::Write16(fBlock, kVersion);
    DibInfo::Write16(fBlock + 2, count);
    return true;
}

void LogicalPalette::Clear() {
    std::free(fBlock);
    fBlock = nullptr;
}

uint32_t LogicalPalette::Count() const { return fBlock ? RecordCount(fBlock) : 0; }

// An index past the end, or a missing record, answers an entry of zeros.
PaletteEntry LogicalPalette::Entry(uint32_t index) const {
    if (index >= Count()) return {};
    PaletteEntry entry;
    std::memcpy(&entry, fBlock + kRecordHead + 4 * size_t(index), 4);
    return entry;
}

// The index is not checked against the count; that is the caller's part. The address holds only
// until the next SetCount, Clear or Assign that replaces the block.
PaletteEntry* LogicalPalette::EntryAddress(uint32_t index) {
    return fBlock ? reinterpret_cast<PaletteEntry*>(fBlock + kRecordHead + 4 * size_t(index)) : nullptr;
}

bool LogicalPalette::operator==(const LogicalPalette& other) const {
    if (Count() != other.Count()) return false;
    if (Count() == 0) return true;
    return std::memcmp(fBlock, other.fBlock, RecordBytes(Count())) == 0;
}

// ---- Palette ----

Palette::Palette(PaletteHandle handle, bool owns) : fHandle(handle), fOwns(owns ? 1 : 0) {}

// A copy gets a new handle of its own, even when other merely borrows its handle, so the two can
// be changed and released apart.
Palette::Palette(const Palette& other) {
    if (other.IsValid()) CreateFromLogical(LogicalPalette(other));
}

Palette& Palette::operator=(const Palette& other) {
    // Without this test, Release would drop the handle before its entries were read.
    if (this == &other) return *this;
    Release();
    if (other.IsValid()) CreateFromLogical(LogicalPalette(other));
    return *this;
}

Palette::~Palette() { Release(); }

// A borrowed handle is forgotten, not deleted. Ownership goes back to 1 because CreateFromLogical
// stores its new handle without setting the flag.
void Palette::Release() {
    if (fHandle != nullptr && fOwns) GetPaletteSystem().Delete(fHandle);
    fHandle = nullptr;
    fOwns = 1;
}

// Forgets the handle without deleting it; whoever is to delete it must have taken it beforehand.
void Palette::Detach() {
    fHandle = nullptr;
    fOwns = 1;
}

void Palette::Adopt(PaletteHandle handle, bool owns) {
    Release();
    fHandle = handle;
    fOwns = owns ? 1 : 0;
}

bool Palette::CreateFromLogical(const LogicalPalette& palette) { return CreateFromLogical(palette.Record()); }

// A null record leaves the present palette alone. Any other record releases it first, so a failed
// creation leaves no palette at all.
bool Palette::CreateFromLogical(const uint8_t* record) {
    if (record == nullptr) return false;
    Release();
    fHandle = GetPaletteSystem().Create(reinterpret_cast<const PaletteEntry*>(record + kRecordHead),
                                        RecordCount(record));
    return fHandle != nullptr;
}

// A null table keeps the present palette, while a table of 0 colours drops it; both answer false.
bool Palette::CreateFromColorTable(const Color* colors, uint32_t count) {
    if (colors == nullptr) return false;
    Release();
    if (count == 0) return false;
    LogicalPalette record(colors, count);
    return record.IsValid() && CreateFromLogical(record);
}

bool Palette::CreateFromColorTable(const DibInfo& info) {
    return CreateFromColorTable(info.ColorTable(), info.ColorCount());
}

bool Palette::CreateFromColorTable(const DibSurface& dib) { return CreateFromColorTable(dib.Info()); }

bool Palette::SetDefault() {
    Release();
    fHandle = GetPaletteSystem().Stock();
    return fHandle != nullptr;
}

bool Palette::LoadFile(const Path& path) {
    FileAccess file;
    char magic[2];
    if (!file.Open(path, FileAccess::kRead) || !file.Read(magic, 2)) return false;
    if (magic[0] == 'B' && magic[1] == 'M') {
        // LoadBmp opens the path itself, so this handle is no longer needed.
        file.Close();
        return LoadBmp(path);
    }
    // The magic was read through the file's own position; the RIFF form begins
    // at the start.
    file.Rewind();
    return LoadOpenFile(file);
}

bool Palette::LoadOpenFile(FileAccess& file) {
    RiffFile riff;
    return riff.OpenOnHandle(file, RiffFile::kAllocBuf) && LoadPaletteFile(*this, riff);
}

// An image without a colour table answers false, and the palette stays as it was.
bool Palette::LoadBmp(const Path& path) {
    BmpFile bmp;
    if (!bmp.Open(path, FileAccess::kRead) || bmp.ColorCount() == 0) return false;
    DibInfo info = DibInfo::None();
    if (!bmp.ReadInfo(info) || info.ColorCount() == 0) return false;
    return CreateFromColorTable(info);
}

// Rewrites the entries as the system palette would stand with this palette realized in the
// foreground, so that entry i and system slot i hold the same colour. This serves palette devices
// only; elsewhere it answers false and changes nothing.
bool Palette::MatchSystem() {
    if (fHandle == nullptr || !Screen().IsPaletteDevice()) return false;
    PaletteSystem& system = GetPaletteSystem();
    const uint32_t statics = system.StaticColorCount(), size = system.SystemPaletteSize();
    // The buffer below is sized by the system's answer, and statics must not exceed size or the
    // two fixed ends would overlap.
    if (statics > 256 || size == 0 || size > 256 || statics > size) return false;
    std::vector<PaletteEntry> entries(size);
    if (!system.RealizeInForeground(fHandle, entries.data())) return false;
    // The slots between the fixed ends are flagged kNoCollapse, which keeps GDI from merging them
    // with equal colours and shifting the indices. With 20 fixed colours and 256 slots, those are
    // 10 to 245.
    const uint32_t half = statics / 2;
    for (uint32_t i = 0; i < size; ++i)
        entries[i].flags = i >= half && i < size - half ? PaletteEntry::kNoCollapse : 0;
    if (!Resize(size)) return false;
    SetEntries(entries.data(), size, 0);
    return true;
}

// The palette is touched only in the last step, so a file turned down by the checks leaves it
// unchanged.
bool LoadPaletteFile(Palette& palette, RiffFile& file) {
    RiffChunkInfo form{0, 0, RiffFile::FourCC("PAL ")};
    RiffChunkInfo data{RiffFile::FourCC("data")};
    if (!file.Descend(&form, nullptr, RiffFile::kFindRiff) || !file.Descend(&data, &form, RiffFile::kFindChunk))
        return false;
    // The descent answers only chunks whose bytes are all in the file; the
    // chunk must at least hold the version and count.
    if (data.cksize < kRecordHead || data.cksize > uint32_t(INT32_MAX)) return false;
    // At least 8 bytes, even for a chunk that holds only the 4 of version and count.
    std::vector<uint8_t> record(std::max<size_t>(data.cksize, RecordBytes(0)));
    if (file.Read(record.data(), int32_t(data.cksize)) != int32_t(data.cksize)) return false;
    // The count comes from the file and is held against the chunk's size: 1028 bytes have room for
    // (1028 - 4) / 4 = 256 entries.
    const uint32_t count = RecordCount(record.data());
    // An entry count above what the chunk holds would make the palette from
    // bytes past the chunk.
    if (count == 0 || count > (data.cksize - kRecordHead) / 4) return false;
    return palette.CreateFromLogical(record.data());
}

// Compares contents and not handles, flags included; two palettes without entries are equal.
bool Palette::Equals(const Palette& other) const {
    const uint32_t count = EntryCount();
    if (count != other.EntryCount()) return false;
    if (count == 0) return true;
    std::vector<PaletteEntry> mine(count), theirs(count);
    GetEntries(mine.data(), count, 0);
    other.GetEntries(theirs.data(), count, 0);
    return std::memcmp(mine.data(), theirs.data(), 4 * size_t(count)) == 0;
}

// A count of 0 asks for as many entries as the palette has, so the buffer needs room for them all.
uint32_t Palette::GetEntries(PaletteEntry* buffer, uint32_t count, uint32_t start) const {
    if (fHandle == nullptr) return 0;
    if (count == 0) count = EntryCount();
    return GetPaletteSystem().GetEntries(fHandle, start, count, buffer);
}

uint32_t Palette::SetEntries(const PaletteEntry* buffer, uint32_t count, uint32_t start) {
    if (fHandle == nullptr) return 0;
    if (count == 0) count = EntryCount();
    return GetPaletteSystem().SetEntries(fHandle, start, count, buffer);
}

uint32_t Palette::NearestIndex(uint32_t colorRef) const {
    return fHandle ? GetPaletteSystem().NearestIndex(fHandle, colorRef) : 0;
}

uint32_t Palette::EntryCount() const { return fHandle ? GetPaletteSystem().EntryCount(fHandle) : 0; }

bool Palette::Resize(uint32_t count) { return fHandle && GetPaletteSystem().Resize(fHandle, count); }

// Draws a grid of 16 by 16 cells, one for each index from 0 to 255; cells past the palette's last
// entry are hatched.
bool Palette::DrawSwatches(DcSurface& surface, const Rect& rect) const {
    if (!surface.IsValid()) return false;
    // The swatch brushes name colours by index into the palette selected in the device context, so
    // selecting and realizing come before any fill.
    kestro::host::GdiPalette* previous = surface.SelectPalette(fHandle, 0);
    surface.RealizePalette();
    const uint32_t count = EntryCount();
    // Taken in 64 bits so that neither the difference nor the multiplication by up to 16
    // overflows. For a width of 100 the first cell spans 0 to 6, the second 6 to 12 and the last
    // 93 to 100.
    const int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    Brush hatched;
    hatched.SetHatched(kestro::host::kHsFDiagonal, Color::FromStandard(7));
    for (uint32_t k = 0; k < 256; ++k) {
        const int64_t row = k / 16, column = k % 16;
        // Each cell's edges are the rectangle's sixteenths, so the cells tile
        // it whole whatever its size.
        const Rect cell(int32_t(rect.left + width * column / 16), int32_t(rect.top + height * row / 16),
                        int32_t(rect.left + width * (column + 1) / 16), int32_t(rect.top + height * (row + 1) / 16));
        if (k < count)
            surface.FillRectWith(cell, Brush(0x01000000u | k));
        else
            surface.FillRectWith(cell, hatched);
    }
    // Puts the earlier palette back, so that this handle is not left selected when it is deleted
    // later.
    surface.SelectPalette(previous, 0);
    return true;
}

bool Palette::DrawSwatches(Window& window, const Rect& rect) const {
    WindowDcSurface dc(window, 1);
    return DrawSwatches(dc, rect);
}

// Starts from the identity, so indices beyond the table map to themselves: a table of 16 colours
// sets map[0] to map[15] and leaves 16 to 255 alone. A null table leaves the whole identity.
// Without a valid handle NearestIndex answers 0, so each colour given maps to 0.
void Palette::MapColorTable(const Color* colors, uint32_t count, uint8_t (&map)[256]) const {
    for (uint32_t i = 0; i < 256; ++i) map[i] = uint8_t(i);
    if (colors == nullptr) return;
    for (uint32_t i = 0; i < std::min(count, 256u); ++i) map[i] = uint8_t(NearestIndex(colors[i]));
}
