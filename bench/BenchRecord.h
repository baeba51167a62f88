#pragma once

// The stored object of the database benchmarks: a fixed run of bytes after
// the persistent object's own fields. The classes of a benchmark differ only
// in their id.

#include <cstdint>

#include "objectdb/file/Stream.h"
#include "objectdb/objects/Persist.h"

constexpr uint32_t kBenchRecordBytes = 64;

class BenchRecord : public CNeoPersist {
public:
    int32_t StoredLength(const CNeoFormat* format) override {
        return CNeoPersist::StoredLength(format) + static_cast<int32_t>(kBenchRecordBytes);
    }
    void Read(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Read(stream, tag);
        stream->ReadBytes(fBytes, kBenchRecordBytes, kNeoNullTag);
    }
    void Write(CNeoStream* stream, uint32_t tag) override {
        CNeoPersist::Write(stream, tag);
        stream->WriteBytes(fBytes, kBenchRecordBytes, kNeoNullTag);
    }

    uint8_t fBytes[kBenchRecordBytes] = {};
};

template <int32_t kId>
class BenchRecordOf : public BenchRecord {
public:
    static CNeoPersist* New() { return new BenchRecordOf(); }
    int32_t ClassId() const override { return kId; }
};
