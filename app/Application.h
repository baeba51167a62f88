#pragma once

// The program's one application object: it owns the managers the rest of the
// game reaches through it, runs start-up as a table of named steps, and undoes
// at shut-down what start-up reached.
// (1) Start-up runs its steps in table order and stops at the first that
//     fails; a test may replace a step by name or stop after one.
// (2) Shut-down undoes only what start-up reached: fonts it added, the font
//     smoothing it read, managers it made, the databases it opened, and the
//     working copy and lock of the instance it became. A program that found
//     another instance running, or could not take the lock at all, leaves
//     every file of the user's folder alone.
// (3) Installed files are never written: the content file is opened for
//     reading only; the saved games, the working copy and the instance lock
//     live in the user's data folder.
// (4) Every message goes through the game's message boxes
//     (screens/GameMessages.h), which put the application's cursor back
//     afterwards; numbered texts come from the string library.
// (5) The enabled table is loaded with each saved game and unloaded before
//     the saved-state store closes: it holds that store's variables.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameFlow.h"
#include "app/HotspotChanges.h"
#include "app/Intro.h"
#include "content/GameDatabase.h"
#include "core/Path.h"
#include "core/ResourceModule.h"
#include "core/String.h"
#include "media/AssetPlaying.h"
#include "media/PhotoImagingService.h"
#include "objectdb/base/NeoApp.h"
#include "platform/ApplicationBase.h"
#include "runtime/CaptionText.h"
#include "runtime/GameStateHolder.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TimerHandOver.h"
#include "screens/EnabledTable.h"
#include "screens/EventDispatcher.h"
#include "screens/EventHolds.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

class ActionHooksScope;
class CalloutServicesScope;
class MainMenuServicesScope;
class TextListBox;
class GameSession;

namespace kestro::host {
class File;
enum class FileError;
class Host;
}  // namespace kestro::host

class MovieElement;

class Application : public ApplicationBase, public NeoApp, private AssetPlayers {
public:
    // What a step of start-up answers: go on, end quietly (another instance
    // runs, the player aborted the intro, a stop asked for), or end on a
    // failure whose message the step has shown.
    enum class StepResult { kContinue, kEnd, kFail };
    using StepFunction = std::function<StepResult(Application&)>;
    struct StartStep {
        std::string name;
        StepFunction run;
    };

    // The languages of the content (runtime/RuntimeContext.h).
    using enum ::Language;

    // The font files added for the run, in the order they are added.
    static constexpr std::array<const char*, 4> kFontFiles{"Dlg.ttr", "Jrn.ttr", "Phn.ttr", "Hcd.ttr"};
    static constexpr uint32_t kGameWidth = 640;
    static constexpr uint32_t kGameHeight = 480;
    // The memory budget of the object databases once both stores are open.
    static constexpr int32_t kOpenBudget = 819200;

    // The application reaches the machine through host, which must outlive it.
    explicit Application(kestro::host::Host& host);
    ~Application() override;

    // --- The entry's steps.
    int InitInstance() override;
    // The game loop: RunIdleMessageLoop.
    int Run() override;
    // One idle turn; see RunOnePass.
    void OnIdle() override;
    void ExitInstance() override;

    // --- The game loop.
    // Passes until the quit message comes; its exit code.
    int RunIdleMessageLoop();
    // One pass: takes and dispatches at most one message, then always runs
    // one idle turn. True when the pass took the quit message instead (no
    // idle turn runs then), its code in *exitCode; every later pass answers
    // the same without running.
    bool RunOnePass(int* exitCode = nullptr);
    // Passes while condition is false, at most passLimit of them; whether the
    // condition came true (it is asked before each pass and after the last).
    bool RunUntil(const std::function<bool()>& condition, int passLimit);

    // --- Start-up as a table.
    const std::vector<StartStep>& StartSteps() const { return fStartSteps; }
    // False when no step has that name.
    bool ReplaceStartStep(std::string_view name, StepFunction run);
    // Start-up ends (InitInstance answers 0, as for a failure without a
    // message) once the named step has run; false when there is none.
    bool StopStartAfter(std::string_view name);
    // The step that ended start-up, or "" when every step ran.
    const std::string& EndedAtStep() const { return fEndedAt; }
    // Start-up ended on a failure, not on another running instance or a
    // requested stop: the program's exit code is then 1.
    bool StartFailed() const { return fStartFailed; }
    // What the last ExitInstance undid, by the names of its steps in order.
    const std::vector<std::string>& UndoneSteps() const { return fUndone; }

