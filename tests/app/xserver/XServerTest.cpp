// The program on a real X server, as a player meets it: Xvfb without a window
// manager and under one (openbox), kestro with the SDL backend in a window
// and over the whole screen (on a wide screen, between black bars), driven
// through XTEST (xdotool). The game area of each screen capture (xwd) must
// show the frames that the headless run of the same input writes: the frame
// placed where the display says, scaled as it says, and a click landing on
// what is drawn under it, never on what lies nearest a click in the bars.
// Without a window manager, second copies of the program are started while
// the first plays: one refused and answered, one killed at its box; the keys
// go on reaching the first. A save made on the options screen gives the
// pointer back. A close request while the first run's question is up ends
// the program there.
//
// It skips, saying why, where Xvfb or the X tools are missing or Xvfb cannot
// start; the runs under a window manager skip where openbox is missing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/Display.h"
#include "host/PngFile.h"
#include "tests/TempFolder.h"
#include "tests/app/xserver/XProbe.h"

extern char** environ;

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::PixelRect;
using kestro::host::RgbImage;

// Where the game's frame points the test clicks lie: the menu's New game,
// Resume and Options buttons, the pier's bollard, and the height of the
// lighthouse's way back, which runs along the frame's left edge.
constexpr int32_t kNewGameX = 500;
constexpr int32_t kNewGameY = 95;
constexpr int32_t kResumeX = 556;
constexpr int32_t kResumeY = 243;
constexpr int32_t kOptionsX = 555;
constexpr int32_t kOptionsY = 293;
constexpr int32_t kBollardX = 450;
constexpr int32_t kBollardY = 320;
constexpr int32_t kWayBackY = 310;
constexpr int32_t kScreenHeight = 768;
// How long a capture may take to show what the headless run shows: the
// menu's intro plays in real time first.
constexpr auto kSettleLimit = std::chrono::seconds(60);
// How long a program may take to start, to show its box or to end.
constexpr auto kProgramLimit = std::chrono::seconds(30);
// How long the pointer may stay another after a save in place: the save
// itself takes a fraction of it.
constexpr auto kPointerLimit = std::chrono::seconds(10);
// The title bar of the program's message boxes.
constexpr uint32_t kBoxTitleColour = 0x0A246A;

// A program started in the background, ended (SIGTERM, then SIGKILL) when
// the object goes.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const fs::path& output)
    {
        std::vector<char*> argv;
        std::vector<std::string> args = arguments;
        for (std::string& argument : args) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The environment given replaces the inherited values of its names.
        std::vector<std::string> env = environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            const bool replaced = std::any_of(environment.begin(), environment.end(), [&name](const std::string& given) {
                return given.compare(0, name.size() + 1, name + "=") == 0;
            });
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&fPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    bool Started() const { return fPid > 0; }
    pid_t Pid() const { return fPid; }
    bool Running()
    {
        if (fPid <= 0) return false;
        int status = 0;
        if (waitpid(fPid, &status, WNOHANG) == fPid) {
            fPid = -1;
            if (WIFEXITED(status)) fExitCode = WEXITSTATUS(status);
            return false;
        }
        return true;
    }
    // Whether it ended within the limit.
    bool AwaitEnd(std::chrono::steady_clock::duration limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return !Running();
    }
    void Signal(int number) const
    {
        if (fPid > 0) kill(fPid, number);
    }
    // The code it exited with; nullopt while it runs or when a signal ended it.
    std::optional<int> ExitCode() const { return fExitCode; }
    void Stop()
    {
        if (fPid <= 0) return;
        kill(fPid, SIGTERM);
        for (int i = 0; i < 50 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
            fPid = -1;
        }
    }

private:
    pid_t fPid = -1;
    std::optional<int> fExitCode;
};

bool OnPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command line; its standard output, or nullopt when it failed.
std::optional<std::string> Output(const std::string& command)
{
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string text;
    char buffer[512];
    for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    return pclose(pipe) == 0 ? std::optional<std::string>(text) : std::nullopt;
}

