// The save and load screen: slot choice by key and click, the typed name, the
// slots emptied at set-up, and the commit's questions, saves and deletions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "game/SaveLoadScreen.h"
#include "runtime/GameControl.h"
#include "screens/EventQueue.h"
#include "tests/game/SaveScreenSupport.h"
#include "runtime/CalloutServices.h"
#include "runtime/RuntimeKinds.h"
#include "tests/runtime/RecordingSession.h"
#include "tests/runtime/RuntimeFixtures.h"
#include "tests/runtime/RecordingTextEntryServices.h"

namespace KESTRO_UNITY_ID {

using game_control_fixtures::RecordingSession;
using text_entry_fixtures::RecordingServices;
using Names = std::array<std::string, 3>;
using Strings = std::vector<std::string>;

constexpr int32_t kTab = 9;
constexpr int32_t kBackspace = 8;
constexpr int32_t kReturn = 13;
constexpr int32_t kEscape = 27;
// Keys and typed characters share one number range, and in ASCII 38 is '&' and 40 is '('. A text
// handed to Type must not contain these two, or it would move the selection.
constexpr int32_t kUp = 38;
constexpr int32_t kDown = 40;

// The slot names, the files that pass the check and what the screen asked.
class FakeScreenServices final : public SaveLoadScreenServices {
public:
    // The index is used unchecked, so the screen must keep to slots 0 to 2 when it asks for a
    // name.
    SafeString SlotName(int32_t slot) override { return SafeString(fNames[static_cast<size_t>(slot)].c_str()); }
    // A String without text is stored as an empty name. The entry is logged after the change in
    // the form "name 1 'GAME'", which the tests compare word for word, including its place among
    // the other calls.
    void SetSlotName(int32_t slot, const String& name) override {
        fNames[static_cast<size_t>(slot)] = name.Text() != nullptr ? name.Text() : "";
        fCalls.push_back("name " + std::to_string(slot) + " '" + fNames[static_cast<size_t>(slot)] + "'");
    }
    // Logs each path before answering, so the tests can also see which names were never looked up.
    // The match is exact, letter case included.
    bool IsSavedGameFile(const std::string& path) override {
        fChecked.push_back(path);
        return fSavedGames.count(path) != 0;
    }
    // A file that exists here but fails IsSavedGameFile is a damaged saved game; one that fails
    // both is gone. The screen keeps the slot's name in the first case and empties it in the
    // second.
    bool FileExists(const std::string& path) override {
        return fSavedGames.count(path) != 0 || fDamaged.count(path) != 0;
    }
    void PlayClick() override { fCalls.push_back("click"); }
    // Only logs the path and gives the prepared answer. The file is not added to fSavedGames, so a
    // later check of the same path gives what it gave before.
    bool SaveGame(const String& name, EventQueue&) override {
        fCalls.push_back(std::string("save ") + name.Text());
        return fSaveWorks;
    }
    LoadOutcome LoadGame(const Path& path, EventQueue&) override {
        fCalls.push_back(std::string("load ") + path.Text().Text());
        return fLoadOutcome;
    }
    // Logged only; the sets of files stay as they are, so what the tests check is the order of the
    // deletion among the other calls.
    void DeleteFile(const std::string& path) override { fCalls.push_back("delete " + path); }
    bool HasLayout(int32_t layout) override { return layout != fMissingLayout; }
    bool RecordSlotNames() override {
        fCalls.push_back("record");
        return true;
    }
    // Hands the names over in the order the test listed them, without folder or extension.
    std::vector<SafeString> SavedGameNames() override {
        std::vector<SafeString> names;
        for (const std::string& name : fFound) names.emplace_back(name.c_str());
        return names;
    }

