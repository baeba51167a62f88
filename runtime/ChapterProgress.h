#pragma once

// The chapter progress variables that scripts register with native code: so
// far the current node, whose integer the phone and the state overlay read.
// (1) A registration that lacks a variable changes nothing; one that has
//     them all lets go of the variables held before.
// (2) Every variable held is let go before the store that holds it closes:
//     shut-down and the opening of another game release them.

#include <cstdint>

class KVVariable;

// The body of RegCurrNode.
void RegisterCurrentNode(KVVariable* variable);
// The integer of the registered current-node variable; 0 without one.
int32_t CurrentNodeValue();
void ReleaseProgressVariables();
