#pragma once

// The media of the test title's range, where the gun is drawn: the range's
// view movie (one second of one colour, so that a frame tells the view from
// what lies over it) with its hotspot file, the gun's sight picture that its
// overlay loops at the view area's corner, and the tone of a shot, two
// seconds long so that it still plays a moment after the click.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/raster/PixelBuffer.h"

inline constexpr const char* kRangeMovieName = "range.mov";
inline constexpr const char* kRangeHotspotFileName = "range.HOT";
inline constexpr kestro::host::Quad kRangeColour = kestro::host::MakeQuad(48, 96, 144);
// The range's one hotspot: its number, and its rectangle in the movie.
inline constexpr int32_t kRangeHotspotNumber = 201;
inline constexpr int32_t kRangeHotspotLeft = 300;
inline constexpr int32_t kRangeHotspotTop = 100;
inline constexpr int32_t kRangeHotspotRight = 400;
inline constexpr int32_t kRangeHotspotBottom = 160;

inline constexpr const char* kGunSightName = "gun-sight.pic";
inline constexpr int32_t kGunSightWidth = 200;
inline constexpr int32_t kGunSightHeight = 60;
inline constexpr std::array<kestro::host::Quad, 4> kGunSightStripes{
    kestro::host::MakeQuad(20, 20, 20), kestro::host::MakeQuad(220, 180, 60), kestro::host::MakeQuad(220, 180, 60),
    kestro::host::MakeQuad(20, 20, 20)};
inline constexpr const char* kGunShotName = "gun-shot.amv";

// Writes the range's files into the folder, replacing them; false with
// message set when one cannot be written.
bool WriteRangeMedia(const std::filesystem::path& folder, std::string& message);
