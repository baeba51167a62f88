#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/EnabledQuery.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/ReferenceMaintenance.h"
#include "host/FileSystem.h"
#include "objectdb/base/FailureFrame.h"
#include "program/ContentMaintenanceGuard.h"
#include "program/Entry.h"
#include "reports/ContentMaintenance.h"
#include "runtime/CursorObject.h"
#include "runtime/GameControl.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/RuntimeObjectTable.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using Steps = std::vector<std::string>;

// What shut-down undoes after a start-up that reached the managers but not
// the databases, and after one that opened them too.
const Steps kUndoBeforeDatabases{"RestoreFontSmoothing", "ShutDownScreens", "DeleteManagers",
                                 "DeleteTempGame",       "ReleaseStatics",  "ReleaseInstance"};
const Steps kUndoAll{"RestoreFontSmoothing", "ReleaseStoredObjects", "CloseDatabases", "ShutDownScreens",
                     "DeleteManagers",       "DeleteTempGame",       "ReleaseStatics", "ReleaseInstance"};

// Every file under the folder with its bytes.
std::map<fs::path, std::string> Contents(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder)] = ReadHostFile(entry.path());
    }
    return files;
}

class StartUpTest : public AppFixture {};

// A whole run: every step, the loop until the script ends, and every undo;
// the installed files keep their bytes, the template's copy is in the user's
// folder, the working copy is gone. Start-up ends on the main menu: no game
// starts, so the preferences go to the script once.
TEST_F(StartUpTest, RunsEveryStepAndUndoesThemAll) {
    Install();
    const auto installed = Contents(Installed());
    Start();
    std::ofstream(User() / "Temp.gam") << "left by a run that crashed";
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(fApplication->EndedAtStep(), "");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(fApplication->UndoneSteps(), kUndoAll);
    EXPECT_EQ(fPreferences.pushes, (std::vector<int32_t>{0}));
    EXPECT_EQ(fIntroPlays, 1);
    EXPECT_EQ(Contents(Installed()), installed);
    EXPECT_EQ(ReadHostFile(User() / "Kestro.gam"), ReadHostFile(Installed() / "Kestro.gam"));
    EXPECT_FALSE(fs::exists(User() / "Temp.gam"));
}

// A run killed during a commit leaves the working copy and its journal:
// start-up deletes both, so that the journal never waits beside the next copy.
TEST_F(StartUpTest, DeletesTheWorkingCopyWithItsJournal) {
    Install();
    Start();
    std::ofstream(User() / "Temp.gam") << "left by a run that was killed";
    std::ofstream(User() / "Temp.gam-journal") << "the journal of its last commit";
    ASSERT_TRUE(StartUntil("DeleteTempGame"));
    EXPECT_FALSE(fs::exists(User() / "Temp.gam"));
    EXPECT_FALSE(fs::exists(User() / "Temp.gam-journal"));
    Finish();
}

// The working copy this instance made goes at its shut-down, also when the
// run goes without the lock (a start whose first step takes none).
class WorkingCopyAtShutDown : public StartUpTest, public testing::WithParamInterface<bool> {};

TEST_P(WorkingCopyAtShutDown, IsDeletedWithOrWithoutTheLock) {
    const bool withLock = GetParam();
    Install();
    Start();
    if (!withLock) {
        ASSERT_TRUE(fApplication->ReplaceStartStep("FindRunningInstance",
                                                   [](Application&) { return Application::StepResult::kContinue; }));
    }
    ASSERT_TRUE(StartUntil("DeleteTempGame"));
    std::ofstream(User() / "Temp.gam") << "the game this run played";
    Finish();
    EXPECT_FALSE(fs::exists(User() / "Temp.gam"));
    const Steps undone = fApplication->UndoneSteps();
    EXPECT_NE(std::find(undone.begin(), undone.end(), "DeleteTempGame"), undone.end());
}

INSTANTIATE_TEST_SUITE_P(Lock, WorkingCopyAtShutDown, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Held" : "NotTaken");
                         });