    // --- Seams. Given before InitInstance.
    void SetPreferencesFactory(std::function<std::unique_ptr<Preferences>()> factory) {
        fPreferencesFactory = std::move(factory);
    }
    void SetIntro(std::unique_ptr<IntroSequence> intro) { fIntro = std::move(intro); }
    // Plays one movie over the game picture, centred on the screen, until it
    // ends or a mouse button press stops it: 0 when the player aborted with
    // Alt+X (or the program is closing), else 1; a movie that is not open
    // counts as played.
    int32_t PlayIntroMovie(MovieElement& movie);
    // Replaces the session that leaving a game asks (the game logic gives
    // one with its services) and installs it in place of the one replaced.
    void SetGameSession(std::unique_ptr<GameSession> session);
    // What the program keeps while the game database is open (the content's
    // reference maintenance, which lies above this library): made once the
    // content store is open, let go after both stores closed.
    class ContentGuard {
    public:
        virtual ~ContentGuard() = default;
    };
    void SetContentGuardFactory(std::function<std::unique_ptr<ContentGuard>()> factory) {
        fContentGuardFactory = std::move(factory);
    }
    // The idle turn waits for input when nothing is due (a screen's host);
    // headless it never waits.
    void SetWaitForEvents(bool wait) { fWaitForEvents = wait; }
    void SetHotspotButtons(HotspotButtons buttons) { fHotspotButtons = std::move(buttons); }
    // What the game-flow step makes for an opened game and the main menu; by
    // default the title object, and every script timer deleted.
    void SetGameFlowHooks(GameFlowHooks hooks);
    // What the seams above hold now, for the check that the program fills
    // each of them.
    const IntroSequence* Intro() const { return fIntro.get(); }
    const ContentGuard* HeldContentGuard() const { return fContentGuard.get(); }
    const HotspotButtons& HotspotButtonMakers() const { return fHotspotButtons; }
    const GameFlowHooks& FlowHooks() const { return fFlowHooks; }

    // --- Accessors; a manager is null before start-up made it and after
    // shut-down deleted it.
    RuntimeObjectTable* RuntimeObjects() const { return fRuntimeObjects.get(); }
    ::EnabledTable* EnabledTable() const { return fEnabledTable.get(); }
    ::ScreenManager* ScreenManager() const { return fScreenManager.get(); }
    GameDatabase* Database() const { return fDatabase.get(); }
    Preferences* Settings() const { return fPreferences.get(); }
    ResourceModule* GetStringLibrary() const { return fStringLibrary.get(); }
    ResourceModule* GetTextLibrary() const { return fTextLibrary.get(); }
    CaptionText* GetCaptionText() const { return fCaptionText.get(); }
    CaptionText* GetSecondCaptionText() const { return fSecondCaptionText.get(); }
    ::MediaSettings* MediaSettings() const { return fMediaSettings.get(); }
    ::GameStateHolder* GameStateHolder() { return &fGameStateHolder; }
    // The queue of events and action runners, and what holds its events back.
    EventQueue* RunQueue() { return &fEventQueue; }
    EventHolds& Holds() { return fEventHolds; }
    // What photos are taken and drawn with.
    PhotoImaging& PhotoImagingOf() { return fPhotoImaging; }
    // Hands one queued event to the object it is for.
    void DispatchEvent(ScreenEvent& event);
    // Is shown each event just before DispatchEvent hands it on.
    void SetDispatchObserver(std::function<void(ScreenEvent&)> observer) { fDispatchObserver = std::move(observer); }
    // One input turn: delivers what the queue holds, leaving held events.
    void ProcessEventQueue();
    // Moves the pending input, first to last, to the tail of the queue.
    void FlushPendingInput();
    // Appends an event of the window's input to the pending input.
    void QueueInput(ScreenEvent* event);
    // A key press (a virtual key, character 0) or a typed character (key 0)
    // becomes a key event for the focused object, on the pending input;
    // Escape opens the main menu and the arrows navigate (app/KeyboardCommands.cpp).
    void HandleKey(int32_t key, int32_t character);
    // A key pressed with Alt: the game's shortcuts.
    void HandleShortcut(int32_t key);
    // What timers and finished movies hand to the idle turn.
    TimerHandOver& HandOvers() { return fTimerHandOver; }
    // Drops the waiting expiries of script timer id (the timer was stopped).
    void DiscardTimerExpiry(int32_t id) { fTimerHandOver.DiscardTimerExpiry(id); }
    // How long a pass may wait for input after its idle turn: 0 while
    // something is due (input, a request, a timer's hand-over, an event the
    // input turn would take), at most one frame while media plays or a
    // change waits to be drawn, else until the next timer (the timer
    // service's kNoExpiry while none runs). Events held back wait for
    // something else that is due, never for time alone.
    uint32_t IdleWaitMs();
    // The longest wait while media plays or a change waits to be drawn: the
    // turns step the frames and draw.
    static constexpr uint32_t kFrameWaitMs = 10;
    // The one wait of every busy wait (Host::WaitFor): false, at once or as
    // soon as one comes, once the program is asked to end, and the caller
    // stops what it waits for.
    bool WaitFor(uint32_t milliseconds);
    // Whether the system asked the program to end (EventSource::EndRequested).
    bool EndRequested();
    // What a modal loop (the intro movies, the choice box) waits with instead
    // of WaitFor: a scripted run plays its input there, and answers false once
    // its input is used up. Empty for WaitFor.
    void SetModalWait(std::function<bool(uint32_t milliseconds)> wait) { fModalWait = std::move(wait); }

