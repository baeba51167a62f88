// The Set View action's execution and GoToView.
#include "runtime/GoToView.h"

#include <array>

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVNode.h"
#include "content/ParentLookups.h"
#include "runtime/ActionRunner.h"
#include "runtime/Kind3Object.h"
#include "runtime/Kind4Object.h"
#include "runtime/NodeObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/LocationObject.h"

namespace {

// The levels of the world graph, top first, as the Set View record names them.
enum WorldLevel : size_t { kNodeLevel = 0, kLocationLevel, kViewPointLevel, kViewLevel, kWorldLevelCount };

// Indexed by WorldLevel, so the kinds must stand in the enum's order: RunSetViewAction compares
// the live object found through entry n with the wanted definition at entry n.
constexpr std::array<int32_t, kWorldLevelCount> kLevelKinds{kNodeKind, kLocationKind, kViewPointKind, kViewKind};

// Marks every pending activation or show of a view object handled.
void DropPendingViews(EventQueue& queue)
{
    // Events are marked and stay in the queue, so the count taken once holds for the whole loop.
    const auto count = static_cast<int32_t>(queue.Count());
    for (int32_t index = 0; index < count; ++index) {
        ScreenEvent* const event = queue.EventAt(index);
        if (event == nullptr || event->IsHandled()) continue;
        const int32_t kind = event->GetKind();
        if (kind != kActivationEvent && kind != kShowEvent) continue;
        const RuntimeObject* const target = event->GetTarget();
        // Only events aimed at a view are dropped; a pending activation of a node, location or
        // view point still runs.
        if (target != nullptr && target->GetKind() == kViewKind) event->SetHandled(1);
    }
}

}  // namespace

void RunSetViewAction(ActionRunner& runner, ScreenEvent&, EventQueue& queue)
{
    const KVAction* const action = runner.GetAction();
    if (action == nullptr) return;
    RuntimeContext& context = CurrentRuntimeContext();
    // The entries stay null without an object table. Then nothing is ended below, and every level
    // with a wanted definition counts as changed.
    std::array<RuntimeObject*, kWorldLevelCount> current{};
    if (context.fRuntimeObjects != nullptr) {
        for (size_t level = 0; level < kWorldLevelCount; ++level) {
            current[level] = context.fRuntimeObjects->FirstOfKind(kLevelKinds[level]);
        }
    }
    // These four references must live to the end of the function: wanted holds bare pointers into
    // them, and the new objects are built from them.
    ObjectRef<KVNode> node = FindContent<KVNode>(action->GetNodeId());
    ObjectRef<KVLocaton> location = FindContent<KVLocaton>(action->GetLocationId());
    ObjectRef<KVViewPoint> viewPoint = FindContent<KVViewPoint>(action->GetViewPointId());
    ObjectRef<KVView> view = FindContent<KVView>(action->GetViewId());
    const std::array<const CNeoPersist*, kWorldLevelCount> wanted{node.Get(), location.Get(), viewPoint.Get(),
                                                                   view.Get()};
    std::array<bool, kWorldLevelCount> changes{};
    for (size_t level = 0; level < kWorldLevelCount; ++level) {
        const CNeoPersist* const held = current[level] != nullptr ? current[level]->GetDefinition() : nullptr;
        // The change carries downward. If only the location differs, the array becomes false,
        // true, true, true, so view point and view are replaced even when their definitions are
        // equal. Null against null is no change: an id that finds nothing on a level without a
        // live object leaves that level alone.
        changes[level] = (level > 0 && changes[level - 1]) || held != wanted[level];
    }
    // Must come before the posts below, or the sweep could also mark events of the view this
    // action is about to bring up.
    DropPendingViews(queue);
    // The test lowers the counter before the body runs, so the body sees 3, 2, 1, 0 and the
    // unsigned value is never used below 0.
    for (size_t level = kWorldLevelCount; level-- > 0;) {
        if (changes[level] && current[level] != nullptr) queue.PostDetach(current[level]);
    }
    if (changes[kNodeLevel] && !node.IsNull()) queue.PostAttach(new NodeObject(node.Get()));
    if (changes[kLocationLevel] && !location.IsNull()) queue.PostAttach(new LocationObject(location.Get()));
    if (changes[kViewPointLevel] && !viewPoint.IsNull()) queue.PostAttach(new Kind3Object(viewPoint.Get()));
    if (changes[kViewLevel] && !view.IsNull()) queue.PostAttach(new Kind4Object(view.Get(), nullptr, Rect(), Point()));
    queue.PostPointerUpdate(1, context.PointerPosition(), nullptr);
}

void GoToView(int32_t viewId, EventQueue& queue)
{
    RuntimeContext& context = CurrentRuntimeContext();
    if (context.fClearHotspotChanges) context.fClearHotspotChanges();
    PostSetViewRunner(viewId, queue);
}

void PostSetViewRunner(int32_t viewId, EventQueue& queue)
{
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    GameDatabase* const database = CurrentGameDatabase();
    // Each lookup needs the id found just before it, so the owners are resolved from the view
    // upwards. An owner given as 0 that finds no content makes RunSetViewAction end the live
    // object of that level without a successor.
    const int32_t viewPointId = ParentViewPointId(database, KVView::kClassId, viewId);
    const int32_t locationId = ParentLocationId(database, KVViewPoint::kClassId, viewPointId);
    const int32_t nodeId = ParentNodeId(database, KVLocaton::kClassId, locationId);
    action->SetViewId(viewId);
    action->SetViewPointId(viewPointId);
    action->SetLocationId(locationId);
    action->SetNodeId(nodeId);
    auto* const runner = new ActionRunner();
    runner->SetAction(action.Get());
    queue.PostAttach(runner);
}