// The last step attaches the main menu and files no game request: the game
// waits for the player's choice.
TEST_F(StartUpTest, StartUpEndsOnTheMainMenu) {
    Install();
    Start();
    ASSERT_TRUE(StartUntil("AttachMainMenu"));
    fApplication->ProcessEventQueue();
    RuntimeObject* const menu = fApplication->RuntimeObjects()->FirstOfKind25();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<MainMenuScreen*>(menu), nullptr);
    EXPECT_EQ(menu->GetState(), 1) << "the menu is on the screen";
    EXPECT_EQ(gPendingFlowRequest, nullptr);
    EXPECT_FALSE(IsGameOpen());
    Finish();
}

// What the intro's first step sees of the cursor objects.
struct CursorsSeen {
    bool looked = false;
    int32_t live = 0;
    bool standingHoldsItsPicture = false;
    int32_t pointerState = -1;  // the one without definition's
    bool queued = false;        // an event for a cursor object still waits
};

// Start-up's input turn brings the cursor objects to life before the intro:
// while the program's intro plays its first movie, the title's standing
// cursor (object 287, a picture) holds its picture, the one without
// definition is live and shows the system pointer, and no event of theirs
// waits in the queue. The hold table is cleared first: a hold on cursor
// activations left from before the start keeps nothing back.
TEST_F(StartUpTest, TheCursorObjectsAreLiveWhileTheIntroPlays) {
    Install({{"[KVCursor arrow]\n", "[KVCursor arrow]\nfID = 287\nfAssetListId = arrow-assets\n"},
             {"[KVAssetRefList pier-north-assets]",
              "[KVAssetRefList arrow-assets]\nfItems = lighthouse-picture\n\n"
              "[KVAssetRef intro-movie]\nfID = 56003\n"
              "fDescriptor = \"\\x0216harbour-tide.mov\\x010\\x010\\x0216harbour-tide.mov\\x010\\x010\"\n"
              "fTriggersAndLocales = 0x80000000\nfFlags = 1\n\n"
              "[KVAssetRefList pier-north-assets]"}});
    CursorsSeen seen;
    HeadlessRun run;
    run.reportBoxes = false;
    run.beforeStart = [&seen](Application& application, kestro::host::HeadlessHost& host) {
        application.Holds().BlockEvent(kActivationEvent, kCursorObjectKind);
        application.SetModalWait([&seen, &application, &host](uint32_t milliseconds) {
            if (!seen.looked) {
                seen.looked = true;
                for (RuntimeObject* const object : application.RuntimeObjects()->Snapshot(kCursorObjectKind)) {
                    ++seen.live;
                    auto* const cursor = dynamic_cast<CursorObject*>(object);
                    if (cursor == nullptr) continue;
                    if (object->GetObjectId() == 287) seen.standingHoldsItsPicture = cursor->Media() != nullptr;
                    if (object->GetDefinition() == nullptr) seen.pointerState = object->GetState();
                }
                EventQueue& queue = *application.RunQueue();
                for (uint32_t index = 0; index < queue.Count(); ++index) {
                    const ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
                    const RuntimeObject* const target = event != nullptr ? event->GetTarget() : nullptr;
                    seen.queued = seen.queued || (target != nullptr && target->GetKind() == kCursorObjectKind);
                }
                // A click ends the movie: the rest of the intro is not looked at.
                kestro::host::HostEvent press;
                press.type = kestro::host::HostEventType::MouseDown;
                press.button = kestro::host::MouseButton::Left;
                host.Script().Push(press);
            }
            host.Advance(milliseconds);
            return true;
        });
    };
    // Start-up runs with input to come; the loop ends once it is used up.
    run.beforeLoop = [](Application&, kestro::host::HeadlessHost&) { return true; };
    std::string error;
    ASSERT_EQ(RunHeadless(ProgramPaths(), run, &error), 0) << error;
    ASSERT_TRUE(seen.looked) << "the intro did not play";
    EXPECT_EQ(seen.live, 2);
    EXPECT_TRUE(seen.standingHoldsItsPicture);
    EXPECT_EQ(seen.pointerState, 1);
    EXPECT_FALSE(seen.queued);
}

