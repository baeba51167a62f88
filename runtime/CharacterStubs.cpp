// Stand-ins for the conversation box's free operations that the character
// calls, until the box's own file provides them.
#include "runtime/CharacterStubs.h"

#include "content/EnabledQuery.h"
#include "content/GameDatabase.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObject.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/Triggers.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"

// Closes the live box and ties boxes to characters by id: a box belongs to the character whose
// view names a conversation list with the box's object id. Each function looks up what it needs in
// the current runtime context when called and keeps nothing between calls. Closing only posts to
// the event queue, the hide ahead of the detach, and posts nothing when no box lives.
void CloseConversationBox(EventQueue& queue)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const box = table != nullptr ? table->FirstOfKind7() : nullptr;
    if (box == nullptr) return;
    if (box->GetState() != 0) queue.PostShowState(0, box);
    queue.PostDetach(box);
}

RuntimeObject* FindCharacterOfBox(RuntimeObject& box)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return nullptr;
    for (RuntimeObject* const object : table->Snapshot(kCharacterKind)) {
        const auto* const charView = dynamic_cast<const KVCharView*>(object->GetDefinition());
        if (charView != nullptr && static_cast<int32_t>(charView->GetConversationListId()) == box.GetObjectId()) {
            return object;
        }
    }
    return nullptr;
}

bool HasEnabledConversation(KVCharView* view)
{
    if (view == nullptr) return false;
    ObjectRef<KVConversationList> list = view->FindConversationList();
    if (list.IsNull()) return false;
    const EnabledTable* const table = CurrentRuntimeContext().fEnabledTable;
    bool found = false;
    WalkStoredList(list->Items(), [&](KVConversation& conversation) {
        // Without an enabled table the first conversation is enough; an empty list leaves the
        // answer false. Returning false ends the walk at the first hit.
        found = table == nullptr || table->IsEnabledInBucket(EnabledTable::kConversationBucket, conversation.fID);
        return !found;
    });
    return found;
}
