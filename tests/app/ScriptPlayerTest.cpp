// The program's headless script player, run through the program's entry as
// a user runs it: a script on the test title writes a PNG of the frame at
// each shot and ends with 0; a bad line is named by its number and ends
// with 2 before anything starts; without a title the program names what it
// looked for and where, in one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/PngFile.h"
#include "program/Entry.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

class ScriptPlayerTest : public AppFixture {
protected:
    // Runs the program with the arguments after its name; its exit code, and
    // what it wrote to stderr in *errors.
    int Run(std::vector<std::string> arguments, std::string* errors = nullptr) {
        arguments.insert(arguments.begin(), "kestro");
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStderr();
        const int code = KestroMain(static_cast<int>(arguments.size()), argv.data());
        const std::string written = testing::internal::GetCapturedStderr();
        if (errors != nullptr) *errors = written;
        return code;
    }
    // Plays the script on the installed title, its shots into Shots().
    int Play(const fs::path& script, std::string* errors) {
        return Run({"--headless", "--install", Installed().string(), "--script", script.string(), "--shots",
                    Shots().string()},
                   errors);
    }
    fs::path Script(const std::string& text) {
        const fs::path file = fRoot / "play.txt";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    void SetUp() override {
        AppFixture::SetUp();
        fs::create_directories(Installed());
        fs::create_directories(Shots());
        // The program's folders follow XDG under the temporary folder.
        setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        AppFixture::TearDown();
    }
    fs::path Shots() const { return fRoot / "shots"; }
};

TEST_F(ScriptPlayerTest, AScriptWritesItsShotsAndEndsWithZero) {
    Install();
    const fs::path script = Script("# a new game, a click and two frames\nshot start\nwait 100\nmove 320 200\n"
                                   "press\nrelease\nkey Escape\nwait 50\nshot after\n");
    std::string errors;
    EXPECT_EQ(Play(script, &errors), 0)
        << errors;
    for (const char* name : {"start.png", "after.png"}) {
        const auto image = kestro::host::ReadPng(Shots() / name);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->width, 640);
        EXPECT_EQ(image->height, 480);
    }
    EXPECT_TRUE(fs::exists(fRoot / "data" / "kestro" / "Kestro.gam"));
}

// The headless display is a true-colour one that takes the depth a preset
// asks for, as the SDL backend's does: coming back from the Options screen
// to the main menu tells the player nothing about the colour depth, with the
// high preset's depth and with the low preset's.
class DepthOnATrueColourDisplay : public ScriptPlayerTest, public testing::WithParamInterface<char> {};

TEST_P(DepthOnATrueColourDisplay, NeedsNoAdviceAfterOptions) {
    Install();
    const fs::path settings = fRoot / "config" / "kestro" / "settings.ini";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings, std::ios::binary)
        << "[HKEY_CURRENT_USER\\Software\\Peldorine\\Kestro\\Preferences]\n\"Auto Set Depth\"=number:"
        << int(GetParam()) << "\n";
    // A new game, the menu from its corner, Options, and back with Escape.
    const fs::path script = Script(
        "wait 3000\nmove 500 95\npress\nrelease\nwait 800\nmove 570 17\npress\nrelease\nwait 800\n"
        "move 500 292\npress\nrelease\nwait 800\nkey Escape\nwait 800\nshot menu\n");
    std::string errors;
    ASSERT_EQ(Play(script, &errors), 0)
        << errors;
    EXPECT_TRUE(fs::exists(Shots() / "menu.png")) << errors;
    EXPECT_EQ(errors.find("colour depth"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Presets, DepthOnATrueColourDisplay, testing::Values('H', 'L'),
                         [](const testing::TestParamInfo<char>& info) {
                             return std::string(info.param == 'H' ? "High" : "Low");
                         });

// The shots' folder is made when missing, with the folders above it, as
// `mkdir -p` makes it.
TEST_F(ScriptPlayerTest, TheShotsFolderIsMadeWithTheFoldersAboveIt) {
    Install();
    const fs::path shots = fRoot / "new" / "shots";
    std::string errors;
    EXPECT_EQ(Run({"--headless", "--install", Installed().string(), "--script", Script("shot start\n").string(),
                   "--shots", shots.string()},
                  &errors),
              0)
        << errors;
    EXPECT_TRUE(fs::exists(shots / "start.png")) << errors;
}

// A shots' folder that cannot be made is refused before anything starts:
// exit 1, one line naming the folder and why.
TEST_F(ScriptPlayerTest, AShotsFolderThatCannotBeMadeIsRefusedBeforeAnythingStarts) {
    Install();
    std::ofstream(fRoot / "file", std::ios::binary) << "x";
    const struct {
        fs::path shots;
        const char* why;
    } kCases[] = {
        {fRoot / "file", "is a file, not a folder"},
        {fRoot / "file" / "shots", "a part of the path is not a folder"},
    };
    for (const auto& c : kCases) {
        std::string errors;
        EXPECT_EQ(Run({"--headless", "--install", Installed().string(), "--script", Script("shot start\n").string(),
                       "--shots", c.shots.string()},
                      &errors),
                  1)
            << c.why;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(c.shots.string() + ": " + c.why), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(fRoot / "data" / "kestro" / "Kestro.gam")) << "nothing starts";
    }
}