// The id of the object of the class that the saved game's enable records
// switch off; 0 when none.
int32_t DisabledObject(GameDatabase& database, int32_t classId) {
    ObjectSelection records = SelectClass(KVEnabled::kClassId, &database);
    for (CNeoPersist* next = records.NextObject(); next != nullptr; next = records.NextObject()) {
        ObjectRef<CNeoPersist> held(next, kAdoptRef);
        const auto* record = dynamic_cast<const KVEnabled*>(next);
        if (record != nullptr && record->GetTargetClass() == classId && !record->IsEnabled()) {
            return record->GetTargetId();
        }
    }
    return 0;
}

// Once started, the saved game's enable records answer for the content: the
// title's switched-off conversation is off. Shut-down lets the table go
// before the saved game closes, and every object counts as enabled again.
TEST_F(StartUpTest, TheEnabledTableAnswersWhileTheGameIsOpen) {
    Install();
    Start();
    ASSERT_TRUE(StartUntil("PlayIntro"));
    ASSERT_NE(fApplication->EnabledTable(), nullptr);
    EXPECT_TRUE(fApplication->EnabledTable()->IsLoaded());
    const int32_t off = DisabledObject(*fApplication->Database(), KVConversation::kClassId);
    ASSERT_NE(off, 0);
    EXPECT_EQ(&CurrentEnabledStates(), fApplication->EnabledTable());
    EXPECT_FALSE(CurrentEnabledStates().IsEnabled(KVConversation::kClassId, off));
    Finish();
    EXPECT_EQ(fApplication->EnabledTable(), nullptr);
    EXPECT_TRUE(CurrentEnabledStates().IsEnabled(KVConversation::kClassId, off));
}

// The program's reference maintenance is the content's while the game
// database is open, and the one before it comes back once the stores close,
// also after a start-up that opened the content but not the saved game.
TEST_F(StartUpTest, ReferenceMaintenanceIsOursWhileTheDatabaseIsOpen) {
    Install();
    ReferenceMaintenance* const before = &CurrentReferenceMaintenance();
    Start();
    UseContentMaintenance(*fApplication);
    ASSERT_TRUE(StartUntil("OpenDatabases"));
    EXPECT_NE(dynamic_cast<ContentMaintenance*>(&CurrentReferenceMaintenance()), nullptr);
    Finish();
    EXPECT_EQ(&CurrentReferenceMaintenance(), before);

    fs::remove(Installed() / "Kestro.gam");
    Start();
    UseContentMaintenance(*fApplication);
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_EQ(&CurrentReferenceMaintenance(), before);
}

