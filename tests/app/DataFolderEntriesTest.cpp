// What stands in the user's data folder at the names the game writes, met by
// the program as it is assembled (RunHeadless on the test title): New game
// on the main menu, then Alt+S and the name SAVE into slot 0 ("SAVE.k").
// (1) A hard link or a symbolic link at "Kestro.gam", "Temp.gam" or
//     "SAVE.k" is replaced: the file it leads to, outside the data folder,
//     keeps its bytes, and the game is saved.
// (2) A link left at the working copy's temporary name, leading outside,
//     does not stop a new game.
// (3) A folder at one of those names is never emptied or replaced; the
//     player is told that a folder stands there and what to do about it,
//     not to reinstall or to make room on the disk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

constexpr const char* kNewGameThenSave =
    "wait 3000\n"
    "move 500 95\npress\nrelease\nwait 500\n"
    "key Alt+S\nwait 50\nkey S\nkey A\nkey V\nkey E\nwait 50\nkey Return\nwait 50\n"
    "shot after-save\n";

constexpr const char* kVictimText = "the player's own file, outside the data folder";
constexpr const char* kFolderText = "kept in a folder of the player's";

// What is put at a name in the data folder before the run.
enum class Put { kHardLink, kSymlink, kFolder };

struct EntryCase {
    const char* fName;
    const char* fEntry;  // the name in the data folder
    Put fPut;
    bool fSaved;         // the run ends with the game saved in "SAVE.k"
    // What the one box shown holds; null when none is shown.
    const char* fTold = nullptr;
    bool fShowsFolder = false;  // the box names the data folder itself
    bool fStartsUp = true;      // else the run ends at start-up with a failure
};
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.fName; }

class DataFolderEntriesTest : public AppFixture, public testing::WithParamInterface<EntryCase> {
protected:
    fs::path Victim() const { return fRoot / "outside" / "victim"; }
};

TEST_P(DataFolderEntriesTest, NothingOutsideIsWrittenAndTheBoxSaysWhatIsInTheWay) {
    const EntryCase& c = GetParam();
    Install();
    const fs::path shots = fRoot / "shots";
    for (const fs::path& folder : {shots, Desktop(), User(), Victim().parent_path()}) fs::create_directories(folder);
    std::ofstream(Victim(), std::ios::binary) << kVictimText;
    const fs::path at = User() / c.fEntry;
    switch (c.fPut) {
        case Put::kHardLink:
            fs::create_hard_link(Victim(), at);
            break;
        case Put::kSymlink:
            fs::create_symlink(Victim(), at);
            break;
        case Put::kFolder:
            fs::create_directory(at);
            std::ofstream(at / "notes.txt", std::ios::binary) << kFolderText;
            break;
    }

    std::string error;
    const auto steps = kestro::host::InputScript::Parse(kNewGameThenSave, &error);
    ASSERT_TRUE(steps.has_value()) << error;
    std::optional<ScriptPlayer> player;
    std::vector<std::string> told;
    HeadlessRun run;
    run.reportBoxes = false;
    run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
        player.emplace(application, host, shots);
        player->Begin(*steps);
        application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
    };
    run.beforeLoop = [&](Application&, kestro::host::HeadlessHost&) {
        std::string why;
        const bool played = player->Play(*steps, &why);
        EXPECT_TRUE(played) << why;
        return played;
    };
    run.afterRun = [&told](kestro::host::HeadlessHost& host) {
        for (const auto& shown : host.Answers().Log()) told.push_back(shown.text);
    };
    testing::internal::CaptureStderr();
    const int code = RunHeadless(ProgramPaths(), run, &error);
    const std::string logged = testing::internal::GetCapturedStderr();
    player.reset();
    EXPECT_EQ(code, c.fStartsUp ? 0 : 1) << error << logged;

    EXPECT_EQ(ReadHostFile(Victim()), kVictimText) << logged;
    if (c.fPut == Put::kFolder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(at))) << "the player's folder stays";
        EXPECT_EQ(ReadHostFile(at / "notes.txt"), kFolderText) << "and so does what it holds";
    }
    const fs::path save = User() / "SAVE.k";
    if (c.fSaved) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(save))) << logged;
        EXPECT_GT(fs::file_size(save), 0u);
    } else if (std::string(c.fEntry) != "SAVE.k") {
        EXPECT_FALSE(fs::exists(fs::symlink_status(save)));
    }
    if (c.fTold == nullptr) {
        EXPECT_THAT(told, testing::IsEmpty()) << logged;
        return;
    }
    ASSERT_EQ(told.size(), 1u) << logged;
    EXPECT_THAT(told[0], testing::HasSubstr(c.fTold));
    if (c.fShowsFolder) {
        EXPECT_THAT(told[0], testing::HasSubstr(User().string())) << "where the folder stands";
    }
    EXPECT_THAT(told[0], testing::Not(testing::HasSubstr("reinstall")));
    EXPECT_THAT(told[0], testing::Not(testing::HasSubstr("room on the disk")));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DataFolderEntriesTest,
    testing::Values(EntryCase{"HardLinkAtTheTemplatesCopy", "Kestro.gam", Put::kHardLink, true, nullptr},
                    EntryCase{"SymlinkAtTheTemplatesCopy", "Kestro.gam", Put::kSymlink, true, nullptr},
                    EntryCase{"HardLinkAtTheWorkingCopy", "Temp.gam", Put::kHardLink, true, nullptr},
                    EntryCase{"SymlinkAtTheWorkingCopy", "Temp.gam", Put::kSymlink, true, nullptr},
                    EntryCase{"HardLinkAtTheSavedGame", "SAVE.k", Put::kHardLink, true, nullptr},
                    EntryCase{"SymlinkAtTheSavedGame", "SAVE.k", Put::kSymlink, true, nullptr},
                    EntryCase{"SymlinkAtTheCopysTemporary", "Temp.gam.copying", Put::kSymlink, true, nullptr},
                    EntryCase{"FolderAtTheTemplatesCopy", "Kestro.gam", Put::kFolder, false,
                              "folder named Kestro.gam", true,
                              false},
                    EntryCase{"FolderAtTheWorkingCopy", "Temp.gam", Put::kFolder, false, "folder named Temp.gam",
                              true},
                    EntryCase{"FolderAtTheSavedGame", "SAVE.k", Put::kFolder, false, "a folder of that name"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.fName); });

}  // namespace KESTRO_UNITY_ID
