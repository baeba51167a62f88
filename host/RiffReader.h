#pragma once

#include <cstddef>
#include <cstdint>

namespace kestro::host {

// Walks the chunks of a RIFF file the way the multimedia file calls descend
// into and ascend out of them. Every chunk is an id and a 32-bit little-endian
// size followed by that many bytes and a pad byte when the size is odd; "RIFF"
// and "LIST" chunks begin with a four-character form type.
//
// (1) The reader never reads outside what the source holds; a chunk whose size
//     runs past its parent or past the end is still found (its size is the
//     file's word), but reads of it stop at the end.
// (2) A search stays inside the parent chunk it was given, if any.
class RiffReader {
public:
    // Where the bytes come from: an open file, or memory.
    class Source {
    public:
        // True only when every byte was read.
        virtual bool ReadAt(uint64_t position, void* buffer, size_t count) = 0;
        virtual uint64_t Length() const = 0;

    protected:
        ~Source() = default;
    };

    // A four-character code as it lies in the file: the first character in the
    // lowest byte.
    static constexpr uint32_t Id(const char (&text)[5]) {
        return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
               uint32_t(uint8_t(text[3])) << 24;
    }

    struct Chunk {
        uint32_t id = 0;
        uint32_t size = 0;      // bytes after the id and size words, the form type included
        uint32_t formType = 0;  // "RIFF" and "LIST" chunks only
        uint64_t dataOffset = 0;  // of the byte after the size word
    };

    // How Descend picks a chunk.
    enum class Find {
        Next,   // whatever chunk comes next
        Chunk,  // the next chunk with the id asked for
        Riff,   // the next "RIFF" chunk of the form type asked for
        List,   // the next "LIST" chunk of the form type asked for
    };

    explicit RiffReader(Source& source, uint64_t position = 0) : fSource(source), fPosition(position) {}

    // From the current position, looks for the chunk; found, the position is
    // its first data byte (after the form type of a "RIFF" or "LIST" chunk).
    // Not found, the position is where the search stopped.
    bool Descend(Chunk& chunk, Find find, uint32_t wanted = 0, const Chunk* parent = nullptr);
    // The position moves past the chunk and its pad byte.
    void Ascend(const Chunk& chunk);
    // Reads up to count bytes from the position; answers how many were read.
    uint32_t Read(void* buffer, uint32_t count);
    void Seek(uint64_t position) { fPosition = position; }
    uint64_t Position() const { return fPosition; }
    // Bytes from the position to the end of the source.
    uint64_t Remaining() const;

private:
    Source& fSource;
    uint64_t fPosition;
};

}  // namespace kestro::host
