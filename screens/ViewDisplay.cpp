// The screen manager's display of the view object: showing its element in
// the view stage (through a transition when asked), holding or starting it,
// suspending and resuming it, the neighbouring view points and the script's
// view variables.
#include <memory>

#include "content/EnabledQuery.h"
#include "content/IdListClasses.h"
#include "content/KVAssetRef.h"
#include "content/KVNav.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "core/LayoutConstants.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "media/FillElement.h"
#include "objectdb/lists/ObjectRefList.h"
#include "runtime/ClipObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind4Object.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/ScriptTimers.h"
#include "screens/PushTransition.h"
#include "screens/ScreenManager.h"
#include "screens/SplitWipeTransition.h"

namespace {

// The view area in the stage's own coordinates.
const Rect kStageFrame(0, 0, kLayoutInset.Width(), kLayoutInset.Height());
// When a view transition starts and how long it runs.
constexpr uint32_t kViewTransitionStart = 500;
constexpr uint32_t kViewTransitionLength = 1000;
// A transition is done long before this many passes; the bound keeps a
// transition that never finishes from holding the screen.
constexpr int32_t kViewTransitionPassLimit = 400;
// The push's tick at which the carried layer comes back.
constexpr int32_t kCarriedLayerTick = 5;
// A play selection this short holds the element on its first frame.
constexpr uint32_t kHeldSelectionMilliseconds = 100;
// A hidden asset (bit 6) and a live environment (bit 3).
bool IsHiddenAsset(const KVAssetRef& asset) { return asset.GetFlag6(); }
bool IsLiveEnvironment(const KVAssetRef& asset) { return asset.GetFlag3(); }

// The standard navigation hotspot ids; the interface code may change them.
int32_t gNavigationHotspotIds[8] = {284, 285, 286, 287, 0, 0, 7164, 0};

const ScaledTime kTimeZero(1000, 0);

// The element's picture in the stage: a movie draws into it, anything else
// gives it its image.
void PutIntoStage(DisplayElement& element)
{
    FillElement& stage = ViewStage();
    if (element.SetTargetElement(&stage)) return;
    element.RenderInto(&stage, kTimeZero);
}

// A picture of the view area's size for a transition: made by fill, or the
// backdrop colour when fill cannot make one.
template <class Fill>
void MakeTransitionPicture(FillElement& picture, const Fill& fill)
{
    if (fill(picture) && picture.GetBounds() == kStageFrame) return;
    Element::FillRectColor(picture, Color::FromStandard(18), kStageFrame, PixelDepth(32));
}

// The first enabled navigation link of the view whose hotspot has the id.
ObjectRef<KVNav> NavigationLinkTo(const KVView& view, int32_t hotspotId)
{
    ObjectRef<KVNav_List> links = view.GetNavList();
    if (links.IsNull()) return {};
    ObjectRefListBase& items = links->Items();
    RefListCursorScope walk(&items);
    for (items.ToFirstObject(); items.HasCurrentObject(); items.ToNextObject()) {
        auto* const link = dynamic_cast<KVNav*>(items.CurrentObject());
        if (link == nullptr || !IsObjectEnabled(link)) continue;
        if (static_cast<int32_t>(link->GetHotSpotId()) == hotspotId) return ObjectRef<KVNav>(link);
    }
    return {};
}

KVViewPoint* DestinationViewPoint(const KVNav& link)
{
    ObjectRef<KVView> destination = link.GetDestView();
    return destination.IsNull() ? nullptr : destination->GetViewPoint();
}

}  // namespace

bool ScreenManager::PlaysDirect(const Kind4Object& view) const
{
    const ClipObject* const media = view.MediaObject();
    if (media == nullptr || media->BuildStatus() != kBuiltMovie) return false;
    return media->Element() != nullptr && media->Element() == fDirectMovie && fViewMode == kDirect;
}

void ScreenManager::ShowInventory(bool shown) { SetInventoryShown(shown ? 1 : 0, nullptr); }

