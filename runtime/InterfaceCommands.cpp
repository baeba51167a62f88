// The interface commands of hotspot buttons, the choice of the current view's
// enabled asset, and the closing and stopping of asset players they use.
#include "runtime/InterfaceCommands.h"

#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCursor.h"
#include "content/KVView.h"
#include "core/LayoutConstants.h"
#include "core/RandomGenerator.h"
#include "media/DisplayElement.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CursorObject.h"
#include "runtime/GoToView.h"
#include "runtime/Kind4Object.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/AssetSequence.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// The cursor shown again after a command.
constexpr int32_t kCommandCursorId = 73520;
// Where the selections go when no asset of the view ends up enabled.
constexpr int32_t kNoViewAssetView = 8138;
constexpr int32_t kNoViewAssetAsset = 38448;
// The standard colour that commands 27 and 28 fade the screen to.
constexpr uint32_t kCommandFadeColour = 18;

// The view-state values the selections store (character codes).
constexpr int32_t kSecondAssetState = 116;
constexpr int32_t kFirstAssetState = 100;
constexpr int32_t kNoAssetState = 97;

constexpr int32_t kCode3Layouts[] = {84686, 84695, 84704, 84713, 84722};
constexpr int32_t kCode27Layouts[] = {62847, 62849};

// How a command sets a working flag: left as it is, or turned on or off.
enum class CommandChange { kKeep, kOn, kOff };

enum class CommandExtra {
    kNone,
    // Every asset player is closed.
    kCloseAllPlayers,
    // Every running player with a frame is closed.
    kCloseVisiblePlayers,
    // The players stop, the screen fades and every live object is paused.
    kStopAndFade,
};

// One row of the command table. A view-state value or asset id of 0 sets
// nothing; a follow-up view of 0 leaves the follow-up where the choice of the
// view's asset put it, unless followUp turns it off.
struct CommandRow {
    bool showCursor;
    int32_t viewState;
    int32_t assetId;
    CommandChange reopen;
    CommandChange followUp;
    int32_t followUpView;
    CommandExtra extra;
    std::span<const int32_t> layouts;
    // The command ends after its own steps.
    bool endsHere;
};

constexpr CommandChange kKeepIt = CommandChange::kKeep;
constexpr CommandChange kTurnOn = CommandChange::kOn;
constexpr CommandChange kTurnOff = CommandChange::kOff;

