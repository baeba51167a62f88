#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/RecordBuffer.h"

// A record stream over a byte vector, for checking stored values byte for byte.
// Writes overwrite or extend the bytes at the position; reads past the end give 0.
// Every call is logged with its tag and bytes.
class MemoryRecordStream : public RecordStream {
public:
    struct Record {
        uint32_t tag = 0;
        std::vector<uint8_t> bytes;
    };

    MemoryRecordStream() = default;
    explicit MemoryRecordStream(std::vector<uint8_t> bytes) : fData(std::move(bytes)) {}

    uint32_t RecordLimit() override { return fLimit; }
    void ReadTaggedBytes(void* bytes, uint32_t count, uint32_t tag) override;
    void WriteTaggedBytes(const void* bytes, uint32_t count, uint32_t tag) override;
    const CNeoFormat* Format() const override { return fFormat; }

    // The limit is unlimited (0xFFFFFFFF) until set.
    void SetRecordLimit(uint32_t limit) { fLimit = limit; }
    void SetFormat(const CNeoFormat* format) { fFormat = format; }

    const std::vector<uint8_t>& Data() const { return fData; }
    size_t Position() const { return fPosition; }
    void SetPosition(size_t position) { fPosition = position; }
    // Back to the start, for reading what was written.
    void Rewind() { fPosition = 0; }

    // The records written and read, in order.
    const std::vector<Record>& Written() const { return fWritten; }
    const std::vector<Record>& Read() const { return fRead; }

private:
    std::vector<uint8_t> fData;
    size_t fPosition = 0;
    uint32_t fLimit = 0xFFFFFFFF;
    const CNeoFormat* fFormat = nullptr;
    std::vector<Record> fWritten;
    std::vector<Record> fRead;
};
