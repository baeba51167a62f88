// The process-wide switch over the drawing fast paths.

#include "host/raster/PixelFastPaths.h"

#include <atomic>

namespace kestro::host {

namespace {
std::atomic<bool> gPixelFastPaths{true};
}  // namespace

bool PixelFastPathsEnabled() { return gPixelFastPaths.load(std::memory_order_relaxed); }

void SetPixelFastPathsEnabled(bool enabled) { gPixelFastPaths.store(enabled, std::memory_order_relaxed); }

}  // namespace kestro::host
