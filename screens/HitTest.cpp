// The hit test: which live object lies under a point of the game area. The
// screen is asked in a fixed order of steps, each yielding at most one
// candidate; the first activated candidate ends the search, and a suspended
// winner answers null.
#include <functional>
#include <optional>
#include <vector>

#include "core/LayoutConstants.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/HitTest.h"
#include "screens/ScreenEvent.h"

namespace {

// A view whose element is this high covers the top strip's hint icon.
constexpr int32_t kTallViewHeight = 400;

// An object that gives no area contains no point.
bool AreaContains(const RuntimeObject* object, const Point& point)
{
    const std::optional<Rect> area = object->HitArea();
    return area && area->Contains(point);
}

// The first object of the kind whose area contains the point, or null.
RuntimeObject* FirstContaining(RuntimeObjectTable& table, int32_t kind, const Point& point)
{
    // The snapshot's order decides between overlapping objects. Activation isn't looked at here,
    // so an inactive object that contains the point is returned ahead of an active one behind it.
    for (RuntimeObject* object : table.Snapshot(kind)) {
        if (AreaContains(object, point)) return object;
    }
    return nullptr;
}

// The same, for kinds whose walk ends at an object that has no area to give.
RuntimeObject* FirstContainingUntilMissing(RuntimeObjectTable& table, int32_t kind, const Point& point)
{
    for (RuntimeObject* object : table.Snapshot(kind)) {
        const std::optional<Rect> area = object->HitArea();
        // Unlike in FirstContaining, objects after this one are not asked, even if one of them
        // contains the point.
        if (!area) return nullptr;
        if (area->Contains(point)) return object;
    }
    return nullptr;
}

// The first object of the kind, when its area contains the point.
RuntimeObject* FirstIfContaining(RuntimeObjectTable& table, int32_t kind, const Point& point)
{
    // Only the first object counts; when it misses the point, others of the kind are not tried.
    RuntimeObject* const first = table.FirstOfKind(kind);
    return first != nullptr && AreaContains(first, point) ? first : nullptr;
}

// Lets one kind be asked in two places: HitTest asks for evidence icons of mode 1 early and at
// every height, and for those of mode 0 late and only below the band.
RuntimeObject* FirstWithModeContaining(RuntimeObjectTable& table, int32_t kind, int32_t mode, const Point& point)
{
    for (RuntimeObject* object : table.Snapshot(kind)) {
        if (object->HitMode() == mode && AreaContains(object, point)) return object;
    }
    return nullptr;
}

RuntimeObject* PanelCandidate(RuntimeObjectTable& table, const Point& point, bool inBand)
{
    RuntimeObject* const panel = table.FirstOfKind(kRectangleKind);
    if (panel == nullptr) return nullptr;
    const int32_t mode = panel->HitMode();
    // The panel's mode decides which of its two steps in HitTest can yield it: 1, 2, 5 and 6 the
    // early one, 7 the late one inside the band. With another mode, such as 3, it takes no hits.
    const bool takes = inBand ? mode == 7 : (mode == 1 || mode == 2 || mode == 5 || mode == 6);
    return takes && AreaContains(panel, point) ? panel : nullptr;
}

RuntimeObject* HotspotCandidate(RuntimeObjectTable& table, const Point& point, int32_t eventKind)
{
    // A double click passes the hotspots by and can reach the steps after them.
    if (eventKind == kDoubleClickEvent) return nullptr;
    // Hotspot areas are compared with a point counted from the layout inset's corner: with an
    // inset of 10 and 20, the point (110, 220) is tested as (100, 200).
    const Point inStage(point.x - kLayoutInset.left, point.y - kLayoutInset.top);
    return FirstContaining(table, kHotspotButtonKind, inStage);
}

RuntimeObject* PlayerCandidate(RuntimeObjectTable& table, const Point& point)
{
    for (RuntimeObject* player : table.Snapshot(kAssetPlayerKind)) {
        // Activation is tested here as well as in HitTest, so an inactive player, or one in state
        // 0, doesn't hide a usable player further on in the snapshot.
        if (AreaContains(player, point) && player->IsActivated() && player->GetState() != 0) return player;
    }
    return nullptr;
}

RuntimeObject* HintIconCandidate(RuntimeObjectTable& table, const Point& point)
{
    const RuntimeObject* const view = table.FirstOfKind(kViewKind);
    if (view != nullptr) {
        const std::optional<Rect> bounds = view->HitArea();
        // Only the height matters, not the place: a view from 40 to 440 hides the icon from the
        // hit test just as one from 0 to 400 does.
        if (bounds && bounds->bottom - bounds->top == kTallViewHeight) return nullptr;
    }
    return FirstIfContaining(table, kHintIconKind, point);
}

RuntimeObject* CornerButtonCandidate(RuntimeObjectTable& table, const Point& point)
{
    RuntimeObject* const button = table.FirstOfKind(kMenuCornerButtonKind);
    return button != nullptr && AreaContains(button, point) ? button : nullptr;
}

// Picks the first non-null argument. The arguments are evaluated before the call, so each lookup
// runs in any case. A step yields one candidate, so when the first choice turns out to be
// inactive, HitTest goes on to the next step without trying the second.
template <typename... Objects>
RuntimeObject* EitherOf(RuntimeObject* first, Objects... rest)
{
    if constexpr (sizeof...(rest) == 0) {
        return first;
    } else {
        return first != nullptr ? first : EitherOf(rest...);
    }
}

}  // namespace

