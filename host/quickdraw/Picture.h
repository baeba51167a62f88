#pragma once

#include <cstdint>
#include <vector>

namespace kestro::host {

// A picture held in memory: QuickDraw picture data exactly as a picture
// handle holds it (size word, frame, records). A picture handle is a pointer
// to one of these.
struct Picture {
    std::vector<uint8_t> bytes;
};

}  // namespace kestro::host
