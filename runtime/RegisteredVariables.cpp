// The variable slots native code holds, and their passage across a load.
#include "runtime/RegisteredVariables.h"

#include "content/GameDatabase.h"
#include "content/KVVariable.h"

void RegisteredVariables::Hold(size_t slot, KVVariable* variable)
{
    fSlots[slot].Assign(variable);
    // The remembered id must go too, or a later Resolve would replace the variable just held with
    // the one dropped earlier.
    fDroppedIds[slot] = 0;
}

bool RegisteredVariables::Held(size_t first, size_t count) const
{
    // For first 1 and count 3 this looks at slots 1, 2 and 3. A count of 0 answers true. The range
    // is not checked against kSlotCount.
    for (size_t slot = first; slot < first + count; ++slot) {
        if (fSlots[slot].IsNull()) return false;
    }
    return true;
}

void RegisteredVariables::Drop()
{
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        // An empty slot keeps the id from an earlier Drop, so dropping twice before Resolve
        // forgets nothing.
        if (fSlots[slot].IsNull()) continue;
        // The id is read before the reference goes, since that may be the last one.
        fDroppedIds[slot] = fSlots[slot]->fID;
        fSlots[slot].Assign(nullptr);
    }
}

void RegisteredVariables::Resolve()
{
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        if (fDroppedIds[slot] == 0) continue;
        fSlots[slot] = FindContent<KVVariable>(fDroppedIds[slot]);
        fDroppedIds[slot] = 0;
    }
}

void RegisteredVariables::Release()
{
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        fSlots[slot].Assign(nullptr);
        fDroppedIds[slot] = 0;
    }
}

RegisteredVariables& TheRegisteredVariables()
{
    // Never destroyed: the stores are gone by the time statics end.
    static RegisteredVariables* const instance = new RegisteredVariables();
    return *instance;
}
