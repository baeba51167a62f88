#include "graphics/Palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/BmpFile.h"
#include "graphics/DibInfo.h"
#include "host/RiffReader.h"
#include "platform/FileAccess.h"
#include "platform/Screen.h"

using kestro::host::RiffReader;

static_assert(sizeof(PaletteEntry) == 4, "entries are read and written as they lie in a LOGPALETTE");

// ---- the built-in palette system ----

struct PaletteObject {
    std::vector<PaletteEntry> entries;
};

namespace {

class ListPaletteSystem final : public PaletteSystem {
public:
    ListPaletteSystem() {
        const Color* colors = DibInfo::DefaultColors(8);
        for (uint32_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 246u, 247u, 248u, 249u, 250u, 251u, 252u,
                           253u, 254u, 255u})
            fStock.entries.push_back({colors[i].red, colors[i].green, colors[i].blue, 0});
    }

    PaletteHandle Create(const PaletteEntry* entries, uint32_t count) override {
        if (entries == nullptr || count == 0) return nullptr;
        return new PaletteObject{std::vector<PaletteEntry>(entries, entries + count)};
    }
    void Delete(PaletteHandle palette) override {
        if (palette != &fStock) delete palette;
    }
    uint32_t EntryCount(PaletteHandle palette) override { return palette ? uint32_t(palette->entries.size()) : 0; }
    uint32_t GetEntries(PaletteHandle palette, uint32_t start, uint32_t count, PaletteEntry* out) override {
        const uint32_t moved = Span(palette, start, count);
        if (out != nullptr && moved) std::memcpy(out, &palette->entries[start], 4 * size_t(moved));
        return out ? moved : 0;
    }
    uint32_t SetEntries(PaletteHandle palette, uint32_t start, uint32_t count, const PaletteEntry* in) override {
        if (palette == &fStock || in == nullptr) return 0;
        const uint32_t moved = Span(palette, start, count);
        if (moved) std::memcpy(&palette->entries[start], in, 4 * size_t(moved));
        return moved;
    }
    uint32_t NearestIndex(PaletteHandle palette, uint32_t colorRef) override {
        if (palette == nullptr) return 0;
        const int red = colorRef & 0xFF, green = colorRef >> 8 & 0xFF, blue = colorRef >> 16 & 0xFF;
        uint32_t best = 0;
        int bestDistance = 1 << 30;
        for (uint32_t i = 0; i < palette->entries.size(); ++i) {
            const PaletteEntry& e = palette->entries[i];
            const int distance = (e.red - red) * (e.red - red) + (e.green - green) * (e.green - green) +
                                 (e.blue - blue) * (e.blue - blue);
            if (distance < bestDistance) best = i, bestDistance = distance;
        }
        return best;
    }
    bool Resize(PaletteHandle palette, uint32_t count) override {
        if (palette == nullptr || palette == &fStock || count == 0 || count > 65535) return false;
        palette->entries.resize(count);
        return true;
    }
    PaletteHandle Stock() override { return &fStock; }
    uint32_t StaticColorCount() override { return uint32_t(fStock.entries.size()); }
    uint32_t SystemPaletteSize() override { return 256; }
    // The fixed colours keep both ends; the palette's entries take the free
    // slots between them in order, except those that are a fixed colour
    // already (and may collapse onto it).
    bool RealizeInForeground(PaletteHandle palette, PaletteEntry* systemEntries) override {
        if (palette == nullptr || systemEntries == nullptr) return false;
        const uint32_t half = StaticColorCount() / 2, size = SystemPaletteSize();
        std::fill(systemEntries, systemEntries + size, PaletteEntry{});
        for (uint32_t i = 0; i < half; ++i) {
            systemEntries[i] = fStock.entries[i];
            systemEntries[size - half + i] = fStock.entries[half + i];
        }
        uint32_t next = half;
        for (const PaletteEntry& entry : palette->entries) {
            if (next >= size - half) break;
            const PaletteEntry plain = {entry.red, entry.green, entry.blue, 0};
            const bool isStatic = std::find(fStock.entries.begin(), fStock.entries.end(), plain) != fStock.entries.end();
            if (isStatic && !(entry.flags & PaletteEntry::kNoCollapse)) continue;
            systemEntries[next++] = plain;
        }
        return true;
    }

private:
    static uint32_t Span(PaletteHandle palette, uint32_t start, uint32_t count) {
        if (palette == nullptr || start >= palette->entries.size()) return 0;
        return uint32_t(std::min<size_t>(count, palette->entries.size() - start));
    }

    PaletteObject fStock;
};

ListPaletteSystem& BuiltInSystem() {
    static ListPaletteSystem system;
    return system;
}

PaletteSystem* gSystem = nullptr;

constexpr size_t kRecordHead = 4;  // version and count

uint32_t RecordCount(const uint8_t* record) { return DibInfo::Read16(record + 2); }

size_t RecordBytes(uint32_t count) { return 8 + 4 * size_t(count); }

