#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/MountedFileSystem.h"
#include "host/PosixSystemControl.h"
#include "host/VirtualKeys.h"
#include "host/headless/HeadlessHost.h"
#include "host/sdl/SdlHost.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace {

// Folders standing for the install folder, one disc and the user's data.
class HostBackendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "install");
        std::filesystem::create_directories(root / "disc1" / "MOVIES");
        paths.installFolder = root / "install";
        paths.discs.push_back({root / "disc1", "KESTRO_1"});
        paths.userDataFolder = root / "data";  // made by the host
    }

    TempFolder root{"host"};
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

TEST_F(HostBackendsTest, WindowsFolderIsMadeWithItsSystemFolderAndTheDesktopOnlyMounted) {
    paths.windowsFolder = root / "windows";  // made by the host
    paths.desktopFolder = root / "desktop";
    {
        auto host = HeadlessHost::Create(paths);
        ASSERT_NE(host, nullptr);
        auto windows = host->GetFiles().Drive(kWindowsDrive);
        ASSERT_TRUE(windows.has_value());
        EXPECT_EQ(windows->hostFolder, root / "windows");
        EXPECT_TRUE(std::filesystem::is_directory(root / "windows" / "SYSTEM"));
        EXPECT_TRUE(host->GetFiles().IsDirectory("w:\\system"));
        EXPECT_FALSE(host->GetFiles().Drive(kDesktopDrive).has_value());
        EXPECT_FALSE(std::filesystem::exists(root / "desktop"));
    }

    std::filesystem::create_directories(root / "desktop");
    std::filesystem::remove(root / "windows" / "SYSTEM");
    std::filesystem::create_directories(root / "windows" / "system");
    auto host = HeadlessHost::Create(paths);
    ASSERT_NE(host, nullptr);
    auto desktop = host->GetFiles().Drive(kDesktopDrive);
    ASSERT_TRUE(desktop.has_value());
    EXPECT_EQ(desktop->hostFolder, root / "desktop");
    // The system folder already there, in any case, is the one used.
    EXPECT_FALSE(std::filesystem::exists(root / "windows" / "SYSTEM"));
}

TEST_F(HostBackendsTest, GameDiscsStopBeforeTheDesktopDrive) {
    for (int disc = 2; disc <= 7; ++disc) paths.discs.push_back({root / "disc1", "KESTRO_1"});
    auto host = HeadlessHost::Create(paths);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->GetFiles().Drive('J').has_value());

    paths.discs.push_back({root / "disc1", "KESTRO_1"});
    std::string error;
    EXPECT_EQ(HeadlessHost::Create(paths, &error), nullptr);
    EXPECT_NE(error.find("discs"), std::string::npos);
}

// Sets an environment variable for the length of a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : fName(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) fOld = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (fOld) {
            ::setenv(fName, fOld->c_str(), 1);
        } else {
            ::unsetenv(fName);
        }
    }

private:
    const char* fName;
    std::optional<std::string> fOld;
};

TEST(HostPathsTest, DefaultsPlaceTheWindowsFolderAndTheDesktopInTheUsersFolders) {
    ScopedEnvironment home("HOME", "/home/player");
    ScopedEnvironment data("XDG_DATA_HOME", "/data");
    {
        ScopedEnvironment desktop("XDG_DESKTOP_DIR", "/home/player/Schreibtisch");
        HostPaths paths = HostPaths::Defaults();
        EXPECT_EQ(paths.windowsFolder, std::filesystem::path("/data/kestro/windows"));
        EXPECT_EQ(paths.desktopFolder, std::filesystem::path("/home/player/Schreibtisch"));
    }
    ScopedEnvironment relative("XDG_DESKTOP_DIR", "Desktop2");
    EXPECT_EQ(HostPaths::Defaults().desktopFolder, std::filesystem::path("/home/player/Desktop"));
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    bool taken;
    std::string install;  // the install folder after, "" when unchanged
    std::string label;    // the disc added, "" for none
    std::string folder;
};

class HostPathsOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(HostPathsOptionTest, TakesTheInstallFolderAndTheDiscs) {
    const OptionCase& option = GetParam();
    HostPaths paths;
    paths.installFolder = "/opt/before";
    size_t at = 0;
    std::string error;
    EXPECT_EQ(paths.TakeOption(option.args, at, &error), option.taken);
    EXPECT_EQ(error.empty(), option.taken) << error;
    EXPECT_EQ(paths.installFolder, std::filesystem::path(option.install.empty() ? "/opt/before" : option.install));
    if (option.label.empty()) {
        EXPECT_TRUE(paths.discs.empty());
    } else {
        ASSERT_EQ(paths.discs.size(), 1u);
        EXPECT_EQ(paths.discs[0].volumeLabel, option.label);
        EXPECT_EQ(paths.discs[0].folder, std::filesystem::path(option.folder));
    }
    if (option.taken) {
        EXPECT_EQ(at, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, HostPathsOptionTest,
    ::testing::Values(OptionCase{"Install", {"--install", "/games/kestro"}, true, "/games/kestro", "", ""},
                      OptionCase{"DiscLabelledByItsFolder", {"--disc", "/media/me/KESTRO1"}, true, "", "KESTRO1", "/media/me/KESTRO1"},
                      OptionCase{"DiscFolderWithASlash", {"--disc", "/media/me/Kestro2/"}, true, "", "Kestro2", "/media/me/Kestro2/"},
                      OptionCase{"DiscWithItsLabel", {"--disc", "Kestro3=/srv/disc three"}, true, "", "Kestro3", "/srv/disc three"},
                      OptionCase{"EqualsInAFolderName", {"--disc", "/srv/a=b/Kestro4"}, true, "", "Kestro4", "/srv/a=b/Kestro4"},
                      OptionCase{"DiscWithoutALabel", {"--disc", "."}, false, "", "", ""},
                      OptionCase{"EmptyLabel", {"--disc", "=/srv/x"}, false, "", "", ""},
                      OptionCase{"MissingFolder", {"--disc"}, false, "", "", ""},
                      OptionCase{"EmptyFolder", {"--install", ""}, false, "", "", ""},
                      OptionCase{"Unknown", {"--cdrom", "/x"}, false, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostPathsTest, ExecutableFileNameIsTheRunningProgram) {
    EXPECT_EQ(ExecutableFileName(), "host_tests");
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

// Without a display the real backend must not start a window nobody sees: it
// fails at once with one line that points at --headless, whether the display
// variables are missing or empty.
TEST_F(HostBackendsTest, SdlHostWithoutADisplayFailsNamingHeadless) {
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnvironment driver("SDL_VIDEODRIVER", value);
        ScopedEnvironment x11("DISPLAY", value);
        ScopedEnvironment wayland("WAYLAND_DISPLAY", value);
        std::string error;
        auto host = SdlHost::Create(paths, &error);
        EXPECT_EQ(host, nullptr);
        EXPECT_NE(error.find("no display"), std::string::npos) << error;
        EXPECT_NE(error.find("--headless"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(HostBackendsTest, HeadlessHostQueuesTheMachinesKeysIntoItsScript) {
    auto host = HeadlessHost::Create(paths);
    ASSERT_NE(host, nullptr);
    host->GetMachine().Keyboard().QueueKey(vk::kEscape, true);
    host->GetMachine().Keyboard().QueueKey(vk::kEscape, false);
    HostEvent event;
    ASSERT_TRUE(host->GetEvents().Poll(event));
    EXPECT_EQ(event.type, HostEventType::KeyDown);
    EXPECT_EQ(event.virtualKey, vk::kEscape);
    ASSERT_TRUE(host->GetEvents().Poll(event));
    EXPECT_EQ(event.type, HostEventType::KeyUp);
    EXPECT_EQ(host->TestMachine().QueuedKeys().size(), 2u);
}

TEST_F(HostBackendsTest, SystemControlMeasuresTheProgramsDrives) {
    MountedFileSystem files;
    ASSERT_TRUE(MountHostFolders(files, paths, nullptr));
    PosixSystemControl system(files);

    EXPECT_EQ(system.TypeOfDrive("C:\\"), DriveKind::Fixed);
    EXPECT_EQ(system.TypeOfDrive("d:"), DriveKind::CdRom);
    EXPECT_EQ(system.TypeOfDrive("Q:\\"), DriveKind::NoRoot);
    EXPECT_EQ(system.TypeOfDrive("\\\\server\\share"), DriveKind::NoRoot);

    DiskSpace space;
    ASSERT_TRUE(system.Space("c:", space));
    EXPECT_GT(space.totalBytes, 0u);
    EXPECT_LE(space.freeBytes, space.totalBytes);
    EXPECT_FALSE(system.Space("Q:\\", space));
    EXPECT_EQ(system.Version().platform, SystemPlatform::WindowsNT);
}

TEST_F(HostBackendsTest, SdlHostMachineQueuesKeysMakesCursorsAndTakesTheScreen) {
    paths.settingsFile.clear();
    std::string error;
    auto host = SdlHost::Create(paths, &error);
    ASSERT_NE(host, nullptr) << error;
    Machine& machine = host->GetMachine();

    machine.Keyboard().QueueKey(vk::kF1, true);
    machine.Keyboard().QueueKey(vk::kF1, false);
    HostEvent event;
    ASSERT_TRUE(host->GetEvents().Poll(event));
    EXPECT_EQ(event.type, HostEventType::KeyDown);
    EXPECT_EQ(event.virtualKey, vk::kF1);
    ASSERT_TRUE(host->GetEvents().Poll(event));
    EXPECT_EQ(event.type, HostEventType::KeyUp);
    EXPECT_FALSE(machine.Keyboard().IsKeyDown(vk::kF1));

    CursorControl& cursors = machine.Cursors();
    EXPECT_EQ(cursors.StandardCursor(5), 0u);
    const uint8_t plane[32 * 4] = {};
    const CursorHandle made = cursors.CreateCursor(1, 1, 32, plane, plane);
    ASSERT_NE(made, 0u);
    cursors.SetCursor(made);
    EXPECT_EQ(cursors.CurrentCursor(), made);
    cursors.DestroyCursor(made);
    EXPECT_NE(cursors.CurrentCursor(), made);
    cursors.SetCursor(cursors.StandardCursor(3));
    EXPECT_EQ(cursors.CurrentCursor(), cursors.StandardCursor(3));
    EXPECT_EQ(cursors.ShowCursor(false), -1);
    EXPECT_FALSE(host->GetDisplay().IsCursorVisible());
    EXPECT_EQ(cursors.ShowCursor(true), 0);
    EXPECT_TRUE(host->GetDisplay().IsCursorVisible());

    ScreenControl& screen = machine.Screen();
    ASSERT_TRUE(screen.OpenDisplay());
    ASSERT_TRUE(screen.SetCooperation(true));
    EXPECT_TRUE(screen.SetDisplayMode(DisplayMode{640, 480, 16}));
    EXPECT_FALSE(screen.SetDisplayMode(DisplayMode{800, 600, 16}));
    EXPECT_EQ(screen.Depth(), 16);
    EXPECT_EQ(screen.CreatePrimarySurface(), 16);
    screen.CloseDisplay();
    EXPECT_FALSE(host->GetDisplay().IsFullscreen());
}

}  // namespace
}  // namespace kestro::host
