/*
 * Answers whether an object is enabled by asking the installed table, or a built-in one that says
 * yes when none is installed.
 */
#include "content/EnabledQuery.h"

#include "objectdb/objects/Persist.h"

bool EnabledStates::IsEnabled(int32_t, int32_t) { return true; }

namespace {

EnabledStates& AllEnabled()
{
    // Built on first use, so it is ready whenever it is asked for.
    static EnabledStates none;
    return none;
}

EnabledStates* gInstalled = nullptr;

}  // namespace

EnabledStates& CurrentEnabledStates()
{
    return gInstalled != nullptr ? *gInstalled : AllEnabled();
}

EnabledStates* InstallEnabledStates(EnabledStates* states)
{
    EnabledStates* previous = gInstalled;
    gInstalled = states;
    return previous;
}

bool IsObjectEnabled(const CNeoPersist* object)
{
    if (object == nullptr) return false;
    return CurrentEnabledStates().IsEnabled(object->ClassId(), object->fID);
}
