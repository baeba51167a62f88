#pragma once

// The media of the test title's main menu, in the sizes of the menu's areas:
// a striped left picture and resume overlay, a still centre movie long enough
// for the intro and a title movie, each framed inside its edges, a
// button-column movie that draws the seven buttons and lights each one over
// its rollover segment, a background sound and the click sound.

#include <filesystem>
#include <string>

// Writes every menu file into the folder, replacing it; false with message set
// when one cannot be written.
bool WriteMenuMedia(const std::filesystem::path& folder, std::string& message);
