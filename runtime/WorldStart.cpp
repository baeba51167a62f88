// The start of a game at its view, the restore of a resumed game's runtime
// and the restart after a disc change.
#include "runtime/WorldStart.h"

#include <cstdio>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVCharView.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVNode.h"
#include "content/KVVariable.h"
#include "collections/List.h"
#include "core/LayoutConstants.h"
#include "core/MessageBox.h"
#include "core/ObjectRef.h"
#include "media/AssetPlaying.h"
#include "runtime/ActionIconObject.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CaptionText.h"
#include "runtime/CharacterObject.h"
#include "runtime/EmotionIconObject.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/GadgetServices.h"
#include "runtime/GameControl.h"
#include "runtime/GameStateHolder.h"
#include "runtime/HintState.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind3Object.h"
#include "runtime/Kind4Object.h"
#include "runtime/NodeObject.h"
#include "runtime/PreferenceEffects.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/GameMessages.h"
#include "screens/MessageNumbers.h"
#include "screens/LocationObject.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// The definitions of the four levels of a place; null where an id finds none.
struct WorldPlace {
    ObjectRef<KVNode> fNode;
    ObjectRef<KVLocaton> fLocation;
    ObjectRef<KVViewPoint> fViewPoint;
    ObjectRef<KVView> fView;
    bool fWhole;

    WorldPlace(int32_t nodeId, int32_t locationId, int32_t viewPointId, int32_t viewId)
        : fNode(FindContent<KVNode>(nodeId)),
          fLocation(FindContent<KVLocaton>(locationId)),
          fViewPoint(FindContent<KVViewPoint>(viewPointId)),
          fView(FindContent<KVView>(viewId)),
          fWhole((nodeId == 0 || !fNode.IsNull()) && (locationId == 0 || !fLocation.IsNull()) &&
                 (viewPointId == 0 || !fViewPoint.IsNull()) && !fView.IsNull())
    {
    }

    // Whether the title gives the place: a view, and an object for every
    // other level whose id is not 0.
    bool IsWhole() const { return fWhole; }

    // Posts the runtime object of each level found, node first; a resumed
    // game's view starts its movie where the state record says it stood.
    void PostObjects(EventQueue& list, const KVGameState* resumed = nullptr) const
    {
        if (!fNode.IsNull()) list.PostAttach(new NodeObject(fNode.Get()));
        if (!fLocation.IsNull()) list.PostAttach(new LocationObject(fLocation.Get()));
        if (!fViewPoint.IsNull()) list.PostAttach(new Kind3Object(fViewPoint.Get()));
        if (fView.IsNull()) return;
        auto* const view = new Kind4Object(fView.Get(), nullptr, Rect(), Point());
        if (resumed != nullptr) view->SetResumeTime(Milliseconds(resumed->GetViewMovieTime()));
        list.PostAttach(view);
    }
};

// The state record of the game being resumed, or null.
KVGameState* ResumedGameState()
{
    const GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    return holder != nullptr ? holder->Definition() : nullptr;
}

bool NamesWholePlace(const KVGameState& state)
{
    return state.GetNodeId() != 0 && state.GetLocationId() != 0 && state.GetViewPointId() != 0 &&
           state.GetViewId() != 0;
}

// Hands the events of list to a new pending disc request (the list is empty
// afterwards), with the objects the list's activations made.
void FileWorldRequest(int32_t code, bool reload, EventQueue& list, int32_t nodeId, int32_t locationId,
                      int32_t viewPointId, int32_t viewId)
{
    std::vector<ScreenEvent*> events;
    std::vector<RuntimeObject*> made;
    while (!list.IsEmpty()) {
        ScreenEvent* const event = list.EventAt(0);
        if (event->GetKind() == kActivationEvent && event->GetTarget() != nullptr) made.push_back(event->GetTarget());
        events.push_back(event);
        list.RemoveAtIndex(0);
    }
    // A restart after a disc change reloads the saved game when the player
    // gives the disc up.
    RuntimeObject* const reloadSource = reload ? CurrentRuntimeContext().fGameStateHolder : nullptr;
    SetDiscRequest(code, reloadSource, events, nodeId, locationId, viewPointId, viewId, made);
}

