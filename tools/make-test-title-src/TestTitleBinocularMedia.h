#pragma once

// The test title's binoculars picture and the pictures of its view with a
// close-up twin. The binoculars' picture is smaller than the view band and of
// a size whose scaled widths come out both odd and even; the twins are view
// pictures, four stripes each, in colours of their own.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/make-test-title-src/TestTitlePictures.h"

inline constexpr const char* kBinocularsPictureName = "binoculars.pic";
inline constexpr int32_t kBinocularsPictureWidth = 250;
inline constexpr int32_t kBinocularsPictureHeight = 150;
// Left lens, right lens.
inline constexpr std::array<kestro::host::Quad, 2> kBinocularsStripes{kestro::host::MakeQuad(90, 160, 230),
                                                                      kestro::host::MakeQuad(230, 120, 60)};

// The far view first, then its close-up.
inline constexpr std::array<ViewPicture, 2> kTwinViewPictures{{
    {"gallery-far.pic",
     {kestro::host::MakeQuad(10, 90, 60), kestro::host::MakeQuad(90, 60, 10), kestro::host::MakeQuad(60, 10, 90),
      kestro::host::MakeQuad(160, 160, 10)}},
    {"gallery-near.pic",
     {kestro::host::MakeQuad(10, 160, 160), kestro::host::MakeQuad(160, 10, 160), kestro::host::MakeQuad(180, 90, 40),
      kestro::host::MakeQuad(40, 90, 180)}},
}};

// Writes the binoculars' picture and the twins' pictures into the folder,
// replacing them; false with message set when one cannot be written.
bool WriteBinocularMedia(const std::filesystem::path& folder, std::string& message);
