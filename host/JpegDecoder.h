#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/PngFile.h"

namespace kestro::host {

// Decodes one baseline or progressive JPEG image (as pictures carry them in
// their compressed-image records) into 0x00RRGGBB pixels through libavcodec.
// Nothing for data that does not decode to a whole image.
std::optional<RgbImage> DecodeJpeg(std::span<const uint8_t> data, std::string* error = nullptr);

}  // namespace kestro::host
