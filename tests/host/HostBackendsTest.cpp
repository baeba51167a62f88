#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/headless/HeadlessHost.h"
#include "host/sdl/SdlHost.h"

namespace kestro::host {
namespace {

// Folders standing for the install folder, one disc and the user's data.
class HostBackendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("kestro-host-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "install");
        std::filesystem::create_directories(root / "disc1" / "MOVIES");
        paths.installFolder = root / "install";
        paths.discs.push_back({root / "disc1", "KESTRO_1"});
        paths.userDataFolder = root / "data";  // made by the host
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    HostPaths paths;
};

TEST_F(HostBackendsTest, HeadlessHostMountsTheFoldersAsDrives) {
    std::string error;
    auto host = HeadlessHost::Create(paths, &error);
    ASSERT_NE(host, nullptr) << error;
    auto drives = host->GetFiles().Drives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, kInstallDrive);
    EXPECT_EQ(drives[1].letter, kFirstDiscDrive);
    EXPECT_EQ(drives[1].type, DriveType::CdRom);
    EXPECT_EQ(drives[1].volumeLabel, "KESTRO_1");
    EXPECT_EQ(drives[2].letter, kUserDataDrive);
    EXPECT_TRUE(std::filesystem::is_directory(root / "data"));
    EXPECT_TRUE(host->GetFiles().IsDirectory("d:\\movies"));
}

TEST_F(HostBackendsTest, HeadlessHostFailsClearlyOnAMissingFolder) {
    paths.installFolder = root / "missing";
    std::string error;
    EXPECT_EQ(HeadlessHost::Create(paths, &error), nullptr);
    EXPECT_NE(error.find("missing"), std::string::npos);
}

void StoreWord(uintptr_t user) { *reinterpret_cast<uintptr_t*>(user) += 1; }

TEST_F(HostBackendsTest, HeadlessHostTimersRunOnTheMovedClock) {
    auto host = HeadlessHost::Create(paths);
    ASSERT_NE(host, nullptr);
    uintptr_t word = 0;
    host->GetTimers().Start(40, 10, true, StoreWord, reinterpret_cast<uintptr_t>(&word));
    host->Advance(100);
    EXPECT_EQ(word, 2u);
    EXPECT_EQ(host->GetClock().Milliseconds(), 100u);
}

// The real backend under SDL's offscreen video driver, so no display is needed.
TEST_F(HostBackendsTest, SdlHostOpensItsWindowPresentsAndDeliversQuit) {
    paths.settingsFile.clear();
    std::string error;
    auto host = SdlHost::Create(paths, &error);
    ASSERT_NE(host, nullptr) << error;

    Display& display = host->GetDisplay();
    Frame& frame = display.GetFrame();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    frame.At(639, 479) = 0x00FF00FF;
    display.Present(frame.Bounds());
    display.Present({-5, -5, 10000, 10000});
    display.SetCaption("Kestro \x96 test");

    CursorImage cursor;
    cursor.width = cursor.height = 2;
    cursor.pixels = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    display.SetCursorImage(cursor);
    display.SetCursorImage(CursorImage{});
    display.ShowCursor(false);
    EXPECT_FALSE(display.IsCursorVisible());

    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    HostEvent event;
    bool sawQuit = false;
    while (host->GetEvents().Wait(event, 100)) {
        if (event.type == HostEventType::Quit) sawQuit = true;
    }
    EXPECT_TRUE(sawQuit);
    EXPECT_GT(host->GetClock().Microseconds(), 0u);
}

}  // namespace
}  // namespace kestro::host
