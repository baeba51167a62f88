#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestro::host {

class PixelBuffer;

// An image of 32-bit pixels 0x00RRGGBB, rows top to bottom, no padding.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// The memory both writers hold while they write, besides the pixels given:
// this many bytes for each pixel.
constexpr int64_t kPngBytesPerPixel = 3;

// Writes pixels (0x00RRGGBB, pitch in pixels) as an 8-bit RGB PNG.
bool WritePng(const std::filesystem::path& file, const uint32_t* pixels, int32_t width,
              int32_t height, int32_t pitch, std::string* error = nullptr);
// Writes a pixel buffer of any layout as an 8-bit RGB PNG, each pixel as its
// colour reads.
bool WritePng(const std::filesystem::path& file, const PixelBuffer& pixels, std::string* error = nullptr);
// Reads any PNG into 0x00RRGGBB pixels (alpha dropped, palettes and grey expanded).
std::optional<RgbImage> ReadPng(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace kestro::host
