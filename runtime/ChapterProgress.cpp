// The registered chapter progress variables and their done flags.
#include "runtime/ChapterProgress.h"

#include <algorithm>
#include <cstddef>

#include "content/GameDatabase.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"

namespace {

template <size_t N>
using ProgressGroup = std::array<ObjectRef<KVVariable>, N>;

ObjectRef<KVVariable> gCurrentNodeVariable;
ProgressGroup<3> gNode2Variables;
ProgressGroup<4> gNode3Variables;
ProgressGroup<2> gNode4Variables;
ProgressGroup<3> gNode5Variables;
ProgressGroup<2> gNode6Variables;
ProgressGroup<2> gLink2Variables;
ProgressGroup<2> gLink3Variables;

template <size_t N>
void StoreProgressGroup(ProgressGroup<N>& group, const std::array<KVVariable*, N>& variables)
{
    if (std::any_of(variables.begin(), variables.end(), [](KVVariable* v) { return v == nullptr; })) return;
    for (size_t index = 0; index < N; ++index) group[index] = ObjectRef<KVVariable>(variables[index]);
}

template <size_t N>
void ReleaseProgressGroup(ProgressGroup<N>& group)
{
    for (ObjectRef<KVVariable>& held : group) held = ObjectRef<KVVariable>();
}

template <size_t N>
bool ProgressGroupHeld(const ProgressGroup<N>& group)
{
    return !gCurrentNodeVariable.IsNull() &&
           std::none_of(group.begin(), group.end(), [](const ObjectRef<KVVariable>& v) { return v.IsNull(); });
}

bool ProgressFlagSet(const ObjectRef<KVVariable>& variable) { return variable->GetBoolean() == 1; }

void WriteProgressFlag(const ObjectRef<KVVariable>& variable, bool done) { variable->SetBoolean(done ? 1 : 0); }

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

void RegisterNode2Variables(const std::array<KVVariable*, 3>& variables)
{
    StoreProgressGroup(gNode2Variables, variables);
}
void RegisterNode3Variables(const std::array<KVVariable*, 4>& variables)
{
    StoreProgressGroup(gNode3Variables, variables);
}
void RegisterNode4Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(gNode4Variables, variables);
}
void RegisterNode5Variables(const std::array<KVVariable*, 3>& variables)
{
    StoreProgressGroup(gNode5Variables, variables);
}
void RegisterNode6Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(gNode6Variables, variables);
}
void RegisterLink2Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(gLink2Variables, variables);
}
void RegisterLink3Variables(const std::array<KVVariable*, 2>& variables)
{
    StoreProgressGroup(gLink3Variables, variables);
}

void SetIsNode2Done()
{
    const ProgressGroup<3>& g = gNode2Variables;
    if (!ProgressGroupHeld(g)) return;
    WriteProgressFlag(g[2], CurrentNodeValue() == 2 && ProgressFlagSet(g[0]) && g[1]->GetInteger() > 2);
}

void SetIsNode3Done()
{
    const ProgressGroup<4>& g = gNode3Variables;
    if (!ProgressGroupHeld(g)) return;
    const ObjectRef<KVVariable> extra = FindContent<KVVariable>(kNode3ExtraVariable);
    if (extra.IsNull()) return;
    const bool enough = (ProgressFlagSet(g[2]) && g[1]->GetInteger() > 2) ||
                        (g[2]->GetBoolean() == 0 && g[1]->GetInteger() > 1);
    WriteProgressFlag(g[3], CurrentNodeValue() == 3 && ProgressFlagSet(extra) && ProgressFlagSet(g[0]) && enough);
}

void SetIsNode4Done()
{
    const ProgressGroup<2>& g = gNode4Variables;
    if (!ProgressGroupHeld(g)) return;
    WriteProgressFlag(g[1], CurrentNodeValue() == 4 && ProgressFlagSet(g[0]));
}

void SetIsNode5Done()
{
    const ProgressGroup<3>& g = gNode5Variables;
    if (!ProgressGroupHeld(g)) return;
    WriteProgressFlag(g[2], CurrentNodeValue() == 5 && ProgressFlagSet(g[1]) && ProgressFlagSet(g[0]));
}

void SetIsNode6Done()
{
    const ProgressGroup<2>& g = gNode6Variables;
    if (!ProgressGroupHeld(g)) return;
    WriteProgressFlag(g[1], CurrentNodeValue() == 6 && ProgressFlagSet(g[0]));
}

void SetIsLink2Done()
{
    const ProgressGroup<2>& g = gLink2Variables;
    if (!ProgressGroupHeld(g)) return;
    WriteProgressFlag(g[1], CurrentNodeValue() == 12 && ProgressFlagSet(g[0]));
}

void SetIsLink3Done()
{
    const ProgressGroup<2>& g = gLink3Variables;
    if (!ProgressGroupHeld(g)) return;
    WriteProgressFlag(g[1], CurrentNodeValue() == 13 && ProgressFlagSet(g[0]));
}

void ReleaseProgressVariables()
{
    gCurrentNodeVariable = ObjectRef<KVVariable>();
    ReleaseProgressGroup(gNode2Variables);
    ReleaseProgressGroup(gNode3Variables);
    ReleaseProgressGroup(gNode4Variables);
    ReleaseProgressGroup(gNode5Variables);
    ReleaseProgressGroup(gNode6Variables);
    ReleaseProgressGroup(gLink2Variables);
    ReleaseProgressGroup(gLink3Variables);
}
