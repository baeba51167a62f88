#pragma once

// What kestro-picture reads: a picture file (QuickDraw picture data after a
// 512-byte header) or a BMP file (told by its "BM"), drawn at its own size as
// the engine draws it, ready to be written as PNG.
// (1) The buffers a file's header asks for (the canvas and the PNG image made
//     from it, and for bitmaps whose pixels are widened their copy of the
//     file's pixels) are reckoned together against the conversion's cap
//     (kMaxPictureBytes unless given) before any is made; a file over it is
//     refused with its size named.
// (2) Bitmaps are read by the engine's own loader (DibSurface::LoadBmp), so
//     that the tool and the engine always agree on them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "graphics/DibSurface.h"
#include "graphics/GWorldSurface.h"
#include "host/raster/PixelBuffer.h"

class PictureConversion {
public:
    static constexpr uint64_t kMaxPictureBytes = uint64_t{1} << 30;

    explicit PictureConversion(uint64_t maxBytes = kMaxPictureBytes) : fMaxBytes(maxBytes) {}

    // Draws the file's bytes; why not, in one line, when they are refused.
    std::optional<std::string> Read(std::span<const uint8_t> bytes);
    // The picture drawn by the last Read that succeeded; null before.
    const kestro::host::PixelBuffer* Canvas() const { return fCanvas; }

private:
    std::optional<std::string> ReadBitmap(std::span<const uint8_t> bytes);
    std::optional<std::string> ReadPicture(std::span<const uint8_t> bytes);
    // Why width x height pixels whose canvas takes canvasBytes, besides
    // otherBytes, cannot be drawn and written; nothing when they can.
    std::optional<std::string> OverBudget(const char* what, int64_t width, int64_t height, uint64_t canvasBytes,
                                          uint64_t otherBytes = 0) const;

    uint64_t fMaxBytes;

    DibSurface fBitmap;
    GWorldSurface fWorld;
    const kestro::host::PixelBuffer* fCanvas = nullptr;
};
