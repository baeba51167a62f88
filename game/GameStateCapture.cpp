// The game-state snapshot and the search for the live place.
#include "game/GameStateCapture.h"

#include "game/Callouts.h"
#include "game/SavedGames.h"
#include "objectdb/base/FailureFrame.h"

#include <array>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVCharView.h"
#include "content/KVVariable.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CaptionText.h"
#include "runtime/ClipObject.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/HintState.h"
#include "runtime/Kind4Object.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TimerHandOver.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

// The interface layouts a saved game remembers as open.
constexpr std::array<int32_t, 5> kRememberedLayouts{57082, 58553, 72504, 84328, 84370};

// Yields 0 for an object without a definition, the value the place and layout code reads as
// "none".
int32_t DefinitionIdOf(const RuntimeObject& object)
{
    const CNeoPersist* const definition = object.GetDefinition();
    return definition != nullptr ? definition->fID : 0;
}

// Hands out a copy of the table's list, so callers may walk it without depending on the live one.
// Without a table the result is empty and the callers' loops simply don't run.
std::vector<RuntimeObject*> LiveObjectsOfKind(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->Snapshot(kind) : std::vector<RuntimeObject*>{};
}

// Null covers both a missing table and a kind with no live object; callers treat the two alike.
RuntimeObject* FirstLiveObjectOfKind(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

// Completes the place from the queued activations: of place objects, each
// later one overriding; of a runner holding a Set View action, which names
// the whole place and ends the walk.
void CompletePlaceFromQueue(EventQueue& queue, PlaceIds& place)
{
    const auto count = static_cast<int32_t>(queue.Count());
    for (int32_t index = 0; index < count; ++index) {
        const ScreenEvent* const event = queue.EventAt(index);
        if (event == nullptr || event->GetKind() != kActivationEvent) continue;
        const RuntimeObject* const target = event->GetTarget();
        if (target == nullptr) continue;
        // A runner is known by the action it holds, a place object by its
        // definition.
        if (target->GetKind() != kActionRunnerKind && target->GetDefinition() == nullptr) continue;
        // A runner may reach this with no definition and get 0. That does no harm, because its
        // case below takes the ids from the action instead.
        const int32_t id = DefinitionIdOf(*target);
        switch (target->GetKind()) {
        case kNodeKind:
            place.fNode = id;
            break;
        case kLocationKind:
            place.fLocation = id;
            break;
        case kViewPointKind:
            place.fViewPoint = id;
            break;
        case kViewKind:
            place.fView = id;
            break;
        case kActionRunnerKind: {
            const KVAction* const action = static_cast<const ActionRunner*>(target)->GetAction();
            // This break leaves only the switch, so a runner with no action or another kind of
            // action is passed over and the walk goes on with the next event.
            if (action == nullptr || action->GetActionKind() != KVAction::kSetView) break;
            // Replaces all four levels, including any found live or set by earlier events.
            // Returning at once keeps later activations from mixing their levels into this place.
            place = PlaceIds{action->GetNodeId(), action->GetLocationId(), action->GetViewPointId(),
                             action->GetViewId()};
            return;
        }
        default:
            break;
        }
    }
}

// Picks one of three sources and records which in the activation mode: the holder's restore place
// if it is in use, the live place if all four levels are known, else the live place completed from
// the queue. With a live node 12 and location 30 but no view point or view, a queued view
// activation for 45 gives 12, 30, 0, 45. Levels nobody supplies stay 0.
void CapturePlace(GameStateHolder& holder, KVGameState& state, EventQueue& queue)
{
    PlaceIds place;
    if (holder.UsesRestorePlace() != 0) {
        place = holder.RestorePlace();
        state.SetActivationMode(kRestorePlaceSource);
    } else {
        place = FindCurrentPlace();
        if (place.fNode != 0 && place.fLocation != 0 && place.fViewPoint != 0 && place.fView != 0) {
            state.SetActivationMode(kLivePlaceSource);
        } else {
            state.SetActivationMode(kQueuedPlaceSource);
            CompletePlaceFromQueue(queue, place);
        }
    }
    // The place goes into the holder, whereas the mode was set on the state itself.
    holder.SetPlace(place);
}

// The position of media: the element's time when it has a time line, else
// the time its owner would start it from.
uint32_t MediaPosition(DisplayElement& element, const Milliseconds& startTime)
{
    return element.HasTimeLine() ? element.CurrentTime().ToMilliseconds().Value() : startTime.Value();
}

// Records each player's asset id, position and loop flag. Players lacking media, an asset or an
// element are left out, since they have no id or position to save.
void CapturePlayingAssets(KVGameState& state)
{
    List<TimedEntry> players;
    for (RuntimeObject* const object : LiveObjectsOfKind(kAssetPlayerKind)) {
        const auto* const player = dynamic_cast<const AssetPlayerObject*>(object);
        if (player == nullptr || player->Media() == nullptr || player->Asset() == nullptr) continue;
        DisplayElement* const element = player->Media()->Element();
        if (element == nullptr) continue;
        players.Add(TimedEntry{player->Asset()->fID, MediaPosition(*element, player->ResumeTime()),
                               static_cast<uint8_t>(player->LoopFlag() != 0 ? 1 : 0)});
    }
    state.StorePlayingAssets(players);
}

void CaptureViewMedia(KVGameState& state)
{
    // Stays at its default unless a movie is found, and is stored either way, so the state is
    // always given an entry for the view.
    TimedEntry movie;
    const auto* const view = dynamic_cast<const Kind4Object*>(FirstLiveObjectOfKind(kViewKind));
    const ClipObject* const media = view != nullptr ? view->MediaObject() : nullptr;
    DisplayElement* const element = media != nullptr ? media->Element() : nullptr;
    const auto* const asset = media != nullptr ? dynamic_cast<const KVAssetRef*>(media->GetDefinition()) : nullptr;
    // A non-null element implies that media, and so view, was found in the chain above, which is
    // why view can be used here without a check of its own.
    if (element != nullptr && asset != nullptr) {
        movie = TimedEntry{asset->fID, MediaPosition(*element, view->ResumeTime()),
                           static_cast<uint8_t>(asset->GetFlag3() ? 1 : 0)};
    }
    state.SetViewMovie(movie);
}

// Splits the live icons into three lists. Evidence icons with a nonzero item mode are saved by id
// alone; the others also carry a flag for whether their state is nonzero. Icons without a
// definition are skipped, as they have no id to be found by again.
void CaptureIcons(KVGameState& state)
{
    List<int32_t> inventory;
    for (RuntimeObject* const object : LiveObjectsOfKind(kInventoryItemKind)) {
        if (object->GetDefinition() != nullptr) inventory.Add(DefinitionIdOf(*object));
    }
    state.StoreInventoryIds(inventory);
    List<FlaggedEntry> evidence;
    List<int32_t> kit;
    for (RuntimeObject* const object : LiveObjectsOfKind(kEvidenceIconKind)) {
        if (object->GetDefinition() == nullptr) continue;
        if (object->ItemMode() != 0) {
            kit.Add(DefinitionIdOf(*object));
        } else {
            evidence.Add(FlaggedEntry{DefinitionIdOf(*object), static_cast<uint8_t>(object->GetState() != 0 ? 1 : 0)});
        }
    }
    state.StoreEvidenceEntries(evidence);
    state.StoreEvidenceIds(kit);
}

// A missing variable counts as the rule being off, so timers then keep their plain remaining time.
bool ThreeQuarterRuleHolds()
{
    const ObjectRef<KVVariable> variable = FindContent<KVVariable>(kThreeQuarterTimerVariable);
    return !variable.IsNull() && variable->GetBoolean() != 0;
}

// A one-shot timer's time to save: what is left while it runs, its delay
// while it does not; raised to three quarters of the delay under the rule;
// never 0, which would not start it again.
uint32_t OneShotTimeToSave(const Timer& timer, bool threeQuarterRule)
{
    const uint32_t delay = timer.Period().Value();
    uint32_t time = timer.IsRunning() ? timer.Remaining().Value() : delay;
    if (threeQuarterRule) {
        // With a delay of 10000, the floor is 7500: a timer with 2000 left is saved as 7500, one
        // with 9000 left stays at 9000. Working in double keeps a long delay from overflowing, and
        // the cast drops the fraction, so 1001 gives 750.
        const auto threeQuarters = static_cast<uint32_t>(static_cast<double>(delay) * 0.75);
        if (time < threeQuarters) time = threeQuarters;
    }
    // A time of 0 is replaced by the timer's resolution.
    return time != 0 ? time : timer.Resolution().Value();
}

// Gathers the script timers through their handles. Without a hand-over object an empty list is
// stored.
void CaptureTimers(KVGameState& state)
{
    List<TimedEntry> timers;
    if (const TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver) {
        const bool threeQuarterRule = ThreeQuarterRuleHolds();
        for (const int32_t handle : handOver->ScriptTimerHandles()) {
            const Timer* const timer = handOver->ScriptTimer(handle);
            // A handle may no longer lead to a timer, and is then skipped.
            if (timer == nullptr) continue;
            const int32_t id = handOver->ScriptTimerId(handle);
            if (timer->IsPeriodic()) {
                // A periodic timer is saved with its full period and the flag 1; how far it had
                // got in the current round isn't kept.
                timers.Add(TimedEntry{id, timer->Period().Value(), 1});
            } else {
                timers.Add(TimedEntry{id, OneShotTimeToSave(*timer, threeQuarterRule), 0});
            }
        }
    }
    state.StoreTimers(timers);
}

void CaptureDisplay(KVGameState& state)
{
    // Starts all zero, so without a screen or a backdrop the tint is saved as off with no colour.
    KVGameState::Flags flags{};
    int32_t beamMode = 0;
    int32_t lampOn = 0;
    int32_t shade = 0;
    GetFlashlightProps(&beamMode, &lampOn, &shade);
    flags.fFlowModes[0] = static_cast<uint8_t>(beamMode);
    flags.fFlowModes[1] = static_cast<uint8_t>(lampOn);
    flags.fFlowModes[2] = static_cast<uint8_t>(shade);
    const ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    if (screen != nullptr && screen->HasBackdrop()) {
        const Color colour = screen->BackdropColour();
        flags.fTintOn = 1;
        flags.fTint[0] = colour.red;
        flags.fTint[1] = colour.green;
        flags.fTint[2] = colour.blue;
    }
    state.SetFlags(flags);
}

// The character view whose conversation box is open; 0 for none.
int32_t OpenConversationView()
{
    // The box's definition is the conversation list it shows, not the character. The character is
    // found by comparing that id with the list id of each live character view; the first match
    // wins, and no match gives 0.
    const RuntimeObject* const box = FirstLiveObjectOfKind(kConversationBoxKind);
    if (box == nullptr || box->GetState() == 0 || box->GetDefinition() == nullptr) return 0;
    const int32_t listId = DefinitionIdOf(*box);
    for (RuntimeObject* const object : LiveObjectsOfKind(kCharacterKind)) {
        const auto* const charView = dynamic_cast<const KVCharView*>(object->GetDefinition());
        if (charView != nullptr && static_cast<int32_t>(charView->GetConversationListId()) == listId) {
            return charView->fID;
        }
    }
    return 0;
}

// Only the first live layout is considered, and its id is returned only if it is in
// kRememberedLayouts. A first layout of 57082 gives 57082; an unlisted one gives 0, even if a
// listed layout is open behind it.
int32_t RememberedLayout()
{
    const std::vector<RuntimeObject*> layouts = LiveObjectsOfKind(kInterfaceLayoutKind);
    if (layouts.empty()) return 0;
    const int32_t id = DefinitionIdOf(*layouts.front());
    for (const int32_t remembered : kRememberedLayouts) {
        if (id == remembered) return id;
    }
    return 0;
}

}  // namespace

