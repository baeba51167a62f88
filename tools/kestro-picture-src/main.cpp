// kestro-picture IN OUT.png: draws a picture file (QuickDraw picture data after
// a 512-byte header) or a BMP file (told by its "BM") at its own size and
// writes it as a PNG. Exit codes and messages as every program's
// (host/CommandLine.h).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/BmpFile.h"
#include "graphics/DibInfo.h"
#include "graphics/GWorldSurface.h"
#include "graphics/PictureSurface.h"
#include "core/Region.h"
#include "host/quickdraw/GraphicsPort.h"
#include "host/quickdraw/PictWriter.h"
#include "host/CommandLine.h"
#include "host/PathProblems.h"
#include "host/PngFile.h"
#include "host/quickdraw/PictReader.h"
#include "objectdb/file/MemoryFile.h"

using namespace kestro::host;

namespace {

constexpr const char* kUsage =
    "usage: kestro-picture IN OUT.png   a picture or BMP file as PNG\n"
    "       kestro-picture --help | --version\n";

// Writes any pixel buffer as PNG; 0, or 1 with a line on stderr.
int Save(const CommandLine& line, const PixelBuffer& canvas, const std::string& out) {
    std::string error;
    // The error names the file.
    if (!WritePng(out, canvas, &error)) return line.Failure(error);
    return kExitDone;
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
    CommandLine line("kestro-picture", kUsage, {});
    if (!line.Read(argc, argv)) return line.ExitCode();
    if (line.Operands().size() != 2) return line.UsageError("needs a file to read and a file to write");
    const std::string in = line.Operands()[0];
    const std::string out = line.Operands()[1];
    const auto refuse = [&line](const std::string& path, const std::string& why) { return line.Failure(path, why); };
    std::vector<uint8_t> bytes;
    if (const auto problem = ReadInputFile(in, bytes)) return refuse(in, *problem);
    if (const auto problem = OutputFileProblem(out)) return refuse(out, *problem);
    PixelBuffer canvas;
    std::vector<uint8_t> dib;
    std::string error;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        error = ReadBmp(bytes, dib, canvas);
        if (!error.empty()) return refuse(in, error);
        return Save(line, canvas, out);
    }
    const auto picture = PictFileData(bytes);
    if (picture.empty()) {
        return refuse(in, "too short for a picture file (" + std::to_string(bytes.size()) +
                              " bytes; a 512-byte header, a size word and a frame need 522)");
    }
    const auto info = ReadPictInfo(picture, &error);
    if (!info) return refuse(in, error);
    if (info->frame.IsEmpty()) return refuse(in, "the picture's frame is empty");
    // Drawn as the engine draws pictures: a picture surface into a graphics
    // world, white where the picture leaves it undrawn, as a fresh port is.
    auto* data = new Picture{std::vector<uint8_t>(picture.begin(), picture.end())};
    MovePictFrameToOrigin(data->bytes);
    const PictureSurface surface(data, 0, 1);
    Rect bounds;
    surface.GetBounds(bounds);
    GWorldSurface world;
    if (world.Create(bounds, PixelDepth(32), PixelFormat(0), 0) == 0) return refuse(in, "the picture's frame is too large");
    world.FillRect(Color(255, 255, 255), bounds, RegionHolder());
    if (!surface.DrawIntoWorld(world, bounds, bounds, RegionHolder())) return refuse(in, "the picture does not draw");
    canvas = world.PixMapHandle()->pixels;
    return Save(line, canvas, out);
}
