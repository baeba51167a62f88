// The game flow over idle turns on the test title: a request waits until the
// live objects of the waited-for kinds are ended through the queue, then a
// new game copies its saved game over "Temp.gam" and opens it; a quit ends
// the main menu and the cursor objects too and closes the window; a copy or
// open that fails starts nothing, shows message 15 and goes back to the main
// menu; a disc request acts on each answer of the disc prompt; and opening a
// game starts the captions' series again, armed only for a new game.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameFlow.h"
#include "content/GameDatabase.h"
#include "content/KVIcons.h"
#include "content/KVTitle.h"
#include "content/KVVariable.h"
#include "core/WaitCursorScope.h"
#include "host/FaultingFileSystem.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/file/Pager.h"
#include "platform/Window.h"
#include "runtime/ChapterProgress.h"
#include "runtime/GameControl.h"
#include "runtime/HintState.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RegisteredVariables.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LiveFakes.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using namespace runtime_fixtures;

class GameFlowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("PlayIntro"));
        fHost->Script().SetQuitWhenEmpty(false);
        GameFlowHooks hooks = FakeTitleAndMenuHooks(fTrace);
        hooks.fRequestDisc = [this](MediaSettings&, int32_t disc) {
            fPrompted.push_back(disc);
            return fDiscAnswer;
        };
        fApplication->SetGameFlowHooks(std::move(hooks));
    }
    void TearDown() override {
        SetInventoryShownValue(0);
        ClearDiscRequest();
        ClearFlowRequest();
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr && !fExited) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    FakeObject* Live(int32_t kind, int32_t id) { return MakeLiveFake(*fApplication, fTrace, kind, id); }
    bool IsLive(int32_t kind) { return !fApplication->RuntimeObjects()->KindList(kind)->IsEmpty(); }
    bool Destroyed(int32_t kind, int32_t id) const {
        return std::find(fTrace.begin(), fTrace.end(), Call{"destroyed", kind, id}) != fTrace.end();
    }
    // Idle turns until no request waits, at most limit of them; how many ran.
    int TurnsUntilServed(int limit) {
        int turns = 0;
        while (gPendingFlowRequest != nullptr && turns < limit) {
            fApplication->OnIdle();
            ++turns;
        }
        return turns;
    }
    Path UserPath(const char* name) const { return Path(Application::UserFolder() + name); }

    Trace fTrace;
    std::vector<int32_t> fPrompted;
    int32_t fDiscAnswer = kDiscPresent;
    // Set by a test that ran the exit itself.
    bool fExited = false;
};

// The variable every saved game holds, 9 in the test title's.
constexpr int32_t kSaveVersionVariable = 5334;

// A new game filed while a movie plays and a view is up: the first turn ends
// the player, the next the view, and only the turn after that, with every
// waited-for kind empty, copies the saved game over the working copy, opens
// it, ends the main menu and makes the title's object.
TEST_F(GameFlowTest, ANewGameWaitsForTheLiveObjectsThenOpensTheWorkingCopy) {
    Live(kAssetPlayerKind, 27);
    Live(kViewKind, 4);
    Live(kMainMenuKind, 25);
    const std::string installed = ReadHostFile(Installed() / "Kestro.gam");
    std::ofstream(User() / "Temp.gam") << "the game before";
    StartDefaultGame(*fApplication->RunQueue());

    fApplication->OnIdle();
    EXPECT_TRUE(Destroyed(kAssetPlayerKind, 27));
    EXPECT_TRUE(IsLive(kViewKind));
    ASSERT_NE(gPendingFlowRequest, nullptr);
    fApplication->OnIdle();
    EXPECT_TRUE(Destroyed(kViewKind, 4));
    EXPECT_TRUE(IsLive(kMainMenuKind)) << "a new game does not wait for the main menu";
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(ReadHostFile(User() / "Temp.gam"), "the game before");

    fApplication->OnIdle();
    EXPECT_EQ(gPendingFlowRequest, nullptr);
    EXPECT_TRUE(Destroyed(kMainMenuKind, 25));
    ASSERT_TRUE(IsLive(kTitleKind));
    EXPECT_NE(fApplication->RuntimeObjects()->FirstOfKind(kTitleKind)->GetObjectId(), 0);
    EXPECT_EQ(ReadHostFile(User() / "Temp.gam"), installed);
    EXPECT_EQ(ReadHostFile(User() / "Kestro.gam"), installed);
    EXPECT_EQ(ReadHostFile(Installed() / "Kestro.gam"), installed);
    EXPECT_FALSE(fs::exists(User() / "Temp.gam.copying"));
    EXPECT_TRUE(fApplication->Database()->IsStateOpen());
    Path state;
    fApplication->Database()->StatePath(state);
    EXPECT_TRUE(Path::SameAs(state, UserPath("Temp.gam")));
    EXPECT_EQ(fPreferences.pushes.back(), Preferences::kChanged);
    EXPECT_TRUE(Messages().empty());
}

