// The game's files: the content file and the saved games the two stores of the
// game database open, and the version checks start-up makes on them.
// (1) The installed content file is opened for reading only, and the
//     installed new-game template is only ever copied.
// (2) Saved games, the template's copy and the working copy lie in the user's
//     data folder.
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content/EngineClasses.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTitle.h"
#include "content/KVVariable.h"
#include "core/MessageBox.h"
#include "host/FileSystem.h"
#include "host/Host.h"
#include "objectdb/base/FailureFrame.h"
#include "platform/FileAccess.h"
#include "screens/GameMessages.h"
#include "screens/MessageNumbers.h"

namespace {

constexpr const char* kContentFileName = "Kestro.hdb";
constexpr const char* kSavedGameFileName = "Kestro.gam";
constexpr const char* kTempGameFileName = "Temp.gam";
// Beside the working copy while a saved game is copied over it.
constexpr const char* kCopySuffix = ".copying";

// The lowest title version word and saved-game version that are too old.
constexpr uint16_t kOldTitleVersion = 8;
constexpr int32_t kOldSaveVersion = 8;
constexpr int32_t kSaveVersionVariable = 5334;

// Makes sure the game state has the record R, attaching a new one when not.
template <class R>
void EnsurePart(GameDatabase& database, KVGameState& state, ObjectRef<R> (KVGameState::*get)(GameDatabase*) const) {
    if ((state.*get)(&database) != nullptr) return;
    ObjectRef<R> record(new R(), kAdoptRef);
    AttachRecord(&database, record.Get(), &state);
}

}  // namespace

void Application::TempGamePath(Path& out) const { out = Path(UserFolder() + kTempGameFileName); }

void Application::GetSavedGamePath(Path& out) const { out = Path(UserFolder() + kSavedGameFileName); }

void Application::ContentPath(Path& out) const { out = Path(MakeBaseFolderPath() + kContentFileName); }

void Application::TemplateGamePath(Path& out) const { out = Path(MakeBaseFolderPath() + kSavedGameFileName); }

bool FileOpens(const Path& path, int32_t mode) {
    FileAccess file;
    if (!file.Open(path, mode)) return false;
    file.Close();
    return true;
}

namespace {

// A database file of no bytes opens as a new, empty store: it is damaged,
// not a file of some older version.
bool FileOpensWithBytes(const Path& path, int32_t mode) {
    FileAccess file;
    if (!file.Open(path, mode)) return false;
    const bool empty = file.Size() == 0;
    file.Close();
    return !empty;
}

bool HoldsTitle(GameDatabase& database) {
    ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
    ObjectRef<CNeoPersist> first(titles.NextObject(), kAdoptRef);
    return dynamic_cast<const KVTitle*>(first.Get()) != nullptr;
}

}  // namespace

bool TitleIsCurrent(GameDatabase& database) {
    ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
    ObjectRef<CNeoPersist> first(titles.NextObject(), kAdoptRef);
    const KVTitle* title = dynamic_cast<const KVTitle*>(first.Get());
    return title != nullptr && title->GetRevision() > kOldTitleVersion;
}

bool SavedGameIsCurrent(GameDatabase& database) {
    ObjectRef<KVVariable> version = FindContent<KVVariable>(kSaveVersionVariable, &database);
    return version != nullptr && version->GetInteger() > kOldSaveVersion;
}

bool Application::OpenDatabases() {
    fDatabasesOpening = true;
    if (!RegisterPersistentClasses()) return false;
    if (!OpenGameDatabase()) return false;
    // A new game starts from the installed template's copy, made afresh so
    // that the template itself is never opened for writing.
    Path saved;
    GetSavedGamePath(saved);
    Path installed;
    TemplateGamePath(installed);
    if (!FileOpensWithBytes(installed, FileAccess::kRead)) {
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, installed.FileName());
        return false;
    }
    kestro::host::FileError why = kestro::host::FileError::None;
    if (!CopyFile(saved, installed, &why)) {
        TellCopyFailed(installed, saved, why);
        return false;
    }
    if (!OpenSavedGame(saved)) return false;
    // A content file without a title is damaged or another program's; one
    // whose title or saved game is too old is out of date. Unreadable bytes
    // name the file they were read from.
    Path content;
    ContentPath(content);
    bool titled = false;
    bool titleCurrent = false;
    if (CNeoFailure::Try([&] {
            titled = HoldsTitle(*fDatabase);
            titleCurrent = titled && TitleIsCurrent(*fDatabase);
        }) != 0 ||
        !titled) {
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, content.FileName());
        return false;
    }
    bool saveCurrent = false;
    if (CNeoFailure::Try([&] { saveCurrent = SavedGameIsCurrent(*fDatabase); }) != 0) {
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, installed.FileName());
        return false;
    }
    if (titleCurrent && saveCurrent) {
        PersistentMemoryBudget = kOpenBudget;
        return true;
    }
    ShowNumberedMessage(Strings(), kOutOfDateMessage, MB_OK);
    return false;
}

