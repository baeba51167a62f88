// The character in a view: its pointer assets and pointer, its clicks, rolls
// and dropped ideas, the conversation it opens and the ideas it takes.
#include "runtime/CharacterObject.h"

#include "content/ConversationVisit.h"
#include "content/EnabledQuery.h"
#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVGameState.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVNode.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "core/RandomGenerator.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CarriedItem.h"
#include "runtime/CharacterAssetObject.h"
#include "runtime/ConversationBox.h"
#include "runtime/CursorObject.h"
#include "runtime/EnableAction.h"
#include "runtime/GameStateHolder.h"
#include "runtime/IdeaIconObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind3Object.h"
#include "runtime/Kind4Object.h"
#include "runtime/RectangleObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/LocationObject.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// Script event codes the character asks about.
constexpr int32_t kCharacterClickCode = 0;
// OnRoll and IsInteractive both ask with this code, so the pointer announces the same triggers
// that rolling in checks for.
constexpr int32_t kCharacterRollIntoCode = 4;
// The standard colour of the outline's fill.
constexpr uint32_t kCharacterOutlineColour = 4;
// Assets of this kind are texts and never stand for a pointer.
constexpr uint8_t kTextAssetKind = 4;
// The pointer positions the fourth asset list of a conversation fills.
constexpr int32_t kListedPointerCount = 7;
// The current inventory value that stops the screen panel's media and takes
// the system pointer's alternate shape.
constexpr int32_t kAlternatePointerInventory = 9;

// The table can be null, so each user tests it before looking anything up.
RuntimeObjectTable* CharacterObjects() { return CurrentRuntimeContext().fRuntimeObjects; }

// Without a live panel IsInteractive answers no for every character view.
RuntimeObject* LiveCharacterPanel()
{
    RuntimeObjectTable* const table = CharacterObjects();
    return table != nullptr ? table->FirstOfKind24() : nullptr;
}

RuntimeObject* LiveCharacterBox()
{
    RuntimeObjectTable* const table = CharacterObjects();
    return table != nullptr ? table->FirstOfKind7() : nullptr;
}

// The first conversation of the character view's list; null without one.
ObjectRef<KVConversation> FirstConversationOf(const KVCharView* charView)
{
    if (charView == nullptr) return {};
    ObjectRef<KVConversationList> list = charView->FindConversationList();
    if (list.IsNull() || list->Items().IsEmpty()) return {};
    RefListCursorScope walk(&list->Items());
    return ObjectRef<KVConversation>(list->Items().RefAtIndex(0));
}

// Whether the inventory value is one of those that play pointer asset 5 on
// entering the character.
bool IsRollInventory(int32_t value) { return value == 9 || value == 10 || value == 23; }

// Whether the inventory value stands for an item in use: it differs from the
// cached one.
bool ItemInUse(int32_t value) { return value != CachedInventoryValue(); }

// The cursor an IdRect names, when it exists; 0 otherwise.
int32_t CursorOfRect(const KVCharView& charView)
{
    // An id that names no existing cursor is treated like no id, so callers only have to compare
    // the result with 0.
    const auto cursorId = static_cast<int32_t>(charView.Bounds().CursorId());
    if (cursorId == 0 || FindContent<KVCursor>(cursorId).IsNull()) return 0;
    return cursorId;
}

// The click handler, the pointer choice and the teleport search share this test, so the pointer
// and the click agree on whether a talk can start.
bool HasSomethingToSay(const RuntimeObject& character, KVCharView* charView)
{
    return HasEnabledConversation(charView) || CharacterHasIdea(&character, charView, nullptr);
}

// The pointer kind of an inventory value in use; kNoPointerKind for values
// that ask for none. Value 5 is decided by the caller.
int32_t PointerKindOfInventory(int32_t value)
{
    // The result doubles as an index into the pointer assets: OnMouseClick hands it to
    // GetPointerAsset. Value 10, for example, gives 8, which is the slot
    // RefreshConversationPointers fills with a fixed asset, while value 2 gives no kind.
    switch (value) {
    case 9:
    case 23: return 7;
    case 10: return 8;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: return 6;
    case 1:
    case 4:
    case 6:
    case 7:
    case 11:
    case 12:
    case 21:
    case 22:
    case 25:
    case 26:
    case 30:
    case 31: return 4;
    default: return CharacterObject::kNoPointerKind;
    }
}

}  // namespace

