#pragma once

// Starting, saving, leaving and ending games: the game-control flags, the
// path of the current saved game, the filing of game-flow requests that the
// idle turn carries out, the decision whether to save before leaving and the
// common leave operation behind New game, Save, Load and Quit.
// (1) At most one game-flow request waits at a time: the first filed wins
//     until the game-flow step clears it.
// (2) Nothing is ever saved into the new-game template's copy, "Kestro.gam":
//     a leave whose current game is that file asks for a name instead.
// (3) A "Save Game On Exit" preference of no known code asks, as 'A' does.

#include <cstdint>

#include "core/Path.h"
#include "core/String.h"

class EventQueue;

// Why a game is left; the first argument of LeaveGame and SaveGameOnExit.
enum class LeaveKind : int32_t { kSaveInPlace = 0, kSave = 1, kBeforeLoad = 2, kNewGame = 3, kQuit = 4 };

// The message numbers of leaving: save before leaving, and go back to the
// last saved game.
inline constexpr uint32_t kSaveBeforeLeavingMessage = 12;
inline constexpr uint32_t kRewindMessage = 39;
// The advice that the display's depth does not suit the depth preference.
inline constexpr uint32_t kDepthAdviceMessage = 34;

// What leaving a game asks of the running game and of the game logic (saving,
// capturing the state, the save screen), which lie above this code. The
// application installs its own; tests install recording fakes.
class GameSession {
public:
    virtual ~GameSession() = default;
    // The file of the open saved-state store; empty when none is open.
    virtual Path SavedStatePath() = 0;
    // The new-game template's copy in the user's data folder.
    virtual Path DefaultGamePath() = 0;
    // The "Save Game On Exit" preference ('A' ask, 'N' never, 'Y' always;
    // a missing value reads 0).
    virtual char SaveOnExitPreference() = 0;
    // The "Auto Rewind" preference.
    virtual bool AutoRewind() = 0;
    // Whether the running game holds changes not yet saved.
    virtual bool HasUnsavedChanges() = 0;
    // Asks the numbered message as a yes/no question; true for Yes.
    virtual bool Ask(uint32_t message) = 0;
    // Shows the numbered message with one button.
    virtual void Tell(uint32_t message) = 0;
    // The display's bits per pixel.
    virtual int32_t DisplayDepth() = 0;

    // --- Game-logic services.
    // Fills the saved-state store's game state from the running game and
    // commits it; false when that failed, the player told so, with the game
    // running on as it was.
    virtual bool CaptureGameState(EventQueue& queue) = 0;
    // Saves the game into the named file.
    virtual void SaveGameToFile(const String& name, EventQueue& queue) = 0;
    // Opens the game's own save screen, which finishes the leave of kind.
    virtual void OpenSaveScreen(EventQueue& queue, LeaveKind kind) = 0;
    // Opens the game's own load screen; nothing without one.
    virtual void OpenLoadScreen(EventQueue&) {}
    // Starts loading the saved game at path; false when it cannot be loaded.
    // Without a check of the game logic's, the request is filed as it is.
    virtual bool LoadGameFile(const Path& path, EventQueue& queue);
    // The name the player gave in the save file dialog; empty when cancelled.
    virtual SafeString AskSaveFileName() = 0;
    // After a save: the interface sequence that tells the player.
    virtual void PlaySavedSequence(EventQueue& queue) = 0;
    // After New game: the screen's layers follow the objects posted.
    virtual void SyncLayers() = 0;
    // Before a return to the main menu: the view stage is cleared and the
    // live view stops.
    virtual void StopView() = 0;
    // The interface layout of the id was taken down: the game's screen that
    // it served lets go of what it holds.
    virtual void LayoutClosed(int32_t) {}
    // The interface item of the id came up: the game's screen that it serves
    // puts on it what the screen shows there, whether the screen was set up
    // before the item came or after.
    virtual void InterfaceItemActivated(int32_t, EventQueue&) {}
    // Before the stores close: the game logic lets go of every stored object
    // its own statics hold.
    virtual void ReleaseStoredStatics() {}
    // Before a requested game opens: the game logic clears what it kept of
    // the game before.
    virtual void ResetForNextGame() {}
    // The saved game the player's preferences name as the one played last,
    // as the path it is kept at; empty when none is named (or the game logic
    // keeps no saved games).
    virtual SafeString PreviousGameName() { return SafeString(); }
    // At start-up, beside the working copy's leftovers: the game logic
    // removes the temporaries its own writes left when a run was cut short.
    virtual void RemoveLeftoverFiles() {}
};

// Whether two paths name one file: the file system finds names without
// regard to case.
bool SameFile(const Path& a, const Path& b);

// The installed session, or null; InstallGameSession answers the one it
// replaces (null puts none back). The caller keeps ownership.
GameSession* CurrentGameSession();
GameSession* InstallGameSession(GameSession* session);

// --- The game-control state.
void SetGameOpen(int32_t value);
void SetGameStarted(int32_t value);
void SetResumeAvailable(int32_t value);
bool IsGameOpen();
bool IsGameStarted();
bool IsResumeAvailable();
// The name-entry flag: non-zero while the player types a saved game's name on
// the save and load screens; the keyboard then hands Escape and the Up and
// Down arrows to the focused object.
int32_t NameEntryFlag();
void SetNameEntryFlag(int32_t value);
// Set by SaveGameOnExit: save into the current game without asking a name.
bool SavesToCurrentFile();
void SetCurrentGamePath(const Path& path);
const Path& CurrentGamePath();
// Every flag 0 and the path empty, as at start-up; a waiting request is
// deleted.
void ResetGameControl();

// --- Game-flow requests.
// Files a request to open the saved game at path (code 0), or one of the
// code; nothing while another waits.
void SetPendingRequestFromPath(EventQueue& queue, const Path& path);
void SetPendingRequestFromValue(EventQueue& queue, int32_t code);
void SetCurrentGameAndRequestLoad(const Path& path, EventQueue& queue);
// Deletes the waiting request and clears its slot.
void ClearFlowRequest();

// --- Leaving.
// Makes the session's default game current and files a request to open it.
void StartDefaultGame(EventQueue& queue);
// Whether the caller is to save (the game state has been captured then);
// false too when the capture could not be committed, the player told so.
bool SaveGameOnExit(LeaveKind kind, EventQueue& queue);
void LeaveGame(LeaveKind kind, EventQueue& queue, bool useFileDialog);
// The body of the EndGame callout: askRewind is cleared once the rewind
// question was asked.
void ReturnToMainMenu(bool& askRewind, EventQueue& queue);
// Leaves the options screen for the main menu: the click sound goes, a depth
// preference of 'H' on a display under 32 bits or of 'L' on one not of 16
// bits is advised against, the preferences are saved and a new main menu is
// posted.
void ReturnMainMenu(EventQueue& queue);
