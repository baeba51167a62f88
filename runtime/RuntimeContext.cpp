// The one installed runtime context.
#include "runtime/RuntimeContext.h"

namespace {

RuntimeContext* gInstalledContext = nullptr;

RuntimeContext& EmptyContext()
{
    // Built on first use and shared by every caller, so anything written into it stays there for
    // later callers without an installed context.
    static RuntimeContext empty;
    return empty;
}

}  // namespace

RuntimeContext& CurrentRuntimeContext()
{
    return gInstalledContext != nullptr ? *gInstalledContext : EmptyContext();
}

RuntimeContext* InstallRuntimeContext(RuntimeContext* context)
{
    RuntimeContext* const previous = gInstalledContext;
    gInstalledContext = context;
    return previous;
}
