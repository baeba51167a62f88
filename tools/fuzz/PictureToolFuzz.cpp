// Reads the fuzzer's bytes as kestro-picture reads a file: a bitmap file
// through the engine's loader, or a picture file drawn onto a canvas, each
// within a cap of 16 MiB for all the buffers its header asks for. Whatever the
// bytes, this must end without a crash, a leak or undefined behaviour, and
// what was accepted must hold:
//   - a refused file leaves no canvas, and its reason is one line;
//   - an accepted file's canvas has pixels, all of them readable, and its
//     PNG image fits the cap with the canvas.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "host/PngFile.h"
#include "host/raster/PixelBuffer.h"
#include "tools/kestro-picture-src/PictureConversion.h"

namespace {

constexpr uint64_t kMaxBytes = uint64_t{16} << 20;

void Check(bool rule) {
    if (!rule) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PictureConversion conversion(kMaxBytes);
    const auto problem = conversion.Read(std::span<const uint8_t>(data, size));
    if (problem) {
        Check(conversion.Canvas() == nullptr);
        Check(!problem->empty() && problem->find('\n') == std::string::npos);
        return 0;
    }
    const kestro::host::PixelBuffer* canvas = conversion.Canvas();
    Check(canvas != nullptr && !canvas->IsEmpty() && canvas->Width() > 0 && canvas->Height() > 0);
    Check(canvas->ByteCount() + uint64_t(canvas->Width()) * uint64_t(canvas->Height()) *
                                    uint64_t(kestro::host::kPngBytesPerPixel) <=
          kMaxBytes);
    uint32_t sum = 0;
    for (int32_t y = 0; y < canvas->Height(); ++y) sum += canvas->GetColor(canvas->Width() - 1, y);
    volatile uint32_t sink = sum + canvas->GetColor(0, 0);
    (void)sink;
    return 0;
}