// A file's text, for a failure message: the test's folder is gone after it.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the part of the capture the frame covers shows the frame: each
// frame pixel against the screen pixel at the middle of where it lands.
int64_t Differences(const RgbImage& screen, const PixelRect& area, const RgbImage& frame)
{
    if (frame.width != kestro::host::kFrameWidth || frame.height != kestro::host::kFrameHeight) return -1;
    int64_t differences = 0;
    for (int32_t y = 0; y < frame.height; ++y) {
        const int64_t sy = area.top + (2 * int64_t{y} + 1) * area.Height() / (2 * frame.height);
        for (int32_t x = 0; x < frame.width; ++x) {
            const int64_t sx = area.left + (2 * int64_t{x} + 1) * area.Width() / (2 * frame.width);
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) return -1;
            const uint32_t shown = screen.pixels[static_cast<size_t>(sy * screen.width + sx)] & 0xFFFFFF;
            if (shown != (frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + x] & 0xFFFFFF)) {
                ++differences;
            }
        }
    }
    return differences;
}

// How a run shows the game: in a window or over the whole screen, whether a
// window manager runs, and the screen's width (1280 gives the full screen's
// 640x480 frame black bars beside it).
struct XRun {
    const char* name;
    bool windowed;
    bool managed;
    int32_t screenWidth;
    bool savesOnOptions = false;  // plays on to a save made on the options screen
};

void PrintTo(const XRun& run, std::ostream* out) { *out << run.name; }

// The title and the frames of the headless run of the input every run plays,
// made once for all the runs.
class SharedTitle : public testing::Environment {
public:
    void SetUp() override
    {
        gFolder = std::make_unique<TempFolder>("xserver-title");
        gTitle = gFolder->Path() / "title";
        if (std::system(("\"" KESTRO_MAKE_TEST_TITLE "\" \"" + gTitle.string() + "\" >/dev/null").c_str()) != 0) {
            gWhy = "make-test-title failed";
            return;
        }
        for (const char* library : {"KestroE.dll", "KestroT.dll", "KestroC.dll", "KestroS.dll"}) {
            fs::copy_file(fs::path(KESTRO_BUILD_DIR) / library, gTitle / library);
        }
        gReference = gFolder->Path() / "reference";
        fs::create_directories(gReference);
        const fs::path script = gFolder->Path() / "reference.script";
        std::ofstream(script) << "wait 15000\nshot menu\n"
                              << "move " << kNewGameX << " " << kNewGameY << "\npress\nrelease\nwait 3000\nshot opened\n"
                              << "move " << kBollardX << " " << kBollardY << "\npress\nrelease\nwait 3000\nshot turned\n"
                              << "key Escape\nwait 2000\nshot escaped\n"
                              << "move " << kResumeX << " " << kResumeY << "\npress\nrelease\nwait 2000\nshot resumed\n"
                              << "key Alt+S\nwait 2000\nshot saving\n"
                              << "key W\nkey C\nkey Return\nwait 2000\nshot saved\n"
                              << "key Escape\nwait 2000\nshot menusaved\n"
                              << "move " << kOptionsX << " " << kOptionsY << "\npress\nrelease\nwait 3000\nshot options\n";
        const std::string headless = "XDG_DATA_HOME=\"" + (gFolder->Path() / "headless-data").string() +
                                     "\" XDG_CONFIG_HOME=\"" + (gFolder->Path() / "headless-config").string() +
                                     "\" \"" KESTRO_PROGRAM "\" --headless --install \"" + gTitle.string() +
                                     "\" --script \"" + script.string() + "\" --shots \"" + gReference.string() +
                                     "\" >\"" + (gFolder->Path() / "headless.log").string() + "\" 2>&1";
        if (std::system(headless.c_str()) != 0) {
            gWhy = "the headless run failed: " + FileText(gFolder->Path() / "headless.log");
            return;
        }
        gReady = true;
    }
    void TearDown() override { gFolder.reset(); }

    static inline std::unique_ptr<TempFolder> gFolder;
    static inline bool gReady = false;
    static inline std::string gWhy;
    static inline fs::path gTitle;
    static inline fs::path gReference;
};

[[maybe_unused]] testing::Environment* const gSharedTitle = testing::AddGlobalTestEnvironment(new SharedTitle);

