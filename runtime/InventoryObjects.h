#pragma once

// The inventory's runtime objects as the dispatcher rebuilds them, and the
// current-inventory variable: the script variable whose change from the value
// cached at its registration the state triggers answer to.
// (1) The variable is held with one count from its registration until the
//     next one or its release; the cached value is the one it held then.

#include <cstdint>

class EventQueue;
class KVVariable;

// Rebuilds the inventory's objects after the object in hand was put away.
void RefreshInventoryObjects(EventQueue& queue);

// Holds variable (null: none) instead of the one held before and caches its
// current value.
void RegisterCurrentInventoryVariable(KVVariable* variable);
KVVariable* CurrentInventoryVariable();
// The variable's value when one of type Integer is held; else the cached one.
int32_t GetCurrentInventoryValue();
// Whether that value differs from the cached one.
bool CurrentInventoryChanged();
// Writes the value into the held variable as an Integer; nothing without one.
void SetCurrentInventoryValue(int32_t value);
// The value cached when the variable was registered.
int32_t CachedInventoryValue();