// A close request ends the program, as closing its window does: exit 0, and
// the steps after it are not played.
TEST_F(ScriptPlayerTest, ACloseEndsTheProgramBeforeTheStepsAfterIt) {
    Install();
    std::string errors;
    EXPECT_EQ(Play(Script("wait 3000\nshot before\nclose\nwait 100\nshot after\n"), &errors), 0) << errors;
    EXPECT_TRUE(fs::exists(Shots() / "before.png")) << errors;
    EXPECT_FALSE(fs::exists(Shots() / "after.png"));
}

// A close during a box that begins the script closes the box start-up shows
// on a first run, the question of how the game is to play: the program ends
// with 0 and, the question unanswered, stores no preferences.
TEST_F(ScriptPlayerTest, ACloseDuringTheFirstRunQuestionEndsTheProgramWithoutPreferences) {
    Install();
    std::string errors;
    EXPECT_EQ(Play(Script("close during box\nwait 3000\nshot after\n"), &errors), 0) << errors;
    EXPECT_FALSE(fs::exists(Shots() / "after.png"));
    EXPECT_FALSE(fs::exists(fRoot / "config" / "kestro" / "settings.ini"));
    // Answered, the question stores them.
    EXPECT_EQ(Play(Script("wait 3000\nshot after\n"), &errors), 0) << errors;
    EXPECT_TRUE(fs::exists(Shots() / "after.png"));
    EXPECT_TRUE(fs::exists(fRoot / "config" / "kestro" / "settings.ini"));
}

TEST_F(ScriptPlayerTest, ABadLineNamesItsNumberAndEndsWithTwo) {
    Install();
    const fs::path script = Script("wait 10\nmove 1 2\nshot ../outside\n");
    std::string errors;
    EXPECT_EQ(Play(script, &errors), 2);
    EXPECT_NE(errors.find("line 3: "), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_empty(Shots()));
    EXPECT_FALSE(fs::exists(fRoot / "data" / "kestro" / "Kestro.gam")) << "nothing starts";
}

// The screen options are refused where they mean nothing, and a size must be
// a size: bad usage, exit 2, one usage line naming what was wrong.
TEST_F(ScriptPlayerTest, ScreenOptionsThatMeanNothingAreBadUsage) {
    Install();
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } kCases[] = {
        {{"--headless", "--window"}, "--window and --headless"},
        {{"--screen", "800x600"}, "--screen is for --headless"},
        {{"--headless", "--screen", "800"}, "not 800"},
        {{"--headless", "--screen", "0x600"}, "not 0x600"},
        {{"--headless", "--screen", "800x600x"}, "not 800x600x"},
        {{"--headless", "--screen", "99999x600"}, "not 99999x600"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--install", Installed().string()});
        std::string errors;
        EXPECT_EQ(Run(arguments, &errors), 2) << c.named;
        EXPECT_NE(errors.find(c.named), std::string::npos) << errors;
    }
}

TEST_F(ScriptPlayerTest, WithoutATitleOneLineNamesWhatWasLookedForWhere) {
    std::string errors;
    EXPECT_EQ(Run({"--headless", "--install", Installed().string()}, &errors), 1);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(Installed().string()), std::string::npos) << errors;
    EXPECT_NE(errors.find("Kestro.hdb"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Kestro.gam"), std::string::npos) << errors;
}

}  // namespace