    // --- Hotspot changes of action-scene movies.
    // Notes a hotspot that came into view (entered) or went away.
    void AddHotspotChange(const HotspotEntry& hotspot, bool entered);
    // Empties the list, with room for the notices of a movie of count hotspots.
    void ReserveHotspotChanges(int32_t count);
    // Removes the notices of the element's hotspots; of every element for null.
    void RemoveHotspotChanges(const HotspotMovieElement* element);
    // For each notice in turn, one input turn: a hotspot that came into view
    // gets a button, sized by the action scenes' difficulty; one that went
    // away detaches its live button, or waits for it.
    void ProcessHotspotChanges();
    const std::vector<HotspotChange>& HotspotChanges() const { return fHotspotChanges; }
    AssetPlayers& Players() { return *this; }
    kestro::host::Host& GetHost() const { return fHost; }
    int32_t GetLanguage() const { return fLanguage; }
    uint32_t ScreenOriginX() const { return fScreenOriginX; }
    uint32_t ScreenOriginY() const { return fScreenOriginY; }
    String SavedGameExtension() const { return DocumentExtension(); }
    // The pointer in game coordinates: the host reports it in the frame's.
    Point PointerPosition() const;
    int32_t FirstRun() const { return fFirstRun; }
    void SetFirstRun(int32_t value) { fFirstRun = value; }
    void SetWriteFinalReport(int32_t value) { fWriteFinalReport = value; }

    // --- Start-up's pieces.
    // All eleven managers; false when any could not be made.
    bool CreateManagers();
    void DeleteManagers();
    bool CreateMainWindow();
    bool OpenStringLibrary();
    bool OpenTextLibrary();
    void ChooseLanguage();
    // The system checks: false after the message of the first that fails.
    bool CheckSystem();
    bool SetUpDisplayMode();
    // The standing cursor objects, kept for the whole run, each posted with
    // its show and activation; the one without definition; and a pointer
    // update that shows the pointer first.
    void SetUpCursors();
    // Makes the main scrolling text list and names it as the main list, and
    // registers the runtime's built-in asset ids.
    void RegisterBuiltInAssets();

    // --- The game's files.
    // The working copy, "Temp.gam", and the new-game template's copy,
    // "Kestro.gam", both in the user's data folder.
    void TempGamePath(Path& out) const;
    void GetSavedGamePath(Path& out) const;
    // The installed files: "Kestro.hdb" and the template "Kestro.gam".
    void ContentPath(Path& out) const;
    void TemplateGamePath(Path& out) const;
    bool OpenDatabases();
    bool OpenGameDatabase();
    // Its messages name the file shown, when given: the saved game the
    // player chose rather than the working copy made of it.
    bool OpenSavedGame(const Path& path, const String& shownName = String(""));
    // A database failure that reached start-up or the game loop: the message
    // that the game's files could not be read, naming the content file.
    void ReportDatabaseFailure();
    // After a database failure in an idle turn: a game in play goes back to
    // the main menu; with no game open, or when the way back fails too, the
    // run ends with a failure. The message is shown for the first failure
    // of the run only.
    void RecoverFromFailure();
    // Copies the saved game over the working copy through a synced
    // temporary beside it; on failure the working copy is as it was and no
    // temporary is left, and why, when given, takes what failed in making
    // the copy (None when it was the reading of from).
    bool CopyToWorkingCopy(const Path& from, const Path& workingCopy, kestro::host::FileError* why = nullptr);
    // After a copy of from into the user's data folder at to failed: a
    // folder in the way is told as such, a failure of the copy's side (why)
    // with the system's reason, and one of reading from as from missing or
    // damaged.
    void TellCopyFailed(const Path& from, const Path& to, kestro::host::FileError why);
    // When a folder stands at the name of a file the game writes in the
    // user's data folder, tells the player so, naming the file and the data
    // folder, and answers true; otherwise false, and nothing is shown.
    bool TellFolderInTheWay(const Path& file);
    void CloseDatabases();

