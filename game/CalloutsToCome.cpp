// Callout adapters whose features are not built yet: each does nothing, so
// content that names them runs without effect. A family's adapters leave this
// file as they are written in their own.

#include "game/Callouts.h"

namespace callouts {

void EnableAllNotes(KVAction*, EventQueue*) {}
void EnablePDANote(KVAction*, EventQueue*) {}
void INGClear(KVAction*, EventQueue*) {}
void INGDestroy(KVAction*, EventQueue*) {}
void INGDisplayCook(KVAction*, EventQueue*) {}
void INGInit(KVAction*, EventQueue*) {}
void INGKeyPressed(KVAction*, EventQueue*) {}
void INGSearch(KVAction*, EventQueue*) {}
void MediaDestroy(KVAction*, EventQueue*) {}
void MediaInit(KVAction*, EventQueue*) {}
void MediaSearch(KVAction*, EventQueue*) {}
void NoteFlipDay(KVAction*, EventQueue*) {}
void NotePadInit(KVAction*, EventQueue*) {}

}  // namespace callouts
