// Script events. No trigger lists are read yet: objects list no triggers, so
// firing posts nothing.
#include "runtime/Triggers.h"

void InstallTriggers(TriggeredObject& /*object*/, int32_t /*triggerListId*/) {}

void FireTriggers(TriggeredObject& /*object*/, EventQueue& /*queue*/, const EventArgs& /*args*/, int32_t /*code*/) {}
