/*
 * Searches sibling chunks from a shared position, which a successful search leaves inside the
 * match so that reads, or a nested search with that chunk as parent, continue from there.
 * Ascending from the chunk then leads to its next sibling.
 */
#include "host/RiffReader.h"

#include <algorithm>

namespace kestro::host {

namespace {

uint32_t Le32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

}  // namespace

bool RiffReader::Descend(Chunk& chunk, Find find, uint32_t wanted, const Chunk* parent) {
    // The parent's size already counts its form type, so data at 12 with size 20 ends at 32.
    const uint64_t end = parent ? std::min(parent->dataOffset + parent->size, fSource.Length()) : fSource.Length();
    while (fPosition + 8 <= end) {
        uint8_t head[12];
        if (!fSource.ReadAt(fPosition, head, 8)) return false;
        Chunk found;
        found.id = Le32(head);
        found.size = Le32(head + 4);
        found.dataOffset = fPosition + 8;
        const bool hasForm = found.id == Id("RIFF") || found.id == Id("LIST");
        if (hasForm && found.size >= 4 && fSource.ReadAt(found.dataOffset, head + 8, 4)) found.formType = Le32(head + 8);
        bool match = false;
        switch (find) {
        case Find::Next: match = true; break;
        case Find::Chunk: match = found.id == wanted; break;
        case Find::Riff: match = found.id == Id("RIFF") && found.formType == wanted; break;
        case Find::List: match = found.id == Id("LIST") && found.formType == wanted; break;
        }
        if (match) {
            chunk = found;
            fPosition = found.dataOffset + (hasForm ? 4 : 0);
            return true;
        }
        // Skips a rejected chunk whole, so chunks nested in it are not searched.
        Ascend(found);
    }
    return false;
}

// The sum is 64-bit, so a huge size cannot wrap; data at 20 with size 5 leads to 26.
void RiffReader::Ascend(const Chunk& chunk) { fPosition = chunk.dataOffset + chunk.size + (chunk.size & 1); }

uint32_t RiffReader::Read(void* buffer, uint32_t count) {
    const uint32_t available = uint32_t(std::min<uint64_t>(count, Remaining()));
    if (available == 0 || buffer == nullptr || !fSource.ReadAt(fPosition, buffer, available)) return 0;
    fPosition += available;
    return available;
}

uint64_t RiffReader::Remaining() const {
    const uint64_t length = fSource.Length();
    // Ascending from an oversized chunk can pass the end, where the subtraction would wrap.
    return fPosition < length ? length - fPosition : 0;
}

}  // namespace kestro::host
