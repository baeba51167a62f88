// The saved-game prompts: what they list and propose, and the checks every
// answer passes before it becomes a path in the user's data folder. The
// prompt is drawn in the game window (or answered by a backend that scripts
// it), so nothing is flipped to a system surface first.
#include "runtime/SavedGameDialogs.h"

#include "core/CoreEnvironment.h"
#include "core/MessageBox.h"
#include "core/Path.h"
#include "host/FileSystem.h"
#include "host/Host.h"
#include "host/MountedFileSystem.h"
#include "platform/ApplicationBase.h"
#include "platform/Cursor.h"
#include "runtime/GameControl.h"
#include "screens/SavedGamePromptBox.h"

namespace {

// The prompts list the files of the saved-game filter, "*.k" (the file system
// matches without regard to case, so "*.K" is the same pattern).
constexpr std::string_view kSavedGameFilterExtension = ".k";

// The longest file name a host folder holds.
constexpr size_t kLongestSavedGameName = 255;

struct SavedGamePlace {
    std::string folder;
    std::string extension;  // without its '.'
};

std::string TextOf(const String& text) { return text.Text() != nullptr ? std::string(text.Text()) : std::string(); }

SavedGamePlace CurrentSavedGamePlace() {
    SavedGamePlace place;
    place.folder = std::string(1, kestro::host::kUserDataDrive) + ":\\";
    const ApplicationBase* const application = GetApplication();
    place.extension = DefaultSavedGameExtension(application != nullptr ? TextOf(application->DocumentExtension())
                                                                       : std::string(kSavedGameFilterExtension));
    return place;
}

kestro::host::FilePrompt MakeSavedGamePrompt(const char* title, bool saving, const SavedGamePlace& place) {
    kestro::host::FilePrompt prompt;
    prompt.title = title;
    prompt.saving = saving;
    prompt.names = ListSavedGames(GetCoreEnvironment().Files(), place.folder, kSavedGameFilterExtension.substr(1));
    if (ApplicationBase* const application = GetApplication(); application != nullptr) {
        application->Cursor()->SetSystemCursor(0);
    }
    ShowMouseCursor(true);
    return prompt;
}

void TellAboutFileName(const std::string& name, const char* problem) {
    ShowAppMessageBox(String((name + "\n" + problem).c_str()), MB_OK | MB_ICONWARNING);
}

// Asks until the player cancels or gives an acceptable file: a plain name
// that is no folder and, for Load, one that is there; Save confirms a
// replacement. The answer is the file's full path, or empty.
SafeString AskSavedGameFile(kestro::host::FilePrompt prompt, const SavedGamePlace& place) {
    CoreEnvironment& environment = GetCoreEnvironment();
    for (;;) {
        kestro::host::Dialogs& dialogs = environment.Dialogs();
        const std::optional<std::string> answer =
            dialogs.AnswersFilePrompts() ? dialogs.AskFileName(prompt) : SavedGamePromptBox(prompt).Run();
        if (!answer.has_value() || answer->empty()) return SafeString();
        const std::optional<std::string> name = SavedGameFileName(*answer, place.extension);
        const std::string path = name.has_value() ? place.folder + *name : std::string();
        const std::optional<kestro::host::DirectoryEntry> entry =
            name.has_value() ? environment.Files().Stat(path) : std::nullopt;
        if (!name.has_value() || (entry.has_value() && entry->isDirectory)) {
            TellAboutFileName(*answer, "This is not a valid file name.");
            prompt.proposedName.clear();
            continue;
        }
        if (!prompt.saving && !entry.has_value()) {
            TellAboutFileName(*name, "The file was not found.");
            prompt.proposedName.clear();
            continue;
        }
        if (prompt.saving && entry.has_value() &&
            ShowAppMessageBox(String((*name + " already exists.\nDo you want to replace it?").c_str()),
                              MB_YESNO | MB_ICONWARNING) != IDYES) {
            prompt.proposedName = *name;
            continue;
        }
        return SafeString(path.c_str());
    }
}

}  // namespace

SafeString SaveGameFileDialog() {
    const SavedGamePlace place = CurrentSavedGamePlace();
    kestro::host::FilePrompt prompt = MakeSavedGamePrompt("Save", true, place);
    // Saving again proposes the game's own file; the new-game template's
    // copy is never proposed.
    GameSession* const session = CurrentGameSession();
    const Path& current = CurrentGamePath();
    if (!current.IsEmpty() && (session == nullptr || !SameFile(current, session->DefaultGamePath()))) {
        prompt.proposedName = TextOf(current.FileName());
    }
    return AskSavedGameFile(std::move(prompt), place);
}

SafeString LoadGameFileDialog(EventQueue& queue) {
    if (IsGameOpen()) LeaveGame(LeaveKind::kBeforeLoad, queue, true);
    const SavedGamePlace place = CurrentSavedGamePlace();
    return AskSavedGameFile(MakeSavedGamePrompt("Load", false, place), place);
}

std::string DefaultSavedGameExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    return std::string(extension);
}

std::optional<std::string> SavedGameFileName(std::string_view answer, std::string_view extension) {
    if (answer.find_first_of("\\/") != std::string_view::npos) return std::nullopt;
    std::string name = kestro::host::CleanWindowsName(answer);
    // A name the file system would change (trailing dots or spaces) is not
    // taken either: the file answered is the one the player named.
    if (name.empty() || name != answer) return std::nullopt;
    if (name.find('.') == std::string::npos && !extension.empty()) name.append(".").append(extension);
    if (name.size() > kLongestSavedGameName) return std::nullopt;
    return name;
}

std::vector<std::string> ListSavedGames(const kestro::host::FileSystem& files, std::string_view folder,
                                        std::string_view extension) {
    std::vector<std::string> names;
    for (const kestro::host::DirectoryEntry& entry : files.List(folder, "*." + std::string(extension))) {
        if (!entry.isDirectory) names.push_back(entry.name);
    }
    return names;
}
