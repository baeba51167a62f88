// Stand-ins for the interface item and text entry operations not built yet.
#include "runtime/InterfaceStubs.h"

void SetFocusedItem(int32_t) {}
void OpenSBaseEntry() {}
void SBaseEntryKeyPress(const EventParamRef&, KVAction*, EventQueue&) {}
void RelocateInterfaceItem(EventQueue&, int32_t, const Rect&) {}
void ShowAssetInNamedObject(int32_t, int32_t, EventQueue&, const Color&, const Font&, int32_t, int32_t, int32_t) {}
void ShowAssetTextInItemArea(int32_t, int32_t, EventQueue&, const Color&, const Font&) {}
