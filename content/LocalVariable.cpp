/*
 * Translates between a 32-bit operand code and a pair of type and index, and reads, writes and
 * computes on the trigger variable that the pair names. GetValue and SetValue go straight to a
 * trigger. The statement methods all end in Store, which works on an OperandScope and passes it
 * the encoded code instead of the pair.
 */
#include "content/LocalVariable.h"

#include <array>

#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "content/Operand.h"

namespace {

// Indexed by LocalType, so the order must follow that enum. Each base plus its count must stay at
// or below the next base, or two locals would share a code.
constexpr std::array<uint32_t, 3> kCodeBases = {0, 10000, 20000};

}  // namespace

uint32_t LocalVariableCount(uint32_t type) {
    switch (type) {
        case kIntegerLocal: return KVTrigger::kIntegerLocalCount;
        case kBooleanLocal: return KVTrigger::kBooleanLocalCount;
        case kCharacterLocal: return KVTrigger::kCharacterLocalCount;
        default: return 0;
    }
}

SafeString LocalTypeName(uint32_t type) {
    switch (type) {
        case kIntegerLocal: return SafeString("Integer");
        case kBooleanLocal: return SafeString("Boolean");
        case kCharacterLocal: return SafeString("Character");
        default: return SafeString();
    }
}

LocalVariable LocalVariable::FromData(uint32_t code) {
    LocalVariable local;
    local.SetFromData(code);
    return local;
}

void LocalVariable::SetFromData(uint32_t code) {
    // Code 10011 fails the Integer range (0 to 7), then fits Boolean, as 10000 <= 10011 < 10012,
    // and gives index 11. Code 10012 fits no range and ends as Integer local 0.
    for (uint32_t type = kIntegerLocal; type <= kCharacterLocal; ++type) {
        const uint32_t base = kCodeBases[type];
        if (base <= code && code < base + LocalVariableCount(type)) {
            Set(type, code - base);
            return;
        }
    }
    Set(kIntegerLocal, 0);
}

uint32_t LocalVariable::Encode() const {
    // The type is tested before it indexes kCodeBases. Character index 3 gives 20003.
    return fType <= kCharacterLocal ? fIndex + kCodeBases[fType] : 0;
}

SafeString LocalVariable::GetName() const {
    return SafeString(LocalTypeName(fType) + static_cast<char>('A' + fIndex));
}

int32_t LocalVariable::GetValue(KVTrigger* trigger) const {
    if (trigger == nullptr) return 0;
    switch (fType) {
        case kIntegerLocal: return trigger->GetIntegerLocal(fIndex);
        case kBooleanLocal: return trigger->GetBooleanLocal(fIndex);
        case kCharacterLocal: return trigger->GetCharacterLocal(fIndex);
        default: return 0;
    }
}

void LocalVariable::SetValue(int32_t value, KVTrigger* trigger) const {
    if (trigger == nullptr) return;
    switch (fType) {
        case kIntegerLocal: trigger->SetIntegerLocal(fIndex, value); break;
        case kBooleanLocal: trigger->SetBooleanLocal(fIndex, value); break;
        case kCharacterLocal: trigger->SetCharacterLocal(fIndex, value); break;
        default: break;
    }
}

// The right side is evaluated first, then the local is read, combined and written back under the
// same code. Both numbers go to StatementResult as unsigned bit patterns, so -1 arrives as
// 4294967295.
void LocalVariable::Store(StatementOperator op, const Operand* right, OperandScope* scope) const {
    if (scope == nullptr) return;
    uint32_t r = 0;
    if (right != nullptr) {
        SafeString text;
        bool isText = false;
        r = static_cast<uint32_t>(right->Evaluate(text, isText, scope));
    }
    const uint32_t a = static_cast<uint32_t>(scope->GetLocalValue(Encode()));
    scope->SetLocalValue(Encode(), static_cast<int32_t>(StatementResult(op, a, r)));
}

void LocalVariable::Assign(const Operand& right, OperandScope* scope) const {
    Store(StatementOperator::kAssign, &right, scope);
}

// A null right skips the evaluation in Store and leaves r at 0; Decrement does the same.
void LocalVariable::Increment(OperandScope* scope) const { Store(StatementOperator::kIncrement, nullptr, scope); }

void LocalVariable::Decrement(OperandScope* scope) const { Store(StatementOperator::kDecrement, nullptr, scope); }

void LocalVariable::AddAssign(const Operand& right, OperandScope* scope) const {
    Store(StatementOperator::kAddAssign, &right, scope);
}

void LocalVariable::SubtractAssign(const Operand& right, OperandScope* scope) const {
    Store(StatementOperator::kSubtractAssign, &right, scope);
}

void LocalVariable::MultiplyAssign(const Operand& right, OperandScope* scope) const {
    Store(StatementOperator::kMultiplyAssign, &right, scope);
}

void LocalVariable::DivideAssign(const Operand& right, OperandScope* scope) const {
    Store(StatementOperator::kDivideAssign, &right, scope);
}

void LocalVariable::ModuloAssign(const Operand& right, OperandScope* scope) const {
    Store(StatementOperator::kModuloAssign, &right, scope);
}