    Names fNames;
    Strings fFound;  // the names of the ".k" files in the data folder
    // Whole paths such as "U:\GAME.k", unlike fFound, which has bare names.
    std::set<std::string> fSavedGames;
    std::set<std::string> fDamaged;  // files there that are no saved game
    int32_t fMissingLayout = 0;
    bool fSaveWorks = true;
    LoadOutcome fLoadOutcome = LoadOutcome::kStarted;
    // Kept apart from fCalls, so that looking files up does not get mixed into the sequence of
    // saves, names and deletions.
    Strings fChecked;
    Strings fCalls;
};

class SaveLoadScreenTest : public testing::Test {
protected:
    // The session is installed for the whole process. The previous one is remembered and put back
    // by the destructor, so a test does not leave its own recorder behind for the next.
    SaveLoadScreenTest() { fPrevious = InstallGameSession(&fSession); }
    ~SaveLoadScreenTest() override {
        InstallGameSession(fPrevious);
        ResetGameControl();
        DestroyQueuedObjects(fQueue);
    }

    // Slots named so, every named slot's file a saved game; the screen set up
    // in the mode.
    void Open(const Names& names, bool load) {
        // Each named slot gets a file that passes the check, "ONE" becoming "U:\ONE.k". Without it
        // the set-up would empty the slot and the test would start from other names than it asked
        // for.
        fServices.fNames = names;
        for (const std::string& name : names) {
            if (!name.empty()) fServices.fSavedGames.insert("U:\\" + name + ".k");
        }
        if (load) {
            fScreen.OpenLoadScreen(fQueue);
        } else {
            fScreen.OpenSaveScreen(fQueue, SaveLoadScreen::kPlayerSave);
        }
        // Init follows the opening call and does the set-up. What it wrote and called is then
        // thrown away, so a test sees only the effects of its own keys and clicks. fChecked is not
        // cleared.
        fScreen.Init(fQueue);
        fText.Take();
        fServices.fCalls.clear();
    }

    void Press(int32_t key) { PressScreenKey(fScreen, key, fQueue); }
    void Type(const std::string& text) {
        // The cast keeps characters above 127 positive, since a plain char may be signed and would
        // become a negative key.
        for (const char c : text) Press(static_cast<unsigned char>(c));
    }

