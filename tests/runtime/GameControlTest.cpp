// Starting, saving and leaving games: whether leaving saves (by the kind of
// leave, the "Save Game On Exit" preference and the game's state), where the
// save goes, and which game-flow request follows. A recording session stands
// in for the running game and its game logic.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/GameControl.h"
#include "screens/EventQueue.h"
#include "tests/runtime/RecordingSession.h"

namespace KESTRO_UNITY_ID {

using game_control_fixtures::kOwnSave;
using game_control_fixtures::kTemplateCopy;
using game_control_fixtures::kWorkingCopy;
using game_control_fixtures::RecordingSession;

class GameControlTest : public testing::Test {
protected:
    void SetUp() override {
        ResetGameControl();
        fPrevious = InstallGameSession(&fSession);
    }
    void TearDown() override {
        InstallGameSession(fPrevious);
        ResetGameControl();
    }
    // The code of the waiting request, -1 for none.
    static int32_t RequestCode() { return gPendingFlowRequest != nullptr ? gPendingFlowRequest->Value() : -1; }
    static std::string RequestPath() {
        return gPendingFlowRequest != nullptr ? gPendingFlowRequest->Path().Text() : "";
    }

    RecordingSession fSession;
    GameSession* fPrevious = nullptr;
    EventQueue fQueue;
};

struct SaveCase {
    const char* name;
    LeaveKind kind;
    char preference;
    bool started;
    bool onTemplate;     // the saved-state store is the template's copy
    bool ownCurrent;     // the current game is a save of the player's own
    bool unsaved;
    bool answer;
    bool saves;
    bool toCurrentFile;
    std::vector<uint32_t> asked;
};

class SaveGameOnExitTest : public GameControlTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveGameOnExitTest, DecidesByKindPreferenceAndState) {
    const SaveCase& c = GetParam();
    SetGameStarted(c.started ? 1 : 0);
    fSession.fStatePath = c.onTemplate ? kTemplateCopy : kWorkingCopy;
    SetCurrentGamePath(c.ownCurrent ? kOwnSave : kTemplateCopy);
    fSession.fPreference = c.preference;
    fSession.fUnsaved = c.unsaved;
    fSession.fAnswer = c.answer;
    EXPECT_EQ(SaveGameOnExit(c.kind, fQueue), c.saves);
    EXPECT_EQ(fSession.fAsked, c.asked);
    EXPECT_EQ(fSession.fCalls, c.saves ? std::vector<std::string>{"capture"} : std::vector<std::string>{});
    if (c.saves) {
        EXPECT_EQ(SavesToCurrentFile(), c.toCurrentFile);
    }
}

constexpr uint32_t kAsk = kSaveBeforeLeavingMessage;
using K = LeaveKind;

