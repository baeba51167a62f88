// Reads the fuzzer's bytes as a file of text assets: the text element loads
// the NUL-terminated text at an offset (the first byte), lays it out at a
// width (the second byte) and draws it into a small graphics world, wrapped,
// clipped and shadowed. Whatever the bytes, this must end without a crash or
// undefined behaviour, and what was read must hold:
//   - the text is the file's bytes from the offset up to the first NUL or the
//     end, and the file is left just after that NUL (or at the end);
//   - the laid-out text is never wider than the width, and is a whole number
//     of lines high.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "media/TextElement.h"
#include "objectdb/file/MemoryFile.h"
#include "platform/FileAccess.h"

namespace {

void Check(bool rule) {
    if (!rule) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (InstallGraphicsSurfaceKinds(), true);
    (void)installed;
    if (size < 2) return 0;
    const uint32_t offset = data[0] % size;
    const uint32_t width = data[1];
    auto bytes = std::make_shared<MemoryFileData>(std::vector<uint8_t>(data, data + size));
    FileAccess file(new MemoryFile(bytes, false), true);
    TextElement text;
    const bool open = text.OpenData(file, offset, 0);

    const uint8_t* start = data + offset;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(start, 0, size - offset));
    const size_t length = nul != nullptr ? size_t(nul - start) : size - offset;
    const SafeString read = text.GetText();
    Check(open == (length != 0));
    Check(read.Length() == length);
    Check(length == 0 || std::memcmp(read.Text(), start, length) == 0);
    Check(file.Position() == (nul != nullptr ? offset + length + 1 : size));

    text.SetWrapWidth(width);
    const Rect frame = text.Frame();
    const int32_t step = text.GetFont().Height();
    Check(frame.left == 0 && frame.top == 0 && frame.right >= 0);
    Check(uint32_t(frame.right) <= std::max<uint32_t>(width, 1));
    Check(step > 0 && frame.bottom % step == 0);

    SurfaceRef world;
    if (world.DrawWithMode(Rect(0, 0, 48, 24), 1, PixelDepth(32), PixelFormat(), 0, 0) == 0) return 0;
    text.SetShadow(data[1] & 1);
    text.SetAlignment(data[1] % 3);
    RegionHolder clip;
    clip = Rect(4, 4, 40, 20);
    text.Draw(world, frame, Rect(-3, 2, frame.right - 3, frame.bottom + 2), clip);
    text.SetBounds(Rect(0, 0, width, 10));
    text.Draw(world, Rect(), Rect(), RegionHolder());
    return 0;
}
