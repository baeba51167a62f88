// The game-flow step and the disc change, and the disc prompt.
#include "app/GameFlow.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content/KVTitle.h"
#include "content/PhotoPictures.h"
#include "core/MessageBox.h"
#include "core/Milliseconds.h"
#include "core/WaitCursorScope.h"
#include "host/CommandLine.h"
#include "host/FileSystem.h"
#include "platform/Cursor.h"
#include "platform/DiscVolume.h"
#include "platform/Window.h"
#include "media/MediaFileCache.h"
#include "media/MovieCache.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/FileStream.h"
#include "runtime/IconBars.h"
#include "runtime/MenuCornerButton.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/GameControl.h"
#include "runtime/HintState.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RuntimeContext.h"
#include "runtime/WorldStart.h"
#include "screens/ChoiceBox.h"
#include "screens/GameMessages.h"
#include "screens/MessageNumbers.h"
#include "screens/NavObject.h"
#include "screens/TypedDateLine.h"

const std::vector<int32_t> kWaitedKinds = {4,  3,  2,  1,  23, 26, 27, 24, 16, 17, 15, 18, 19,
                                           14, 12, 13, 30, 29, 34, 0,  35, 36, 38, 37, 32};
const std::vector<int32_t> kEndedKinds = {4,  3,  2,  1,  35, 36, 38, 23, 26, 27, 24, 16, 17,
                                          15, 18, 19, 14, 12, 13, 30, 29, 34, 0,  37, 32};
const std::vector<int32_t> kQuitKinds = {kMainMenuKind, kCursorObjectKind};

namespace {

constexpr uint32_t kInsertDiscMessage = 17;
constexpr uint32_t kDiscNotFoundMessage = 19;
// How long a confirmed prompt looks for the disc, and how often.
constexpr uint32_t kDiscPollMs = 5000;
constexpr uint32_t kDiscPollStepMs = 250;

bool DiscInDrive(int32_t disc) {
    String name("");
    DiscName(name, disc);
    return FindDiscDrive(name, String("")) != 0;
}

// Looks for the disc under the wait cursor: once, or with wait set until
// kDiscPollMs have passed on the clock, the host's clock moving between looks.
bool LookForDisc(int32_t disc, int32_t wait) {
    const TimeSpan waited(true);
    const WaitCursorScope cursor;
    Application* const application = TheApplication();
    for (;;) {
        if (DiscInDrive(disc)) return true;
        if (wait == 0 || application == nullptr || waited.Elapsed() >= Milliseconds(kDiscPollMs)) return false;
        if (!application->WaitFor(kDiscPollStepMs)) return false;
    }
}

// Asks for the disc with the buttons "the disc is in", "give up" and "quit",
// in the game's choice box; a title without the box's pictures asks in a
// message box (Retry, Ignore, Abort). A quit while the box is up quits.
int32_t AskForDisc(const ResourceModule& strings, uint32_t message, int32_t disc) {
    const SafeString text = GameMessageText(strings, message, disc);
    ChoiceBox box(text);
    const int32_t code = box.Run(kDiscPresent, kDiscGiveUp, kDiscQuit);
    if (box.WasShown()) return code == ChoiceBox::kNoChoice ? kDiscQuit : code;
    const int answer = ShowGameMessage(text, MB_ABORTRETRYIGNORE);
    return answer == IDRETRY ? kDiscPresent : answer == IDIGNORE ? kDiscGiveUp : kDiscQuit;
}

}  // namespace

int32_t RequestDisc(MediaSettings& settings, int32_t disc, int32_t wait) {
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    const bool looks = (settings.fDiscMode == 2 || settings.fDiscMode == 3) && settings.fLocationMode != 2;
    if (!looks) {
        FindDiscByName(settings, disc, holder);
        return kDiscPresent;
    }
    static const ResourceModule kNoStrings;
    const ResourceModule& strings = TheApplication() != nullptr ? TheApplication()->Strings() : kNoStrings;
    uint32_t message = kInsertDiscMessage;
    while (!DiscInDrive(disc)) {
        const int32_t answer = AskForDisc(strings, message, disc);
        if (answer != kDiscPresent) return answer;
        if (LookForDisc(disc, wait)) break;
        message = kDiscNotFoundMessage;
    }
    FindDiscByName(settings, disc, holder);
    return kDiscPresent;
}

void Application::SetGameFlowHooks(GameFlowHooks hooks) { fFlowHooks = std::move(hooks); }

void Application::EndKind(int32_t kind) { RefreshItemList(*fRuntimeObjects, kind, fEventQueue); }

bool Application::AnyLive(const std::vector<int32_t>& kinds) {
    for (const int32_t kind : kinds) {
        if (fRuntimeObjects->HasKind(kind)) return true;
    }
    return false;
}