// The outline keeps only the size, and its place is held apart in fOrigin. A view rectangle of
// left 50, top 20, right 150, bottom 220 gives the origin (50, 20) and an outline of (0, 0, 100,
// 200). Storing screen coordinates in the outline as well would shift it twice.
CharacterObject::CharacterObject(KVCharView* definition, bool selected) : fIsSelected(selected)
{
    fOutline.SetFillColor(Color::FromStandard(kCharacterOutlineColour));
    if (definition == nullptr) return;
    SetDefinition(definition, static_cast<int32_t>(definition->GetTriggerListId()));
    const Rect area = definition->Bounds().Bounds();
    fOrigin = ::Point(area.left, area.top);
    fOutline.SetBounds(Rect(0, 0, area.right - area.left, area.bottom - area.top));
}

// The screen manager is given the address of the fOutline member, so the outline has to be
// withdrawn before that member is destroyed.
CharacterObject::~CharacterObject() { ShowOutline(false); }

// Gives null when there is no definition or it is of another class; the event handlers test for
// that before using the view.
KVCharView* CharacterObject::CharView() const { return dynamic_cast<KVCharView*>(GetDefinition()); }

KVAssetRef* CharacterObject::GetPointerAsset(int32_t index) const
{
    // An index out of range and an empty slot both give null, so callers need only one test.
    if (index < 0 || index >= kPointerAssetCount) return nullptr;
    return fPointerAssets[static_cast<size_t>(index)].Get();
}

std::optional<Rect> CharacterObject::HitArea() const
{
    const KVCharView* const charView = CharView();
    if (charView == nullptr) return std::nullopt;
    return Rect(charView->Bounds().Bounds());
}

void CharacterObject::ShowOutline(bool show)
{
    ScreenManager* const screen = CurrentRuntimeContext().fScreenManager;
    // Without a screen manager nothing is shown, and nothing needs to be withdrawn either.
    if (screen == nullptr) return;
    screen->ShowDebugElement(&fOutline, show, show ? fOrigin : ::Point(0, 0));
}

void CharacterObject::RefreshConversationPointers(const KVCharView* charView)
{
    ObjectRef<KVConversation> first = FirstConversationOf(charView);
    // A conversation is pending when it exists but is neither enabled nor counted yet. In the
    // other cases the method leaves before touching the pending mark or the pointer assets.
    if (first.IsNull() || IsObjectEnabled(first.Get()) || first->IsCounted()) return;
    // The mark is set before the asset list is looked at, so a conversation without such a list is
    // still pending.
    fConversationPending = 1;
    ObjectRef<KVAssetRefList> assets = first->GetFourthAssetRefList();
    if (!assets.IsNull() && !assets->Items().IsEmpty()) {
        ObjectRefList<KVAssetRef>& items = assets->Items();
        RefListCursorScope walk(&items);
        // The list may fill slots 0 to 6 only, because 7 and 8 take the fixed assets below. A list
        // of ten entries has its last three ignored, and a shorter one leaves the remaining slots
        // as they were.
        const int32_t count = std::min(items.ObjectCount(), kListedPointerCount);
        for (int32_t index = 0; index < count; ++index) {
            ObjectRef<KVAssetRef> asset(items.RefAtIndex(index));
            // A skipped entry leaves its own slot alone and does not move the later ones up, since
            // the position is the pointer kind: with a text at index 2, the asset at index 3 still
            // goes to slot 3.
            if (asset.IsNull() || asset->GetKind() == kTextAssetKind) continue;
            fPointerAssets[static_cast<size_t>(index)] = asset;
        }
    }
    fPointerAssets[7] = FindContent<KVAssetRef>(kPointerAsset7Id);
    fPointerAssets[8] = FindContent<KVAssetRef>(kPointerAsset8Id);
}

