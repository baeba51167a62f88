// The rectangle object's deactivation.
#include "runtime/RectangleObject.h"

#include "runtime/InventoryObjects.h"

void RectangleObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    if (CurrentInventoryVariable() != nullptr) SetCurrentInventoryValue(CachedInventoryValue());
}
