#pragma once

#include <cstdint>
#include <string>

namespace kestro::host {
class Clock;
class Dialogs;
class FileSystem;
class FontService;
class ResourceLibrary;
}  // namespace kestro::host

class Window;

// What the core types need of the running program: its name, its main window,
// its own string table, cursors and the host's services. The application
// installs itself as the environment at start-up; tests install a fake. Until
// then an inert environment answers: no name, no window, no strings, message
// boxes answered with their first button, no drives, the machine's fonts.
class CoreEnvironment {
public:
    virtual ~CoreEnvironment() = default;

    // The application's name (the caption of its message boxes) and the class
    // name of its main window, in Windows-1252.
    virtual std::string ApplicationName() = 0;
    virtual std::string ApplicationClassName() = 0;
    virtual bool HasMainWindow() = 0;

    virtual kestro::host::Dialogs& Dialogs() = 0;
    virtual kestro::host::FileSystem& Files() = 0;
    virtual kestro::host::Clock& Clock() = 0;
    virtual kestro::host::FontService& Fonts() = 0;
    // The string table of the program's own module; null when it has none.
    virtual const kestro::host::ResourceLibrary* ProgramStrings() = 0;

    // Cursors are opaque handles; 0 is no cursor. Kinds are the standard cursors:
    // 0 arrow, 1 cross, 2 I-beam, 3 wait, 4 arrow with hourglass.
    virtual uintptr_t CurrentCursor() = 0;
    virtual void MakeCursorCurrent(uintptr_t cursor) = 0;
    virtual uintptr_t StandardCursor(int kind) = 0;
    // Stores kind and handle as the application's own cursor, the one it shows
    // from then on; making it current now is MakeCursorCurrent's part.
    virtual void SetApplicationCursor(int kind, uintptr_t cursor) = 0;
    virtual void CaptureMouse(Window* window) = 0;
    virtual void ReleaseMouseCapture() = 0;

    // Bits per pixel of the display. The inert environment answers 32, the
    // depth of every display the host layer opens.
    virtual int32_t ScreenDepth() { return 32; }
};

CoreEnvironment& GetCoreEnvironment();
// Installs the environment (null brings back the inert one); returns the previous one.
CoreEnvironment* SetCoreEnvironment(CoreEnvironment* environment);
