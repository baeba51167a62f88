#pragma once

// Stand-ins for the text entry operations that other work builds; they do
// nothing until it lands.

#include <cstdint>

class EventParamRef;
class EventQueue;
class KVAction;

void SetFocusedItem(int32_t itemId);
void OpenSBaseEntry();
void SBaseEntryKeyPress(const EventParamRef& argument, KVAction* action, EventQueue& queue);
