// The conversation box (kind 7) and the operations that place, count, find
// and close it.
#include "runtime/ConversationBox.h"

#include <vector>

#include "content/EnabledQuery.h"
#include "content/GameDatabase.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVSavedStateRecords.h"
#include "core/LayoutConstants.h"
#include "media/DisplayElement.h"
#include "runtime/CaptionText.h"
#include "runtime/CarriedItem.h"
#include "runtime/CursorObject.h"
#include "runtime/DialogGraphics.h"
#include "runtime/GadgetServices.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/TopicItem.h"
#include "runtime/Triggers.h"
#include "screens/BoxAreaTests.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace {

// The box's top on the screen and the picture whose width is the box's.
constexpr int32_t kConversationBoxTop = 285;
constexpr int32_t kBoxFrameGraphic = 3;

// The list is returned by value, so callers can loop over it without holding on to the table.
std::vector<RuntimeObject*> LiveOfKind(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->Snapshot(kind) : std::vector<RuntimeObject*>{};
}

RuntimeObject* FirstLiveOfKind(int32_t kind)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    return table != nullptr ? table->FirstOfKind(kind) : nullptr;
}

// The object an item being carried was picked up from; null when nothing is
// carried.
RuntimeObject* CarriedSource()
{
    // The cast passes null through, so a missing table and an empty hand give the same null.
    auto* const carried = dynamic_cast<CarriedItem*>(FirstLiveOfKind(kCarriedItemKind));
    return carried != nullptr ? carried->SourceObject() : nullptr;
}

// The game state's conversation history; null without a game state.
ObjectRef<KVConversationHistory> ConversationHistory()
{
    const GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    KVGameState* const state = holder != nullptr ? holder->Definition() : nullptr;
    return state != nullptr ? state->GetConversationHistory() : ObjectRef<KVConversationHistory>();
}

}  // namespace

// The list becomes the definition, and FindCharacterOfBox later matches the box's object id with
// the list id of a character's view. The anchor is used only here, to place the box.
ConversationBox::ConversationBox(KVConversationList* list, const Rect& anchor)
{
    SetDefinition(list, 0);
    PlaceConversationBox(*this, anchor);
}

KVConversationList* ConversationBox::Conversations() const
{
    return dynamic_cast<KVConversationList*>(GetDefinition());
}

void ConversationBox::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeContext& context = CurrentRuntimeContext();
    // Cancelled before the activation triggers fire, so a caption those triggers start is not the
    // one cancelled.
    if (context.fCaptionText != nullptr) context.fCaptionText->Cancel(&queue);
    TriggeredObject::OnActivate(event, queue);
    KVConversationList* const list = Conversations();
    const auto& makeTopic = context.fConversationParts.fTopicItem;
    if (list != nullptr && makeTopic) {
        WalkStoredList(list->Items(), [&makeTopic, &queue](KVConversation& conversation) {
            // Returning true skips a disabled conversation and goes on with the next.
            if (!IsObjectEnabled(&conversation)) return true;
            if (RuntimeObject* const topic = makeTopic(conversation, 1)) queue.PostAttach(topic);
            return true;
        });
    }
    // Asked for after the topics are attached, because OnCommand passes the state on to the topics
    // that are live when it runs.
    queue.PostShowState(1, this);
}

void ConversationBox::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    // Takes every live topic item, whichever conversation it stands for.
    for (RuntimeObject* const topic : LiveOfKind(kTopicItemKind)) queue.PostDetach(topic);
}

void ConversationBox::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    const auto* const click = dynamic_cast<const PointerEvent*>(&event);
    // A click elsewhere in the box, or an event without a point, does nothing here.
    if (click != nullptr && InBoxClose(fPosition, click->GetPoint())) CloseConversationBox(queue);
}

void ConversationBox::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    // While an item is carried the roll is dropped, so the base class does not react to it.
    if (FirstLiveOfKind(kCarriedItemKind) == nullptr) TriggeredObject::OnRoll(event, queue);
}

void ConversationBox::OnPointTarget(ScreenEvent&, EventQueue& queue) { ShowCursorObject(1, 0, queue); }

// Shows (nonzero) or hides (0) the box together with what stands around it. Topics follow the same
// code; idea icons are made through the gadget services on showing and detached on hiding.
void ConversationBox::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    const int32_t code = event.Code();
    for (RuntimeObject* const topic : LiveOfKind(kTopicItemKind)) queue.PostShowState(code, topic);
    if (code != 0) {
        // Without a live character for this list no idea icons are made, but the box still shows.
        if (RuntimeObject* const character = FindCharacterOfBox(*this)) {
            CurrentGadgetServices().ShowIdeaIcons(queue, *character);
        }
    } else {
        RuntimeObject* const source = CarriedSource();
        for (RuntimeObject* const icon : LiveOfKind(kIdeaIconKind)) {
            // The icon being carried stays live, since the carried item still refers to it as its
            // source.
            if (icon == source) continue;
            // Only an icon that is showing needs the hide, which is posted ahead of its detach.
            if (icon->GetState() != 0) queue.PostShowState(0, icon);
            queue.PostDetach(icon);
        }
    }
    const RuntimeContext& context = CurrentRuntimeContext();
    // Has the pointer judged anew where it stands once the box is up, without waiting for the
    // mouse to move.
    if (code != 0) queue.PostPointerUpdate(1, context.PointerPosition(), nullptr);
    // Called directly, whereas the topics and icons get their changes through the queue.
    if (context.fScreenManager != nullptr) context.fScreenManager->ShowConversationBox(*this, code);
}

