// The callouts of the handset and terminal screens: the phone, the login and
// password-book forms, the SBase entry, the media search keys, the journal,
// the keyboard focus and the PDA address cards.

#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/AddressPages.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/JournalPages.h"
#include "runtime/PhoneLogic.h"
#include "runtime/TextEntry.h"
#include "runtime/Triggers.h"

namespace callouts {

namespace {

// The action lists PDAEscape runs, (trigger, list), by the variable's value.
constexpr int32_t kPdaEscapeSetTrigger = 75533;
constexpr int32_t kPdaEscapeSetList = 75532;
constexpr int32_t kPdaEscapeClearTrigger = 75530;
constexpr int32_t kPdaEscapeClearList = 75524;

}  // namespace

// --- The phone: the number being dialled is the display-text variable.

void PhoneInit(KVAction* action, EventQueue* queue) {
    // The action is tested but the queue is not: it is dereferenced further down, so these
    // callouts must be given a real one. The same holds for the others that use it.
    if (action == nullptr) return;
    const ObjectRef<KVVariable> display = VariableArgument(*action, 0);
    if (display.IsNull()) return;
    // The number is reached only inside EditTextOf, which passes the variable's text to the lambda
    // by reference. PhoneOpen can thus change the text in place, with no separate store afterwards
    // as the integer arguments of PhoneSend need.
    EditTextOf(*display.Get(), [&](SafeString& number) { PhoneOpen(number, *queue); });
}

void PhoneMenuInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> display = VariableArgument(*action, 0);
    if (display.IsNull()) return;
    EditTextOf(*display.Get(), [&](SafeString& number) { PhoneOpenBook(number, *queue); });
}

void PhoneFlipName(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // Any nonzero argument means backwards: 0 goes in as false, while 1 and -1 both go in as true.
    const bool backwards = DatumArgument(*action, 0) != 0;
    const ObjectRef<KVVariable> display = VariableArgument(*action, 1);
    if (display.IsNull()) return;
    EditTextOf(*display.Get(), [&](SafeString& number) { PhoneFlipBook(backwards, number, *queue); });
}

void PhoneButton(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> button = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> display = VariableArgument(*action, 1);
    const int32_t itemId = DatumArgument(*action, 2);
    // The item id in argument 2 has no such test and goes on to PhonePressButton as it is; only a
    // missing button or display variable stops the key press.
    if (button.IsNull() || display.IsNull()) return;
    // The cast to an unsigned byte keeps the key code within 0 to 255. A character of 0xE9 held in
    // a signed char would otherwise widen to -23 instead of 233.
    const int32_t key = static_cast<uint8_t>(button->GetCharacter());
    EditTextOf(*display.Get(), [&](SafeString& number) { PhonePressButton(key, number, itemId, *queue); });
}

void PhoneClear(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> display = VariableArgument(*action, 0);
    if (display.IsNull()) return;
    EditTextOf(*display.Get(), [&](SafeString& number) { PhoneClearNumber(number, *queue); });
}

void PhoneSend(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> display = VariableArgument(*action, 0);
    const ObjectRef<KVVariable> list = VariableArgument(*action, 1);
    const ObjectRef<KVVariable> trigger = VariableArgument(*action, 2);
    // All three variables are required before anything is dialled, since the list and trigger ids
    // are both read before the call and stored after it.
    if (display.IsNull() || list.IsNull() || trigger.IsNull()) return;
    // PhoneDial works on local copies of the two ids. They are written back only once the edit of
    // the number is over, so the variables keep their old values while the dialling runs.
    int32_t listId = list->GetInteger();
    int32_t triggerId = trigger->GetInteger();
    EditTextOf(*display.Get(), [&](SafeString& number) { PhoneDial(number, listId, triggerId, *queue); });
    // The store goes through the IfChanged form, here and for the trigger, so that an id PhoneDial
    // left alone does not count as a new value.
    StoreIntegerIfChanged(*list.Get(), listId);
    StoreIntegerIfChanged(*trigger.Get(), triggerId);
}

