#pragma once

#include <cstdint>

// The switch over the drawing fast paths. Fast paths (row-wise loops for the
// common layouts) give the same bytes as the general per-pixel paths; tests
// turn them off to draw each case both ways and compare.

// Marks a row loop to be compiled twice, for the baseline vector unit and for
// AVX2, the processor picking one when the program loads; the bytes are the
// same either way.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTRO_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define KESTRO_ROW_LOOP
#endif

// The row loops work on blocks of eight 32-bit pixels written as vectors of
// the compiler's vector extensions, so that they are vector code at every
// optimisation level rather than whatever a level's loop vectoriser makes of
// a pixel loop: one AVX2 register in a KESTRO_ROW_LOOP's AVX2 copy, two SSE2
// registers in its baseline copy. Blocks are moved in and out with memcpy, so
// rows need no alignment. Compilers without the extensions take the pixel at
// a time loops that finish every row.
#if defined(__GNUC__) || defined(__clang__)
#define KESTRO_PIXEL_BLOCKS 1
#else
#define KESTRO_PIXEL_BLOCKS 0
#endif

namespace kestro::host {

#if KESTRO_PIXEL_BLOCKS
// Eight 32-bit pixels, each the word its four stored bytes make in memory.
using PixelBlock = uint32_t __attribute__((vector_size(32)));
constexpr int32_t kBlockPixels = 8;
#endif

// Whether drawing may take its fast paths (on unless a test turned them off).
bool PixelFastPathsEnabled();
void SetPixelFastPathsEnabled(bool enabled);

}  // namespace kestro::host