bool CharacterObject::HasAvailableConversation(const KVCharView* charView) const
{
    if (charView == nullptr) return false;
    // For the character's own view the answer is the one stored at activation. Another view, such
    // as a teleport target, is worked out afresh with the same rule.
    if (charView == CharView()) return fConversationPending != 0;
    ObjectRef<KVConversation> first = FirstConversationOf(charView);
    return !first.IsNull() && !IsObjectEnabled(first.Get()) && !first->IsCounted();
}

int32_t CharacterObject::PointerKindFor(const KVCharView* charView) const
{
    if (!HasAvailableConversation(charView)) return kNoPointerKind;
    const int32_t value = GetCurrentInventoryValue();
    // The range is 1 to 31, and a value equal to the cached one counts as no item in use, so the
    // pointer falls back to the ordinary cursor choice.
    if (!ItemInUse(value) || value < 1 || value > 31) return kNoPointerKind;
    // Value 5 is kept out of the table because its kind depends on which pointer assets this
    // character has.
    if (value != 5) return PointerKindOfInventory(value);
    const bool three = GetPointerAsset(3) != nullptr;
    const bool five = GetPointerAsset(5) != nullptr;
    // With both assets present each call draws anew, so two calls in a row can give different
    // kinds.
    if (three && five) return RandomGenerator(1, 2).Next() == 1 ? 3 : 5;
    // With neither asset the result is 5, whose slot is empty; OnMouseClick therefore tests the
    // asset as well as the kind.
    return three ? 3 : 5;
}

bool CharacterObject::IsInteractive(const KVCharView* charView) const
{
    // The panel is required first, whatever the inventory or the triggers would say.
    if (charView == nullptr || LiveCharacterPanel() == nullptr) return false;
    if (PointerKindFor(charView) != kNoPointerKind) return true;
    const int32_t value = GetCurrentInventoryValue();
    if (HasAvailableConversation(charView) && ItemInUse(value) && IsRollInventory(value) &&
        GetPointerAsset(5) != nullptr) {
        return true;
    }
    // Triggers count only while the current inventory has changed, the same condition under which
    // OnMouseClick and OnRoll consult them.
    if (!CurrentInventoryChanged()) return false;
    auto& self = const_cast<CharacterObject&>(*this);
    auto* const definition = const_cast<KVCharView*>(charView);
    const auto listId = static_cast<int32_t>(charView->GetTriggerListId());
    // A trigger for either rolling in or clicking is enough to make the character interactive.
    return HasStateTriggers(self, definition, listId, kCharacterRollIntoCode) ||
           HasStateTriggers(self, definition, listId, kCharacterClickCode);
}

void CharacterObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
    KVCharView* const charView = CharView();
    // The pending mark and the pointer assets have to be ready before clicks, rolls and pointer
    // choices, which read them without refreshing.
    RefreshConversationPointers(charView);
    const GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    // With an object in the hand the character's own media is not started; the pointers above are
    // refreshed all the same.
    if (holder != nullptr && holder->ObjectInHand() != nullptr) return;
    // A null view needs no test here, because the new object ends itself when it has no
    // definition.
    queue.PostAttach(new CharacterAssetObject(charView, fIsSelected));
}

void CharacterObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    // The conversation box goes with the character, since it was opened from this character's
    // list.
    CloseConversationBox(queue);
    ShowOutline(false);
}

void CharacterObject::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnMouseClick(event, queue);
    KVCharView* const charView = CharView();
    if (charView == nullptr) return;
    // State triggers for the click take precedence: when there are some, neither a pointer asset
    // nor a conversation is started on top of them.
    if (CurrentInventoryChanged() &&
        HasStateTriggers(*this, charView, static_cast<int32_t>(charView->GetTriggerListId()), kCharacterClickCode)) {
        return;
    }
    // The kind is kept in a local because a second call could draw the other number for inventory
    // value 5, and the asset tested would not be the one played.
    const int32_t kind = PointerKindFor(charView);
    // A kind whose slot is empty does not end the click; it goes on to the conversation below.
    if (kind != kNoPointerKind && GetPointerAsset(kind) != nullptr) {
        // This happens only with inventory value 9, and before the new player is posted, so that
        // the panel's media and the new asset do not run together.
        if (GetCurrentInventoryValue() == kAlternatePointerInventory) StopPanelMedia(LiveCharacterPanel(), 0);
        // The player gets no owner here, unlike the one that OnRoll starts with this.
        queue.PostAttach(new AssetPlayerObject(nullptr, GetPointerAsset(kind), 0, 1, std::nullopt));
        return;
    }
    if (HasSomethingToSay(*this, charView)) StartConversation(*this, queue);
}

