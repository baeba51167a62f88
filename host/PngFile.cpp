/*
 * Turns pixels into RGB PNG files and back through libpng's simplified interface. Both WritePng
 * forms pack their source into tight rows of red, green and blue bytes for WriteRgb, which encodes
 * in memory and passes the finished bytes to ReplaceFileWith. ReadPng goes the other way and gives
 * one 32-bit word a pixel, its top byte 0. Alpha is kept in neither direction. Failures come back
 * as false or nullopt, with the reason in *error when the caller passed one.
 */
#include "host/PngFile.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "host/ReplaceFile.h"
#include "host/raster/PixelBuffer.h"

namespace kestro::host {

namespace {
void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}
}  // namespace

namespace {

// Writes width x height pixels of 3 bytes (red, green, blue), rows packed.
bool WriteRgb(const std::filesystem::path& file, const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
              std::string* error) {
    png_image image;
    // libpng wants the structure zeroed apart from the version before its first use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Made in memory, then written as a new file renamed over the name: a link
    // or a hard link at the name is replaced, never written through.
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    // Encodes twice: with a null buffer libpng only works out the size, then the second call fills
    // a buffer of that size. The row stride of 0 means rows without padding.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0) {
        bytes.resize(size);
        if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0) bytes.clear();
        // The second call sets size to the bytes really written, so any surplus is cut off. The
        // minimum keeps a buffer cleared by a failure empty, which the next test relies on.
        bytes.resize(std::min<size_t>(bytes.size(), size));
    }
    if (bytes.empty()) {
        SetError(error, std::string("cannot write ") + file.string() + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    return ReplaceFileWith(file, bytes, file.string(), error);
}

}  // namespace

bool WritePng(const std::filesystem::path& file, const uint32_t* pixels, int32_t width,
              int32_t height, int32_t pitch, std::string* error) {
    // The pitch counts pixels, not bytes, and may be larger than the width.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width) {
        SetError(error, "no image to write");
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * kPngBytesPerPixel);
    uint8_t* out = rgb.data();
    for (int32_t y = 0; y < height; ++y) {
        // With width 3 and pitch 4, row 2 starts at pixel 8 and the fourth pixel of each row is
        // skipped. A pixel of 0x00102030 goes out as 0x10, 0x20, 0x30; its top byte is ignored.
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int32_t x = 0; x < width; ++x) {
            *out++ = static_cast<uint8_t>(row[x] >> 16);
            *out++ = static_cast<uint8_t>(row[x] >> 8);
            *out++ = static_cast<uint8_t>(row[x]);
        }
    }
    return WriteRgb(file, rgb, width, height, error);
}

bool WritePng(const std::filesystem::path& file, const PixelBuffer& pixels, std::string* error) {
    const int32_t width = pixels.Width(), height = pixels.Height();
    if (pixels.IsEmpty() || width <= 0 || height <= 0) {
        SetError(error, "no image to write");
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * kPngBytesPerPixel);
    uint8_t* out = rgb.data();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // GetColor deals with the buffer's layout, so this loop handles colours only.
            const Quad colour = pixels.GetColor(x, y);
            *out++ = QuadRed(colour);
            *out++ = QuadGreen(colour);
            *out++ = QuadBlue(colour);
        }
    }
    return WriteRgb(file, rgb, width, height, error);
}

std::optional<RgbImage> ReadPng(const std::filesystem::path& file, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads just the header, so the size can be checked before memory for the pixels is taken.
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
        SetError(error, std::string("cannot read ") + file.string() + ": " + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    // Our own captures are 640x480; anything past this is not a picture we made.
    constexpr png_uint_32 kMaxSide = 16384;
    // At the limit the buffer is 16384 x 16384 x 3 = 805306368 bytes, which still fits a 32-bit
    // size.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        SetError(error, file.string() + ": image size out of range");
        png_image_free(&image);
        return std::nullopt;
    }
    // Set after the header is read: libpng then converts grey, palette or 16-bit pictures to 8-bit
    // RGB while decoding.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Without a background colour, transparent pixels are blended onto what the buffer holds, here
    // zeros, so onto black. On success this call also releases the reader.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        SetError(error, std::string("cannot decode ") + file.string() + ": " + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    RgbImage result;
    result.width = static_cast<int32_t>(image.width);
    result.height = static_cast<int32_t>(image.height);
    result.pixels.resize(static_cast<size_t>(image.width) * image.height);
    const uint8_t* in = rgb.data();
    for (uint32_t& pixel : result.pixels) {
        // Widened before shifting; bytes 0x10, 0x20, 0x30 give 0x00102030, the form the pointer
        // version of WritePng takes.
        pixel = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
        in += 3;
    }
    return result;
}

}  // namespace kestro::host
