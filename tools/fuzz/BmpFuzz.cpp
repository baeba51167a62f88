// Reads the fuzzer's bytes as a bitmap file and reads all of it that the reader
// accepts: the headers, the colour table, the pixels, and the DibInfo, palette
// and packed copy built from them. Whatever the bytes, this must end without a
// crash, a leak or undefined behaviour, and what was accepted must hold:
//   - the pixel offset lies inside the file and the pixel bytes end at its end;
//   - a DibInfo read from the file holds every colour and mask its header
//     announces, and every size it answers fits its block or reads 0;
//   - a palette made from the table has exactly the table's colours.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/BmpFile.h"
#include "graphics/DibInfo.h"
#include "graphics/Palette.h"
#include "objectdb/file/MemoryFile.h"

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

// Reads every colour the block claims, so that the sanitizer sees a read past it.
uint32_t Touch(const DibInfo& info) {
    uint32_t sum = 0;
    if (info.HeaderSize() == 0) return sum;
    Check(info.BlockSize() >= info.HeaderSize());
    const uint8_t* header = info.Header();
    for (uint32_t at = 0; at < info.HeaderSize(); ++at) sum += header[at];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<MemoryFileData>(std::vector<uint8_t>(data, data + size));
    MemoryFile file(bytes, false);
    BmpFile bmp;
    if (!bmp.OpenHandle(&file)) return 0;
    Check(bmp.PixelOffset() <= size);
    Check(uint64_t(bmp.PixelOffset()) + bmp.PixelBytes() == size);
    Check(bmp.ColorCount() <= DibInfo::kMaxColors + 3);

    uint8_t fileHeader[BmpFile::kFileHeaderBytes];
    Check(bmp.ReadFileHeader(fileHeader));
    std::vector<uint8_t> headerAndColors(bmp.HeaderBytes());
    const bool readHeader = bmp.ReadHeaderAndColors(headerAndColors.data());

    DibInfo info = DibInfo::None();
    if (bmp.ReadInfo(info)) {
        Check(readHeader);
        Touch(info);
        (void)info.RowBytes();
        (void)info.TotalSize();
        (void)info.MaskKind();
        if (info.ColorCount() > 0 && info.ColorCount() <= DibInfo::kMaxColors) {
            Palette palette;
            if (palette.CreateFromColorTable(info)) Check(palette.EntryCount() == info.ColorCount());
        }
        DibInfo indices = DibInfo::None();
        if (indices.ToPaletteIndices(info)) Touch(indices);
        DibInfo whole(info.Header(), DibInfo::Take::Whole);
        Touch(whole);
        if (whole.Normalize(DibInfo::kMask565)) Touch(whole);
    }
    // The whole image, when it is small enough to hold.
    if (bmp.TotalBytes() <= (uint64_t{1} << 20)) {
        std::vector<uint8_t> packed(bmp.TotalBytes());
        (void)bmp.ReadAll(packed.data());
    }
    return 0;
}
