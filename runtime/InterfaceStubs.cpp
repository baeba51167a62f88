// Stand-ins for the text entry operations not built yet.
#include "runtime/InterfaceStubs.h"

void SetFocusedItem(int32_t) {}
void OpenSBaseEntry() {}
void SBaseEntryKeyPress(const EventParamRef&, KVAction*, EventQueue&) {}
