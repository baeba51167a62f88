// Start-up: the table of steps InitInstance runs, and the pieces they call.
#include <cctype>
#include <string>

#include "app/Application.h"
#include "app/GameWindow.h"
#include "content/KVAssetRef.h"
#include "content/KVCursor.h"
#include "core/Font.h"
#include "core/MessageBox.h"
#include "host/FileSystem.h"
#include "host/Host.h"
#include "host/gdi/DeviceContext.h"
#include "host/Machine.h"
#include "host/TextEncoding.h"
#include "media/TextListBox.h"
#include "objectdb/base/FailureFrame.h"
#include "platform/Cursor.h"
#include "platform/DiscVolume.h"
#include "platform/FileAccess.h"
#include "platform/QuickTime.h"
#include "platform/SystemInfo.h"
#include "runtime/CursorAssetIds.h"
#include "runtime/CursorObject.h"
#include "runtime/DialogGraphics.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/TextEntry.h"
#include "screens/GameMessages.h"
#include "screens/MessageNumbers.h"
#include "screens/ScreenEvent.h"
#include "app/GameWindow.h"

namespace {

using StepResult = Application::StepResult;

constexpr const char* kStringLibraryName = "KestroE.dll";
constexpr const char* kTextLibraryName = "KestroT.dll";
constexpr const char* kLockFileName = "Kestro.lock";
// Told before the string library is loaded.
constexpr const char* kAlreadyRunning = "Kestro is already running.";
// Formatted with the lock file and why it could not be taken.
constexpr const char* kLockFailure =
    "Kestro cannot start: its lock file %s could not be taken (%s). Without it a second Kestro could spoil the "
    "game in progress.";

// The window message is needed before the string library can be loaded; the
// program module has no text for it.
constexpr const char* kWindowFallback = "Kestro could not open its window.";

// Physical memory must be above this, and free space on the user's drive
// above kMinimumFreeKB, in KB.
constexpr uint64_t kMinimumMemoryKB = 15359;
constexpr uint64_t kMinimumFreeKB = 374;

// The content's language names, in the order of Language from 1.
constexpr const char* kLanguageNames[] = {"english", "french", "german", "italian", "spanish", "japanese"};
constexpr int32_t kLanguageAssetId = 69098;

// The cursors shown at start-up, in order; the first is the one left out of
// the walk over every cursor.
constexpr int32_t kStartCursors[] = {17492, 287, 4474, 7164, 286, 59950, 284, 290, 73520, 285, 288, 25541};

constexpr int32_t kDiscCount = 6;

StepResult Go(bool ok) { return ok ? StepResult::kContinue : StepResult::kFail; }

bool HasMediaKind(const KVCursor& cursor) {
    ObjectRef<KVAssetRef> asset = cursor.GetFirstAsset();
    return asset != nullptr && asset->GetKind() != 0;
}

}  // namespace