    // The window's paint of the area (window coordinates): the screen's
    // composed picture copied there again.
    void Repaint(const Rect& area);

    // --- Shut-down's pieces.
    // Turns the final report on or off by the number "WriteFinalReport" in the
    // program's "Options" settings (kReportSection): non-zero writes it at
    // shut-down. A value of another type leaves it off, with a line on stderr
    // that says how to write it.
    void ReadReportSetting();
    static constexpr const char* kReportSection = "Options";
    static constexpr const char* kReportSetting = "WriteFinalReport";
    void WriteFinalReport();
    // Ends every live runtime object, and every one still waiting in a queue
    // for its first activation or show, and deletes the queued events.
    void EndLiveObjects();
    // Lets go of every static that holds a stored object.
    void ReleaseStoredStatics();

    // --- Messages. The library numbered messages come from: the string
    // library, or an empty one before it is made (its texts are then empty).
    const ResourceModule& Strings() const;

    // The user's data folder as a path prefix ("U:\").
    static String UserFolder();

protected:
    // The end of an idle turn, by what waits: a disc change, else a game-flow
    // request, else the screen's redraw.
    virtual void DiscChangeStep();
    virtual void GameFlowStep();
    virtual void RedrawScreen();

private:
    void BuildStartSteps();
    // The keyboard commands' pieces (app/KeyboardCommands.cpp).
    void EscapeKey();
    void ShowDebugCounters();
    void QuitFromKeyboard();
    void UpdateCaptionTexts();
    void EndTurn();
    // What the input turn does with a queued event now: deletes it unread,
    // leaves it queued (held back), or hands it on.
    enum class QueuedEventFate { kDrop, kLeave, kDeliver };
    QueuedEventFate FateOf(ScreenEvent& event);
    // Whether the input turn would take any queued event now.
    bool HasEventToTake();
    // Whether media plays that the turns step, or a player waits to start.
    bool MediaNeedsFrames();
    char ActionSceneDifficulty() const;
    // The live hotspot button made from a record of the same hotspot and times.
    RuntimeObject* HotspotButtonFor(const HotspotRecord& record);
    // Takes the one-instance lock: None when this instance holds it, InUse
    // when another instance does, else why the lock file could not be had.
    kestro::host::FileError TakeInstanceLock();
    static std::string InstanceLockPath();
    // The message for a lock that could not be taken for error (not InUse).
    std::string LockFailureText(kestro::host::FileError error) const;
    // The game-flow step's pieces (app/GameFlow.cpp).
    void EndKind(int32_t kind);
    bool AnyLive(const std::vector<int32_t>& kinds);
    void DeleteAllScriptTimers();
    // Closes the cached flic movies no one uses and empties the picture-flic
    // file cache.
    void PurgeMediaCaches();
    bool OpenRequestedGame(const Path& path);
    void TearDownForRequest(int32_t code);
    void ReleaseInstanceLock();

    // AssetPlayers. The builders (app/AssetBuilders.cpp) open the asset's
    // located file by its game path.
    // Steps the live asset players (all of them).
    void ServiceAssetPlayers() override;
    SoundVolume MusicVolume() override;
    DisplayElement* BuildFill(const KVAssetRef& asset) override;
    DisplayElement* BuildPictureSequence(const KVAssetRef& asset) override;
    DisplayElement* BuildPaintedFill(const KVAssetRef& asset) override;
    DisplayElement* BuildMovie(const KVAssetRef& asset, const ScaledTime& start, const ScaledTime& end, bool* loop,
                               int32_t* movieResult, DisplayElement** backdrop, bool* backdropOwned) override;
    SafeString ReadTextFile(const KVAssetRef& asset, int32_t flag) override;

    kestro::host::Host& fHost;

