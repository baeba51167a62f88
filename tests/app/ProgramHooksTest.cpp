// The program as a player runs it (kestro --headless on the test title, a
// script of input and shots, or the same headless run with a look at the
// game before it ends), for what the main menu hands to the game above it:
// Continue after a restart opens the game saved last, and Resume brings in
// what the options screen changed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/PngFile.h"
#include "host/headless/InputScript.h"
#include "host/quickdraw/PictReader.h"
#include "host/raster/PixelBuffer.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "content/KVIcons.h"
#include "runtime/IconBars.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tools/make-test-title-src/TestTitlePanelMedia.h"
#include "tools/make-test-title-src/TestTitlePictures.h"
#include "tools/make-test-title-src/TestTitleSaveScreenMedia.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

// Start-up's intro, then New game on the main menu: the pier.
constexpr const char* kNewGame = "wait 3000\nmove 500 95\npress\nrelease\n";
// The bollard turns the player to the lighthouse; Alt+S and a typed name
// save there into slot 0.
constexpr const char* kSaveAtTheLighthouse =
    "move 450 320\npress\nrelease\nwait 1000\nkey Alt+S\nwait 50\nkey S\nkey A\nkey V\nkey E\nkey Return\nwait 50\n"
    "shot saved\n";
// In a game, the main menu's Options screen switches the Inventory
// preference to keep the items in view, and Resume brings the game back.
constexpr const char* kKeepTheInventoryInView =
    "wait 50\nkey Escape\nwait 50\n"            // the menu over the game
    "move 500 290\npress\nrelease\nwait 100\n" // Options
    "move 520 430\npress\nrelease\nwait 50\n"  // the Inventory switch
    "move 120 430\npress\nrelease\nwait 100\n" // back to the menu
    "move 500 240\npress\nrelease\nwait 50\n"; // Resume
// Start-up's intro, then Continue on the main menu.
constexpr const char* kContinue = "wait 3000\nmove 500 240\npress\nrelease\nwait 50\nshot continued\n";

