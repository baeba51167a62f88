#pragma once

// Taking inventory items into the hand and putting them back on the
// inventory bar.
// (1) Nothing happens without the objects a step needs: no item for the id,
//     no inventory bar, no open screen panel.

#include <cstdint>

class EventQueue;
class GadgetPanel;
class RuntimeObject;

namespace Inventory {

// Takes the live inventory item standing for the object id into view on the
// bar and moves the pointer over it, returning the object in hand first while
// a screen panel is open.
void Select(int32_t itemId, EventQueue& queue);
// Returns the object in hand when the id is 0 or is the object in hand's.
void Deselect(int32_t itemId, EventQueue& queue);
// Puts the object in hand back on the bar (null: no bar) and closes the open
// screen panel; nothing without an open screen panel.
void ReturnHeldObject(GadgetPanel* bar, EventQueue& queue);

}  // namespace Inventory

// Shows (true) or hides every live inventory item through its display.
void ShowHeldObjects(bool shown, EventQueue& queue);