// The disc a start asks for: the one the state record was saved on, else the
// one in use. The request's disc is what the game flow looks for and then
// records as the disc in use, so it is never anything but a game disc.
int32_t StartDisc(const KVGameState* state)
{
    const uint32_t saved = state != nullptr ? state->GetDisc() : 0;
    if (IsGameDisc(saved)) return static_cast<int32_t>(saved);
    const MediaSettings* const settings = CurrentRuntimeContext().fMediaSettings;
    return settings != nullptr && IsGameDisc(settings->fDiscNumber) ? settings->fDiscNumber : 1;
}

// Hides the hint icon during a change of place.
void HideLiveHintIcon(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const hints = table != nullptr ? table->FirstOfKind(kHintIconKind) : nullptr;
    if (hints != nullptr) queue.PostShowState(0, hints);
}

// The live lower gadget panel when the inventory stays in view, else null.
RuntimeObject* InventoryPanelInView()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr || !InventoryModeKeepsItemsInView()) return nullptr;
    return table->FirstOfKind(kLowerGadgetPanelKind);
}

// Whether the icon's enabled entry is missing or enabled.
bool IconEnabled(int32_t classId, int32_t id)
{
    EnabledTable* const enabled = CurrentRuntimeContext().fEnabledTable;
    return enabled == nullptr || enabled->IsEnabled(classId, id);
}

// Makes, posts and shows an object for every enabled icon of class T.
template <class T, class O>
void PostEnabledIcons(EventQueue& list)
{
    ObjectSelection icons = SelectClass(T::kClassId);
    while (CNeoPersist* object = icons.NextObject()) {
        const ObjectRef<CNeoPersist> held(object, kAdoptRef);
        auto* const icon = dynamic_cast<T*>(object);
        if (icon == nullptr || !IconEnabled(T::kClassId, object->fID)) continue;
        auto* const runtime = new O(icon);
        list.PostAttach(runtime);
        list.PostShowState(1, runtime);
    }
}

void PostInventoryIcon(int32_t id, bool inView, EventQueue& list)
{
    const ObjectRef<KVInventory> icon = FindContent<KVInventory>(id);
    if (icon.IsNull()) return;
    auto* const object = new InventoryListObject(icon.Get());
    list.PostAttach(object);
    if (!inView) return;
    list.PostShowState(1, object);
    object->SetShown(true, kLayoutColorGrey, list);
}

void RestoreInventory(KVGameState* state, EventQueue& list)
{
    const bool inView = InventoryModeKeepsItemsInView();
    if (RuntimeObject* const panel = InventoryPanelInView()) list.PostShowState(1, panel);
    if (state != nullptr) {
        List<int32_t> ids;
        state->LoadInventoryIds(ids);
        for (uint32_t i = 0; i < ids.Count(); ++i) {
            PostInventoryIcon(*ids.RefAtIndex(i), inView, list);
        }
        return;
    }
    ObjectSelection icons = SelectClass(KVInventory::kClassId);
    std::vector<int32_t> ids;
    while (CNeoPersist* object = icons.NextObject()) {
        const ObjectRef<CNeoPersist> held(object, kAdoptRef);
        if (IconEnabled(KVInventory::kClassId, object->fID)) ids.push_back(object->fID);
    }
    for (const int32_t id : ids) PostInventoryIcon(id, inView, list);
}

void RestoreLayout(const KVGameState& state, EventQueue& list)
{
    const ObjectRef<KVIFaceLayout> layout = FindContent<KVIFaceLayout>(state.GetOpenLayoutId());
    if (layout.IsNull()) return;
    auto* const object = new InterfaceLayoutObject(layout.Get());
    list.PostAttach(object);
    SetLayoutAsView(*object, 1);
}

void RestorePlayers(KVGameState& state, EventQueue& list)
{
    List<TimedEntry> players;
    state.LoadPlayingAssets(players);
    for (uint32_t i = 0; i < players.Count(); ++i) {
        const TimedEntry& entry = *players.RefAtIndex(i);
        const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(entry.fId);
        if (asset.IsNull()) continue;
        auto* const player = new AssetPlayerObject(nullptr, asset.Get(), 0, 1, std::nullopt);
        if (entry.fFlag == 1) player->SetLoopFlag(1);
        player->SetResumeTime(Milliseconds(entry.fMilliseconds));
        list.PostAttach(player);
    }
}