void ScreenManager::ShowView(Kind4Object& view, int32_t show)
{
    view.SetState(show);
    if (view.Definition() == nullptr) return;
    ClipObject* const media = view.MediaObject();
    KVAssetRef* const asset = media != nullptr ? media->Asset() : nullptr;
    DisplayElement* const element = media != nullptr ? media->Element() : nullptr;
    const bool direct = PlaysDirect(view);

    if (show == 0) {
        if (direct && element != nullptr) {
            IncludeRect();
            fCompositor.InvalidateRect(element->GetBounds());
            ShowInventory(true);
        }
        return;
    }
    if (asset == nullptr || element == nullptr) return;

    if (direct) {
        ShowInventory(false);
        DrawArea(kLayoutScreen, kLayoutScreen, true);
        ExcludeRect(element->GetBounds());
    }

    const int32_t type = view.TransitionType();
    RuntimeObjectTable* const objects = Objects();
    const RuntimeObject* const panel = objects != nullptr ? objects->FirstOfKind24() : nullptr;
    // Type 4 has no transition of its own: it shows the view at once, as
    // every type without one does.
    const bool transition = TransitionsOn() && (panel == nullptr || panel->HitMode() != 3) && type >= 1 && type <= 3;
    if (transition) {
        RunViewTransition(view, *element, type, direct);
    } else {
        if (!direct) SetViewMode(kComposited);
        element->GoToStart();
    }
    if (!direct) PutIntoStage(*element);

    if (view.HasResumeTime()) {
        element->SetTime(ScaledTime(view.ResumeTime(), 1000));
    } else {
        element->GoToStart();
    }

    element->Invalidate();
    bool hold = IsHiddenAsset(*asset);
    ScaledTime start = kTimeZero;
    ScaledTime end = kTimeZero;
    if (!hold && element->HasSelection() && !IsLiveEnvironment(*asset) && element->GetSelection(start, end)) {
        const uint32_t length = ScaledTime::Less(start, end) ? (end - start).ToMilliseconds().Value() : 0;
        if (length <= kHeldSelectionMilliseconds) {
            hold = true;
            element->SetTime(start);
        }
    }
    if (!hold && !LiveEnvironmentsOn() && IsLiveEnvironment(*asset) && !direct) hold = true;
    if (hold) {
        // The builders start what they build: a held element is stopped
        // where it stands and shows that frame.
        const ScaledTime at = element->CurrentTime();
        element->Stop();
        element->SetTime(at);
        element->Task(Milliseconds(0));
    } else {
        element->Play(1);
    }

    if (!direct && fViewMode != kDirect) {
        fCompositor.InvalidateRect(kLayoutInset);
        SetBackdrop(false);
        fCompositor.InvalidateRect(kLayoutInset);
    }
}