// A saved game that cannot be copied starts nothing: the working copy keeps
// its bytes, no temporary is left, message 15 names the file, and the request
// becomes a return to the main menu, which the next turn carries out.
TEST_F(GameFlowTest, AFailedCopyStartsNothingAndGoesBackToTheMainMenu) {
    std::ofstream(User() / "Temp.gam") << "the game before";
    SetGameOpen(1);
    SetGameStarted(1);
    SetCurrentGameAndRequestLoad(UserPath("Gone.k"), *fApplication->RunQueue());
    fApplication->OnIdle();
    EXPECT_FALSE(IsLive(kTitleKind));
    EXPECT_EQ(ReadHostFile(User() / "Temp.gam"), "the game before");
    EXPECT_FALSE(fs::exists(User() / "Temp.gam.copying"));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("Gone.k could not be opened"), std::string::npos) << Messages()[0];
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(gPendingFlowRequest->Value(), GameRequest::kMainMenu);
    EXPECT_FALSE(IsGameStarted());
    EXPECT_EQ(TurnsUntilServed(5), 1);
    EXPECT_TRUE(IsLive(kMainMenuKind));
}

// A new game whose copy into the working copy fails on the data folder's
// side (a full disk, an I/O error at a write or at the sync) is told as a
// copy that failed and why, in one message: the template is neither missing
// nor damaged. The failing call is found among those a new game made.
struct CopyFault {
    const char* name;
    kestro::host::FaultingFileSystem::Fault fault;
    const char* call;
    const char* reason;
};

class GameFlowCopyFault : public GameFlowTest, public testing::WithParamInterface<CopyFault> {
protected:
    void TearDown() override {
        fHost->StandInFiles(nullptr);
        GameFlowTest::TearDown();
    }
    std::optional<kestro::host::FaultingFileSystem> fFiles;
};

