// Callout adapters whose features are not built yet: each does nothing, so
// content that names them runs without effect. A family's adapters leave this
// file as they are written in their own.

#include "game/Callouts.h"

namespace callouts {

void AddrSelPDA(KVAction*, EventQueue*) {}
void AddrSelected(KVAction*, EventQueue*) {}
void CreateAddrList(KVAction*, EventQueue*) {}
void DisplayAddrs(KVAction*, EventQueue*) {}
void EmailDelete(KVAction*, EventQueue*) {}
void EmailFlushMess(KVAction*, EventQueue*) {}
void EmailInit(KVAction*, EventQueue*) {}
void EmailSend(KVAction*, EventQueue*) {}
void ForwardObject(KVAction*, EventQueue*) {}
void GetCurrEmail(KVAction*, EventQueue*) {}
void InitAddrList(KVAction*, EventQueue*) {}
void MarkEmailRead(KVAction*, EventQueue*) {}
void PreloadEmIcon(KVAction*, EventQueue*) {}
void ScrollAddrs(KVAction*, EventQueue*) {}
void SendEmail(KVAction*, EventQueue*) {}

}  // namespace callouts
