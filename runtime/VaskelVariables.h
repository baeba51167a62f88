#pragma once

// The Vaskel chapter variables: the Boolean variables of nodes 2, 3 and 6
// that the script registers, and the rules by which a registered variable is
// brought up to date from the others, one of which sends an e-mail once.
// (1) A Boolean "is 1" or "is 0" compares the word exactly; "set" means
//     non-zero.
// (2) Only the first rule whose target is the variable applies. A rule that
//     needs a variable fetched by id, or reads a slot that holds none, sets
//     nothing and ends the update there, e-mail rule included.
// (3) The e-mail rule runs at node 2 after any update, whether or not a
//     rule matched, and marks variable kVaskelEmailSentVariable so that the
//     e-mail goes out once.

#include <array>
#include <cstdint>

class KVVariable;

inline constexpr int32_t kVaskelEmailAsset = 88440;
inline constexpr int32_t kVaskelEmailGateVariable = 5051;
inline constexpr int32_t kVaskelEmailSentVariable = 5052;

// The bodies of RegVaskelNode2, RegVaskelNode3 and RegVaskelNode6: each
// replaces its slots, in order; a null argument empties its slot.
void RegisterVaskelNode2(const std::array<KVVariable*, 20>& variables);
void RegisterVaskelNode3(const std::array<KVVariable*, 18>& variables);
void RegisterVaskelNode6(const std::array<KVVariable*, 5>& variables);
// The body of SetVaskelVar; nothing for null.
void UpdateVaskelVariable(KVVariable* variable);