void CharacterObject::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    const int32_t enter = static_cast<RollEvent&>(event).GetEnterFlag();
    KVCharView* const charView = CharView();
    RuntimeObjectTable* const table = CharacterObjects();
    // While an item is carried, a roll can do no more than light its icon. The return below comes
    // before the base class call, so the usual roll handling is left out as well.
    if (auto* const carried = dynamic_cast<CarriedItem*>(table != nullptr ? table->FirstOfKind11() : nullptr)) {
        auto* const icon = dynamic_cast<IdeaIconObject*>(carried->SourceObject());
        // The icon reacts only when this character has a conversation for its idea. The enter flag
        // is passed straight on, so rolling out takes back the highlight that rolling in set.
        if (icon != nullptr && icon->GetKind() == kIdeaIconKind && !ConversationForIcon(charView, icon->GetIdea()).IsNull()) {
            icon->SetHighlight(enter);
        }
        return;
    }
    TriggeredObject::OnRoll(event, queue);
    // Rolling out ends here; the trigger check and the roll asset below belong to entering.
    if (enter == 0 || charView == nullptr) return;
    if (CurrentInventoryChanged() && HasStateTriggers(*this, charView, static_cast<int32_t>(charView->GetTriggerListId()),
                                                      kCharacterRollIntoCode)) {
        return;
    }
    const int32_t value = GetCurrentInventoryValue();
    // Values 9, 10 and 23 play the asset in slot 5 when a conversation is pending and that slot is
    // filled. This player is owned by the character.
    if (HasAvailableConversation(charView) && ItemInUse(value) && IsRollInventory(value) &&
        GetPointerAsset(5) != nullptr) {
        queue.PostAttach(new AssetPlayerObject(this, GetPointerAsset(5), 0, 1, std::nullopt));
    }
}

void CharacterObject::OnDrop(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDrop(event, queue);
    RuntimeObject* const dropped = static_cast<DropEvent&>(event).CarriedSource();
    // Drops of other kinds get no more than the base class handling.
    if (dropped != nullptr && dropped->GetKind() == kIdeaIconKind) GiveIdeaIcon(*this, *dropped, queue);
}

void CharacterObject::OnHook14(ScreenEvent&, EventQueue& queue)
{
    // The box is asked for state 1 whatever state it is in, unlike in
    // CharacterAssetObject::OnHook15, which first checks for state 0.
    if (RuntimeObject* const box = LiveCharacterBox()) queue.PostShowState(1, box);
}

int32_t CharacterObject::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    const int32_t value = RuntimeObject::SetSuspended(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        // The sense is the reverse of OnCommand: here an event value of 0 shows the outline and
        // another value hides it.
        screen->ShowDebugElement(&fOutline, event.Value() == 0, fOrigin);
    }
    return value;
}

void CharacterObject::OnPointTarget(ScreenEvent& event, EventQueue& queue) { ChoosePointer(event, queue); }

void CharacterObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        // A value other than 0 shows the outline. The origin is passed in both cases, whereas
        // ShowOutline passes (0, 0) when hiding.
        screen->ShowDebugElement(&fOutline, event.Value() != 0, fOrigin);
    }
}

