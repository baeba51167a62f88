// kestro-picture IN OUT.png: draws a picture file (QuickDraw picture data after
// a 512-byte header) at its own size and writes it as a PNG. A file that does
// not read gives one line on stderr and exit status 1; wrong arguments 2.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/PngFile.h"
#include "host/quickdraw/PictReader.h"

using namespace kestro::host;

namespace {

int Refuse(const std::string& in, const std::string& why) {
    std::fprintf(stderr, "kestro-picture: %s: %s\n", in.c_str(), why.c_str());
    return 1;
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
    const auto picture = PictFileData(bytes);
    if (picture.empty()) {
        return Refuse(in, "too short for a picture file (" + std::to_string(bytes.size()) +
                              " bytes; a 512-byte header, a size word and a frame need 522)");
    }
    std::string error;
    const auto info = ReadPictInfo(picture, &error);
    if (!info) return Refuse(in, error);
    const PixelRect frame = info->frame;
    if (frame.IsEmpty()) return Refuse(in, "the picture's frame is empty");
    PixelBuffer canvas;
    if (!canvas.Allocate(frame.Width(), frame.Height(), 17)) return Refuse(in, "the picture's frame is too large");
    // What the picture leaves undrawn is white, as a fresh QuickDraw port is.
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x) canvas.SetColor(x, y, MakeQuad(255, 255, 255));
    if (!DrawPict(picture, canvas, {0, 0, frame.Width(), frame.Height()}, nullptr, &error)) return Refuse(in, error);
    // Layout 17 keeps blue, green, red and a spare byte: as a little-endian word, 0x00RRGGBB.
    std::vector<uint32_t> pixels(size_t(canvas.Width()) * size_t(canvas.Height()));
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x)
            pixels[size_t(y) * size_t(canvas.Width()) + size_t(x)] = canvas.GetColor(x, y) & 0xffffff;
    if (!WritePng(argv[2], pixels.data(), canvas.Width(), canvas.Height(), canvas.Width(), &error)) {
        std::fprintf(stderr, "kestro-picture: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
