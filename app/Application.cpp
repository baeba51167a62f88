// The application object: construction, the managers and the accessors.
#include "app/Application.h"

#include "app/ApplicationSession.h"
#include "app/DefaultPreferences.h"
#include "content/KVIcons.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "host/FileSystem.h"
#include "host/Host.h"
#include "host/VirtualKeys.h"
#include "host/WindowSystem.h"
#include "app/IntroMovies.h"
#include "media/AssetPlaying.h"
#include "media/HotspotMovieElement.h"
#include "media/TextListBox.h"
#include "objectdb/base/FailureFrame.h"
#include "platform/Cursor.h"
#include "platform/FileAccess.h"
#include "runtime/ActionIconObject.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CalloutServices.h"
#include "runtime/CharacterObject.h"
#include "runtime/ConversationBox.h"
#include "runtime/TopicItem.h"
#include "runtime/EmotionIconObject.h"
#include "runtime/EnableAction.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/ExplorableAreaObject.h"
#include "runtime/GameControl.h"
#include "runtime/GoToView.h"
#include "runtime/HotspotButton.h"
#include "runtime/IdeaIconObject.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/PreferenceEffects.h"
#include "runtime/SavedGameDialogs.h"
#include "runtime/ScriptTimers.h"
#include "runtime/SubliminalMessages.h"
#include "runtime/TitleObject.h"
#include "screens/GameMessages.h"
#include "screens/NavObject.h"
#include "screens/TypedDateLine.h"

namespace {

// A plain pointer that owns nothing: the constructor fills it and the destructor empties it, so
// code that may run outside that span has to test TheApplication() for null.
Application* gTheApplication = nullptr;

// What the action runner hands to the world objects while the game runs.
ActionHooks WorldActionHooks()
{
    // Starts from the hooks in force now and replaces only the ones set below, so those not named
    // here keep their present values.
    ActionHooks hooks = CurrentActionHooks();
    hooks.fRunEnableAction = &RunEnableAction;
    hooks.fRunSetView = &RunSetViewAction;
    hooks.fMakeAssetPlayer = [](KVAssetRef& asset, bool loop, const std::optional<Point>& position) -> RuntimeObject* {
        return new AssetPlayerObject(nullptr, &asset, loop ? 1 : 0, 1, position);
    };
    hooks.fStopPlayer = [](RuntimeObject& player, EventQueue&) { StopPlayingAsset(player); };
    hooks.fMakeIcon = [](int32_t kind, CNeoPersist& icon) -> RuntimeObject* {
        // The icon's class and the requested kind must agree. A KVActionIcon passed with
        // kIdeaIconKind fails this test, fails the idea test on its class, matches nothing else
        // and ends at the null below. A new icon type needs both a class test and a kind of its
        // own.
        if (auto* const action = dynamic_cast<KVActionIcon*>(&icon); action != nullptr && kind == kActionIconKind) {
            return new ActionIconObject(action);
        }
        if (auto* const emotion = dynamic_cast<KVEmotionIcon*>(&icon); emotion != nullptr && kind == kEmotionIconKind) {
            return new EmotionIconObject(emotion);
        }
        if (auto* const idea = dynamic_cast<KVIdeaIcon*>(&icon); idea != nullptr && kind == kIdeaIconKind) {
            return new IdeaIconObject(idea);
        }
        if (auto* const evidence = dynamic_cast<KVEvidenceIcon*>(&icon); evidence != nullptr && kind == kEvidenceIconKind) {
            return new EvidenceIconObject(evidence, 0);
        }
        return nullptr;
    };
    return hooks;
}

}  // namespace

Application* TheApplication() { return gTheApplication; }