class ProgramHooksTest : public AppFixture {
protected:
    // What the test reads of the game once the script has played.
    // It may play more input (Lines) into the running game.
    using Lines = std::function<void(const std::string&)>;
    using Look = std::function<void(Application&, const Lines&)>;

    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        AppFixture::TearDown();
    }

    // Runs the program on the script's lines, its shots going to a folder
    // of the run's name; the exit code.
    int Run(const std::string& name, const std::string& lines)
    {
        const fs::path script = fRoot / (name + ".script");
        std::ofstream(script, std::ios::binary) << lines;
        fs::create_directories(fRoot / name);
        std::vector<std::string> arguments = {"kestro",         "--headless", "--install", Installed().string(),
                                              "--script",       script.string(), "--shots", (fRoot / name).string()};
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        return KestroMain(static_cast<int>(arguments.size()), argv.data());
    }

    // The same headless run as the program's, the script played as --script
    // plays it; look sees the game before it ends.
    void RunAndLook(const std::string& lines, const Look& look)
    {
        std::string error;
        const auto steps = kestro::host::InputScript::Parse(lines, &error);
        ASSERT_TRUE(steps.has_value()) << error;
        kestro::host::HostPaths paths = kestro::host::HostPaths::Defaults();
        paths.installFolder = Installed();
        fs::create_directories(fRoot / "look");
        std::optional<ScriptPlayer> player;
        HeadlessRun run;
        run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
            player.emplace(application, host, fRoot / "look");
            player->Begin(*steps);
            application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
        };
        run.beforeLoop = [&](Application& application, kestro::host::HeadlessHost&) {
            std::string why;
            const bool played = player->Play(*steps, &why);
            EXPECT_TRUE(played) << why;
            const Lines more = [&player](const std::string& text) {
                std::string why;
                const auto parsed = kestro::host::InputScript::Parse(text, &why);
                ASSERT_TRUE(parsed.has_value()) << why;
                EXPECT_TRUE(player->Play(*parsed, &why)) << why;
            };
            if (played) look(application, more);
            return played;
        };
        EXPECT_EQ(RunHeadless(paths, run, &error), 0) << error;
    }

    // How many pixels of the shot's view band differ from the view picture
    // of the title drawn alone; -1 without the shot.
    int64_t ViewBandDifferences(const std::string& run, const std::string& shot, const char* pictureName) const
    {
        const ViewPicture* picture = nullptr;
        for (const ViewPicture& candidate : kViewPictures) {
            if (std::string(candidate.fName) == pictureName) picture = &candidate;
        }
        if (picture == nullptr) return -1;
        return RegionDifferences(run, shot, ViewPictureFile(*picture),
                                 Rect(kViewCorner.x, kViewCorner.y, kViewCorner.x + kViewPictureWidth,
                                      kViewCorner.y + kViewPictureHeight));
    }

    // How many pixels of the shot's region differ from the screen's
    // background, read at the frame's bottom left corner; -1 without the shot.
    int64_t BackgroundDifferences(const std::string& run, const std::string& shot, const Rect& region) const
    {
        const auto frame = kestro::host::ReadPng(fRoot / run / (shot + ".png"));
        if (!frame.has_value()) return -1;
        const size_t width = static_cast<size_t>(frame->width);
        const uint32_t background = frame->pixels[(static_cast<size_t>(frame->height) - 1) * width] & 0xFFFFFF;
        int64_t differences = 0;
        for (int32_t y = region.top; y < region.bottom; ++y) {
            for (int32_t x = region.left; x < region.right; ++x) {
                const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
                if ((frame->pixels[at] & 0xFFFFFF) != background) ++differences;
            }
        }
        return differences;
    }

    // Where the key's picture, drawn alone, stands whole in the inventory
    // bar's area of the shot; none when it stands nowhere there.
    std::optional<Rect> KeyInTheBar(const std::string& run, const std::string& shot) const
    {
        const auto frame = kestro::host::ReadPng(fRoot / run / (shot + ".png"));
        if (!frame.has_value()) return std::nullopt;
        const std::string bytes = ReadHostFile(Installed() / kKeyIconPictureName);
        kestro::host::PixelBuffer alone;
        EXPECT_TRUE(alone.Allocate(kKeyIconPictureWidth, kKeyIconPictureHeight, 17));
        const auto* const data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_TRUE(kestro::host::DrawPict(kestro::host::PictFileData(std::span<const uint8_t>(data, bytes.size())),
                                           alone, alone.Bounds()));
        const auto standsAt = [&](int32_t left, int32_t top) {
            for (int32_t y = 0; y < kKeyIconPictureHeight; ++y) {
                for (int32_t x = 0; x < kKeyIconPictureWidth; ++x) {
                    const size_t at = static_cast<size_t>(top + y) * static_cast<size_t>(frame->width) +
                                      static_cast<size_t>(left + x);
                    if ((frame->pixels[at] & 0xFFFFFF) != (alone.GetColor(x, y) & 0xFFFFFF)) return false;
                }
            }
            return true;
        };
        const Rect bar = InventoryBar::Bounds();
        for (int32_t top = bar.top; top + kKeyIconPictureHeight <= bar.bottom; ++top) {
            for (int32_t left = bar.left; left + kKeyIconPictureWidth <= bar.right; ++left) {
                if (standsAt(left, top)) {
                    return Rect(left, top, left + kKeyIconPictureWidth, top + kKeyIconPictureHeight);
                }
            }
        }
        return std::nullopt;
    }

    // How many pixels of the shot's region differ from the picture file's
    // bytes drawn alone at the region's size; -1 without the shot.
    int64_t RegionDifferences(const std::string& run, const std::string& shot, const std::string& bytes,
                              const Rect& region) const
    {
        const auto frame = kestro::host::ReadPng(fRoot / run / (shot + ".png"));
        if (!frame.has_value() || region.IsEmpty()) return -1;
        const auto width = static_cast<int32_t>(region.Width());
        const auto height = static_cast<int32_t>(region.Height());
        kestro::host::PixelBuffer alone;
        EXPECT_TRUE(alone.Allocate(width, height, 17));
        const auto* const data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_TRUE(kestro::host::DrawPict(kestro::host::PictFileData(std::span<const uint8_t>(data, bytes.size())),
                                           alone, alone.Bounds()));
        int64_t differences = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(region.top + y) * static_cast<size_t>(frame->width) +
                                  static_cast<size_t>(region.left + x);
                if ((frame->pixels[at] & 0xFFFFFF) != (alone.GetColor(x, y) & 0xFFFFFF)) ++differences;
            }
        }
        return differences;
    }
};

// Continue on the menu of a new run opens the game the player saved last,
// not a new one: the view is the lighthouse where the first run saved.
TEST_F(ProgramHooksTest, ContinueAfterARestartOpensTheGameSavedLast)
{
    ASSERT_EQ(Run("first", std::string(kNewGame) + kSaveAtTheLighthouse), 0);
    ASSERT_EQ(ViewBandDifferences("first", "saved", "lighthouse.pic"), 0);
    ASSERT_EQ(Run("second", kContinue), 0);
    EXPECT_EQ(ViewBandDifferences("second", "continued", "lighthouse.pic"), 0);
}

// In a game, the main menu's Options screen switches the Inventory
// preference to keep the items in view; back on the menu, Resume brings the
// game back with the inventory bar and its items shown, the pointer far from
// the bar.
TEST_F(ProgramHooksTest, ResumeShowsTheInventoryThatTheOptionsScreenKeepsInView)
{
    const std::string lines = std::string(kNewGame) + kKeepTheInventoryInView + "move 320 200\nwait 100\n";
    bool looked = false;
    RunAndLook(lines, [&looked](Application& application, const Lines&) {
        looked = true;
        RuntimeObjectTable& table = *application.RuntimeObjects();
        EXPECT_EQ(application.Settings()->InventoryMode(), 'V');
        EXPECT_EQ(table.FirstOfKind(kMainMenuKind), nullptr) << "the game is back";
        RuntimeObject* const bar = table.FirstOfKind17();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetState(), 1) << "the inventory bar is shown";
        const std::vector<RuntimeObject*> items = table.Snapshot(kInventoryItemKind);
        ASSERT_FALSE(items.empty());
        for (RuntimeObject* const item : items) EXPECT_NE(item->GetState(), 0) << item->GetObjectId();
    });
    EXPECT_TRUE(looked);
}

