#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameFlow.h"
#include "content/KVGameState.h"
#include "objectdb/base/FailureFrame.h"
#include "platform/Timer.h"
#include "program/Entry.h"
#include "runtime/TimerHandOver.h"
#include "tests/app/AppFixture.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

class ShutDownTest : public AppFixture {};

// The text of the test title's final report.
constexpr const char* kReportText = "Case closed at the harbour.";

// The report replaces what the desktop held under its name, a link included,
// which is replaced itself: the file it led to keeps its bytes. Without the
// flag nothing is written.
TEST_F(ShutDownTest, TheFinalReportReplacesTheOldOne) {
    Install();
    fs::create_directories(Desktop());
    std::ofstream(Desktop() / "notes.txt") << "the player's own notes";
    fs::create_symlink("notes.txt", Desktop() / "FinalReport.txt");
    Start();
    fApplication->SetWriteFinalReport(1);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_FALSE(fs::is_symlink(Desktop() / "FinalReport.txt"));
    EXPECT_EQ(ReadHostFile(Desktop() / "FinalReport.txt"), kReportText);
    EXPECT_EQ(ReadHostFile(Desktop() / "notes.txt"), "the player's own notes");
    EXPECT_FALSE(fs::exists(Desktop() / "FinalReport.tmp"));

    fs::remove(Desktop() / "FinalReport.txt");
    Start();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_FALSE(fs::exists(Desktop() / "FinalReport.txt"));
}

struct ReportSetting {
    const char* name;
    const char* value;  // the setting's value as the settings file writes it; nullptr: none
    bool written;
    const char* told;   // what stderr says of it; nullptr: nothing
};

void PrintTo(const ReportSetting& c, std::ostream* out) { *out << c.name; }

class FinalReportSetting : public ShutDownTest, public testing::WithParamInterface<ReportSetting> {};

