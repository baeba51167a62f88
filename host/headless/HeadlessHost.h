#pragma once

#include <memory>
#include <string>

#include "host/FileSettingsStore.h"
#include "host/FreeTypeFontService.h"
#include "host/Host.h"
#include "host/MountedFileSystem.h"
#include "host/headless/ClockAudioSink.h"
#include "host/headless/HeadlessMachine.h"
#include "host/CdAudioMci.h"
#include "host/headless/HeadlessTimerService.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedDialogs.h"
#include "host/headless/ScriptedEventSource.h"

namespace kestro::host {

// The host for tests and for runs without a screen: time moves only when told,
// input comes from a script, frames stay in memory and message boxes are
// answered from a script. Files are real, under the folders given, and so are
// fonts: the machine's, through FreeType. The settings are kept in the file
// the paths name, as on a screen, or in memory when they name none.
class HeadlessHost : public Host {
public:
    // Fails (nullptr and *error) when a folder of paths cannot be mounted.
    static std::unique_ptr<HeadlessHost> Create(const HostPaths& paths, std::string* error = nullptr);

    Clock& GetClock() override { return fClock; }
    TimerService& GetTimers() override { return fTimers; }
    Display& GetDisplay() override { return fDisplay; }
    EventSource& GetEvents() override { return fEvents; }
    FileSystem& GetFiles() override { return fStandIn != nullptr ? *fStandIn : fFiles; }
    SettingsStore& GetSettings() override { return *fSettings; }
    Dialogs& GetDialogs() override { return fDialogs; }
    FontService& GetFonts() override { return fFonts; }
    Machine& GetMachine() override { return fMachine; }
    // Sound is taken at the pace of the test clock.
    AudioMixer& GetAudio() override { return fAudio; }
    // The program's own, over the discs' folders, unless a test's stands in.
    MciService& GetMci() override { return fStandInMci != nullptr ? *fStandInMci : fMci; }
    // Once a close or quit is queued, the clock stays where it is.
    bool WaitFor(uint32_t milliseconds) override {
        if (fEvents.EndRequested()) return false;
        Advance(milliseconds);
        return true;
    }

    // Moves the clock, firing the timers that fall due on the way.
    void Advance(uint64_t milliseconds) { fTimers.Advance(milliseconds); }

    ManualClock& TestClock() { return fClock; }
    HeadlessTimerService& TestTimers() { return fTimers; }
    ScriptedEventSource& Script() { return fEvents; }
    MemoryDisplay& Screen() { return fDisplay; }
    ScriptedDialogs& Answers() { return fDialogs; }
    HeadlessMachine& TestMachine() { return fMachine; }
    // The mounted folders themselves, whatever stands in for them.
    MountedFileSystem& MountedFiles() { return fFiles; }
    // Files that GetFiles answers from now on instead of the mounted ones (a
    // test's wrapper over them, which must outlive its use); null gives the
    // mounted ones back.
    void StandInFiles(FileSystem* files) { fStandIn = files; }
    ClockAudioSink& TestAudio() { return fAudio; }
    // The settings store itself (a test hands it file calls of its own).
    FileSettingsStore& TestSettings() { return *fSettings; }
    // The media control interface that GetMci answers from now on (which must
    // outlive its use); null gives the program's own back.
    void StandInMci(MciService* mci) { fStandInMci = mci; }

private:
    HeadlessHost();

    ManualClock fClock;
    HeadlessTimerService fTimers;
    ScriptedEventSource fEvents;
    MemoryDisplay fDisplay;
    MountedFileSystem fFiles;
    FileSystem* fStandIn = nullptr;
    std::unique_ptr<FileSettingsStore> fSettings;
    ScriptedDialogs fDialogs{&fEvents};  // after the events a close goes to
    FreeTypeFontService fFonts;
    HeadlessMachine fMachine{&fEvents};  // after the events it queues keys into
    ClockAudioSink fAudio{fClock};
    CdAudioMci fMci{[this](char letter) { return DiscFolderOf(GetFiles(), letter); }};
    MciService* fStandInMci = nullptr;
};

}  // namespace kestro::host
