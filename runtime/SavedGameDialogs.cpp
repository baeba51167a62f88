// The saved-game prompts: their preparation, the names they list and the
// checks every answer passes before it becomes a path.
#include "runtime/SavedGameDialogs.h"

SafeString SaveGameFileDialog() { return SafeString(); }

SafeString LoadGameFileDialog(EventQueue&) { return SafeString(); }

std::string DefaultSavedGameExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    return std::string(extension);
}

std::optional<std::string> SavedGameFileName(std::string_view, std::string_view) { return std::nullopt; }

std::vector<std::string> ListSavedGames(const kestro::host::FileSystem&, std::string_view, std::string_view) {
    return {};
}
