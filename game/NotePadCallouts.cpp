// The notepad's callouts: open it, turn its pages, collect one note or all.

#include "gadgets/NotePad.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"

namespace callouts {

void NotePadInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr || queue == nullptr) return;
    NotePad::Init(*queue);
}

void NoteFlipDay(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    NotePad::FlipDay(DatumArgument(*action, 0));
}

void EnablePDANote(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    NotePad::EnableNote(DatumArgument(*action, 0));
}

void EnableAllNotes(KVAction* action, EventQueue*) {
    if (action == nullptr) return;
    NotePad::EnableAllNotes();
}

}  // namespace callouts
