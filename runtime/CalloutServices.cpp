// The installed callout services and their scope.
#include "runtime/CalloutServices.h"

#include <utility>

// Keeps one shared set of services, created empty on first use; a scope swaps its own in and moves
// the earlier one back.
CalloutServices& CurrentCalloutServices()
{
    static CalloutServices services;
    return services;
}

CalloutServicesScope::CalloutServicesScope(const CalloutServices& services)
    : fPrevious(std::exchange(CurrentCalloutServices(), services))
{
}

CalloutServicesScope::~CalloutServicesScope() { CurrentCalloutServices() = std::move(fPrevious); }
