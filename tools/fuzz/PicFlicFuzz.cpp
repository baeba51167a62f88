// Reads the fuzzer's bytes as a picture-flic file, reads every frame the
// reader accepts, then appends a frame to it and reads the file again. Whatever
// the bytes, this must end without a crash, a leak or undefined behaviour, and
// what was accepted must hold:
//   - the index fits in the file and every frame handed out lies inside it;
//   - a frame appended to a file with room in its index reads back as written,
//     with its time, and the frames before it are unchanged;
//   - no media handle that a frame was read into outlives the read.
// A broken rule aborts, so that the fuzzer keeps the input.
//
// With KESTRO_PIC_FLIC_SEEDS set to a folder, the program writes its seed files
// there with the file writer and ends, so that the seeds are our own files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/PictureSurface.h"
#include "host/MovableMemory.h"
#include "host/quickdraw/PictWriter.h"
#include "media/PicFlicFile.h"
#include "tools/fuzz/MemoryEnvironment.h"

namespace {

using fuzz::Check;
using fuzz::Environment;
using fuzz::WriteSeed;

const Path kPath(String("C:\\F.PFF"));

SurfaceRef Painted(int32_t width, int32_t height, uint8_t shade) {
    kestro::host::PictWriter writer({0, 0, width, height});
    writer.PaintRect({0, 0, width, height}, kestro::host::MakeQuad(shade, 0, 255 - shade));
    if (width > 2 && height > 2) writer.PaintRect({1, 1, width - 1, height - 1}, kestro::host::MakeQuad(0, shade, 0));
    auto* picture = new kestro::host::Picture;
    picture->bytes = writer.Finish();
    return SurfaceRef(new PictureSurface(picture, 0, 1));
}

std::vector<uint8_t> BytesOf(const SurfaceRef& picture) {
    const auto* surface = dynamic_cast<const PictureSurface*>(picture.GetSurface());
    return surface != nullptr && surface->IsValid() != 0 ? surface->PictureHandle()->bytes : std::vector<uint8_t>();
}

// Seeds: no frames, one frame, three frames, and an index of three with one
// frame written.
void WriteSeeds(const std::string& folder) {
    struct Seed {
        const char* name;
        int32_t indexed;
        std::vector<SurfaceRef> pictures;
    };
    const Seed seeds[] = {
        {"empty", 0, {}},
        {"one", 1, {Painted(4, 3, 10)}},
        {"three", 3, {Painted(8, 6, 20), Painted(2, 2, 90), Painted(16, 5, 200)}},
        {"part-written", 3, {Painted(5, 5, 60)}},
    };
    for (const Seed& seed : seeds) {
        Environment().fFiles.Add("C:\\F.PFF");
        PicFlicFile file;
        Check(file.Reopen(kPath, FileAccess::kReadWrite));
        Check(file.WriteIndex(seed.indexed));
        uint32_t time = 100;
        for (const SurfaceRef& picture : seed.pictures) Check(file.AppendFrame(picture, Milliseconds(time += 250)));
        file.Close();
        const std::vector<uint8_t>& bytes = Environment().fFiles.Find("C:\\F.PFF")->fBytes;
        WriteSeed(folder + "/" + seed.name + ".pff", bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Environment();
    if (const char* folder = std::getenv("KESTRO_PIC_FLIC_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Environment().fFiles.Add("C:\\F.PFF", std::vector<uint8_t>(data, data + size));
    const size_t handles = kestro::host::MediaHandleCount();
    PicFlicFile file;
    if (!file.Reopen(kPath, FileAccess::kRead)) return 0;
    const int32_t count = file.FrameCount();
    Check(count >= 0 && uint64_t(PicFlicFile::IndexSize(count)) <= size);
    Check(uint64_t(file.DataSize()) + uint64_t(PicFlicFile::IndexSize(count)) == size);
    std::vector<std::vector<uint8_t>> frames;
    uint64_t handedOut = 0;
    for (int32_t i = 0; i < count; ++i) {
        frames.push_back(BytesOf(file.FramePicture(i)));
        handedOut += frames.back().size();
        (void)file.FrameTime(i);
    }
    Check(handedOut <= uint64_t(file.DataSize()));
    PictureSequence all;
    if (file.ReadFrames(all, 0, -1)) Check(all.pictures.size() == size_t(count));
    Check(all.pictures.size() == all.times.size());
    Check(kestro::host::MediaHandleCount() == handles);
    file.Close();

    // The same file appended to: at most one frame changes, from not readable to
    // the picture appended.
    if (!file.Reopen(kPath, FileAccess::kReadWrite) || !file.ReadIndex()) return 0;
    const SurfaceRef added = Painted(3, 2, uint8_t(size));
    Check(file.AppendFrame(added, Milliseconds(4321)));
    file.Close();
    Check(file.Reopen(kPath, FileAccess::kRead));
    Check(file.FrameCount() == count);
    int32_t changed = 0;
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<uint8_t> now = BytesOf(file.FramePicture(i));
        if (now == frames[size_t(i)]) continue;
        Check(frames[size_t(i)].empty() && now == BytesOf(added) && file.FrameTime(i) == Milliseconds(4321));
        ++changed;
    }
    Check(changed <= 1);
    return 0;
}
