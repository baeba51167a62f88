#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelRegion.h"

namespace kestro::host {

// Picture files: a header of this many bytes that nothing reads, then the
// picture data.
constexpr size_t kPictFileHeaderSize = 512;

// The picture data of a picture file; empty when the file is too short to
// hold the header, the picture's size word and its frame.
std::span<const uint8_t> PictFileData(std::span<const uint8_t> file);

// What a picture says of itself, found by walking all of its records.
struct PictInfo {
    int32_t version = 0;   // 1: byte records; 2: word records
    PixelRect frame;       // as stored after the size word
    // The pixel depth of the last image in the picture: a pixel map's pixel
    // size (24 for 32-bit pixels of three components), 1 for a plain bit map,
    // a compressed image's stated depth; 0 when there is no image.
    int32_t imageDepth = 0;
};

// Picture data as QuickDraw stores it in memory (a file's 512-byte header is
// not included). Both readers check every record against the data before
// using it, and answer nothing (false) for data that is not a whole, sound
// picture, with a line saying why and where in error. A bad picture draws
// nothing at all: every record is read and checked before the first pixel is
// written.
std::optional<PictInfo> ReadPictInfo(std::span<const uint8_t> picture, std::string* error = nullptr);

// Draws the picture so that its frame fills destRect of destination, scaled by
// nearest neighbour. Drawn are pixel images (bit maps, packed and direct pixel
// maps, JPEG and raw compressed images), filled, painted, erased and inverted
// rectangles and regions, all limited by the picture's clip regions and masks;
// lines, shapes and text are read and passed over. Every transfer mode draws
// as a copy. Indexed pixels with no colour table entry leave their
// destination pixel as it was. Direct 32-bit pixels of four components bring
// their alpha into the extra byte of the pixels they draw; everything else
// draws an extra byte of 0. Only pixels of destination inside clip (when
// given, in the destination's coordinates) are drawn.
bool DrawPict(std::span<const uint8_t> picture, PixelBuffer& destination, const PixelRect& destRect,
              const PixelRegion* clip = nullptr, std::string* error = nullptr);

}  // namespace kestro::host