// Construction only wires things together; the managers come later, from CreateManagers. The
// lambdas installed here therefore look up managers, settings and session when they are called and
// test them for null, instead of keeping pointers taken now.
Application::Application(kestro::host::Host& host) : ApplicationBase(SafeString("Kestro")), fHost(host) {
    UseHost(host);
    InstallGraphicsSurfaceKinds();
    SetDocumentExtension(String(".k"));
    // Only stored here and first called in CreateManagers, so a factory given through
    // SetPreferencesFactory before then takes its place.
    fPreferencesFactory = [] { return std::make_unique<DefaultPreferences>(); };
    fIntro = std::make_unique<IntroMovies>();
    BuildStartSteps();
    // The message boxes put back this application's cursor.
    fPreviousMessageCursor = InstallGameMessageCursor(Cursor());
    gTheApplication = this;
    // The context holds bare pointers to members of this object, and lambdas that capture it. None
    // of them may be used once the application is gone, which is why the destructor takes the
    // context out again.
    fRuntimeContext.fGameStateHolder = &fGameStateHolder;
    fRuntimeContext.fTimerHandOver = &fTimerHandOver;
    fRuntimeContext.fPointerPosition = [this] { return PointerPosition(); };
    fRuntimeContext.fEventHolds = &fEventHolds;
    fRuntimeContext.fRunQueue = &fEventQueue;
    // The choice box waits as the intro does, so that a scripted run plays
    // its input while the box is up.
    fRuntimeContext.fModalWait = [this](uint32_t milliseconds) {
        // This is the application's own member, not the context's field of the same name. It is
        // read at each wait, so a wait given later through SetModalWait takes effect without
        // reinstalling the context.
        if (fModalWait) return fModalWait(milliseconds);
        return WaitFor(milliseconds);
    };
    fRuntimeContext.fPhotoImaging = &fPhotoImaging;
    fRuntimeContext.fLanguage = [this] { return GetLanguage(); };
    fRuntimeContext.fStrings = [this]() -> const ResourceModule& { return Strings(); };
    fRuntimeContext.fClearHotspotChanges = [this] { ReserveHotspotChanges(0); };
    fRuntimeContext.fRemoveHotspotChanges = [this](const DisplayElement* element) {
        RemoveHotspotChanges(dynamic_cast<const HotspotMovieElement*>(element));
    };
    fRuntimeContext.fViewParts.fCharView = [](KVCharView& charView, bool selected) -> RuntimeObject* {
        return new CharacterObject(&charView, selected);
    };
    fRuntimeContext.fConversationParts.fBox = [](KVConversationList& list, const Rect& anchor) -> RuntimeObject* {
        return new ConversationBox(&list, anchor);
    };
    fRuntimeContext.fConversationParts.fTopicItem = [](KVConversation& conversation, int32_t listed) -> RuntimeObject* {
        return new TopicItem(&conversation, listed);
    };
    fRuntimeContext.fViewParts.fNav = [](KVNav& nav) -> RuntimeObject* { return new NavObject(&nav); };
    fRuntimeContext.fViewParts.fExplorable = [](KVExplorable& explorable) -> RuntimeObject* {
        return new ExplorableAreaObject(&explorable);
    };
    fHotspotButtons.fMake = [](const HotspotRecord& record) -> RuntimeObject* { return new HotspotButton(record); };
    // Answers null for a runtime object that is not a hotspot button, so a caller can go through
    // mixed objects and pick out the buttons by the result.
    fHotspotButtons.fRecordOf = [](RuntimeObject& object) -> const HotspotRecord* {
        const auto* const button = dynamic_cast<const HotspotButton*>(&object);
        return button != nullptr ? &button->Hotspot() : nullptr;
    };
    // The context is installed by address, not as a copy: the manager pointers that CreateManagers
    // fills in later become visible to the runtime without a second install.
    InstallRuntimeContext(&fRuntimeContext);
    // The refresh hook is added here because it needs this application; the hooks made in
    // WorldActionHooks capture nothing.
    ActionHooks actionHooks = WorldActionHooks();
    // A layout taken down leaves its place to what lies under it: the whole
    // screen is drawn afresh.
    actionHooks.fRefreshScreen = [this] {
        if (fScreenManager != nullptr) fScreenManager->RootElement().Invalidate();
    };
    fActionHooks = std::make_unique<ActionHooksScope>(actionHooks);
    CalloutServices services = CurrentCalloutServices();
    services.fMakeMainMenu = [this]() -> RuntimeObject* {
        // The flow hook is read when the menu is asked for. It may thus be set further down in
        // this constructor, or replaced by SetGameFlowHooks, and an empty hook gives no menu.
        return fFlowHooks.fMakeMainMenu ? fFlowHooks.fMakeMainMenu() : nullptr;
    };
    fCalloutServices = std::make_unique<CalloutServicesScope>(services);
    fFlowHooks.fMakeTitleObject = [](KVTitle& title) -> RuntimeObject* { return new TitleObject(&title); };
    fFlowHooks.fMakeMainMenu = []() -> RuntimeObject* { return new MainMenuScreen(); };
    MainMenuServices menuServices;
    menuServices.fShiftHeld = [this] { return fHost.GetMachine().Keyboard().IsKeyDown(kestro::host::vk::kShift); };
    menuServices.fPushPreferences = [this](int32_t mode) {
        if (Settings() != nullptr) Settings()->PushToScript(mode);
    };
    menuServices.fSavedGameExtension = [this] { return SavedGameExtension(); };
    // Continue opens the saved game the preferences name last, where the
    // game logic keeps its saved games.
    menuServices.fPreviousGameName = [] {
        GameSession* const session = CurrentGameSession();
        return session != nullptr ? session->PreviousGameName() : SafeString();
    };
    // Resume and Continue bring what the options screen changed into the game.
    menuServices.fApplyPreferences = [this] {
        if (Settings() != nullptr) ApplyPreferences(*Settings(), fEventQueue);
    };
    // The chosen saved game goes to the session's load, which may check it
    // first; it opens through the game-flow step, which goes back to the menu
    // when it cannot be played.
    menuServices.fLoadFromPrompt = [](EventQueue& queue) {
        // The session is looked up after the dialog has returned, so the load goes to the one in
        // force at that moment. An empty path answers false before any session is touched.
        const SafeString path = LoadGameFileDialog(queue);
        GameSession* const session = CurrentGameSession();
        return !path.IsEmpty() && session != nullptr && session->LoadGameFile(Path(path), queue);
    };
    menuServices.fOpenLoadScreen = [](EventQueue& queue) {
        if (GameSession* const session = CurrentGameSession()) session->OpenLoadScreen(queue);
    };
    fMainMenuServices = std::make_unique<MainMenuServicesScope>(menuServices);
    // The leading :: matters: Application has a private member of the same name, which lookup
    // would find first and which a lambda without this could not call.
    fFlowHooks.fDeleteAllScriptTimers = [] { ::DeleteAllScriptTimers(); };
    // The game-control state is this run's: no game open, no request waiting.
    ResetGameControl();
    fSession = std::make_unique<ApplicationSession>(*this);
    InstallGameSession(fSession.get());
}

