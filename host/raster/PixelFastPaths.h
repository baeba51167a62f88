#pragma once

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

namespace kestro::host {

// Whether drawing may take its fast paths (on unless a test turned them off).
bool PixelFastPathsEnabled();
void SetPixelFastPathsEnabled(bool enabled);

}  // namespace kestro::host