void CharacterObject::ChoosePointer(ScreenEvent& event, EventQueue& queue)
{
    // The value is handed on unchanged in each branch, so the same choice is worked out whether
    // the pointer is being switched on or off.
    const int32_t on = event.Value();
    KVCharView* const charView = CharView();
    if (charView == nullptr) return;
    // The order sets the precedence: an interactive character first, then its open conversation,
    // then a teleport target under the pointer, and last the character's own cursor.
    if (IsInteractive(charView)) {
        ShowHeldIconPointer(on, queue);
        return;
    }
    RuntimeObject* const box = LiveCharacterBox();
    // While the box shows this character's own conversation list, cursor 0 is asked for, so the
    // character offers no talk that is already open.
    if (box != nullptr && box->GetObjectId() == static_cast<int32_t>(charView->GetConversationListId())) {
        ShowCursorObject(on, 0, queue);
        return;
    }
    // The point is needed because a teleport target is found by the character rectangle it falls
    // in.
    const ::Point point = static_cast<PointTargetEvent&>(event).GetPoint();
    ObjectRef<KVCharView> target = FindTeleportTarget(*this, point);
    if (!target.IsNull()) {
        if (IsInteractive(target.Get())) {
            ShowHeldIconPointer(on, queue);
            return;
        }
        // A target without a usable cursor falls through to the cursor of the character's own
        // view.
        const int32_t cursorId = CursorOfRect(*target.Get());
        if (cursorId != 0 && HasSomethingToSay(*this, target.Get())) {
            ShowCursorObject(on, cursorId, queue);
            return;
        }
    }
    // A character with nothing to say gets cursor 0 even if its rectangle names one.
    const int32_t cursorId = HasSomethingToSay(*this, charView) ? CursorOfRect(*charView) : 0;
    ShowCursorObject(on, cursorId, queue);
}

void StartConversation(CharacterObject& character, EventQueue& queue)
{
    KVCharView* const charView = character.CharView();
    if (charView == nullptr) return;
    ObjectRef<KVConversationList> list = charView->FindConversationList();
    if (RuntimeObject* const box = LiveCharacterBox()) {
        // Clicking again on the character whose list is already open leaves the box as it is. A
        // box for another list is closed first, and the new one is attached after it.
        if (!list.IsNull() && box->GetDefinition() == list.Get()) return;
        CloseConversationBox(queue);
    }
    // MakeConversationBox may give null, in which case an earlier box for another list has still
    // been closed.
    if (RuntimeObject* const made = MakeConversationBox(*charView)) queue.PostAttach(made);
}

RuntimeObject* MakeConversationBox(const KVCharView& charView)
{
    ObjectRef<KVConversationList> list = charView.FindConversationList();
    const auto& make = CurrentRuntimeContext().fConversationParts.fBox;
    // The maker is a function held in the runtime context and may be unset; calling it empty would
    // throw, so it is tested together with the list.
    if (list.IsNull() || !make) return nullptr;
    return make(*list.Get(), Rect(charView.Bounds().Bounds()));
}

void ShowIdeaIcons(EventQueue& queue, const KVCharView& character)
{
    ObjectRef<KVIdeaMapList> maps = FindIdeaMapListOf(&character);
    if (maps.IsNull()) return;
    const EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    WalkStoredList(maps->Items(), [&](KVIdeaMap& map) {
        const auto iconId = static_cast<int32_t>(map.GetIdeaIconId());
        // Returning true goes on with the next map, so a disabled or missing icon is passed over
        // without ending the walk. Without an enabled table no icon is held back.
        if (table != nullptr && !table->IsEnabledInBucket(EnabledTable::kIdeaIconBucket, iconId)) return true;
        ObjectRef<KVIdeaIcon> icon = FindContent<KVIdeaIcon>(iconId);
        if (icon.IsNull()) return true;
        auto* const object = new IdeaIconObject(icon.Get());
        queue.PostAttach(object);
        // State 1 is posted after the attach of the same object, so the queue receives the two in
        // the order they depend on.
        queue.PostShowState(1, object);
        return true;
    });
}

ObjectRef<KVConversation> ConversationForIcon(const KVCharView* charView, const KVIdeaIcon* icon)
{
    if (charView == nullptr || icon == nullptr) return {};
    ObjectRef<KVIdeaMapList> maps = FindIdeaMapListOf(charView);
    if (maps.IsNull()) return {};
    ObjectRef<KVConversation> found;
    WalkStoredList(maps->Items(), [&](KVIdeaMap& map) {
        // The first map that names the icon decides, as returning false ends the walk. If its
        // conversation does not exist the result is null, and later maps are not tried.
        if (static_cast<int32_t>(map.GetIdeaIconId()) != icon->fID) return true;
        found = FindContent<KVConversation>(static_cast<int32_t>(map.GetConversationId()));
        return false;
    });
    return found;
}

