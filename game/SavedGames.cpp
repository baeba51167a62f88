// Saving the running game and starting the load of a saved one.
#include "game/SavedGames.h"

#include <cstdio>
#include <optional>
#include <string>

#include "content/GameDatabase.h"
#include "content/PhotoPictures.h"
#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "core/WaitCursorScope.h"
#include "game/SavedGameFiles.h"
#include "host/FileSystem.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/FileStream.h"
#include "platform/Cursor.h"
#include "runtime/GameControl.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/MessageNumbers.h"

namespace {

// The last failure of the object store, for the log.
std::string LastFailureText() {
    const char* const message = CNeoFailure::LastMessage();
    if (message != nullptr && *message != '\0') return message;
    return "failure code " + std::to_string(CNeoFailure::LastCode());
}

// Writes the running game into path; false when there is no game to write or
// a step fails. The thumbnails read stored photos: a read that fails there
// fails the save like any other step.
bool WriteRunningGame(const std::string& path) {
    GameDatabase* const database = CurrentGameDatabase();
    if (database == nullptr || !database->IsStateOpen()) return false;
    bool written = false;
    const int32_t failed = CNeoFailure::Try([&] {
        if (PhotoImaging* const imaging = CurrentRuntimeContext().fPhotoImaging) {
            MakeMissingPhotoImages(*database, *imaging);
        }
        written = WriteSavedGame(*database, InUserDataFolder(kWorkingCopyName), path);
    });
    if (failed != 0) std::fprintf(stderr, "kestro: the save to %s failed: %s\n", path.c_str(), LastFailureText().c_str());
    return failed == 0 && written;
}

// The wait cursor, shown for the length of a save and ended with it: the
// pointer shown before comes back, hidden again when a drawn pointer stood
// in its place. The pointer update that follows a save cannot be left to end
// it, as the object it finds may have no pointer of its own to show.
class SaveCursor {
public:
    SaveCursor() { ShowMouseCursor(true); }
    ~SaveCursor() { ShowMouseCursor(fWasShown); }
    SaveCursor(const SaveCursor&) = delete;
    SaveCursor& operator=(const SaveCursor&) = delete;

private:
    const bool fWasShown = CursorShown();
    const WaitCursorScope fWait;
};

}  // namespace

void TellSaveFailed(const char* step) {
    std::fprintf(stderr, "kestro: %s: %s\n", step, LastFailureText().c_str());
    TellPlayer(kCannotSaveMessage);
}

std::string StandardText(const String& text) {
    return text.Text() != nullptr ? std::string(text.Text()) : std::string();
}

void TellPlayer(uint32_t message) {
    if (GameSession* const session = CurrentGameSession()) session->Tell(message);
}

bool SaveGameToFile(const String& name, EventQueue& queue) {
    RuntimeContext& context = CurrentRuntimeContext();
    if (context.fPreferences != nullptr) context.fPreferences->SavePreferences();
    const SaveCursor busy;
    bool saved = false;
    const std::string given = StandardText(name);
    if (!given.empty()) {
        const std::string path = ReplacingSavedGameExtension(given);
        // An empty file left under the name given holds no game.
        if (path != given) {
            kestro::host::FileSystem& files = DatabaseFileSystem();
            const std::optional<kestro::host::DirectoryEntry> entry = files.Stat(given);
            if (entry.has_value() && !entry->isDirectory && entry->size == 0) files.Delete(given);
        }
        saved = SavedGameIsWritable(path) && WriteRunningGame(path);
        if (saved) {
            SetCurrentGamePath(Path(String(path.c_str())));
        } else {
            // A folder or a read-only file at the name takes no saved game,
            // whatever room the disk has.
            const std::optional<kestro::host::DirectoryEntry> standing = DatabaseFileSystem().Stat(path);
            if (standing.has_value() && standing->isDirectory) {
                TellPlayer(kSaveFolderInTheWayMessage);
            } else if (standing.has_value() && standing->isReadOnly) {
                TellPlayer(kReadOnlySaveMessage);
            } else {
                TellPlayer(kCannotSaveMessage);
            }
        }
    }
    // A pointer update without a target finds its object where the pointer
    // stands; in place of a point, this one carries the time of the save.
    queue.PostPointerUpdate(1, Point(static_cast<int32_t>(Milliseconds::Now().Value()), 0), nullptr);
    return saved;
}

LoadOutcome LoadGameFile(const Path& path, EventQueue& queue) {
    const std::string text = StandardText(path.Text());
    if (text.empty()) return LoadOutcome::kNoPath;
    std::string damage;
    switch (CheckSavedGameFile(text, &damage)) {
        case SavedGameCheck::kNotSavedGame:
            TellPlayer(kNotSavedGameMessage);
            return LoadOutcome::kNotSavedGame;
        case SavedGameCheck::kDamaged:
            std::fprintf(stderr, "kestro: the saved game %s is damaged: %s\n", text.c_str(), damage.c_str());
            TellPlayer(kNotSavedGameMessage);
            return LoadOutcome::kDamaged;
        case SavedGameCheck::kTooOld:
            TellPlayer(kOldSavedGameMessage);
            return LoadOutcome::kTooOld;
        case SavedGameCheck::kPlayable:
            break;
    }
    SetCurrentGameAndRequestLoad(path, queue);
    SetGameOpen(1);
    SetGameStarted(1);
    return LoadOutcome::kStarted;
}
