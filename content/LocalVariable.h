#pragma once

#include <cstdint>

#include "core/String.h"

// The 24 scratch variables of a running trigger, named by a script operand's
// 32-bit code: 8 Integer locals (codes 0..7), 12 Boolean (10000..10011) and
// 4 Character (20000..20003).
//
// (1) A code in none of the three ranges decodes to Integer local 0, so every
//     code names some local.
// (2) With no trigger, a read gives 0 and a write does nothing.
class KVTrigger;
class Operand;
class OperandScope;
enum class StatementOperator : uint8_t;

enum LocalType : uint32_t {
    kIntegerLocal = 0,
    kBooleanLocal = 1,
    kCharacterLocal = 2,
};

// 8, 12 or 4; 0 for any other type.
uint32_t LocalVariableCount(uint32_t type);
// "Integer", "Boolean" or "Character"; "" for any other type.
SafeString LocalTypeName(uint32_t type);

class LocalVariable {
public:
    LocalVariable() = default;
    LocalVariable(uint32_t type, uint32_t index) : fType(type), fIndex(index) {}
    LocalVariable(const LocalVariable&) = default;
    LocalVariable& operator=(const LocalVariable&) = default;
    virtual ~LocalVariable() = default;

    static LocalVariable FromData(uint32_t code);
    // Decodes the code into this local.
    void SetFromData(uint32_t code);
    // 0 for a type that is none of the three.
    uint32_t Encode() const;

    uint32_t GetType() const { return fType; }
    uint32_t GetIndex() const { return fIndex; }
    void Set(uint32_t type, uint32_t index) {
        fType = type;
        fIndex = index;
    }

    // The type's name and the letter 'A' plus the index: "BooleanL".
    SafeString GetName() const;

    // The Character local sign-extended.
    int32_t GetValue(KVTrigger* trigger) const;
    // An Integer local takes the value, a Boolean 1 for non-zero, a
    // Character the low byte.
    void SetValue(int32_t value, KVTrigger* trigger) const;

    // The statements with this local on the left, through scope (the running
    // trigger's locals, which keep each type's rule); a null scope changes
    // nothing. The right side counts by its number: a text is ignored.
    void Assign(const Operand& right, OperandScope* scope) const;
    void Increment(OperandScope* scope) const;
    void Decrement(OperandScope* scope) const;
    void AddAssign(const Operand& right, OperandScope* scope) const;
    void SubtractAssign(const Operand& right, OperandScope* scope) const;
    void MultiplyAssign(const Operand& right, OperandScope* scope) const;
    void DivideAssign(const Operand& right, OperandScope* scope) const;
    void ModuloAssign(const Operand& right, OperandScope* scope) const;

    bool operator==(const LocalVariable& other) const {
        return fType == other.fType && fIndex == other.fIndex;
    }

    uint32_t fType = kIntegerLocal;
    uint32_t fIndex = 0;

private:
    // The new value of the operator on the local's value and right's number
    // (no right for "++" and "--").
    void Store(StatementOperator op, const Operand* right, OperandScope* scope) const;
};
