#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/MovieSource.h"

namespace kestro::host {

// The movie header's time scale and duration, read from the 'mvhd' atom inside
// the top-level 'moov' atom of QuickTime bytes; nothing for other bytes or a
// header that does not fit its atom.
struct MovieHeader {
    uint32_t timeScale = 0;
    uint64_t duration = 0;
};
std::optional<MovieHeader> ReadMovieHeader(std::span<const uint8_t> bytes);
std::optional<MovieHeader> ReadMovieHeader(const std::filesystem::path& path);

}  // namespace kestro::host
