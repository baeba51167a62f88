// The callouts of the organiser's address book and mail screens and of the
// data terminal's page: adapters over the address view, the mail header
// list and the terminal page.

#include "content/KVGameState.h"
#include "gadgets/AddressView.h"
#include "gadgets/EmailHeaders.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "game/DataTerminalPage.h"
#include "platform/DatabaseHelpers.h"
#include "runtime/EmotionIconObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RuntimeContext.h"

namespace callouts {

// --- The address book.

void DisplayAddrs(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    AddressView::Display(CharacterArgument(*action, 0), *queue);
}

void ScrollAddrs(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    AddressView::Scroll(CharacterArgument(*action, 0), DatumArgument(*action, 1), *queue);
}

void AddrSelected(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // Only the number goes along, without a wanted state, so the same callout serves for marking
    // and for unmarking.
    AddressView::ToggleMark(DatumArgument(*action, 0), *queue);
}

void CreateAddrList(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    AddressView::CollectMarked(CharacterArgument(*action, 0), *queue);
}

void AddrSelPDA(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    AddressView::SelectForPda(DatumArgument(*action, 0), *queue);
}

// The book is built by the mail opening; this name runs without effect.
void InitAddrList(KVAction*, EventQueue*) {}

// --- The mail.

void EmailInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // Unlike the other address calls here, this one also receives the action that started it.
    AddressView::InitForMail(CharacterArgument(*action, 0), *queue, action);
}

void EmailSend(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    // No argument is read: what is forwarded and to whom must already be known to AddressView, so
    // the choices have to be made before this callout runs.
    AddressView::ForwardToRecipients(*queue);
}

void SendEmail(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    // Without a game state there is nowhere to record the mail, and the call does nothing.
    if (GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder) {
        // The number is only added to the pending mail. Delivery is asked for separately, by
        // EmailFlushMess, which passes no number.
        holder->AddEmailPending(DatumArgument(*action, 0));
    }
}

void EmailDelete(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    // The mail is named through a variable, so the value it holds at the moment of the call
    // decides which one is deleted.
    const ObjectRef<KVVariable> mail = VariableArgument(*action, 0);
    GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder;
    // Both are needed: the variable says which mail, and the holder gives the definition that
    // DeleteEmail works on. If either is missing, nothing is deleted.
    if (mail.IsNull() || holder == nullptr) return;
    DeleteEmail(mail->GetInteger(), holder->Definition());
}

void GetCurrEmail(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    // The output comes second: argument 0 is the row and argument 1 the variable that receives the
    // mail's number. With no variable, the row is not even looked up.
    const ObjectRef<KVVariable> result = VariableArgument(*action, 1);
    if (result.IsNull()) return;
    // Turns a place in the header list into a mail's number: if row 2 shows mail 41, the variable
    // is given 41.
    StoreIntegerIfChanged(*result.Get(), EmailHeaders::IdAtRow(DatumArgument(*action, 0)));
}

void MarkEmailRead(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    // Takes a row, as GetCurrEmail does, and not the number which that callout returns. The row
    // means the same mail only as long as the header list has not changed in between.
    EmailHeaders::MarkReadAtRow(DatumArgument(*action, 0));
}

void PreloadEmIcon(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    PreloadEmotionIcon(DatumArgument(*action, 0), *queue);
}

void EmailFlushMess(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    // Reads no argument; the action is only tested for being there.
    DeliverPendingMail();
}

// --- The data terminal.

void ForwardObject(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    DataTerminalKey(CharacterArgument(*action, 0), *queue, action);
}

}  // namespace callouts
