#pragma once

// A single 32-bit value that can be handed to code expecting a Streamable:
// built on the stack around a plain number, written into a record or read
// back from one, then dropped.
// (1) The value is stored as one 4-byte record, most significant byte first,
//     whatever the format.
// (2) A null stream neither writes nor reads: the value stays as it was.

#include <cstdint>

#include "core/BitString.h"
#include "core/RecordBuffer.h"

class FieldStreamer : public Streamable {
public:
    explicit FieldStreamer(uint32_t value = 0) { fView.SetMask(value); }
    FieldStreamer(const FieldStreamer& other) : Streamable(other), fWord(other.fWord) {}
    FieldStreamer& operator=(const FieldStreamer& other) {
        fWord = other.fWord;
        return *this;
    }

    uint32_t Value() const { return fView.Words()[0]; }
    void SetValue(uint32_t value) { fView.SetMask(value); }

    void WriteTo(RecordStream* stream, uint32_t tag) const override {
        if (stream == nullptr) return;
        RecordWriter writer(stream, tag, StoredSize(stream->Format()));
        writer.WriteLong(Value());
        writer.Close();
    }

    void ReadFrom(RecordStream* stream, uint32_t tag, CNeoObjectStore* /*database*/) override {
        if (stream == nullptr) return;
        RecordReader reader(stream, tag, StoredSize(stream->Format()));
        SetValue(reader.ReadLong());
    }

    uint32_t StoredSize(const CNeoFormat* /*format*/) const override { return 4; }

private:
    uint32_t fWord = 0;
    // Laid over fWord: one word, 32 bits.
    BitString fView{&fWord, 1, 32};
};
