// The saved-game prompts over a user's data folder: what they list and
// propose, the answers they take as plain names only, the confirmation
// before a save replaces a file, and leaving an open game before Load. The
// prompts and message boxes are answered by the scripted dialogs.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "runtime/GameControl.h"
#include "runtime/SavedGameDialogs.h"
#include "screens/EventQueue.h"
#include "tests/TempFolder.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/runtime/RecordingSession.h"

namespace KESTRO_UNITY_ID {

using kestro::host::DialogResult;
using game_control_fixtures::RecordingSession;
using Names = std::vector<std::string>;

// A typed answer with the default extension, and the file name made from it; nullopt means the
// answer is refused.
struct NameCase {
    const char* name;
    std::string answer;
    const char* extension;
    std::optional<std::string> fileName;
};

class SavedGameFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SavedGameFileNameTest, TakesOnlyPlainNamesAndAddsTheExtension) {
    const NameCase& c = GetParam();
    EXPECT_EQ(SavedGameFileName(c.answer, c.extension), c.fileName);
}

// With ".k" added, 253 characters make 255, the longest name taken. One more letter makes 256 and
// is refused.
const std::string kLongName(253, 'n');

// An answer that already has an extension keeps it, and an empty default adds no dot either.
// Anything that could lead out of the folder is refused: separators, a drive, "." and "..". So are
// names Windows treats specially, such as the device CON, wildcards, and a trailing dot or space,
// which is refused rather than trimmed.
INSTANTIATE_TEST_SUITE_P(
    SavedGameDialogs, SavedGameFileNameTest,
    testing::Values(NameCase{"NewNameGetsTheExtension", "Mine", "k", "Mine.k"},
                    NameCase{"OwnExtensionKept", "Mine.sav", "k", "Mine.sav"},
                    NameCase{"NoExtensionToAdd", "Mine", "", "Mine"},
                    NameCase{"LongestNameTaken", kLongName, "k", kLongName + ".k"},
                    NameCase{"TooLongWithItsExtension", kLongName + "n", "k", std::nullopt},
                    NameCase{"Empty", "", "k", std::nullopt},
                    NameCase{"ParentFolder", "..", "k", std::nullopt},
                    NameCase{"ThisFolder", ".", "k", std::nullopt},
                    NameCase{"ParentThenName", "..\\Mine", "k", std::nullopt},
                    NameCase{"SlashParent", "../Mine", "k", std::nullopt},
                    NameCase{"Subfolder", "Saves\\Mine", "k", std::nullopt},
                    NameCase{"Drive", "C:Mine", "k", std::nullopt},
                    NameCase{"Rooted", "\\Mine", "k", std::nullopt},
                    NameCase{"TrailingDot", "Mine.", "k", std::nullopt},
                    NameCase{"TrailingSpace", "Mine ", "k", std::nullopt},
                    NameCase{"Device", "CON", "k", std::nullopt},
                    NameCase{"Wildcard", "Mi*", "k", std::nullopt},
                    NameCase{"ControlCharacter", "Mi\tne", "k", std::nullopt}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// One dot is dropped from the front and later ones stay, so ".tar.k" becomes "tar.k". An empty
// extension stays empty.
TEST(SavedGameDialogsTest, DefaultExtensionLosesOnlyALeadingDot) {
    EXPECT_EQ(DefaultSavedGameExtension(".k"), "k");
    EXPECT_EQ(DefaultSavedGameExtension("k"), "k");
    EXPECT_EQ(DefaultSavedGameExtension(".tar.k"), "tar.k");
    EXPECT_EQ(DefaultSavedGameExtension(""), "");
}

// U: holds two saved games, the template's copy, a text file, a folder that
// looks like a saved game, and a saved game one folder down.
class SavedGamePromptTest : public testing::Test {
protected:
    // Game control state is global, so it is reset before the session is installed. The folder
    // must be mounted as the user data drive, or the dialogs would have nothing to list.
    void SetUp() override {
        ResetGameControl();
        fPrevious = InstallGameSession(&fSession);
        ASSERT_TRUE(fEnvironment.MountFolder(kestro::host::kUserDataDrive, fUserData.Path()));
        // The capital K in beta.K is there to show that the extension is matched without regard to
        // case.
        for (const char* name : {"Alpha.k", "beta.K", "Kestro.gam", "notes.txt"}) Write(fUserData / name);
        std::filesystem::create_directories(fUserData / "Dir.k");
        std::filesystem::create_directories(fUserData / "Saves");
        Write(fUserData / "Saves" / "Deep.k");
    }
    void TearDown() override {
        InstallGameSession(fPrevious);
        ResetGameControl();
    }
    static void Write(const std::filesystem::path& path) { std::ofstream(path) << "saved"; }

    kestro::host::ScriptedDialogs& Scripted() { return fEnvironment.Scripted(); }
    // Names and answers go into separate queues: the file prompts take from the first, the message
    // boxes from the second.
    void Script(const std::vector<std::optional<std::string>>& names, const std::vector<DialogResult>& answers) {
        for (const std::optional<std::string>& name : names) Scripted().QueueFileName(name);
        for (DialogResult answer : answers) Scripted().QueueAnswer(answer);
    }
    // Gathers the name each prompt started with, over all prompts shown since the fixture was set
    // up and not just those of the last dialog.
    std::vector<std::string> Proposed() {
        std::vector<std::string> proposed;
        for (const auto& shown : Scripted().PromptLog()) proposed.push_back(shown.prompt.proposedName);
        return proposed;
    }
    // A text without characters may come back as a null pointer, which std::string must not be
    // built from; it is turned into "" so that a cancelled dialog compares simply.
    static std::string Text(const SafeString& text) { return text.Text() != nullptr ? text.Text() : ""; }

    FakeCoreEnvironment fEnvironment;
    TempFolder fUserData{"saved-games"};
    RecordingSession fSession;
    GameSession* fPrevious = nullptr;
    EventQueue fQueue;
};

TEST_F(SavedGamePromptTest, BothListTheSavedGamesOfTheUserDataFolderOnly) {
    // One nullopt for each of the two dialogs, so that both are cancelled at their first prompt.
    Script({std::nullopt, std::nullopt}, {});
    EXPECT_EQ(Text(SaveGameFileDialog()), "");
    EXPECT_EQ(Text(LoadGameFileDialog(fQueue)), "");
    const auto& log = Scripted().PromptLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].prompt.title, "Save");
    EXPECT_TRUE(log[0].prompt.saving);
    EXPECT_EQ(log[1].prompt.title, "Load");
    EXPECT_FALSE(log[1].prompt.saving);
    // The template's copy, the text file, the folder named like a saved game and the file in the
    // subfolder are all left out, for saving and loading alike.
    for (const auto& shown : log) EXPECT_EQ(shown.prompt.names, (Names{"Alpha.k", "beta.K"}));
}