bool AcceptsIcon(const RuntimeObject& character, const RuntimeObject& icon)
{
    const auto* const idea = dynamic_cast<const KVIdeaIcon*>(icon.GetDefinition());
    const auto* const charView = dynamic_cast<const KVCharView*>(character.GetDefinition());
    // A null idea must not reach CharacterHasIdea from here: HasSomethingToSay passes null there
    // on purpose, which is a different question from whether this icon is accepted.
    return idea != nullptr && CharacterHasIdea(&character, charView, idea);
}

namespace {

// Counts the conversation once more in the open game's conversation history.
void CountConversationVisit(KVConversation& conversation)
{
    // The holder, its game state and the history can each be absent; the visit is then not
    // counted, and the conversation goes on without it.
    const GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    const KVGameState* const state = holder != nullptr ? holder->Definition() : nullptr;
    ObjectRef<KVConversationHistory> history = state != nullptr ? state->GetConversationHistory() : ObjectRef<KVConversationHistory>();
    if (history.IsNull()) return;
    // A conversation already in the history is raised in place, from 2 to 3 for example, and a new
    // one is entered with 1. This keeps one entry for each conversation.
    if (ConversationVisit* const visit = history->Find(&conversation)) {
        visit->SetVisits(visit->GetVisits() + 1);
    } else {
        history->Add(ConversationVisit(conversation.fID, 1));
    }
}

}  // namespace

void GiveIdeaIcon(RuntimeObject& character, RuntimeObject& icon, EventQueue& queue)
{
    const auto* const charView = dynamic_cast<const KVCharView*>(character.GetDefinition());
    ObjectRef<KVConversation> conversation =
        ConversationForIcon(charView, dynamic_cast<const KVIdeaIcon*>(icon.GetDefinition()));
    // When the character has no conversation for the idea, the icon's OnHeldDrop handles the drop
    // and nothing is counted.
    if (conversation.IsNull()) {
        if (auto* const returned = dynamic_cast<IconObject*>(&icon)) returned->OnHeldDrop(1, queue);
        return;
    }
    // The visit is counted before the topic is made, so it stands even when no maker is set or the
    // maker gives null.
    CountConversationVisit(*conversation.Get());
    const auto& make = CurrentRuntimeContext().fConversationParts.fTopicItem;
    if (!make) return;
    if (RuntimeObject* const topic = make(*conversation.Get(), 0)) queue.PostAttach(topic);
}

ObjectRef<KVCharView> FindTeleportTarget(CharacterObject& character, const ::Point& point)
{
    ObjectRef<KVAction> action = FindCalloutAction(character, kCharacterClickCode, "CharTeleport");
    if (action.IsNull()) return {};
    // Argument 5 is the view id: CharTeleport takes horizontal, vertical, node, location, view
    // point and view as arguments 0 to 5. Changing that order would break this lookup.
    ObjectRef<KVCharView> target = FindCharacterViewAt(point, action->GetArgument(5).GetData());
    // A target with nothing to say is dropped here, so ChoosePointer goes back to the character's
    // own view.
    if (target.IsNull() || !HasSomethingToSay(character, target.Get())) return {};
    return target;
}

