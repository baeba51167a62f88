// Starting, saving, leaving and ending games: the game-control state, the
// game-flow requests and the leave operations.
#include "runtime/GameControl.h"

#include <cctype>

#include "runtime/CalloutServices.h"
#include "runtime/PreferenceCallouts.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace {

// Leaving a game runs from LeaveGame through SaveGameOnExit, which decides whether to save and
// captures the state, to a request left in the single pending slot. The work that belongs to the
// running game is done through this installed session, while the flags and the current path below
// are kept here and shared by the functions. Requests are only filed here, not carried out, so a
// caller must not expect a new game or the menu to be up when a function returns. Without a
// session most of leaving is skipped, but a quit with no open game and the return to the main menu
// are still filed.
GameSession* gGameSession = nullptr;

int32_t gGameOpen = 0;
int32_t gResumeAvailable = 0;
int32_t gGameStarted = 0;
// Means something only after SaveGameOnExit answered true: its early exits can leave the value of
// the leave before.
int32_t gSaveToCurrentFile = 0;
int32_t gNameEntryFlag = 0;

// A static inside the function is built on first use, so the path is ready even if other static
// objects ask for it during start-up.
Path& CurrentPathStatic() {
    static Path path;
    return path;
}


// Whether saving into the current game needs no name: it is a game of the
// player's own, never the new-game template's copy.
int32_t CurrentFileTakesSave(GameSession& session) {
    const Path& current = CurrentGamePath();
    return !current.IsEmpty() && !SameFile(current, session.DefaultGamePath()) ? 1 : 0;
}

// The request is filed and the current path moved to the template before the layers are brought in
// step.
void StartNewGame(GameSession& session, EventQueue& queue) {
    StartDefaultGame(queue);
    session.SyncLayers();
}

}  // namespace

bool SameFile(const Path& a, const Path& b) {
    if (Path::SameAs(a, b)) return true;
    const String left = a.Text();
    const String right = b.Text();
    const char* x = left.Text();
    const char* y = right.Text();
    // A path without text matches nothing once SameAs has said no.
    if (x == nullptr || y == nullptr) return false;
    for (; *x != '\0' && *y != '\0'; ++x, ++y) {
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // can hold for letters outside ASCII.
        if (std::tolower(static_cast<unsigned char>(*x)) != std::tolower(static_cast<unsigned char>(*y))) return false;
    }
    // The loop stops at the end of the shorter text, so equal means both ended here: "a.gam" and
    // "A.GAM" match, while "a.gam" and "a.gam2" compare the end with '2' and differ.
    return *x == *y;
}

// This default refuses only an empty path. It does not look at the file, and the flags are set
// when the load is asked for, not when it is done.
bool GameSession::LoadGameFile(const Path& path, EventQueue& queue) {
    if (path.IsEmpty()) return false;
    SetCurrentGameAndRequestLoad(path, queue);
    SetGameOpen(1);
    SetGameStarted(1);
    return true;
}

GameSession* CurrentGameSession() { return gGameSession; }

GameSession* InstallGameSession(GameSession* session) {
    GameSession* const previous = gGameSession;
    gGameSession = session;
    return previous;
}

void SetGameOpen(int32_t value) { gGameOpen = value; }
void SetGameStarted(int32_t value) { gGameStarted = value; }
void SetResumeAvailable(int32_t value) { gResumeAvailable = value; }
bool IsGameOpen() { return gGameOpen != 0; }
bool IsGameStarted() { return gGameStarted != 0; }
bool IsResumeAvailable() { return gResumeAvailable != 0; }
int32_t NameEntryFlag() { return gNameEntryFlag; }
void SetNameEntryFlag(int32_t value) { gNameEntryFlag = value; }
bool SavesToCurrentFile() { return gSaveToCurrentFile != 0; }
void SetCurrentGamePath(const Path& path) { CurrentPathStatic() = path; }
const Path& CurrentGamePath() { return CurrentPathStatic(); }

// The installed session is not part of this state and stays in place.
void ResetGameControl() {
    gGameOpen = 0;
    gResumeAvailable = 0;
    gGameStarted = 0;
    gSaveToCurrentFile = 0;
    gNameEntryFlag = 0;
    CurrentPathStatic() = Path();
    ClearFlowRequest();
}

void SetPendingRequestFromPath(EventQueue&, const Path& path) {
    // The slot owns its request through a raw pointer, so this test also keeps a waiting request
    // from being overwritten and leaked.
    if (gPendingFlowRequest != nullptr) return;
    gPendingFlowRequest = new GameRequest(GameRequest::kOpenSavedGame, SafeString(path.Text()));
}

void SetPendingRequestFromValue(EventQueue&, int32_t code) {
    if (gPendingFlowRequest != nullptr) return;
    gPendingFlowRequest = new GameRequest(code, SafeString());
}

// The current path changes at once, even when a waiting request keeps the new one from being
// filed.
void SetCurrentGameAndRequestLoad(const Path& path, EventQueue& queue) {
    SetCurrentGamePath(path);
    SetPendingRequestFromPath(queue, path);
}

void ClearFlowRequest() {
    delete gPendingFlowRequest;
    gPendingFlowRequest = nullptr;
}

void StartDefaultGame(EventQueue& queue) {
    if (gGameSession == nullptr) return;
    SetCurrentGameAndRequestLoad(gGameSession->DefaultGamePath(), queue);
}