void Application::BuildStartSteps() {
    fStartSteps = {
        {"FindRunningInstance",
         [](Application& app) {
             const kestro::host::FileError error = app.TakeInstanceLock();
             if (error == kestro::host::FileError::None) return StepResult::kContinue;
             // The player who started the game again is told why nothing
             // more comes; the running game is left as it is.
             if (error == kestro::host::FileError::InUse) {
                 ShowGameMessage(String(kAlreadyRunning), MB_OK);
                 return StepResult::kFail;
             }
             // Without the lock nothing keeps another instance off the working
             // copy, so the game does not start and touches none of the
             // player's files; the player is told what stands in the way.
             ShowGameMessage(String(app.LockFailureText(error).c_str()), MB_OK);
             return StepResult::kFail;
         }},
        {"MakeProgramFolderCurrent",
         [](Application& app) {
             // A folder that can't be made current leaves the current one.
             Path::SetCurrentDirectory(Path(app.ProgramPath().Directory().IsEmpty()
                                                ? String("")
                                                : app.ProgramPath().Drive() + app.ProgramPath().Directory()));
             return StepResult::kContinue;
         }},
        {"SaveFontSmoothing",
         [](Application& app) {
             // Our own renderer draws the game's text; the desktop's setting
             // is neither read nor changed. The preferences change ours.
             app.fFontSmoothing = kestro::host::DeviceContext::TextSmoothing() ? 1 : 0;
             app.fFontSmoothingSaved = true;
             return StepResult::kContinue;
         }},
        {"AddFonts",
         [](Application& app) {
             for (size_t i = 0; i < kFontFiles.size(); ++i) app.fFontsAdded[i] = AddFontFile(String(kFontFiles[i]));
             return StepResult::kContinue;
         }},
        {"CreateManagers",
         [](Application& app) {
             if (app.CreateManagers()) return StepResult::kContinue;
             ShowGameMessage(String("Insufficient memory to load Kestro."), MB_OK);
             return StepResult::kFail;
         }},
        {"DetectMediaLocation",
         [](Application& app) {
             DetectMediaLocation(*app.MediaSettings());
             app.fFirstRun = 0;
             return StepResult::kContinue;
         }},
        {"DeleteTempGame",
         [](Application& app) {
             Path temp;
             app.TempGamePath(temp);
             RemoveFile(temp);
             // A journal left by a commit cut short belongs to the copy just
             // deleted: left behind, it would wait for the next copy.
             RemoveFile(Path(temp.Text() + String("-journal")));
             if (app.fSession != nullptr) app.fSession->RemoveLeftoverFiles();
             app.fOwnsWorkingCopy = true;
             return StepResult::kContinue;
         }},
        {"ClearEventHolds",
         [](Application& app) {
             app.Holds().ClearEventHolds();
             return StepResult::kContinue;
         }},
        {"CreateMainWindow", [](Application& app) { return Go(app.CreateMainWindow()); }},
        {"FindDisc",
         [](Application& app) {
             // The drives are the host's of this run, not those an earlier search saw.
             ForgetCdromDriveSet();
             for (int32_t number = 1; number <= kDiscCount; ++number) {
                 String name("");
                 DiscName(name, number);
                 if (FindDiscDrive(name, String("")) != 0) {
                     FindDiscByName(*app.MediaSettings(), number, app.GameStateHolder());
                     break;
                 }
             }
             return StepResult::kContinue;
         }},
        {"OpenStringLibrary",
         [](Application& app) {
             if (app.OpenStringLibrary()) return StepResult::kContinue;
             String text("");
             text.Format("Error opening required file %s. Please reinstall Kestro.", kStringLibraryName);
             ShowGameMessage(text, MB_OK);
             return StepResult::kFail;
         }},
        {"OpenTextLibrary",
         [](Application& app) {
             if (app.OpenTextLibrary()) return StepResult::kContinue;
             ShowNumberedMessage(app.Strings(), kMissingFileMessage, MB_OK, kTextLibraryName);
             return StepResult::kFail;
         }},
        // The host's media service takes no start flags: nothing is handed
        // to the start but the call itself.
        {"StartQuickTime",
         [](Application& app) {
             if (StartQuickTime() == 0) return StepResult::kContinue;
             ShowNumberedMessage(app.Strings(), kQuickTimeMessage, MB_OK);
             return StepResult::kFail;
         }},
        {"OpenDatabases", [](Application& app) { return Go(app.OpenDatabases()); }},
        {"ChooseLanguage",
         [](Application& app) {
             app.ChooseLanguage();
             return StepResult::kContinue;
         }},
        {"PushPreferencesToScript",
         [](Application& app) {
             app.Settings()->PushToScript(0);
             return StepResult::kContinue;
         }},
        {"ReadReportSetting",
         [](Application& app) {
             app.ReadReportSetting();
             return StepResult::kContinue;
         }},
        {"CheckSystem", [](Application& app) { return Go(app.CheckSystem()); }},
        {"SetUpDisplayMode", [](Application& app) { return Go(app.SetUpDisplayMode()); }},
        {"AttachScreenManager",
         [](Application& app) {
             ::ScreenManager& screen = *app.ScreenManager();
             ScreenManagerHooks hooks;
             hooks.fServiceAssetPlayers = [&app](int32_t) { app.Players().ServiceAssetPlayers(); };
             // The idle turn has work pending while a game request waits: it
             // steps no players and draws once the request is carried out.
             hooks.fWorkPending = [] { return gPendingFlowRequest != nullptr; };
             hooks.fTransitionsOn = [&app] { return app.Settings()->TransitionsOn(); };
             hooks.fLiveEnvironmentsOn = [&app] { return app.Settings()->LiveEnvironmentsOn(); };
             hooks.fWait = [&app](uint32_t milliseconds) { return app.WaitFor(milliseconds); };
             hooks.fRolloverTextOn = [&app] { return app.Settings()->RolloverText(); };
             hooks.fFlashTime = [&app] { return app.Settings()->FlashTime(); };
             hooks.fLanguage = [&app] { return app.GetLanguage(); };
             hooks.fCaptionsOn = [&app] { return app.Settings()->ClosedCaptioning(); };
             hooks.fEffectsSilent = [&app] { return app.Settings()->EffectVolume().Level() == SoundVolume::kMin; };
             hooks.fSkipIntro = [&app] { return app.Settings()->SkipIntro(); };
             hooks.fInventoryMode = [&app] { return app.Settings()->InventoryMode(); };
             hooks.fStrings = &app.Strings();
             hooks.fApplicationCursor = app.Cursor();
             screen.SetHooks(std::move(hooks));
             app.RuntimeObjects()->SetConversationBoxAreas(&screen);
             screen.SetPanelTextSetUp([&screen] { return SetupPanelTextGroups(screen); });
             return Go(screen.Attach(app.MainWindow()));
         }},
        {"SetCursor",
         [](Application& app) {
             app.Cursor()->SetFromResource(129);
             ShowMouseCursor(true);
             return StepResult::kContinue;
         }},
        {"RegisterBuiltInAssets",
         [](Application& app) {
             app.RegisterBuiltInAssets();
             return StepResult::kContinue;
         }},
        {"SetUpCursors",
         [](Application& app) {
             app.SetUpCursors();
             return StepResult::kContinue;
         }},
        // The cursor objects go live and the pointer is updated before the
        // intro, not in the first idle turn after it.
        {"ProcessEventQueue",
         [](Application& app) {
             app.ProcessEventQueue();
             return StepResult::kContinue;
         }},
        {"PlayIntro",
         [](Application& app) {
             if (app.Settings()->SkipIntro() || app.fIntro == nullptr) return StepResult::kContinue;
             return app.fIntro->Play(app) ? StepResult::kContinue : StepResult::kEnd;
         }},
        // The game opens on its main menu.
        {"AttachMainMenu",
         [](Application& app) {
             if (app.fFlowHooks.fMakeMainMenu) {
                 if (RuntimeObject* const menu = app.fFlowHooks.fMakeMainMenu()) app.RunQueue()->PostAttach(menu);
             }
             return StepResult::kContinue;
         }},
    };
}

