// Navigation links: the click that moves the player, the outline, the pointer
// over the link, the arrow keys and the navigation beep.
#include "screens/NavObject.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "content/EnabledQuery.h"
#include "content/GameDatabase.h"
#include "content/KVCharView.h"
#include "content/KVCursor.h"
#include "content/KVHotSpot.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/CursorObject.h"
#include "runtime/ExplorableAreaObject.h"
#include "runtime/Kind3Object.h"
#include "runtime/Kind4Object.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/LocationObject.h"
#include "screens/ScreenManager.h"

namespace {

// The enabled table's buckets of the navigation links and explorables.
constexpr int kNavBucket = 7;
constexpr int kExplorableBucket = 8;
// A rectangle object in this hit mode takes every click: the arrow keys beep.
constexpr int32_t kModalHitMode = 1;
// The interface layouts that leave the arrow keys to the navigation.
constexpr int32_t kKeyNavigationLayouts[] = {57082, 58553, 72504};
// The screen's centre, which the up and down keys look for the nearest to.
constexpr int32_t kScreenCentreX = 320;
constexpr int32_t kScreenCentreY = 240;

// Whether the kept rectangle stays against a new candidate for the direction;
// a tie goes to the new one.
bool KeptRectangleStays(int32_t direction, const Rect& kept, const Rect& candidate)
{
    // Left keeps the smallest left edge and right the largest right edge. With direction 0, a kept
    // left of 100 against a candidate's 80 gives 100 < 80, which is false, so the candidate
    // replaces it. Up and down share the default case, which knows no difference between them.
    switch (direction) {
    case 0: return kept.left < candidate.left;
    case 1: return kept.right > candidate.right;
    default: {
        const auto fromCentre = [](const Rect& rect) {
            // The distance is the horizontal plus the vertical offset of the centres. A rectangle
            // (300, 0, 340, 40) has its centre at (320, 20) and scores 0 + 220, so it beats (0,
            // 220, 40, 260), whose centre (20, 240) scores 300 + 0.
            const int32_t h = (rect.left + rect.right) / 2 - kScreenCentreX;
            const int32_t v = (rect.top + rect.bottom) / 2 - kScreenCentreY;
            return std::abs(h) + std::abs(v);
        };
        return fromCentre(kept) < fromCentre(candidate);
    }
    }
}

// The object of the chosen rectangle so far, by the rule above.
struct KeyCandidate {
    // Null means that nothing has been offered yet, and fRect holds a meaningful value only once
    // this is set.
    RuntimeObject* fObject = nullptr;
    Rect fRect;

    void Offer(int32_t direction, RuntimeObject* object, const Rect& rect)
    {
        if (fObject != nullptr && KeptRectangleStays(direction, fRect, rect)) return;
        fObject = object;
        fRect = rect;
    }
};

// Without an enabled table every object counts as enabled, so the arrow keys still find their
// targets.
bool EnabledInBucket(int bucket, int32_t objectId)
{
    const EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    return table == nullptr || table->IsEnabledInBucket(bucket, objectId);
}

}  // namespace

// The definition is set before the hotspot is looked at, so a link without a hotspot is still
// bound to its trigger list. It then keeps an empty fArea and cursor 0, which keeps it from the
// arrow keys and the pointer. A hotspot of (100, 50, 180, 90) gives the position (100, 50) and an
// outline of (0, 0, 80, 40).
NavObject::NavObject(KVNav* nav)
{
    if (nav == nullptr) return;
    SetDefinition(nav, static_cast<int32_t>(nav->GetTriggerListId()));
    ObjectRef<KVHotSpot> hotspot = nav->GetHotSpot();
    if (hotspot.IsNull()) return;
    const Rect area = hotspot->Bounds().Bounds();
    fArea = area;
    fCursorId = static_cast<int32_t>(hotspot->Bounds().CursorId());
    fPosition = ::Point(area.left, area.top);
    fOutline.SetBounds(Rect(0, 0, area.right - area.left, area.bottom - area.top));
}

// The screen manager is handed the address of the member fOutline, so the outline has to be
// withdrawn before the member goes.
NavObject::~NavObject() { ShowOutline(false); }

KVNav* NavObject::Nav() const { return dynamic_cast<KVNav*>(GetDefinition()); }