struct FailureCase {
    const char* name;
    std::function<void(const fs::path&)> before;  // on the install folder, before Start
    std::function<void(kestro::host::HeadlessHost&)> machine;
    AppFixture::Edits edits;
    const char* message;  // nullptr: none
    int exitCode;
    const char* endedAt;
    Steps undone;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class StartUpFailure : public StartUpTest, public testing::WithParamInterface<FailureCase> {};

// Each failure shows its one message, ends at its step with its exit code
// and undoes exactly what start-up reached.
TEST_P(StartUpFailure, EndsWithItsMessageAndUndoesWhatWasReached) {
    const FailureCase& c = GetParam();
    Install(c.edits);
    if (c.before) c.before(Installed());
    Start();
    if (c.machine) c.machine(*fHost);
    EXPECT_EQ(RunProgram(), c.exitCode);
    EXPECT_EQ(fApplication->EndedAtStep(), c.endedAt);
    EXPECT_EQ(Messages(), c.message == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(fApplication->UndoneSteps(), c.undone);
    // The game's message box gave the application's cursor the game's
    // pointer back; start-up itself sets it only later.
    EXPECT_EQ(fApplication->Cursor()->Handle(), c.message == nullptr ? 0 : kGamePointer);
}

// A file of the install folder removed.
std::function<void(const fs::path&)> Without(const char* name) {
    return [name](const fs::path& installed) { fs::remove(installed / name); };
}

// A file of the install folder cut to the length.
std::function<void(const fs::path&)> CutTo(const char* name, uintmax_t length) {
    return [name, length](const fs::path& installed) { fs::resize_file(installed / name, length); };
}

// The content file replaced by a database file that holds no title.
void ForeignContent(const fs::path& installed) {
    fs::copy_file(installed / "Kestro.gam", installed / "Kestro.hdb", fs::copy_options::overwrite_existing);
}

constexpr const char* kDamagedContent =
    "The file Kestro.hdb could not be opened: it is missing or damaged. Please reinstall Kestro.";
constexpr const char* kDamagedNewGame =
    "The file Kestro.gam could not be opened: it is missing or damaged. Please reinstall Kestro.";

const kestro::host::SystemVersion kWin32s{kestro::host::SystemPlatform::Win32s, 3, 10};

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailure,
    testing::Values(
        FailureCase{"NoStringLibrary", Without("KestroE.dll"), nullptr, {},
                    "Error opening required file KestroE.dll. Please reinstall Kestro.", 1, "OpenStringLibrary",
                    kUndoBeforeDatabases},
        FailureCase{"NoTextLibrary", Without("KestroT.dll"), nullptr, {},
                    "The file KestroT.dll could not be opened: it is missing or damaged. Please reinstall Kestro.", 1, "OpenTextLibrary",
                    kUndoBeforeDatabases},
        FailureCase{"NoMovies", nullptr, [](kestro::host::HeadlessHost&) { UseMediaService(nullptr); }, {},
                    "The movie player could not be started. Please reinstall Kestro.", 1, "StartQuickTime",
                    kUndoBeforeDatabases},
        FailureCase{"NoContent", Without("Kestro.hdb"), nullptr, {},
                    "The file Kestro.hdb could not be opened: it is missing or damaged. Please reinstall Kestro.", 1, "OpenDatabases",
                    kUndoAll},
        FailureCase{"NoNewGame", Without("Kestro.gam"), nullptr, {},
                    "The file Kestro.gam could not be opened: it is missing or damaged. Please reinstall Kestro.", 1, "OpenDatabases",
                    kUndoAll},
        FailureCase{"EmptyContent", CutTo("Kestro.hdb", 0), nullptr, {}, kDamagedContent, 1, "OpenDatabases", kUndoAll},
        FailureCase{"ForeignContent", ForeignContent, nullptr, {}, kDamagedContent, 1, "OpenDatabases", kUndoAll},
        FailureCase{"EmptyNewGame", CutTo("Kestro.gam", 0), nullptr, {}, kDamagedNewGame, 1, "OpenDatabases",
                    kUndoAll},
        FailureCase{"NewGameCutShort", CutTo("Kestro.gam", 4000), nullptr, {}, kDamagedNewGame, 1, "OpenDatabases",
                    kUndoAll},
        FailureCase{"TitleVersion8", nullptr, nullptr, {{"fRevision = 9", "fRevision = 8"}},
                    "The game files are out of date. Please reinstall Kestro.", 1, "OpenDatabases", kUndoAll},
        FailureCase{"SaveVersion8", nullptr, nullptr, {{"fName = SaveVersion\nfType = 1\nfValue = 9", "fName = SaveVersion\nfType = 1\nfValue = 8"}},
                    "The game files are out of date. Please reinstall Kestro.", 1, "OpenDatabases", kUndoAll},
        FailureCase{"NoSaveVersion", nullptr, nullptr, {{"fID = 5334\n", "fID = 5335\n"}},
                    "The game files are out of date. Please reinstall Kestro.", 1, "OpenDatabases", kUndoAll},
        FailureCase{"Win32s", nullptr, [](kestro::host::HeadlessHost& h) { h.TestMachine().SetVersion(kWin32s); }, {},
                    "Kestro does not run on this version of the system.", 1, "CheckSystem", kUndoAll},
        FailureCase{"EightBitScreen", nullptr,
                    [](kestro::host::HeadlessHost& h) { h.TestMachine().SetScreen(640, 480, 8); }, {},
                    "Kestro needs a display of 16, 24 or 32 bits per pixel. Please change the colour depth of your "
                    "display and start Kestro again.",
                    1, "SetUpDisplayMode", kUndoAll},
        FailureCase{"NarrowAndLowScreen", nullptr,
                    [](kestro::host::HeadlessHost& h) { h.TestMachine().SetScreen(600, 400, 16); }, {},
                    "Kestro needs a display of at least 640 by 480 pixels. Please change the size of your display "
                    "and start Kestro again.",
                    1, "SetUpDisplayMode", kUndoAll}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A step after the databases opened that meets bytes it can't read ends
// start-up there with the message that names the content file, and shut-down
// still undoes everything.
TEST_F(StartUpTest, ADatabaseFailureInAStepEndsStartUpWithItsMessage) {
    Install();
    Start();
    ASSERT_TRUE(fApplication->ReplaceStartStep("ChooseLanguage", [](Application&) -> Application::StepResult {
        CNeoFailure::FailBadData();
    }));
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_EQ(fApplication->EndedAtStep(), "ChooseLanguage");
    EXPECT_EQ(Messages(), std::vector<std::string>{kDamagedContent});
    EXPECT_EQ(fApplication->UndoneSteps(), kUndoAll);
}

// A content file cut short fails wherever start-up first reads past its
// end (opening it, or a later step that reads the content): always with the
// one message that names it, a failed exit and everything undone.
class StartUpOnCutContent : public StartUpTest, public testing::WithParamInterface<int> {};

TEST_P(StartUpOnCutContent, EndsWithTheDamagedFileMessage) {
    Install();
    const fs::path content = Installed() / "Kestro.hdb";
    fs::resize_file(content, fs::file_size(content) * GetParam() / 8);
    Start();
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{kDamagedContent});
    EXPECT_EQ(fApplication->UndoneSteps(), kUndoAll);
}

INSTANTIATE_TEST_SUITE_P(EighthsOfTheFile, StartUpOnCutContent, testing::Values(1, 2, 3, 4, 5, 6));

// A second instance finds the first one's lock: it says so, fails and
// leaves the first one's working copy alone.
TEST_F(StartUpTest, ASecondInstanceLeavesTheFirstAlone) {
    Install();
    Start();
    std::ofstream(User() / "Temp.gam") << "the running game";
    std::unique_ptr<kestro::host::File> first =
        fHost->GetFiles().Open("U:\\Kestro.lock", kestro::host::FileMode::OpenAlways);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Lock(kestro::host::FileLock::Exclusive), kestro::host::FileError::None);
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_EQ(fApplication->EndedAtStep(), "FindRunningInstance");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Kestro is already running."});
    EXPECT_TRUE(fApplication->UndoneSteps().empty());
    EXPECT_EQ(ReadHostFile(User() / "Temp.gam"), "the running game");
}

// A lock file that can't be had keeps the game from starting: without the
// lock a second game could delete or overwrite the working copy of one
// already running. The player is told which file and why, and nothing of the
// user's folder changes.
struct UnusableLock {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes the lock file's path unusable
    const char* reason;
};

void PrintTo(const UnusableLock& c, std::ostream* out) { *out << c.name; }

class StartUpWithUnusableLock : public StartUpTest, public testing::WithParamInterface<UnusableLock> {};

TEST_P(StartUpWithUnusableLock, EndsTellingWhyAndTouchesNoFile) {
    const UnusableLock& c = GetParam();
    Install();
    Start();
    std::ofstream(User() / "Temp.gam") << "the running game";
    c.make(User() / "Kestro.lock");
    const auto before = Contents(User());
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_EQ(fApplication->EndedAtStep(), "FindRunningInstance");
    EXPECT_TRUE(fApplication->UndoneSteps().empty());
    EXPECT_EQ(Contents(User()), before);
    EXPECT_TRUE(fs::exists(User() / "Kestro.lock"));
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find((User() / "Kestro.lock").string()), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpWithUnusableLock,
    testing::Values(UnusableLock{"ReadOnlyFile",
                                 [](const fs::path& lock) {
                                     std::ofstream(lock) << "";
                                     fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read);
                                 },
                                 "access denied"},
                    UnusableLock{"Folder", [](const fs::path& lock) { fs::create_directory(lock); }, "is a folder"}),
    [](const testing::TestParamInfo<UnusableLock>& info) { return std::string(info.param.name); });

