#pragma once

// Pictures and movie frames of a test title drawn alone, to hold a frame's
// region against: a colour (without its top byte) at each point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/MovieSource.h"
#include "host/quickdraw/PictReader.h"
#include "host/raster/PixelBuffer.h"

namespace kestro::test {

using PictureAlone = std::function<uint32_t(int32_t x, int32_t y)>;

// A picture file of the title (a PICT with its 512-byte header) drawn alone.
inline PictureAlone PictFileAlone(const std::string& bytes, int32_t width, int32_t height)
{
    auto drawn = std::make_shared<kestro::host::PixelBuffer>();
    EXPECT_TRUE(drawn->Allocate(width, height, 17));
    const auto* const data = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_TRUE(kestro::host::DrawPict(kestro::host::PictFileData(std::span<const uint8_t>(data, bytes.size())),
                                       *drawn, drawn->Bounds()));
    return [drawn](int32_t x, int32_t y) { return drawn->GetColor(x, y) & 0xFFFFFF; };
}

// The frame a movie of the title shows at a time, drawn alone.
inline PictureAlone MovieFrameAlone(const std::filesystem::path& file, uint32_t milliseconds)
{
    auto drawn = std::make_shared<kestro::host::PixelBuffer>();
    std::string error;
    const auto movie = kestro::host::OpenMovieSource(file, &error);
    EXPECT_NE(movie, nullptr) << file << ": " << error;
    if (movie == nullptr || !drawn->Allocate(movie->Width(), movie->Height(), 17)) {
        return [](int32_t, int32_t) { return 0xFFFFFFFFu; };
    }
    EXPECT_TRUE(movie->FrameAt(int64_t{milliseconds} * movie->TimeScale() / 1000, *drawn)) << file;
    return [drawn](int32_t x, int32_t y) { return drawn->GetColor(x, y) & 0xFFFFFF; };
}

// Whether each colour byte of shown lies between those of a and b (one
// either side for rounding): an edge pixel of text in colour b drawn over a.
inline bool Between(uint32_t shown, uint32_t a, uint32_t b)
{
    for (const int shift : {0, 8, 16}) {
        const int32_t s = static_cast<int32_t>((shown >> shift) & 0xFF);
        const int32_t x = static_cast<int32_t>((a >> shift) & 0xFF);
        const int32_t y = static_cast<int32_t>((b >> shift) & 0xFF);
        if (s < std::min(x, y) - 1 || s > std::max(x, y) + 1) return false;
    }
    return true;
}

}  // namespace kestro::test