bool SaveGameOnExit(LeaveKind kind, EventQueue& queue) {
    GameSession* const session = gGameSession;
    if (session == nullptr || gGameStarted == 0) return false;
    // A store still on the template's copy holds no game the player played.
    if (SameFile(session->SavedStatePath(), session->DefaultGamePath())) return false;
    // Cleared before the kinds are told apart, so kSave, which does not set it again, makes
    // LeaveGame ask for a name.
    gSaveToCurrentFile = 0;
    bool save = false;
    switch (kind) {
        case LeaveKind::kSaveInPlace:
            save = true;
            gSaveToCurrentFile = CurrentFileTakesSave(*session);
            break;
        case LeaveKind::kSave:
            save = true;
            break;
        case LeaveKind::kBeforeLoad:
        case LeaveKind::kNewGame:
        case LeaveKind::kQuit:
            switch (session->SaveOnExitPreference()) {
                case 'N':
                    // Returns before the capture, so the saved-state store is not touched.
                    return false;
                case 'Y':
                    save = true;
                    gSaveToCurrentFile = CurrentFileTakesSave(*session);
                    break;
                default:
                    // 'A', and every code the preference should not hold.
                    if (!session->Ask(kSaveBeforeLeavingMessage)) return false;
                    save = true;
                    gSaveToCurrentFile = CurrentFileTakesSave(*session);
                    break;
            }
            break;
    }
    if (!save && session->HasUnsavedChanges() && !session->Ask(kSaveBeforeLeavingMessage)) return false;
    // A capture that could not be committed has told the player: nothing is
    // saved, as after a refused question.
    return session->CaptureGameState(queue);
}

void LeaveGame(LeaveKind kind, EventQueue& queue, bool useFileDialog) {
    // With no game open there is nothing to save, and the quit is filed even when no session is
    // installed.
    if (gGameOpen == 0 && kind == LeaveKind::kQuit) {
        SetPendingRequestFromValue(queue, GameRequest::kQuit);
        return;
    }
    GameSession* const session = gGameSession;
    if (session == nullptr) return;
    if (SaveGameOnExit(kind, queue)) {
        gGameOpen = kind == LeaveKind::kSaveInPlace ? 1 : 0;
        SafeString name;
        if (gSaveToCurrentFile != 0) {
            name = SafeString(CurrentGamePath().Text());
        } else if (!useFileDialog) {
            // The save screen finishes the leave, so return without filing the quit or the new
            // game here.
            session->OpenSaveScreen(queue, kind);
            return;
        } else {
            name = session->AskSaveFileName();
            // A cancelled dialog gives up the leave: no quit or new game is filed.
            if (name.IsEmpty()) return;
            // The template's copy is never overwritten, whatever was typed.
            if (SameFile(Path(name), session->DefaultGamePath())) return;
        }
        // Save before StartNewGame, which points the current path at the template's copy.
        session->SaveGameToFile(name, queue);
        if (kind == LeaveKind::kQuit) SetPendingRequestFromValue(queue, GameRequest::kQuit);
        if (kind == LeaveKind::kNewGame) StartNewGame(*session, queue);
        session->PlaySavedSequence(queue);
        return;
    }
    // Reached when SaveGameOnExit answered false, for whatever reason. Quit and New game still go
    // on; the other kinds file nothing here.
    if (kind == LeaveKind::kQuit) SetPendingRequestFromValue(queue, GameRequest::kQuit);
    if (kind == LeaveKind::kNewGame) StartNewGame(*session, queue);
}

void ReturnToMainMenu(bool& askRewind, EventQueue& queue) {
    GameSession* const session = gGameSession;
    if (session != nullptr) {
        session->StopView();
        if (askRewind && session->AutoRewind()) {
            // Cleared before the question, so a player who says No is not asked again on the next
            // call with the same flag.
            askRewind = false;
            if (session->Ask(kRewindMessage)) {
                SetPendingRequestFromPath(queue, session->SavedStatePath());
                // Return at once: the started and resume flags are kept for the game being
                // reloaded, and the menu is not requested.
                return;
            }
        }
    }
    gGameStarted = 0;
    gResumeAvailable = 0;
    SetPendingRequestFromValue(queue, GameRequest::kMainMenu);
}

void ReturnMainMenu(EventQueue& queue) {
    ReleaseOptionsClickSound();
    Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    if (preferences != nullptr && gGameSession != nullptr) {
        const char depth = preferences->AutoSetDepth();
        // The display is asked only for 'H' or 'L'; for other codes the 0 is unused, as both tests
        // below also check the code. 'H' at 16 bits or 'L' at 32 brings the advice, 'H' at 32 or
        // 'L' at 16 does not.
        const int32_t bits = depth == 'H' || depth == 'L' ? gGameSession->DisplayDepth() : 0;
        if ((depth == 'H' && bits < 32) || (depth == 'L' && bits != 16)) gGameSession->Tell(kDepthAdviceMessage);
    }
    if (preferences != nullptr) preferences->SavePreferences();
    const auto& makeMenu = CurrentCalloutServices().fMakeMainMenu;
    // The menu's maker is an optional callout: without one, or when it gives null, nothing is
    // posted.
    if (RuntimeObject* const menu = makeMenu ? makeMenu() : nullptr) queue.PostAttach(menu);
}
