#include "platform/ApplicationBase.h"

#include <span>
#include <string>

#include "core/CoreEnvironment.h"
#include "host/Host.h"
#include "host/Machine.h"
#include "host/gdi/DeviceContext.h"
#include "host/SettingsStore.h"
#include "host/WindowSystem.h"
#include "platform/QuickTime.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Window.h"

namespace {

ApplicationBase* gApplication = nullptr;
ModuleHandle gInstance = nullptr;

// The classes root of the registry, kept per user: the associations the
// program writes need no administrator rights there.
constexpr const char* kClassesRoot = "Software\\Classes\\";

std::string Text(const String& text) { return text.IsEmpty() ? std::string() : std::string(text.Text()); }

// The core environment of a running application: the host's services, the
// program module's strings, and cursors and capture through the host's machine
// and the application's window system.
class ApplicationEnvironment : public CoreEnvironment {
public:
    ApplicationEnvironment(ApplicationBase& application, kestro::host::Host& host)
        : fApplication(application), fHost(host) {}

    std::string ApplicationName() override { return Text(fApplication.Name()); }
    // The main window's class is registered under the program's title.
    std::string ApplicationClassName() override { return Text(fApplication.ProgramTitle()); }
    bool HasMainWindow() override {
        return fApplication.MainWindow() != nullptr && fApplication.MainWindow()->Handle() != 0;
    }
    kestro::host::Dialogs& Dialogs() override { return fHost.GetDialogs(); }
    kestro::host::FileSystem& Files() override { return fHost.GetFiles(); }
    kestro::host::Clock& Clock() override { return fHost.GetClock(); }
    kestro::host::FontService& Fonts() override { return fHost.GetFonts(); }
    const kestro::host::ResourceLibrary* ProgramStrings() override { return GetAppInstanceHandle(); }

    uintptr_t CurrentCursor() override { return fHost.GetMachine().Cursors().CurrentCursor(); }
    void MakeCursorCurrent(uintptr_t cursor) override { fHost.GetMachine().Cursors().SetCursor(cursor); }
    uintptr_t StandardCursor(int kind) override { return fHost.GetMachine().Cursors().StandardCursor(kind); }
    // The kind rides in the cursor's tag, as the application keeps it.
    void SetApplicationCursor(int kind, uintptr_t cursor) override { fApplication.Cursor()->Assign(cursor, kind); }
    void CaptureMouse(Window* window) override {
        if (window != nullptr) window->SetCapture();
    }
    void ReleaseMouseCapture() override {
        if (fApplication.Windows() != nullptr) fApplication.Windows()->ReleaseCapture();
    }
    int32_t ScreenDepth() override { return Screen().GetDepth(); }

private:
    ApplicationBase& fApplication;
    kestro::host::Host& fHost;
};

// The application whose host's fonts device contexts draw with; they are
// handed back when it goes, as its host may go before it.
const ApplicationBase* gGdiFontsOwner = nullptr;

}  // namespace

ApplicationBase* GetApplication() { return gApplication; }
ModuleHandle GetAppInstanceHandle() { return gInstance; }

ApplicationBase::ApplicationBase() : ApplicationBase(SafeString("")) {}

ApplicationBase::ApplicationBase(const SafeString& name)
    : fName(name),
      fProgramTitle(""),
      fCommandLine(""),
      fSettings(name, String("")),
      fDocumentExtension(""),
      fDocumentPath("") {
    Register();
}

void ApplicationBase::Register() {
    gApplication = this;
    gInstance = nullptr;
    fShowCommand = 1;
    fPrevInstance = 0;
}

ApplicationBase::~ApplicationBase() {
    if (IsQuickTimeInitialised()) {
        ExitMovies();
        TerminateQuickTime();
        SetQuickTimeInitialised(false);
    }
    if (fEnvironment != nullptr && &GetCoreEnvironment() == fEnvironment.get()) {
        SetCoreEnvironment(fPreviousEnvironment);
    }
    fMainWindow.reset();
    if (fWindows != nullptr && WindowSystemInUse() == fWindows.get()) UseWindowSystem(fPreviousWindows);
    if (gGdiFontsOwner == this) {
        kestro::host::TheGdiScreen().fonts = nullptr;
        gGdiFontsOwner = nullptr;
    }
    if (fInstalledPlatformHost) SetPlatformHost(fPreviousPlatformHost);
    if (gApplication == this) {
        gApplication = nullptr;
        gInstance = nullptr;
    }
}