Application::~Application() {
    StopTypingTimer();
    // What waits for a timer or a disc may hold stored objects: it goes while
    // the stores are open.
    fTimerHandOver.DropWaitRecords();
    ClearDiscRequest();
    // Whatever ExitInstance left: the stores close before the objects they hold.
    fGameStateHolder.Release();
    DeleteManagers();
    // Goes after DeleteManagers has deleted the database, because the guard has to last until both
    // stores are closed.
    fContentGuard.reset();
    // Held until the managers are gone, so that another instance cannot take the lock while this
    // one may still be using the user's files.
    fInstanceLock.reset();
    InstallGameMessageCursor(fPreviousMessageCursor);
    fActionHooks.reset();
    fCalloutServices.reset();
    fMainMenuServices.reset();
    // The list dies with this object's members, so the global must not go on naming it. The
    // comparison leaves a list set by someone else alone; if both sides are null, setting null
    // again changes nothing. The context and session checks below follow the same rule.
    if (MainScrollList() == fMainScrollList.get()) SetMainScrollList(nullptr);
    if (&CurrentRuntimeContext() == &fRuntimeContext) InstallRuntimeContext(nullptr);
    if (CurrentGameSession() == fSession.get()) InstallGameSession(nullptr);
    ResetGameControl();
    if (gTheApplication == this) gTheApplication = nullptr;
}

