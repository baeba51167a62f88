#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestro::host {

// The run-length coding of picture rows. A flag byte n of 0..127 is followed by
// n+1 literal units; 129..255 by one unit repeated 257-n times; 128 is nothing.
// A unit is one byte, or one big-endian 16-bit word for 16-bit direct pixels.
//
// Unpacks the whole of packed into out. Units past the end of out are dropped
// (a row may not end exactly on its width); false when a packet runs past the
// end of packed. Bytes of out that no packet reached are left as they were.
// produced, when given, receives the number of bytes the packets make.
bool UnpackBits(std::span<const uint8_t> packed, std::span<uint8_t> out, size_t unitSize = 1,
                size_t* produced = nullptr);

// Appends the packed form of row (whose length is a multiple of unitSize).
void PackBits(std::span<const uint8_t> row, std::vector<uint8_t>& out, size_t unitSize = 1);

}  // namespace kestro::host
