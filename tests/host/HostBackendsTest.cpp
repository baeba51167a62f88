#include <gtest/gtest.h>

#include <functional>

#include <fstream>

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/MountedFileSystem.h"
#include "host/PosixSystemControl.h"
#include "host/ResourceLibrary.h"
#include "host/VirtualKeys.h"
#include "host/headless/HeadlessHost.h"
#include "host/sdl/SdlEventSource.h"
#include "host/sdl/SdlHost.h"
#include "tests/ScopedEnvironment.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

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

// A headless run keeps its settings in the file the paths name, so the next
// run reads them; without a file they last as long as the host.
TEST_F(HostBackendsTest, HeadlessSettingsLiveInTheFileThePathsName) {
    const SettingsValue previous = SettingsValue::Number(2);
    for (const bool onDisk : {true, false}) {
        SCOPED_TRACE(onDisk ? "a settings file" : "no settings file");
        paths.settingsFile = onDisk ? root / "config" / "settings.ini" : std::filesystem::path();
        {
            auto host = HeadlessHost::Create(paths);
            ASSERT_NE(host, nullptr);
            ASSERT_TRUE(host->GetSettings().CreateKey(SettingsRoot::CurrentUser, "Software\\Kestro"));
            ASSERT_TRUE(host->GetSettings().SetValue(SettingsRoot::CurrentUser, "Software\\Kestro", "Previous Game",
                                                     previous));
        }
        auto next = HeadlessHost::Create(paths);
        ASSERT_NE(next, nullptr);
        const auto read = next->GetSettings().QueryValue(SettingsRoot::CurrentUser, "Software\\Kestro", "Previous Game");
        EXPECT_EQ(read, onDisk ? std::optional<SettingsValue>(previous) : std::nullopt);
        EXPECT_EQ(std::filesystem::exists(root / "config" / "settings.ini"), onDisk);
        std::filesystem::remove_all(root / "config");
    }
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
    EXPECT_NE(error.find("too many game discs: at most 7"), std::string::npos) << error;
}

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

// Without HOME the user's data goes under the account's own home, beside the
// settings file, and never into a shared folder.
TEST(HostPathsTest, WithoutHomeTheUsersFoldersAreInTheAccountsHome) {
    ScopedEnvironment home("HOME", nullptr);
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", nullptr);
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::filesystem::path accountHome = account->pw_dir;
    EXPECT_EQ(HomeFolder(), accountHome);
    const HostPaths paths = HostPaths::Defaults();
    EXPECT_EQ(paths.userDataFolder, accountHome / ".local/share/kestro");
    EXPECT_EQ(paths.windowsFolder, accountHome / ".local/share/kestro/windows");
    EXPECT_EQ(paths.settingsFile, accountHome / ".config/kestro/settings.ini");
    EXPECT_EQ(paths.desktopFolder, accountHome / "Desktop");
}

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string error;    // a part of the error; "" when the options are taken
    std::string install;  // the install folder after, "" when unchanged
    std::vector<DiscFolder> discs;
};

class HostPathsOptionTest : public ::testing::TestWithParam<OptionCase> {};

// The options as kestro reads them: getopt_long, then HostPaths.
TEST_P(HostPathsOptionTest, TakesTheInstallFolderAndTheDiscs) {
    const OptionCase& option = GetParam();
    HostPaths paths;
    paths.installFolder = "/opt/before";
    const ParsedCommandLine parsed = ParseCommandLine(HostPaths::Options(), option.args);
    std::string error = parsed.error;
    const bool taken = error.empty() && paths.TakeOptions(parsed.options, &error);
    EXPECT_EQ(taken, option.error.empty()) << error;
    EXPECT_NE(error.find(option.error), std::string::npos) << error;
    if (!taken) return;
    EXPECT_TRUE(parsed.operands.empty());
    EXPECT_EQ(paths.installFolder, std::filesystem::path(option.install.empty() ? "/opt/before" : option.install));
    ASSERT_EQ(paths.discs.size(), option.discs.size());
    for (size_t i = 0; i < option.discs.size(); ++i) {
        EXPECT_EQ(paths.discs[i].volumeLabel, option.discs[i].volumeLabel);
        EXPECT_EQ(paths.discs[i].folder, option.discs[i].folder);
    }
}

