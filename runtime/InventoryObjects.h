#pragma once

// The inventory's runtime objects as the dispatcher rebuilds them.

class EventQueue;

// Rebuilds the inventory's objects after the object in hand was put away.
void RefreshInventoryObjects(EventQueue& queue);