const CommandRow kCommandRows[] = {
    /* 0 */ {true, 0, 21672, kTurnOff, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 1 */ {true, 0, 21664, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 2 */ {true, 0, 21662, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 3 */ {true, 109, 0, kTurnOn, kKeepIt, 0, CommandExtra::kCloseAllPlayers, kCode3Layouts, false},
    /* 4 */ {true, 0, 21718, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 5 */ {true, 0, 21716, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 6 */ {true, 0, 21230, kTurnOff, kTurnOff, 0, CommandExtra::kNone, {}, false},
    /* 7 */ {true, 0, 21232, kTurnOff, kTurnOff, 0, CommandExtra::kNone, {}, false},
    /* 8 */ {true, 0, 21234, kTurnOff, kTurnOff, 0, CommandExtra::kNone, {}, false},
    /* 9 */ {true, 114, 28456, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 10 */ {true, 114, 21238, kTurnOff, kTurnOn, 5501, CommandExtra::kNone, {}, false},
    /* 11 */ {true, 114, 21812, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 12 */ {true, 114, 21818, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 13 */ {true, 114, 21808, kKeepIt, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 14 */ {true, 114, 44483, kTurnOff, kTurnOn, 44283, CommandExtra::kNone, {}, false},
    /* 15 */ {true, 114, 49014, kTurnOff, kTurnOn, 14519, CommandExtra::kNone, {}, false},
    /* 16 */ {false, 122, 80090, kTurnOff, kKeepIt, 0, CommandExtra::kCloseAllPlayers, {}, false},
    /* 17 */ {false, 122, 49013, kTurnOff, kKeepIt, 0, CommandExtra::kCloseAllPlayers, {}, false},
    /* 18 */ {false, 122, 21782, kTurnOff, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 19 */ {true, 114, 21784, kTurnOff, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 20 */ {false, 116, 0, kTurnOff, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 21 */ {false, 0, 80090, kTurnOff, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 22 */ {false, 0, 23434, kTurnOff, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 23 */ {true, 119, 49022, kTurnOff, kTurnOn, 49374, CommandExtra::kNone, {}, false},
    /* 24 */ {true, 100, 49022, kTurnOff, kTurnOn, 49374, CommandExtra::kNone, {}, false},
    /* 25 */ {false, 0, 23430, kTurnOff, kKeepIt, 0, CommandExtra::kNone, {}, false},
    /* 26 */ {false, 98, 0, kTurnOff, kKeepIt, 0, CommandExtra::kCloseVisiblePlayers, {}, false},
    /* 27 */ {false, 83, 0, kKeepIt, kKeepIt, 0, CommandExtra::kStopAndFade, kCode27Layouts, true},
    /* 28 */ {false, 0, 19656, kTurnOff, kKeepIt, 0, CommandExtra::kStopAndFade, {}, false},
};

void StoreCommandViewState(int32_t value)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->SetViewStateValue(value);
}

// Whether the element shows something: a frame that is not empty.
bool CommandMediaHasFrame(DisplayElement* element)
{
    return element != nullptr && !element->GetBounds().IsEmpty();
}

// Posts a player of the asset, owned by the button; false when the store
// holds no such asset.
bool PlayCommandAsset(RuntimeObject* button, int32_t assetId, EventQueue& queue)
{
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset.IsNull()) return false;
    queue.PostAttach(new AssetPlayerObject(button, asset.Get(), 0, 1, std::nullopt));
    return true;
}

void RunRandomCommandLayout(std::span<const int32_t> layouts, EventQueue& queue)
{
    if (layouts.empty()) return;
    RandomGenerator pick(0, static_cast<int32_t>(layouts.size()) - 1);
    const int32_t index = pick.Next();
    auto* const runner = new ActionRunner();
    runner->SetInterfaceAction(layouts[static_cast<size_t>(index)], 0);
    queue.PostAttach(runner);
}

void ShowCommandCursor(EventQueue& queue)
{
    RuntimeContext& context = CurrentRuntimeContext();
    ObjectRef<KVCursor> cursor = FindContent<KVCursor>(kCommandCursorId);
    if (cursor.IsNull() || context.fRuntimeObjects == nullptr) return;
    auto* const live = dynamic_cast<CursorObject*>(context.fRuntimeObjects->FindCursorObject(cursor.Get()));
    if (live == nullptr) return;
    ItemPart::SetEnabled(live->Stage(), 1);
    CommandEvent show(1, live);
    live->OnCommand(show, queue);
    if (context.fScreenManager != nullptr) context.fScreenManager->DrawArea(kLayoutScreen, kLayoutScreen, true);
}

// The asset ids of the view's asset list; none without a view or a list.
std::optional<std::vector<int32_t>> CommandViewAssetIds(KVView* view)
{
    if (view == nullptr) return std::nullopt;
    ObjectRef<KVAssetRefList> list = view->GetAssetList();
    if (list.IsNull()) return std::nullopt;
    std::vector<int32_t> ids;
    list->fItems.CollectIds(ids);
    return ids;
}

// Enables the asset at target (0-based) and disables the others; assets
// without an entry are left as they are. Answers 1 when target lies past the
// list, so that no asset is enabled.
int32_t EnableOnlyViewAsset(const std::vector<int32_t>& ids, size_t target)
{
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    for (size_t index = 0; table != nullptr && index < ids.size(); ++index) {
        if (EnabledEntry* const entry = table->EntryInBucket(EnabledTable::kAssetRefBucket, ids[index])) {
            entry->SetEnabled(index == target);
        }
    }
    return target == ids.size() ? 1 : 0;
}

bool FirstViewAssetEnabled(const std::vector<int32_t>& ids)
{
    if (ids.empty()) return false;
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    return table == nullptr || table->IsEnabledInBucket(EnabledTable::kAssetRefBucket, ids.front());
}

// The selection of both forms: secondCode and firstCode name the codes that
// enable the second and the first asset.
int32_t SelectViewAssetOfForm(KVView* view, int32_t code, int32_t secondCode, int32_t firstCode, bool storeNone)
{
    const std::optional<std::vector<int32_t>> ids = CommandViewAssetIds(view);
    if (!ids) return 0;
    size_t target = ids->size();
    if (FirstViewAssetEnabled(*ids)) {
        if (code == secondCode) {
            target = 2;
            StoreCommandViewState(kSecondAssetState);
        } else if (code == firstCode) {
            target = 1;
            StoreCommandViewState(kFirstAssetState);
        }
    }
    const int32_t none = EnableOnlyViewAsset(*ids, target);
    if (none != 0 && storeNone) StoreCommandViewState(kNoAssetState);
    return none;
}

}  // namespace

int32_t SelectViewAsset(KVView* view, int32_t code) { return SelectViewAssetOfForm(view, code, 1, 2, true); }

int32_t SelectViewAsset2(KVView* view, int32_t code) { return SelectViewAssetOfForm(view, code, 4, 5, false); }

void CloseVisibleAssetPlayers(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    for (RuntimeObject* const player : table->Snapshot(kAssetPlayerKind)) {
        if (CommandMediaHasFrame(player->MediaElement()) && player->IsRunning()) queue.PostDetach(player);
    }
}

void StopAssetPlayers(EventQueue& queue, int32_t all)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    if (all == 1) {
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
            if (event == nullptr || event->IsHandled()) continue;
            const RuntimeObject* const target = event->GetTarget();
            if (target != nullptr && target->GetKind() == kAssetPlayerKind) event->SetHandled(1);
        }
        for (RuntimeObject* const sequence : table->Snapshot(kAssetSequenceKind)) {
            if (auto* const playing = dynamic_cast<AssetSequence*>(sequence)) playing->RemoveIdlePlayers(queue);
        }
    }
    for (RuntimeObject* const player : table->Snapshot(kAssetPlayerKind)) {
        auto* const stopped = dynamic_cast<AssetPlayerObject*>(player);
        if (stopped != nullptr && CommandMediaHasFrame(stopped->MediaElement())) stopped->MarkStopped(1);
    }
}

void RunInterfaceCommand(RuntimeObject* button, int32_t code, EventQueue& queue)
{
    if (code < 0 || code >= static_cast<int32_t>(std::size(kCommandRows))) return;
    const CommandRow& row = kCommandRows[code];
    RuntimeContext& context = CurrentRuntimeContext();
    RuntimeObjectTable* const table = context.fRuntimeObjects;

    RuntimeObject* const viewObject = table != nullptr ? table->FirstOfKind4() : nullptr;
    KVView* const view = viewObject != nullptr ? dynamic_cast<KVView*>(viewObject->GetDefinition()) : nullptr;

    bool reopen = true;
    bool followUp = false;
    int32_t followUpId = 0;
    if (code <= 2 || code == 4 || code == 5) {
        const bool forms2 = code >= 4;
        followUp = (forms2 ? SelectViewAsset2(view, code) : SelectViewAsset(view, code)) == 1;
        if (followUp) {
            reopen = false;
            followUpId = forms2 ? kNoViewAssetAsset : kNoViewAssetView;
        }
    }
    if (viewObject != nullptr) (context.fRunQueue != nullptr ? *context.fRunQueue : queue).PostDetach(viewObject);

    if (row.reopen != CommandChange::kKeep) reopen = row.reopen == CommandChange::kOn;
    if (row.followUp != CommandChange::kKeep) followUp = row.followUp == CommandChange::kOn;
    if (row.followUpView != 0) followUpId = row.followUpView;
    if (row.viewState != 0) StoreCommandViewState(row.viewState);
    switch (row.extra) {
        case CommandExtra::kNone:
            break;
        case CommandExtra::kCloseAllPlayers:
            if (table != nullptr) RefreshItemList(*table, kAssetPlayerKind, queue);
            break;
        case CommandExtra::kCloseVisiblePlayers:
            CloseVisibleAssetPlayers(queue);
            break;
        case CommandExtra::kStopAndFade:
            StopAssetPlayers(queue, 1);
            if (context.fScreenManager != nullptr) {
                context.fScreenManager->FadeToColour(Color::FromStandard(kCommandFadeColour), true);
            }
            if (table != nullptr) SuspendRuntimeObjects(*table, 1, queue);
            break;
    }
    RunRandomCommandLayout(row.layouts, queue);
    if (row.endsHere) return;

    if (row.showCursor) ShowCommandCursor(queue);
    if (row.assetId != 0 && !PlayCommandAsset(button, row.assetId, queue)) return;
    if (reopen && view != nullptr) queue.PostAttach(new Kind4Object(view, nullptr, Rect(), ::Point(0, 0)));
    if (!followUp) return;
    if (code == 4 || code == 5) {
        PlayCommandAsset(button, followUpId, queue);
    } else {
        GoToView(followUpId, queue);
    }
}