// Walks the layouts from the last in the snapshot to the first and answers from the first one that
// has a member under the point. HitTest calls it twice: early for layouts without a fixed key, and
// after the player step for those with one.
RuntimeObject* RuntimeObjectTable::GroupCandidate(const Point& point, bool fixedKey)
{
    const std::vector<RuntimeObject*> layouts = Snapshot(kInterfaceLayoutKind);
    for (auto layout = layouts.rbegin(); layout != layouts.rend(); ++layout) {
        if (((*layout)->FixedKey() != 0) != fixedKey) continue;
        List<RuntimeObject*>* const members = (*layout)->LayoutMembers();
        if (members == nullptr) continue;
        RuntimeObject* best = nullptr;
        for (Position p = members->FirstPosition(); p != members->EndPosition(); p = members->NextPosition(p)) {
            RuntimeObject* const member = *members->RefAtPosition(p);
            // A null member ends the whole step without a candidate, even when best is already
            // set.
            if (member == nullptr) return nullptr;
            // The best member so far gives way only when OrderGreater puts it above the new one,
            // so the lower in that order wins, wherever the two stand in the list.
            if (AreaContains(member, point) && (best == nullptr || RuntimeObject::OrderGreater(*best, *member))) {
                best = member;
            }
        }
        if (best != nullptr) return best;
    }
    return nullptr;
}

RuntimeObject* RuntimeObjectTable::DialogCandidate(const Point& point, int32_t eventKind)
{
    RuntimeObject* const box = FirstOfKind(kConversationBoxKind);
    if (box == nullptr || box->GetState() == 0 || fBoxAreas == nullptr) return nullptr;
    int32_t releaseItem = 0;
    // Asked before the frame tests, so a release outside the frame reaches the screen too. The
    // call isn't const and may change state there, so its place in the order matters.
    if (eventKind == kMouseUpEvent) releaseItem = fBoxAreas->ItemAtForRelease(point);
    if (!fBoxAreas->InBoxFrame(point)) return nullptr;
    // While the mark layer is shown, the right tab belongs to neither a topic nor the box.
    if (fBoxAreas->MarkLayerShown() && fBoxAreas->InBoxRightTab(point)) return nullptr;
    int32_t item = 0;
    if (eventKind == kMouseDownEvent) {
        item = fBoxAreas->ItemAtForPress(point);
    } else if (eventKind == kMouseUpEvent) {
        item = releaseItem;
    } else {
        item = fBoxAreas->ItemAt(point);
    }
    if (item != 0) {
        for (RuntimeObject* topic : Snapshot(kTopicItemKind)) {
            // A topic without a definition ends the step with no candidate at all; the box isn't
            // answered either.
            if (topic->GetDefinition() == nullptr) return nullptr;
            if (topic->GetObjectId() == item) {
                // The result is dropped: the call is made for what it does on the screen's side,
                // and for every event kind that finds a topic, not just for releases.
                fBoxAreas->ItemAtForRelease(point);
                return topic;
            }
        }
    }
    // Reached when the point is in the frame but on no topic, or when no live topic has the item's
    // id.
    return box;
}

