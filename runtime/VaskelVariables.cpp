// The registered Vaskel chapter variables and the rules that update them.
#include "runtime/VaskelVariables.h"

#include <cstddef>

#include "content/GameDatabase.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "runtime/ChapterProgress.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeContext.h"

namespace {

// The slot count serves as the mark for "no slot", since slots numbered from 0 end one below it.
constexpr size_t kNoVaskelSlot = RegisteredVariables::kSlotCount;

// These three give the live contents of a slot by its index within a node's group; N2, N3 and N6
// below give only the slot number, which the table can store.
const ObjectRef<KVVariable>& V2(size_t index) { return TheRegisteredVariables().Ref(RegisteredVariables::kVaskelNode2 + index); }
const ObjectRef<KVVariable>& V3(size_t index) { return TheRegisteredVariables().Ref(RegisteredVariables::kVaskelNode3 + index); }
const ObjectRef<KVVariable>& V6(size_t index) { return TheRegisteredVariables().Ref(RegisteredVariables::kVaskelNode6 + index); }

// What a rule reads; a slot that holds no variable marks the reading failed.
class VaskelReads {
public:
    explicit VaskelReads(KVVariable* fetched) : fFetched(fetched) {}
    int32_t Of(const ObjectRef<KVVariable>& slot)
    {
        if (slot.IsNull()) {
            // The mark stays set, and the 0 returned lets the rule finish. Its result then means
            // nothing, so Failed must be asked before the value is used. A slot that a
            // short-circuited && does not reach is not read and cannot fail the rule.
            fFailed = true;
            return 0;
        }
        return slot->GetBoolean();
    }
    // A stored 2 is neither Is1 nor Is0, yet it counts as Set.
    bool Is1(const ObjectRef<KVVariable>& slot) { return Of(slot) == 1; }
    bool Is0(const ObjectRef<KVVariable>& slot) { return Of(slot) == 0; }
    bool Set(const ObjectRef<KVVariable>& slot) { return Of(slot) != 0; }
    // Only a rule with a nonzero fFetchId may call this; for the others the pointer is null.
    bool FetchedIs0() const { return fFetched->GetBoolean() == 0; }
    bool Failed() const { return fFailed; }

private:
    KVVariable* fFetched;
    bool fFailed = false;
};

using VaskelValue = bool (*)(VaskelReads&, int32_t node);

struct VaskelRule {
    // The target: a registered slot, or (kNoVaskelSlot) a variable fetched
    // by id.
    size_t fSlot;
    // Read only when fSlot is kNoVaskelSlot; rules with a slot leave it 0.
    int32_t fTargetId;
    // The variable the rule reads by id; 0 for none.
    int32_t fFetchId;
    VaskelValue fValue;
};

constexpr size_t N2(size_t index) { return RegisteredVariables::kVaskelNode2 + index; }
constexpr size_t N3(size_t index) { return RegisteredVariables::kVaskelNode3 + index; }
constexpr size_t N6(size_t index) { return RegisteredVariables::kVaskelNode6 + index; }

const std::array<VaskelRule, 16>& VaskelRules()
{
    // The lambdas capture nothing, which lets them convert to the plain function pointers of the
    // table. All they need comes through the two parameters.
    static const std::array<VaskelRule, 16> rules = {{
        {N2(13), 0, 0, [](VaskelReads& r, int32_t node) {
             // At node 2 with V2(1) = 1 and V2(0) = 0 this gives true, and with both nonzero
             // false. At another node the test stops before any slot is read, and the target is
             // set to 0.
             return node == 2 && !(r.Set(V2(1)) && r.Set(V2(0)));
         }},
        {N2(14), 0, 0, [](VaskelReads& r, int32_t node) { return node == 2 && r.Is0(V2(2)); }},
        {kNoVaskelSlot, 5053, 5054,
         [](VaskelReads& r, int32_t node) { return node == 2 && r.Is1(V2(0)) && r.FetchedIs0(); }},
        {N2(15), 0, 4553,
         [](VaskelReads& r, int32_t node) { return node == 2 && r.Is1(V2(3)) && r.FetchedIs0(); }},
        {N2(16), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 2 && r.Is1(V2(10)) && r.Is0(V2(11));
         }},
        {N2(18), 0, 0, [](VaskelReads& r, int32_t node) {
             // All four of V2(3) to V2(6) must be exactly 1, while at least one of V2(7) to V2(9)
             // is still 0. With 1, 1, 0 in those last three the result is true, with 1, 1, 1
             // false.
             return node == 2 && r.Is1(V2(3)) && r.Is1(V2(4)) && r.Is1(V2(5)) &&
                    r.Is1(V2(6)) &&
                    !(r.Set(V2(7)) && r.Set(V2(8)) && r.Set(V2(9)));
         }},
        {N2(17), 0, 1990, [](VaskelReads& r, int32_t node) {
             return node == 2 && r.Is1(V2(11)) && r.FetchedIs0() && r.Is0(V2(12));
         }},
        {N2(19), 0, 0, [](VaskelReads&, int32_t) { return true; }},
        {N3(13), 0, 0, [](VaskelReads& r, int32_t node) { return node == 3 && r.Is0(V3(0)); }},
        {N3(17), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(V3(1)) && r.Is0(V3(2));
         }},
        {N3(14), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(V3(2)) && r.Is0(V3(4));
         }},
        {N3(15), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(V3(4)) && r.Is0(V3(5));
         }},
        {N3(16), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(V3(5)) &&
                    !(r.Set(V3(6)) && r.Set(V3(7)) && r.Set(V3(8)));
         }},
        {N3(12), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(V3(6)) &&
                    !(r.Set(V3(9)) && r.Set(V3(10)) && r.Set(V3(11)));
         }},
        {N6(3), 0, 5155,
         [](VaskelReads& r, int32_t node) { return node == 6 && r.Is1(V6(0)) && r.FetchedIs0(); }},
        {N6(4), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 6 && r.Is1(V6(1)) && r.Is0(V6(2));
         }},
    }};
    return rules;
}

