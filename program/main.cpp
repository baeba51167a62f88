// Entry point: reads the options, brings up the host and runs the game's
// application on it, with the content's reference maintenance. The exit code is the game loop's, or 1 when start-up
// failed with a message.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "host/CommandLine.h"
#include "host/FfmpegMediaService.h"
#include "host/ResourceLibrary.h"
#include "host/headless/HeadlessHost.h"
#include "host/sdl/SdlHost.h"
#include "platform/QuickTime.h"
#include "platform/QuickTimeMovies.h"
#include "program/ContentMaintenanceGuard.h"

namespace {

using namespace kestro::host;

constexpr const char* kProgramModuleName = "KestroProgram.dll";

int RunApplication(Host& host, bool waitForEvents) {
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
        Application application(host);
        application.SetWaitForEvents(waitForEvents);
        UseContentMaintenance(application);
        exitCode = application.RunProgram(record);
        if (application.StartFailed()) exitCode = 1;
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

    if (headless) {
        auto host = HeadlessHost::Create(paths, &error);
        if (host == nullptr) return line.Failure(error);
        host->Script().SetQuitWhenEmpty(true);
        DescribeDrives(*host);
        const int exitCode = RunApplication(*host, false);
        // No one sees a box without a screen: its text goes to stderr.
        for (const ScriptedDialogs::Shown& shown : host->Answers().Log()) {
            std::fprintf(stderr, "kestro: %s\n", shown.text.c_str());
        }
        return exitCode;
    }
    auto host = SdlHost::Create(paths, &error);
    if (host == nullptr) return line.Failure(error);
    return RunApplication(*host, true);
}
