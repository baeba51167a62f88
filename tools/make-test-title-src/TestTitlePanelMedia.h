#pragma once

// The media of the panels the test title's gadgets lay over the view: the
// flashlight's beam picture, white with a pale rim, smaller than the view so
// that its scaled sizes can be told apart.

#include <filesystem>
#include <string>

inline constexpr int32_t kFlashlightPictureWidth = 300;
inline constexpr int32_t kFlashlightPictureHeight = 200;

// Writes every panel file into the folder, replacing it; false with message
// set when one cannot be written.
bool WritePanelMedia(const std::filesystem::path& folder, std::string& message);