// An intro the player aborts ends the program without a message, and not as
// a failure; a skipped intro is not played.
TEST_F(StartUpTest, TheIntroEndsOrIsSkipped) {
    Install();
    fIntroCompletes = false;
    Start();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(fApplication->EndedAtStep(), "PlayIntro");
    EXPECT_FALSE(fApplication->StartFailed());
    EXPECT_EQ(fIntroPlays, 1);

    fPreferences.skipIntro = true;
    Start();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(fApplication->EndedAtStep(), "");
    EXPECT_EQ(fIntroPlays, 1);
}

// The player closes the window during a step: while its box is up (the
// first run's question, the display question), the box takes it as its
// close; or while a step with no box runs. The program ends after that step,
// not as a failure, playing no intro and putting up no menu, with no message
// but the box that was closed.
struct CloseDuringStartUp {
    const char* name;
    const char* step;
    bool inABox;
};

class CloseDuringAStartUpStep : public StartUpTest, public testing::WithParamInterface<CloseDuringStartUp> {};

TEST_P(CloseDuringAStartUpStep, EndsStartUpAfterThatStep) {
    Install();
    Start();
    const CloseDuringStartUp c = GetParam();
    ASSERT_TRUE(fApplication->ReplaceStartStep(c.step, [this, c](Application&) {
        if (c.inABox) {
            fHost->Answers().CloseDuringNextBox();
            fHost->GetDialogs().ShowMessage("Game Configuration", "Which?", kestro::host::DialogButtons::YesNo,
                                            kestro::host::DialogIcon::Question);
        } else {
            kestro::host::HostEvent close;
            close.type = kestro::host::HostEventType::Close;
            fHost->Script().Push(close);
        }
        return Application::StepResult::kContinue;
    }));
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(fApplication->EndedAtStep(), c.step);
    EXPECT_FALSE(fApplication->StartFailed());
    EXPECT_EQ(Messages(), c.inABox ? std::vector<std::string>{"Which?"} : std::vector<std::string>{});
    EXPECT_EQ(fIntroPlays, 0);
    EXPECT_EQ(fApplication->UndoneSteps(), kUndoAll);
}

