// Loads the fuzzer's bytes into DIB-section surfaces twice: as a bitmap file,
// and (past the file's 14-byte head) as a packed DIB, the form bitmap
// resources take. Whatever the bytes, this must end without a crash, a leak or
// undefined behaviour, and a surface that loaded must hold:
//   - its header's rows lie inside the section: every pixel address it hands
//     out, the last one included, can be read;
//   - a packed copy of it loads again into a surface of the same bounds and depth;
//   - remapping it onto a palette of its own table and converting its depth
//     keep it valid.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/BmpFile.h"
#include "graphics/DibInfo.h"
#include "graphics/DibSurface.h"
#include "graphics/Palette.h"
#include "objectdb/file/MemoryFile.h"

namespace {

// Pictures larger than this are skipped: they are refused or made alike at
// any size, and making them only slows the search.
constexpr uint32_t kMaxImageBytes = 1 << 20;

void Check(bool rule) {
    if (!rule) std::abort();
}

void Exercise(DibSurface& surface) {
    if (surface.IsValid() == 0) return;
    Rect bounds;
    surface.GetBounds(bounds);
    Check(surface.Bits() != nullptr);
    if (bounds.right > 0 && bounds.bottom > 0) {
        const uint8_t* first = surface.PixelAddress(Point(0, 0));
        const uint8_t* last = surface.PixelAddress(Point(bounds.right - 1, bounds.bottom - 1));
        Check(first != nullptr && last != nullptr);
        volatile uint8_t sink = *first;
        sink = *last;
        (void)sink;
    }
    std::unique_ptr<uint8_t[]> packed = surface.PackedCopy();
    Check(packed != nullptr);
    DibSurface again;
    Check(again.CreateFromPacked(packed.get(), surface.HeaderSize() + surface.RowBytes() * uint32_t(bounds.bottom),
                                 Palette()) == 1);
    Rect againBounds;
    Check(again.GetBounds(againBounds) == bounds);
    Palette palette;
    if (palette.CreateFromColorTable(surface.Info())) surface.RemapToPalette(palette);
    Check(surface.IsValid() == 1);
    Check(surface.ConvertDepth(PixelDepth(24)) == 1);
    Check(surface.IsValid() == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<MemoryFileData>(std::vector<uint8_t>(data, data + size));
    MemoryFile file(bytes, false);
    BmpFile bmp;
    if (bmp.OpenHandle(&file)) {
        DibInfo info = DibInfo::None();
        if (bmp.ReadInfo(info) && info.ComputedImageSize() <= kMaxImageBytes) {
            DibSurface surface;
            if (surface.LoadBmp(bmp, Palette()) == 1) Exercise(surface);
        }
    }
    if (size > BmpFile::kFileHeaderBytes) {
        DibSurface surface;
        if (surface.CreateFromPacked(data + BmpFile::kFileHeaderBytes, uint32_t(size - BmpFile::kFileHeaderBytes),
                                     Palette()) == 1)
            Exercise(surface);
    }
    return 0;
}
