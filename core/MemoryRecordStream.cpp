/*
 * Moves tagged records between callers and a byte vector. Reads and writes share one position and
 * advance it by the full count, even past the end, so written data is read back only after moving
 * the position back.
 */
#include "core/MemoryRecordStream.h"

#include <algorithm>
#include <cstring>

void MemoryRecordStream::ReadTaggedBytes(void* bytes, uint32_t count, uint32_t tag) {
    Record record{tag, std::vector<uint8_t>(count, 0)};
    if (fPosition < fData.size()) {
        const size_t available = std::min<size_t>(count, fData.size() - fPosition);
        std::memcpy(record.bytes.data(), fData.data() + fPosition, available);
    }
    // Copied from the zero-filled record, so 4 bytes asked for with 1 left give that byte and
    // three zeros.
    if (bytes != nullptr && count != 0) std::memcpy(bytes, record.bytes.data(), count);
    fPosition += count;
    fRead.push_back(std::move(record));
}

void MemoryRecordStream::WriteTaggedBytes(const void* bytes, uint32_t count, uint32_t tag) {
    Record record{tag, std::vector<uint8_t>(count, 0)};
    if (bytes != nullptr && count != 0) std::memcpy(record.bytes.data(), bytes, count);
    // A position beyond the end leaves a gap, which is filled with zeros.
    if (fData.size() < fPosition + count) fData.resize(fPosition + count, 0);
    std::copy(record.bytes.begin(), record.bytes.end(), fData.begin() + static_cast<std::ptrdiff_t>(fPosition));
    fPosition += count;
    fWritten.push_back(std::move(record));
}