INSTANTIATE_TEST_SUITE_P(Steps, CloseDuringAStartUpStep,
                         testing::Values(CloseDuringStartUp{"FirstRunQuestion", "PushPreferencesToScript", true},
                                         CloseDuringStartUp{"DisplayQuestion", "SetUpDisplayMode", true},
                                         CloseDuringStartUp{"NoBox", "CheckSystem", false}),
                         [](const testing::TestParamInfo<CloseDuringStartUp>& info) {
                             return std::string(info.param.name);
                         });

// A replaced step runs in its place; shut-down still undoes what was reached.
TEST_F(StartUpTest, AReplacedStepRunsInItsPlace) {
    Install();
    Start();
    bool ran = false;
    ASSERT_TRUE(fApplication->ReplaceStartStep("CheckSystem", [&](Application&) {
        ran = true;
        return Application::StepResult::kFail;
    }));
    EXPECT_FALSE(fApplication->ReplaceStartStep("NoSuchStep", nullptr));
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(fApplication->EndedAtStep(), "CheckSystem");
    EXPECT_EQ(fApplication->UndoneSteps(), kUndoAll);
}

struct Threshold {
    const char* name;
    uint64_t memoryKB;
    uint64_t freeKB;
    const char* message;  // nullptr: the check passes
};

