#include "host/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/CdAudioMci.h"
#include "host/FileSettingsStore.h"
#include "host/FreeTypeFontService.h"
#include "host/MountedFileSystem.h"
#include "host/SystemClock.h"
#include "host/ThreadTimerService.h"
#include "host/WindowDialogs.h"
#include "host/headless/ClockAudioSink.h"
#include "host/sdl/AlsaMessages.h"
#include "host/sdl/SdlAudioMixer.h"
#include "host/sdl/SdlDisplay.h"
#include "host/sdl/SdlEventSource.h"
#include "host/sdl/SdlMachine.h"

namespace kestro::host {

namespace {

// How long a wait sleeps between two looks at the window's events.
constexpr uint64_t kPumpEveryMs = 10;

constexpr const char* kRunHeadless = "run 'kestro --headless' to run without a window";

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Why no window can be shown: no display is named, or none of those named
// answers; sdlError adds what SDL said, when it said something.
std::string NoDisplay(const char* sdlError = nullptr) {
    std::string named;
    if (IsSet("WAYLAND_DISPLAY")) named = std::string("the Wayland display ") + std::getenv("WAYLAND_DISPLAY");
    if (IsSet("DISPLAY")) {
        named += named.empty() ? "the X display " : " nor the X display ";
        named += std::getenv("DISPLAY");
    }
    if (named.empty()) {
        return std::string("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); ") + kRunHeadless;
    }
    std::string text = "could not open " + named;
    if (sdlError != nullptr && sdlError[0] != '\0') text += std::string(" (") + sdlError + ")";
    return text + "; " + kRunHeadless;
}

// SDL falls back to drivers that show nothing when no display answers; the
// program would then run unseen for ever. They are used only when asked for by
// name (SDL_VIDEODRIVER), as the tests do.
bool IsInvisibleDriver(const char* driver) {
    return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "offscreen") == 0;
}

}  // namespace

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() {
    fAudio.reset();
    fMachine.reset();
    fDialogs.reset();
    // The timers wake the event source: they stop first.
    fTimers.reset();
    fEvents.reset();
    fDisplay.reset();
    if (fSdlStarted) SDL_Quit();
}

std::unique_ptr<SdlHost> SdlHost::Create(const HostPaths& paths, std::string* error, bool windowed) {
    // The folders first: a path the user gave that can't be used is told
    // whether or not there is a display.
    std::unique_ptr<SdlHost> host(new SdlHost());
    host->fFiles = std::make_unique<MountedFileSystem>();
    std::string folderError;
    if (!MountHostFolders(*host->fFiles, paths, &folderError)) {
        // Told in a box too when a window can be shown: a player who started
        // the game from a menu sees no standard error.
        ShowInABox(folderError, windowed);
        if (error != nullptr) *error = folderError;
        return nullptr;
    }

    const bool driverChosen = IsSet("SDL_VIDEODRIVER");
    if (!driverChosen && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        if (error != nullptr) *error = NoDisplay();
        return nullptr;
    }

    host->fClock = std::make_unique<SystemClock>();
    host->fFonts = std::make_unique<FreeTypeFontService>();
    host->fSettings = paths.settingsFile.empty() ? std::make_unique<FileSettingsStore>()
                                                 : std::make_unique<FileSettingsStore>(paths.settingsFile);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error != nullptr) {
            *error = driverChosen ? std::string("cannot start SDL: ") + SDL_GetError() : NoDisplay(SDL_GetError());
        }
        // What a failed start left running (its D-Bus connection) ends too.
        SDL_Quit();
        return nullptr;
    }
    host->fSdlStarted = true;
    if (!driverChosen && IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        if (error != nullptr) *error = NoDisplay();
        return nullptr;
    }
    host->fDisplay = SdlDisplay::Create(windowed, error);
    if (host->fDisplay == nullptr) return nullptr;
    host->fEvents = std::make_unique<SdlEventSource>(host->fDisplay.get());
    host->fDialogs = std::make_unique<WindowDialogs>(*host->fDisplay, *host->fEvents, *host->fFonts);
    host->fTimers = std::make_unique<ThreadTimerService>();
    host->fTimers->SetFiredHook(&SdlEventSource::WakeSource, host->fEvents.get());
    host->fMachine = std::make_unique<SdlMachine>(*host->fDisplay, *host->fEvents, *host->fFiles);
    MountedFileSystem* const files = host->fFiles.get();
    host->fMci = std::make_unique<CdAudioMci>([files](char letter) { return DiscFolderOf(*files, letter); });
    host->StartSound();
    return host;
}

void SdlHost::ShowInABox(const std::string& text, bool windowed) {
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) return;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Quit();
        return;
    }
    if (!IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        std::string ignored;
        if (std::unique_ptr<SdlDisplay> display = SdlDisplay::Create(windowed, &ignored)) {
            SdlEventSource events(display.get());
            FreeTypeFontService fonts;
            WindowDialogs dialogs(*display, events, fonts);
            dialogs.ShowMessage("Kestro", text, DialogButtons::Ok, DialogIcon::Error);
        }
    }
    SDL_Quit();
}

void SdlHost::StartSound() {
    fAlsaMessages = AlsaMessages::Silence();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        fAudio = SdlAudioMixer::Open();
        // Audio that plays nowhere keeps no threads of its own running.
        if (fAudio == nullptr) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    fSoundDevice = fAudio != nullptr;
    if (fSoundDevice) return;
    // A machine without sound still plays movies, silently and at their pace.
    std::fprintf(stderr, "kestro: %s\n", kNoSound);
    fAudio = std::make_unique<ClockAudioSink>(*fClock);
}

Clock& SdlHost::GetClock() { return *fClock; }
TimerService& SdlHost::GetTimers() { return *fTimers; }
Display& SdlHost::GetDisplay() { return *fDisplay; }
EventSource& SdlHost::GetEvents() { return *fEvents; }
FileSystem& SdlHost::GetFiles() { return *fFiles; }
SettingsStore& SdlHost::GetSettings() { return *fSettings; }
Dialogs& SdlHost::GetDialogs() { return *fDialogs; }
FontService& SdlHost::GetFonts() { return *fFonts; }
Machine& SdlHost::GetMachine() { return *fMachine; }
AudioMixer& SdlHost::GetAudio() { return *fAudio; }
MciService& SdlHost::GetMci() { return *fMci; }

bool SdlHost::WaitFor(uint32_t milliseconds) {
    // The window's events are taken between short sleeps, so the desktop
    // never takes the window for hung; they wait in the event source for the
    // game loop, and a close or quit among them ends the wait.
    const uint64_t end = fClock->Milliseconds() + milliseconds;
    for (uint64_t now = fClock->Milliseconds(); now < end; now = fClock->Milliseconds()) {
        if (fEvents->EndRequested()) return false;
        SDL_Delay(static_cast<uint32_t>(std::min<uint64_t>(end - now, kPumpEveryMs)));
    }
    return !fEvents->EndRequested();
}

std::string SdlHost::SettingsWarning() const { return fSettings->LoadWarning(); }

}  // namespace kestro::host
