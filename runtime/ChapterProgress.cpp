// The registered chapter progress variables.
#include "runtime/ChapterProgress.h"

#include "content/KVVariable.h"
#include "core/ObjectRef.h"

namespace {

ObjectRef<KVVariable> gCurrentNodeVariable;

}  // namespace

void RegisterCurrentNode(KVVariable* variable)
{
    if (variable == nullptr) return;
    gCurrentNodeVariable = ObjectRef<KVVariable>(variable);
}

int32_t CurrentNodeValue()
{
    return gCurrentNodeVariable.IsNull() ? 0 : gCurrentNodeVariable->GetInteger();
}

void ReleaseProgressVariables() { gCurrentNodeVariable = ObjectRef<KVVariable>(); }