void Application::SetGameSession(std::unique_ptr<GameSession> session) {
    // The new session is installed before the assignment below destroys the old one, so the
    // installed pointer never names a deleted session. It must also be read before the move, which
    // leaves the parameter null. If some other session is installed, it stays.
    if (CurrentGameSession() == fSession.get()) InstallGameSession(session.get());
    fSession = std::move(session);
}

void Application::Repaint(const Rect& area) {
    if (fScreenManager != nullptr) fScreenManager->Repaint(area);
}

bool Application::CreateManagers() {
    fRuntimeObjects = std::make_unique<RuntimeObjectTable>();
    fEnabledTable = std::make_unique<::EnabledTable>();
    fRuntimeContext.fRuntimeObjects = fRuntimeObjects.get();
    fScreenManager = std::make_unique<::ScreenManager>();
    fRuntimeContext.fScreenManager = fScreenManager.get();
    fDatabase = std::make_unique<GameDatabase>();
    // The one manager that can come out null: make_unique throws instead of returning null, while
    // the factory may be empty or answer null. That makes the final result false.
    fPreferences = fPreferencesFactory ? fPreferencesFactory() : nullptr;
    fRuntimeContext.fPreferences = fPreferences.get();
    fTextLibrary = std::make_unique<ResourceModule>();
    fStringLibrary = std::make_unique<ResourceModule>();
    fCaptionText = std::make_unique<TypingCaptions>();
    fRuntimeContext.fCaptionText = fCaptionText.get();
    fSecondCaptionText = std::make_unique<SubliminalMessages>();
    fRuntimeContext.fSecondCaptionText = fSecondCaptionText.get();
    fMediaSettings = std::make_unique<::MediaSettings>();
    fMediaSettings->fDiscMode = 2;
    // No disc counts as found until the disc search finds one.
    fMediaSettings->fDiscNumber = 0;
    fMediaSettings->fBaseFolder = MakeBaseFolderPath();
    fRuntimeContext.fMediaSettings = fMediaSettings.get();
    // AssetPlayers is a private base, so this conversion compiles only inside the class; other
    // code gets the same interface from Players().
    fRuntimeContext.fAssetPlayers = this;
    // Ringing and knocking sounds have captions that stand for them.
    fRuntimeContext.fAssetCaption = [](int32_t assetId) { return SoundCaptionText(assetId); };
    fRuntimeContext.fEnabledTable = fEnabledTable.get();
    // Set even when the result below is false, so that shut-down knows there are managers to
    // delete after a partly failed start.
    fManagersCreated = true;
    return fRuntimeObjects && fEnabledTable && fScreenManager && fDatabase && fPreferences && fTextLibrary && fStringLibrary &&
           fCaptionText && fSecondCaptionText && fMediaSettings;
}

// The context's pointers are cleared before the objects go, so code run by a manager's destructor
// finds null and not a deleted neighbour. A second call is harmless, since resetting an empty
// pointer does nothing.
void Application::DeleteManagers() {
    fRuntimeContext.fRuntimeObjects = nullptr;
    fRuntimeContext.fMediaSettings = nullptr;
    fRuntimeContext.fAssetPlayers = nullptr;
    fRuntimeContext.fAssetCaption = nullptr;
    fRuntimeContext.fEnabledTable = nullptr;
    fRuntimeContext.fScreenManager = nullptr;
    fRuntimeContext.fPreferences = nullptr;
    fRuntimeObjects.reset();
    fEnabledTable.reset();
    fScreenManager.reset();
    fDatabase.reset();
    fPreferences.reset();
    fTextLibrary.reset();
    fStringLibrary.reset();
    fMediaSettings.reset();
    // The captions go last, and their pointers stay in the context until now, so the deletions
    // above can still reach live caption objects.
    fRuntimeContext.fCaptionText = nullptr;
    fRuntimeContext.fSecondCaptionText = nullptr;
    fCaptionText.reset();
    fSecondCaptionText.reset();
}