RuntimeObject* RuntimeObjectTable::HitTest(const Point& point, int32_t eventKind)
{
    // The band includes its top row and excludes its bottom one: with a band from 80 to 360, y 79
    // is above, 80 and 359 are inside and 360 is below.
    const bool aboveBand = point.y < kLayoutBand.top;
    const bool inBand = !aboveBand && point.y < kLayoutBand.bottom;
    // Each step is asked only when every step before it found no activated
    // candidate.
    using Step = std::function<RuntimeObject*()>;
    // The order of this list is the priority. These eight steps are asked at every height, and the
    // ones for the point's strip follow them. The main menu has no area test, so while it is
    // activated it decides every hit. The lambdas refer to this call's arguments and must not
    // outlive it.
    std::vector<Step> steps = {
        [&] { return FirstOfKind(kMainMenuKind); },
        [&] { return GroupCandidate(point, false); },
        [&] { return PanelCandidate(*this, point, false); },
        [&] {
            return EitherOf(FirstWithModeContaining(*this, kEvidenceIconKind, 1, point),
                            FirstIfContaining(*this, kEvidenceKitPanelKind, point));
        },
        [&] { return DialogCandidate(point, eventKind); },
        [&] { return HotspotCandidate(*this, point, eventKind); },
        [&] { return PlayerCandidate(*this, point); },
        [&] { return GroupCandidate(point, true); },
    };
    if (aboveBand) {
        steps.insert(steps.end(), {
            [&] { return HintIconCandidate(*this, point); },
            [&] { return CornerButtonCandidate(*this, point); },
            [&] {
                return EitherOf(FirstContaining(*this, kIdeaIconKind, point),
                                FirstIfContaining(*this, kUpperGadgetPanelKind, point));
            },
        });
    } else if (inBand) {
        steps.insert(steps.end(), {
            [&] { return FirstContainingUntilMissing(*this, kCharacterKind, point); },
            [&] { return FirstContainingUntilMissing(*this, kExplorableAreaKind, point); },
            [&] { return FirstContainingUntilMissing(*this, kNavKind, point); },
            [&] { return PanelCandidate(*this, point, true); },
            [&] { return FirstContaining(*this, kTextObjectKind, point); },
        });
    } else {
        steps.insert(steps.end(), {
            [&] { return FirstContaining(*this, kActionIconKind, point); },
            [&] { return FirstWithModeContaining(*this, kEvidenceIconKind, 0, point); },
            [&] { return FirstContaining(*this, kEmotionIconKind, point); },
            [&] {
                return EitherOf(FirstContaining(*this, kInventoryItemKind, point),
                                FirstIfContaining(*this, kLowerGadgetPanelKind, point));
            },
        });
    }
    for (const Step& step : steps) {
        RuntimeObject* const candidate = step();
        if (candidate == nullptr || !candidate->IsActivated()) continue;
        // Suspended differs from inactive: an inactive hotspot above an active player lets the
        // player be found, while a suspended hotspot there makes the answer null.
        return candidate->IsSuspended() ? nullptr : candidate;
    }
    return nullptr;
}