ObjectRef<KVCharView> FindCharacterViewAt(const ::Point& point, int32_t viewId)
{
    ObjectRef<KVView> view = FindContent<KVView>(viewId);
    RuntimeObjectTable* const table = CharacterObjects();
    if (view.IsNull() || table == nullptr) return {};
    // An id of 0 means that no live character contains the point, and the search stops before the
    // target view is read.
    uint32_t characterId = 0;
    // The search has two steps: the first live character whose rectangle contains the point gives
    // the character id, and the target view is then searched for that same character.
    for (RuntimeObject* const object : table->Snapshot(kCharacterKind)) {
        const auto* const charView = dynamic_cast<const KVCharView*>(object->GetDefinition());
        if (charView == nullptr) continue;
        IdRect area;
        area.Assign(charView->Bounds());
        if (!Rect(area.Bounds()).Contains(point)) continue;
        characterId = charView->GetCharacterId();
        break;
    }
    if (characterId == 0) return {};
    ObjectRef<KVCharViewList> list = view->GetCharViewList();
    if (list.IsNull()) return {};
    ObjectRef<KVCharView> found;
    WalkStoredList(list->Items(), [&](KVCharView& member) {
        // A disabled entry is passed over, so a later enabled entry of the same character can
        // still be found; the first enabled one ends the walk.
        if (member.GetCharacterId() != characterId || !IsObjectEnabled(&member)) return true;
        found = ObjectRef<KVCharView>(&member);
        return false;
    });
    return found;
}

void CharTeleport(const EventParamRef& horizontal, const EventParamRef& vertical, int32_t nodeId,
                  int32_t locationId, int32_t viewPointId, int32_t viewId, EventQueue& queue, KVAction* action)
{
    // The coordinates may come from the event that fired the trigger, so without an action and its
    // trigger the point cannot be worked out.
    const KVTrigger* const trigger = action != nullptr ? action->GetTrigger() : nullptr;
    RuntimeObjectTable* const table = CharacterObjects();
    if (trigger == nullptr || table == nullptr) return;
    const ::Point point(GetTriggerEventValue(horizontal, trigger), GetTriggerEventValue(vertical, trigger));
    ObjectRef<KVCharView> charView = FindCharacterViewAt(point, viewId);
    if (charView.IsNull()) return;
    ObjectRef<KVNode> node = FindContent<KVNode>(nodeId);
    ObjectRef<KVLocaton> location = FindContent<KVLocaton>(locationId);
    ObjectRef<KVViewPoint> viewPoint = FindContent<KVViewPoint>(viewPointId);
    ObjectRef<KVView> view = FindContent<KVView>(viewId);
    // All four targets have to exist before anything is posted; otherwise the old view could be
    // detached with nothing to take its place.
    if (node.IsNull() || location.IsNull() || viewPoint.IsNull() || view.IsNull()) return;
    RuntimeObject* const liveNode = table->FirstOfKind(kNodeKind);
    // The teleport works only inside the node that is live now; a different or missing live node
    // leaves everything as it is.
    if (liveNode == nullptr || liveNode->GetDefinition() != node.Get()) return;
    RuntimeObject* const liveLocation = table->FirstOfKind(kLocationKind);
    RuntimeObject* const liveViewPoint = table->FirstOfKind(kViewPointKind);
    RuntimeObject* const liveView = table->FirstOfKind(kViewKind);
    // A level with nothing live counts as changed, so it gets a new object; the null tests below
    // then keep a missing one from being detached.
    const auto changes = [](const RuntimeObject* live, const CNeoPersist* target) {
        return live == nullptr || live->GetDefinition() != target;
    };
    const bool newLocation = changes(liveLocation, location.Get());
    const bool newViewPoint = changes(liveViewPoint, viewPoint.Get());
    const bool newView = changes(liveView, view.Get());
    // Detaching runs from the inside out: view, view point, location. Attaching below runs the
    // other way, so the outer object is queued before what it contains. If only the view differs,
    // one detach and one attach are posted and the location and view point stay live.
    if (newView && liveView != nullptr) queue.PostDetach(liveView);
    if (newViewPoint && liveViewPoint != nullptr) queue.PostDetach(liveViewPoint);
    if (newLocation && liveLocation != nullptr) queue.PostDetach(liveLocation);
    if (newLocation) queue.PostAttach(new LocationObject(location.Get()));
    if (newViewPoint) queue.PostAttach(new Kind3Object(viewPoint.Get()));
    if (newView) {
        auto* const made = new Kind4Object(view.Get(), nullptr, Rect(), ::Point());
        // The character view found at the point is set before the object goes to the queue, so the
        // new view already has it when it is attached.
        made->SetSelectedCharView(charView->fID);
        queue.PostAttach(made);
    }
}