void PhoneKeyPress(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    PhoneKey(EventParamArgument(*action, 0), *action, *queue);
}

// The queue has no name here because releasing the font needs none; it stays in the signature to
// match the other callouts.
void PhoneDestroy(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    PhoneReleaseFont();
}

// --- The login screen's forms.

void LoginInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    InitTextEntryScreen(CharacterArgument(*action, 0), *queue);
}

void LoginKeyPress(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // The action goes along as the last argument, after the form's number and the event parameter.
    // LoginClick passes only the number and the queue.
    TextEntryKey(DatumArgument(*action, 0), EventParamArgument(*action, 1), *queue, action);
}

void LoginClick(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TextEntryClick(DatumArgument(*action, 0), *queue);
}

void PswdConnect(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> result = VariableArgument(*action, 0);
    // There is no IsNull test here, unlike in the phone callouts: the login is checked even when
    // the action names no result variable, and CheckLogin receives whatever Get returns for an
    // empty reference.
    CheckLogin(result.Get(), *queue);
}

void PwbkOK(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> result = VariableArgument(*action, 0);
    // As in PswdConnect, the check runs whether or not there is a result variable.
    CheckPasswordBook(result.Get(), *queue);
}

// The forms open through LoginInit; these two names run without effect.
void PswdInit(KVAction*, EventQueue*) {}
void PwbkInit(KVAction*, EventQueue*) {}

// --- SBase entry, media search keys, keyboard focus.

void SBaseInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    SBaseInitBody(*queue, action);
}

void SBaseKeyPress(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    SBaseKeyPressBody(EventParamArgument(*action, 0), *queue, action);
}

void MSKeyPressed(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    MSKeyPressedBody(EventParamArgument(*action, 0), *queue, action);
}

void SetIItemFocus(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    SetItemFocusBody(DatumArgument(*action, 0), *queue, action);
}

// --- The journal.

void JournalInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> atStart = VariableArgument(*action, 0);
    if (atStart.IsNull()) return;
    // The variable is only read: the flag goes in by value and nothing is stored back, whereas
    // JournalFlip writes its two flags after the call.
    OpenJournal(atStart->GetBoolean(), *queue);
}

void JournalFlip(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const int32_t direction = DatumArgument(*action, 0);
    const ObjectRef<KVVariable> first = VariableArgument(*action, 1);
    const ObjectRef<KVVariable> last = VariableArgument(*action, 2);
    // Both end flags must exist before a page is turned; otherwise the journal could move while
    // one of them still described the previous page.
    if (first.IsNull() || last.IsNull()) return;
    int32_t atFirst = first->GetBoolean();
    int32_t atLast = last->GetBoolean();
    // The flags travel as integers in locals, start from the variables' present values and are
    // stored after the flip, so the variables change only once the new page is settled.
    FlipJournal(direction, atFirst, atLast, *queue);
    StoreBooleanIfChanged(*first.Get(), atFirst);
    StoreBooleanIfChanged(*last.Get(), atLast);
}

// The entries stay until the next opening rebuilds them; the font goes.
void JournalDestroy(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    ReleaseJournalFont();
}

// --- The PDA address cards.

void PDAInitAddr(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    InitAddressPages(*queue);
}

void PDAFlipAddr(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    FlipAddressPages(DatumArgument(*action, 0), *queue);
}

void PDAEscape(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    const ObjectRef<KVVariable> flag = VariableArgument(*action, 0);
    if (flag.IsNull()) return;
    // Only a value of exactly 1 picks the first pair; anything else runs the second. Each trigger
    // must stay with its own list, so change the constants in pairs.
    if (flag->GetBoolean() == 1) {
        RunActionList(kPdaEscapeSetTrigger, kPdaEscapeSetList, *queue);
    } else {
        RunActionList(kPdaEscapeClearTrigger, kPdaEscapeClearList, *queue);
    }
}

}  // namespace callouts