// The leading :: picks the free function; without it the method would call itself without end. The
// same holds for the next two.
TextListBox* ConversationBox::NewTopicsList() { return ::NewTopicsList(); }

TextListBox* ConversationBox::RaisedTopicsList() { return ::RaisedTopicsList(); }

DisplayElement* ConversationBox::DialogGraphic(int32_t number) { return ::DialogGraphic(number); }

bool ConversationBox::HasListedTopic()
{
    for (RuntimeObject* const topic : LiveOfKind(kTopicItemKind)) {
        const auto* const item = dynamic_cast<const TopicItem*>(topic);
        if (item != nullptr && item->IsListed()) return true;
    }
    return false;
}

int32_t ConversationBox::CountNewTopics() { return ::CountNewTopics(*this); }

// Centres the box on the anchor, then keeps it within the layout inset. An anchor from 300 to 400
// and a width of 200 give 300 + (100 - 200) / 2 = 250. If the inset's right edge were 600, an
// anchor from 560 to 600 would give 480, and as 480 + 200 passes 600 the box would move to 400.
int32_t ConversationBoxLeft(const Rect& anchor, int32_t width)
{
    int32_t left = anchor.left + (anchor.right - anchor.left - width) / 2;
    if (left + width > kLayoutInset.right) left = kLayoutInset.right - width;
    // Tested last, so a box wider than the inset lines up with its left edge and runs over on the
    // right.
    if (left < kLayoutInset.left) left = kLayoutInset.left;
    return left;
}

// Only the left edge follows the anchor; the top is fixed. Without the frame picture the width is
// unknown and the box keeps the position it has.
void PlaceConversationBox(ConversationBox& box, const Rect& anchor)
{
    DisplayElement* const frame = DialogGraphic(kBoxFrameGraphic);
    if (frame == nullptr) return;
    const auto width = static_cast<int32_t>(frame->GetBounds().Width());
    box.SetPosition(Point(ConversationBoxLeft(anchor, width), kConversationBoxTop));
}

void CloseConversationBox(EventQueue& queue)
{
    RuntimeObject* const box = FirstLiveOfKind(kConversationBoxKind);
    if (box == nullptr) return;
    // The hide goes ahead of the detach so that the box's OnCommand can still take down topics and
    // icons; a box not showing needs only the detach.
    if (box->GetState() != 0) queue.PostShowState(0, box);
    queue.PostDetach(box);
}

// A topic is new when its conversation is enabled and not in the history. Of five live topics, one
// disabled and two others already in the history, 2 are counted.
int32_t CountNewTopics(ConversationBox&)
{
    ObjectRef<KVConversationHistory> history = ConversationHistory();
    int32_t count = 0;
    for (RuntimeObject* const topic : LiveOfKind(kTopicItemKind)) {
        CNeoPersist* const conversation = topic->GetDefinition();
        if (conversation == nullptr || !IsObjectEnabled(conversation)) continue;
        // Without a game state there is no history, and every enabled topic counts as new.
        if (!history.IsNull() && history->Contains(conversation)) continue;
        ++count;
    }
    return count;
}

// The link is the conversation list id, not an id of the character; if two live characters share a
// list, the first in the snapshot is returned.
RuntimeObject* FindCharacterOfBox(RuntimeObject& box)
{
    const int32_t listId = box.GetObjectId();
    for (RuntimeObject* const character : LiveOfKind(kCharacterKind)) {
        const auto* const view = dynamic_cast<const KVCharView*>(character->GetDefinition());
        if (view != nullptr && static_cast<int32_t>(view->GetConversationListId()) == listId) return character;
    }
    return nullptr;
}

bool HasEnabledConversation(KVCharView* view)
{
    if (view == nullptr) return false;
    ObjectRef<KVConversationList> list = FindContent<KVConversationList>(view->GetConversationListId());
    if (list.IsNull()) return false;
    EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    bool found = false;
    WalkStoredList(list->Items(), [table, &found](KVConversation& conversation) {
        // Without an enabled table any conversation counts as enabled, so only an empty list gives
        // false. The walk ends at the first hit.
        found = table == nullptr || table->IsEnabledInBucket(EnabledTable::kConversationBucket, conversation.fID);
        return !found;
    });
    return found;
}

// Here the id is the character's object id, with 0 meaning close. An id that no live character has
// changes nothing, and a box already open stays open.
void DisplayDialogBox(int32_t objectId, EventQueue& queue)
{
    if (objectId == 0) {
        CloseConversationBox(queue);
        return;
    }
    for (RuntimeObject* const character : LiveOfKind(kCharacterKind)) {
        if (character->GetObjectId() == objectId) {
            CurrentGadgetServices().StartConversation(*character, queue);
            return;
        }
    }
}
