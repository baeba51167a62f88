#pragma once

// Mixing runs of 32-bit pixels of one layout by a weight of 255, the rule that
// the blend blitter and the graphics port's masked copies share.
// (1) Per colour byte s over d by weight a: a = 0 leaves d, a = 255 takes s,
//     else (s * a + d * (255 - a)) >> 8. The extra byte keeps d's.
// (2) extraShift says where the extra byte sits in a pixel's four bytes read as
//     one machine word (0 or 24).
// (3) A run is read and written pixel by pixel, left to right, where the
//     source run and the destination run overlap; elsewhere blocks of pixels
//     are read before they are written, with the same bytes.

#include <cstdint>
#include <cstring>

namespace kestro::host {

// (1) on one pixel's stored words; colour has the colour bytes' bits set.
inline uint32_t MixWords(uint32_t s, uint32_t d, uint32_t a, uint32_t colour) {
    const uint32_t b = 255 - a;
    const uint32_t redBlue = ((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * b) >> 8 & 0x00FF00FFu;
    const uint32_t greenExtra = ((s >> 8 & 0x00FF00FFu) * a + (d >> 8 & 0x00FF00FFu) * b) & 0xFF00FF00u;
    const uint32_t mixed = ((redBlue | greenExtra) & colour) | (d & ~colour);
    const uint32_t taken = (s & colour) | (d & ~colour);
    return a == 0 ? d : a == 255 ? taken : mixed;
}

// count pixels of s mixed into d: every one by weight, each by its byte of
// mask, or each by its own extra byte.
void MixRunByConstant(const uint8_t* s, uint8_t* d, int32_t count, uint32_t weight, int extraShift);
void MixRunByMask(const uint8_t* s, uint8_t* d, const uint8_t* mask, int32_t count, int extraShift);
void MixRunBySourceExtra(const uint8_t* s, uint8_t* d, int32_t count, int extraShift);

}  // namespace kestro::host
