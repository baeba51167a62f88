#pragma once

#include <cstdint>

#include "content/EventArgs.h"
#include "content/LocalVariable.h"
#include "core/ObjectRef.h"
#include "core/String.h"

// One value slot of a script action: a persistent variable, a local of the
// running trigger, a constant, an argument of the handled event or an asset
// list. Evaluating never fails: whatever is missing reads as 0.
// (1) The default operand, Integer 0, stands for a missing operand.
// (2) Greater-than compares unsigned 32-bit, so negative numbers and
//     characters from 128 on count as large.
class GameDatabase;
class KVAssetRef;
class KVAssetRefList;
class KVVariable;
enum class StatementOperator : uint8_t;

// What the running trigger lends an operand: its locals by code and its copy
// of the handled event's arguments by index. A null scope stands for no
// running trigger.
class OperandScope {
public:
    virtual int32_t GetLocalValue(uint32_t code) = 0;
    // The local keeps its own type's rule: a Boolean 0 or 1, a Character
    // the low byte.
    virtual void SetLocalValue(uint32_t code, int32_t value) = 0;
    virtual int32_t GetEventValue(uint32_t index) = 0;

protected:
    ~OperandScope() = default;
};

enum class ValueClass : uint8_t { kBool = 0, kStr = 1, kChar = 2, kInt = 3, kAsset = 4 };

// "Bool", "Str", "Char", "Int", "Asset"; "" for any other.
SafeString ValueClassName(uint32_t valueClass);

class Operand {
public:
    enum Kind : int32_t {
        kVariable = 0,
        kLocal = 1,
        kInteger = 2,
        kCharacter = 3,
        kEventParam = 4,
        kAssetList = 5,
    };

    Operand() = default;
    Operand(int32_t data, int32_t kind) : fData(data), fKind(kind) {}
    // As action records store it: only the kind's low 8 bits count.
    Operand(int32_t data, uint8_t kind) : fData(data), fKind(kind) {}
    virtual ~Operand() = default;
    Operand(const Operand&) = default;
    Operand& operator=(const Operand&) = default;

    void CopyFrom(const Operand& other) { *this = other; }
    bool operator==(const Operand& other) const { return fData == other.fData && fKind == other.fKind; }
    bool operator!=(const Operand& other) const { return !(*this == other); }

    int32_t GetData() const { return fData; }
    int32_t GetKind() const { return fKind; }
    int8_t GetCharacter() const { return static_cast<int8_t>(fData & 0xFF); }

    void SetVariable(int32_t id) { Set(id, kVariable); }
    void SetLocal(int32_t code) { Set(code, kLocal); }
    void SetLocal(const LocalVariable& local) { Set(static_cast<int32_t>(local.Encode()), kLocal); }
    void SetInteger(int32_t value) { Set(value, kInteger); }
    void SetCharacter(int8_t character) { Set(character, kCharacter); }
    void SetEventParam(int32_t index) { Set(index, kEventParam); }
    void SetEventParam(const EventParamRef& param) { Set(static_cast<int32_t>(param.GetIndex()), kEventParam); }
    void SetAssetList(int32_t id) { Set(id, kAssetList); }

    // The variable the datum names, whatever the kind; null when missing.
    ObjectRef<KVVariable> GetVariable(GameDatabase* database = nullptr) const;
    // The asset list the datum names, whatever the kind; null when missing.
    ObjectRef<KVAssetRefList> GetAssetRefList(GameDatabase* database = nullptr) const;
    // That list's first asset; null also for an empty list.
    ObjectRef<KVAssetRef> GetFirstAsset(GameDatabase* database = nullptr) const;
    // The datum read as a local's code and as an event argument's index.
    LocalVariable GetLocal() const { return LocalVariable::FromData(static_cast<uint32_t>(fData)); }
    EventParamRef GetEventParam() const { return EventParamRef(static_cast<uint32_t>(fData)); }

    // The operand's number; a String variable also sets isText and gives its
    // text. scope null: locals and event arguments read 0.
    int32_t Evaluate(SafeString& text, bool& isText, OperandScope* scope) const;

    // The text form, into out: a variable "Owner::name" ("" when missing), a
    // local "Local::IntegerA", an event argument "Event::" and its name for
    // eventType, a number read unsigned, a character, an asset list its
    // first asset's name and, when it holds more, " ... " and the last's.
    SafeString& GetText(SafeString& out, uint32_t eventType) const;
    // " (Int)", " (const Str)"; "" for a missing variable.
    SafeString GetTypedText() const;

    ValueClass GetValueClass() const;
    SafeString GetValueClassName() const { return ValueClassName(static_cast<uint32_t>(GetValueClass())); }
    static bool IsCompatible(ValueClass left, ValueClass right);

    // The condition operators.
    static bool Equals(const Operand& left, const Operand& right, OperandScope* scope);
    static bool NotEquals(const Operand& left, const Operand& right, OperandScope* scope) {
        return !Equals(left, right, scope);
    }
    static bool Greater(const Operand& left, const Operand& right, OperandScope* scope);
    static bool Less(const Operand& left, const Operand& right, OperandScope* scope) {
        return !Greater(left, right, scope) && !Equals(left, right, scope);
    }
    static bool GreaterOrEqual(const Operand& left, const Operand& right, OperandScope* scope) {
        return Greater(left, right, scope) || Equals(left, right, scope);
    }
    static bool LessOrEqual(const Operand& left, const Operand& right, OperandScope* scope) {
        return !Greater(left, right, scope);
    }
    static bool And(const Operand& left, const Operand& right, OperandScope* scope);
    static bool Or(const Operand& left, const Operand& right, OperandScope* scope);
    // By the stored operator code 0..7; false for any other code.
    static bool Compare(uint32_t code, const Operand& left, const Operand& right, OperandScope* scope);

    // The statements, one operation per operator, on left: a variable or a
    // local; any other kind, a missing variable or a local without scope
    // changes nothing.
    static void Assign(const Operand& left, const Operand& right, OperandScope* scope);
    static void Increment(const Operand& left, OperandScope* scope);
    static void Decrement(const Operand& left, OperandScope* scope);
    static void AddAssign(const Operand& left, const Operand& right, OperandScope* scope);
    static void SubtractAssign(const Operand& left, const Operand& right, OperandScope* scope);
    static void MultiplyAssign(const Operand& left, const Operand& right, OperandScope* scope);
    static void DivideAssign(const Operand& left, const Operand& right, OperandScope* scope);
    static void ModuloAssign(const Operand& left, const Operand& right, OperandScope* scope);
    // The statement of a stored operator: calls its operation above; "++" and
    // "--" leave right unread.
    static void Execute(StatementOperator op, const Operand& left, const Operand& right, OperandScope* scope);

    int32_t fData = 0;
    int32_t fKind = kInteger;

private:
    void Set(int32_t data, int32_t kind) {
        fData = data;
        fKind = kind;
    }
};