void Application::PurgeMediaCaches() {
    // The flic movies nobody plays go; every picture-flic file is opened
    // afresh when it is next used.
    TheMovieCache().ReleaseUnused();
    ClearMediaFileCache();
}

void Application::DeleteAllScriptTimers() {
    if (fFlowHooks.fDeleteAllScriptTimers) fFlowHooks.fDeleteAllScriptTimers();
}

void Application::GameFlowStep() {
    GameRequest* const request = gPendingFlowRequest;
    if (request == nullptr || fRuntimeObjects == nullptr) return;
    const int32_t code = request->Value();
    DeleteAllScriptTimers();
    StopTypingTimer();
    fTimerHandOver.TakeTypingTick();
    if (fCaptionText != nullptr) fCaptionText->SetActive(0);
    if (fSecondCaptionText != nullptr) fSecondCaptionText->SetActive(0);
    EndKind(kAssetPlayerKind);
    EndKind(kKitZoomPanelKind);
    if (!fEventQueue.IsEmpty()) return;
    if (AnyLive(kWaitedKinds) || (code == GameRequest::kQuit && AnyLive(kQuitKinds))) {
        TearDownForRequest(code);
        return;
    }
    fEventHolds.ClearEventHolds();
    if (fDatabase != nullptr) fDatabase->Purge();
    PurgeMediaCaches();
    bool done = true;
    if (code == GameRequest::kOpenSavedGame) {
        done = OpenRequestedGame(Path(request->Path()));
    } else if (code == GameRequest::kMainMenu) {
        if (fRuntimeObjects->FirstOfKind25() == nullptr && fFlowHooks.fMakeMainMenu) {
            if (RuntimeObject* const menu = fFlowHooks.fMakeMainMenu()) fEventQueue.PostAttach(menu);
        }
    } else if (code == GameRequest::kQuit) {
        if (MainWindow() != nullptr) MainWindow()->Close();
    }
    fEventHolds.SuppressInputEvents(0);
    ClearFlowRequest();
    if (!done) {
        // No game runs: back to the main menu, over the turns that follow.
        SetGameOpen(0);
        SetGameStarted(0);
        SetPendingRequestFromValue(fEventQueue, GameRequest::kMainMenu);
    }
    RedrawScreen();
}

bool Application::OpenRequestedGame(const Path& path) {
    if (fSession != nullptr) fSession->ResetForNextGame();
    // The saved-state store's objects go before it closes; the hints go too.
    ClearHints(fEventQueue);
    fGameStateHolder.Release();
    // The registered variables are found again by id in the next game.
    TheRegisteredVariables().Drop();
    if (fEnabledTable != nullptr) fEnabledTable->Unload();
    fDatabase->CloseSavedStateStore();
    if (fScreenManager != nullptr) fScreenManager->ClearBackdrop();
    // The captions run only in a new game, from the start of their series.
    if (fCaptionText != nullptr) {
        fCaptionText->ResetTimers();
        Path newGame;
        GetSavedGamePath(newGame);
        fCaptionText->SetArmed(Path::SameAs(path, newGame) ? 1 : 0);
    }
    // Whatever road asked for it, a saved game whose bytes do not hold
    // together is never opened, as one that does not open at all: its damage
    // would be carried into every later save of the game.
    const std::vector<std::string> damage = DatabaseCheck::CheckNamedFile(DatabaseFileSystem(), path.Text().Text());
    if (!damage.empty()) {
        std::fprintf(stderr, "kestro: the saved game %s is damaged: %s\n", path.Text().Text(), damage.front().c_str());
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, path.FileName());
        return false;
    }
    Path temp;
    TempGamePath(temp);
    kestro::host::FileError why = kestro::host::FileError::None;
    if (!Path::SameAs(path, temp) && !CopyToWorkingCopy(path, temp, &why)) {
        TellCopyFailed(path, temp, why);
        return false;
    }
    // The game always runs on the working copy; its open shows its own message.
    if (!OpenSavedGame(temp, path.FileName())) return false;
    // A saved game that resumes at a place the title does not hold is
    // damaged like one whose bytes do not hold together.
    const KVGameState* const state = fGameStateHolder.Definition();
    if (state != nullptr && !TitleHoldsSavedPlace(*state)) {
        std::fprintf(stderr, "kestro: the saved game %s is damaged: its game state names a place the title does not hold\n",
                     path.Text().Text());
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, path.FileName());
        return false;
    }
    TheRegisteredVariables().Resolve();
    if (fPreferences != nullptr) fPreferences->PushToScript(Preferences::kChanged);
    // The strip at the top right brings the main menu back during play.
    fEventQueue.PostAttach(new MenuCornerButton());
    // The idea bar along the top and the inventory bar along the bottom.
    PostIconBars(fEventQueue);
    if (RuntimeObject* const menu = fRuntimeObjects->FirstOfKind25()) {
        fEventQueue.PostShowState(0, menu);
        fEventQueue.PostDetach(menu);
    }
    ObjectSelection titles = SelectClass(KVTitle::kClassId, fDatabase.get());
    ObjectRef<CNeoPersist> first(titles.NextObject(), kAdoptRef);
    KVTitle* const title = dynamic_cast<KVTitle*>(first.Get());
    if (title == nullptr) {
        Path content;
        ContentPath(content);
        ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, content.FileName());
        return false;
    }
    if (fFlowHooks.fMakeTitleObject) {
        if (RuntimeObject* const object = fFlowHooks.fMakeTitleObject(*title)) fEventQueue.PostAttach(object);
    }
    return true;
}

