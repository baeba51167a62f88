// The program's entry: reads the options, brings up the host and runs the
// game's application on it, with the content's reference maintenance. The
// exit code is the game loop's, 1 when start-up failed with a message or no
// game title was found, and 2 for bad usage or a bad script line.
#include "program/Entry.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "game/CalloutTable.h"
#include "game/GameLogicSession.h"
#include "game/PlayerPreferences.h"
#include "host/CommandLine.h"
#include "host/Display.h"
#include "host/FfmpegMediaService.h"
#include "host/PathProblems.h"
#include "host/ResourceLibrary.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "host/sdl/SdlHost.h"
#include "platform/QuickTime.h"
#include "platform/QuickTimeMovies.h"
#include "program/ContentMaintenanceGuard.h"
#include "program/ScriptPlayer.h"

namespace {

using namespace kestro::host;

constexpr const char* kProgramModuleName = "KestroProgram.dll";

// What a run does between start-up and the game loop; false ends the program
// with a failure.
using BeforeLoop = std::function<bool(Application&)>;
// What a run sets up on the application before it starts.
using BeforeStart = std::function<void(Application&)>;

int RunApplication(Host& host, bool waitForEvents, const BeforeLoop& beforeLoop = {},
                   const BeforeStart& beforeStart = {}) {
    FfmpegMediaService media;
    UseMediaService(&media);
    // Movies open by their game paths through the host's decoder and are
    // heard through its mixer.
    const MovieOpener previousOpener = UseMovieOpener(&OpenGameMovie);
    AudioMixer* const previousMixer = UseMovieAudio(&host.GetAudio());
    // The program's own resources (its cursors and icon) lie beside it; a
    // program without them runs on the standard pointer.
    std::string error;
    std::unique_ptr<ResourceLibrary> programModule =
        ResourceLibrary::FromFile(ExecutableFolder() / kProgramModuleName, &error);
    if (programModule == nullptr) {
        std::fprintf(stderr, "kestro: %s\n", error.c_str());
        programModule = ResourceLibrary::Empty();
    }
    StartRecord record;
    record.fInstance = programModule.get();
    int exitCode = 0;
    {
        // Kind-6 actions reach the game layer's callouts by name; the
        // application keeps the dispatch in the hooks it installs.
        const CalloutDispatchScope callouts;
        Application application(host);
        application.SetWaitForEvents(waitForEvents);
        UseContentMaintenance(application);
        application.SetPreferencesFactory([] { return std::make_unique<PlayerPreferences>(); });
        application.SetGameSession(std::make_unique<GameLogicSession>(application));
        if (beforeStart) beforeStart(application);
        if (!beforeLoop) {
            exitCode = application.RunProgram(record);
        } else {
            if (application.Setup(record) != 0 && application.InitInstance() != 0) {
                exitCode = beforeLoop(application) ? application.Run() : kExitFailed;
            }
            application.ExitInstance();
            application.Shutdown();
        }
        if (application.StartFailed()) exitCode = kExitFailed;
    }
    UseMovieAudio(previousMixer);
    UseMovieOpener(previousOpener);
    UseMediaService(nullptr);
    return exitCode;
}

// The headless machine's drives are the mounted folders, with their real
// free space, so that start-up's disk check reads what the folders have.
void DescribeDrives(HeadlessHost& host) {
    for (const DriveInfo& drive : host.GetFiles().Drives()) {
        DiskSpace space;
        if (const std::optional<uint64_t> free = host.GetFiles().FreeSpace(drive.letter)) {
            space.freeBytes = *free;
            space.totalBytes = *free;
        }
        const DriveKind kind = drive.type == DriveType::CdRom ? DriveKind::CdRom : DriveKind::Fixed;
        host.TestMachine().AddDrive(std::string(1, drive.letter) + ":\\", kind, space);
    }
}

// The files a game title is: without them no game can start.
constexpr const char* kTitleFiles[] = {"Kestro.hdb", "Kestro.gam"};

// Whether the install folder holds a game title; when not, names in one line
// what was looked for where.
bool FindTitle(Host& host, const HostPaths& paths, std::string* error) {
    std::string missing;
    for (const char* name : kTitleFiles) {
        if (host.GetFiles().Exists(std::string(1, kInstallDrive) + ":\\" + name)) continue;
        missing += missing.empty() ? name : std::string(" and ") + name;
    }
    if (missing.empty()) return true;
    *error = "no game title in " + paths.installFolder.string() + ": looked there for " + kTitleFiles[0] + " and " +
             kTitleFiles[1] + ", and " + missing + (missing.find(" and ") != std::string::npos ? " are" : " is") +
             " missing (give the game's folder with --install)";
    return false;
}

// Reads the script; false, with *error naming the file or the bad line.
bool ReadScript(const std::string& file, std::vector<InputStep>& steps, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = file + ": cannot be read";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why;
    std::optional<std::vector<InputStep>> parsed = InputScript::Parse(text, &why);
    if (!parsed) {
        *error = file + ": " + why;
        return false;
    }
    steps = std::move(*parsed);
    return true;
}

// One line for each box and saved-game prompt shown, since no one saw it.
void ReportBoxes(HeadlessHost& host) {
    for (const ScriptedDialogs::Shown& shown : host.Answers().Log()) {
        std::string text = shown.text;
        for (char& c : text) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        std::fprintf(stderr, "kestro: %s\n", text.c_str());
    }
    for (const ScriptedDialogs::PromptShown& shown : host.Answers().PromptLog()) {
        std::fprintf(stderr, "kestro: %s prompt: %s\n", shown.prompt.title.c_str(),
                     shown.answer.has_value() ? shown.answer->c_str() : "cancelled");
    }
}

constexpr const char* kUsage =
    "usage: kestro [--window | --headless [--screen WxH] [--script FILE --shots DIR]] [--install FOLDER]\n"
    "              [--disc [LABEL=]FOLDER]...\n"
    "  --window                 play in a 640x480 window, as on a screen of that size, instead of\n"
    "                           over the whole screen\n"
    "  --headless               run without a window, on the headless host\n"
    "  --screen WxH             headless: the size of the screen the game finds (default 640x480)\n"
    "  --script FILE            headless: play the input lines of FILE (wait MS, move X Y, press,\n"
    "                           release, key NAME, shot NAME, close, close during box) on the test\n"
    "                           clock, then end\n"
    "  --shots DIR              where each shot NAME writes NAME.png (the 640x480 game frame); the\n"
    "                           folder is made when missing\n"
    "  --install FOLDER         the game's install folder (default: the program's folder)\n"
    "  --disc [LABEL=]FOLDER    a game disc, once for each (LABEL defaults to the folder's name)\n"
    "  --help, --version\n";

// "WxH" as a screen size the game can run on: each side from 1 to 16384
// pixels, nothing else in the text.
bool ParseScreenSize(const std::string& text, int32_t& width, int32_t& height) {
    constexpr int32_t kLargest = 16384;
    const size_t by = text.find('x');
    if (by == std::string::npos) return false;
    const auto side = [](const std::string& digits, int32_t& value) {
        if (digits.empty() || digits.size() > 5) return false;
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return value >= 1 && value <= kLargest;
    };
    return side(text.substr(0, by), width) && side(text.substr(by + 1), height);
}

}  // namespace

