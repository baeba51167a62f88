#include "graphics/BmpFile.h"

#include <cstring>

#include "graphics/DibInfo.h"
#include "platform/FileAccess.h"

namespace {

constexpr uint32_t kSizeAt = 2;
constexpr uint32_t kOffBitsAt = 10;
constexpr uint32_t kCoreColorsAt = BmpFile::kFileHeaderBytes + BmpFile::kCoreHeaderBytes;
constexpr uint32_t kInfoColorsAt = BmpFile::kFileHeaderBytes + BmpFile::kInfoHeaderBytes;

// A table longer than this is no bitmap's: 256 colours and three masks.
constexpr uint32_t kMaxColorCount = DibInfo::kMaxColors + 3;

uint32_t IndexedColors(int32_t depth) { return uint32_t{1} << depth; }

}  // namespace

BmpFile::BmpFile() = default;

BmpFile::~BmpFile() = default;

bool BmpFile::Open(const Path& path, int32_t mode) {
    Close();
    auto file = std::make_unique<FileAccess>(path, mode);
    if (!file->IsOpen()) return false;
    fFile = std::move(file);
    return Check();
}

bool BmpFile::OpenHandle(kestro::host::File* handle) {
    Close();
    if (handle == nullptr) return false;
    fFile = std::make_unique<FileAccess>(handle, false);
    return Check();
}

void BmpFile::Close() { fFile.reset(); }

bool BmpFile::IsOpen() const { return fFile != nullptr && fFile->IsOpen(); }

bool BmpFile::Check() {
    uint8_t fileHeader[kFileHeaderBytes];
    if (!fFile->ReadAt(fileHeader, kFileHeaderBytes, 0) || fileHeader[0] != 'B' || fileHeader[1] != 'M') return false;
    const uint32_t size = DibInfo::Read32(fileHeader + kSizeAt);
    const uint32_t offBits = DibInfo::Read32(fileHeader + kOffBitsAt);
    if (fFile->Size() != size) return false;
    // Pixels that begin past the end would give a negative pixel count.
    if (offBits > size) return false;
    uint8_t header[kInfoHeaderBytes] = {};
    if (!fFile->ReadAt(header, 4, kFileHeaderBytes)) return false;
    // Only the two header sizes the media kind test knows as bitmaps are read:
    // a later, longer header read as a core header would give a wrong image.
    // Each is read at its own size, so that a small core-header file, shorter
    // than an info header would be, is still read.
    const uint32_t headerSize = DibInfo::Read32(header);
    if (headerSize != kInfoHeaderBytes && headerSize != kCoreHeaderBytes) return false;
    if (!fFile->ReadAt(header, headerSize, kFileHeaderBytes)) return false;
    const uint32_t kind = headerSize == kInfoHeaderBytes ? kInfoHeader : kCoreHeader;
    uint32_t colors = 0;
    if (kind == kInfoHeader) {
        colors = ColorCount(header);
    } else {
        const int32_t depth = DibInfo::Read16(header + 10);
        colors = depth >= 1 && depth <= 8 ? IndexedColors(depth) : 0;
    }
    // The count comes from the file: a table of billions of colours would be
    // reserved before any read could fail.
    if (colors > kMaxColorCount) return false;
    fHeaderKind = kind;
    fColorCount = colors;
    fPixelOffset = offBits;
    fPixelBytes = size - offBits;
    return true;
}

uint32_t BmpFile::ColorCount(const uint8_t* header) {
    if (header == nullptr) return 0;
    const int32_t depth = DibInfo::Depth(header);
    const uint32_t used = DibInfo::Read32(header + 32);
    switch (depth) {
    case 1:
    case 2:
    case 4:
    case 8: return used != 0 ? used : IndexedColors(depth);
    case 24: return used;
    case 16:
    case 32:
        if (DibInfo::Compression(header) != DibInfo::kBitFields) return used;
        return used > UINT32_MAX - 3 ? UINT32_MAX : used + 3;
    default: return 0;
    }
}

bool BmpFile::IsCoreHeader(const uint8_t* header) {
    return header != nullptr && DibInfo::Read32(header) != kInfoHeaderBytes;
}

bool BmpFile::ReadFileHeader(uint8_t* destination) {
    return IsOpen() && destination && fFile->ReadAt(destination, kFileHeaderBytes, 0);
}

bool BmpFile::ReadHeader(uint8_t* destination) {
    if (!IsOpen() || destination == nullptr || fHeaderKind == kNothingRead) return false;
    if (fHeaderKind == kInfoHeader) return fFile->ReadAt(destination, kInfoHeaderBytes, kFileHeaderBytes);
    uint8_t core[kCoreHeaderBytes];
    if (!fFile->ReadAt(core, kCoreHeaderBytes, kFileHeaderBytes)) return false;
    std::memset(destination, 0, kInfoHeaderBytes);
    DibInfo::Write32(destination, kInfoHeaderBytes);
    DibInfo::Write32(destination + 4, DibInfo::Read16(core + 4));
    DibInfo::Write32(destination + 8, DibInfo::Read16(core + 6));
    DibInfo::Write16(destination + 12, DibInfo::Read16(core + 8));
    DibInfo::Write16(destination + 14, DibInfo::Read16(core + 10));
    return true;
}

bool BmpFile::ReadColors(uint8_t* destination) {
    if (!IsOpen() || fHeaderKind == kNothingRead) return false;
    if (fColorCount == 0) return true;
    if (destination == nullptr) return false;
    if (fHeaderKind == kInfoHeader) return fFile->ReadAt(destination, ColorBytes(), kInfoColorsAt);
    uint8_t triples[3 * kMaxColorCount];
    if (!fFile->ReadAt(triples, 3 * fColorCount, kCoreColorsAt)) return false;
    for (uint32_t i = 0; i < fColorCount; ++i) {
        std::memcpy(destination + 4 * i, triples + 3 * i, 3);
        destination[4 * i + 3] = 0;
    }
    return true;
}

bool BmpFile::ReadHeaderAndColors(uint8_t* destination) {
    return ReadHeader(destination) && ReadColors(destination + kInfoHeaderBytes);
}

bool BmpFile::ReadInfo(DibInfo& info) {
    if (!IsOpen() || fHeaderKind == kNothingRead || !info.Reserve(HeaderBytes())) return false;
    // The file's own words decide how many colours the header announces; they
    // may announce more than the file's table holds, so the block is fitted to
    // the header before anyone reads the table.
    return ReadHeaderAndColors(info.Header()) && info.Fit();
}

bool BmpFile::ReadPixels(uint8_t* buffer) { return ReadPixels(buffer, fPixelBytes); }

bool BmpFile::ReadPixels(uint8_t* buffer, uint32_t count) {
    return IsOpen() && fHeaderKind != kNothingRead && fFile->ReadAt(buffer, count, fPixelOffset);
}

bool BmpFile::ReadAll(uint8_t* destination) {
    return ReadHeaderAndColors(destination) && (fPixelBytes == 0 || ReadPixels(destination + HeaderBytes()));
}

void BmpFile::Reset() {
    fColorCount = 0;
    fPixelOffset = 0;
    fPixelBytes = 0;
    fHeaderKind = kNothingRead;
}
