// The inventory's objects: none are built yet, so there is nothing to rebuild.
#include "runtime/InventoryObjects.h"

void RefreshInventoryObjects(EventQueue& /*queue*/) {}
