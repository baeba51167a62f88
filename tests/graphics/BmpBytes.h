#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bitmap files and RIFF palette files as bytes, for fixtures: each field is
// written where the file layout puts it, and the sizes and offsets come out
// right unless a case sets them on purpose.
struct BmpSpec {
    uint32_t headerSize = 40;  // 12 writes a core header
    int32_t width = 1;
    int32_t height = 1;
    uint16_t depth = 8;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    // Entries as BMP colour-table words (blue in the low byte); written as
    // triples after a core header. Masks of a bit-field image go here first.
    std::vector<uint32_t> colors;
    std::string pixels;
    // Added to the size word and to the pixel offset the layout gives.
    int64_t sizeSkew = 0;
    int64_t offsetSkew = 0;
};

inline void PutLe(std::string& bytes, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(char(value >> (8 * i)));
}

inline std::string BmpBytes(const BmpSpec& spec) {
    std::string body;
    PutLe(body, spec.headerSize, 4);
    if (spec.headerSize == 12) {
        PutLe(body, uint16_t(spec.width), 2);
        PutLe(body, uint16_t(spec.height), 2);
        PutLe(body, 1, 2);
        PutLe(body, spec.depth, 2);
        for (uint32_t c : spec.colors) PutLe(body, c, 3);
    } else {
        PutLe(body, uint32_t(spec.width), 4);
        PutLe(body, uint32_t(spec.height), 4);
        PutLe(body, 1, 2);
        PutLe(body, spec.depth, 2);
        PutLe(body, spec.compression, 4);
        PutLe(body, spec.pixels.size(), 4);
        PutLe(body, 0, 8);
        PutLe(body, spec.colorsUsed, 4);
        PutLe(body, 0, 4);
        body.resize(std::max<size_t>(body.size(), spec.headerSize), '\0');
        for (uint32_t c : spec.colors) PutLe(body, c, 4);
    }
    const uint64_t offset = 14 + body.size();
    std::string bytes = "BM";
    PutLe(bytes, uint64_t(int64_t(offset + spec.pixels.size()) + spec.sizeSkew), 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, uint64_t(int64_t(offset) + spec.offsetSkew), 4);
    return bytes + body + spec.pixels;
}

// A RIFF file of the given form holding the chunks, each an id and its bytes;
// odd chunks get their pad byte.
inline std::string RiffBytes(const char* form, const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string body = form;
    for (const auto& [id, data] : chunks) {
        body += id;
        PutLe(body, data.size(), 4);
        body += data;
        if (data.size() & 1) body.push_back('\0');
    }
    std::string bytes = "RIFF";
    PutLe(bytes, body.size(), 4);
    return bytes + body;
}

// A palette's "data" chunk: version 0x300, the count word, then the entries
// (red, green, blue, flags), count words or not.
inline std::string PaletteData(uint16_t count, const std::vector<uint32_t>& entries) {
    std::string data;
    PutLe(data, 0x300, 2);
    PutLe(data, count, 2);
    for (uint32_t e : entries) PutLe(data, e, 4);
    return data;
}
