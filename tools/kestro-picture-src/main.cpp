// kestro-picture IN OUT.png: draws a picture file (QuickDraw picture data after
// a 512-byte header) or a BMP file (told by its "BM") at its own size and
// writes it as a PNG. A file that does not read gives one line on stderr and
// exit status 1; wrong arguments 2.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/BmpFile.h"
#include "graphics/DibInfo.h"
#include "graphics/GWorldSurface.h"
#include "graphics/PictureSurface.h"
#include "core/Region.h"
#include "host/quickdraw/GraphicsPort.h"
#include "host/quickdraw/PictWriter.h"
#include "host/PngFile.h"
#include "host/quickdraw/PictReader.h"
#include "objectdb/file/MemoryFile.h"

using namespace kestro::host;

namespace {

int Refuse(const std::string& in, const std::string& why) {
    std::fprintf(stderr, "kestro-picture: %s: %s\n", in.c_str(), why.c_str());
    return 1;
}

// Writes any pixel buffer as PNG; 0, or 1 with a line on stderr.
int Save(const PixelBuffer& canvas, const char* out) {
    std::string error;
    if (!WritePng(out, canvas, &error)) {
        std::fprintf(stderr, "kestro-picture: %s: %s\n", out, error.c_str());
        return 1;
    }
    return 0;
}

// Reads a BMP file into dib (header, colours, pixels) and lends its pixels to
// canvas; answers why not when it cannot.
std::string ReadBmp(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& dib, PixelBuffer& canvas) {
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    BmpFile bmp;
    if (!bmp.OpenHandle(&file)) return "not a bitmap file this engine reads (header, sizes or colour count)";
    dib.assign(size_t(bmp.TotalBytes()), 0);
    if (!bmp.ReadAll(dib.data())) return "the bitmap's pixels cannot be read";
    const DibInfo info(dib.data(), DibInfo::Take::Whole);
    const int32_t depth = info.Depth();
    uint32_t layout = 0;
    if (info.Compression() == DibInfo::kPlain || info.Compression() == DibInfo::kBitFields) {
        switch (depth) {
            case 1: layout = 1; break;
            case 4: layout = 3; break;
            case 8: layout = 4; break;
            case 16: layout = info.MaskKind() == DibInfo::kMask565 ? 10 : info.MaskKind() == DibInfo::kMaskOther ? 0 : 9; break;
            case 24: layout = 14; break;
            case 32: layout = info.MaskKind() == DibInfo::kMaskOther ? 0 : 17; break;
            default: break;
        }
    }
    if (layout == 0) return "a bitmap of a depth, compression or masks not converted here";
    const int64_t rowBytes = PixelBuffer::RowBytesFor(layout, info.Width(), 4);
    const int64_t needed = rowBytes * info.Height();
    if (info.Width() <= 0 || info.Height() <= 0 || needed > int64_t(bmp.PixelBytes())) {
        return "the bitmap holds fewer pixels than its size needs";
    }
    uint8_t* pixels = dib.data() + (dib.size() - bmp.PixelBytes());
    canvas.Borrow(pixels, info.Width(), info.Height(), int32_t(rowBytes), layout, info.IsBottomUp());
    if (depth <= 8) {
        const uint8_t* table = dib.data() + DibInfo::kHeaderBytes;
        for (uint32_t i = 0; i < bmp.ColorCount(); ++i) {
            canvas.Palette().push_back(MakeQuad(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestro-picture IN OUT.png\n");
        return 2;
    }
    const std::string in = argv[1];
    std::ifstream file(in, std::ios::binary);
    if (!file) return Refuse(in, "cannot be opened");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PixelBuffer canvas;
    std::vector<uint8_t> dib;
    std::string error;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        error = ReadBmp(bytes, dib, canvas);
        if (!error.empty()) return Refuse(in, error);
        return Save(canvas, argv[2]);
    }
    const auto picture = PictFileData(bytes);
    if (picture.empty()) {
        return Refuse(in, "too short for a picture file (" + std::to_string(bytes.size()) +
                              " bytes; a 512-byte header, a size word and a frame need 522)");
    }
    const auto info = ReadPictInfo(picture, &error);
    if (!info) return Refuse(in, error);
    if (info->frame.IsEmpty()) return Refuse(in, "the picture's frame is empty");
    // Drawn as the engine draws pictures: a picture surface into a graphics
    // world, white where the picture leaves it undrawn, as a fresh port is.
    auto* data = new Picture{std::vector<uint8_t>(picture.begin(), picture.end())};
    MovePictFrameToOrigin(data->bytes);
    const PictureSurface surface(data, 0, 1);
    Rect bounds;
    surface.GetBounds(bounds);
    GWorldSurface world;
    if (world.Create(bounds, PixelDepth(32), PixelFormat(0), 0) == 0) return Refuse(in, "the picture's frame is too large");
    world.FillRect(Color(255, 255, 255), bounds, RegionHolder());
    if (!surface.DrawIntoWorld(world, bounds, bounds, RegionHolder())) return Refuse(in, "the picture does not draw");
    canvas = world.PixMapHandle()->pixels;
    return Save(canvas, argv[2]);
}
