// The paths, checks and writing of saved-game files.
#include "game/SavedGameFiles.h"

#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content/GameDatabase.h"
#include "content/KVGameState.h"
#include "core/Path.h"
#include "host/FileSystem.h"
#include "host/Host.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/FileStream.h"
#include "platform/FileAccess.h"
#include "runtime/WorldStart.h"

namespace {

// Beside a saved game while the new one is copied into place.
constexpr std::string_view kSaveCopySuffix = ".saving";

// Whether the name is one a save's copy takes: "NAME.k.saving", or that
// with ".N" after it for N of 1 to 7, with the case a save gives it.
bool IsSaveCopyName(std::string_view name) {
    const std::string stem = std::string(kSavedGameExtension) + std::string(kSaveCopySuffix);
    size_t at = name.rfind(stem);
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view rest = name.substr(at + stem.size());
    return rest.empty() || (rest.size() == 2 && rest[0] == '.' && rest[1] >= '1' && rest[1] <= '7');
}

size_t LastComponentStart(std::string_view name) {
    const size_t separator = name.find_last_of("\\/:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// Opens the file named path into database's saved-state store for reading
// only; false, the store closed, when it is no database the store reads.
bool OpenForReading(GameDatabase& database, std::string_view path) {
    if (path.empty() || path.size() > DatabaseFile::kMaxFileName) return false;
    // Only a file with a whole header is opened: a folder of that name, or a
    // file too short for a header (which a store would take as a fresh
    // database), is no saved game.
    const std::optional<kestro::host::DirectoryEntry> entry = DatabaseFileSystem().Stat(path);
    if (!entry.has_value() || entry->isDirectory || entry->size < CNeoObjectStore::kHeaderLength) return false;
    database.SetStatePath(Path(String(std::string(path).c_str())));
    return GameDatabase::OpenStore(database.StateStore(), GameDatabase::kModeRead);
}

// Whether the title open as the current game database holds the place the
// saved game in database resumes at; true while no title is open to judge by.
bool TitleHoldsPlaceOf(GameDatabase& database) {
    GameDatabase* const title = CurrentGameDatabase();
    if (title == nullptr || title == &database || !title->IsContentOpen()) return true;
    ObjectSelection states = SelectClass(KVGameState::kClassId, &database);
    const ObjectRef<KVGameState> state(dynamic_cast<KVGameState*>(states.NextObject()), kAdoptRef);
    return state == nullptr || TitleHoldsSavedPlace(*state.Get());
}

}  // namespace

std::string_view SavedGameNameExtension(std::string_view name) {
    const std::string_view last = name.substr(LastComponentStart(name));
    const size_t period = last.rfind('.');
    return period == std::string_view::npos ? std::string_view() : last.substr(period);
}

std::string WithSavedGameExtension(std::string_view name) {
    std::string path(name);
    if (SavedGameNameExtension(name) != kSavedGameExtension) path.append(kSavedGameExtension);
    return path;
}

std::string ReplacingSavedGameExtension(std::string_view name) {
    const std::string_view extension = SavedGameNameExtension(name);
    std::string path(name.substr(0, name.size() - extension.size()));
    path.append(kSavedGameExtension);
    return path;
}

std::string UserDataFolder() { return std::string(1, kestro::host::kUserDataDrive) + ":\\"; }

std::string InUserDataFolder(std::string_view fileName) { return UserDataFolder() + std::string(fileName); }

std::string SlotSavedGamePath(std::string_view slotName) {
    if (slotName.empty() || slotName.find_first_of("\\/:") != std::string_view::npos) return std::string();
    return InUserDataFolder(WithSavedGameExtension(slotName));
}

bool CheckDatabaseFile(std::string_view path, uint32_t format) {
    GameDatabase database;
    if (!OpenForReading(database, path)) return false;
    const uint32_t stored = database.StateStore().fFormatVersion;
    database.CloseSavedStateStore();
    return format != 0 ? stored == format : DatabaseCheck::KnownFormat(stored);
}

bool SavedGameHoldsTogether(std::string_view path, std::string* why) {
    const std::vector<std::string> violations = DatabaseCheck::CheckNamedFile(DatabaseFileSystem(), path);
    if (violations.empty()) return true;
    if (why != nullptr) *why = violations.front();
    return false;
}

SavedGameCheck CheckSavedGameFile(std::string_view path, std::string* why) {
    GameDatabase database;
    if (!OpenForReading(database, path)) return SavedGameCheck::kNotSavedGame;
    SavedGameCheck result = SavedGameCheck::kNotSavedGame;
    if (database.StateStore().fFormatVersion != kSavedGameFormat) {
        // Not a saved game at all.
    } else if (!SavedGameHoldsTogether(path, why)) {
        result = SavedGameCheck::kDamaged;
    } else {
        bool current = false;
        bool placeHeld = true;
        const int32_t failed = CNeoFailure::Try([&] {
            current = SavedGameIsCurrent(database);
            placeHeld = current && TitleHoldsPlaceOf(database);
        });
        result = failed == 0 && current ? SavedGameCheck::kPlayable : SavedGameCheck::kTooOld;
        if (result == SavedGameCheck::kPlayable && !placeHeld) {
            result = SavedGameCheck::kDamaged;
            if (why != nullptr) *why = "its game state names a place the title does not hold";
        }
    }
    database.CloseSavedStateStore();
    return result;
}

bool WriteSavedGame(GameDatabase& database, std::string_view workingCopy, std::string_view target) {
    const Path working(String(std::string(workingCopy).c_str()));
    if (CNeoFailure::Try([&] { database.StateStore().SaveToPath(working); }) != 0) return false;
    return ReplaceWithCopy(DatabaseFileSystem(), workingCopy, target, kSaveCopySuffix);
}

void RemoveLeftoverSaveCopies() {
    kestro::host::FileSystem& files = DatabaseFileSystem();
    const std::string pattern = "*" + std::string(kSavedGameExtension) + std::string(kSaveCopySuffix) + "*";
    for (const kestro::host::DirectoryEntry& entry : files.List(UserDataFolder(), pattern)) {
        if (entry.isDirectory || !IsSaveCopyName(entry.name)) continue;
        // Delete takes the entry itself away: a link goes, what it leads to stays.
        files.Delete(InUserDataFolder(entry.name));
    }
}

bool SavedGameIsWritable(std::string_view path) {
    const std::optional<kestro::host::DirectoryEntry> entry = DatabaseFileSystem().Stat(path);
    return !entry.has_value() || (!entry->isDirectory && !entry->isReadOnly);
}