bool Application::ReplaceStartStep(std::string_view name, StepFunction run) {
    for (StartStep& step : fStartSteps) {
        if (step.name == name) {
            step.run = std::move(run);
            return true;
        }
    }
    return false;
}

bool Application::StopStartAfter(std::string_view name) {
    for (const StartStep& step : fStartSteps) {
        if (step.name == name) {
            fStopAfter = name;
            return true;
        }
    }
    return false;
}

int Application::InitInstance() {
    fEndedAt.clear();
    fStartFailed = false;
    BeginTextEntryRun();
    for (const StartStep& step : fStartSteps) {
        // The steps after the databases opened read them; bytes that can't
        // be read end start-up with the message that names the file.
        StepResult result = StepResult::kFail;
        if (CNeoFailure::Try([&] { result = step.run(*this); }) != 0) {
            ReportDatabaseFailure();
            result = StepResult::kFail;
        }
        if (result != StepResult::kContinue || step.name == fStopAfter) {
            fEndedAt = step.name;
            fStartFailed = result == StepResult::kFail;
            return 0;
        }
        // The player closed the window during this step (a box of it took
        // the close as its own): the program ends here, drawing nothing more
        // and without a message.
        if (EndRequested()) {
            fEndedAt = step.name;
            return 0;
        }
    }
    return 1;
}

std::string Application::InstanceLockPath() { return std::string(UserFolder().Text()) + kLockFileName; }

kestro::host::FileError Application::TakeInstanceLock() {
    using kestro::host::FileError;
    FileError error = FileError::None;
    std::unique_ptr<kestro::host::File> lock =
        fHost.GetFiles().Open(InstanceLockPath(), kestro::host::FileMode::OpenAlways, &error);
    if (lock == nullptr) return error != FileError::None ? error : FileError::IoError;
    error = lock->Lock(kestro::host::FileLock::Exclusive);
    if (error == FileError::None) fInstanceLock = std::move(lock);
    return error;
}

std::string Application::LockFailureText(kestro::host::FileError error) const {
    const std::string path = InstanceLockPath();
    // The player finds the file by its place on this machine, not by the
    // game's drive letter; game texts are Windows-1252, host paths UTF-8.
    const std::string host = kestro::host::Utf8ToWindows1252(fHost.GetFiles().Resolve(path, false).string());
    String text("");
    text.Format(kLockFailure, (host.empty() ? path : host).c_str(), kestro::host::FileErrorText(error));
    return text.Text();
}

void Application::ReleaseInstanceLock() { fInstanceLock.reset(); }

bool Application::CreateMainWindow() {
    if (OpenMainWindow(std::make_unique<GameWindow>(*this, fHost.GetDisplay())) == 0) {
        // Before the string library is loaded its text is missing.
        SafeString text = GameMessageText(Strings(), kWindowMessage);
        if (text.IsEmpty()) text = SafeString(kWindowFallback);
        ShowGameMessage(text, MB_SYSTEMMODAL);
        return false;
    }
    if (fScreenManager != nullptr) fScreenManager->SetTintDisplay(&fHost.GetDisplay());
    const kestro::host::ScreenControl& screen = fHost.GetMachine().Screen();
    MainWindow()->MoveTo(Rect(0, 0, screen.Width(), screen.Height()), true);
    return true;
}

