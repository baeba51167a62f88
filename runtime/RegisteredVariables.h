#pragma once

// Every script variable that native code holds between callouts, in one
// object: one slot per role, grouped as the registrations fill them.
// (1) A slot holds one counted reference; holding another variable lets go
//     of the one held before, and holding the same one changes nothing.
// (2) Drop lets go of every variable but remembers its id, so that the store
//     that holds the variables can close; Resolve, once the next game's store
//     is open, holds again the variable of each remembered id (an id the new
//     game lacks leaves its slot empty). Holding a variable in a slot
//     forgets the id that slot remembered.
// (3) Release lets go of everything and forgets the ids: the one release
//     step before the stores close at shut-down.
// (4) The program's one instance is never destroyed, so that the end of the
//     program touches no store.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/ObjectRef.h"

class KVVariable;

class RegisteredVariables {
public:
    // The first slot of each group, and its size.
    enum Slot : size_t {
        // The current chapter node's integer.
        kCurrentNode = 0,
        // Condition, count, done.
        kNode2 = kCurrentNode + 1,
        // Condition, count, mode, done.
        kNode3 = kNode2 + 3,
        // Condition, done.
        kNode4 = kNode3 + 4,
        // First condition, second condition, done.
        kNode5 = kNode4 + 2,
        // Condition, done (nodes 6, links 2 and 3).
        kNode6 = kNode5 + 3,
        kLink2 = kNode6 + 2,
        kLink3 = kLink2 + 2,
        // The Vaskel chapter variables of nodes 2, 3 and 6.
        kVaskelNode2 = kLink3 + 2,
        kVaskelNode3 = kVaskelNode2 + 20,
        kVaskelNode6 = kVaskelNode3 + 18,
        // The three counters that choose the subliminal texts.
        kCounters = kVaskelNode6 + 5,
        // The view-state character and the special-view number.
        kViewState = kCounters + 3,
        kSpecialView = kViewState + 1,
        // The Cook e-mail counter and flag.
        kCookEmail = kSpecialView + 1,
        // The current inventory's integer.
        kCurrentInventory = kCookEmail + 2,
        // The Boolean that mirrors the hint preference.
        kVeyrance = kCurrentInventory + 1,
        // The shot flags of the three goons of the shoot-out.
        kShootoutGoons = kVeyrance + 1,
        kSlotCount = kShootoutGoons + 3,
    };

    RegisteredVariables() = default;
    RegisteredVariables(const RegisteredVariables&) = delete;
    RegisteredVariables& operator=(const RegisteredVariables&) = delete;

    // The variable held in the slot, or null.
    KVVariable* Get(size_t slot) const { return fSlots[slot].Get(); }
    const ObjectRef<KVVariable>& Ref(size_t slot) const { return fSlots[slot]; }
    // Holds the variable (null empties the slot).
    void Hold(size_t slot, KVVariable* variable);
    // Holds the variables in the slots from first on, in order.
    template <size_t N>
    void HoldGroup(size_t first, const std::array<KVVariable*, N>& variables)
    {
        for (size_t index = 0; index < N; ++index) Hold(first + index, variables[index]);
    }
    // Whether every slot from first on, count of them, holds a variable.
    bool Held(size_t first, size_t count) const;

    void Drop();
    void Resolve();
    void Release();

private:
    std::array<ObjectRef<KVVariable>, kSlotCount> fSlots;
    std::array<int32_t, kSlotCount> fDroppedIds{};
};

// The program's one instance.
RegisteredVariables& TheRegisteredVariables();