void NavObject::ShowOutline(bool show)
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    if (screen == nullptr) return;
    screen->ShowDebugElement(&fOutline, show, show ? fPosition : ::Point(0, 0));
}

// The outline is not put up here: the show-state request only joins the queue, once the base class
// has handled the activation.
void NavObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

void NavObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    ShowOutline(false);
}

// Without an object table the roll goes through to the base class as usual.
void NavObject::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table != nullptr && table->FirstOfKind11() != nullptr) return;
    TriggeredObject::OnRoll(event, queue);
}

// The outline follows the value the base class returns, not the event's own: 0 puts it up,
// anything else takes it down.
int32_t NavObject::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    const int32_t value = RuntimeObject::SetSuspended(event, queue);
    ShowOutline(value == 0);
    return value;
}

// The event is dropped unless there is a hotspot, its cursor number is not 0 and the content holds
// a cursor of that number.
void NavObject::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    if (!fArea || fCursorId == 0 || FindContent<KVCursor>(fCursorId).IsNull()) return;
    ShowCursorObject(event.Value(), fCursorId, queue);
}

void NavObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    ShowOutline(event.Value() != 0);
}

// The triggers fire before any check of the destination, so they run even when the move is then
// refused. An event that is no pointer event leaves the point at its default.
void NavObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
    const ::Point point = pointer != nullptr ? pointer->GetPoint() : ::Point();
    TriggeredObject::OnMouseClick(event, queue);
    const KVNav* const nav = Nav();
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (nav == nullptr || table == nullptr) return;
    // The live objects are looked up after the base class call, so anything that call changed
    // directly in the table is taken into account.
    RuntimeObject* const liveView = table->FirstOfKind(kViewKind);
    RuntimeObject* const liveViewPoint = table->FirstOfKind(kViewPointKind);
    RuntimeObject* const liveLocation = table->FirstOfKind(kLocationKind);
    RuntimeObject* const liveNode = table->FirstOfKind(kNodeKind);

    // The path is climbed from the view to its node, and a null at any level carries on upwards,
    // so the single test of the node covers all four.
    ObjectRef<KVView> view = nav->GetDestView();
    KVViewPoint* const viewPoint = view.IsNull() ? nullptr : view->GetViewPoint();
    KVLocaton* const location = viewPoint != nullptr ? viewPoint->GetLocation() : nullptr;
    KVNode* const node = location != nullptr ? location->GetNode() : nullptr;
    if (node == nullptr) return;
    if (!IsObjectEnabled(view.Get()) || !IsObjectEnabled(viewPoint) || !IsObjectEnabled(location) ||
        !IsObjectEnabled(node)) {
        return;
    }
    // The node is compared by the identity of its definition, and having no live node also refuses
    // the move.
    if (liveNode == nullptr || liveNode->GetDefinition() != node) return;

    // A level with no live object counts as changed, so it is attached without a detach before it.
    const auto changes = [](const RuntimeObject* live, const CNeoPersist* wanted) {
        return live == nullptr || live->GetDefinition() != wanted;
    };
    const bool newView = changes(liveView, view.Get());
    const bool newViewPoint = changes(liveViewPoint, viewPoint);
    const bool newLocation = changes(liveLocation, location);
    // Detaches are queued from the view outwards and attaches from the location inwards, so a new
    // level is announced only after the one that holds it. A destination in the same location but
    // at another view point replaces the view point and the view and leaves the location standing.
    // A link to the view already shown queues nothing.
    if (newView && liveView != nullptr) queue.PostDetach(liveView);
    if (newViewPoint && liveViewPoint != nullptr) queue.PostDetach(liveViewPoint);
    if (newLocation && liveLocation != nullptr) queue.PostDetach(liveLocation);
    if (newLocation) queue.PostAttach(new LocationObject(location));
    if (newViewPoint) queue.PostAttach(new Kind3Object(viewPoint));
    if (newView) {
        auto* const shown = new Kind4Object(view.Get(), nullptr, fArea.value_or(Rect()), point);
        shown->SetTransitionType(NavTransitionFor(fCursorId));
        queue.PostAttach(shown);
    }
}

