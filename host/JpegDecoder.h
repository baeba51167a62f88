#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/PngFile.h"

namespace kestro::host {

// Decodes one baseline or progressive JPEG image (as pictures carry them in
// their compressed-image records) into 0x00RRGGBB pixels through libavcodec.
// Nothing for data that does not decode to a whole image.
std::optional<RgbImage> DecodeJpeg(std::span<const uint8_t> data, std::string* error = nullptr);

// Encodes the pixels (0x00RRGGBB) as one baseline JPEG image, full-range
// YCbCr without subsampling, that DecodeJpeg reads back. quality runs from 0
// (smallest) to 1023 (closest to the pixels), as picture compression counts
// it. Nothing for an empty or inconsistent image.
std::optional<std::vector<uint8_t>> EncodeJpeg(const RgbImage& image, int32_t quality,
                                               std::string* error = nullptr);

}  // namespace kestro::host