struct SaveCase {
    const char* name;
    std::vector<std::optional<std::string>> names;  // typed into the prompts, nullopt cancels
    std::vector<DialogResult> answers;              // the message boxes' answers
    std::string path;                                // the answer, "" when cancelled
    std::vector<std::string> proposed;               // what each prompt started with
    size_t messages;
};

// The fixture is already used by plain TEST_F tests, so the parameter is mixed in through
// WithParamInterface instead of TestWithParam.
class SaveGamePromptTest : public SavedGamePromptTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveGamePromptTest, AllowsNewNamesAndConfirmsAReplacement) {
    const SaveCase& c = GetParam();
    Script(c.names, c.answers);
    EXPECT_EQ(Text(SaveGameFileDialog()), c.path);
    EXPECT_EQ(Proposed(), c.proposed);
    // Log holds the message boxes, while PromptLog, which Proposed reads, holds the file prompts.
    EXPECT_EQ(Scripted().Log().size(), c.messages);
    // Nothing is written by the prompt itself.
    EXPECT_FALSE(std::filesystem::exists(fUserData / "Gamma.k"));
}

// After a refused replacement the next prompt starts with the full file name, "Alpha.k" for a
// typed "Alpha"; after a name that cannot be used it starts empty. A folder called Dir.k counts as
// unusable, not as something to replace. When the queued names run out, the next prompt acts as
// cancelled, which ends the last case.
INSTANTIATE_TEST_SUITE_P(
    SavedGameDialogs, SaveGamePromptTest,
    testing::Values(
        SaveCase{"Cancelled", {std::nullopt}, {}, "", {""}, 0},
        SaveCase{"NewNameAskedNothing", {"Gamma"}, {}, "U:\\Gamma.k", {""}, 0},
        SaveCase{"ReplacementConfirmed", {"Alpha"}, {DialogResult::Yes}, "U:\\Alpha.k", {""}, 1},
        SaveCase{"OtherCaseReplacesToo", {"ALPHA.K"}, {DialogResult::Yes}, "U:\\ALPHA.K", {""}, 1},
        SaveCase{"ReplacementRefusedAsksAgain", {"Alpha", "Gamma"}, {DialogResult::No}, "U:\\Gamma.k",
                 {"", "Alpha.k"}, 1},
        SaveCase{"RefusedThenCancelled", {"Alpha", std::nullopt}, {DialogResult::No}, "", {"", "Alpha.k"}, 1},
        SaveCase{"FolderNameAsksAgain", {"..\\Escape", "Gamma"}, {}, "U:\\Gamma.k", {"", ""}, 1},
        SaveCase{"FolderOfThatNameAsksAgain", {"Dir.k", std::nullopt}, {}, "", {"", ""}, 1},
        SaveCase{"UsedUpScriptCancelsAnEmptyPrompt", {"Saves\\Deep"}, {}, "", {"", ""}, 1}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(SavedGamePromptTest, SaveProposesTheCurrentGameButNeverTheTemplateCopy) {
    SetCurrentGamePath(Path(String("U:\\beta.K")));
    Script({std::nullopt}, {});
    SaveGameFileDialog();
    // Drive and name are written in another case than the file on disk, so the template's copy
    // must be recognised whatever the case.
    SetCurrentGamePath(Path(String("u:\\KESTRO.GAM")));
    Script({std::nullopt}, {});
    SaveGameFileDialog();
    // Both dialogs add to the same log: the first proposes the current game's file name without
    // its drive, the second nothing.
    EXPECT_EQ(Proposed(), (Names{"beta.K", ""}));
}

// The path is empty when the dialog is cancelled; the counts tell how often it asked and how often
// it showed a message first.
struct LoadCase {
    const char* name;
    std::vector<std::optional<std::string>> names;
    std::string path;
    size_t prompts;
    size_t messages;
};

class LoadGamePromptTest : public SavedGamePromptTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadGamePromptTest, AnswersOnlyAFileThatIsThere) {
    const LoadCase& c = GetParam();
    Script(c.names, {});
    EXPECT_EQ(Text(LoadGameFileDialog(fQueue)), c.path);
    EXPECT_EQ(Scripted().PromptLog().size(), c.prompts);
    EXPECT_EQ(Scripted().Log().size(), c.messages);
}

// Each refused answer costs one message and one further prompt, so two refusals give three prompts
// and two messages. "beta" finds beta.K on disk, yet the path keeps the name as typed with the
// default extension, U:\beta.k. A file that is not listed, such as notes.txt, can still be typed.
INSTANTIATE_TEST_SUITE_P(
    SavedGameDialogs, LoadGamePromptTest,
    testing::Values(LoadCase{"Listed", {"Alpha.k"}, "U:\\Alpha.k", 1, 0},
                    LoadCase{"ExtensionAdded", {"beta"}, "U:\\beta.k", 1, 0},
                    LoadCase{"AnyFileOfTheFolder", {"notes.txt"}, "U:\\notes.txt", 1, 0},
                    LoadCase{"MissingAsksAgain", {"Gamma", "Alpha"}, "U:\\Alpha.k", 2, 1},
                    LoadCase{"FolderRefused", {"Dir.k", std::nullopt}, "", 2, 1},
                    LoadCase{"OutsideRefused", {"Saves\\Deep.k", "../Alpha.k"}, "", 3, 2}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The player may save the running game first, and is asked so even when the
// prompt is then cancelled.
TEST_F(SavedGamePromptTest, LoadLeavesAnOpenGameFirst) {
    SetGameOpen(1);
    SetGameStarted(1);
    // The session answers the question about saving with no, and the file prompt must still
    // follow.
    fSession.fAnswer = false;
    Script({std::nullopt}, {});
    EXPECT_EQ(Text(LoadGameFileDialog(fQueue)), "");
    EXPECT_EQ(fSession.fAsked, (std::vector<uint32_t>{kSaveBeforeLeavingMessage}));
    EXPECT_EQ(Scripted().PromptLog().size(), 1u);

    // The started flag stays at 1 and only the open flag is cleared, so the missing question is
    // down to that flag. The list is emptied first because it still holds the earlier question.
    fSession.fAsked.clear();
    SetGameOpen(0);
    Script({std::nullopt}, {});
    LoadGameFileDialog(fQueue);
    EXPECT_TRUE(fSession.fAsked.empty());
}

}  // namespace
