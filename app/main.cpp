// Entry point. For now it brings up the host and runs the application base's
// loop with an empty main window until the window is closed; the game's
// start-up replaces the window and the idle turn.
#include <memory>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "host/CommandLine.h"
#include "host/FfmpegMediaService.h"
#include "host/ResourceLibrary.h"
#include "host/WindowSystem.h"
#include "host/headless/HeadlessHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/ApplicationBase.h"
#include "platform/QuickTime.h"
#include "platform/QuickTimeMovies.h"
#include "platform/Window.h"

namespace {

using namespace kestro::host;

// The main window shows the host's frame, filled with the backdrop colour.
class FrameWindow : public MainWindowBase {
public:
    explicit FrameWindow(Display& display) : fDisplay(display) {}

    void OnPaint(HWND window) override {
        fDisplay.Present(fDisplay.GetFrame().Bounds());
        MainWindowBase::OnPaint(window);
    }

private:
    Display& fDisplay;
};

class KestroApplication : public ApplicationBase {
public:
    KestroApplication(Host& host, bool waitForEvents)
        : ApplicationBase(SafeString("Kestro")), fHost(host), fWaitForEvents(waitForEvents) {
        UseHost(host);
        InstallGraphicsSurfaceKinds();
    }

    int InitInstance() override {
        Frame& frame = fHost.GetDisplay().GetFrame();
        for (int32_t y = 0; y < frame.height; ++y) {
            for (int32_t x = 0; x < frame.width; ++x) frame.At(x, y) = 0x00101018;
        }
        return OpenMainWindow(std::make_unique<FrameWindow>(fHost.GetDisplay()));
    }

    // The base loop polls without rest; on a real screen the idle turn waits
    // for input instead, as there is nothing else to do yet.
    void OnIdle() override {
        if (fWaitForEvents) Windows()->WaitMessage(50);
    }

private:
    Host& fHost;
    bool fWaitForEvents;
};

int RunApplication(Host& host, bool waitForEvents) {
    FfmpegMediaService media;
    UseMediaService(&media);
    // Movies open through the host's decoder and are heard through its mixer.
    const MovieOpener previousOpener = UseMovieOpener(&OpenHostMovie);
    AudioMixer* const previousMixer = UseMovieAudio(&host.GetAudio());
    // The program carries no resources of its own yet.
    const std::unique_ptr<ResourceLibrary> programModule = ResourceLibrary::Empty();
    StartRecord record;
    record.fInstance = programModule.get();
    int exitCode = 0;
    {
        KestroApplication application(host, waitForEvents);
        exitCode = application.RunProgram(record);
    }
    UseMovieAudio(previousMixer);
    UseMovieOpener(previousOpener);
    UseMediaService(nullptr);
    return exitCode;
}

constexpr const char* kUsage =
    "usage: kestro [--headless] [--install FOLDER] [--disc [LABEL=]FOLDER]...\n"
    "  --headless               run without a window, on the headless host\n"
    "  --install FOLDER         the game's install folder (default: the program's folder)\n"
    "  --disc [LABEL=]FOLDER    a game disc, once for each (LABEL defaults to the folder's name)\n"
    "  --help, --version\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<ProgramOption> options = HostPaths::Options();
    options.push_back({"headless", false});
    CommandLine line("kestro", kUsage, options);
    if (!line.Read(argc, argv)) return line.ExitCode();
    if (!line.Operands().empty()) return line.UsageError("takes no operands, not " + line.Operands()[0]);
    bool headless = false;
    for (const GivenOption& option : line.Options()) headless = headless || option.name == "headless";
    HostPaths paths = HostPaths::Defaults();
    std::string error;
    if (!paths.TakeOptions(line.Options(), &error)) return line.UsageError(error);

    if (!RegisterPersistentClasses(&error)) return line.Failure(error);

    if (headless) {
        auto host = HeadlessHost::Create(paths, &error);
        if (host == nullptr) return line.Failure(error);
        host->Script().SetQuitWhenEmpty(true);
        return RunApplication(*host, false);
    }
    auto host = SdlHost::Create(paths, &error);
    if (host == nullptr) return line.Failure(error);
    return RunApplication(*host, true);
}
