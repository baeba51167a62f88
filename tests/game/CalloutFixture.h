#pragma once

// Callout actions in the content store, variables in the saved-state store, a
// live table and queue, and kind-6 actions dispatched by name.

#include <gtest/gtest.h>

#include <initializer_list>

#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "game/CalloutTable.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace callout_fixtures {

class CalloutFixture : public WorldFixture {
protected:
    CalloutFixture() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }
    ~CalloutFixture() override { fWorld.fQueue.DeleteAll(); }

    // An Integer variable holding value, unmarked.
    ObjectRef<KVVariable> Variable(int32_t value)
    {
        auto* const variable = new KVVariable();
        variable->SetInteger(value);
        ObjectRef<KVVariable> held(variable, kAdoptRef);
        fDatabase->StateStore().AddObject(variable, 1, 0);
        variable->SetDirty(0);
        return held;
    }

    ObjectRef<KVAction> Callout(const char* name, std::initializer_list<Operand> arguments, bool condition = false)
    {
        ObjectRef<KVAction> action = Add(new KVAction());
        action->SetKind(KVAction::kCallout);
        if (condition) {
            action->SetHasCondition(true);
            action->SetConditionLeft(Operand(1, Operand::kInteger));
            action->SetConditionRight(Operand(1, Operand::kInteger));
            action->SetConditionOperator(0);
        }
        action->SetFunctionName(String(name));
        action->SetArgumentCount(static_cast<uint32_t>(arguments.size()));
        uint32_t index = 0;
        for (const Operand& argument : arguments) action->SetArgument(index++, argument);
        return action;
    }

    static Operand Var(const ObjectRef<KVVariable>& variable) { return Operand(variable->fID, Operand::kVariable); }
    static Operand Int(int32_t value) { return Operand(value, Operand::kInteger); }

    runtime_fixtures::RuntimeWorld fWorld;
    CalloutDispatchScope fDispatch;
};

}  // namespace callout_fixtures