std::vector<std::string> Discs(int count) {
    std::vector<std::string> args;
    for (int i = 1; i <= count; ++i) args.push_back("--disc=D" + std::to_string(i) + "=/srv/d");
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Options, HostPathsOptionTest,
    ::testing::Values(
        OptionCase{"Install", {"--install", "/games/kestro"}, "", "/games/kestro", {}},
        OptionCase{"InstallWithEquals", {"--install=/games/kestro"}, "", "/games/kestro", {}},
        OptionCase{"DiscLabelledByItsFolder", {"--disc", "/media/me/KESTRO1"}, "", "",
                   {{"/media/me/KESTRO1", "KESTRO1"}}},
        OptionCase{"DiscFolderWithASlash", {"--disc", "/media/me/Kestro2/"}, "", "",
                   {{"/media/me/Kestro2/", "Kestro2"}}},
        OptionCase{"DiscWithItsLabel", {"--disc", "Kestro3=/srv/disc three"}, "", "", {{"/srv/disc three", "Kestro3"}}},
        OptionCase{"DiscWithEquals", {"--disc=Kestro3=/srv/d"}, "", "", {{"/srv/d", "Kestro3"}}},
        OptionCase{"EqualsInAFolderName", {"--disc", "/srv/a=b/Kestro4"}, "", "", {{"/srv/a=b/Kestro4", "Kestro4"}}},
        OptionCase{"DiscsInOrder", {"--disc", "/a/K1", "--install", "/i", "--disc", "K2=/b"}, "", "/i",
                   {{"/a/K1", "K1"}, {"/b", "K2"}}},
        OptionCase{"SevenDiscs", Discs(7), "", "",
                   {{"/srv/d", "D1"}, {"/srv/d", "D2"}, {"/srv/d", "D3"}, {"/srv/d", "D4"}, {"/srv/d", "D5"},
                    {"/srv/d", "D6"}, {"/srv/d", "D7"}}},
        OptionCase{"TooManyDiscs", Discs(8), "too many game discs: at most 7", "", {}},
        OptionCase{"InstallTwice", {"--install", "/a", "--install=/b"}, "--install given twice", "", {}},
        OptionCase{"LabelTwice", {"--disc", "/a/KESTRO1", "--disc", "kestro1=/b"}, "kestro1 is given twice", "", {}},
        OptionCase{"DiscWithoutALabel", {"--disc", "."}, "LABEL=FOLDER", "", {}},
        OptionCase{"EmptyLabel", {"--disc", "=/srv/x"}, "a label and a folder", "", {}},
        OptionCase{"MissingFolder", {"--disc"}, "--disc needs a value", "", {}},
        OptionCase{"EmptyFolder", {"--install="}, "--install needs a folder", "", {}},
        OptionCase{"Unknown", {"--cdrom", "/x"}, "unknown option --cdrom", "", {}}),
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

TEST_F(HostBackendsTest, HeadlessWaitMovesTheClockByTheWaitAndFiresTheTimersDueInside) {
    auto headless = HeadlessHost::Create(paths);
    ASSERT_NE(headless, nullptr);
    Host& host = *headless;
    uintptr_t inside = 0;
    uintptr_t after = 0;
    host.GetTimers().Start(30, 1, false, StoreWord, reinterpret_cast<uintptr_t>(&inside));
    host.GetTimers().Start(51, 1, false, StoreWord, reinterpret_cast<uintptr_t>(&after));
    host.WaitFor(50);
    EXPECT_EQ(host.GetClock().Milliseconds(), 50u);
    EXPECT_EQ(inside, 1u);
    EXPECT_EQ(after, 0u);
    host.WaitFor(0);
    EXPECT_EQ(host.GetClock().Milliseconds(), 50u);
}

// Once a close is queued, and after it is taken, the wait returns false and
// the clock stays: the program is ending. The quit an exhausted script
// answers with stops no wait.
TEST_F(HostBackendsTest, HeadlessWaitStopsOnceTheProgramIsAskedToEnd) {
    auto headless = HeadlessHost::Create(paths);
    ASSERT_NE(headless, nullptr);
    Host& host = *headless;
    headless->Script().SetQuitWhenEmpty(true);
    HostEvent event;
    ASSERT_TRUE(host.GetEvents().Poll(event));
    ASSERT_EQ(event.type, HostEventType::Quit);
    EXPECT_TRUE(host.WaitFor(50));
    EXPECT_EQ(host.GetClock().Milliseconds(), 50u);

    HostEvent close;
    close.type = HostEventType::Close;
    headless->Script().Push(close);
    EXPECT_FALSE(host.WaitFor(50));
    ASSERT_TRUE(host.GetEvents().Poll(event));
    ASSERT_EQ(event.type, HostEventType::Close);
    EXPECT_FALSE(host.WaitFor(50));
    EXPECT_EQ(host.GetClock().Milliseconds(), 50u);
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
    // The quit ends a wait at once (one it did not end would outlast the
    // suite's time limit), and stays for the loop with the window's events.
    EXPECT_FALSE(host->WaitFor(3600000));
    HostEvent event;
    bool sawQuit = false;
    while (host->GetEvents().Wait(event, 100)) {
        if (event.type == HostEventType::Quit) sawQuit = true;
    }
    EXPECT_TRUE(sawQuit);
    EXPECT_GT(host->GetClock().Microseconds(), 0u);
}

// SDL's desktop formats hold true colour in 32-bit words with 24 bits of
// colour (the dummy and offscreen drivers as X servers do): the game must see
// a 32-bit display, or a high-colour preference warns about the depth on
// every display there is.
TEST_F(HostBackendsTest, SdlHostCallsATrueColourDesktopThirtyTwoBits) {
    paths.settingsFile.clear();
    std::string error;
    auto host = SdlHost::Create(paths, &error);
    ASSERT_NE(host, nullptr) << error;
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    ASSERT_EQ(SDL_BYTESPERPIXEL(desktop.format), 4) << SDL_GetPixelFormatName(desktop.format);
    EXPECT_EQ(host->GetMachine().Screen().Depth(), 32);
}

// Over the whole display the window shows the game's screen at the
// display's own size and the frame at its origin there; a point of the
// window reaches the game as the frame's point under it. In a window the
// frame stays one to one whatever the game's screen is.
TEST_F(HostBackendsTest, SdlHostMapsWindowPointsThroughTheFramesPlacement) {
    paths.settingsFile.clear();
    for (const bool windowed : {false, true}) {
        std::string error;
        auto host = SdlHost::Create(paths, &error, windowed);
        ASSERT_NE(host, nullptr) << error;
        ScreenControl& screen = host->GetMachine().Screen();
        const int32_t width = screen.Width();
        const int32_t height = screen.Height();
        if (windowed) {
            EXPECT_EQ(width, 640);
            EXPECT_EQ(height, 480);
        }
        const FramePlacement placed{width, height, (width - 640) / 2, (height - 480) / 2};
        host->GetDisplay().PlaceFrame(placed);
        EXPECT_EQ(host->GetDisplay().Placement(), placed);
        SDL_PumpEvents();
        SDL_Event motion;
        SDL_zero(motion);
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = placed.x + 10;
        motion.motion.y = placed.y + 20;
        auto& events = static_cast<SdlEventSource&>(host->GetEvents());
        events.Translate(motion);
        HostEvent event;
        ASSERT_TRUE(events.Poll(event));
        EXPECT_EQ(event.type, HostEventType::MouseMove);
        EXPECT_EQ(event.x, 10) << (windowed ? "windowed" : "over the display");
        EXPECT_EQ(event.y, 20);
    }
}

// What stderr shows while the real backend starts its sound on an audio
// driver: one line of ours when no device opens, never the audio library's
// own messages, and nothing when a device opens. ALSA without a sound card
// would print a screenful; with a card it opens like the silent driver.
struct SoundCase {
    const char* fName;
    const char* fDriver;
    std::optional<bool> fOpens;  // unset: as the machine has a card or not
};

class SdlHostSoundTest : public HostBackendsTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(SdlHostSoundTest, SaysOnceInItsOwnWordsWhenItPlaysWithoutSound) {
    const SoundCase& c = GetParam();
    ScopedEnvironment driver("SDL_AUDIODRIVER", c.fDriver);
    paths.settingsFile.clear();
    std::string error;
    testing::internal::CaptureStderr();
    auto host = SdlHost::Create(paths, &error);
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(host, nullptr) << error;
    if (c.fOpens.has_value()) {
        EXPECT_EQ(host->HasSoundDevice(), *c.fOpens);
    }
    EXPECT_EQ(printed, host->HasSoundDevice() ? "" : std::string("kestro: ") + SdlHost::kNoSound + "\n");
    // Silent or not, the mixer takes channels.
    AudioMixer& audio = host->GetAudio();
    EXPECT_GT(audio.SampleRate(), 0);
    audio.CloseChannel(audio.OpenChannel());
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, SdlHostSoundTest,
    testing::Values(SoundCase{"SilentDriver", "dummy", true}, SoundCase{"NoSuchDriver", "no-such-driver", false},
                    SoundCase{"Alsa", "alsa", std::nullopt}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.fName); });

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