// The RIFF reader's view of an open file.
class FileSource final : public RiffReader::Source {
public:
    explicit FileSource(FileAccess& file) : fFile(file) {}
    bool ReadAt(uint64_t position, void* buffer, size_t count) override {
        if (position > UINT32_MAX || count > UINT32_MAX) return false;
        return fFile.ReadAt(buffer, uint32_t(count), uint32_t(position));
    }
    uint64_t Length() const override { return fFile.Size(); }

private:
    FileAccess& fFile;
};

}  // namespace

PaletteSystem& GetPaletteSystem() { return gSystem ? *gSystem : BuiltInSystem(); }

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
    uint8_t* block = static_cast<uint8_t*>(std::malloc(RecordBytes(count)));
    if (block == nullptr) return *this;
    std::memcpy(block, record, RecordBytes(count));
    Clear();
    fBlock = block;
    return *this;
}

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

PaletteEntry LogicalPalette::Entry(uint32_t index) const {
    if (index >= Count()) return {};
    PaletteEntry entry;
    std::memcpy(&entry, fBlock + kRecordHead + 4 * size_t(index), 4);
    return entry;
}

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

Palette::Palette(const Palette& other) {
    if (other.IsValid()) CreateFromLogical(LogicalPalette(other));
}

Palette& Palette::operator=(const Palette& other) {
    if (this == &other) return *this;
    Release();
    if (other.IsValid()) CreateFromLogical(LogicalPalette(other));
    return *this;
}

Palette::~Palette() { Release(); }

void Palette::Release() {
    if (fHandle != nullptr && fOwns) GetPaletteSystem().Delete(fHandle);
    fHandle = nullptr;
    fOwns = 1;
}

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

bool Palette::CreateFromLogical(const uint8_t* record) {
    if (record == nullptr) return false;
    Release();
    fHandle = GetPaletteSystem().Create(reinterpret_cast<const PaletteEntry*>(record + kRecordHead),
                                        RecordCount(record));
    return fHandle != nullptr;
}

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
        file.Close();
        return LoadBmp(path);
    }
    // The magic was read through the file's own position; the RIFF form begins
    // at the start.
    file.Rewind();
    return LoadOpenFile(file);
}

bool Palette::LoadOpenFile(FileAccess& file) {
    if (!file.IsOpen()) return false;
    FileSource source(file);
    RiffReader reader(source, file.Position());
    return LoadPaletteFile(*this, reader);
}

bool Palette::LoadBmp(const Path& path) {
    BmpFile bmp;
    if (!bmp.Open(path, FileAccess::kRead) || bmp.ColorCount() == 0) return false;
    DibInfo info = DibInfo::None();
    if (!bmp.ReadInfo(info) || info.ColorCount() == 0) return false;
    return CreateFromColorTable(info);
}

bool Palette::MatchSystem() {
    if (fHandle == nullptr || !Screen().IsPaletteDevice()) return false;
    PaletteSystem& system = GetPaletteSystem();
    const uint32_t statics = system.StaticColorCount(), size = system.SystemPaletteSize();
    if (statics > 256 || size == 0 || size > 256 || statics > size) return false;
    std::vector<PaletteEntry> entries(size);
    if (!system.RealizeInForeground(fHandle, entries.data())) return false;
    const uint32_t half = statics / 2;
    for (uint32_t i = 0; i < size; ++i)
        entries[i].flags = i >= half && i < size - half ? PaletteEntry::kNoCollapse : 0;
    if (!Resize(size)) return false;
    SetEntries(entries.data(), size, 0);
    return true;
}

bool LoadPaletteFile(Palette& palette, RiffReader& file) {
    RiffReader::Chunk form, data;
    if (!file.Descend(form, RiffReader::Find::Riff, RiffReader::Id("PAL ")) ||
        !file.Descend(data, RiffReader::Find::Chunk, RiffReader::Id("data"), &form))
        return false;
    // The chunk's size is the file's word: it must at least hold the version
    // and count, and may not promise more bytes than the file has left.
    if (data.size < kRecordHead || data.size > file.Remaining()) return false;
    std::vector<uint8_t> record(std::max<size_t>(data.size, RecordBytes(0)));
    if (file.Read(record.data(), data.size) != data.size) return false;
    const uint32_t count = RecordCount(record.data());
    // An entry count above what the chunk holds would make the palette from
    // bytes past the chunk.
    if (count == 0 || count > (data.size - kRecordHead) / 4) return false;
    return palette.CreateFromLogical(record.data());
}

bool Palette::Equals(const Palette& other) const {
    const uint32_t count = EntryCount();
    if (count != other.EntryCount()) return false;
    if (count == 0) return true;
    std::vector<PaletteEntry> mine(count), theirs(count);
    GetEntries(mine.data(), count, 0);
    other.GetEntries(theirs.data(), count, 0);
    return std::memcmp(mine.data(), theirs.data(), 4 * size_t(count)) == 0;
}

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

void Palette::MapColorTable(const Color* colors, uint32_t count, uint8_t (&map)[256]) const {
    for (uint32_t i = 0; i < 256; ++i) map[i] = uint8_t(i);
    if (colors == nullptr) return;
    for (uint32_t i = 0; i < std::min(count, 256u); ++i) map[i] = uint8_t(NearestIndex(colors[i]));
}
