#pragma once

// Script events: installing a definition's triggers on its runtime object
// and firing them.

#include <cstdint>

class EventArgs;
class EventQueue;
class TriggeredObject;

// Sorts the triggers of the trigger list into the object's lists by event.
void InstallTriggers(TriggeredObject& object, int32_t triggerListId);
// Hands the arguments to each trigger the object lists for the code and
// posts the actions of its action list.
void FireTriggers(TriggeredObject& object, EventQueue& queue, const EventArgs& args, int32_t code);