// The Windows folder and its system folder are the game's own inside the data
// folder: a link or a file at either name is told as such and refused, and
// nothing is made where a link leads.
TEST_F(HostBackendsTest, ALinkOrAFileWhereTheWindowsOrSystemFolderGoesIsRefused) {
    const TempFolder elsewhere{"elsewhere"};
    struct Case {
        const char* name;
        const char* inWindows;  // empty: the Windows folder itself
        std::function<void(const std::filesystem::path&)> make;
        const char* said;
    };
    const auto link = [&](const std::filesystem::path& at) { std::filesystem::create_symlink(elsewhere.Path(), at); };
    const auto file = [](const std::filesystem::path& at) { std::ofstream(at) << "x"; };
    const Case cases[] = {
        {"Link", "", link, "it is a link"},
        {"File", "", file, "it is a file"},
        {"LinkAtSystem", "SYSTEM", link, "it is a link"},
        {"LinkAtSystemInLowerCase", "system", link, "it is a link"},
        {"FileAtSystem", "SYSTEM", file, "it is a file"},
    };
    for (const Case& row : cases) {
        const TempFolder data{"data"};
        paths.userDataFolder = data.Path();
        paths.windowsFolder = data / "windows";
        std::filesystem::path at = paths.windowsFolder;
        if (*row.inWindows != '\0') {
            std::filesystem::create_directories(paths.windowsFolder);
            at /= row.inWindows;
        }
        row.make(at);
        MountedFileSystem files;
        std::string error;
        EXPECT_FALSE(MountHostFolders(files, paths, &error)) << row.name;
        EXPECT_NE(error.find(row.said), std::string::npos) << row.name << ": " << error;
        EXPECT_NE(error.find(at.string()), std::string::npos) << row.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path())) << row.name;
    }
    const TempFolder data{"data"};
    paths.userDataFolder = data.Path();
    paths.windowsFolder = data / "windows";
    MountedFileSystem files;
    ASSERT_TRUE(MountHostFolders(files, paths, nullptr));
    EXPECT_TRUE(files.IsDirectory("w:\\system"));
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
    // The program module's pointer is made once and shared: the same handle
    // again, and never destroyed.
    const auto module = ResourceLibrary::FromFile(KESTRO_PROGRAM_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    const CursorHandle pointer = cursors.ProgramCursor(module.get(), 129);
    ASSERT_NE(pointer, 0u);
    EXPECT_EQ(cursors.ProgramCursor(module.get(), 129), pointer);
    EXPECT_EQ(cursors.ProgramCursor(module.get(), 130), 0u);
    cursors.SetCursor(pointer);
    EXPECT_EQ(cursors.CurrentCursor(), pointer);
    cursors.DestroyCursor(pointer);
    EXPECT_EQ(cursors.CurrentCursor(), pointer);
    EXPECT_EQ(cursors.ProgramCursor(module.get(), 129), pointer);
    cursors.SetCursor(cursors.StandardCursor(3));
    EXPECT_EQ(cursors.CurrentCursor(), cursors.StandardCursor(3));
    EXPECT_EQ(cursors.ShowCursor(false), -1);
    EXPECT_FALSE(host->GetDisplay().IsCursorVisible());
    EXPECT_EQ(cursors.ShowCursor(true), 0);
    EXPECT_TRUE(host->GetDisplay().IsCursorVisible());

    // The game takes the frame's size or the desktop's own at a depth of its
    // choice; the desktop's resolution stays as it is either way.
    ScreenControl& screen = machine.Screen();
    const DisplayMode desktop{screen.Width(), screen.Height(), 16};
    ASSERT_TRUE(screen.OpenDisplay());
    ASSERT_TRUE(screen.SetCooperation(true));
    EXPECT_TRUE(screen.SetDisplayMode(DisplayMode{640, 480, 16}));
    EXPECT_EQ(screen.Width(), 640);
    EXPECT_EQ(screen.Height(), 480);
    EXPECT_FALSE(screen.SetDisplayMode(DisplayMode{desktop.width + 1, desktop.height, 16}));
    EXPECT_TRUE(screen.SetDisplayMode(desktop));
    EXPECT_EQ(screen.Width(), desktop.width);
    EXPECT_EQ(screen.Depth(), 16);
    EXPECT_EQ(screen.CreatePrimarySurface(), 16);
    screen.CloseDisplay();
}

}  // namespace
}  // namespace kestro::host
