// The program on a real X server, as a player meets it: Xvfb at 1024x768,
// without a window manager and under one (openbox), kestro with the SDL
// backend in a window and over the whole screen, the first-run question answered and New game and the
// bollard clicked through XTEST (xdotool). The game area of each screen
// capture (xwd) must show the frames that the headless run of the same input
// writes: the frame placed where the display says, scaled as it says, and a
// click landing on what is drawn under the pointer.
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

extern char** environ;

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::PixelRect;
using kestro::host::RgbImage;

// Where the game's frame points the test clicks lie.
constexpr int32_t kNewGameX = 500;
constexpr int32_t kNewGameY = 95;
constexpr int32_t kBollardX = 450;
constexpr int32_t kBollardY = 320;
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;
// How long a capture may take to show what the headless run shows: the
// menu's intro plays in real time first.
constexpr auto kSettleLimit = std::chrono::seconds(60);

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
    bool Running()
    {
        if (fPid <= 0) return false;
        int status = 0;
        if (waitpid(fPid, &status, WNOHANG) == fPid) {
            fPid = -1;
            return false;
        }
        return true;
    }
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

// How a run shows the game: in a window or over the whole screen, and
// whether a window manager runs.
struct XRun {
    const char* name;
    bool windowed;
    bool managed;
};