PlaceIds FindCurrentPlace()
{
    // Each level is looked up by itself, so the result can be partly filled; CapturePlace tests
    // for that before it trusts the live place.
    const auto idOf = [](int32_t kind) {
        const RuntimeObject* const object = FirstLiveObjectOfKind(kind);
        return object != nullptr ? DefinitionIdOf(*object) : 0;
    };
    return PlaceIds{idOf(kNodeKind), idOf(kLocationKind), idOf(kViewPointKind), idOf(kViewKind)};
}

// Fills the state step by step and commits last, so that one commit holds the whole snapshot. A
// failure on the way skips the remaining steps; SnapshotGameState is the form that catches it.
void CaptureGameState(GameStateHolder& holder, EventQueue& queue)
{
    KVGameState* const state = holder.Definition();
    if (state == nullptr) return;
    const RuntimeContext& context = CurrentRuntimeContext();
    CapturePlace(holder, *state, queue);
    // Without media settings the disc already in the state is left as it is.
    if (context.fMediaSettings != nullptr) state->SetDisc(static_cast<uint32_t>(context.fMediaSettings->fDiscNumber));
    state->SetRunActionListId(HintActionListId());
    state->SetRunTriggerId(HintTriggerId());
    state->SetFocusHighlight(HintCounter());
    const CaptionText* const caption = context.fCaptionText;
    // No caption is marked by -1, which becomes 4294967295 in the unsigned field; a reader has to
    // test for that value and not for 0.
    state->SetTypistValue(static_cast<uint32_t>(caption != nullptr && caption->IsShowing() ? caption->GetCurrentId() : -1));
    CapturePlayingAssets(*state);
    CaptureViewMedia(*state);
    CaptureIcons(*state);
    CaptureTimers(*state);
    CaptureDisplay(*state);
    state->SetOpenCharViewId(OpenConversationView());
    state->SetOpenLayoutId(RememberedLayout());
    // Must come before the commit, or the enabled flags would miss the saved file.
    holder.WriteBackEnabledFlags();
    if (GameDatabase* const database = CurrentGameDatabase()) {
        // With no open state store the snapshot stays in the held state, and this still counts as
        // done, not as a failure.
        if (database->IsStateOpen()) database->CommitState();
    }
}

bool SnapshotGameState(GameStateHolder& holder, EventQueue& queue)
{
    // Try answers 0 when the capture ran through without a failure. Any other result has been
    // caught here, so the player is told and the caller gets false.
    if (CNeoFailure::Try([&] { CaptureGameState(holder, queue); }) == 0) return true;
    TellSaveFailed("the game state could not be committed");
    return false;
}

namespace callouts {

void SaveGameState(KVAction* action, EventQueue* queue)
{
    if (action == nullptr || queue == nullptr) return;
    // The result is dropped because a script action has nobody to return it to; SnapshotGameState
    // has already told the player of a failure.
    if (GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder) SnapshotGameState(*holder, *queue);
}

}  // namespace callouts
