// The registered Vaskel chapter variables and the rules that update them.
#include "runtime/VaskelVariables.h"

#include <cstddef>

#include "content/GameDatabase.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "runtime/ChapterProgress.h"
#include "runtime/GameStateHolder.h"
#include "runtime/RuntimeContext.h"

namespace {

std::array<ObjectRef<KVVariable>, 20> gVaskelNode2;
std::array<ObjectRef<KVVariable>, 18> gVaskelNode3;
std::array<ObjectRef<KVVariable>, 5> gVaskelNode6;

template <size_t N>
void ReplaceVaskelSlots(std::array<ObjectRef<KVVariable>, N>& slots, const std::array<KVVariable*, N>& variables)
{
    for (size_t index = 0; index < N; ++index) slots[index] = ObjectRef<KVVariable>(variables[index]);
}

// What a rule reads; a slot that holds no variable marks the reading failed.
class VaskelReads {
public:
    explicit VaskelReads(KVVariable* fetched) : fFetched(fetched) {}
    int32_t Of(const ObjectRef<KVVariable>& slot)
    {
        if (slot.IsNull()) {
            fFailed = true;
            return 0;
        }
        return slot->GetBoolean();
    }
    bool Is1(const ObjectRef<KVVariable>& slot) { return Of(slot) == 1; }
    bool Is0(const ObjectRef<KVVariable>& slot) { return Of(slot) == 0; }
    bool Set(const ObjectRef<KVVariable>& slot) { return Of(slot) != 0; }
    bool FetchedIs0() const { return fFetched->GetBoolean() == 0; }
    bool Failed() const { return fFailed; }

private:
    KVVariable* fFetched;
    bool fFailed = false;
};

using VaskelValue = bool (*)(VaskelReads&, int32_t node);

struct VaskelRule {
    // The target: a registered slot, or a variable fetched by id.
    const ObjectRef<KVVariable>* fSlot;
    int32_t fTargetId;
    // The variable the rule reads by id; 0 for none.
    int32_t fFetchId;
    VaskelValue fValue;
};

const ObjectRef<KVVariable>* N2(size_t index) { return &gVaskelNode2[index]; }
const ObjectRef<KVVariable>* N3(size_t index) { return &gVaskelNode3[index]; }
const ObjectRef<KVVariable>* N6(size_t index) { return &gVaskelNode6[index]; }

const std::array<VaskelRule, 16>& VaskelRules()
{
    static const std::array<VaskelRule, 16> rules = {{
        {N2(13), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 2 && !(r.Set(gVaskelNode2[1]) && r.Set(gVaskelNode2[0]));
         }},
        {N2(14), 0, 0, [](VaskelReads& r, int32_t node) { return node == 2 && r.Is0(gVaskelNode2[2]); }},
        {nullptr, 5053, 5054,
         [](VaskelReads& r, int32_t node) { return node == 2 && r.Is1(gVaskelNode2[0]) && r.FetchedIs0(); }},
        {N2(15), 0, 4553,
         [](VaskelReads& r, int32_t node) { return node == 2 && r.Is1(gVaskelNode2[3]) && r.FetchedIs0(); }},
        {N2(16), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 2 && r.Is1(gVaskelNode2[10]) && r.Is0(gVaskelNode2[11]);
         }},
        {N2(18), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 2 && r.Is1(gVaskelNode2[3]) && r.Is1(gVaskelNode2[4]) && r.Is1(gVaskelNode2[5]) &&
                    r.Is1(gVaskelNode2[6]) &&
                    !(r.Set(gVaskelNode2[7]) && r.Set(gVaskelNode2[8]) && r.Set(gVaskelNode2[9]));
         }},
        {N2(17), 0, 1990, [](VaskelReads& r, int32_t node) {
             return node == 2 && r.Is1(gVaskelNode2[11]) && r.FetchedIs0() && r.Is0(gVaskelNode2[12]);
         }},
        {N2(19), 0, 0, [](VaskelReads&, int32_t) { return true; }},
        {N3(13), 0, 0, [](VaskelReads& r, int32_t node) { return node == 3 && r.Is0(gVaskelNode3[0]); }},
        {N3(17), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(gVaskelNode3[1]) && r.Is0(gVaskelNode3[2]);
         }},
        {N3(14), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(gVaskelNode3[2]) && r.Is0(gVaskelNode3[4]);
         }},
        {N3(15), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(gVaskelNode3[4]) && r.Is0(gVaskelNode3[5]);
         }},
        {N3(16), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(gVaskelNode3[5]) &&
                    !(r.Set(gVaskelNode3[6]) && r.Set(gVaskelNode3[7]) && r.Set(gVaskelNode3[8]));
         }},
        {N3(12), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 3 && r.Is1(gVaskelNode3[6]) &&
                    !(r.Set(gVaskelNode3[9]) && r.Set(gVaskelNode3[10]) && r.Set(gVaskelNode3[11]));
         }},
        {N6(3), 0, 5155,
         [](VaskelReads& r, int32_t node) { return node == 6 && r.Is1(gVaskelNode6[0]) && r.FetchedIs0(); }},
        {N6(4), 0, 0, [](VaskelReads& r, int32_t node) {
             return node == 6 && r.Is1(gVaskelNode6[1]) && r.Is0(gVaskelNode6[2]);
         }},
    }};
    return rules;
}