bool Application::OpenGameDatabase() {
    Path path;
    ContentPath(path);
    fDatabase->SetContentPath(path);
    const String name = path.FileName();
    // The installed content is read only: an old format is brought up to
    // date in memory, never in the file.
    if (!FileOpensWithBytes(path, FileAccess::kRead) || !fDatabase->OpenContent(GameDatabase::kModeRead) ||
        !fDatabase->PrepareContentStore()) {
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, name);
        return false;
    }
    SetCurrentDatabase(*fDatabase);
    if (fContentGuardFactory) fContentGuard = fContentGuardFactory();
    return true;
}

bool Application::OpenSavedGame(const Path& path, const String& shownName) {
    fDatabase->SetStatePath(path);
    const String name = shownName.IsEmpty() ? path.FileName() : shownName;
    if (!FileOpensWithBytes(path, FileAccess::kReadWrite) || !fDatabase->OpenState(GameDatabase::kModeReadWrite) ||
        !fDatabase->PrepareSavedStateStore()) {
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, name);
        return false;
    }
    Path saved;
    GetSavedGamePath(saved);
    const int32_t failed = CNeoFailure::Try([&] {
        SetCurrentDatabase(*fDatabase);
        if (fEnabledTable != nullptr && !fEnabledTable->IsLoaded()) fEnabledTable->Load(fDatabase.get());
        if (Path::SameAs(path, saved)) return;
        GameDatabase& database = *fDatabase;
        ObjectSelection states = SelectClass(KVGameState::kClassId, &database);
        ObjectRef<KVGameState> state(dynamic_cast<KVGameState*>(states.NextObject()), kAdoptRef);
        if (state == nullptr) {
            state = ObjectRef<KVGameState>(new KVGameState(), kAdoptRef);
            AddGameState(&database, state.Get());
        }
        EnsurePart(database, *state.Get(), &KVGameState::GetConversationHistory);
        EnsurePart(database, *state.Get(), &KVGameState::GetPDANotes);
        EnsurePart(database, *state.Get(), &KVGameState::GetEmail);
        EnsurePart(database, *state.Get(), &KVGameState::GetEmailRead);
        EnsurePart(database, *state.Get(), &KVGameState::GetEmailPending);
        fGameStateHolder.SetDefinition(state.Get(), 0);
    });
    if (failed != 0) {
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, name);
        return false;
    }
    fDatabase->PurgeSavedState();
    return true;
}

bool Application::CopyToWorkingCopy(const Path& from, const Path& workingCopy, kestro::host::FileError* why) {
    return ReplaceWithCopy(fHost.GetFiles(), from.Text().Text(), workingCopy.Text().Text(), kCopySuffix, why);
}

void Application::TellCopyFailed(const Path& from, const Path& to, kestro::host::FileError why) {
    if (TellFolderInTheWay(to)) return;
    if (why == kestro::host::FileError::None) {
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, from.FileName());
        return;
    }
    const std::string folder = fHost.GetFiles().Resolve(UserFolder().Text(), true).string();
    ShowNumberedMessage(Strings(), kCannotCopyMessage, MB_OK, from.FileName(), String(folder.c_str()),
                        String(kestro::host::FileErrorText(why)));
}

bool Application::TellFolderInTheWay(const Path& file) {
    const kestro::host::FileSystem& files = fHost.GetFiles();
    const std::string path = file.Text().Text();
    if (!files.IsDirectory(path)) return false;
    // The data folder as the player finds it on their own disk.
    const std::string folder = files.Resolve(UserFolder().Text(), true).string();
    ShowNumberedMessage(Strings(), kFolderInTheWayMessage, MB_OK, file.FileName(), String(folder.c_str()));
    return true;
}

void Application::CloseDatabases() {
    if (fDatabase == nullptr) return;
    // The holder's game state belongs to the saved-state store, and so do the
    // variables the enabled table holds: both let go before that store closes.
    fGameStateHolder.Release();
    fDatabase->CloseContentStore();
    if (fEnabledTable != nullptr) fEnabledTable->Unload();
    fDatabase->CloseSavedStateStore();
    fContentGuard.reset();
}
