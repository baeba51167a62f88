#pragma once

// The media of the panels the test title's gadgets lay over the view: the
// flashlight's beam picture, white with a pale rim, smaller than the view so
// that its scaled sizes can be told apart; and the key's picture in the
// inventory bar, brass with a dark bit, so that a click finds it.

#include <filesystem>
#include <string>

inline constexpr int32_t kFlashlightPictureWidth = 300;
inline constexpr int32_t kFlashlightPictureHeight = 200;
inline constexpr int32_t kKeyIconPictureWidth = 40;
inline constexpr int32_t kKeyIconPictureHeight = 40;
inline constexpr const char* kKeyIconPictureName = "key-icon.pic";

// Writes every panel file into the folder, replacing it; false with message
// set when one cannot be written.
bool WritePanelMedia(const std::filesystem::path& folder, std::string& message);
