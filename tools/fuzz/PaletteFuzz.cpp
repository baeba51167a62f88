// Reads the fuzzer's bytes as a RIFF palette file, from the start and from the
// first chunk on, and walks every chunk of it. Whatever the bytes, this must end
// without a crash, a leak or undefined behaviour, and what was read must hold:
//   - a palette loaded has at least one entry and no more than its file's
//     bytes can hold;
//   - walking the chunks always moves forward, so it ends.
// A broken rule aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/Palette.h"
#include "host/RiffReader.h"
#include "objectdb/file/MemoryFile.h"
#include "platform/FileAccess.h"

namespace {

using kestro::host::RiffReader;

void Check(bool rule) {
    if (!rule) std::abort();
}

class BytesSource final : public RiffReader::Source {
public:
    BytesSource(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    bool ReadAt(uint64_t position, void* buffer, size_t count) override {
        if (position > fSize || count > fSize - position) return false;
        if (count) std::memcpy(buffer, fData + position, count);
        return true;
    }
    uint64_t Length() const override { return fSize; }

private:
    const uint8_t* fData;
    size_t fSize;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<MemoryFileData>(std::vector<uint8_t>(data, data + size));
    MemoryFile file(bytes, false);
    FileAccess access(&file, false);
    Palette palette;
    if (palette.LoadOpenFile(access)) {
        Check(palette.EntryCount() >= 1);
        Check(4 * uint64_t(palette.EntryCount()) + 4 <= size);
        std::vector<PaletteEntry> entries(palette.EntryCount());
        Check(palette.GetEntries(entries.data(), 0, 0) == entries.size());
    }

    BytesSource source(data, size);
    RiffReader reader(source);
    RiffReader::Chunk outer;
    while (reader.Descend(outer, RiffReader::Find::Next)) {
        const uint64_t start = outer.dataOffset - 8;
        RiffReader::Chunk inner;
        while (reader.Descend(inner, RiffReader::Find::Next, 0, &outer)) {
            uint8_t head[16];
            (void)reader.Read(head, sizeof head);
            reader.Ascend(inner);
        }
        reader.Ascend(outer);
        Check(reader.Position() > start);
    }
    return 0;
}
