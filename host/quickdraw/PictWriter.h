#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"

namespace kestro::host {

// Records a QuickDraw picture the way the engine records them: version 2 with
// the extended header at 72 dpi, the frame as source rectangle, clipped to the
// frame, then the drawing steps in the order they are given.
class PictWriter {
public:
    // Frames whose edges do not fit QuickDraw's 16-bit coordinates are cut to them.
    explicit PictWriter(const PixelRect& frame);

    // What direct pixels hold: red, green and blue, or alpha besides.
    enum class Components { kColour, kColourAndAlpha };

    // A solid rectangle of one colour (pattern copy with a solid pen).
    bool PaintRect(const PixelRect& rect, Quad colour);
    // Pixels of sourceRect (inside the buffer) copied to destRect of the
    // picture: indexed buffers as packed indexed pixels with their colour
    // table, all others as packed 32-bit direct pixels of three components,
    // or with kColourAndAlpha of four, alpha first: the extra byte of a
    // 32-bit buffer, full (255) for buffers without one. False, with nothing
    // recorded, for a rectangle outside the buffer, a coordinate QuickDraw
    // cannot hold or rows too long for a pixel map.
    bool CopyBits(const PixelBuffer& source, const PixelRect& sourceRect, const PixelRect& destRect,
                  Components components = Components::kColour);
    // A compressed image (QuickTime's compressed-picture record): the data of
    // one width by height image in the codec named by four characters ("jpeg",
    // "raw "), of the depth given, drawn onto destRect. False, with nothing
    // recorded, for an empty image, a size or rectangle QuickDraw cannot hold
    // or no data.
    bool CompressedImage(const char (&codec)[5], std::span<const uint8_t> data, int32_t width, int32_t height,
                         int32_t depth, const PixelRect& destRect);

    // The picture: the end record is added and the size word set (its low 16
    // bits, as QuickDraw keeps it). The writer is empty afterwards.
    std::vector<uint8_t> Finish();

private:
    void U16(uint32_t value);
    void U32(uint32_t value);
    void Rect(const PixelRect& rect);
    void Pad();

    std::vector<uint8_t> fBytes;
};

// The frame of picture data, and moving it to the origin as picture files are
// read (bottom and right become the height and width). False for data too
// short to hold a frame.
bool ReadPictFrame(std::span<const uint8_t> picture, PixelRect& frame);
bool MovePictFrameToOrigin(std::span<uint8_t> picture);

}  // namespace kestro::host
