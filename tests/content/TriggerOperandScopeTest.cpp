/*
 * Checks that operands evaluated through a TriggerOperandScope see the event arguments and locals
 * of its trigger, that an assignment stores by the local's type, and that a scope without a
 * trigger reads 0 and ignores writes.
 */
#include "content/TriggerOperandScope.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "content/EventArgs.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "content/Operand.h"
#include "core/ObjectRef.h"

namespace KESTRO_UNITY_ID {

// Operands read a running trigger's event arguments and locals, and
// statements write its locals by their own type's rule.
TEST(TriggerOperandScopeTest, OperandsReachTheRunningTriggersArgumentsAndLocals) {
    ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
    EventArgs args;
    args.Set(EventParamRef(1), 640);
    trigger->SetEventArgs(args);
    TriggerOperandScope scope(trigger.Get());

    Operand argument;
    argument.SetEventParam(1);
    SafeString text;
    bool isText = false;
    EXPECT_EQ(argument.Evaluate(text, isText, &scope), 640);
    // Index 7 lies past the five argument slots, so it reads 0.
    argument.SetEventParam(7);
    EXPECT_EQ(argument.Evaluate(text, isText, &scope), 0);

    const int32_t booleanLocal = 10003;
    Operand local;
    local.SetLocal(booleanLocal);
    // Code 10003 is Boolean local 3, so the assigned 5 is stored as 1.
    Operand::Execute(StatementOperator::kAssign, local, Operand(5, Operand::kInteger), &scope);
    EXPECT_EQ(local.Evaluate(text, isText, &scope), 1);
    EXPECT_EQ(scope.GetLocalValue(booleanLocal), 1);

    TriggerOperandScope none(nullptr);
    EXPECT_EQ(none.GetEventValue(1), 0);
    none.SetLocalValue(booleanLocal, 1);
    EXPECT_EQ(none.GetLocalValue(booleanLocal), 0);
}

}  // namespace