void ScreenManager::RunViewTransition(Kind4Object& view, DisplayElement& element, int32_t type, bool direct)
{
    if (!direct) SetViewMode(kComposited);
    element.GoToStart();
    fCompositor.RemoveLayer(&fCarriedLayer);
    SuspendScriptTimers(1);

    FillElement before;
    MakeTransitionPicture(before, [](FillElement& picture) { return ViewStage().CopyImageInto(picture, 0) != 0; });
    FillElement after;
    MakeTransitionPicture(after, [&element](FillElement& picture) {
        return element.RenderInto(&picture, ScaledTime(static_cast<uint32_t>(element.TimeScale()), 0));
    });

    const Milliseconds start(kViewTransitionStart);
    const Milliseconds length(kViewTransitionLength);
    std::unique_ptr<PushTransition> push;
    std::unique_ptr<SplitWipeTransition> zoom;
    GraphicBase* effect = nullptr;
    if (type == 3) {
        // The zoom opens from the centre of the view's area, or from its
        // point when the area is empty; both in the stage's coordinates.
        const Rect area = view.Area();
        const ::Point centre = area.IsEmpty() ? view.Point()
                                              : ::Point((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        zoom = std::make_unique<SplitWipeTransition>(centre, kStageFrame, &before, &after, start, length, 1, Paint());
        effect = zoom.get();
    } else {
        // Type 1 pushes the new view in from the left, type 2 from the right.
        push = std::make_unique<PushTransition>(kStageFrame, &before, &after, type == 1 ? 0 : 1, start, length,
                                                Paint());
        effect = push.get();
    }

    ReenterViewStage(effect);
    for (int32_t pass = 0; effect->IsDone() == 0 && pass < kViewTransitionPassLimit; ++pass) {
        if (fHooks.fServiceAssetPlayers) fHooks.fServiceAssetPlayers(0);
        DrawArea(kLayoutScreen, kLayoutScreen, true);
        if (RuntimeObjectTable* const objects = Objects()) {
            for (RuntimeObject* const player : objects->Snapshot(kAssetPlayerKind)) RefreshObject(player);
        }
        if (push != nullptr && push->IsDone() == 0 && push->TickCount() == kCarriedLayerTick) {
            SyncLayer(&fCarriedLayer, kCarriedLayerKey);
        }
        // Once the program is asked to end, the new view stands as it is.
        if (fHooks.fWait && !fHooks.fWait(kTransitionFrameMilliseconds)) break;
    }
    ReenterViewStage(nullptr);
    SuspendScriptTimers(0);
    SyncLayer(&fCarriedLayer, kCarriedLayerKey);
    if (!direct) SetViewMode(kComposited);
    element.GoToStart();
}

void ScreenManager::SuspendView(Kind4Object& view, int32_t suspend)
{
    ClipObject* const media = view.MediaObject();
    KVAssetRef* const asset = media != nullptr ? media->Asset() : nullptr;
    DisplayElement* const element = media != nullptr ? media->Element() : nullptr;
    if (asset == nullptr || element == nullptr) return;
    if (suspend != 0) {
        if (!IsHiddenAsset(*asset) && element->IsPlaying()) {
            element->Stop();
            element->SetActive(false);
        }
        return;
    }
    element->SetActive(true);
    SetViewMode(kComposited);
    if (IsHiddenAsset(*asset) || (!LiveEnvironmentsOn() && IsLiveEnvironment(*asset))) {
        RestorePlayRange(*media);
        element->GoToStart();
        element->Invalidate();
        element->Task(Milliseconds(0));
        return;
    }
    if (element->IsPlaying()) return;
    element->Invalidate();
    if (NoOtherKind30(nullptr)) {
        element->Play(1);
    } else {
        element->Task(Milliseconds(0));
    }
}

void ScreenManager::RestorePlayRange(ClipObject& media)
{
    DisplayElement* const element = media.Element();
    const KVAssetRef* const asset = media.Asset();
    if (element == nullptr || asset == nullptr) return;
    // A live environment runs round; anything else plays its range once.
    if (IsLiveEnvironment(*asset)) {
        element->LoopForever();
    } else {
        element->NoLoop();
    }
    const ScaledTime start = media.RangeStart();
    const ScaledTime end = media.RangeEnd();
    if (!ScaledTime::Less(start, end) && !IsHiddenAsset(*asset)) {
        element->ClearSelection();
    } else {
        element->SetSelection(start, end);
    }
}

bool ScreenManager::NoOtherKind30(const RuntimeObject* except) const
{
    RuntimeObjectTable* const objects = Objects();
    if (objects == nullptr) return true;
    const std::vector<RuntimeObject*> layouts = objects->Snapshot(kInterfaceLayoutKind);
    if (layouts.empty()) return true;
    if (layouts.size() != 1) return false;
    return layouts.front() == except || layouts.front()->GetObjectId() == kQuietLayoutId;
}

int32_t ScreenManager::NavigationHotspotId(int32_t index)
{
    return index >= 0 && index < 8 ? gNavigationHotspotIds[index] : 0;
}

void ScreenManager::SetNavigationHotspotId(int32_t index, int32_t id)
{
    if (index >= 0 && index < 8) gNavigationHotspotIds[index] = id;
}

KVViewPoint* ScreenManager::NeighbourViewPoint(const Kind4Object& view, int32_t direction)
{
    const KVView* const definition = view.View();
    if (definition == nullptr) return nullptr;
    const int32_t index = direction >= 1 && direction <= 3 ? direction - 1 : 7;
    ObjectRef<KVNav> link = NavigationLinkTo(*definition, NavigationHotspotId(index));
    if (link.IsNull()) return nullptr;
    if (direction == 3) return DestinationViewPoint(*link.Get());
    ObjectRef<KVView> destination = link->GetDestView();
    if (destination.IsNull()) return nullptr;
    ObjectRef<KVNav> onward = NavigationLinkTo(*destination.Get(), NavigationHotspotId(2));
    return onward.IsNull() ? nullptr : DestinationViewPoint(*onward.Get());
}

void ScreenManager::RegisterViewStateVariable(KVVariable* variable)
{
    TheRegisteredVariables().Hold(RegisteredVariables::kViewState, variable);
}

int32_t ScreenManager::ViewStateValue() const
{
    const KVVariable* const state = TheRegisteredVariables().Get(RegisteredVariables::kViewState);
    return state == nullptr ? 0 : state->GetCharacter();
}

void ScreenManager::SetViewStateValue(int32_t value)
{
    if (KVVariable* const state = TheRegisteredVariables().Get(RegisteredVariables::kViewState)) {
        state->SetCharacter(static_cast<int8_t>(value));
    }
}

void ScreenManager::RegisterSpecialViewVariable(KVVariable* variable)
{
    if (variable != nullptr) TheRegisteredVariables().Hold(RegisteredVariables::kSpecialView, variable);
}

int32_t ScreenManager::SpecialViewValue() const
{
    const KVVariable* const special = TheRegisteredVariables().Get(RegisteredVariables::kSpecialView);
    return special == nullptr ? 0 : special->GetInteger();
}

void ScreenManager::SetSpecialViewValue(int32_t value)
{
    if (KVVariable* const special = TheRegisteredVariables().Get(RegisteredVariables::kSpecialView)) {
        special->SetCharacter(static_cast<int8_t>(value));
    }
}
