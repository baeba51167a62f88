// kestro-picture IN OUT.png: draws a picture file (QuickDraw picture data after
// a 512-byte header) or a BMP file (told by its "BM") at its own size and
// writes it as a PNG. Exit codes and messages as every program's
// (host/CommandLine.h).

#include <cstdint>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/PathProblems.h"
#include "host/PngFile.h"
#include "tools/kestro-picture-src/PictureConversion.h"

using namespace kestro::host;

namespace {

constexpr const char* kUsage =
    "usage: kestro-picture IN OUT.png   a picture or BMP file as PNG\n"
    "       kestro-picture --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("kestro-picture", kUsage, {});
    if (!line.Read(argc, argv)) return line.ExitCode();
    if (line.Operands().size() != 2) return line.UsageError("needs a file to read and a file to write");
    const std::string in = line.Operands()[0];
    const std::string out = line.Operands()[1];
    std::vector<uint8_t> bytes;
    if (const auto problem = ReadInputFile(in, bytes)) return line.Failure(in, *problem);
    if (const auto problem = OutputFileProblem(out)) return line.Failure(out, *problem);
    PictureConversion conversion;
    if (const auto problem = conversion.Read(bytes)) return line.Failure(in, *problem);
    std::string error;
    // The error names the file.
    if (!WritePng(out, *conversion.Canvas(), &error)) return line.Failure(error);
    return kExitDone;
}