    // The managers, in the order they are made and deleted.
    std::unique_ptr<RuntimeObjectTable> fRuntimeObjects;
    std::unique_ptr<::EnabledTable> fEnabledTable;
    std::unique_ptr<::ScreenManager> fScreenManager;
    std::unique_ptr<GameDatabase> fDatabase;
    std::unique_ptr<Preferences> fPreferences;
    std::unique_ptr<ResourceModule> fTextLibrary;
    std::unique_ptr<ResourceModule> fStringLibrary;
    std::unique_ptr<CaptionText> fCaptionText;
    std::unique_ptr<CaptionText> fSecondCaptionText;
    std::unique_ptr<::MediaSettings> fMediaSettings;

    ::GameStateHolder fGameStateHolder;
    EventQueue fEventQueue;
    EventQueue fPendingInput;
    EventHolds fEventHolds;
    EventDispatcher fDispatcher;
    TimerHandOver fTimerHandOver;
    PhotoImagingService fPhotoImaging;
    // How the runtime reaches the table, the holder and the pointer; installed
    // while the application lives.
    RuntimeContext fRuntimeContext;
    int32_t fFontSmoothing = 0;
    uint32_t fScreenOriginX = 0;
    uint32_t fScreenOriginY = 0;
    int32_t fWriteFinalReport = 0;
    int32_t fLanguage = kOtherLanguage;
    int32_t fFirstRun = 1;

    std::function<std::unique_ptr<Preferences>()> fPreferencesFactory;
    std::unique_ptr<IntroSequence> fIntro;
    std::function<std::unique_ptr<ContentGuard>()> fContentGuardFactory;
    std::unique_ptr<ContentGuard> fContentGuard;
    bool fWaitForEvents = false;
    std::function<bool(uint32_t milliseconds)> fModalWait;
    HotspotButtons fHotspotButtons;
    // The title object and the timers' end by default.
    GameFlowHooks fFlowHooks;
    std::function<void(ScreenEvent&)> fDispatchObserver;
    // The world objects' part of the action runner, installed while the
    // application lives.
    std::unique_ptr<ActionHooksScope> fActionHooks;
    // What the callout bodies hand to this application; installed while it
    // lives.
    std::unique_ptr<CalloutServicesScope> fCalloutServices;
    // What the main menu's buttons hand to this application; installed while
    // it lives.
    std::unique_ptr<MainMenuServicesScope> fMainMenuServices;
    // The one scrolling text list the scroll-text callouts move, made at
    // start-up.
    std::unique_ptr<TextListBox> fMainScrollList;
    // What leaving a game asks of this application; installed while it lives.
    std::unique_ptr<GameSession> fSession;
    std::vector<HotspotChange> fHotspotChanges;
    ::Cursor* fPreviousMessageCursor = nullptr;
    bool fQuitTaken = false;
    int fQuitCode = 0;
    // Set by RecoverFromFailure until the main menu is back.
    bool fRecovering = false;
    bool fFailureTold = false;
    // What Strings() answers while there is no string library.
    mutable ResourceModule fProgramStrings;

    // What start-up reached, for shut-down to undo.
    std::unique_ptr<kestro::host::File> fInstanceLock;
    bool fFontSmoothingSaved = false;
    std::array<bool, kFontFiles.size()> fFontsAdded{};
    bool fManagersCreated = false;
    bool fDatabasesOpening = false;
    // The working copy is this instance's from the start-up step that deleted
    // the one an earlier run left; another instance never gets that far.
    bool fOwnsWorkingCopy = false;

    std::vector<StartStep> fStartSteps;
    std::string fStopAfter;
    std::string fEndedAt;
    bool fStartFailed = false;
    std::vector<std::string> fUndone;
};

// The one application while it lives; null otherwise.
Application* TheApplication();

// Whether Shift and Alt are both held now.
bool ShiftAndAltHeld();

// The disc's volume name: "Kestro" and the digit of number.
void DiscName(String& out, int32_t number);
// Records disc number as found: its name, the root of the drive that holds
// it and, when the game state holder has a definition, the game state's disc.
void FindDiscByName(MediaSettings& settings, int32_t number, GameStateHolder* holder);
// How much of the media is installed, from the marker files in the base
// folder: 2 with "nav1.nmv", 1 with "navm.nmv", else 0.
void DetectMediaLocation(MediaSettings& settings);

// The content store holds a title whose version word is above 8.
bool TitleIsCurrent(GameDatabase& database);
// The saved-state store holds variable 5334 with a value above 8.
bool SavedGameIsCurrent(GameDatabase& database);
// The file opens in the mode (FileAccess's modes); it is closed again.
bool FileOpens(const Path& path, int32_t mode);