// A saved timer was running: it starts again with the time left, periodic
// when its flag says so.
void RestoreTimers(KVGameState& state, EventQueue& list)
{
    List<TimedEntry> timers;
    state.LoadTimers(timers);
    for (uint32_t i = 0; i < timers.Count(); ++i) {
        const TimedEntry& entry = *timers.RefAtIndex(i);
        auto* const runner = new ActionRunner();
        runner->SetTimerAction(entry.fId, 0, Milliseconds(entry.fMilliseconds), entry.fFlag != 0);
        list.PostAttach(runner);
    }
}

void RestoreEvidence(KVGameState& state, EventQueue& list)
{
    SetEvidenceDetailOpen(0);
    List<FlaggedEntry> shown;
    state.LoadEvidenceEntries(shown);
    for (uint32_t i = 0; i < shown.Count(); ++i) {
        const FlaggedEntry& entry = *shown.RefAtIndex(i);
        const ObjectRef<KVEvidenceIcon> icon = FindContent<KVEvidenceIcon>(entry.fId);
        if (icon.IsNull()) continue;
        auto* const object = new EvidenceIconObject(icon.Get(), 0);
        list.PostAttach(object);
        if (entry.fFlag == 1) {
            list.PostShowState(1, object);
            SetEvidenceDetailOpen(1);
        }
    }
    List<int32_t> ids;
    state.LoadEvidenceIds(ids);
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        const ObjectRef<KVEvidenceIcon> icon = FindContent<KVEvidenceIcon>(*ids.RefAtIndex(i));
        if (!icon.IsNull()) list.PostAttach(new EvidenceIconObject(icon.Get(), 1));
    }
    List<FlaggedEntry> none;
    state.StoreEvidenceEntries(none);
}

void RestoreHintsAndCaption(const KVGameState& state, EventQueue& list)
{
    SetHintList(state.GetRunTriggerId(), state.GetRunActionListId(), list);
    SetHintCounter(state.GetFocusHighlight());
    const auto captionId = static_cast<int32_t>(state.GetTypistValue());
    auto* const caption = dynamic_cast<TypingCaptions*>(CurrentRuntimeContext().fCaptionText);
    if (captionId == -1 || caption == nullptr) return;
    caption->SetArmed(1);
    caption->SetStartId(captionId);
    if (caption->IsArmed() != 0 && !caption->IsShowing()) caption->SetActive(1);
}

// The conversation box of the character view whose conversation was open.
void RestoreConversationBox(const KVGameState& state, EventQueue& list)
{
    const ObjectRef<KVCharView> charView = FindContent<KVCharView>(state.GetOpenCharViewId());
    if (charView.IsNull()) return;
    if (RuntimeObject* const box = MakeConversationBox(*charView.Get())) list.PostAttach(box);
}

void RestoreScreen(KVGameState& state, EventQueue& list)
{
    const KVGameState::Flags& flags = state.GetFlags();
    SetFlashlightProps(flags.fFlowModes[0], flags.fFlowModes[1], flags.fFlowModes[2], list);
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    if (screen == nullptr) return;
    if (flags.fTintOn != 0) {
        screen->SetBackdropColour(Color(flags.fTint[0], flags.fTint[1], flags.fTint[2]));
    } else {
        screen->ClearBackdrop();
    }
}

// Play started without its view would show nothing and take no input: the
// title is damaged. The player is told so, as of a title that cannot be read,
// and no game runs: back to the main menu.
void LeaveForDamagedTitle(int32_t nodeId, int32_t locationId, int32_t viewPointId, int32_t viewId, EventQueue& queue)
{
    std::fprintf(stderr, "kestro: the title holds no place at node %d, location %d, view point %d, view %d\n", nodeId,
                 locationId, viewPointId, viewId);
    const RuntimeContext& context = CurrentRuntimeContext();
    GameDatabase* const database = CurrentGameDatabase();
    if (context.fStrings && database != nullptr) {
        Path content;
        database->ContentPath(content);
        ShowNumberedMessage(context.fStrings(), kMissingFileMessage, MB_OK, content.FileName());
    }
    SetGameOpen(0);
    SetGameStarted(0);
    SetPendingRequestFromValue(queue, GameRequest::kMainMenu);
}

}  // namespace

