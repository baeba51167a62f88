// The hint feature's state: the hint list and its guard, the glow, the update
// of the hint icon's grey effect and the walk that gives the next hint.
#include "runtime/HintState.h"

#include <memory>
#include <utility>

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVIcons.h"
#include "content/KVTrigger.h"
#include "content/Operand.h"
#include "core/LayoutConstants.h"
#include "core/ObjectRef.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/GoToView.h"
#include "runtime/HintIcon.h"
#include "runtime/Preferences.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"

namespace {

// Keeps the member list of the hint action list loaded: opens its cursor when
// nobody has, and closes it again when it goes or holds another list.
class HintListGuard {
public:
    explicit HintListGuard(ObjectRefList<KVAction>& members) { Hold(members); }
    ~HintListGuard() { Unload(); }
    HintListGuard(const HintListGuard&) = delete;
    HintListGuard& operator=(const HintListGuard&) = delete;

    // Unloads what it loaded, then holds members instead.
    void Hold(ObjectRefList<KVAction>& members)
    {
        Unload();
        fMembers = &members;
        // True only when this guard opened the cursor itself. A cursor that was already open
        // belongs to someone else and is left open by Unload; a failed OpenCursor leaves nothing
        // to close.
        fLoaded = members.fCursor == nullptr && members.OpenCursor();
    }

private:
    void Unload()
    {
        if (fLoaded && fMembers != nullptr) fMembers->CloseCursor();
        fLoaded = false;
        fMembers = nullptr;
    }

    // Borrowed from the action list that owns the members, so that list must outlive the hold.
    ObjectRefList<KVAction>* fMembers = nullptr;
    bool fLoaded = false;
};

// The display classes of the dialog graphics an asset hint puts away.
constexpr uint8_t kDialogDisplayClassFirst = 1;
constexpr uint8_t kDialogDisplayClassLast = 2;
constexpr uint8_t kPlayOnceAssetVerb = 1;
// A glow value from which on it names a view.
constexpr int32_t kFirstGlowView = 2;

ObjectRef<KVTrigger> gHintTrigger;
ObjectRef<KVActionList> gHintActionList;
// Declared after gHintActionList on purpose of order: statics are destroyed in reverse, so at
// program end the guard closes its cursor before the list is released.
std::unique_ptr<HintListGuard> gHintGuard;
// The value and the flag are kept apart because a glow can be on without a view to go to:
// SetHintGlow(1) leaves value 0 and flag 1.
int32_t gHintGlowValue = 0;
int32_t gHintGlowFlag = 0;

void HighlightLiveHintIcon(int32_t flag)
{
    if (HintIcon* const icon = LiveHintIcon()) icon->SetHighlight(flag);
}

// The guard goes first: it closes the cursor of members of the list still
// held.
void DropHintList()
{
    gHintGuard.reset();
    gHintActionList = ObjectRef<KVActionList>();
    gHintTrigger = ObjectRef<KVTrigger>();
}

bool HintPreferenceOn()
{
    const Preferences* const preferences = CurrentRuntimeContext().fPreferences;
    return preferences != nullptr && preferences->HintsOn();
}

// Takes the dialog graphic down before an asset hint shows a dialog asset.
void PutAwayDialogFor(KVAction& action, EventQueue& queue)
{
    // Only an asset action with the play-once verb can touch the dialog; any other hint leaves it
    // up.
    if (action.GetActionKind() != KVAction::kAsset || action.GetAssetVerb() != kPlayOnceAssetVerb) return;
    ObjectRef<KVAssetRefList> list = action.GetAssetOperand().GetAssetRefList();
    if (list.IsNull()) return;
    ObjectRef<KVAssetRef> asset = FirstEnabledAssetOf(list.Get());
    if (asset.IsNull()) return;
    // The class of the first enabled asset decides: 1 and 2 go on, 0 and 3 return with the dialog
    // untouched.
    const uint8_t displayClass = asset->GetKind();
    if (displayClass < kDialogDisplayClassFirst || displayClass > kDialogDisplayClassLast) return;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const dialog = table != nullptr ? table->FirstOfKind7() : nullptr;
    if (dialog == nullptr) return;
    // The hide is queued ahead of the detach, and only for a dialog whose state is not already 0.
    if (dialog->GetState() != 0) queue.PostShowState(0, dialog);
    queue.PostDetach(dialog);
}

}  // namespace

