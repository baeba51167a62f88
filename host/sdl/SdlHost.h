#pragma once

#include <memory>
#include <string>

#include "host/Host.h"

namespace kestro::host {

class SdlDisplay;
class SdlEventSource;
class WindowDialogs;
class SystemClock;
class ThreadTimerService;
class MountedFileSystem;
class FileSettingsStore;
class FreeTypeFontService;
class SdlMachine;
class AlsaMessages;
class CdAudioMci;

// The host of the real program: an SDL window and its input, the machine's
// clock, timers on their own thread, settings in the user's config folder,
// fonts through FreeType, and message boxes drawn inside the window.
// (1) A timer that fires wakes the event source's wait, so a game loop that
//     waits for input learns of the timer's word at once.
// (2) Without a sound device the program plays silently at the right pace:
//     one line on stderr says so, and the audio libraries' own messages are
//     kept off it.
class SdlHost : public Host {
public:
    // What stderr is told when no sound device opens.
    static constexpr const char* kNoSound = "no sound device could be opened; playing without sound";

    // nullptr, with *error, when SDL or the window cannot be started or a folder
    // of paths cannot be used. Only one may exist at a time. Without a display
    // (no DISPLAY or WAYLAND_DISPLAY, or only a driver that shows nothing) it
    // fails with one line that names --headless, unless SDL_VIDEODRIVER asks
    // for a driver by name. Windowed, the game runs in a window of its frame's
    // size, as on a screen of that size; otherwise over the whole display.
    static std::unique_ptr<SdlHost> Create(const HostPaths& paths, std::string* error = nullptr,
                                           bool windowed = false);
    ~SdlHost() override;

    Clock& GetClock() override;
    TimerService& GetTimers() override;
    Display& GetDisplay() override;
    EventSource& GetEvents() override;
    FileSystem& GetFiles() override;
    SettingsStore& GetSettings() override;
    Dialogs& GetDialogs() override;
    FontService& GetFonts() override;
    Machine& GetMachine() override;
    AudioMixer& GetAudio() override;
    MciService& GetMci() override;
    bool WaitFor(uint32_t milliseconds) override;

    // A warning about the settings file, when it was damaged and set aside.
    std::string SettingsWarning() const;
    // Whether sound plays on a device (else it goes unheard, at its pace).
    bool HasSoundDevice() const { return fSoundDevice; }

private:
    SdlHost();
    // Opens the sound device, or plays into a clock when none opens.
    void StartSound();
    // Shows the text in a box of a window opened for it, where a display
    // that shows windows answers; else nothing.
    static void ShowInABox(const std::string& text, bool windowed);

    bool fSdlStarted = false;
    bool fSoundDevice = false;
    // Held until SDL has ended, which may still reach ALSA on its way out.
    std::unique_ptr<AlsaMessages> fAlsaMessages;
    std::unique_ptr<SystemClock> fClock;
    std::unique_ptr<ThreadTimerService> fTimers;
    std::unique_ptr<MountedFileSystem> fFiles;
    std::unique_ptr<FileSettingsStore> fSettings;
    std::unique_ptr<SdlDisplay> fDisplay;
    std::unique_ptr<SdlEventSource> fEvents;
    std::unique_ptr<WindowDialogs> fDialogs;
    std::unique_ptr<FreeTypeFontService> fFonts;
    std::unique_ptr<SdlMachine> fMachine;
    std::unique_ptr<AudioMixer> fAudio;
    std::unique_ptr<CdAudioMci> fMci;
};

}  // namespace kestro::host
