#pragma once

#include <cstdint>

#include "content/EventArgs.h"
#include "content/KVTrigger.h"
#include "content/LocalVariable.h"
#include "content/Operand.h"

// The locals and event arguments of a running trigger, as operands reach
// them; without a trigger, reads give 0 and writes do nothing.
class TriggerOperandScope final : public OperandScope {
public:
    explicit TriggerOperandScope(KVTrigger* trigger) : fTrigger(trigger) {}

    int32_t GetLocalValue(uint32_t code) override { return LocalVariable::FromData(code).GetValue(fTrigger); }
    void SetLocalValue(uint32_t code, int32_t value) override {
        LocalVariable::FromData(code).SetValue(value, fTrigger);
    }
    int32_t GetEventValue(uint32_t index) override {
        return fTrigger != nullptr ? fTrigger->GetEventArgs().GetValue(EventParamRef(index)) : 0;
    }

private:
    KVTrigger* fTrigger;
};
