// The callouts of the two search terminals: the ING person search and the
// media search. The media screen's keys arrive through MSKeyPressed, whose
// body reaches MediaSearchScreen::KeyPress through the callout services.

#include "gadgets/MediaSearchScreen.h"
#include "gadgets/TextEntryForm.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"

namespace callouts {

// --- The ING terminal.

void INGInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TextEntryForm::Init(*queue);
}

void INGKeyPressed(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TextEntryForm::KeyPress(EventParamArgument(*action, 0), action, *queue);
}

void INGSearch(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> modeVariable = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> letterVariable = VariableArgument(*action, 1);
    if (modeVariable.IsNull() || letterVariable.IsNull()) return;
    char mode = static_cast<char>(modeVariable->GetCharacter());
    char letter = static_cast<char>(letterVariable->GetCharacter());
    TextEntryForm::Search(mode, letter, *queue);
    StoreCharacterIfChanged(*modeVariable.Get(), mode);
    StoreCharacterIfChanged(*letterVariable.Get(), letter);
}

void INGClear(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TextEntryForm::Reset(*queue);
}

void INGDestroy(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    TextEntryForm::Release();
}

void INGDisplayCook(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TextEntryForm::DisplayCook(*queue);
}

// --- The media search.

void MediaInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    MediaSearchScreen::Init(*queue);
}

void MediaSearch(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    MediaSearchScreen::Search(*queue);
}

void MediaDestroy(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    MediaSearchScreen::Release();
}

}  // namespace callouts