// The transition is the cursor's place in kDirectionCursors plus one: 284 gives 1, 285 gives 2 and
// 286 gives 3. The loop stops before the fourth entry, so the down cursor 287 gives 0, as does the
// 0 of a link without a hotspot.
int32_t NavTransitionFor(int32_t cursorId)
{
    for (int32_t transition = 1; transition <= 3; ++transition) {
        if (cursorId == NavObject::kDirectionCursors[transition - 1]) return transition;
    }
    return 0;
}

// No layout at all leaves the keys free. Two or more block them even if each is on the list, since
// the list is only consulted for a single one.
bool KeyNavigationBlocked()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return false;
    const std::vector<RuntimeObject*> layouts = table->Snapshot(kInterfaceLayoutKind);
    if (layouts.empty()) return false;
    if (layouts.size() != 1) return true;
    const int32_t id = layouts.front()->GetObjectId();
    for (const int32_t quiet : kKeyNavigationLayouts) {
        if (id == quiet) return false;
    }
    return true;
}

// The range test also guards the index into kDirectionCursors. A modal rectangle object beeps,
// whereas a blocking layout returns without a sound, so the order of the two tests decides what
// the player hears.
void NavigateByKey(int32_t direction, EventQueue& queue)
{
    const RuntimeContext& context = CurrentRuntimeContext();
    RuntimeObjectTable* const table = context.fRuntimeObjects;
    if (table == nullptr || direction < 0 || direction > 3) return;
    RuntimeObject* const panel = table->FirstOfKind(kRectangleKind);
    if (panel != nullptr && panel->HitMode() == kModalHitMode) {
        PlayNavBeep(queue);
        return;
    }
    if (KeyNavigationBlocked()) return;
    const int32_t wanted = NavObject::kDirectionCursors[direction];
    KeyCandidate chosen;
    // Links are looked at only when no explorable area fits, so a fitting area wins even over a
    // better placed link.
    for (RuntimeObject* object : table->Snapshot(kExplorableAreaKind)) {
        const auto* const area = dynamic_cast<ExplorableAreaObject*>(object);
        const KVExplorable* const explorable = area != nullptr ? area->Explorable() : nullptr;
        if (explorable == nullptr || !EnabledInBucket(kExplorableBucket, object->GetObjectId())) continue;
        if (static_cast<int32_t>(explorable->Bounds().CursorId()) != wanted) continue;
        chosen.Offer(direction, object, Rect(explorable->Bounds().Bounds()));
    }
    if (chosen.fObject == nullptr) {
        for (RuntimeObject* object : table->Snapshot(kNavKind)) {
            const auto* const link = dynamic_cast<NavObject*>(object);
            // The hit area is tested here because it is dereferenced when the link is offered
            // below.
            if (link == nullptr || !link->HitArea() || link->CursorId() != wanted) continue;
            if (!EnabledInBucket(kNavBucket, object->GetObjectId())) continue;
            chosen.Offer(direction, object, *link->HitArea());
        }
    }
    if (chosen.fObject == nullptr) {
        PlayNavBeep(queue);
        return;
    }
    // The click is handed straight to the object, not queued, and carries the pointer's present
    // position, which need not lie inside the chosen rectangle. A link passes that point on to the
    // new view.
    MouseDownEvent click(nullptr, context.PointerPosition());
    chosen.fObject->OnMouseClick(click, queue);
}

void PlayNavBeep(EventQueue& queue)
{
    ClipObject* const beep = NavBeep();
    if (beep == nullptr) return;
    KVAssetRef* const asset = beep->Asset();
    if (asset == nullptr) return;
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        // The old player's detach is queued ahead of the new player's attach, so the beep starts
        // again instead of sounding twice. It is queued even if no player can be made afterwards.
        if (RuntimeObject* const playing = table->FindAssetPlayerFor(asset)) queue.PostDetach(playing);
    }
    // The runner's maker makes players with no owner that a double click may
    // skip.
    const ActionHooks& hooks = CurrentActionHooks();
    if (!hooks.fMakeAssetPlayer) return;
    if (RuntimeObject* const player = hooks.fMakeAssetPlayer(*asset, false, std::nullopt)) queue.PostAttach(player);
}

// The beep is forgotten only after its detach is queued, as the pointer is needed for that.
void StopNavBeep(EventQueue& queue)
{
    ClipObject* const beep = NavBeep();
    if (beep == nullptr) return;
    queue.PostDetachAndHide(beep);
    ForgetNavBeep();
}