class XServerTest : public testing::TestWithParam<XRun> {
protected:
    // The test title and the headless run's frames, made once for every run.
    static void SetUpTestSuite()
    {
        gShared = std::make_unique<TempFolder>("xserver-title");
        gTitle = gShared->Path() / "title";
        if (std::system(("\"" KESTRO_MAKE_TEST_TITLE "\" \"" + gTitle.string() + "\" >/dev/null").c_str()) != 0) {
            gWhy = "make-test-title failed";
            return;
        }
        for (const char* library : {"KestroE.dll", "KestroT.dll", "KestroC.dll", "KestroS.dll"}) {
            fs::copy_file(fs::path(KESTRO_BUILD_DIR) / library, gTitle / library);
        }
        // The headless run of the same input: its frames are the ones to see.
        gReference = gShared->Path() / "reference";
        fs::create_directories(gReference);
        const fs::path script = gShared->Path() / "reference.script";
        std::ofstream(script) << "wait 15000\nshot menu\nmove " << kNewGameX << " " << kNewGameY
                              << "\npress\nrelease\nwait 3000\nshot opened\nmove " << kBollardX << " " << kBollardY
                              << "\npress\nrelease\nwait 3000\nshot turned\n";
        const std::string headless = "XDG_DATA_HOME=\"" + (gShared->Path() / "headless-data").string() +
                                     "\" XDG_CONFIG_HOME=\"" + (gShared->Path() / "headless-config").string() +
                                     "\" \"" KESTRO_PROGRAM "\" --headless --install \"" + gTitle.string() +
                                     "\" --script \"" + script.string() + "\" --shots \"" + gReference.string() +
                                     "\" >\"" + (gShared->Path() / "headless.log").string() + "\" 2>&1";
        if (std::system(headless.c_str()) != 0) {
            std::ifstream log(gShared->Path() / "headless.log");
            gWhy = "the headless run failed: " + std::string(std::istreambuf_iterator<char>(log), {});
            return;
        }
        gReady = true;
    }
    static void TearDownTestSuite() { gShared.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(gReady) << gWhy;
        if (GetParam().managed && !OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
        for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo", "xwdtopnm", "pnmtopng"}) {
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed: the X server test needs it";
        }
        const fs::path displayFile = fRoot.Path() / "display";
        // -displayfd: the server picks a free display and writes its number.
        fServer.emplace(std::vector<std::string>{"sh", "-c",
                                                 "exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>\"$0\"",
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

    std::optional<RgbImage> Capture() const
    {
        const fs::path file = fRoot.Path() / "capture.png";
        const std::string command =
            X("xwd -root -silent") + " | xwdtopnm 2>/dev/null | pnmtopng >\"" + file.string() + "\" 2>/dev/null";
        if (std::system(command.c_str()) != 0) return std::nullopt;
        return kestro::host::ReadPng(file);
    }

    // Waits until the area of the screen shows the reference frame; the
    // differences seen last, 0 when it came.
    int64_t AwaitFrame(const PixelRect& area, const char* shot, Child& game) const
    {
        const auto frame = kestro::host::ReadPng(gReference / (std::string(shot) + ".png"));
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

    // Clicks the frame's point where the area shows it.
    void Click(const PixelRect& area, int32_t x, int32_t y) const
    {
        const int64_t sx = area.left + (2 * int64_t{x} + 1) * area.Width() / (2 * kestro::host::kFrameWidth);
        const int64_t sy = area.top + (2 * int64_t{y} + 1) * area.Height() / (2 * kestro::host::kFrameHeight);
        const std::string move = X("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy));
        ASSERT_EQ(std::system(move.c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(std::system(X("xdotool click 1").c_str()), 0);
    }

    // Plays the game with the options given: the first-run question
    // answered with its first choice, the menu, New game, the bollard.
    void Play()
    {
        const bool windowed = GetParam().windowed;
        const std::string run = GetParam().name;
        const std::vector<std::string> options = windowed ? std::vector<std::string>{"--window"}
                                                          : std::vector<std::string>{};
        std::vector<std::string> arguments = {KESTRO_PROGRAM};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"--install", gTitle.string()});
        Child game(arguments,
                   {"DISPLAY=" + fDisplay, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                    "XDG_DATA_HOME=" + (fRoot.Path() / (run + "-data")).string(),
                    "XDG_CONFIG_HOME=" + (fRoot.Path() / (run + "-config")).string()},
                   fRoot.Path() / (run + ".log"));
        ASSERT_TRUE(game.Started());
        // A search can fail on a window that goes while it looks (the
        // manager's own): it is asked again until the game's window shows.
        std::string id;
        for (int i = 0; i < 120 && id.empty() && game.Running(); ++i) {
            if (const auto window = Output(X("xdotool search --onlyvisible --name '^Kestro$' 2>/dev/null"))) {
                id = window->substr(0, window->find('\n'));
            }
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        ASSERT_FALSE(id.empty()) << run << ": no window came; the game "
                                 << (game.Running() ? "still runs" : "has ended") << ", its output:\n"
                                 << FileText(fRoot.Path() / (run + ".log"));
        PixelRect area;
        if (windowed) {
            // Where the window's inside lies on the screen, a manager's frame
            // around it or not.
            const auto geometry = Output(X("xwininfo -id " + id));
            ASSERT_TRUE(geometry.has_value());
            int32_t x = 0;
            int32_t y = 0;
            const size_t at = geometry->find("Absolute upper-left X:");
            ASSERT_NE(at, std::string::npos) << *geometry;
            ASSERT_EQ(std::sscanf(geometry->c_str() + at, "Absolute upper-left X: %d Absolute upper-left Y: %d", &x, &y),
                      2)
                << *geometry;
            area = PixelRect{x, y, x + kestro::host::kFrameWidth, y + kestro::host::kFrameHeight};
        }
        // The first run's question, drawn in the window over black: nothing
        // the window's memory held before shows around it.
        std::this_thread::sleep_for(std::chrono::seconds(2));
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
        ASSERT_EQ(std::system(X("xdotool windowfocus --sync " + id + " key Return").c_str()), 0);
        if (!windowed) {
            // The first choice asks for a 640x480 mode: that screen fills
            // the display.
            area = kestro::host::FrameOnOutput(kestro::host::FramePlacement{}, kScreenWidth, kScreenHeight);
        }
        EXPECT_EQ(AwaitFrame(area, "menu", game), 0) << run << ": the main menu";
        Click(area, kNewGameX, kNewGameY);
        EXPECT_EQ(AwaitFrame(area, "opened", game), 0) << run << ": New game opens the pier";
        Click(area, kBollardX, kBollardY);
        EXPECT_EQ(AwaitFrame(area, "turned", game), 0) << run << ": the bollard turns to the lighthouse";
        EXPECT_TRUE(game.Running()) << run << ": the game has ended, its output:\n"
                                    << FileText(fRoot.Path() / (run + ".log"));
    }

    TempFolder fRoot{"xserver"};
    std::optional<Child> fServer;
    std::optional<Child> fManager;
    std::string fDisplay;
    static inline std::unique_ptr<TempFolder> gShared;
    static inline bool gReady = false;
    static inline std::string gWhy;
    static inline fs::path gTitle;
    static inline fs::path gReference;
};

// In a window the frame is shown one to one; over the whole screen the first
// choice's 640x480 screen is scaled to fill the display. Either way the
// captured game area is the headless frame and clicks land on what it shows.
TEST_P(XServerTest, TheGameAreaShowsTheHeadlessFramesAndClicksLandOnThem) { Play(); }

INSTANTIATE_TEST_SUITE_P(Runs, XServerTest,
                         testing::Values(XRun{"Window", true, false}, XRun{"FullScreen", false, false},
                                         XRun{"WindowManaged", true, true},
                                         XRun{"FullScreenManaged", false, true}),
                         [](const testing::TestParamInfo<XRun>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