// The program, as assembled, writes the final report when its settings ask:
// a number other than 0 writes the title's report to the desktop at the end
// of the run, 0 or no setting writes none. A value of another type writes
// none and says on stderr how the setting is written; the game runs on.
TEST_P(FinalReportSetting, DecidesWhetherARunWritesTheReport) {
    const ReportSetting& c = GetParam();
    Install();
    fs::create_directories(Desktop());
    const fs::path settings = fRoot / "settings.ini";
    std::ofstream out(settings, std::ios::binary);
    out << "[HKEY_CURRENT_USER\\Software\\Vantrell\\Kestro\\Options]\n";
    if (c.value != nullptr) out << "\"WriteFinalReport\"=" << c.value << "\n";
    out.close();
    HeadlessRun run;
    run.reportBoxes = false;
    std::string error;
    testing::internal::CaptureStderr();
    const int code = RunHeadless(ProgramPaths(settings), run, &error);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << error << told;
    if (c.written) {
        EXPECT_EQ(ReadHostFile(Desktop() / "FinalReport.txt"), kReportText);
    } else {
        EXPECT_FALSE(fs::exists(Desktop() / "FinalReport.txt"));
    }
    if (c.told != nullptr) {
        EXPECT_THAT(told, testing::HasSubstr(c.told));
    } else {
        EXPECT_THAT(told, testing::Not(testing::HasSubstr("WriteFinalReport")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, FinalReportSetting,
    testing::Values(ReportSetting{"On", "number:1", true, nullptr},
                    ReportSetting{"AnyOtherNumber", "number:4294967295", true, nullptr},
                    ReportSetting{"Off", "number:0", false, nullptr},
                    ReportSetting{"Missing", nullptr, false, nullptr},
                    ReportSetting{"Text", "text:\"yes\"", false,
                                  "the setting \"WriteFinalReport\" in [HKEY_CURRENT_USER\\Software\\Vantrell\\Kestro\\"
                                  "Options] is text, not a number; no final report is written (\"WriteFinalReport\"="
                                  "number:1 asks for one, number:0 for none)"},
                    ReportSetting{"Bytes", "hex:01", false, "is bytes, not a number"}),
    [](const testing::TestParamInfo<ReportSetting>& info) { return std::string(info.param.name); });

// A settings file larger than the game ever writes (64 KB) is damaged,
// however well formed: it is set aside, and the game starts with the
// defaults (here: no final report) and says so on stderr.
TEST_F(ShutDownTest, ASettingsFileLargerThanTheGameWritesIsSetAsideAndTheDefaultsUsed) {
    Install();
    fs::create_directories(Desktop());
    const fs::path settings = fRoot / "settings.ini";
    std::string text = "[HKEY_CURRENT_USER\\Software\\Vantrell\\Kestro\\Options]\n\"WriteFinalReport\"=number:1\n";
    text += "[HKEY_CURRENT_USER\\Software\\Peldorine\\Kestro\\Preferences]\n\"Exe Full Path\"=text:\"";
    text += std::string(64 << 10, 'x') + "\"\n";
    std::ofstream(settings, std::ios::binary) << text;
    HeadlessRun run;
    run.reportBoxes = false;
    std::string error;
    testing::internal::CaptureStderr();
    const int code = RunHeadless(ProgramPaths(settings), run, &error);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0) << error << told;
    EXPECT_THAT(told, testing::HasSubstr("settings file " + settings.string() + " is damaged (too large); using defaults"));
    EXPECT_FALSE(fs::exists(Desktop() / "FinalReport.txt"));
    EXPECT_EQ(ReadHostFile(fs::path(settings.string() + ".damaged")), text);
    if (fs::exists(settings)) {
        EXPECT_LE(fs::file_size(settings), static_cast<uintmax_t>(64 << 10));
    }
}

// Preferences the script changed are saved once, at shut-down; unchanged
// ones are not.
TEST_F(ShutDownTest, ChangedPreferencesAreSavedOnce) {
    Install();
    for (const auto& [mode, saves] : std::vector<std::pair<int32_t, int>>{{0, 0}, {4, 0}, {5, 1}}) {
        fPreferences = {};
        fPreferences.changeMode = mode;
        Start();
        EXPECT_EQ(RunProgram(), 0);
        EXPECT_EQ(fPreferences.saves, saves) << mode;
    }
}

// An object made for events that still wait for a timer or for a disc ends
// with the shut-down, once: no later turn will ever bring it to life.
TEST_F(ShutDownTest, ObjectsMadeForWaitingEventsEndOnce) {
    using namespace runtime_fixtures;
    Install();
    Start();
    ASSERT_TRUE(StartUntil("PlayIntro"));
    Trace trace;
    auto* const timed = new FakeObject(trace, kAssetPlayerKind, 1);
    auto record = std::make_unique<WaitRecord>();
    record->fObject = std::make_unique<Timer>(Milliseconds(2000), false);
    record->fEvents.emplace();
    record->fEvents->push_back(new ActivationEvent(timed));
    record->fMadeObjects.push_back(timed);
    ASSERT_NE(fApplication->HandOvers().AddWaitRecord(std::move(record)), 0);
    auto* const held = new FakeObject(trace, kViewKind, 2);
    SetDiscRequest(1, nullptr, {new ActivationEvent(held)}, 0, 0, 0, 0, {held});

    Finish();
    EXPECT_EQ(trace, (Trace{{"destroyed", kAssetPlayerKind, 1}, {"destroyed", kViewKind, 2}}));
    EXPECT_EQ(gPendingDiscRequest, nullptr);
}

struct LanguageCase {
    const char* text;  // nullptr: no language asset
    int32_t language;
};

class LanguageTest : public AppFixture, public testing::WithParamInterface<LanguageCase> {};

// The language asset's text chooses the language, byte for byte.
TEST_P(LanguageTest, ComesFromTheLanguageAsset) {
    const LanguageCase& c = GetParam();
    if (c.text == nullptr) {
        Install();
    } else {
        Install(WithLanguageAsset(c.text));
    }
    Start();
    ASSERT_TRUE(StartUntil("ChooseLanguage"));
    EXPECT_EQ(fApplication->GetLanguage(), c.language);
    Finish();
}

INSTANTIATE_TEST_SUITE_P(Texts, LanguageTest,
                         testing::Values(LanguageCase{nullptr, 0}, LanguageCase{"english", 1},
                                         LanguageCase{"English", 0}, LanguageCase{"german", 3},
                                         LanguageCase{"japanese", 6}, LanguageCase{"klingon", 0}));

class SavedGameTest : public AppFixture {};

// The new-game copy binds no game state. Another saved game is bound, and a
// game state lacking its e-mail parts gets them, keeping the parts it had.
TEST_F(SavedGameTest, AnotherSavedGameGetsEveryPart) {
    Install({{"fEmailId = email\nfEmailReadId = email-read\nfEmailPendingId = email-pending\n", ""}});
    Start();
    ASSERT_TRUE(StartUntil("OpenDatabases"));
    EXPECT_EQ(fApplication->GameStateHolder()->Definition(), nullptr);

    GameDatabase& database = *fApplication->Database();
    ASSERT_EQ(CNeoFailure::Try([&] { database.StateStore().Close(false); }), 0);
    fs::copy_file(User() / "Kestro.gam", User() / "Other.gam");
    ASSERT_TRUE(fApplication->OpenSavedGame(Path(String("U:\\Other.gam"))));
    KVGameState* state = fApplication->GameStateHolder()->Definition();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  EXPECT_NE(state->GetConversationHistory(&database), nullptr);
                  EXPECT_NE(state->GetPDANotes(&database), nullptr);
                  EXPECT_NE(state->GetEmail(&database), nullptr);
                  EXPECT_NE(state->GetEmailRead(&database), nullptr);
                  EXPECT_NE(state->GetEmailPending(&database), nullptr);
              }),
              0);
    EXPECT_TRUE(Messages().empty());
    Finish();
}

}  // namespace
