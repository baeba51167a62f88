/*
 * Runs an application object against a headless host and checks it from construction to
 * destruction. In the loop tests ScriptedApp drives itself: with no message waiting the loop calls
 * OnIdle, which pushes the next scripted events to the host, and the main window notes the ones it
 * handles in a log shared with the application. Tests without a loop call Setup, InitInstance and
 * Shutdown by hand, as far as they need them. The application, its environment and the GDI screen
 * are reached through global functions, so some tests end the application in an inner block and
 * then check what is left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/CoreEnvironment.h"
#include "core/WaitCursorScope.h"
#include "host/MediaService.h"
#include "host/ResourceLibrary.h"
#include "host/gdi/DeviceContext.h"
#include "host/headless/HeadlessHost.h"
#include "platform/ApplicationBase.h"
#include "platform/Keyboard.h"
#include "platform/QuickTime.h"
#include "platform/Window.h"
#include "tests/TempFolder.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

// Sets the type alone; the other fields keep the defaults of HostEvent until the caller fills in
// those its event needs, such as x and y for a move.
HostEvent Event(HostEventType type) {
    HostEvent e;
    e.type = type;
    return e;
}

// A main window that notes the messages it handles in the application's log.
class NotingWindow : public MainWindowBase {
public:
    // The log is kept by reference, so it must outlive every message this window handles.
    explicit NotingWindow(std::vector<std::string>& log) : fLog(log) {}
    // The one handler here that goes on to the base class; mouse and key messages end at the log.
    void OnPaint(HWND window) override {
        fLog.push_back("paint");
        MainWindowBase::OnPaint(window);
    }
    void OnMouseMove(HWND, int32_t x, int32_t y, uint32_t) override {
        fLog.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnKey(HWND, uint32_t key, bool down, uint32_t, uint32_t) override {
        // The key is written in decimal, so virtual key 0x41 is noted as "down 65".
        fLog.push_back((down ? "down " : "up ") + std::to_string(key));
    }

private:
    std::vector<std::string>& fLog;
};

// An application whose idle turns feed the host one scripted step each.
class ScriptedApp : public ApplicationBase {
public:
    // The host is installed during construction, so a test can call RunProgram at once.
    explicit ScriptedApp(HeadlessHost& host) : ApplicationBase(SafeString("Kestro")), fHost(host) { UseHost(host); }

    // Returns 0 when no window could be opened, which OpenMainWindow tells by a zero handle, and 1
    // otherwise. The window gets this application's own log, so paints, input and idle turns end
    // up in one sequence.
    int InitInstance() override {
        ++inits;
        if (OpenMainWindow(std::make_unique<NotingWindow>(log)) == 0) return 0;
        MainWindow()->AcceptDroppedFiles(true);
        return 1;
    }
    // Pushes one step per idle turn, so the events of a step wait together while those of the next
    // step come only after the loop has run dry. Once the steps are used up it merely logs, so a
    // script that reaches the loop must finish with an event that ends it, such as Close or Quit.
    void OnIdle() override {
        log.push_back("idle");
        if (step < steps.size()) {
            for (const HostEvent& e : steps[step]) fHost.Script().Push(e);
            ++step;
        }
    }
    void ExitInstance() override { ++exits; }

    // The outer index is the idle turn, the inner list the events pushed in that turn; step is the
    // next one to push.
    std::vector<std::vector<HostEvent>> steps;
    size_t step = 0;
    std::vector<std::string> log;
    int inits = 0;
    int exits = 0;

private:
    HeadlessHost& fHost;
};

// Owns what an application needs around it. Each test makes its application as a local of the test
// body, so it is destroyed before TearDown lets the host go.
class ApplicationBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The install folder must exist on disk; the data folder is only named to the host.
        std::filesystem::create_directories(root / "install");
        HostPaths paths;
        paths.installFolder = root / "install";
        paths.userDataFolder = root / "data";
        std::string error;
        host = HeadlessHost::Create(paths, &error);
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null host;
        // the message carries the reason given by Create.
        ASSERT_NE(host, nullptr) << error;
        // The record holds a plain pointer; the fixture keeps ownership of the module.
        record.fInstance = module.get();
    }
    void TearDown() override { host.reset(); }

    // Declared first and so destroyed last: the folder outlasts the host that works in it.
    TempFolder root{"app"};
    std::unique_ptr<HeadlessHost> host;
    std::unique_ptr<ResourceLibrary> module = ResourceLibrary::Empty();
    StartRecord record;
};

TEST_F(ApplicationBaseTest, LoopTakesOneMessagePerTurnAndIdlesOnlyWhenNoneWaits) {
    ScriptedApp app(*host);
    HostEvent move = Event(HostEventType::MouseMove);
    move.x = 5;
    move.y = 6;
    HostEvent press = Event(HostEventType::KeyDown);
    press.virtualKey = 0x41;
    HostEvent release = Event(HostEventType::KeyUp);
    release.virtualKey = 0x41;
    HostEvent quit = Event(HostEventType::Quit);
    quit.exitCode = 7;
    // Press and release share a step, so the log must show them with no idle turn between them.
    // The first paint comes from opening the window, before any step is pushed. The quit in the
    // third step ends the loop without another idle turn, and its exit code 7 becomes the result
    // of RunProgram.
    app.steps = {{move}, {press, release}, {quit}};
    EXPECT_EQ(app.RunProgram(record), 7);
    EXPECT_EQ(app.log, (std::vector<std::string>{"paint", "idle", "move 5,6", "idle", "down 65", "up 65", "idle"}));
    EXPECT_EQ(app.exits, 1);
}

TEST_F(ApplicationBaseTest, ClosingTheMainWindowEndsTheLoopWithZero) {
    ScriptedApp app(*host);
    app.steps = {{Event(HostEventType::Close)}};
    EXPECT_EQ(app.RunProgram(record), 0);
    // The window object is still there after closing; only its handle has become 0.
    EXPECT_EQ(app.MainWindow()->Handle(), 0u);
    EXPECT_EQ(app.log.back(), "idle");
}

// A null instance makes the run stop before InitInstance and return 0, yet ExitInstance is still
// called once. With no loop the empty script does no harm.
TEST_F(ApplicationBaseTest, WithoutAModuleOnlyTheEndingStepsRun) {
    ScriptedApp app(*host);
    record.fInstance = nullptr;
    EXPECT_EQ(app.RunProgram(record), 0);
    EXPECT_EQ(app.inits, 0);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(GetAppInstanceHandle(), nullptr);
    // The timer period is begun before the module is checked and always ended.
    EXPECT_TRUE(host->TestTimers().BegunPeriods().empty());
}

TEST_F(ApplicationBaseTest, TheHostsTimerPeriodLastsFromSetupToShutdown) {
    ApplicationBase app(SafeString("Kestro"));
    app.UseHost(*host);
    ASSERT_EQ(app.Setup(record), 1);
    // The period asked for is the smallest the timer supports, but at least 1: a minimum of 0
    // gives 1, a minimum of 5 gives 5.
    EXPECT_EQ(host->TestTimers().BegunPeriods(), (std::vector<uint32_t>{std::max(1u, host->TestTimers().MinPeriod())}));
    app.Shutdown();
    EXPECT_TRUE(host->TestTimers().BegunPeriods().empty());
}

TEST_F(ApplicationBaseTest, SetupKeepsTheStartRecordAndNamesTheProgram) {
    ApplicationBase app(SafeString("Kestro"));
    // The application is the global one from construction on, before Setup has run.
    EXPECT_EQ(GetApplication(), &app);
    // Blanks test that the command line is taken as it stands: trimming it would change both the
    // command line and the document path.
    record.fCommandLine = "   ";
    record.fShowCommand = 3;
    ASSERT_EQ(app.Setup(record), 1);
    EXPECT_EQ(GetAppInstanceHandle(), module.get());
    EXPECT_EQ(app.CommandLine(), "   ");
    EXPECT_EQ(app.DocumentPath(), "   ");  // spaces are a document path too
    EXPECT_EQ(app.ShowCommand(), 3);
    EXPECT_EQ(app.ProgramTitle(), ExecutableFileName().c_str());
    // The program path is the bare file name at the root of drive C, not the place of the test
    // program on the real disk.
    EXPECT_EQ(app.ProgramPath().Text(), ("C:\\" + ExecutableFileName()).c_str());
    EXPECT_EQ(app.GetSettings().Publisher(), "Vantrell");
    EXPECT_EQ(app.GetSettings().Product(), "Kestro");
}

TEST_F(ApplicationBaseTest, BaseInitInstanceMakesTheMainWindowAndASecondReplacesIt) {
    ApplicationBase app(SafeString("Kestro"));
    app.UseHost(*host);
    ASSERT_EQ(app.Setup(record), 1);
    ASSERT_EQ(app.InitInstance(), 1);
    Window* first = app.MainWindow();
    // The handle is copied because the second InitInstance replaces the window; nothing below it
    // uses the first pointer again.
    const HWND firstHandle = first->Handle();
    EXPECT_TRUE(first->IsVisible());
    String title;
    first->GetTitle(title);
    EXPECT_EQ(title, "Kestro");
    EXPECT_EQ(first->Style(), MainWindowSpec::kMainStyle);
    EXPECT_EQ(host->Screen().Caption(), "Kestro");
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_FALSE(app.Windows()->IsWindow(firstHandle));
    EXPECT_NE(app.MainWindow()->Handle(), firstHandle);
    app.Shutdown();
    // Shutdown closes the window but keeps its object, so callers may still ask for the handle and
    // get 0.
    EXPECT_EQ(app.MainWindow()->Handle(), 0u);
    EXPECT_NE(app.MainWindow(), nullptr);
}

// Device contexts draw text with the host's fonts while the application lives,
// and with none once it has gone (its host may go before it).
TEST_F(ApplicationBaseTest, DeviceContextsUseTheHostsFontsWhileTheApplicationLives) {
    {
        // The block destroys the application while the host still lives, so the last check shows
        // that the application itself withdrew the fonts.
        ApplicationBase app(SafeString("Kestro"));
        app.UseHost(*host);
        EXPECT_EQ(kestro::host::TheGdiScreen().fonts, &host->GetFonts());
        EXPECT_EQ(kestro::host::TheGdiScreen().logPixelsY, host->GetFonts().LogPixelsY());
    }
    EXPECT_EQ(kestro::host::TheGdiScreen().fonts, nullptr);
}

TEST_F(ApplicationBaseTest, CursorFromResourceIsShownOnTheHostsMachine) {
    ApplicationBase app(SafeString("Kestro"));
    app.UseHost(*host);
    // Only cursor 129 is known to the machine; 130 is never added, which makes the second call
    // below a failed load.
    host->TestMachine().AddProgramCursor(129);
    app.SetCursorFromResource(129);
    EXPECT_EQ(app.Cursor()->Handle(), Cursor(129).Handle());
    EXPECT_EQ(Cursor::Current().Handle(), app.Cursor()->Handle());
    app.SetCursorFromResource(130);  // missing: the cursor shown stays
    EXPECT_EQ(Cursor::Current().Handle(), Cursor(129).Handle());
}

// The core types reach the machine through the application: a wait cursor
// shows on the host's machine, lands in the application's Cursor member and
// captures the mouse for a window of the application's window system.
TEST_F(ApplicationBaseTest, WaitCursorAndTheCursorMemberShareTheHostsMachine) {
    {
        ApplicationBase app(SafeString("Kestro"));
        app.UseHost(*host);
        ASSERT_EQ(app.Setup(record), 1);
        ASSERT_EQ(app.InitInstance(), 1);
        // The environment is filled by the application: its name, its module as the source of
        // strings, and the host's file object itself, which is why addresses are compared.
        CoreEnvironment& environment = GetCoreEnvironment();
        EXPECT_EQ(environment.ApplicationName(), "Kestro");
        EXPECT_EQ(environment.ApplicationClassName(), ExecutableFileName());
        EXPECT_TRUE(environment.HasMainWindow());
        EXPECT_EQ(environment.ProgramStrings(), module.get());
        EXPECT_EQ(&environment.Files(), &host->GetFiles());

        host->TestMachine().AddProgramCursor(129);
        app.SetCursorFromResource(129);
        // Kept to compare with after the wait: the scope has to put back the cursor shown before
        // it, not the arrow.
        const uintptr_t own = Cursor(129).Handle();
        // Made before the wait scope, yet it reports the capture both during and after it, so it
        // looks up the state at each call.
        const MouseSettings mouse;
        {
            // The constructor shows the wait cursor and captures the mouse for the window; leaving
            // the block undoes both, in the machine and in the application's Cursor member.
            WaitCursorScope wait(app.MainWindow());
            EXPECT_EQ(Cursor::Current().Handle(), Cursor(CursorKind::kWait).Handle());
            EXPECT_EQ(app.Cursor()->Handle(), Cursor(CursorKind::kWait).Handle());
            EXPECT_EQ(app.Cursor()->Tag(), static_cast<int32_t>(CursorKind::kWait));
            EXPECT_EQ(mouse.CaptureWindow(), app.MainWindow());
        }
        EXPECT_EQ(Cursor::Current().Handle(), own);
        EXPECT_EQ(app.Cursor()->Handle(), own);
        EXPECT_EQ(mouse.CaptureWindow(), nullptr);
        app.Shutdown();
        // Goes by whether the window is open: the window object survives Shutdown, but the answer
        // is already false.
        EXPECT_FALSE(environment.HasMainWindow());
    }
    EXPECT_EQ(GetCoreEnvironment().ApplicationName(), "") << "the environment goes with its application";
}

TEST_F(ApplicationBaseTest, DroppedFileBecomesTheDocumentPath) {
    ScriptedApp app(*host);
    HostEvent drop = Event(HostEventType::DropFile);
    drop.path = "/home/player/Saved.gam";
    // Drop and quit are in separate steps, so the drop is handled in full before the loop is told
    // to end.
    app.steps = {{drop}, {Event(HostEventType::Quit)}};
    EXPECT_EQ(app.RunProgram(record), 0);
    EXPECT_EQ(app.DocumentPath(), "/home/player/Saved.gam");
}

TEST_F(ApplicationBaseTest, DocumentTypeIsRegisteredWithAQuotedProgramPathAndNeverOverwritten) {
    ApplicationBase app(SafeString("Kestro"));
    app.UseHost(*host);
    ASSERT_EQ(app.Setup(record), 1);
    SettingsStore& store = host->GetSettings();
    app.RegisterDocumentType();  // no extension: nothing
    EXPECT_FALSE(store.KeyExists(SettingsRoot::CurrentUser, "Software\\Classes\\Kestro"));

    app.SetDocumentExtension(".gam");
    app.RegisterDocumentType();
    EXPECT_EQ(store.QueryValue(SettingsRoot::CurrentUser, "Software\\Classes\\.gam", ""),
              SettingsValue::Text("Kestro"));
    // Both the program path and the %1 that the shell replaces by the document are quoted, so a
    // path with spaces stays one argument.
    const std::string command = "\"C:\\" + ExecutableFileName() + "\" \"%1\"";
    const char* commandKey = "Software\\Classes\\Kestro\\shell\\open\\command";
    EXPECT_EQ(store.QueryValue(SettingsRoot::CurrentUser, commandKey, ""), SettingsValue::Text(command));

    // Both values are changed to foreign ones before registering again; the second call must find
    // them present and leave each as it is.
    store.SetValue(SettingsRoot::CurrentUser, commandKey, "", SettingsValue::Text("mine"));
    store.SetValue(SettingsRoot::CurrentUser, "Software\\Classes\\.gam", "", SettingsValue::Text("Other"));
    app.RegisterDocumentType();
    EXPECT_EQ(store.QueryValue(SettingsRoot::CurrentUser, commandKey, ""), SettingsValue::Text("mine"));
    EXPECT_EQ(store.QueryValue(SettingsRoot::CurrentUser, "Software\\Classes\\.gam", ""),
              SettingsValue::Text("Other"));
}

TEST_F(ApplicationBaseTest, SettingsGoToTheHostsStoreUnderTheApplicationsName) {
    ApplicationBase app(SafeString("Kestro"));
    app.UseHost(*host);
    ASSERT_EQ(app.Setup(record), 1);
    // Section and value name map onto the store as a subkey and a value: Preferences becomes the
    // last part of the key path, Volume the value under it.
    app.GetSettings().WriteNumber(String("Preferences"), String("Volume"), 75);
    EXPECT_EQ(host->GetSettings().QueryValue(SettingsRoot::CurrentUser, "Software\\Vantrell\\Kestro\\Preferences",
                                             "Volume"),
              SettingsValue::Number(75));
    EXPECT_EQ(Settings(String(""), String("")).ReadNumber(String("Preferences"), String("Volume")), 75);
}

// Counts starts and stops and reports every start as a success, so a test can tell whether the
// application ended what was begun.
class CountingMedia : public MediaService {
public:
    MediaStart Start() override {
        ++starts;
        return MediaStart::Started;
    }
    void Stop() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

TEST_F(ApplicationBaseTest, DestructionEndsAStartedQuickTime) {
    CountingMedia media;
    // The service is process-wide. The one in use before is kept and put back at the end, as media
    // is a local that dies with this test.
    MediaService* previous = UseMediaService(&media);
    {
        ApplicationBase app(SafeString("Kestro"));
        // Nothing here stops QuickTime by hand; the stop counted below comes from the
        // application's destructor at the end of the block.
        ASSERT_EQ(StartQuickTime(), 0);
    }
    EXPECT_FALSE(IsQuickTimeInitialised());
    EXPECT_EQ(QuickTimeBindCount(), 0);
    EXPECT_EQ(media.stops, 1);
    { ApplicationBase idle(SafeString("Kestro")); }  // nothing started: nothing stopped
    EXPECT_EQ(media.stops, 1);
    EXPECT_EQ(GetApplication(), nullptr);
    UseMediaService(previous);
}

}  // namespace
