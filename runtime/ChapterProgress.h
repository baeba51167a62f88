#pragma once

// The chapter progress variables that scripts register with native code, and
// the "done" flags computed from them: the current node (whose integer the
// phone and the state overlay read) and the groups of nodes 2 to 6 and of
// links 2 and 3.
// (1) A registration that lacks a variable changes nothing; one that has
//     them all lets go of the variables held before.
// (2) The variables are held in the slots of RegisteredVariables.
// (3) A done flag is written only when the current node and every variable
//     its rule names are held; it is 1 exactly when the rule holds, else 0.
//     A Boolean counts as set only when it is exactly 1.

#include <array>
#include <cstdint>

class KVVariable;

// The variable the node-3 rule fetches by id.
inline constexpr int32_t kNode3ExtraVariable = 5122;

// The body of RegCurrNode.
void RegisterCurrentNode(KVVariable* variable);
// The integer of the registered current-node variable; 0 without one.
int32_t CurrentNodeValue();

// The bodies of RegNode2Vars ... RegLink3Vars, in the callouts' order.
void RegisterNode2Variables(const std::array<KVVariable*, 3>& variables);
void RegisterNode3Variables(const std::array<KVVariable*, 4>& variables);
void RegisterNode4Variables(const std::array<KVVariable*, 2>& variables);
void RegisterNode5Variables(const std::array<KVVariable*, 3>& variables);
void RegisterNode6Variables(const std::array<KVVariable*, 2>& variables);
void RegisterLink2Variables(const std::array<KVVariable*, 2>& variables);
void RegisterLink3Variables(const std::array<KVVariable*, 2>& variables);

// The done flags: each writes the last variable of its group.
void SetIsNode2Done();
void SetIsNode3Done();
void SetIsNode4Done();
void SetIsNode5Done();
void SetIsNode6Done();
void SetIsLink2Done();
void SetIsLink3Done();