bool VaskelRuleTargets(const VaskelRule& rule, int32_t id)
{
    if (rule.fSlot != kNoVaskelSlot) {
        const KVVariable* const held = TheRegisteredVariables().Get(rule.fSlot);
        // An empty slot matches no id, so its rule is passed over and the search goes on.
        return held != nullptr && held->fID == id;
    }
    return rule.fTargetId == id;
}

// Applies the first rule whose target has the id; false when the update
// ends there.
bool ApplyVaskelRule(int32_t id, int32_t node)
{
    for (const VaskelRule& rule : VaskelRules()) {
        if (!VaskelRuleTargets(rule, id)) continue;
        ObjectRef<KVVariable> fetched;
        if (rule.fFetchId != 0) {
            fetched = FindContent<KVVariable>(rule.fFetchId);
            // The fetch comes before the node is looked at: a missing variable ends the update at
            // any node, even where the rule would have given false without reading it.
            if (fetched.IsNull()) return false;
        }
        ObjectRef<KVVariable> target =
            rule.fSlot != kNoVaskelSlot ? TheRegisteredVariables().Ref(rule.fSlot) : FindContent<KVVariable>(rule.fTargetId);
        if (target.IsNull()) return false;
        VaskelReads reads(fetched.Get());
        const bool value = rule.fValue(reads, node);
        // Tested before the write, so a failed reading leaves the target's old value in place.
        if (reads.Failed()) return false;
        target->SetBoolean(value ? 1 : 0);
        return true;
    }
    // No matching rule still counts as success, which lets the e-mail check run for a variable
    // that is no rule's target.
    return true;
}

void SendVaskelEmailOnce()
{
    const ObjectRef<KVVariable> gate = FindContent<KVVariable>(kVaskelEmailGateVariable);
    const ObjectRef<KVVariable> sent = FindContent<KVVariable>(kVaskelEmailSentVariable);
    if (gate.IsNull() || sent.IsNull() || V2(13).IsNull()) return;
    // All three must be 0. V2(13) is read after the rule has been applied, so an update that has
    // just cleared it can send the e-mail in the same call.
    if (V2(13)->GetBoolean() != 0 || gate->GetBoolean() != 0 || sent->GetBoolean() != 0) return;
    if (GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder; holder != nullptr) {
        holder->AddEmail(kVaskelEmailAsset);
    }
    // From here on the test above fails, until something sets the variable back to 0.
    sent->SetBoolean(1);
}

}  // namespace

void RegisterVaskelNode2(const std::array<KVVariable*, 20>& variables)
{
    // The array length fixes the group's size: 20 variables fill V2(0) to V2(19), and the rules
    // use indices up to 19.
    TheRegisteredVariables().HoldGroup(RegisteredVariables::kVaskelNode2, variables);
}
void RegisterVaskelNode3(const std::array<KVVariable*, 18>& variables)
{
    TheRegisteredVariables().HoldGroup(RegisteredVariables::kVaskelNode3, variables);
}
void RegisterVaskelNode6(const std::array<KVVariable*, 5>& variables)
{
    TheRegisteredVariables().HoldGroup(RegisteredVariables::kVaskelNode6, variables);
}

void UpdateVaskelVariable(KVVariable* variable)
{
    if (variable == nullptr) return;
    // Read once, so that the rule and the e-mail check go by the same node.
    const int32_t node = CurrentNodeValue();
    if (!ApplyVaskelRule(variable->fID, node)) return;
    if (node == 2) SendVaskelEmailOnce();
}
