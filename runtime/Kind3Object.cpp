// The view point object: its binding to the view point's trigger list.
#include "runtime/Kind3Object.h"

#include "content/KVViewPoint.h"

Kind3Object::Kind3Object(KVViewPoint* definition)
{
    if (definition != nullptr) SetDefinition(definition, static_cast<int32_t>(definition->GetTriggerListId()));
}