void PrintTo(const Threshold& c, std::ostream* out) { *out << c.name; }

class SystemThreshold : public StartUpTest, public testing::WithParamInterface<Threshold> {};

// Memory must be above 15,359 KB and the user's drive must have more than
// 374 KB free; the figures on each side of the edge.
TEST_P(SystemThreshold, PassesFromTheEdgeOn) {
    const Threshold& c = GetParam();
    Install();
    Start();
    kestro::host::MemoryStatus memory;
    memory.totalPhysical = c.memoryKB * 1024;
    memory.availablePhysical = memory.totalPhysical;
    fHost->TestMachine().SetMemory(memory);
    fHost->TestMachine().AddDrive("U:\\", kestro::host::DriveKind::Fixed, {c.freeKB * 1024, kPlentyBytes});
    EXPECT_EQ(StartUntil("CheckSystem"), c.message == nullptr);
    EXPECT_EQ(Messages(), c.message == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SystemThreshold,
    testing::Values(Threshold{"MemoryAtTheEdge", 15360, 375, nullptr},
                    Threshold{"MemoryBelow", 15359, 375, "Kestro needs at least 15 MB of memory to run."},
                    Threshold{"DiskAtTheEdge", 15360, 375, nullptr},
                    Threshold{"DiskBelow", 15360, 374,
                              "Kestro needs 375 KB of free disk space in U:\\. Please make room and start Kestro "
                              "again."}),
    [](const testing::TestParamInfo<Threshold>& info) { return std::string(info.param.name); });

struct DiscCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> discs;  // label, folder
    int32_t number;
    const char* discName;
    const char* root;
};

void PrintTo(const DiscCase& c, std::ostream* out) { *out << c.name; }

class DiscSearch : public StartUpTest, public testing::WithParamInterface<DiscCase> {};

// The search takes the lowest numbered game disc in a drive; with none,
// start-up goes on with no disc.
TEST_P(DiscSearch, FindsTheFirstGameDisc) {
    const DiscCase& c = GetParam();
    Install();
    Start(c.discs);
    ASSERT_TRUE(StartUntil("FindDisc"));
    const MediaSettings& settings = *fApplication->MediaSettings();
    EXPECT_EQ(settings.fDiscNumber, c.number);
    EXPECT_STREQ(settings.fDiscName.Text(), c.discName);
    EXPECT_STREQ(settings.fDiscRoot.Text(), c.root);
    Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DiscSearch,
    testing::Values(DiscCase{"None", {}, 0, "", ""},
                    DiscCase{"OnlyOthers", {{"MUSIC", "music"}, {"Kestro7", "seven"}}, 0, "", ""},
                    DiscCase{"Third", {{"MUSIC", "music"}, {"Kestro3", "three"}}, 3, "Kestro3", "E:\\"},
                    DiscCase{"LowestOfTwo", {{"Kestro5", "five"}, {"Kestro2", "two"}}, 2, "Kestro2", "E:\\"}),
    [](const testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

// The marker files tell how much of the media is installed; nav1 wins.
TEST_F(StartUpTest, MarkerFilesGiveTheLocationMode) {
    Install();
    const std::vector<std::pair<std::vector<const char*>, int32_t>> cases{
        {{}, 0}, {{"navm.nmv"}, 1}, {{"nav1.nmv"}, 2}, {{"NAVM.NMV", "Nav1.nmv"}, 2}};
    for (const auto& [markers, mode] : cases) {
        for (const char* name : {"navm.nmv", "nav1.nmv", "NAVM.NMV", "Nav1.nmv"}) fs::remove(Installed() / name);
        for (const char* name : markers) std::ofstream(Installed() / name) << "";
        Start();
        ASSERT_TRUE(StartUntil("DetectMediaLocation"));
        EXPECT_EQ(fApplication->MediaSettings()->fLocationMode, mode) << markers.size();
        EXPECT_EQ(fApplication->FirstRun(), 0);
        Finish();
    }
}

}  // namespace
