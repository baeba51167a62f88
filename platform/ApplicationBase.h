#pragma once

// The root of the program's application object: it keeps what the process
// was started with, owns the process-wide services and the main window, and
// runs the message loop.
// (1) Exactly one application is current: the last one constructed, until it
//     goes.
// (2) The loop takes at most one message per turn and runs the idle operation
//     only in a turn that found no message; the quit message ends it with its
//     parameter as the exit code.
// (3) The main window object is deleted before the window system it lives in.
// (4) Once given a host, the application is the core environment: the core
//     types' cursor and capture calls reach the same machine and window system
//     as the platform classes, so a wait cursor and the Cursor member agree.

#include <cstdint>
#include <memory>

#include "core/Milliseconds.h"
#include "core/Path.h"
#include "core/String.h"
#include "platform/Cursor.h"
#include "platform/Keyboard.h"
#include "platform/PlatformHost.h"
#include "platform/ResourceData.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/SystemInfo.h"

namespace kestro::host {
class Host;
class WindowSystem;
}  // namespace kestro::host

class CoreEnvironment;
class Window;

// What the program was started with, as its entry point received it.
struct StartRecord {
    ModuleHandle fInstance = nullptr;
    uintptr_t fPrevInstance = 0;
    SafeString fCommandLine;
    int32_t fShowCommand = 1;
};

class ApplicationBase {
public:
    ApplicationBase();
    explicit ApplicationBase(const SafeString& name);
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;
    virtual ~ApplicationBase();

    virtual int InitInstance();
    virtual int Run();
    virtual void OnIdle() {}
    virtual void ExitInstance() {}

    // The machine the application reaches: its windows live in a window system
    // over the host's events and display, its timers, cursor, keyboard and
    // screen are the host's, and its file association goes to the host's
    // settings. Given before Setup; the host must outlive the application.
    void UseHost(kestro::host::Host& host);
    kestro::host::WindowSystem* Windows() const { return fWindows.get(); }

    int Setup(const StartRecord& record);
    void Shutdown();
    void RegisterDocumentType();

    // The order the program's entry follows: Setup, InitInstance and Run while
    // each succeeds, then always ExitInstance and Shutdown; the exit code.
    int RunProgram(const StartRecord& record);

    const SafeString& Name() const { return fName; }
    const SafeString& ProgramTitle() const { return fProgramTitle; }
    const Path& ProgramPath() const { return fProgramPath; }
    int32_t ShowCommand() const { return fShowCommand; }
    SafeString CommandLine() const { return fCommandLine; }
    Milliseconds StartTime() const { return fStartTime; }
    String DocumentExtension() const { return fDocumentExtension; }
    void SetDocumentExtension(const String& extension) { fDocumentExtension = extension; }
    String DocumentPath() const { return fDocumentPath; }
    void SetDocumentPath(const String& path) { fDocumentPath = path; }
    Settings& GetSettings() { return fSettings; }
    ::SystemInfo* GetSystemInfo() { return &fSystemInfo; }
    ::Screen* GetScreen() { return &fScreen; }
    ::Keyboard* Keyboard() { return &fKeyboard; }
    ::Cursor* Cursor() { return &fCursor; }
    Window* MainWindow() const { return fMainWindow.get(); }
    // Takes ownership; the previous main window object is deleted.
    void SetMainWindow(std::unique_ptr<Window> window);

    // The icon resource of this id in the program module; 0 when absent.
    uintptr_t LoadIcon(int32_t id) const;
    // Loads the cursor resource of this id into the cursor member and shows it.
    void SetCursorFromResource(int32_t id);

protected:
    // Makes window the main window, registers its class under the program's
    // title, creates it with its own creation parameters and shows it; 1 when
    // it is shown. The base InitInstance does this with a MainWindowBase.
    int OpenMainWindow(std::unique_ptr<Window> window);

    uintptr_t fPrevInstance = 0;
    int32_t fShowCommand = 1;
    SafeString fName;
    SafeString fProgramTitle;
    Path fProgramPath;
    SafeString fCommandLine;
    Milliseconds fStartTime;
    ::SystemInfo fSystemInfo;
    ::Screen fScreen;
    ::Keyboard fKeyboard;
    ::Cursor fCursor;
    Settings fSettings;
    String fDocumentExtension;
    String fDocumentPath;

private:
    void Register();

    kestro::host::Host* fHost = nullptr;
    bool fInstalledPlatformHost = false;
    PlatformHost fPreviousPlatformHost;
    std::unique_ptr<kestro::host::WindowSystem> fWindows;
    kestro::host::WindowSystem* fPreviousWindows = nullptr;
    std::unique_ptr<Window> fMainWindow;
    std::unique_ptr<CoreEnvironment> fEnvironment;
    CoreEnvironment* fPreviousEnvironment = nullptr;
};

// The current application; null when there is none.
ApplicationBase* GetApplication();
// The module Setup stored: the one whose icons, cursors and bitmaps are loaded.
ModuleHandle GetAppInstanceHandle();