TEST_P(GameFlowCopyFault, TellsThatTheCopyFailedAndWhy) {
    const CopyFault& c = GetParam();
    fFiles.emplace(fHost->MountedFiles(), kestro::host::kUserDataDrive);
    fHost->StandInFiles(&*fFiles);
    fFiles->Plan(kestro::host::FaultingFileSystem::Fault::None, 0);
    StartDefaultGame(*fApplication->RunQueue());
    TurnsUntilServed(10);
    ASSERT_TRUE(Messages().empty());
    const auto& calls = fFiles->Log();
    const auto at = std::find_if(calls.begin(), calls.end(), [&](const auto& call) { return call.what == c.call; });
    ASSERT_NE(at, calls.end()) << c.call;
    const auto nth = static_cast<uint64_t>(at - calls.begin()) + 1;

    fFiles->Plan(c.fault, nth);
    StartDefaultGame(*fApplication->RunQueue());
    TurnsUntilServed(10);
    EXPECT_TRUE(fFiles->Struck());
    ASSERT_EQ(Messages().size(), 1u);
    const std::string folder = fHost->MountedFiles().Resolve("U:\\", true).string();
    EXPECT_EQ(Messages()[0], "The file Kestro.gam could not be copied into " + folder + ": " + c.reason + ".");
    EXPECT_FALSE(fs::exists(User() / "Temp.gam.copying"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GameFlowCopyFault,
    testing::Values(CopyFault{"FullDisk", kestro::host::FaultingFileSystem::Fault::NoSpace, "Write", "disk full"},
                    CopyFault{"IoErrorAtAWrite", kestro::host::FaultingFileSystem::Fault::IoError, "Write",
                              "input/output error"},
                    CopyFault{"IoErrorAtTheSync", kestro::host::FaultingFileSystem::Fault::IoError, "Flush",
                              "input/output error"}),
    [](const testing::TestParamInfo<CopyFault>& info) { return std::string(info.param.name); });

// A saved game whose bytes are damaged opens nothing either: message 15
// names the saved game chosen (not the working copy made of it), and the
// player goes back to the main menu.
struct DamagedSave {
    const char* name;
    std::function<void(const fs::path& installed, const fs::path& save)> make;
};

void PrintTo(const DamagedSave& c, std::ostream* out) { *out << c.name; }

class GameFlowDamagedSave : public GameFlowTest, public testing::WithParamInterface<DamagedSave> {};

TEST_P(GameFlowDamagedSave, TellsTheSavedGameAndGoesBackToTheMainMenu) {
    GetParam().make(Installed(), User() / "Bad.k");
    SetGameOpen(1);
    SetGameStarted(1);
    SetCurrentGameAndRequestLoad(UserPath("Bad.k"), *fApplication->RunQueue());
    fApplication->OnIdle();
    EXPECT_FALSE(IsLive(kTitleKind));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("Bad.k could not be opened"), std::string::npos) << Messages()[0];
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(gPendingFlowRequest->Value(), GameRequest::kMainMenu);
    EXPECT_EQ(TurnsUntilServed(5), 1);
    EXPECT_TRUE(IsLive(kMainMenuKind));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameFlowDamagedSave,
    testing::Values(DamagedSave{"Empty", [](const fs::path&, const fs::path& save) { std::ofstream{save}; }},
                    DamagedSave{"CutShort",
                                [](const fs::path& installed, const fs::path& save) {
                                    fs::copy_file(installed / "Kestro.gam", save);
                                    fs::resize_file(save, fs::file_size(save) / 3);
                                }},
                    DamagedSave{"NotADatabase",
                                [](const fs::path&, const fs::path& save) {
                                    std::ofstream{save} << std::string(4096, 'x');
                                }}),
    [](const testing::TestParamInfo<DamagedSave>& info) { return std::string(info.param.name); });

// A quit waits for the main menu and the cursor objects as well, ends them
// after the others, and then closes the main window, which ends the loop.
TEST_F(GameFlowTest, AQuitEndsTheMainMenuAndCursorsThenClosesTheWindow) {
    Live(kViewKind, 4);
    Live(kMainMenuKind, 25);
    Live(kCursorObjectKind, 21);
    // The held icon and the hint glow do not outlive the game.
    ObjectRef<KVInventory> item = FindContent<KVInventory>(kInventoryResetItemId);
    ASSERT_FALSE(item.IsNull());
    SetHeldIcon(item.Get(), *fApplication->RunQueue());
    SetHintGlow(1);
    LeaveGame(LeaveKind::kQuit, *fApplication->RunQueue(), false);
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(TurnsUntilServed(10), 2);
    EXPECT_TRUE(Destroyed(kViewKind, 4));
    EXPECT_TRUE(Destroyed(kMainMenuKind, 25));
    EXPECT_TRUE(Destroyed(kCursorObjectKind, 21));
    const auto destroyedAt = [this](int32_t kind) {
        return std::find(fTrace.begin(), fTrace.end(), Call{"destroyed", kind, kind}) - fTrace.begin();
    };
    EXPECT_LT(destroyedAt(kViewKind), destroyedAt(kMainMenuKind));
    EXPECT_LT(destroyedAt(kMainMenuKind), destroyedAt(kCursorObjectKind));
    EXPECT_FALSE(IsLive(kMainMenuKind)) << "no second menu is made on the way out";
    EXPECT_EQ(GetHeldIcon(), nullptr);
    EXPECT_FALSE(HintGlowing());
    ASSERT_NE(fApplication->MainWindow(), nullptr);
    EXPECT_EQ(fApplication->MainWindow()->Handle(), 0);
    int code = -1;
    EXPECT_TRUE(fApplication->RunOnePass(&code));
    EXPECT_EQ(code, 0);
}

// A return to the main menu with one live makes no second one.
TEST_F(GameFlowTest, AMainMenuRequestWithAMenuLiveMakesNoOther) {
    Live(kMainMenuKind, 25);
    SetPendingRequestFromValue(*fApplication->RunQueue(), GameRequest::kMainMenu);
    EXPECT_EQ(TurnsUntilServed(5), 1);
    EXPECT_EQ(fApplication->RuntimeObjects()->KindList(kMainMenuKind)->Count(), 1u);
}

struct DiscCase {
    const char* name;
    int32_t answer;
    bool reloadSource;
    bool heldDelivered;
    int32_t requestCode;  // -1: none
    bool quitValuesStored;
};

class DiscChangeTest : public GameFlowTest, public testing::WithParamInterface<DiscCase> {};

// The prompt's answer decides: 2 gives the held events back to the queue; 3
// reloads the saved game or goes back to the main menu; 4 stores the quit
// values in the game-state holder and quits. The request goes in each case,
// ending the object made for its events unless they were delivered.
TEST_P(DiscChangeTest, ActsOnThePromptsAnswer) {
    const DiscCase& c = GetParam();
    FakeObject* const target = Live(kNavKind, 5);
    auto* const made = new FakeObject(fTrace, kViewKind, 6);
    fDiscAnswer = c.answer;
    SetInventoryShownValue(0);
    SetDiscRequest(3, c.reloadSource ? target : nullptr, {new CommandEvent(42, target), new ActivationEvent(made)}, 11,
                   12, 13, 14, {made});
    fApplication->OnIdle();
    EXPECT_EQ(fPrompted, std::vector<int32_t>{3});
    EXPECT_EQ(gPendingDiscRequest, nullptr);
    const bool delivered = std::find(fTrace.begin(), fTrace.end(), Call{"command 42", kNavKind, 5}) != fTrace.end();
    EXPECT_EQ(delivered, c.heldDelivered);
    const bool registered = std::find(fTrace.begin(), fTrace.end(), Call{"registered", kViewKind, 6}) != fTrace.end();
    EXPECT_EQ(registered, c.heldDelivered);
    EXPECT_EQ(Destroyed(kViewKind, 6), !c.heldDelivered) << "the request ends what it made and never delivered";
    EXPECT_EQ(InventoryShownValue(), c.answer == kDiscQuit ? 0 : 1) << "play goes on with the inventory shown";
    EXPECT_EQ(gPendingFlowRequest != nullptr ? gPendingFlowRequest->Value() : -1, c.requestCode);
    if (c.requestCode == GameRequest::kOpenSavedGame) {
        Path state;
        fApplication->Database()->StatePath(state);
        EXPECT_TRUE(Path::SameAs(Path(gPendingFlowRequest->Path()), state));
    }
    GameStateHolder& holder = *fApplication->GameStateHolder();
    EXPECT_EQ(holder.UsesRestorePlace(), c.quitValuesStored ? 1 : 0);
    if (c.quitValuesStored) {
        EXPECT_EQ(holder.RestorePlace(), (PlaceIds{11, 12, 13, 14}));
        EXPECT_EQ(fApplication->MediaSettings()->fDiscNumber, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(GameFlow, DiscChangeTest,
                         testing::Values(DiscCase{"DiscInserted", kDiscPresent, false, true, -1, false},
                                         DiscCase{"GiveUpToTheMainMenu", kDiscGiveUp, false, false, 1, false},
                                         DiscCase{"GiveUpReloads", kDiscGiveUp, true, false, 0, false},
                                         DiscCase{"Quit", kDiscQuit, false, false, 2, true}),
                         [](const testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

// Nothing is asked while the queue holds events or a player is live.
TEST_F(GameFlowTest, ADiscRequestWaitsForAnEmptyQueueAndNoPlayers) {
    FakeObject* const target = Live(kNavKind, 5);
    Live(kAssetPlayerKind, 27);
    SetDiscRequest(2, nullptr, {}, 0, 0, 0, 0);
    fApplication->RunQueue()->PostShowState(1, target);
    fApplication->OnIdle();
    EXPECT_TRUE(fPrompted.empty());
    ASSERT_NE(gPendingDiscRequest, nullptr);
}

struct PromptCase {
    const char* name;
    std::vector<kestro::host::DialogResult> answers;
    bool discMounted;
    int32_t result;
    size_t boxes;
};

class DiscPromptTest : public AppFixture, public testing::WithParamInterface<PromptCase> {};

// The prompt itself, answered by the host's scripted dialogs: a disc in its
// drive needs no question; Retry looks again and says when the disc is still
// missing; Ignore gives up; Abort quits.
TEST_P(DiscPromptTest, AnswersFromTheScriptedBoxes) {
    const PromptCase& c = GetParam();
    Install();
    if (c.discMounted) {
        Start({{"Kestro4", "disc4"}});
    } else {
        Start();
    }
    for (const kestro::host::DialogResult answer : c.answers) fHost->Answers().QueueAnswer(answer);
    ASSERT_TRUE(StartUntil("OpenStringLibrary"));
    MediaSettings settings;
    settings.fDiscMode = 2;
    EXPECT_EQ(RequestDisc(settings, 4, 1), c.result);
    EXPECT_EQ(Messages().size(), c.boxes);
    if (c.boxes > 0) {
        EXPECT_NE(Messages()[0].find("disc 4"), std::string::npos) << Messages()[0];
    }
    if (c.boxes > 1) {
        EXPECT_NE(Messages()[1].find("was not found"), std::string::npos) << Messages()[1];
    }
    EXPECT_EQ(settings.fDiscNumber, c.result == kDiscPresent ? 4 : 1);
    Finish();
}

using kestro::host::DialogResult;

INSTANTIATE_TEST_SUITE_P(
    GameFlow, DiscPromptTest,
    testing::Values(PromptCase{"DiscInItsDrive", {}, true, kDiscPresent, 0},
                    PromptCase{"IgnoreGivesUp", {DialogResult::Ignore}, false, kDiscGiveUp, 1},
                    PromptCase{"RetryThenAbortQuits", {DialogResult::Retry, DialogResult::Abort}, false, kDiscQuit, 2},
                    PromptCase{"AnUnansweredBoxQuits", {}, false, kDiscQuit, 1}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// The cursors a timer of the host's clock saw while it ran.
struct CursorWatch {
    kestro::host::HeadlessHost* fHost = nullptr;
    std::vector<kestro::host::CursorHandle> fSeen;

    static void Look(uintptr_t watch) {
        auto* const self = reinterpret_cast<CursorWatch*>(watch);
        self->fSeen.push_back(self->fHost->TestMachine().Cursors().CurrentCursor());
    }
};

class DiscWaitTest : public AppFixture {};

// While Retry looks for the disc the wait cursor shows, the whole look long,
// and it goes with the look.
TEST_F(DiscWaitTest, TheWaitCursorShowsWhileTheDiscIsLookedFor) {
    Install();
    Start();
    fHost->Answers().QueueAnswer(DialogResult::Retry);
    fHost->Answers().QueueAnswer(DialogResult::Abort);
    ASSERT_TRUE(StartUntil("OpenStringLibrary"));
    kestro::host::CursorControl& cursors = fHost->TestMachine().Cursors();
    const kestro::host::CursorHandle wait = cursors.StandardCursor(WaitCursorScope::kWaitCursor);
    ASSERT_NE(cursors.CurrentCursor(), wait);
    CursorWatch watch{fHost.get(), {}};
    const kestro::host::TimerId timer =
        fHost->TestTimers().Start(100, 1, true, &CursorWatch::Look, reinterpret_cast<uintptr_t>(&watch));
    ASSERT_NE(timer, 0u);
    MediaSettings settings;
    settings.fDiscMode = 2;
    EXPECT_EQ(RequestDisc(settings, 4, 1), kDiscQuit);
    fHost->TestTimers().Kill(timer);
    ASSERT_FALSE(watch.fSeen.empty()) << "the look takes time";
    EXPECT_EQ(static_cast<size_t>(std::count(watch.fSeen.begin(), watch.fSeen.end(), wait)), watch.fSeen.size());
    EXPECT_NE(cursors.CurrentCursor(), wait);
    Finish();
}

}  // namespace

namespace KESTRO_UNITY_ID {

// Opening a game starts the captions' series again, and arms them only for a
// new game, whatever they were before.
struct CaptionArmCase {
    const char* name;
    bool newGame;
};

class GameFlowCaptionTest : public GameFlowTest, public testing::WithParamInterface<CaptionArmCase> {};

TEST_P(GameFlowCaptionTest, OpeningAGameStartsTheSeriesAgainAndArmsItOnlyForANewGame) {
    CaptionText& captions = *fApplication->GetCaptionText();
    captions.SetArmed(GetParam().newGame ? 0 : 1);
    captions.SetCurrentId(5);
    if (GetParam().newGame) {
        StartDefaultGame(*fApplication->RunQueue());
    } else {
        fs::copy_file(Installed() / "Kestro.gam", User() / "Saved.k");
        SetPendingRequestFromPath(*fApplication->RunQueue(), UserPath("Saved.k"));
    }
    EXPECT_LE(TurnsUntilServed(5), 5);
    ASSERT_EQ(gPendingFlowRequest, nullptr);
    ASSERT_TRUE(Messages().empty());
    EXPECT_EQ(captions.IsArmed(), GetParam().newGame ? 1 : 0);
    EXPECT_EQ(captions.GetCurrentId(), -1);
}

INSTANTIATE_TEST_SUITE_P(Games, GameFlowCaptionTest,
                         testing::Values(CaptionArmCase{"NewGame", true}, CaptionArmCase{"SavedGame", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The variables native code holds are let go before the saved-state store
// closes and found again by id in the game opened next: the node slot holds
// variable 5334 of the new working copy, with its stored value, not the
// change the closed game never saved.
TEST_F(GameFlowTest, RegisteredVariablesAreFoundAgainInTheNextGame) {
    StartDefaultGame(*fApplication->RunQueue());
    ASSERT_EQ(TurnsUntilServed(5), 1);
    {
        const ObjectRef<KVVariable> version = FindContent<KVVariable>(kSaveVersionVariable);
        ASSERT_FALSE(version.IsNull());
        RegisterCurrentNode(version.Get());
        version->SetInteger(12);
    }
    ASSERT_EQ(CurrentNodeValue(), 12);

    StartDefaultGame(*fApplication->RunQueue());
    TurnsUntilServed(5);
    ASSERT_EQ(gPendingFlowRequest, nullptr) << "the title's object of the first game ended first";

    const KVVariable* const held = TheRegisteredVariables().Get(RegisteredVariables::kCurrentNode);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->fID, kSaveVersionVariable);
    EXPECT_EQ(CurrentNodeValue(), 9);
}

// At exit every slot is empty, let go of in one step before the stores
// close.
TEST_F(GameFlowTest, ExitLetsGoOfTheRegisteredVariablesBeforeTheStoresClose) {
    StartDefaultGame(*fApplication->RunQueue());
    ASSERT_EQ(TurnsUntilServed(5), 1);
    RegisterCurrentNode(FindContent<KVVariable>(kSaveVersionVariable).Get());
    ASSERT_NE(TheRegisteredVariables().Get(RegisteredVariables::kCurrentNode), nullptr);

    DestroyLiveObjects();
    fApplication->ExitInstance();

    for (size_t slot = 0; slot < RegisteredVariables::kSlotCount; ++slot) {
        EXPECT_EQ(TheRegisteredVariables().Get(slot), nullptr) << "slot " << slot;
    }
    const std::vector<std::string>& steps = fApplication->UndoneSteps();
    const auto released = std::find(steps.begin(), steps.end(), "ReleaseStoredObjects");
    const auto closed = std::find(steps.begin(), steps.end(), "CloseDatabases");
    ASSERT_NE(closed, steps.end());
    EXPECT_EQ(released + 1, closed);
    fApplication->Shutdown();
    fExited = true;
}

// A run killed during a commit of the game before left its journal beside the
// working copy. The new game's copy is another file: the journal is set
// aside, never rolled into it, and the game opens on the saved game's bytes.
TEST_F(GameFlowTest, ANewGameBesideAJournalOfTheGameBeforeOpensItsOwnCopy) {
    const std::string installed = ReadHostFile(Installed() / "Kestro.gam");
    std::vector<uint8_t> played(installed.begin(), installed.end());
    played[20] ^= 0x5A;
    played.resize(played.size() + 264, 7);
    MemoryFileSystem before;
    before.Add("C:\\Temp.gam", played);
    std::string journal;
    {
        Pager pager;
        ASSERT_EQ(pager.Open(before, "C:\\Temp.gam", true), kestro::host::FileError::None);
        const std::vector<uint8_t> change(300, 0xEE);
        ASSERT_TRUE(pager.Write(8, change.data(), change.size()));
        ASSERT_TRUE(pager.Write(played.size(), change.data(), change.size()));
        ASSERT_TRUE(pager.Sync());
        const std::vector<uint8_t>& bytes = before.Find(Pager::JournalPath("C:\\Temp.gam"))->fBytes;
        journal.assign(bytes.begin(), bytes.end());
    }
    std::ofstream(User() / "Temp.gam", std::ios::binary) << "the game before";
    std::ofstream(User() / "Temp.gam-journal", std::ios::binary) << journal;
    Live(kMainMenuKind, 25);
    StartDefaultGame(*fApplication->RunQueue());
    TurnsUntilServed(5);

    ASSERT_EQ(gPendingFlowRequest, nullptr);
    EXPECT_TRUE(fApplication->Database()->IsStateOpen());
    ASSERT_TRUE(IsLive(kTitleKind));
    EXPECT_FALSE(fs::exists(User() / "Temp.gam-journal"));
    EXPECT_EQ(ReadHostFile(User() / "Temp.gam-journal.foreign"), journal);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ReadHostFile(User() / "Temp.gam"), installed);
}

}  // namespace