    RecordingSession fSession;
    GameSession* fPrevious = nullptr;
    RecordingServices fText;
    // Members are built in the order they are declared and destroyed in reverse. The scope
    // therefore stands after fText, which it refers to, and fScreen after fServices.
    TextEntryServicesScope fTextScope{fText};
    FakeScreenServices fServices;
    SaveLoadScreen fScreen{fServices};
    EventQueue fQueue;
};

// --- Choosing a slot by key.

struct KeyCase {
    const char* name;
    Names names;
    bool load;
    int32_t start;  // the slot clicked first; -1: as set up
    std::vector<int32_t> keys;
    int32_t selected;
};

class SaveLoadScreenKeyTest : public SaveLoadScreenTest, public testing::WithParamInterface<KeyCase> {};

// The optional click comes after the set-up and before the keys, so a row can start from a slot
// other than the one chosen at set-up. The screen must stay open throughout, as none of the rows'
// keys closes it.
TEST_P(SaveLoadScreenKeyTest, MovesTheSelectionAsTheNamedSlotsAllow) {
    const KeyCase& c = GetParam();
    Open(c.names, c.load);
    if (c.start >= 0) fScreen.SelectSlot(c.start, fQueue);
    for (const int32_t key : c.keys) Press(key);
    EXPECT_EQ(fScreen.SelectedSlot(), c.selected);
    EXPECT_TRUE(fScreen.IsOpen());
}

// With names A, none, C and slot 2 selected, Down wraps to 0, and Up passes the empty slot 1 and
// also lands on 0. Tab from slot 0 passes 1 and lands on 2. In save mode empty slots count as
// well: Down from 0 gives 1 and Up gives 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, SaveLoadScreenKeyTest,
    testing::Values(KeyCase{"LoadOneNamedSlotTab", {"", "ONE", ""}, true, -1, {kTab}, 1},
                    KeyCase{"LoadOneNamedSlotDown", {"", "ONE", ""}, true, -1, {kDown}, 1},
                    KeyCase{"LoadOneNamedSlotUp", {"", "ONE", ""}, true, -1, {kUp}, 1},
                    KeyCase{"LoadTwoNamedDownWraps", {"A", "", "C"}, true, 2, {kDown}, 0},
                    KeyCase{"LoadTwoNamedUpSkipsEmpty", {"A", "", "C"}, true, 2, {kUp}, 0},
                    KeyCase{"LoadTwoNamedTabSkipsEmpty", {"A", "", "C"}, true, -1, {kTab}, 2},
                    KeyCase{"LoadThreeNamedUp", {"A", "B", "C"}, true, -1, {kUp}, 2},
                    KeyCase{"LoadThreeNamedDownDown", {"A", "B", "C"}, true, -1, {kDown, kDown}, 2},
                    KeyCase{"LoadFirstNamedSelectedAtSetUp", {"", "", "C"}, true, -1, {}, 2},
                    KeyCase{"LoadClickOnEmptyIgnored", {"A", "", "C"}, true, 1, {}, 0},
                    KeyCase{"LoadTypingIgnored", {"A", "B", ""}, true, -1, {'X', kBackspace}, 0},
                    KeyCase{"SaveEmptySlotsStillMove", {"", "", ""}, false, -1, {kDown}, 1},
                    KeyCase{"SaveUpWraps", {"", "", ""}, false, -1, {kUp}, 2},
                    KeyCase{"SaveClickSelectsEmpty", {"A", "", ""}, false, 1, {}, 1},
                    KeyCase{"SlotAboveTwoIgnored", {"A", "B", "C"}, false, 3, {}, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(SaveLoadScreenTest, ASlotIndexOutsideTheThreeChangesNothing) {
    Open({"A", "B", "C"}, false);
    fScreen.SelectSlot(-1, fQueue);
    fScreen.SelectSlot(3, fQueue);
    EXPECT_EQ(fScreen.SelectedSlot(), 0);
    // Nothing was sent to the text services either, so a refused index does not even redraw the
    // slots.
    EXPECT_TRUE(fText.Take().empty());
}

// --- Typing a name.

TEST_F(SaveLoadScreenTest, TypingKeepsTwentyOneCharactersAndBackspaceWorksAtTheLimit) {
    Open({"", "", ""}, false);
    // Twenty-five letters, a to y. The first twenty-one are kept, in capitals, so the name ends at
    // U.
    Type("abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(std::string(fScreen.TypedName().Text()), "ABCDEFGHIJKLMNOPQRSTU");
    const Strings typed = fText.Take();
    // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a huge
    // unsigned number.
    ASSERT_GE(typed.size(), 2u);
    // Ten pixels a character: the caret follows the text to its last letter.
    EXPECT_EQ(typed[typed.size() - 2], "text 82556 'ABCDEFGHIJKLMNOPQRSTU'");
    // An empty name has its caret at 200, so 21 characters of ten pixels give 200 + 210 = 410.
    // Backspace leaves 20 and puts it at 400.
    EXPECT_EQ(typed.back(), "place 82561 410,166");
    // A full name must still accept this key. A length check made before telling Backspace from a
    // letter would leave the player stuck at the limit.
    Press(kBackspace);
    EXPECT_EQ(std::string(fScreen.TypedName().Text()), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(fText.Take(), (Strings{"text 82556 'ABCDEFGHIJKLMNOPQRST'", "place 82561 400,166"}));
}

TEST_F(SaveLoadScreenTest, PeriodsCommasAndClosingBracketsAreNeverTyped) {
    Open({"", "", ""}, false);
    // The letter comes first, to show that the refused characters neither join the name nor
    // disturb what was typed before them.
    Type("A.,)");
    EXPECT_EQ(std::string(fScreen.TypedName().Text()), "A");
}

TEST_F(SaveLoadScreenTest, MovingToAnotherSlotDropsWhatWasTypedAndPlacesCaretAndMarker) {
    Open({"OLD", "", ""}, false);
    Type("X");
    fText.Take();
    Press(kDown);
    EXPECT_EQ(fScreen.TypedName().Length(), 0u);
    // Slot 0 shows OLD again in place of the typed X. The new slot is empty, so its caret stands
    // at 200. It sits at 224, 58 below the 166 of slot 0, and the marker goes six pixels to its
    // left and two above.
    EXPECT_EQ(fText.Take(), (Strings{"text 82556 'OLD'", "text 82557 ''", "text 82558 ''", "place 82561 200,224",
                                     "place 83314 194,222"}));
}

// --- Setting up.

TEST_F(SaveLoadScreenTest, SetUpEmptiesSlotsWhoseNamesNameNoSavedGame) {
    fServices.fNames = {"GOOD", "GONE", "SUB\\X"};
    // SUB\X is listed as a saved game on purpose. It would pass if it were looked up, so its slot
    // can only have been emptied because of the folder part.
    fServices.fSavedGames = {"U:\\GOOD.k", "U:\\SUB\\X.k"};
    fScreen.OpenLoadScreen(fQueue);
    fScreen.Init(fQueue);
    // The name with a folder part is emptied without a look at the disk.
    EXPECT_EQ(fServices.fChecked, (Strings{"U:\\GOOD.k", "U:\\GONE.k"}));
    EXPECT_EQ(fServices.fNames, (Names{"GOOD", "", ""}));
    EXPECT_EQ(fText.Take(), (Strings{"text 82826 'GOOD'", "text 82827 ''", "text 82828 ''", "place 83320 194,164"}));
    EXPECT_TRUE(fScreen.IsOpen());
    // The name entry flag is set while the screen is open, in load mode too, where nothing can be
    // typed.
    EXPECT_NE(NameEntryFlag(), 0);
}

// A damaged saved game is still the player's: its slot keeps the name, in the
// preferences too, listed as damaged; saving into the slot makes it whole.
TEST_F(SaveLoadScreenTest, ADamagedSavedGamesSlotKeepsItsNameMarkedUntilSavedInto) {
    // The three names stand for the three outcomes: GOOD passes the check, BROKEN exists but fails
    // it, and GONE has no file.
    fServices.fNames = {"GOOD", "BROKEN", "GONE"};
    fServices.fSavedGames = {"U:\\GOOD.k"};
    fServices.fDamaged = {"U:\\BROKEN.k"};
    fScreen.OpenLoadScreen(fQueue);
    fScreen.Init(fQueue);
    EXPECT_EQ(fServices.fNames, (Names{"GOOD", "BROKEN", ""}));
    EXPECT_EQ(fText.Take(), (Strings{"text 82826 'GOOD'", "text 82827 'BROKEN (DAMAGED)'", "text 82828 ''",
                                     "place 83320 194,164"}));
    EXPECT_TRUE(fScreen.SlotDamaged(1));

    fScreen.OpenSaveScreen(fQueue, SaveLoadScreen::kPlayerSave);
    fScreen.Init(fQueue);
    // Slot 1's line is the third entry here but the second on the load screen, as the save
    // screen's set-up sends one more entry ahead of it. at() throws if the list is shorter, where
    // [] would read past its end.
    EXPECT_EQ(fText.Take().at(2), "text 82557 'BROKEN (DAMAGED)'");
    fScreen.SelectSlot(1, fQueue);
    fServices.fCalls.clear();
    // Nothing was typed, so the slot's own name is used. The path must be "U:\BROKEN.k", without
    // the damaged mark, which belongs to the display and not to the name.
    Press(kReturn);
    EXPECT_EQ(fSession.fAsked, (std::vector<uint32_t>{31}));
    EXPECT_EQ(fServices.fCalls, (Strings{"click", "save U:\\BROKEN.k", "name 1 'BROKEN'", "record"}));
    EXPECT_FALSE(fScreen.SlotDamaged(1));
}

// The saved games in the data folder are what the slots list: one whose
// name the preferences lack (never written, or lost with the settings) takes
// an empty slot under its file name, by the order of the names, once it
// passes the check; opening writes no name. A save names them all.
TEST_F(SaveLoadScreenTest, SavedGamesNoSlotNamesTakeTheEmptySlotsAndASaveNamesThem) {
    fServices.fNames = {"", "KEPT", ""};
    // ALPHA takes slot 0. BROKEN fails the check and is passed over. "kept" is the KEPT of slot 1
    // in other letter case and must not be listed twice. OMEGA takes slot 2, and ZULU finds no
    // slot left.
    fServices.fFound = {"ALPHA", "BROKEN", "kept", "OMEGA", "ZULU"};
    fServices.fSavedGames = {"U:\\ALPHA.k", "U:\\KEPT.k", "U:\\OMEGA.k", "U:\\ZULU.k"};
    fServices.fDamaged = {"U:\\BROKEN.k"};
    fScreen.OpenLoadScreen(fQueue);
    fScreen.Init(fQueue);
    EXPECT_EQ(fText.Take(), (Strings{"text 82826 'ALPHA'", "text 82827 'KEPT'", "text 82828 'OMEGA'",
                                     "place 83320 194,164"}));
    // The found names are shown but not yet stored: slots 0 and 2 remain empty in the preferences
    // until a save succeeds.
    EXPECT_EQ(fServices.fNames, (Names{"", "KEPT", ""}));
    EXPECT_EQ(fServices.fCalls, Strings{});

    fScreen.OpenSaveScreen(fQueue, SaveLoadScreen::kPlayerSave);
    fScreen.Init(fQueue);
    fScreen.SelectSlot(1, fQueue);
    Type("new");
    fSession.fAnswer = true;
    Press(kReturn);
    // The save comes first and the deletion last. In between, the found names are stored for slots
    // 0 and 2, then the new name for the chosen slot, and the names are recorded. KEPT's file is
    // thus removed only once its replacement is saved and named.
    EXPECT_EQ(fServices.fCalls, (Strings{"click", "save U:\\NEW.k", "name 0 'ALPHA'", "name 2 'OMEGA'",
                                         "name 1 'NEW'", "record", "delete U:\\KEPT.k"}));
    EXPECT_EQ(fServices.fNames, (Names{"ALPHA", "NEW", "OMEGA"}));
}

TEST_F(SaveLoadScreenTest, ANameWithAnExtensionOfItsOwnStillGetsTheSavedGameExtension) {
    // "notes.txt" gains ".k" after its own extension, while "DONE.k" already ends in it and does
    // not get a second one. The empty third name is not looked up.
    fServices.fNames = {"notes.txt", "DONE.k", ""};
    fScreen.OpenSaveScreen(fQueue, SaveLoadScreen::kPlayerSave);
    fScreen.Init(fQueue);
    EXPECT_EQ(fServices.fChecked, (Strings{"U:\\notes.txt.k", "U:\\DONE.k"}));
}

// --- Committing.

struct CommitCase {
    const char* name;
    Names names;
    int32_t slot;
    std::string typed;
    bool answer;
    bool saveWorks;
    // The numbers of the messages put as questions; told has those merely shown, which take no
    // answer.
    std::vector<uint32_t> asked;
    std::vector<uint32_t> told;
    Strings calls;  // after the click
    Names after;
    bool open;
};

class SaveLoadScreenCommitTest : public SaveLoadScreenTest, public testing::WithParamInterface<CommitCase> {};

TEST_P(SaveLoadScreenCommitTest, AsksSavesAndRenamesOnlyWhenTheSaveIsInPlace) {
    const CommitCase& c = GetParam();
    Open(c.names, false);
    // The slot is chosen before the name is typed, since moving to another slot drops the typed
    // text.
    fScreen.SelectSlot(c.slot, fQueue);
    Type(c.typed);
    fSession.fAnswer = c.answer;
    fServices.fSaveWorks = c.saveWorks;
    Press(kReturn);
    EXPECT_EQ(fSession.fAsked, c.asked);
    EXPECT_EQ(fSession.fTold, c.told);
    // The click is expected in each row, even when there is no name and nothing else happens.
    Strings expected{"click"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(fServices.fCalls, expected);
    EXPECT_EQ(fServices.fNames, c.after);
    EXPECT_EQ(fScreen.IsOpen(), c.open);
    // The name entry flag must follow the screen: set while it stays open, cleared once it closes.
    EXPECT_EQ(NameEntryFlag() != 0, c.open);
}

// Message 32 tells of a missing name, 31 asks about a slot that has a name, and 38 asks when
// another slot has the typed name, letter case ignored. In the failed save both conditions hold
// and only 38 is asked. A duplicate empties the other slot but deletes nothing, because its file
// is the one just written. A failed save closes the screen yet leaves the names and the old file
// alone.
INSTANTIATE_TEST_SUITE_P(
    Commits, SaveLoadScreenCommitTest,
    testing::Values(
        CommitCase{"NoName", {"", "", ""}, 0, "", true, true, {}, {32}, {}, {"", "", ""}, true},
        CommitCase{"NewNameInEmptySlot", {"", "", ""}, 1, "game", true, true, {}, {}, {"save U:\\GAME.k", "name 1 'GAME'", "record"},
                   {"", "GAME", ""}, false},
        CommitCase{"ResaveUnderTheSlotsName", {"GAME", "", ""}, 0, "", true, true, {31}, {},
                   {"save U:\\GAME.k", "name 0 'GAME'", "record"}, {"GAME", "", ""}, false},
        CommitCase{"NamedSlotNewNameDeletesTheOldFileAfterTheSave", {"OLD", "", ""}, 0, "new", true, true, {31}, {},
                   {"save U:\\NEW.k", "name 0 'NEW'", "record", "delete U:\\OLD.k"}, {"NEW", "", ""}, false},
        CommitCase{"DeclinedKeepsTheScreenOpen", {"OLD", "", ""}, 0, "new", false, true, {31}, {}, {}, {"OLD", "", ""},
                   true},
        CommitCase{"DuplicateIsAskedAndEmptied", {"", "", "save1"}, 0, "SAVE1", true, true, {38}, {},
                   {"save U:\\SAVE1.k", "name 2 ''", "name 0 'SAVE1'", "record"}, {"SAVE1", "", ""}, false},
        CommitCase{"DuplicateDeclined", {"", "", "SAVE1"}, 0, "save1", false, true, {38}, {}, {}, {"", "", "SAVE1"},
                   true},
        CommitCase{"FailedSaveKeepsNamesAndOldFile", {"OLD", "", "NEW"}, 0, "new", true, false, {38}, {},
                   {"save U:\\NEW.k"}, {"OLD", "", "NEW"}, false}),
    [](const testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

TEST_F(SaveLoadScreenTest, EscapeClosesWithoutSaving) {
    Open({"OLD", "", ""}, false);
    Type("NEW");
    Press(kEscape);
    // The typed name is dropped without a question, and neither a save nor a change of names
    // follows the click.
    EXPECT_EQ(fServices.fCalls, (Strings{"click"}));
    EXPECT_FALSE(fScreen.IsOpen());
}

struct LoadCase {
    const char* name;
    LoadOutcome outcome;
    Names after;
    bool open;
    // Separate from open because a file that is too old also leaves the screen open, but its slot
    // is not marked as damaged.
    bool damaged;
};

class SaveLoadScreenLoadTest : public SaveLoadScreenTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(SaveLoadScreenLoadTest, LoadsTheSelectedSlotsFile) {
    const LoadCase& c = GetParam();
    Open({"", "GAME", ""}, true);
    fServices.fLoadOutcome = c.outcome;
    Press(kReturn);
    // Entry 0 is the click. No key has to choose the slot: the load screen selects the first named
    // one at set-up, here slot 1.
    EXPECT_EQ(fServices.fCalls.at(1), "load U:\\GAME.k");
    EXPECT_EQ(fServices.fNames, c.after);
    EXPECT_EQ(fScreen.IsOpen(), c.open);
    EXPECT_EQ(fScreen.SlotDamaged(1), c.damaged);
    if (c.damaged) {
        // Open already took the set-up's output, so this holds only what the failed load redrew,
        // the marked slot last.
        const Strings shown = fText.Take();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "text 82827 'GAME (DAMAGED)'");
    }
}

// A file that fails the check keeps its slot's name, listed as damaged.
INSTANTIATE_TEST_SUITE_P(Loads, SaveLoadScreenLoadTest,
                         testing::Values(LoadCase{"Started", LoadOutcome::kStarted, {"", "GAME", ""}, false, false},
                                         LoadCase{"NotASavedGame", LoadOutcome::kNotSavedGame, {"", "GAME", ""}, true,
                                                  true},
                                         LoadCase{"Damaged", LoadOutcome::kDamaged, {"", "GAME", ""}, true, true},
                                         LoadCase{"TooOld", LoadOutcome::kTooOld, {"", "GAME", ""}, true, false}),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// --- Leaving play through the screen.

TEST_F(SaveLoadScreenTest, ASaveBeforeQuittingFilesTheQuitAndOneBeforeANewGameTheDefaultGame) {
    fServices.fNames = {"", "", ""};
    fScreen.OpenSaveScreen(fQueue, SaveLoadScreen::kSaveBeforeQuit);
    fScreen.Init(fQueue);
    Type("A");
    Press(kReturn);
    // Asserted because the next line reads through the pointer.
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(gPendingFlowRequest->Value(), GameRequest::kQuit);
    // Without this the request to quit would still be pending, and the second half could mistake
    // it for its own.
    ClearFlowRequest();

    fScreen.OpenSaveScreen(fQueue, SaveLoadScreen::kSaveBeforeNewGame);
    fScreen.Init(fQueue);
    // Giving up the save does not give up the new game: the request is still filed, with the
    // template copy as the game to open.
    Press(kEscape);
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(gPendingFlowRequest->Value(), GameRequest::kOpenSavedGame);
    EXPECT_TRUE(Path::SameAs(CurrentGamePath(), game_control_fixtures::kTemplateCopy));
}

// Closing the load screen or the menu's save screen brings a new main menu,
// with a game behind it or without; a load given up over a game offers to
// resume that game, wherever the screen was opened (a save leaves that offer
// as it was). The save screen of Alt+S gives play back, or the menu it was
// asked over.
struct ResumeCase {
    const char* name;
    bool overMenu;     // a main menu is live when the screen opens
    bool gameBehind;   // a node is live
    bool load;
    int32_t openType;  // save mode
    std::string typed;
    int32_t key;
    bool menuBack;     // a new main menu is posted
    bool resumable;    // the restore flag: the menu offers to resume
    bool synced;       // the view's layers are brought back
};

class SaveLoadScreenResumeTest : public SaveLoadScreenTest, public testing::WithParamInterface<ResumeCase> {
protected:
    SaveLoadScreenResumeTest() : fMenuScope(MenuMaker()) {}
    CalloutServices MenuMaker() {
        CalloutServices services;
        // Counts the call and makes a real object in the world, so the test can check both how
        // often a menu was made and that one is live. The function only holds the fixture's
        // pointer and runs when a screen closes, by which time fWorld and fMenusMade are built.
        services.fMakeMainMenu = [this]() -> RuntimeObject* {
            ++fMenusMade;
            return fWorld.Make(kMainMenuKind, 0);
        };
        return services;
    }
    runtime_fixtures::RuntimeWorld fWorld;
    CalloutServicesScope fMenuScope;
    int fMenusMade = 0;
};

TEST_P(SaveLoadScreenResumeTest, ClosingGivesBackTheMenuOrPlay) {
    const ResumeCase& c = GetParam();
    if (c.overMenu) fWorld.Live(kMainMenuKind, 0);
    if (c.gameBehind) fWorld.Live(kNodeKind, 7);
    // Set by hand and not through Open, which works on the fixture's own queue and chooses the
    // open type itself.
    fServices.fNames = {"GAME", "", ""};
    fServices.fSavedGames.insert("U:\\GAME.k");
    // The world's queue, not the inherited fQueue: Pump has to carry out what the screen posts
    // before the table of live objects shows it.
    EventQueue& queue = fWorld.fQueue;
    if (c.load) {
        fScreen.OpenLoadScreen(queue);
    } else {
        fScreen.OpenSaveScreen(queue, c.openType);
    }
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kMainMenuKind), nullptr) << "the screen takes the menu away";
    fScreen.Init(queue);
    // In save mode this moves to the empty slot 1, so "B" goes into a slot without a name. In load
    // mode GAME is the one named slot and stays selected.
    PressScreenKey(fScreen, kDown, queue);
    for (const char typed : c.typed) PressScreenKey(fScreen, static_cast<unsigned char>(typed), queue);
    PressScreenKey(fScreen, c.key, queue);
    fWorld.Pump();
    EXPECT_FALSE(fScreen.IsOpen());
    // The count also catches a menu made twice, which the look into the table below would miss.
    EXPECT_EQ(fMenusMade, c.menuBack ? 1 : 0);
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kMainMenuKind) != nullptr, c.menuBack);
    EXPECT_EQ(IsResumeAvailable(), c.resumable);
    // Every row expects no "sync" at all, including the one that saves from play and returns to
    // it.
    EXPECT_EQ(std::count(fSession.fCalls.begin(), fSession.fCalls.end(), "sync"), c.synced ? 1 : 0);
}

// OpenSaveScreen takes a plain number, so the menu's kind of leaving is converted once here and
// used as an open type like kPlayerSave.
constexpr int32_t kMenuSave = static_cast<int32_t>(LeaveKind::kSave);

// The menu comes back in all rows but the save from play. The offer to resume needs both a load
// screen and a game behind it: the load left over the start-up menu has no game, and the saves do
// not touch the offer.
INSTANTIATE_TEST_SUITE_P(
    Closing, SaveLoadScreenResumeTest,
    testing::Values(
        ResumeCase{"LoadLeftOverTheStartUpMenu", true, false, true, 0, "", kEscape, true, false, false},
        ResumeCase{"LoadLeftOverTheMenuOverAGame", true, true, true, 0, "", kEscape, true, true, false},
        ResumeCase{"SavedFromTheMenu", true, true, false, kMenuSave, "B", kReturn, true, false, false},
        ResumeCase{"SaveFromTheMenuCancelled", true, true, false, kMenuSave, "", kEscape, true, false, false},
        ResumeCase{"SavedByAltSOverTheMenu", true, true, false, SaveLoadScreen::kPlayerSave, "B", kReturn, true,
                   false, false},
        ResumeCase{"LoadLeftInPlay", false, true, true, 0, "", kEscape, true, true, false},
        ResumeCase{"SavedFromPlay", false, true, false, SaveLoadScreen::kPlayerSave, "B", kReturn, false, false,
                   false}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

// A screen the title lacks opens nothing: the menu or play it was asked
// from stays as it was, nothing suspended, so the player is never left
// before an empty screen.
TEST_F(SaveLoadScreenResumeTest, AScreenTheTitleLacksLeavesTheMenuOrPlayAsItWas) {
    struct Case {
        bool load;
        bool overMenu;
    };
    // Both modes are tried over a menu and in play, since each mode checks its own layout and the
    // two starting points have different things to lose.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.load ? "load" : "save") + (c.overMenu ? " over the menu" : " in play"));
        // A new world for each turn, so a menu or a queued object from one case cannot be taken
        // for the result of the next.
        runtime_fixtures::RuntimeWorld world;
        if (c.overMenu) world.Live(kMainMenuKind, 0);
        world.Live(kNodeKind, 7);
        // Only the layout about to be opened is missing, so the refusal has to come from checking
        // that very one.
        fServices.fMissingLayout = c.load ? SaveLoadScreen::kLoadLayout : SaveLoadScreen::kSaveLayout;
        fSession.fCalls.clear();
        if (c.load) {
            fScreen.OpenLoadScreen(world.fQueue);
        } else {
            fScreen.OpenSaveScreen(world.fQueue, c.overMenu ? kMenuSave : SaveLoadScreen::kPlayerSave);
        }
        world.Pump();
        EXPECT_FALSE(fScreen.IsOpen());
        EXPECT_EQ(world.fTable.FirstOfKind(kMainMenuKind) != nullptr, c.overMenu);
        // The message is evaluated only when the check fails. The list then has an entry, so
        // front() is never called on an empty one.
        EXPECT_TRUE(fSession.fCalls.empty()) << fSession.fCalls.front();
        // No action runner was left live either, so the refused opening started nothing that would
        // go on later.
        EXPECT_EQ(world.fTable.FirstOfKind(kActionRunnerKind), nullptr);
    }
}

}  // namespace
