#pragma once

// The media of the test title's views. Still pictures: picture files (a
// 512-byte header, then QuickDraw picture data) of the view stage's 600 by
// 240, each four upright stripes of its own colours, so that a frame tells
// which picture, and which part of it, stands where. A movie of the same
// size: one second of the ffmpeg command's test pattern, made when the title
// is written. The navigation beep: a short tone, made the same way.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/raster/PixelBuffer.h"

struct ViewPicture {
    const char* fName;
    std::array<kestro::host::Quad, 4> fStripes;  // left to right
};

inline constexpr int32_t kViewPictureWidth = 600;
inline constexpr int32_t kViewPictureHeight = 240;
inline constexpr int32_t kViewPictureStripe = kViewPictureWidth / 4;

inline constexpr std::array<ViewPicture, 2> kViewPictures{{
    {"pier-north.pic",
     {kestro::host::MakeQuad(200, 40, 40), kestro::host::MakeQuad(40, 200, 40), kestro::host::MakeQuad(40, 40, 200),
      kestro::host::MakeQuad(200, 200, 40)}},
    {"lighthouse.pic",
     {kestro::host::MakeQuad(40, 200, 200), kestro::host::MakeQuad(200, 40, 200), kestro::host::MakeQuad(120, 120, 120),
      kestro::host::MakeQuad(250, 250, 250)}},
}};

// The picture file's bytes.
std::string ViewPictureFile(const ViewPicture& picture);
// A picture file of the picture data: the header that readers skip, then the data.
std::string PictureFile(std::span<const uint8_t> data);
// The bytes of a picture file of the size, upright stripes of equal width,
// left to right.
std::string StripedPictureFile(int32_t width, int32_t height, std::span<const kestro::host::Quad> stripes);
// Writes the bytes into the folder's file, replacing it; false with message
// set when it cannot be written.
bool WriteTitleFile(const std::filesystem::path& path, const std::string& bytes, std::string& message);
// Runs the ffmpeg command with the arguments that give its input and codec,
// writing path; false with message set (and no file left) when it fails.
bool WriteWithFfmpeg(const std::string& arguments, const std::filesystem::path& path, std::string& message);

// The ffmpeg arguments of a sine tone of the frequency (Hz) that runs the
// seconds, 16-bit samples at 11025 a second, written as WAV whatever the
// file's extension (sound assets are named .amv, which plays as audio).
std::string ToneArguments(int32_t frequency, const char* seconds);

// Writes every view picture into the folder, replacing it; false with message
// set when one cannot be written.
bool WriteViewPictures(const std::filesystem::path& folder, std::string& message);

// The view movie's file name, and how long it runs.
inline constexpr const char* kViewMovieName = "harbour-tide.mov";
inline constexpr int32_t kViewMovieMilliseconds = 1000;

// Writes the view movie into the folder with the ffmpeg command, replacing
// it; false with message set when the command fails.
bool WriteViewMovie(const std::filesystem::path& folder, std::string& message);

// The beacon's movie: one colour, smaller than the view band, so that the
// view's picture stays around it; it runs three seconds.
inline constexpr const char* kBeaconMovieName = "beacon.mov";
inline constexpr int32_t kBeaconMovieWidth = 320;
inline constexpr int32_t kBeaconMovieHeight = 240;
inline constexpr kestro::host::Quad kBeaconMovieColour = kestro::host::MakeQuad(32, 96, 192);

// Writes the beacon's movie into the folder with the ffmpeg command,
// replacing it; false with message set when the command fails.
bool WriteBeaconMovie(const std::filesystem::path& folder, std::string& message);

// The navigation beep's file name; the beep runs 150 ms.
inline constexpr const char* kNavBeepName = "nav-beep.amv";

// Writes the navigation beep into the folder with the ffmpeg command,
// replacing it; false with message set when the command fails.
bool WriteNavBeep(const std::filesystem::path& folder, std::string& message);
