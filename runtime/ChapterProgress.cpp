// The registered chapter progress variables and their done flags.
#include "runtime/ChapterProgress.h"

#include <algorithm>
#include <cstddef>

#include "content/GameDatabase.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "runtime/RegisteredVariables.h"

namespace {

// Slots are numbered across all groups, so callers add an offset to a group's first slot: kNode2 +
// 2 is the done flag of node 2.
const ObjectRef<KVVariable>& ProgressSlot(size_t slot) { return TheRegisteredVariables().Ref(slot); }

// All or nothing: a single null pointer rejects the group before HoldGroup is reached, so its
// slots keep what they held. N comes from the array's size, which therefore has to match the slot
// count the done rules use.
template <size_t N>
void StoreProgressGroup(size_t first, const std::array<KVVariable*, N>& variables)
{
    if (std::any_of(variables.begin(), variables.end(), [](KVVariable* v) { return v == nullptr; })) return;
    TheRegisteredVariables().HoldGroup(first, variables);
}

bool ProgressGroupHeld(size_t first, size_t count)
{
    // The current node is checked along with the group because CurrentNodeValue gives 0 without
    // one, and a done flag would then be cleared on a missing value.
    return TheRegisteredVariables().Held(RegisteredVariables::kCurrentNode, 1) &&
           TheRegisteredVariables().Held(first, count);
}

// The reference is dereferenced unchecked, so callers first make sure that the slot is held.
bool ProgressFlagSet(const ObjectRef<KVVariable>& variable) { return variable->GetBoolean() == 1; }

void WriteProgressFlag(const ObjectRef<KVVariable>& variable, bool done) { variable->SetBoolean(done ? 1 : 0); }

// The done rule of a group whose condition (slot 0) and the node are all it
// reads; its done flag is its last slot.
void WriteConditionFlag(size_t first, size_t count, int32_t node)
{
    if (!ProgressGroupHeld(first, count)) return;
    // For link 2 (count 2, node 12), slot first + 1 becomes 1 when the current node is 12 and slot
    // first is 1. Otherwise it becomes 0, which also clears a flag set earlier.
    WriteProgressFlag(ProgressSlot(first + count - 1), CurrentNodeValue() == node && ProgressFlagSet(ProgressSlot(first)));
}

}  // namespace

void RegisterCurrentNode(KVVariable* variable)
{
    if (variable == nullptr) return;
    TheRegisteredVariables().Hold(RegisteredVariables::kCurrentNode, variable);
}

int32_t CurrentNodeValue()
{
    const KVVariable* const node = TheRegisteredVariables().Get(RegisteredVariables::kCurrentNode);
    return node == nullptr ? 0 : node->GetInteger();
}

// The array's order is the slot order SetIsNode2Done relies on: condition, counter, done flag.
void RegisterNode2Variables(const std::array<KVVariable*, 3>& variables)
{
    StoreProgressGroup(RegisteredVariables::kNode2, variables);
}
void RegisterNode3Variables(const std::array<KVVariable*, 4>& variables)
{
    StoreProgressGroup(RegisteredVariables::kNode3, variables);
}
void RegisterNode4Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(RegisteredVariables::kNode4, variables);
}
void RegisterNode5Variables(const std::array<KVVariable*, 3>& variables)
{
    StoreProgressGroup(RegisteredVariables::kNode5, variables);
}
void RegisterNode6Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(RegisteredVariables::kNode6, variables);
}
void RegisterLink2Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(RegisteredVariables::kLink2, variables);
}
void RegisterLink3Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(RegisteredVariables::kLink3, variables);
}

void SetIsNode2Done()
{
    constexpr size_t first = RegisteredVariables::kNode2;
    if (!ProgressGroupHeld(first, 3)) return;
    // At node 2 with the condition set, a counter of 3 writes 1 and a counter of 2 writes 0.
    WriteProgressFlag(ProgressSlot(first + 2), CurrentNodeValue() == 2 && ProgressFlagSet(ProgressSlot(first)) &&
                                                   ProgressSlot(first + 1)->GetInteger() > 2);
}

void SetIsNode3Done()
{
    constexpr size_t first = RegisteredVariables::kNode3;
    if (!ProgressGroupHeld(first, 4)) return;
    // This variable is looked up on each call instead of being registered; when it is missing, the
    // flag keeps its old value.
    const ObjectRef<KVVariable> extra = FindContent<KVVariable>(kNode3ExtraVariable);
    if (extra.IsNull()) return;
    const ObjectRef<KVVariable>& count = ProgressSlot(first + 1);
    const ObjectRef<KVVariable>& mode = ProgressSlot(first + 2);
    // The mode decides how high the counter must be: 3 or more when it is 1, 2 or more when it is
    // 0. A counter of 2 is thus enough in mode 0 but not in mode 1, and another mode value is not
    // enough at any count.
    const bool enough = (ProgressFlagSet(mode) && count->GetInteger() > 2) ||
                        (mode->GetBoolean() == 0 && count->GetInteger() > 1);
    WriteProgressFlag(ProgressSlot(first + 3), CurrentNodeValue() == 3 && ProgressFlagSet(extra) &&
                                                   ProgressFlagSet(ProgressSlot(first)) && enough);
}

void SetIsNode4Done() { WriteConditionFlag(RegisteredVariables::kNode4, 2, 4); }

void SetIsNode5Done()
{
    constexpr size_t first = RegisteredVariables::kNode5;
    if (!ProgressGroupHeld(first, 3)) return;
    // Both leading slots are plain conditions here; there is no counter as in the rules for nodes
    // 2 and 3.
    WriteProgressFlag(ProgressSlot(first + 2), CurrentNodeValue() == 5 && ProgressFlagSet(ProgressSlot(first + 1)) &&
                                                   ProgressFlagSet(ProgressSlot(first)));
}

void SetIsNode6Done() { WriteConditionFlag(RegisteredVariables::kNode6, 2, 6); }

// The links are matched against current-node values 12 and 13, not against their own numbers.
void SetIsLink2Done() { WriteConditionFlag(RegisteredVariables::kLink2, 2, 12); }

void SetIsLink3Done() { WriteConditionFlag(RegisteredVariables::kLink3, 2, 13); }