void Application::DispatchEvent(ScreenEvent& event) {
    // The observer gets the event by reference and runs first, so a change it makes reaches the
    // dispatcher. It is also shown events that go no further because there is no object table.
    if (fDispatchObserver) fDispatchObserver(event);
    if (fRuntimeObjects) fDispatcher.DispatchEvent(event, *fRuntimeObjects, fEventQueue);
}

Point Application::PointerPosition() const { return CursorScreenPosition(); }

int Application::Run() { return RunIdleMessageLoop(); }

int Application::RunIdleMessageLoop() {
    int exitCode = 0;
    // The condition does all the work. Each false answer is one finished pass, and only the last,
    // true one writes exitCode.
    while (!RunOnePass(&exitCode)) {
    }
    return exitCode;
}

bool Application::RunOnePass(int* exitCode) {
    kestro::host::WindowSystem* const system = Windows();
    // Once the quit is taken the queue is no longer read, so later calls fall through to the same
    // stored code. Taking one message a pass lets the idle turn run between messages, however many
    // are waiting.
    if (!fQuitTaken && system != nullptr) {
        kestro::host::QueuedMessage message;
        if (system->PeekMessage(message, true)) {
            if (message.message == kestro::host::wm::kQuit) {
                fQuitTaken = true;
                // Keeps the low 32 bits and reads them as signed: 0xFFFFFFFF becomes -1.
                fQuitCode = static_cast<int32_t>(static_cast<uint32_t>(message.wParam));
            } else {
                system->TranslateMessage(message);
                system->DispatchMessage(message);
            }
        }
    }
    // Without a window system no message, not even the quit, can ever come.
    if (system == nullptr) fQuitTaken = true;
    if (fQuitTaken) {
        if (exitCode != nullptr) *exitCode = fQuitCode;
        return true;
    }
    // A file's bytes that can't be read end the turn here, not the program.
    if (CNeoFailure::Try([this] { OnIdle(); }) != 0) {
        RecoverFromFailure();
    } else if (fRecovering && gPendingFlowRequest == nullptr) {
        // Reached only after a turn without failure and with no flow request pending. While the
        // request that leads back to the menu still waits, the flag stays set, so another failure
        // counts as one on the way back.
        fRecovering = false;
    }
    return false;
}

bool Application::RunUntil(const std::function<bool()>& condition, int passLimit) {
    // With a limit of 2 and a condition that stays false, it is asked three times around two
    // passes. A limit of 0 runs no pass and just asks once. A quit leaves the loop early, and the
    // condition still decides the answer.
    for (int pass = 0; pass < passLimit; ++pass) {
        if (condition()) return true;
        if (RunOnePass()) break;
    }
    return condition();
}

// The drive letter is a single character, so it is first made into a string of length one; adding
// it straight to the literal would be pointer arithmetic.
String Application::UserFolder() { return String(std::string(1, kestro::host::kUserDataDrive).append(":\\").c_str()); }

const ResourceModule& Application::Strings() const {
    // The library counts as soon as CreateManagers has made it, whether or not its texts are open
    // yet. The reference returned is good only until DeleteManagers, so callers should ask again
    // and not keep it.
    if (fStringLibrary != nullptr) return *fStringLibrary;
    // Before the string library, the program's own module of this run.
    fProgramStrings.UseProgram();
    return fProgramStrings;
}

