// The inventory's objects (none are built yet, so there is nothing to
// rebuild) and the current-inventory variable.
#include "runtime/InventoryObjects.h"

#include "content/KVVariable.h"
#include "core/ObjectRef.h"

namespace {

ObjectRef<KVVariable> gCurrentInventoryVariable;
int32_t gCachedInventoryValue = 0;

}  // namespace

void RefreshInventoryObjects(EventQueue& /*queue*/) {}

void RegisterCurrentInventoryVariable(KVVariable* variable)
{
    gCurrentInventoryVariable.Assign(variable);
    if (variable != nullptr) gCachedInventoryValue = variable->GetInteger();
}

KVVariable* CurrentInventoryVariable() { return gCurrentInventoryVariable.Get(); }

int32_t GetCurrentInventoryValue()
{
    const KVVariable* const variable = gCurrentInventoryVariable.Get();
    if (variable == nullptr || variable->GetType() != KVVariable::kInteger) return gCachedInventoryValue;
    return variable->GetInteger();
}

int32_t CachedInventoryValue() { return gCachedInventoryValue; }

bool CurrentInventoryChanged() { return GetCurrentInventoryValue() != gCachedInventoryValue; }

void SetCurrentInventoryValue(int32_t value)
{
    if (KVVariable* const variable = gCurrentInventoryVariable.Get()) variable->SetInteger(value);
}
