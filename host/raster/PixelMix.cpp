// Mixing runs of 32-bit pixels: blocks of eight pixels on 16-bit lanes, one
// function per weighting so that each is compiled for AVX2 as well.

#include "host/raster/PixelMix.h"

#include "host/raster/PixelFastPaths.h"

namespace kestro::host {
namespace {

enum Weighting : int { kSourceExtra, kConstant, kMaskByte };

inline uint32_t LoadPixelWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void StorePixelWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Whether a run of count pixels of 4 bytes at d shares no byte with the one at
// s: only then may a block of pixels be read before the one before it is written.
inline bool Apart(const uint8_t* s, const uint8_t* d, int32_t count) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(s), to = reinterpret_cast<uintptr_t>(d);
    const uintptr_t bytes = uintptr_t(count) * 4;
    return to + bytes <= from || from + bytes <= to;
}

#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Eight pixels at a time as sixteen 16-bit lanes: the even bytes and the odd
// bytes of the pixels' words are mixed apart, each product below 2^16 because
// a + b = 255, with MixWords's rule for weights 0 and 255, so each pixel gets
// MixWords's bytes.
using Lanes = uint16_t __attribute__((vector_size(32)));
using LaneWords = uint32_t __attribute__((vector_size(32)));
using EightBytes = uint64_t __attribute__((vector_size(16)));
using ByteLanes16 = uint8_t __attribute__((vector_size(16)));
constexpr int32_t kLanePixels = 8;

// Mixes whole blocks of kLanePixels and answers how many pixels it mixed.
template <int Mode>
[[gnu::always_inline]] inline int32_t MixBlocks(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t count,
                                                uint32_t constantWeight, int extraShift) {
    const Lanes colour = Lanes(LaneWords{} + ~(0xFFu << extraShift));
    int32_t i = 0;
    for (; i + kLanePixels <= count; i += kLanePixels) {
        Lanes sv, dv;
        std::memcpy(&sv, s + 4 * i, sizeof sv);
        std::memcpy(&dv, d + 4 * i, sizeof dv);
        Lanes a;
        if constexpr (Mode == kMaskByte) {
            // Each mask byte into both lanes of its pixel.
            uint64_t eight;
            std::memcpy(&eight, m + i, 8);
            const ByteLanes16 bytes = ByteLanes16(EightBytes{eight, 0});
            a = Lanes(__builtin_shufflevector(bytes, bytes, 0, 8, 0, 8, 1, 8, 1, 8, 2, 8, 2, 8, 3, 8, 3, 8, 4, 8, 4, 8,
                                              5, 8, 5, 8, 6, 8, 6, 8, 7, 8, 7, 8));
        } else if constexpr (Mode == kConstant) {
            a = Lanes{} + uint16_t(constantWeight);
        } else {
            a = Lanes(((LaneWords(sv) >> extraShift) & 0xFFu) * 0x00010001u);
        }
        const Lanes b = 255 - a;
        const Lanes even = ((sv & 0xFF) * a + (dv & 0xFF) * b) >> 8;
        const Lanes odd = ((sv >> 8) * a + (dv >> 8) * b) >> 8;
        const Lanes taken = a == 255 ? sv : (even | odd << 8);
        const Lanes mixed = a == 0 ? dv : taken;
        const Lanes out = (mixed & colour) | (dv & ~colour);
        std::memcpy(d + 4 * i, &out, sizeof out);
    }
    return i;
}
#else
template <int Mode>
inline int32_t MixBlocks(const uint8_t*, uint8_t*, const uint8_t*, int32_t, uint32_t, int) {
    return 0;
}
#endif

// extraShift: where the extra byte sits in the word (0 for layouts 15 and
// 16, 24 for 17 and 18).
template <int Mode>
[[gnu::always_inline]] inline void MixSpan(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t count,
                                           uint32_t constantWeight, int extraShift) {
    const uint32_t colour = ~(0xFFu << extraShift);
    if constexpr (Mode == kConstant) {
        if (constantWeight == 255) {
            // The source's colour bytes over the destination's extra byte,
            // read before written a block at a time where the runs are apart.
            int32_t i = 0;
#if KESTRO_PIXEL_BLOCKS
            if (Apart(s, d, count)) {
                for (; i + kBlockPixels <= count; i += kBlockPixels) {
                    PixelBlock sv, dv;
                    std::memcpy(&sv, s + 4 * i, sizeof sv);
                    std::memcpy(&dv, d + 4 * i, sizeof dv);
                    const PixelBlock out = (sv & colour) | (dv & ~colour);
                    std::memcpy(d + 4 * i, &out, sizeof out);
                }
            }
#endif
            for (; i < count; ++i) {
                StorePixelWord(d + 4 * i, (LoadPixelWord(s + 4 * i) & colour) | (LoadPixelWord(d + 4 * i) & ~colour));
            }
            return;
        }
    }
    const int32_t done = Apart(s, d, count) ? MixBlocks<Mode>(s, d, m, count, constantWeight, extraShift) : 0;
    for (int32_t i = done; i < count; ++i) {
        const uint32_t sw = LoadPixelWord(s + 4 * i);
        uint32_t a;
        if constexpr (Mode == kConstant) a = constantWeight;
        else if constexpr (Mode == kMaskByte) a = m[i];
        else a = sw >> extraShift & 255;
        StorePixelWord(d + 4 * i, MixWords(sw, LoadPixelWord(d + 4 * i), a, colour));
    }
}

}  // namespace

KESTRO_ROW_LOOP void MixRunByConstant(const uint8_t* s, uint8_t* d, int32_t count, uint32_t weight, int extraShift) {
    MixSpan<kConstant>(s, d, nullptr, count, weight, extraShift);
}

KESTRO_ROW_LOOP void MixRunByMask(const uint8_t* s, uint8_t* d, const uint8_t* mask, int32_t count, int extraShift) {
    MixSpan<kMaskByte>(s, d, mask, count, 0, extraShift);
}

KESTRO_ROW_LOOP void MixRunBySourceExtra(const uint8_t* s, uint8_t* d, int32_t count, int extraShift) {
    MixSpan<kSourceExtra>(s, d, nullptr, count, 0, extraShift);
}

}  // namespace kestro::host
