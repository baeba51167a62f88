#pragma once

// The switch over the drawing fast paths. Fast paths (row-wise loops for the
// common layouts) give the same bytes as the general per-pixel paths; tests
// turn them off to draw each case both ways and compare.

namespace kestro::host {

// Whether drawing may take its fast paths (on unless a test turned them off).
bool PixelFastPathsEnabled();
void SetPixelFastPathsEnabled(bool enabled);

}  // namespace kestro::host