bool Application::OpenStringLibrary() {
    return fStringLibrary != nullptr && fStringLibrary->Load(kStringLibraryName);
}

bool Application::OpenTextLibrary() { return fTextLibrary != nullptr && fTextLibrary->Load(kTextLibraryName); }

void Application::ChooseLanguage() {
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(kLanguageAssetId, fDatabase.get());
    if (asset == nullptr || fMediaSettings == nullptr) return;
    SafeString text;
    GetAssetText(text, *fMediaSettings, Players(), asset.Get(), 1);
    fLanguage = kOtherLanguage;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kLanguageNames)); ++i) {
        if (text.Compare(kLanguageNames[i]) == 0) {
            fLanguage = i + 1;
            break;
        }
    }
}

bool Application::CheckSystem() {
    const kestro::host::SystemControl& system = fHost.GetMachine().System();
    if (system.Version().platform == kestro::host::SystemPlatform::Win32s) {
        ShowNumberedMessage(Strings(), kSystemMessage, MB_OK);
        return false;
    }
    uint64_t physicalKB = 0;
    uint64_t allKB = 0;
    TotalMemory(&physicalKB, &allKB);
    if (physicalKB <= kMinimumMemoryKB) {
        ShowNumberedMessage(Strings(), kMemoryMessage, MB_OK);
        return false;
    }
    // The game writes its saved games in the user's data folder only.
    const String folder = UserFolder();
    if (DiskFreeKB(folder.Text()) <= kMinimumFreeKB) {
        ShowNumberedMessage(Strings(), kDiskSpaceMessage, MB_OK, static_cast<int32_t>(kMinimumFreeKB + 1), folder);
        return false;
    }
    return true;
}

void Application::SetUpCursors() {
    for (const int32_t id : kStartCursors) {
        ObjectRef<KVCursor> cursor = FindContent<KVCursor>(id, fDatabase.get());
        if (cursor == nullptr || !HasMediaKind(*cursor.Get())) continue;
        auto* const standing = new CursorObject(cursor.Get(), 1);
        fEventQueue.PostShow(standing);
        fEventQueue.PostAttach(standing);
        AddCursorAssetId(cursor->GetFirstAsset()->fID);
    }
    ObjectSelection all = SelectClass(KVCursor::kClassId, fDatabase.get());
    for (CNeoPersist* next = all.NextObject(); next != nullptr; next = all.NextObject()) {
        ObjectRef<CNeoPersist> held(next, kAdoptRef);
        const KVCursor* cursor = dynamic_cast<const KVCursor*>(next);
        if (cursor == nullptr || cursor->fID == kStartCursors[0] || !HasMediaKind(*cursor)) continue;
        AddCursorAssetId(cursor->GetFirstAsset()->fID);
    }
    auto* const noDrawnPointer = new CursorObject();
    noDrawnPointer->SetKeepFlag(1);
    fEventQueue.PostAttach(noDrawnPointer);
    fEventQueue.PostPointerUpdate(1, Point(0, 0), nullptr);
}

void Application::RegisterBuiltInAssets() {
    if (fMainScrollList == nullptr) fMainScrollList = std::make_unique<TextListBox>(Rect());
    SetMainScrollList(fMainScrollList.get());
    ::RegisterBuiltInAssets(fEventQueue);
}

void DiscName(String& out, int32_t number) {
    String name("");
    name.Format("Kestro%c", static_cast<char>('0' + number));
    out = name;
}

void FindDiscByName(MediaSettings& settings, int32_t number, GameStateHolder* holder) {
    settings.fDiscNumber = number;
    String name("");
    DiscName(name, number);
    settings.fDiscName = name;
    const char drive = FindDiscDrive(name, String(""));
    const char root[] = {static_cast<char>(std::toupper(static_cast<unsigned char>(drive))), ':', '\\', '\0'};
    settings.fDiscRoot = SafeString(drive != 0 ? root : "");
    if (holder != nullptr && holder->Definition() != nullptr) holder->Definition()->SetDisc(static_cast<uint32_t>(number));
}

void DetectMediaLocation(MediaSettings& settings) {
    const String base = MakeBaseFolderPath();
    if (FileExists(Path(base + String("nav1.nmv")))) {
        settings.fLocationMode = 2;
    } else if (FileExists(Path(base + String("navm.nmv")))) {
        settings.fLocationMode = 1;
    } else {
        settings.fLocationMode = 0;
    }
}