bool VaskelRuleTargets(const VaskelRule& rule, int32_t id)
{
    if (rule.fSlot != nullptr) return !rule.fSlot->IsNull() && (*rule.fSlot)->fID == id;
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
            if (fetched.IsNull()) return false;
        }
        ObjectRef<KVVariable> target =
            rule.fSlot != nullptr ? *rule.fSlot : FindContent<KVVariable>(rule.fTargetId);
        if (target.IsNull()) return false;
        VaskelReads reads(fetched.Get());
        const bool value = rule.fValue(reads, node);
        if (reads.Failed()) return false;
        target->SetBoolean(value ? 1 : 0);
        return true;
    }
    return true;
}

void SendVaskelEmailOnce()
{
    const ObjectRef<KVVariable> gate = FindContent<KVVariable>(kVaskelEmailGateVariable);
    const ObjectRef<KVVariable> sent = FindContent<KVVariable>(kVaskelEmailSentVariable);
    if (gate.IsNull() || sent.IsNull() || gVaskelNode2[13].IsNull()) return;
    if (gVaskelNode2[13]->GetBoolean() != 0 || gate->GetBoolean() != 0 || sent->GetBoolean() != 0) return;
    if (GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder; holder != nullptr) {
        AddEmailToGameState(*holder, kVaskelEmailAsset);
    }
    sent->SetBoolean(1);
}

}  // namespace

void RegisterVaskelNode2(const std::array<KVVariable*, 20>& variables) { ReplaceVaskelSlots(gVaskelNode2, variables); }
void RegisterVaskelNode3(const std::array<KVVariable*, 18>& variables) { ReplaceVaskelSlots(gVaskelNode3, variables); }
void RegisterVaskelNode6(const std::array<KVVariable*, 5>& variables) { ReplaceVaskelSlots(gVaskelNode6, variables); }

void UpdateVaskelVariable(KVVariable* variable)
{
    if (variable == nullptr) return;
    const int32_t node = CurrentNodeValue();
    if (!ApplyVaskelRule(variable->fID, node)) return;
    if (node == 2) SendVaskelEmailOnce();
}

void ReleaseVaskelVariables()
{
    for (ObjectRef<KVVariable>& slot : gVaskelNode2) slot = ObjectRef<KVVariable>();
    for (ObjectRef<KVVariable>& slot : gVaskelNode3) slot = ObjectRef<KVVariable>();
    for (ObjectRef<KVVariable>& slot : gVaskelNode6) slot = ObjectRef<KVVariable>();
}