void Application::ReportDatabaseFailure() {
    Path content;
    ContentPath(content);
    ShowNumberedMessage(Strings(), kMissingFileMessage, MB_OK, content.FileName());
}

void Application::RecoverFromFailure() {
    // The damaged file is named once a run: a later failure, on the way back
    // or after it, comes from the same file.
    if (!fFailureTold) ReportDatabaseFailure();
    fFailureTold = true;
    if (fRecovering || !IsGameOpen()) {
        fQuitTaken = true;
        fQuitCode = kestro::host::kExitFailed;
        return;
    }
    fRecovering = true;
    SetGameOpen(0);
    SetGameStarted(0);
    SetPendingRequestFromValue(fEventQueue, GameRequest::kMainMenu);
}

void Application::TearDownForRequest(int32_t code) {
    DeleteAllScriptTimers();
    fEventHolds.SuppressInputEvents(1);
    if (fScreenManager != nullptr) {
        fScreenManager->ResetViewStage();
        fScreenManager->ClearLayer();
    }
    for (const int32_t kind : kEndedKinds) EndKind(kind);
    if (code == GameRequest::kQuit) {
        StopNavBeep(fEventQueue);
        ResetHints();
        for (const int32_t kind : kQuitKinds) EndKind(kind);
    }
    SetHeldIcon(nullptr, fEventQueue);
    fEventQueue.Post(new HoldEvent(nullptr));
    if (code == GameRequest::kQuit) {
        if (Cursor() != nullptr) Cursor()->SetSystemCursor(0);
        ShowMouseCursor(true);
    } else {
        fEventQueue.PostPointerUpdate(1, PointerPosition(), nullptr);
    }
}

void Application::DiscChangeStep() {
    DiscRequest* const request = gPendingDiscRequest;
    if (request == nullptr || fRuntimeObjects == nullptr || !fEventQueue.IsEmpty()) return;
    // The code that filed the request is ending these.
    if (!fRuntimeObjects->GetKind27List()->IsEmpty() || !fRuntimeObjects->GetKind37List()->IsEmpty()) return;
    // The photos taken on this disc get their pictures while the disc's
    // media can still be read.
    if (fDatabase != nullptr && fDatabase->IsStateOpen()) MakeMissingPhotoImages(*fDatabase, fPhotoImaging);
    TheMovieCache().ReleaseUnused();
    const int32_t disc = request->fDiscNumber;
    const int32_t answer =
        fFlowHooks.fRequestDisc ? fFlowHooks.fRequestDisc(*fMediaSettings, disc) : RequestDisc(*fMediaSettings, disc, 1);
    if (answer == kDiscPresent || answer == kDiscGiveUp) {
        SetInventoryShownValue(1);
        RuntimeObject* const hints = fRuntimeObjects->FirstOfKind(kHintIconKind);
        if (hints != nullptr && hints->GetState() == 0) {
            fEventQueue.PostShowState(1, hints);
            UpdateHintIcon(fEventQueue);
        }
    }
    if (answer == kDiscPresent) {
        for (ScreenEvent* const held : request->fHeldEvents) fEventQueue.Append(held);
        request->fHeldEvents.clear();
        request->fMadeObjects.clear();
        fEventQueue.Post(new HoldEvent(nullptr));
    } else if (answer == kDiscGiveUp) {
        fEventQueue.Post(new HoldEvent(nullptr));
        if (request->fReloadSource != nullptr) {
            Path saved;
            fDatabase->StatePath(saved);
            SetPendingRequestFromPath(fEventQueue, saved);
        } else {
            SetPendingRequestFromValue(fEventQueue, GameRequest::kMainMenu);
        }
    } else {
        FindDiscByName(*fMediaSettings, disc, &fGameStateHolder);
        fGameStateHolder.SetRestorePlace(1, request->fStates[0], request->fStates[1], request->fStates[2],
                                         request->fStates[3]);
        LeaveGame(LeaveKind::kQuit, fEventQueue, true);
    }
    ClearDiscRequest();
}