void ApplicationBase::UseHost(kestro::host::Host& host) {
    fHost = &host;
    fMainWindow.reset();
    if (fWindows != nullptr && WindowSystemInUse() == fWindows.get()) UseWindowSystem(fPreviousWindows);
    fWindows = std::make_unique<kestro::host::WindowSystem>(host.GetEvents(), host.GetClock(), &host.GetDisplay());
    fPreviousWindows = UseWindowSystem(fWindows.get());
    const PlatformHost previous = SetPlatformHost(
        PlatformHost{&host.GetTimers(), &host.GetMachine(), &host.GetSettings(), &host.GetMci()});
    if (!fInstalledPlatformHost) fPreviousPlatformHost = previous;
    fInstalledPlatformHost = true;
    ReadTimerDeviceCaps();
    // Device contexts measure and draw text with the host's fonts.
    kestro::host::GdiScreen& screen = kestro::host::TheGdiScreen();
    screen.fonts = &host.GetFonts();
    gGdiFontsOwner = this;
    screen.logPixelsY = host.GetFonts().LogPixelsY();
    screen.width = host.GetDisplay().GetFrame().width;
    screen.height = host.GetDisplay().GetFrame().height;
    // A second host replaces the environment of the first, which goes with it.
    auto environment = std::make_unique<ApplicationEnvironment>(*this, host);
    CoreEnvironment* const before = SetCoreEnvironment(environment.get());
    if (fEnvironment == nullptr) fPreviousEnvironment = before;
    fEnvironment = std::move(environment);
}

void ApplicationBase::SetMainWindow(std::unique_ptr<Window> window) { fMainWindow = std::move(window); }

int ApplicationBase::Setup(const StartRecord& record) {
    // Before any check, so that Shutdown always has a period to end.
    BeginTimerPeriod(DefaultTimerPeriod());
    gInstance = record.fInstance;
    fPrevInstance = record.fPrevInstance;
    fCommandLine = record.fCommandLine;
    fShowCommand = record.fShowCommand;
    if (gInstance == nullptr) return 0;
    // The whole command line is the document: no switches are parsed.
    if (!fCommandLine.IsEmpty()) fDocumentPath = fCommandLine;
    ModuleFileName(reinterpret_cast<uintptr_t>(gInstance), fProgramPath, fProgramTitle);
    fStartTime = Milliseconds::Now();
    fSettings.SetPublisher(String(Settings::kDefaultPublisher));
    return 1;
}

int ApplicationBase::InitInstance() { return OpenMainWindow(std::make_unique<MainWindowBase>()); }

int ApplicationBase::OpenMainWindow(std::unique_ptr<Window> created) {
    SetMainWindow(std::move(created));
    Window* window = fMainWindow.get();
    if (window == nullptr) return 0;
    if (window->RegisterClass(fProgramTitle) == 0) return 0;
    if (window->CreateDefault() == 0) return 0;
    window->Show(kestro::host::sw::kShowNormal);
    return 1;
}

int ApplicationBase::Run() {
    kestro::host::WindowSystem* system = WindowSystemInUse();
    // Without a window system no message can ever arrive, not even the quit.
    if (system == nullptr) return 0;
    kestro::host::QueuedMessage message;
    for (;;) {
        if (system->PeekMessage(message, false)) {
            if (system->GetMessage(message) == 0) {
                return static_cast<int32_t>(static_cast<uint32_t>(message.wParam));
            }
            system->TranslateMessage(message);
            system->DispatchMessage(message);
        } else {
            OnIdle();
        }
    }
}

void ApplicationBase::Shutdown() {
    EndTimerPeriod(DefaultTimerPeriod());
    if (fMainWindow != nullptr && fMainWindow->Handle() != 0) fMainWindow->Destroy();
}

int ApplicationBase::RunProgram(const StartRecord& record) {
    int exitCode = 0;
    if (Setup(record) != 0 && InitInstance() != 0) exitCode = Run();
    ExitInstance();
    Shutdown();
    return exitCode;
}

void ApplicationBase::RegisterDocumentType() {
    if (fDocumentExtension.IsEmpty() || fHost == nullptr) return;
    using kestro::host::SettingsRoot;
    using kestro::host::SettingsValue;
    kestro::host::SettingsStore& store = fHost->GetSettings();
    // Existing associations are the user's: they are never overwritten.
    const std::string typeKey = kClassesRoot + Text(fDocumentExtension);
    if (!store.KeyExists(SettingsRoot::CurrentUser, typeKey) && store.CreateKey(SettingsRoot::CurrentUser, typeKey)) {
        store.SetValue(SettingsRoot::CurrentUser, typeKey, "", SettingsValue::Text(Text(fName)));
    }
    const std::string commandKey = kClassesRoot + Text(fName) + "\\shell\\open\\command";
    if (!store.KeyExists(SettingsRoot::CurrentUser, commandKey) &&
        store.CreateKey(SettingsRoot::CurrentUser, commandKey)) {
        // The program path is quoted: unquoted, a path with a space in it
        // would start the wrong program with the rest as its argument.
        std::string command = "\"";
        command += Text(fProgramPath.Text());
        command += "\" \"%1\"";
        store.SetValue(SettingsRoot::CurrentUser, commandKey, "", SettingsValue::Text(command));
    }
}

uintptr_t ApplicationBase::LoadIcon(int32_t id) const {
    const auto found = FindProgramResource(static_cast<uint32_t>(id) & 0xFFFF, kGroupIconResource, gInstance);
    return found ? reinterpret_cast<uintptr_t>(found->data()) : 0;
}

void ApplicationBase::SetCursorFromResource(int32_t id) { fCursor.SetFromResource(id); }
