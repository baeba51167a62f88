// The callouts of the save and load screen: its set-up, keys, slot choice and
// commit.

#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "game/SaveLoadScreen.h"

namespace callouts {

void SaveLoadInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TheSaveLoadScreen().Init(*queue);
}

void SaveKeyPress(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TheSaveLoadScreen().KeyPress(EventParamArgument(*action, 1), action, *queue);
}

void SaveSlotSelect(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TheSaveLoadScreen().SelectSlot(DatumArgument(*action, 0), *queue);
}

void SaveLoadComit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    TheSaveLoadScreen().Commit(DatumArgument(*action, 0) != 0, *queue);
}

}  // namespace callouts