void SetHintList(int32_t triggerId, int32_t actionListId, EventQueue& queue)
{
    if (actionListId != 0) {
        ObjectRef<KVTrigger> trigger = FindContent<KVTrigger>(triggerId);
        ObjectRef<KVActionList> list = FindContent<KVActionList>(actionListId);
        gHintTrigger = std::move(trigger);
        // An id that names no list still ends the old hints: the guard goes first, then the list.
        // The newly fetched trigger stays, and the early return skips UpdateHintIcon, so the grey
        // effect keeps its present state.
        if (list.IsNull()) {
            gHintGuard.reset();
            gHintActionList = ObjectRef<KVActionList>();
            return;
        }
        // The guard moves to the new members while the old list is still held.
        if (gHintGuard != nullptr) {
            gHintGuard->Hold(list->Items());
        } else {
            gHintGuard = std::make_unique<HintListGuard>(list->Items());
        }
        // The old list is released here, after the guard has let go of its members. Moving the
        // reference does not move the list object, so the members the guard now points to stay
        // where they are.
        gHintActionList = std::move(list);
    } else {
        DropHintList();
    }
    UpdateHintIcon(queue);
}

void SetHintGlow(int32_t value)
{
    if (value < 0) return;
    gHintGlowFlag = value == 0 ? 0 : 1;
    gHintGlowValue = value >= kFirstGlowView ? value : 0;
    HighlightLiveHintIcon(gHintGlowFlag);
}

// Leaves gHintGlowFlag as it is, so HintAvailable does not count this value as a glow until
// SetHintGlow is called with it, as HintIcon::OnCommand does.
void SetHintCounter(int32_t value)
{
    gHintGlowValue = value;
    if (value > 0) HighlightLiveHintIcon(1);
}

void ClearHints(EventQueue& queue)
{
    SetHintList(0, 0, queue);
    HighlightLiveHintIcon(0);
    gHintGlowValue = 0;
    gHintGlowFlag = 0;
}

// Takes no queue, so unlike ClearHints it posts no icon update, and it does not touch the
// highlight of a live icon.
void ResetHints()
{
    DropHintList();
    SetHintIcon(0);
    gHintGlowValue = 0;
    gHintGlowFlag = 0;
}

bool HintAvailable()
{
    // A glow alone is enough, even without a hint list.
    if (gHintGlowFlag != 0) return true;
    if (gHintActionList.IsNull()) return false;
    ObjectRefList<KVAction>& members = gHintActionList->Items();
    const auto count = static_cast<int32_t>(members.Count());
    for (int32_t index = 0; index < count; ++index) {
        // Peeking leaves the list's position where the next click starts.
        ObjectRef<KVAction> action(static_cast<KVAction*>(members.PeekObject(index)));
        if (!action.IsNull() && action->TestCondition(gHintTrigger.Get())) return true;
    }
    return false;
}