INSTANTIATE_TEST_SUITE_P(
    GameControl, SaveGameOnExitTest,
    testing::Values(
        SaveCase{"NoGameStarted", K::kQuit, 'Y', false, false, true, true, true, false, false, {}},
        SaveCase{"StoreStillOnTheTemplate", K::kQuit, 'Y', true, true, true, true, true, false, false, {}},
        SaveCase{"InPlaceIntoOwnSave", K::kSaveInPlace, 'N', true, false, true, false, true, true, true, {}},
        SaveCase{"InPlaceAfterNewGameAsksAName", K::kSaveInPlace, 'N', true, false, false, false, true, true, false,
                 {}},
        SaveCase{"SaveAlwaysAsksAName", K::kSave, 'Y', true, false, true, false, true, true, false, {}},
        SaveCase{"NeverSaves", K::kQuit, 'N', true, false, true, true, true, false, false, {}},
        SaveCase{"AlwaysIntoOwnSave", K::kNewGame, 'Y', true, false, true, false, true, true, true, {}},
        SaveCase{"AlwaysAfterNewGameAsksAName", K::kQuit, 'Y', true, false, false, false, true, true, false, {}},
        SaveCase{"AskedYes", K::kBeforeLoad, 'A', true, false, true, false, true, true, true, {kAsk}},
        SaveCase{"AskedNo", K::kQuit, 'A', true, false, true, true, false, false, false, {kAsk}},
        SaveCase{"MissingPreferenceAsks", K::kQuit, '\0', true, false, false, false, false, false, false, {kAsk}},
        SaveCase{"UnknownCodeAsksAndNeverSavesIntoTheTemplate", K::kNewGame, 'Q', true, false, false, false, true,
                 true, false, {kAsk}}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// Quitting before any game was opened quits at once, without a question.
TEST_F(GameControlTest, QuitWithNoGameOpenQuitsAtOnce) {
    LeaveGame(LeaveKind::kQuit, fQueue, false);
    EXPECT_EQ(RequestCode(), GameRequest::kQuit);
    EXPECT_TRUE(fSession.fAsked.empty());
    EXPECT_TRUE(fSession.fCalls.empty());
}

// A refused question leaves without saving: a quit still quits, a new game
// still starts (on the template's copy, its layers synced).
TEST_F(GameControlTest, ARefusedQuestionStillLeaves) {
    SetGameOpen(1);
    SetGameStarted(1);
    fSession.fAnswer = false;
    LeaveGame(LeaveKind::kQuit, fQueue, false);
    EXPECT_EQ(RequestCode(), GameRequest::kQuit);
    ClearFlowRequest();
    LeaveGame(LeaveKind::kNewGame, fQueue, false);
    EXPECT_EQ(RequestCode(), GameRequest::kOpenSavedGame);
    EXPECT_EQ(RequestPath(), kTemplateCopy.Text().Text());
    EXPECT_TRUE(Path::SameAs(CurrentGamePath(), kTemplateCopy));
    EXPECT_EQ(fSession.fCalls, std::vector<std::string>{"sync"});
}

// Where a save goes: into the player's own file without a name; after New
// game (the current game is the template's copy) to the save screen or the
// file dialog, and a name that is the template's copy saves nothing.
TEST_F(GameControlTest, NothingIsEverSavedIntoTheTemplateCopy) {
    SetGameOpen(1);
    SetGameStarted(1);
    fSession.fPreference = 'Y';
    SetCurrentGamePath(kOwnSave);
    LeaveGame(LeaveKind::kQuit, fQueue, false);
    EXPECT_EQ(fSession.fCalls, (std::vector<std::string>{"capture", "save U:\\Mine.k", "sequence"}));
    EXPECT_EQ(RequestCode(), GameRequest::kQuit);
    ClearFlowRequest();

    fSession.fCalls.clear();
    SetGameOpen(1);
    SetCurrentGamePath(kTemplateCopy);
    LeaveGame(LeaveKind::kQuit, fQueue, false);
    EXPECT_EQ(fSession.fCalls, (std::vector<std::string>{"capture", "save screen 4"}));
    EXPECT_EQ(RequestCode(), -1);

    fSession.fCalls.clear();
    SetGameOpen(1);
    fSession.fDialogName = SafeString("u:\\kestro.GAM");
    LeaveGame(LeaveKind::kQuit, fQueue, true);
    EXPECT_EQ(fSession.fCalls, (std::vector<std::string>{"capture", "save dialog"}));
    EXPECT_EQ(RequestCode(), -1);
}

// The first request filed wins until it is cleared.
TEST_F(GameControlTest, TheFirstRequestWins) {
    SetPendingRequestFromValue(fQueue, GameRequest::kMainMenu);
    SetPendingRequestFromPath(fQueue, kOwnSave);
    SetPendingRequestFromValue(fQueue, GameRequest::kQuit);
    EXPECT_EQ(RequestCode(), GameRequest::kMainMenu);
    ClearFlowRequest();
    EXPECT_EQ(gPendingFlowRequest, nullptr);
    SetCurrentGameAndRequestLoad(kOwnSave, fQueue);
    EXPECT_EQ(RequestCode(), GameRequest::kOpenSavedGame);
    EXPECT_EQ(RequestPath(), "U:\\Mine.k");
}

// Ending a game: without rewinding it goes to the main menu and the game is
// over; with "Auto Rewind" a Yes reloads the saved-state store's file, and
// the question is asked only once.
TEST_F(GameControlTest, ReturnToMainMenuRewindsOnlyWhenAsked) {
    SetGameStarted(1);
    SetResumeAvailable(1);
    bool ask = true;
    ReturnToMainMenu(ask, fQueue);
    EXPECT_TRUE(ask);
    EXPECT_EQ(RequestCode(), GameRequest::kMainMenu);
    EXPECT_FALSE(IsGameStarted());
    EXPECT_FALSE(IsResumeAvailable());
    ClearFlowRequest();

    fSession.fAutoRewind = true;
    SetGameStarted(1);
    ReturnToMainMenu(ask, fQueue);
    EXPECT_FALSE(ask);
    EXPECT_EQ(fSession.fAsked, std::vector<uint32_t>{kRewindMessage});
    EXPECT_EQ(RequestCode(), GameRequest::kOpenSavedGame);
    EXPECT_EQ(RequestPath(), "U:\\Temp.gam");
    EXPECT_TRUE(IsGameStarted());
}

}  // namespace