int RunHeadless(const HostPaths& paths, const HeadlessRun& run, std::string* error) {
    auto host = HeadlessHost::Create(paths, error);
    if (host == nullptr || !FindTitle(*host, paths, error)) return kExitFailed;
    DescribeDrives(*host);
    // A true-colour display of the size asked for, which the game may switch
    // to any depth the frame can be shown at but whose size stays: a larger
    // screen stays larger, so that what the game draws around its own 640x480
    // can be seen.
    std::vector<kestro::host::DisplayMode> modes;
    for (const int32_t depth : kestro::host::kFrameDepths) {
        modes.push_back(kestro::host::DisplayMode{run.screenWidth, run.screenHeight, depth});
    }
    host->TestMachine().SetDisplayModes(std::move(modes));
    host->TestMachine().SetScreen(run.screenWidth, run.screenHeight, 32);
    int exitCode = 0;
    if (!run.beforeLoop) {
        host->Script().SetQuitWhenEmpty(true);
        exitCode = RunApplication(*host, false, {}, [&](Application& application) {
            if (run.beforeStart) run.beforeStart(application, *host);
        });
    } else {
        exitCode = RunApplication(
            *host, false,
            [&](Application& application) {
                const bool played = run.beforeLoop(application, *host);
                // The loop then ends on the quit that the used-up input gives.
                host->Script().SetQuitWhenEmpty(true);
                return played;
            },
            [&](Application& application) {
                if (run.beforeStart) run.beforeStart(application, *host);
            });
    }
    if (run.reportBoxes) ReportBoxes(*host);
    if (run.afterRun) run.afterRun(*host);
    return exitCode;
}