// With the harbour master's conversation box open, a click on the key in
// the inventory bar closes the box and puts the key in hand; the bar shows
// the key's picture where the click found it.
TEST_F(ProgramHooksTest, AClickOnAnInventoryItemClosesTheConversationBoxAndTakesTheItem)
{
    const std::string lines = std::string(kNewGame) + kKeepTheInventoryInView +
                              "move 100 230\npress\nrelease\nwait 100\n";  // the harbour master
    Rect keyArea;
    RunAndLook(lines, [&keyArea](Application& application, const Lines& more) {
        RuntimeObjectTable& table = *application.RuntimeObjects();
        RuntimeObject* const box = table.FirstOfKind(kConversationBoxKind);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->GetState(), 0) << "the box is open";
        const std::vector<RuntimeObject*> items = table.Snapshot(kInventoryItemKind);
        ASSERT_EQ(items.size(), 1u);
        auto* const key = dynamic_cast<KVInventory*>(items.front()->GetDefinition());
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(items.front()->HitArea().has_value());
        keyArea = *items.front()->HitArea();
        ASSERT_FALSE(keyArea.IsEmpty()) << "the key takes the pointer";
        const Point middle((keyArea.left + keyArea.right) / 2, (keyArea.top + keyArea.bottom) / 2);
        more("move " + std::to_string(middle.x) + " " + std::to_string(middle.y) +
             "\npress\nrelease\nwait 100\nshot taken\n");
        RuntimeObject* const after = table.FirstOfKind(kConversationBoxKind);
        EXPECT_TRUE(after == nullptr || after->GetState() == 0) << "the box is closed";
        EXPECT_EQ(GetHeldIcon(), key) << "the key is in hand";
    });
    EXPECT_EQ(RegionDifferences("look", "taken", ReadHostFile(Installed() / kKeyIconPictureName), keyArea), 0);
}

// The bollard shows the notebook over the view as it turns the player to
// the lighthouse; its caption stands below the view band. A click on the
// page takes the notebook down, and the screen is drawn afresh: the view band
// holds the lighthouse and the caption's place is the screen's background
// again. The lighthouse's new lantern opens the closed inventory bar at
// once, the key's picture in it, and the bar closes a second and a half
// later; the notebook's shots wait for that.
TEST_F(ProgramHooksTest, TheScreenIsDrawnAfreshWhereATakenDownLayoutStood)
{
    ASSERT_EQ(Run("notebook", std::string(kNewGame) +
                                  "move 450 320\npress\nrelease\nwait 100\nshot bar-open\n"  // the bollard
                                  "wait 1500\nshot shown\n"
                                  "move 320 200\npress\nrelease\nwait 100\nshot taken-down\n"),
              0);
    const std::optional<Rect> key = KeyInTheBar("notebook", "bar-open");
    ASSERT_TRUE(key.has_value()) << "the open bar shows the key";
    EXPECT_EQ(BackgroundDifferences("notebook", "taken-down", *key), 0) << "the bar has closed";
    const Rect caption(40, 400, 600, 450);
    EXPECT_GT(BackgroundDifferences("notebook", "shown", caption), 0) << "the caption is shown";
    EXPECT_EQ(BackgroundDifferences("notebook", "taken-down", caption), 0);
    EXPECT_EQ(ViewBandDifferences("notebook", "taken-down", "lighthouse.pic"), 0);
}

// Alt+X with the notebook up clears the screen behind the quit question
// whole: the save screen that the question's Yes opens stands alone on the
// background, the notebook's caption gone with the rest of the game.
TEST_F(ProgramHooksTest, AltXClearsTheNotebookWithTheRestOfTheGame)
{
    ASSERT_EQ(Run("quit", std::string(kNewGame) +
                              "move 450 320\npress\nrelease\nwait 1500\nshot shown\n"  // the bollard
                              "key Alt+X\nwait 100\nshot asked\n"),
              0);
    const Rect caption(40, 400, 600, 450);
    ASSERT_GT(BackgroundDifferences("quit", "shown", caption), 0) << "the caption is shown";
    EXPECT_EQ(BackgroundDifferences("quit", "asked", caption), 0) << "the caption's place";
    const kestro::host::PixelRect save = kSlotScreenArea;
    const Rect around[] = {Rect(0, 0, 640, save.top), Rect(0, save.bottom, 640, 480),
                           Rect(0, save.top, save.left, save.bottom), Rect(save.right, save.top, 640, save.bottom)};
    for (const Rect& area : around) {
        EXPECT_EQ(BackgroundDifferences("quit", "asked", area), 0)
            << "(" << area.left << ", " << area.top << ", " << area.right << ", " << area.bottom << ")";
    }
}

}  // namespace KESTRO_UNITY_ID
