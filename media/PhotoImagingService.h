#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "content/KVPhoto.h"

// The pictures photos are taken from and kept as, made with the graphics
// layer's picture surfaces and graphics worlds.
// (1) Stored picture bytes come from saved games: they are checked whole by
//     the picture reader before anything is drawn, and bytes that are not a
//     sound picture draw nothing.
// (2) Every surface answered is a new one the caller holds alone; the
//     pictures handed in are only read.
class PhotoImagingService final : public PhotoImaging {
public:
    SurfaceRef TakePicture(const Path& assetPath, uint32_t format, uint32_t position) override;
    SurfaceRef DrawCropped(const SurfaceRef& picture, const Rect& crop, const Rect& destination) override;
    SurfaceRef DrawStored(std::span<const uint8_t> picture, const Rect& destination) override;
    std::vector<uint8_t> Compress(const SurfaceRef& surface, uint32_t codecType, int32_t quality) override;
};
