// The icon base's own rectangle.
#include "runtime/IconObject.h"

#include "media/DisplayElement.h"

Rect IconObject::ItemRect()
{
    DisplayElement* const element = GetElementOwner();
    return element != nullptr ? element->GetBounds() : Rect();
}
