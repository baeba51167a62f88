#pragma once

// The saved-game prompts behind Shift with Save or Load: Save asks for a
// saved game's name (one of those listed or a new one), Load for one of the
// saved games in the user's data folder. Each answers the full path of the
// chosen file, or an empty text when the player cancelled; saving and loading
// are the callers'.
// (1) A name given to a prompt is outside input: it is taken only as a plain
//     file name (no drive, no folder separator, no "." or ".." of its own, no
//     character that names refuse), so every answer lies directly in the
//     user's data folder.
// (2) Save allows a new name and confirms before it answers an existing file;
//     No goes back to the prompt.
// (3) Load answers only a file that is there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/String.h"

class EventQueue;

namespace kestro::host {
class FileSystem;
}  // namespace kestro::host

SafeString SaveGameFileDialog();
// A game that is open is left first (the player may save it), whatever the
// prompt answers then.
SafeString LoadGameFileDialog(EventQueue& queue);

// The saved-game extension as the prompts add it: without its leading '.'.
std::string DefaultSavedGameExtension(std::string_view extension);
// The file name a prompt's answer stands for: the plain name, with
// "." and extension added when it has no extension of its own; nullopt when
// it is no plain file name.
std::optional<std::string> SavedGameFileName(std::string_view answer, std::string_view extension);
// The saved games of folder (a Windows folder ending in '\'): the names of the
// files with the extension, sorted.
std::vector<std::string> ListSavedGames(const kestro::host::FileSystem& files, std::string_view folder,
                                        std::string_view extension);