void UpdateHintIcon(EventQueue& queue)
{
    if (!HintPreferenceOn()) return;
    RuntimeContext& context = CurrentRuntimeContext();
    HintIcon* icon = LiveHintIcon();
    if (icon == nullptr) {
        // The attach is only queued, so the code below goes on with this pointer instead of asking
        // LiveHintIcon again.
        icon = new HintIcon(HintIconDefinition());
        queue.PostAttach(icon);
    }
    // Without a screen EffectAttached answers false whatever the icon holds, so the comparison
    // below would mean nothing.
    if (icon->GetElementLayer() == nullptr || context.fScreenManager == nullptr) return;
    const bool available = HintAvailable();
    const bool attached = icon->EffectAttached();
    // Of the four combinations only two need work: a hint is ready but the icon is grey, or none
    // is ready and it is not. In the other two the screen already agrees and no request is made.
    if (available && attached) {
        icon->SetShown(false, kLayoutColorGrey, queue);
    } else if (!available && !attached) {
        icon->SetShown(true, kLayoutColorGrey, queue);
    }
}

void GiveNextHint(EventQueue& queue)
{
    if (gHintActionList.IsNull()) return;
    ObjectRefList<KVAction>& members = gHintActionList->Items();
    // The walk needs an open cursor with a current object. The guard keeps the cursor open; an
    // empty list ends here.
    if (members.fCursor == nullptr || !members.HasCurrentObject()) return;
    KVTrigger* const trigger = gHintTrigger.Get();
    // Remembered so that the walk ends after one full circle when no action stops it earlier.
    const int32_t start = members.CurrentObjectIndex();
    bool started = false;
    do {
        ObjectRef<KVAction> action(members.CurrentObject());
        if (!action.IsNull() && action->TestCondition(trigger)) {
            // The dialog's hide and detach are queued before the runner, so it is down by the time
            // the hint's action runs.
            PutAwayDialogFor(*action.Get(), queue);
            queue.PostAttach(new ActionRunner(action.Get(), trigger));
            // A statement runs but does not end the walk. Take a statement that passes, an action
            // that fails and an asset that passes, starting at 0: the click posts runners for 0
            // and 2, then stops with the position wrapped back to 0.
            started = action->GetActionKind() != KVAction::kStatement;
        }
        // Advances before the loop test, so the next click starts after the action just run
        // instead of repeating it.
        members.ToNextObject();
        if (!members.HasCurrentObject()) members.ToFirstObject();
    } while (!started && members.CurrentObjectIndex() != start);
}

void GoToHintView(EventQueue& queue)
{
    if (gHintGlowValue == 0) return;
    // Skips GoToView because that would also clear the pending hotspot changes.
    PostSetViewRunner(gHintGlowValue, queue);
}

void ApplyVeyranceSetting(EventQueue& queue)
{
    if (HintPreferenceOn()) {
        UpdateHintIcon(queue);
        return;
    }
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return;
    // The hide is queued before the detach, so each object is taken off the screen before it ends.
    auto hideAndEnd = [&queue](RuntimeObject* object) {
        queue.PostShowState(0, object);
        queue.PostDetach(object);
    };
    if (HintIcon* const icon = LiveHintIcon()) hideAndEnd(icon);
    for (RuntimeObject* const object : table->Snapshot(kActionIconKind)) hideAndEnd(object);
}

HintIcon* LiveHintIcon()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // The cast gives null for an object that reports the kind but is not a HintIcon, so callers
    // need only the null test.
    return table != nullptr ? dynamic_cast<HintIcon*>(table->FirstOfKind(kHintIconKind)) : nullptr;
}

int32_t HintActionListId() { return gHintActionList.IsNull() ? 0 : static_cast<int32_t>(gHintActionList->fID); }

int32_t HintTriggerId() { return gHintTrigger.IsNull() ? 0 : static_cast<int32_t>(gHintTrigger->fID); }

// The value alone does not tell whether the icon glows: after SetHintGlow(1) this is 0 while
// HintGlowing is true.
int32_t HintCounter() { return gHintGlowValue; }

bool HintGlowing() { return gHintGlowFlag != 0; }

// The pointer is borrowed; it may dangle once SetHintList, ClearHints or ResetHints replaces or
// drops the list.
KVActionList* HintActionList() { return gHintActionList.Get(); }

KVTrigger* HintTrigger() { return gHintTrigger.Get(); }