int KestroMain(int argc, char** argv) {
    std::vector<ProgramOption> options = HostPaths::Options();
    options.push_back({"headless", false});
    options.push_back({"window", false});
    options.push_back({"screen", true});
    options.push_back({"script", true});
    options.push_back({"shots", true});
    CommandLine line("kestro", kUsage, options);
    if (!line.Read(argc, argv)) return line.ExitCode();
    if (!line.Operands().empty()) return line.UsageError("takes no operands, not " + line.Operands()[0]);
    bool headless = false;
    bool windowed = false;
    std::string script;
    std::string shots;
    std::string screen;
    for (const GivenOption& option : line.Options()) {
        headless = headless || option.name == "headless";
        windowed = windowed || option.name == "window";
        if (option.name == "script") script = option.value;
        if (option.name == "shots") shots = option.value;
        if (option.name == "screen") screen = option.value;
    }
    if (headless && windowed) return line.UsageError("--window and --headless exclude each other");
    if (!script.empty() && !headless) return line.UsageError("--script is for --headless runs");
    if (!screen.empty() && !headless) return line.UsageError("--screen is for --headless runs");
    int32_t screenWidth = kFrameWidth;
    int32_t screenHeight = kFrameHeight;
    if (!screen.empty() && !ParseScreenSize(screen, screenWidth, screenHeight)) {
        return line.UsageError("--screen takes a size such as 1024x768, not " + screen);
    }
    if (script.empty() != shots.empty()) return line.UsageError("--script and --shots go together");
    HostPaths paths = HostPaths::Defaults();
    std::string error;
    if (!paths.TakeOptions(line.Options(), &error)) return line.UsageError(error);
    std::vector<InputStep> steps;
    if (!script.empty() && !ReadScript(script, steps, &error)) {
        std::fprintf(stderr, "kestro: %s\n", error.c_str());
        return kExitUsage;
    }
    // The shots' folder is made when missing, with the folders above it.
    if (!shots.empty()) {
        if (const std::optional<std::string> problem = MakeOutputFolder(shots)) return line.Failure(shots, *problem);
    }

    if (headless) {
        HeadlessRun run;
        run.screenWidth = screenWidth;
        run.screenHeight = screenHeight;
        // The script starts with start-up: the intro movies take its first
        // steps.
        std::optional<ScriptPlayer> player;
        if (!script.empty()) {
            run.beforeStart = [&](Application& application, HeadlessHost& host) {
                player.emplace(application, host, shots);
                player->Begin(steps);
                application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
            };
            run.beforeLoop = [&](Application&, HeadlessHost&) {
                std::string why;
                const bool played = player->Play(steps, &why);
                if (!played) std::fprintf(stderr, "kestro: %s: %s\n", script.c_str(), why.c_str());
                return played;
            };
        }
        const int exitCode = RunHeadless(paths, run, &error);
        if (!error.empty()) return line.Failure(error);
        return exitCode;
    }
    auto host = SdlHost::Create(paths, &error, windowed);
    if (host == nullptr) return line.Failure(error);
    if (!FindTitle(*host, paths, &error)) return line.Failure(error);
    return RunApplication(*host, true);
}
