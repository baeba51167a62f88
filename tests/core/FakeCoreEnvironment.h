#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CoreEnvironment.h"
#include "host/FreeTypeFontService.h"
#include "host/Host.h"
#include "host/MountedFileSystem.h"
#include "host/ResourceLibrary.h"
#include "host/headless/ManualClock.h"
#include "host/headless/ScriptedDialogs.h"
#include "tests/TempFolder.h"

// A CoreEnvironment for tests, installed for its lifetime (the one before it
// comes back at its end). Message boxes are answered by a ScriptedDialogs, the
// install folder C: is a fresh temporary folder, the clock is a ManualClock,
// fonts are the machine's through a FreeTypeFontService of its own (or a service
// the test gives), and cursor and capture calls are recorded. The standard
// cursor of kind k has the handle kStandardCursorBase + k.
class FakeCoreEnvironment : public CoreEnvironment {
public:
    static constexpr uintptr_t kStandardCursorBase = 0x100;

    // One cursor or capture call: "current <handle>", "application <kind> <handle>",
    // "capture", "release" (handles in decimal).
    using CursorLog = std::vector<std::string>;

    FakeCoreEnvironment() {
        kestro::host::DriveInfo drive;
        drive.letter = kestro::host::kInstallDrive;
        drive.hostFolder = fInstallFolder.Path();
        fFiles.Mount(drive);
        fPrevious = SetCoreEnvironment(this);
    }

    ~FakeCoreEnvironment() override { SetCoreEnvironment(fPrevious); }

    FakeCoreEnvironment(const FakeCoreEnvironment&) = delete;
    FakeCoreEnvironment& operator=(const FakeCoreEnvironment&) = delete;

    // --- Set-up ---
    void SetApplicationName(std::string name) { fApplicationName = std::move(name); }
    void SetApplicationClassName(std::string name) { fClassName = std::move(name); }
    void SetHasMainWindow(bool has) { fHasMainWindow = has; }
    void SetProgramStrings(std::unique_ptr<kestro::host::ResourceLibrary> strings) {
        fProgramStrings = std::move(strings);
    }
    // Fonts come from this service (not owned) until null is given.
    void UseFonts(kestro::host::FontService* fonts) { fFontsInUse = fonts; }
    // Copies a host file into the install folder; false when that fails.
    bool Install(const std::filesystem::path& file, const std::string& name) {
        std::error_code error;
        std::filesystem::copy_file(file, fInstallFolder / name,
                                   std::filesystem::copy_options::overwrite_existing, error);
        return !error;
    }
    // Mounts a host folder as one more drive (the user's data folder U:, say);
    // false when the letter is taken or the folder is missing.
    bool MountFolder(char letter, const std::filesystem::path& folder) {
        kestro::host::DriveInfo drive;
        drive.letter = letter;
        drive.hostFolder = folder;
        return fFiles.Mount(drive);
    }
    // What the machine shows before the code under test runs.
    void ShowCursor(uintptr_t cursor) { fCurrentCursor = cursor; }
    void SetStandardCursorsAvailable(bool available) { fStandardCursors = available; }

    // --- Observation ---
    kestro::host::ScriptedDialogs& Scripted() { return fDialogs; }
    kestro::host::ManualClock& Manual() { return fClock; }
    const std::filesystem::path& InstallFolder() const { return fInstallFolder.Path(); }
    uintptr_t ShownCursor() const { return fCurrentCursor; }
    int ApplicationCursorKind() const { return fApplicationCursorKind; }
    uintptr_t ApplicationCursor() const { return fApplicationCursor; }
    Window* CapturingWindow() const { return fCapture; }
    const CursorLog& Log() const { return fLog; }
    void ClearLog() { fLog.clear(); }

    // --- CoreEnvironment ---
    std::string ApplicationName() override { return fApplicationName; }
    std::string ApplicationClassName() override { return fClassName; }
    bool HasMainWindow() override { return fHasMainWindow; }
    kestro::host::Dialogs& Dialogs() override { return fDialogs; }
    kestro::host::FileSystem& Files() override { return fFiles; }
    kestro::host::Clock& Clock() override { return fClock; }
    kestro::host::FontService& Fonts() override {
        return fFontsInUse != nullptr ? *fFontsInUse : fFonts;
    }
    const kestro::host::ResourceLibrary* ProgramStrings() override { return fProgramStrings.get(); }

    uintptr_t CurrentCursor() override { return fCurrentCursor; }
    void MakeCursorCurrent(uintptr_t cursor) override {
        fCurrentCursor = cursor;
        fLog.push_back("current " + std::to_string(cursor));
    }
    uintptr_t StandardCursor(int kind) override {
        return fStandardCursors && kind >= 0 && kind <= 4 ? kStandardCursorBase + static_cast<uintptr_t>(kind) : 0;
    }
    void SetApplicationCursor(int kind, uintptr_t cursor) override {
        fApplicationCursorKind = kind;
        fApplicationCursor = cursor;
        fLog.push_back("application " + std::to_string(kind) + " " + std::to_string(cursor));
    }
    void CaptureMouse(Window* window) override {
        fCapture = window;
        fLog.push_back("capture");
    }
    void ReleaseMouseCapture() override {
        fCapture = nullptr;
        fLog.push_back("release");
    }

private:
    CoreEnvironment* fPrevious = nullptr;
    TempFolder fInstallFolder{"core"};
    kestro::host::ScriptedDialogs fDialogs;
    kestro::host::MountedFileSystem fFiles;
    kestro::host::ManualClock fClock;
    kestro::host::FreeTypeFontService fFonts;
    kestro::host::FontService* fFontsInUse = nullptr;
    std::unique_ptr<kestro::host::ResourceLibrary> fProgramStrings;
    std::string fApplicationName = "Kestro";
    std::string fClassName = "KestroWindow";
    bool fHasMainWindow = false;

    uintptr_t fCurrentCursor = 0;
    bool fStandardCursors = true;
    int fApplicationCursorKind = 0;
    uintptr_t fApplicationCursor = 0;
    Window* fCapture = nullptr;
    CursorLog fLog;
};
