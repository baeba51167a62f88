#pragma once

#include <cstdint>

#include "content/KVValueObjects.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/lists/RecordFields.h"

// The script's named, typed value, kept with the saved game. A number, a
// character or a truth value lies in fValue itself; a text, a blob or a list
// lies in a value object of the saved-state store whose id fValue holds.
//
// Record after the persistent prefix, big-endian; the stored order is not the
// tags':
//   0  text  fName        (tag 101)  the text's reference (mark, length)
//   8  u32   fValue       (tag 103)
//  12  u32   fOwnerId     (tag 105)  the owning content object; 0 none
//  16  u8    fOwnerClass  (tag 104)  its class id; 0 none
//  17  u8    fType        (tag 102)  low 7 bits the type code, 0x80 the const mark
class GameDatabase;
class Operand;
class OperandScope;

// The eight operators of a statement, by their stored codes.
enum class StatementOperator : uint8_t {
    kAssign = 0,
    kIncrement = 1,
    kDecrement = 2,
    kAddAssign = 3,
    kSubtractAssign = 4,
    kMultiplyAssign = 5,
    kDivideAssign = 6,
    kModuloAssign = 7,
};

// The new number of a statement on the current number a and the right
// side's r, in wrapping 32-bit arithmetic; "/=" and "%=" divide unsigned and
// leave a as it is when r is 0, so that a script can never stop the game by
// dividing by zero.
uint32_t StatementResult(StatementOperator op, uint32_t a, uint32_t r);

class KVVariable : public DescribedPersist<KVVariable> {
public:
    static constexpr int32_t kClassId = 83;
    static const RecordShape& Record();

    enum VariableType : uint8_t {
        kCharacter = 0,
        kInteger = 1,
        kBoolean = 2,
        kString = 3,
        kBlob = 5,
        kList = 6,
    };
    static constexpr uint8_t kConstMark = 0x80;
    static constexpr uint8_t kTypeMask = 0x7F;

    // A Boolean 0 without name or owner, marked changed.
    KVVariable();

    const SafeString& GetName() const { return fName; }
    void SetName(const char* name);
    uint8_t GetType() const { return fType & kTypeMask; }
    // Keeps the const mark. The value object of the old type stays where it
    // is: the value links release it.
    void SetType(uint8_t type);
    bool IsConst() const { return (fType & kConstMark) != 0; }
    // Marked changed like every other change of the type byte, so that a
    // change of the mark alone is saved too.
    void SetConst(bool flag);

    int8_t GetCharacter() const { return static_cast<int8_t>(fValue & 0xFF); }
    int32_t GetInteger() const { return fValue; }
    int32_t GetBoolean() const { return fValue; }
    int32_t GetValueId() const { return fValue; }
    // Not marked changed: the value links mark the variable themselves.
    void SetValueId(int32_t id) { fValue = id; }

    uint8_t GetOwnerClass() const { return fOwnerClass; }
    uint32_t GetOwnerId() const { return fOwnerId; }
    // Records the owner's class and id; null changes nothing.
    void SetOwner(const CNeoPersist* owner);

    // The objects the stored ids name, from database (null: the current
    // one); null for none. The value objects are looked up whatever the type.
    ObjectRef<CNeoPersist> GetOwnerObject(GameDatabase* database = nullptr) const;
    ObjectRef<KVString> GetStringObject(GameDatabase* database = nullptr) const;
    ObjectRef<KVBlob> GetBlobObject(GameDatabase* database = nullptr) const;
    ObjectRef<PersistentList> GetListObject(GameDatabase* database = nullptr) const;
    // The text of the value's KVString, "" without one. The text value is
    // marked changed, as it is read for editing.
    SafeString& GetString(SafeString& out, GameDatabase* database = nullptr) const;

    // Every setter first releases the old value object (ReleaseValue), so no
    // value object is left without its variable. database null: the current
    // one.
    void SetCharacter(int8_t character, GameDatabase* database = nullptr);
    void SetInteger(int32_t value, GameDatabase* database = nullptr);
    // Stores value as it is, not reduced to 0 or 1.
    void SetBoolean(int32_t value, GameDatabase* database = nullptr);
    // A new KVString in the saved-state store; nothing at all without a
    // database.
    void SetString(const char* text, GameDatabase* database = nullptr);
    // Stores under the current type: the character's low byte, the number,
    // 0 or 1, or the text; blob and list types store nothing.
    void SetValue(int32_t number, const char* text);
    // Removes the value object from the saved-state store (when there is a
    // database), then leaves the variable Boolean 0, const mark kept.
    void ReleaseValue(GameDatabase* database = nullptr);
    // The number statements and comparisons read; a String variable sets
    // isText, copies its text to text and answers its first character.
    int32_t GetValue(SafeString& text, bool& isText) const;

    // A statement with this variable on the left; the result is stored under
    // the variable's own type, and the variable is marked changed even when
    // the value stays.
    void Execute(StatementOperator op, const Operand& right, OperandScope* scope);
    void Assign(const Operand& right, OperandScope* scope) { Execute(StatementOperator::kAssign, right, scope); }
    void Increment(OperandScope* scope);
    void Decrement(OperandScope* scope);
    void AddAssign(const Operand& right, OperandScope* scope) { Execute(StatementOperator::kAddAssign, right, scope); }
    void SubtractAssign(const Operand& right, OperandScope* scope) {
        Execute(StatementOperator::kSubtractAssign, right, scope);
    }
    void MultiplyAssign(const Operand& right, OperandScope* scope) {
        Execute(StatementOperator::kMultiplyAssign, right, scope);
    }
    void DivideAssign(const Operand& right, OperandScope* scope) {
        Execute(StatementOperator::kDivideAssign, right, scope);
    }
    void ModuloAssign(const Operand& right, OperandScope* scope) {
        Execute(StatementOperator::kModuloAssign, right, scope);
    }

    // The per-kind tests of conditions. Greater-than is unsigned 32-bit.
    bool EqualsOperand(const Operand& operand, OperandScope* scope) const {
        return CompareWithOperand(operand, scope, false);
    }
    bool GreaterThanOperand(const Operand& operand, OperandScope* scope) const {
        return CompareWithOperand(operand, scope, true);
    }
    // False for a String variable whose text is longer than one character.
    bool EqualsNumber(int32_t number) const { return CompareWithNumber(number, false); }
    bool GreaterThanNumber(int32_t number) const { return CompareWithNumber(number, true); }

    SafeString GetTypeName() const;
    SafeString GetShortTypeName() const;

    SafeString fName;
    int32_t fValue = 0;
    uint32_t fOwnerId = 0;
    uint8_t fOwnerClass = 0;
    uint8_t fType = kBoolean;

private:
    bool CompareWithOperand(const Operand& operand, OperandScope* scope, bool greater) const;
    bool CompareWithNumber(int32_t number, bool greater) const;
};

// "Character", "Integer", "Boolean", "String" (full), or "Char", "Int",
// "Bool", "Str"; "" from code 4 on.
SafeString VariableTypeName(uint32_t type, bool full);
