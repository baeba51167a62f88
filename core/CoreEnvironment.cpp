/*
 * Holds the one current environment through which core code reaches the host, with an inert
 * fallback for the time when none is installed. GetCoreEnvironment looks at the installed pointer
 * on each call and falls back when it is null, so callers get a usable reference from the start.
 * The fallback prints dialog texts to stderr and answers without waiting for a user.
 */
#include "core/CoreEnvironment.h"

#include <cstdio>
#include <memory>

#include "host/Dialogs.h"
#include "host/FreeTypeFontService.h"
#include "host/MountedFileSystem.h"
#include "host/SystemClock.h"
#include "host/headless/ScriptedDialogs.h"

namespace {

// Answers for a program that has not started its application yet.
class InertDialogs : public kestro::host::Dialogs {
public:
    kestro::host::DialogResult ShowMessage(std::string_view caption, std::string_view text,
                                           kestro::host::DialogButtons buttons,
                                           kestro::host::DialogIcon) override {
        std::fprintf(stderr, "%s\n", kestro::host::DialogMessageLine(caption, text).c_str());
        return kestro::host::ScriptedDialogs::FirstButton(buttons);
    }
    std::optional<size_t> ShowChoice(std::string_view caption, std::string_view text,
                                     const std::vector<std::string>& buttons) override {
        std::fprintf(stderr, "%s\n", kestro::host::DialogMessageLine(caption, text).c_str());
        // The qualified name calls the base class's own version, so the base picks the answer once
        // the text is printed.
        return Dialogs::ShowChoice(caption, text, buttons);
    }
};

class InertEnvironment : public CoreEnvironment {
public:
    std::string ApplicationName() override { return ""; }
    std::string ApplicationClassName() override { return ""; }
    bool HasMainWindow() override { return false; }
    kestro::host::Dialogs& Dialogs() override { return fDialogs; }
    kestro::host::FileSystem& Files() override { return fFiles; }
    kestro::host::Clock& Clock() override { return fClock; }
    // Made on first use: most runs never ask for a font before the application starts.
    kestro::host::FontService& Fonts() override {
        if (fFonts == nullptr) fFonts = std::make_unique<kestro::host::FreeTypeFontService>();
        return *fFonts;
    }
    const kestro::host::ResourceLibrary* ProgramStrings() override { return nullptr; }
    uintptr_t CurrentCursor() override { return 0; }
    // Requests to change the cursor are dropped, so CurrentCursor stays 0 here whatever was asked
    // for.
    void MakeCursorCurrent(uintptr_t) override {}
    uintptr_t StandardCursor(int) override { return 0; }
    void SetApplicationCursor(int, uintptr_t) override {}
    void CaptureMouse(Window*) override {}
    void ReleaseMouseCapture() override {}

private:
    InertDialogs fDialogs;
    kestro::host::MountedFileSystem fFiles;
    kestro::host::SystemClock fClock;
    std::unique_ptr<kestro::host::FreeTypeFontService> fFonts;
};

InertEnvironment& Inert() {
    // Built on the first call rather than at program start, so static initialisers in other
    // sources can already use it. It then lives until the program exits.
    static InertEnvironment environment;
    return environment;
}

// Borrowed, never deleted here: whoever installs an environment must keep it alive until another
// one, or null, replaces it.
CoreEnvironment* gEnvironment = nullptr;

}  // namespace

CoreEnvironment& GetCoreEnvironment() { return gEnvironment != nullptr ? *gEnvironment : Inert(); }

CoreEnvironment* SetCoreEnvironment(CoreEnvironment* environment) {
    // Handing the returned pointer back later restores the earlier state, including null for the
    // inert environment.
    CoreEnvironment* previous = gEnvironment;
    gEnvironment = environment;
    return previous;
}