bool TitleHoldsSavedPlace(const KVGameState& state)
{
    return !NamesWholePlace(state) ||
           WorldPlace(state.GetNodeId(), state.GetLocationId(), state.GetViewPointId(), state.GetViewId()).IsWhole();
}

int32_t DiscTransitionCode(int32_t value)
{
    return value <= 10 ? KVAssetRef::LanguageOfLocale(value, 0) : KVAssetRef::LanguageOfLocale(0, value - 10);
}

void StartAtView(int32_t nodeId, int32_t locationId, int32_t viewPointId, int32_t viewId, EventQueue& queue)
{
    KVGameState* const state = ResumedGameState();
    const bool resumed = state != nullptr && NamesWholePlace(*state);
    if (resumed) {
        nodeId = state->GetNodeId();
        locationId = state->GetLocationId();
        viewPointId = state->GetViewPointId();
        viewId = state->GetViewId();
        // A marker, never read through (see the header).
        queue.Post(new HoldEvent(reinterpret_cast<RuntimeObject*>(1)));  // NOLINT: a marker value
    }
    const WorldPlace place(nodeId, locationId, viewPointId, viewId);
    if (!place.IsWhole()) {
        LeaveForDamagedTitle(nodeId, locationId, viewPointId, viewId, queue);
        return;
    }
    EventQueue list;
    place.PostObjects(list, resumed ? state : nullptr);
    HideLiveHintIcon(queue);
    RestoreRuntimeState(list, resumed);
    FileWorldRequest(StartDisc(state), false, list, 0, 0, 0, 0);
}

void RestoreRuntimeState(EventQueue& list, bool resumed)
{
    KVGameState* const state = resumed ? ResumedGameState() : nullptr;
    if (const Preferences* const preferences = CurrentRuntimeContext().fPreferences) {
        ApplyPreferences(*preferences, list);
    }
    if (state != nullptr) {
        RestoreLayout(*state, list);
        RestorePlayers(*state, list);
        RestoreTimers(*state, list);
    }
    RestoreInventory(state, list);
    PostEnabledIcons<KVEmotionIcon, EmotionIconObject>(list);
    PostEnabledIcons<KVActionIcon, ActionIconObject>(list);
    if (state == nullptr) return;
    RestoreEvidence(*state, list);
    RestoreHintsAndCaption(*state, list);
    RestoreScreen(*state, list);
    RestoreConversationBox(*state, list);
}

void SwapDisc(int32_t nodeId, int32_t locationId, int32_t viewPointId, int32_t viewId, KVVariable* variable,
              EventQueue& queue)
{
    if (variable == nullptr) return;
    const int32_t value = variable->GetInteger();
    if (GameSession* const session = CurrentGameSession()) session->CaptureGameState(queue);
    const int32_t code = DiscTransitionCode(value);
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fScreenManager != nullptr) {
        context.fScreenManager->ResetViewStage();
        context.fScreenManager->ClearBackdrop();
    }
    SetInventoryShown(0, &queue);
    HideLiveHintIcon(queue);
    RuntimeObjectTable* const table = context.fRuntimeObjects;
    if (table != nullptr) {
        for (const int32_t kind : {15, 12, 14}) RefreshItemList(*table, kind, queue);
        for (const int32_t kind : {kViewKind, kViewPointKind, kLocationKind, kNodeKind}) {
            if (RuntimeObject* const old = table->FirstOfKind(kind)) queue.PostDetach(old);
        }
    }
    const WorldPlace place(nodeId, locationId, viewPointId, viewId);
    EventQueue list;
    place.PostObjects(list);
    if (RuntimeObject* const panel = InventoryPanelInView()) {
        list.PostShowState(1, panel);
        CurrentGadgetServices().ShowHeldObjects(*panel, true, list);
    }
    FileWorldRequest(code, true, list, nodeId, locationId, viewPointId, viewId);
    if (variable->GetInteger() != value) variable->SetInteger(value);
}
