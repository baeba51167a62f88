// The interface item and text callouts: the layout exceptions, the screen
// tint, the layout shown as a view, item texts and places, the scrolling text, the dialog box
// and taking every icon off the screen, the e-mail in-box and the main scrolling list.

#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "media/TextListBox.h"
#include "runtime/CalloutServices.h"
#include "runtime/ChapterCallouts.h"
#include "runtime/ConversationBox.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/ScreenTint.h"
#include "runtime/SmallCalloutBodies.h"

namespace callouts {

// Translates the script's interface callouts into calls on the layouts, item texts, scrolling
// text, dialog box, in-box and main list. Most functions only unpack arguments by position and
// forward them, with the queue and, where the body takes it, the action. SetIFLAsView searches for
// its target among the runtime's layout objects, and DisplayInBox goes through a service function
// that may not be installed. No state is kept here; whatever lasts from one call to the next is
// held by the code being called.
void AddIFLExcept(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    AddItemListException(DatumArgument(*action, 0));
}

void ClearIFLExcept(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    ClearItemListExceptions();
}

void SetLBoxTint(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    TintFromComponents(DatumArgument(*action, 0), DatumArgument(*action, 1), DatumArgument(*action, 2));
}

// Needs nothing from the action, so unlike its neighbours it clears the tint even when the action
// is null.
void ClearLBoxTint(KVAction*, EventQueue*) { ClearScreenTint(); }

void SetIFLAsView(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    const int32_t layoutId = DatumArgument(*action, 0);
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // Without an object table there is no layout to look for, and the call ends without effect.
    if (table == nullptr) return;
    // The number is compared with that of each object's definition, so a layout can be found only
    // while it has a runtime object. A number that matches none changes nothing.
    for (RuntimeObject* const object : table->Snapshot(kInterfaceLayoutKind)) {
        const CNeoPersist* const definition = object->GetDefinition();
        if (definition == nullptr) return;
        if (definition->fID != layoutId) continue;
        // The table hands out the base type; the cast confirms that the object really is a layout
        // before it is switched.
        if (auto* const layout = dynamic_cast<InterfaceLayoutObject*>(object)) SetLayoutAsView(*layout, 1);
        // The first match ends the search, whether or not the cast succeeded. With definitions 4,
        // 9 and 9 and a layoutId of 9, the second object is used and the third is not looked at.
        return;
    }
}

void SetIItemText(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // Arguments 0, 1 and 4 are read as numbers, and 2, 3, 5 and 6 as characters. The places are
    // the contract with the script, so inserting one would shift the meaning of those after it.
    SetItemTextBody(DatumArgument(*action, 0), DatumArgument(*action, 1), CharacterArgument(*action, 2),
                    CharacterArgument(*action, 3), DatumArgument(*action, 4), CharacterArgument(*action, 5),
                    CharacterArgument(*action, 6), *queue, action);
}

void ScrollTextInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::ScrollTextInit(DatumArgument(*action, 0), *queue);
}

void ScrollTextList(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ScrollTextListBody(DatumArgument(*action, 0), DatumArgument(*action, 1), CharacterArgument(*action, 2),
                       CharacterArgument(*action, 3), DatumArgument(*action, 4), *queue, action);
}

void ScrollTextKill(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::ScrollTextKill(*queue);
}

void DisplayDBox(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    DisplayDialogBox(DatumArgument(*action, 0), *queue);
}

void RelocateIFace(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // Arguments 0 to 3 are read as in RelocateIFacID. The difference is argument 4, which is an
    // event parameter here and a plain number there.
    RelocateItemFromEvent(DatumArgument(*action, 0), DatumArgument(*action, 1), DatumArgument(*action, 2),
                          DatumArgument(*action, 3), EventParamArgument(*action, 4), *queue, action);
}

void RelocateIFacID(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    RelocateItemById(DatumArgument(*action, 0), DatumArgument(*action, 1), DatumArgument(*action, 2),
                     DatumArgument(*action, 3), DatumArgument(*action, 4), *queue, action);
}

void NukeAllIcons(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    ::NukeAllIcons(*queue);
}

void DisplayInBox(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // Argument 0 is a variable and not a number, so the in-box opens at whatever value the script
    // has stored there by the time the callout runs.
    const ObjectRef<KVVariable> mail = VariableArgument(*action, 0);
    if (mail.IsNull()) return;
    // The variable is only read: it keeps its value and stays unmarked.
    if (const auto& show = CurrentCalloutServices().fShowEmailHeadersAt) show(mail->GetInteger(), *queue);
}

void MainScroll(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    TextListBox::ScrollCommand(DatumArgument(*action, 0));
}

}  // namespace callouts
