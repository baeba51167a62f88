// Reads the fuzzer's bytes as picture data. Whatever the bytes, this must end
// without a crash, a leak or undefined behaviour, and:
//   - the picture is read (ReadPictInfo) exactly when it draws (DrawPict), and
//     its frame is the one stored after the size word;
//   - a picture that does not read leaves its destination as it was;
//   - what a picture drew, recorded by the writer and read back, draws the
//     same pixels again; recorded with alpha, the same pixels with the same
//     extra bytes.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/quickdraw/PictReader.h"
#include "host/quickdraw/PictWriter.h"
#include "host/raster/PixelRegion.h"

using namespace kestro::host;

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

constexpr int32_t kSide = 40;

PixelBuffer Canvas() {
    PixelBuffer canvas;
    Check(canvas.Allocate(kSide, kSide, 17));
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) canvas.SetColor(x, y, MakeQuad(uint8_t(x * 6), 128, uint8_t(y * 6)));
    return canvas;
}

bool SamePixels(const PixelBuffer& a, const PixelBuffer& b, Quad compared = 0xffffff) {
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            if ((a.GetColor(x, y) & compared) != (b.GetColor(x, y) & compared)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> picture(data, data + size);  // exact size: the sanitizer sees any over-read
    const auto info = ReadPictInfo(picture);
    const PixelBuffer blank = Canvas();
    PixelBuffer canvas = blank;
    // A destination partly outside the canvas and a clip of two parts, so
    // that clipping to both is exercised.
    const PixelRect parts[] = {{0, 0, kSide / 2, kSide}, {kSide / 2, 5, kSide, kSide - 5}};
    const PixelRegion clip = PixelRegion::FromRects(parts);
    const bool drew = DrawPict(picture, canvas, {-3, 2, kSide + 5, kSide - 1}, &clip);
    Check(drew == info.has_value());
    if (!drew) {
        Check(SamePixels(canvas, blank));
        return 0;
    }
    PixelRect frame;
    Check(ReadPictFrame(picture, frame) && frame == info->frame);

    PictWriter writer({0, 0, kSide, kSide});
    Check(writer.CopyBits(canvas, {0, 0, kSide, kSide}, {0, 0, kSide, kSide}));
    const std::vector<uint8_t> recorded = writer.Finish();
    PixelBuffer again = Canvas();
    Check(DrawPict(recorded, again, {0, 0, kSide, kSide}));
    Check(SamePixels(again, canvas));

    PictWriter withAlpha({0, 0, kSide, kSide});
    Check(withAlpha.CopyBits(canvas, {0, 0, kSide, kSide}, {0, 0, kSide, kSide},
                             PictWriter::Components::kColourAndAlpha));
    PixelBuffer alphaAgain = Canvas();
    Check(DrawPict(withAlpha.Finish(), alphaAgain, {0, 0, kSide, kSide}));
    Check(SamePixels(alphaAgain, canvas, 0xffffffff));
    return 0;
}