// An X server of the run's screen, with openbox on it for the managed runs,
// and what the tests do on it.
class XServerFixture : public testing::TestWithParam<XRun> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedTitle::gReady) << SharedTitle::gWhy;
        if (GetParam().managed && !OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
        for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo", "xwdtopnm", "pnmtopng"}) {
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed: the X server test needs it";
        }
        const fs::path displayFile = fRoot.Path() / "display";
        // -displayfd: the server picks a free display and writes its number.
        const std::string screen = std::to_string(GetParam().screenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        fServer.emplace(std::vector<std::string>{"sh", "-c",
                                                 "exec Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp 3>\"$0\"",
                                                 displayFile.string()},
                        std::vector<std::string>{}, fRoot.Path() / "xvfb.log");
        for (int i = 0; i < 100 && fDisplay.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::ifstream in(displayFile);
            std::string number;
            if (in >> number) fDisplay = ":" + number;
            if (!fServer->Running()) break;
        }
        if (fDisplay.empty()) GTEST_SKIP() << "Xvfb could not start (see " << (fRoot.Path() / "xvfb.log") << ")";
        if (GetParam().managed) {
            fManager.emplace(std::vector<std::string>{"openbox"}, std::vector<std::string>{"DISPLAY=" + fDisplay},
                             fRoot.Path() / "openbox.log");
            // The manager takes the screen before any window comes.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ASSERT_TRUE(fManager->Running()) << "see " << (fRoot.Path() / "openbox.log");
        }
    }

    std::string X(const std::string& command) const { return "DISPLAY=" + fDisplay + " " + command; }
    bool Run(const std::string& command) const { return std::system(X(command).c_str()) == 0; }

    // A copy of the program on the run's display, with the data and settings
    // folders of the name given (copies of one name share them), its output
    // in the file of its own name.
    std::unique_ptr<Child> StartGame(const std::string& folders, const std::string& output) const
    {
        std::vector<std::string> arguments = {KESTRO_PROGRAM};
        if (GetParam().windowed) arguments.push_back("--window");
        arguments.insert(arguments.end(), {"--install", SharedTitle::gTitle.string()});
        // The end of SDL leaves what the libraries it unloads made behind, and
        // a leak report would take the place of the program's exit code.
        const char* const sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string asan = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
        return std::make_unique<Child>(
            arguments,
            std::vector<std::string>{"DISPLAY=" + fDisplay, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                     "ASAN_OPTIONS=" + asan,
                                     "XDG_DATA_HOME=" + (fRoot.Path() / (folders + "-data")).string(),
                                     "XDG_CONFIG_HOME=" + (fRoot.Path() / (folders + "-config")).string()},
            fRoot.Path() / (output + ".log"));
    }

    std::string Log(const std::string& output) const { return FileText(fRoot.Path() / (output + ".log")); }

    // The visible window the program shows, waited for; empty when none came.
    std::string AwaitWindow(Child& game) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kProgramLimit;
        while (std::chrono::steady_clock::now() < deadline && game.Running()) {
            // A search can fail on a window that goes while it looks (the
            // manager's own, or the program's first one, which SDL replaces
            // when it makes its renderer): it is asked again.
            if (const auto window =
                    Output(X("xdotool search --onlyvisible --pid " + std::to_string(game.Pid()) + " 2>/dev/null"))) {
                const std::string id = window->substr(0, window->find('\n'));
                if (!id.empty()) return id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return {};
    }

    // Where the inside of the window lies on the screen, a manager's frame
    // around it or not; empty when the window is gone.
    PixelRect WindowArea(const std::string& id) const
    {
        const auto geometry = Output(X("xwininfo -id " + id + " 2>/dev/null"));
        if (!geometry.has_value()) return {};
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        const size_t at = geometry->find("Absolute upper-left X:");
        const size_t size = geometry->find("Width:");
        if (at == std::string::npos || size == std::string::npos ||
            std::sscanf(geometry->c_str() + at, "Absolute upper-left X: %d Absolute upper-left Y: %d", &x, &y) != 2 ||
            std::sscanf(geometry->c_str() + size, "Width: %d Height: %d", &width, &height) != 2) {
            return {};
        }
        return PixelRect{x, y, x + width, y + height};
    }

    std::optional<RgbImage> Capture() const
    {
        const fs::path file = fRoot.Path() / "capture.png";
        const std::string command =
            X("xwd -root -silent") + " | xwdtopnm 2>/dev/null | pnmtopng >\"" + file.string() + "\" 2>/dev/null";
        if (std::system(command.c_str()) != 0) return std::nullopt;
        return kestro::host::ReadPng(file);
    }

    // Waits until the program's window shows a message box: its title bar
    // drawn in the window. The window's id, empty when no box came.
    std::string AwaitBox(Child& game) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kProgramLimit;
        while (std::chrono::steady_clock::now() < deadline && game.Running()) {
            const std::string id = AwaitWindow(game);
            const PixelRect area = WindowArea(id);
            const auto screen = Capture();
            int64_t title = 0;
            for (int32_t y = std::max(area.top, 0); screen && y < std::min(area.bottom, screen->height); ++y) {
                for (int32_t x = std::max(area.left, 0); x < std::min(area.right, screen->width); ++x) {
                    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(screen->width) + x;
                    if ((screen->pixels[at] & 0xFFFFFF) == kBoxTitleColour) ++title;
                }
            }
            if (title > 1000) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return {};
    }

    // Waits until the area of the screen shows the reference frame; the
    // differences seen last, 0 when it came.
    int64_t AwaitFrame(const PixelRect& area, const char* shot, Child& game) const
    {
        const auto frame = kestro::host::ReadPng(SharedTitle::gReference / (std::string(shot) + ".png"));
        EXPECT_TRUE(frame.has_value()) << shot;
        if (!frame.has_value()) return -1;
        int64_t differences = -1;
        const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
        while (std::chrono::steady_clock::now() < deadline && game.Running()) {
            if (const auto screen = Capture()) {
                differences = Differences(*screen, area, *frame);
                if (differences == 0) return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return differences;
    }

    // The screen's point over the frame's point where the area shows it.
    static void OnScreen(const PixelRect& area, int32_t x, int32_t y, int64_t& sx, int64_t& sy)
    {
        sx = area.left + (2 * int64_t{x} + 1) * area.Width() / (2 * kestro::host::kFrameWidth);
        sy = area.top + (2 * int64_t{y} + 1) * area.Height() / (2 * kestro::host::kFrameHeight);
    }

    void ClickScreen(int64_t sx, int64_t sy) const
    {
        ASSERT_TRUE(Run("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy)));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(Run("xdotool click 1"));
    }

    // Clicks the frame's point where the area shows it.
    void Click(const PixelRect& area, int32_t x, int32_t y) const
    {
        int64_t sx = 0;
        int64_t sy = 0;
        OnScreen(area, x, y, sx, sy);
        ClickScreen(sx, sy);
    }

    TempFolder fRoot{"xserver"};
    std::optional<Child> fServer;
    std::optional<Child> fManager;
    std::string fDisplay;
};

class XServerTest : public XServerFixture {
protected:
    // Another copy of the program on the same data folder while the game
    // runs: it shows its box over the game and, answered, exits 1.
    void StartSecondCopy() const
    {
        const std::unique_ptr<Child> copy = StartGame(GetParam().name, "second");
        ASSERT_TRUE(copy->Started());
        ASSERT_FALSE(AwaitBox(*copy).empty()) << "the second copy's box did not come; its output:\n" << Log("second");
        // Where the copy's window took the keyboard, as SDL's windows do
        // where no manager gives it.
        ASSERT_TRUE(Run("xdotool key Return"));
        ASSERT_TRUE(copy->AwaitEnd(kProgramLimit)) << "the second copy does not end";
        EXPECT_EQ(copy->ExitCode(), std::optional<int>(1)) << "the second copy's output:\n" << Log("second");
    }

    // From the save screen over the game: a save, the menu, the options
    // screen and a save in place there, whose busy pointer goes with the save
    // (once the saved game is written again): the pointer is the one shown
    // before.
    void SaveOnTheOptionsScreen(const PixelRect& area, Child& game) const
    {
        const std::string run = GetParam().name;
        ASSERT_TRUE(Run("xdotool type WC"));
        ASSERT_TRUE(Run("xdotool key Return"));
        ASSERT_EQ(AwaitFrame(area, "saved", game), 0) << run << ": the save screen goes once the game is saved";
        ASSERT_TRUE(Run("xdotool key Escape"));
        ASSERT_EQ(AwaitFrame(area, "menusaved", game), 0) << run << ": Escape brings the menu";
        Click(area, kOptionsX, kOptionsY);
        ASSERT_EQ(AwaitFrame(area, "options", game), 0) << run << ": the options screen";
        const std::optional<ShownPointer> before = ReadShownPointer(fDisplay);
        ASSERT_TRUE(before.has_value()) << "the X server does not tell its pointer";
        const fs::path savedGame = fRoot.Path() / (run + "-data") / "kestro" / "WC.k";
        std::error_code error;
        const fs::file_time_type written = fs::last_write_time(savedGame, error);
        ASSERT_FALSE(error) << savedGame << ": " << error.message();
        ASSERT_TRUE(Run("xdotool key alt+s"));
        for (const auto deadline = std::chrono::steady_clock::now() + kProgramLimit;
             std::chrono::steady_clock::now() < deadline && fs::last_write_time(savedGame, error) == written;
             std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        }
        ASSERT_NE(fs::last_write_time(savedGame, error), written) << run << ": Alt+S on the options screen saves";
        std::optional<ShownPointer> after;
        for (const auto deadline = std::chrono::steady_clock::now() + kPointerLimit;
             std::chrono::steady_clock::now() < deadline && after != before;
             std::this_thread::sleep_for(std::chrono::milliseconds(250))) {
            after = ReadShownPointer(fDisplay);
        }
        const auto describe = [](const std::optional<ShownPointer>& pointer) {
            if (!pointer.has_value()) return std::string("an unknown one");
            return "a " + std::to_string(pointer->width) + "x" + std::to_string(pointer->height) +
                   " one with its hot spot at (" + std::to_string(pointer->hotX) + ", " +
                   std::to_string(pointer->hotY) + ")";
        };
        EXPECT_TRUE(after == before) << run << ": after a save on the options screen the pointer is "
                                     << describe(after) << ", not the one shown before the save, " << describe(before);
    }

    // Plays the game: the first-run question answered with its first choice,
    // the menu, New game, the bollard; in the bars, a click beside the
    // lighthouse's way back; the menu, and back to the lighthouse; the save
    // screen. Without a manager, a second copy is refused while the game
    // runs, and the game is clicked into after the keyboard went to no one.
    // One run goes on to save, open the options screen and save in place
    // there.
    void Play()
    {
        const bool windowed = GetParam().windowed;
        const std::string run = GetParam().name;
        const std::unique_ptr<Child> started = StartGame(run, run);
        Child& game = *started;
        ASSERT_TRUE(game.Started());
        const std::string id = AwaitWindow(game);
        ASSERT_FALSE(id.empty()) << run << ": no window came; the game "
                                 << (game.Running() ? "still runs" : "has ended") << ", its output:\n"
                                 << Log(run);
        PixelRect area;
        if (windowed) {
            area = WindowArea(id);
            ASSERT_EQ(area.Width(), kestro::host::kFrameWidth);
            ASSERT_EQ(area.Height(), kestro::host::kFrameHeight);
        }
        // The first run's question, drawn in the window over black: nothing
        // the window's memory held before shows around it.
        ASSERT_FALSE(AwaitBox(game).empty()) << run << ": the first run's question did not come";
        if (windowed) {
            const auto screen = Capture();
            ASSERT_TRUE(screen.has_value());
            int64_t lit = 0;
            for (const int32_t row : {0, 1, 39, 440, 478, 479}) {
                for (int32_t x = area.left; x < area.right; ++x) {
                    const size_t at = static_cast<size_t>(area.top + row) * static_cast<size_t>(screen->width) + x;
                    if ((screen->pixels[at] & 0xFFFFFF) != 0) ++lit;
                }
            }
            EXPECT_EQ(lit, 0) << run << ": the window shows only black and the question before the menu";
        }
        // Its first choice.
        ASSERT_TRUE(Run("xdotool windowfocus --sync " + id + " key Return"));
        if (!windowed) {
            // The first choice asks for a 640x480 mode: that screen fills
            // the display, between bars where the display is wider.
            area = kestro::host::FrameOnOutput(kestro::host::FramePlacement{}, GetParam().screenWidth, kScreenHeight);
        }
        ASSERT_EQ(AwaitFrame(area, "menu", game), 0) << run << ": the main menu";
        Click(area, kNewGameX, kNewGameY);
        ASSERT_EQ(AwaitFrame(area, "opened", game), 0) << run << ": New game opens the pier";
        Click(area, kBollardX, kBollardY);
        ASSERT_EQ(AwaitFrame(area, "turned", game), 0) << run << ": the bollard turns to the lighthouse";
        if (area.left > 0 && !windowed) {
            // In the bar beside the way back: it is not followed (the view
            // after the menu is the lighthouse's).
            int64_t sx = 0;
            int64_t sy = 0;
            OnScreen(area, 0, kWayBackY, sx, sy);
            ClickScreen(area.left / 2, sy);
        }
        if (!GetParam().managed) StartSecondCopy();
        ASSERT_TRUE(Run("xdotool key Escape"));
        ASSERT_EQ(AwaitFrame(area, "escaped", game), 0) << run << ": Escape brings the menu";
        // With the keyboard left to no one (as a copy killed at its box leaves
        // it), a click into the game gives it back: the keys after it reach
        // the game.
        if (!GetParam().managed) {
            ASSERT_TRUE(LeaveKeyboardToNoOne(fDisplay));
        }
        Click(area, kResumeX, kResumeY);
        ASSERT_EQ(AwaitFrame(area, "resumed", game), 0) << run << ": Resume gives the lighthouse back";
        ASSERT_TRUE(Run("xdotool key alt+s"));
        ASSERT_EQ(AwaitFrame(area, "saving", game), 0) << run << ": Alt+S opens the save screen";
        if (GetParam().savesOnOptions) SaveOnTheOptionsScreen(area, game);
        EXPECT_TRUE(game.Running()) << run << ": the game has ended, its output:\n" << Log(run);
    }
};

// In a window the frame is shown one to one; over the whole screen the first
// choice's 640x480 screen is scaled to fill the display. Either way the
// captured game area is the headless frame and clicks land on what it shows.
TEST_P(XServerTest, TheGameAreaShowsTheHeadlessFramesAndClicksLandOnThem) { Play(); }

INSTANTIATE_TEST_SUITE_P(Runs, XServerTest,
                         testing::Values(XRun{"Window", true, false, 1024}, XRun{"FullScreen", false, false, 1280},
                                         XRun{"WindowManaged", true, true, 1024, true},
                                         XRun{"FullScreenManaged", false, true, 1024}),
                         [](const testing::TestParamInfo<XRun>& info) { return std::string(info.param.name); });

// The first run's question is up when the player closes the window (the
// manager's close, Alt+F4) or the program is asked to end (SIGTERM, which SDL
// takes as a quit): the question takes it as its close, and the program ends
// with 0, before it places its frame over the screen.
class FirstRunCloseTest : public XServerFixture {};

TEST_P(FirstRunCloseTest, ACloseRequestDuringTheQuestionEndsTheProgramThere)
{
    const std::string run = GetParam().name;
    const std::unique_ptr<Child> game = StartGame(run, run);
    ASSERT_TRUE(game->Started());
    const std::string id = AwaitBox(*game);
    ASSERT_FALSE(id.empty()) << run << ": the first run's question did not come; the output:\n" << Log(run);
    if (GetParam().managed) {
        ASSERT_TRUE(Run("xdotool windowactivate --sync " + id + " key alt+F4"));
    } else {
        game->Signal(SIGTERM);
    }
    // The window keeps the question's size until it goes: start-up never
    // reaches the display set-up, which spreads it over the screen.
    PixelRect largest;
    const auto deadline = std::chrono::steady_clock::now() + kProgramLimit;
    while (game->Running() && std::chrono::steady_clock::now() < deadline) {
        const PixelRect area = WindowArea(id);
        if (area.Width() > largest.Width()) largest = area;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(game->Running()) << run << ": the program does not end";
    EXPECT_LE(largest.Width(), kestro::host::kFrameWidth) << run << ": the program went on to set up the screen";
    EXPECT_EQ(game->ExitCode(), std::optional<int>(0)) << run << ": the output:\n" << Log(run);
}

INSTANTIATE_TEST_SUITE_P(Runs, FirstRunCloseTest,
                         testing::Values(XRun{"FullScreen", false, false, 1024},
                                         XRun{"FullScreenManaged", false, true, 1024}),
                         [](const testing::TestParamInfo<XRun>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
