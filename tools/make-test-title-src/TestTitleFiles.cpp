#include "tools/make-test-title-src/TestTitleFiles.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVGameState.h"
#include "core/Path.h"
#include "core/String.h"
#include "host/PathProblems.h"
#include "objectdb/base/FailureFrame.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleBinocularMedia.h"
#include "tools/make-test-title-src/TestTitleConversationMedia.h"
#include "tools/make-test-title-src/TestTitleMenuMedia.h"
#include "tools/make-test-title-src/TestTitlePanelMedia.h"
#include "tools/make-test-title-src/TestTitlePictures.h"
#include "tools/make-test-title-src/TestTitleRangeMedia.h"
#include "tools/make-test-title-src/TestTitleSaveScreenMedia.h"
#include "tools/make-test-title-src/TitleDescription.h"

namespace {

// A new database takes its id from the clock; the title's are fixed, so that
// the files come out the same on every run.
constexpr uint32_t kContentDatabaseId = 0x4B484442;  // "KHDB"
constexpr uint32_t kStateDatabaseId = 0x4B47414D;    // "KGAM"

// The folder, without either file: the game database makes both.
bool FreshFiles(const std::filesystem::path& folder, std::string& message) {
    if (const auto problem = kestro::host::OutputFolderProblem(folder)) {
        message = folder.string() + ": " + *problem;
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        message = folder.string() + ": " + error.message();
        return false;
    }
    for (const char* name : {kTestTitleContentFile, kTestTitleStateFile, kTestTitleSavedGameFile}) {
        std::filesystem::remove(folder / name, error);
        if (error) {
            message = "cannot replace " + (folder / name).string() + ": " + error.message();
            return false;
        }
    }
    return true;
}

// The saved game: the saved state as the game database wrote it.
bool WriteSavedGame(const std::filesystem::path& folder, std::string& message) {
    std::error_code error;
    std::filesystem::copy_file(folder / kTestTitleStateFile, folder / kTestTitleSavedGameFile,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) message = "cannot write " + (folder / kTestTitleSavedGameFile).string() + ": " + error.message();
    return !error;
}

// The new-game template: the saved game's state record without its place,
// so that a new game starts where the title's script puts it while the saved
// game comes back at its own place.
bool ClearTemplatePlace(const std::filesystem::path& folder, std::string& message) {
    const int32_t failed = CNeoFailure::Try([&] {
        const Path content(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str()));
        GameDatabase database(content);
        database.MakeCurrent();
        if (!database.OpenFiles(content)) return;
        ObjectSelection states = SelectClass(KVGameState::kClassId, &database);
        ObjectRef<KVGameState> state(dynamic_cast<KVGameState*>(states.NextObject()), kAdoptRef);
        if (!state.IsNull()) {
            state->SetNodeId(0);
            state->SetLocationId(0);
            state->SetViewPointId(0);
            state->SetViewId(0);
            database.CommitState();
        }
        state = ObjectRef<KVGameState>();
        database.Close();
    });
    if (failed != 0) {
        message = (folder / kTestTitleStateFile).string() + ": the new-game template could not be written: " +
                  DescribeFailure(failed);
    }
    return failed == 0;
}

// The description gives an action's record as the file holds it, each field
// high byte first; in memory an action keeps its record in machine order.
void RecordToMemoryOrder(CNeoPersist& object) {
    auto* action = dynamic_cast<KVAction*>(&object);
    if (action == nullptr || action->fRecord.GetSize() == 0) return;
    action->SwapRecordBytes();
    const auto* bytes = static_cast<const char*>(action->fRecord.GetDataPtr());
    const std::string record(bytes, action->fRecord.GetSize());
    action->fRecord.SetData(record.data(), static_cast<uint32_t>(record.size()));
    action->ApplyStateEvent(CNeoPersist::kEventModified);
}

// Every file of the earlier title that the new one does not hold yet: its
// media, as the database and saved games are already written.
bool CopyMedia(const std::filesystem::path& from, const std::filesystem::path& folder, std::string& message) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        if (!entry.is_regular_file(error) || std::filesystem::exists(folder / entry.path().filename())) continue;
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename(), error);
        if (error) break;
    }
    if (error) message = "cannot copy the media of " + from.string() + ": " + error.message();
    return !error;
}

// The title comes on no disc: the marker of a full installation tells the
// program to find every file in the title's folder and to ask for no disc.
bool WriteFullInstallMarker(const std::filesystem::path& folder, std::string& message) {
    return WriteTitleFile(folder / kFullInstallMarker, std::string(), message);
}

}  // namespace

int32_t WriteTestTitle(const TitlePlan& plan, const std::filesystem::path& folder, std::string& message,
                       const std::filesystem::path* mediaFrom) {
    if (!FreshFiles(folder, message)) return CNeoFailure::kBadData;
    HostDatabaseFolder mounted(folder);
    if (!mounted.Mounted()) {
        message = "cannot reach the folder " + folder.string();
        return CNeoFailure::kBadData;
    }
    bool written = false;
    const int32_t failed = CNeoFailure::Try([&] {
        const Path content(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str()));
        GameDatabase database(content);
        database.MakeCurrent();
        if (!database.OpenFiles(content)) {
            message = "cannot create " + (folder / kTestTitleContentFile).string() + " with its saved-state file";
            return;
        }
        for (auto [store, id] : {std::pair{&database.ContentStore(), kContentDatabaseId},
                                 std::pair{&database.StateStore(), kStateDatabaseId}}) {
            store->fDatabaseID = id;
            store->fHeaderChanged = 1;
        }
        std::vector<int32_t> ids;
        written = AddTitleObjects(
            plan, [&](int32_t classId) -> CNeoObjectStore& { return database.StoreForClass(classId); }, ids, message,
            RecordToMemoryOrder);
        if (written) database.Commit();
        database.Close();
    });
    if (failed != 0) {
        message = (folder / kTestTitleContentFile).string() + ": the title could not be written: " +
                  DescribeFailure(failed);
        return failed;
    }
    if (!written) return CNeoFailure::kBadData;
    if (!WriteSavedGame(folder, message) || !ClearTemplatePlace(folder, message)) return CNeoFailure::kBadData;
    const bool media = mediaFrom != nullptr
                           ? CopyMedia(*mediaFrom, folder, message)
                           : WriteViewPictures(folder, message) && WriteViewMovie(folder, message) &&
                                 WriteBeaconMovie(folder, message) && WriteNavBeep(folder, message) &&
                                 WriteMenuMedia(folder, message) && WritePanelMedia(folder, message) &&
                                 WriteBinocularMedia(folder, message) && WriteConversationMedia(folder, message) &&
                                 WriteSaveScreenMedia(folder, message) && WriteRangeMedia(folder, message);
    return media && WriteFullInstallMarker(folder, message) ? 0 : CNeoFailure::kBadData;
}

int32_t MakeTestTitle(const std::filesystem::path& description, const std::filesystem::path& folder,
                      std::string& message, const std::filesystem::path* mediaFrom) {
    TitleDescription described;
    TitlePlan plan;
    if (!ReadTitleDescription(description, described, message) || !PlanTitle(described, plan, message)) {
        return CNeoFailure::kBadData;
    }
    return WriteTestTitle(plan, folder, message, mediaFrom);
}
