// A journal beside a saved game, met by the program as it is assembled
// (RunHeadless on the test title). The game never writes a saved game in
// place (a save is a temporary renamed over it), so a journal there was left
// by something else. A first run saves the game as "SAVE.k" in slot 0; a
// journal of 32 bytes, a header alone saying the file was empty, is put
// beside it; a second run opens the load screen on the main menu and closes
// it again.
// (1) The load screen's check writes nothing: the saved game, and the file
//     outside the data folder that a hard link at its name leads to, keep
//     every byte, and the journal stays where it is.
// (2) A journal naming its file as empty is one the check cannot see past:
//     the slot's file is not read, and the log says why. One in the older
//     form names no file and is nothing to the saved game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "objectdb/file/Journal.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

constexpr const char* kNewGameThenSave =
    "wait 3000\n"
    "move 500 95\npress\nrelease\nwait 500\n"
    "key Alt+S\nwait 50\nkey S\nkey A\nkey V\nkey E\nwait 50\nkey Return\nwait 50\n";

constexpr const char* kLoadScreenOpenedAndClosed =
    "wait 3000\n"
    "move 500 140\npress\nrelease\nwait 50\nshot load-screen\n"
    "key Escape\nwait 50\nshot closed\n";

// What the pager logs when a file opened to read has a journal to roll back.
constexpr const char* kNotRolledBack = "it is not rolled back";

class SavedGameJournalTest : public AppFixture {
protected:
    fs::path Settings() const { return fRoot / "settings.ini"; }
    fs::path Shots() const { return fRoot / "shots"; }

    // Plays script on the program; what it logged on stderr.
    std::string Play(const char* script) {
        std::string error;
        const auto steps = kestro::host::InputScript::Parse(script, &error);
        EXPECT_TRUE(steps.has_value()) << error;
        if (!steps.has_value()) return {};
        std::optional<ScriptPlayer> player;
        HeadlessRun run;
        run.reportBoxes = false;
        run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
            player.emplace(application, host, Shots());
            player->Begin(*steps);
            application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
        };
        run.beforeLoop = [&](Application&, kestro::host::HeadlessHost&) {
            std::string why;
            const bool played = player->Play(*steps, &why);
            EXPECT_TRUE(played) << why;
            return played;
        };
        testing::internal::CaptureStderr();
        const int code = RunHeadless(ProgramPaths(Settings()), run, &error);
        const std::string logged = testing::internal::GetCapturedStderr();
        player.reset();
        EXPECT_EQ(code, 0) << error << logged;
        return logged;
    }

    // Whether the file holds these bytes; else how long it is.
    static testing::AssertionResult SameBytes(const fs::path& path, const std::string& bytes) {
        const std::string held = ReadHostFile(path);
        if (held == bytes) return testing::AssertionSuccess();
        return testing::AssertionFailure() << path << " holds " << held.size() << " bytes, not the "
                                           << bytes.size() << " it held";
    }

    static void WriteHostFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

struct JournalCase {
    const char* fName;
    bool fNamesFile;  // the current form; else the older "KJOURNAL" one
    bool fHardLink;   // "SAVE.k" is a hard link to a file outside the data folder
};

TEST_F(SavedGameJournalTest, OpeningTheLoadScreenWritesNothingAndRollsNothingBack) {
    Install();
    for (const fs::path& folder : {Shots(), Desktop(), User(), fRoot / "outside"}) fs::create_directories(folder);
    Play(kNewGameThenSave);
    const fs::path save = User() / "SAVE.k";
    const std::string saved = ReadHostFile(save);
    ASSERT_GT(saved.size(), Journal::kHeaderSize);

    const JournalCase kCases[] = {
        {"current form beside the saved game", true, false},
        {"older form beside the saved game", false, false},
        {"current form beside a hard link", true, true},
        {"older form beside a hard link", false, true},
    };
    for (const JournalCase& c : kCases) {
        SCOPED_TRACE(c.fName);
        const fs::path outside = fRoot / "outside" / "SAVE.k";
        fs::remove(save);
        fs::remove(outside);
        std::ofstream(c.fHardLink ? outside : save, std::ios::binary) << saved;
        if (c.fHardLink) fs::create_hard_link(outside, save);
        std::vector<uint8_t> journal(Journal::kHeaderSize);
        const Journal::Header header{0, 0x5EED, c.fNamesFile, Journal::FileIdentity(nullptr, 0)};
        Journal::WriteHeader(journal.data(), header);
        const fs::path journalPath = User() / "SAVE.k-journal";
        WriteHostFile(journalPath, journal);

        const std::string logged = Play(kLoadScreenOpenedAndClosed);

        EXPECT_TRUE(SameBytes(save, saved)) << logged;
        if (c.fHardLink) {
            EXPECT_TRUE(SameBytes(outside, saved));
            EXPECT_EQ(fs::hard_link_count(save), 2u);
        }
        EXPECT_TRUE(SameBytes(journalPath, std::string(journal.begin(), journal.end())));
        EXPECT_FALSE(fs::exists(User() / "SAVE.k-journal.foreign"));
        if (c.fNamesFile) {
            EXPECT_THAT(logged, testing::HasSubstr(kNotRolledBack));
        } else {
            EXPECT_THAT(logged, testing::Not(testing::HasSubstr(kNotRolledBack)));
        }
        fs::remove(journalPath);
    }
    fs::remove(fRoot / "outside" / "SAVE.k");
}

}  // namespace KESTRO_UNITY_ID
