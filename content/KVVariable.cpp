/*
 * Changes, reads and compares a script variable, whose type byte and fValue have to change
 * together because the type decides whether fValue is a number or an object's id. Execute reads
 * the left side through GetValue, evaluates the right side, lets StatementResult do the arithmetic
 * and writes back through the setter of the type it began with. The setters go through
 * ReleaseValue first, so an old value object leaves the store before fValue is overwritten.
 * Comparisons read through GetValue too and follow the same split between text and number.
 */
#include "content/KVVariable.h"

#include <array>

#include "content/GameDatabase.h"
#include "content/Operand.h"

namespace {

// Both tables are indexed by the type code, so their order must follow kCharacter 0 to kString 3.
constexpr std::array<const char*, 4> kFullTypeNames = {"Character", "Integer", "Boolean", "String"};
constexpr std::array<const char*, 4> kShortTypeNames = {"Char", "Int", "Bool", "Str"};

}  // namespace

const RecordShape& KVVariable::Record() {
    static constexpr RecordDescription<KVVariable, 5> kRecord{{
        Text<&KVVariable::fName>("fName", 101),
        Long<&KVVariable::fValue>("fValue", 103),
        Long<&KVVariable::fOwnerId>("fOwnerId", 105),
        Byte<&KVVariable::fOwnerClass>("fOwnerClass", 104),
        Byte<&KVVariable::fType>("fType", 102),
    }};
    return kRecord;
}

KVVariable::KVVariable() { ApplyStateEvent(kEventModified); }

void KVVariable::SetName(const char* name) {
    fName = name;
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetType(uint8_t type) {
    // Only the low seven bits are replaced: a const Boolean 0x82 set to kString becomes 0x83. The
    // mark is merely recorded; neither the setters nor Execute test it.
    fType = static_cast<uint8_t>((fType & kConstMark) | (type & kTypeMask));
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetConst(bool flag) {
    fType = static_cast<uint8_t>(flag ? (fType | kConstMark) : (fType & kTypeMask));
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetOwner(const CNeoPersist* owner) {
    if (owner == nullptr) return;
    // Class and id are copied, and no reference to the owner is kept, so the owner needs its final
    // id before this call. The class id is cut to one byte and must fit in 0 to 255.
    fOwnerClass = static_cast<uint8_t>(owner->ClassId());
    fOwnerId = static_cast<uint32_t>(owner->fID);
    ApplyStateEvent(kEventModified);
}

ObjectRef<CNeoPersist> KVVariable::GetOwnerObject(GameDatabase* database) const {
    return FindContentObject(fOwnerClass, static_cast<int32_t>(fOwnerId), database);
}

ObjectRef<KVString> KVVariable::GetStringObject(GameDatabase* database) const {
    // An Integer 12 would look up the KVString with id 12, so callers check the type first, as
    // ReleaseValue and GetValue do.
    return FindContent<KVString>(fValue, database);
}

ObjectRef<KVBlob> KVVariable::GetBlobObject(GameDatabase* database) const {
    return FindContent<KVBlob>(fValue, database);
}

ObjectRef<PersistentList> KVVariable::GetListObject(GameDatabase* database) const {
    return FindContent<PersistentList>(fValue, database);
}

SafeString& KVVariable::GetString(SafeString& out, GameDatabase* database) const {
    ObjectRef<KVString> value = GetStringObject(database);
    if (value.IsNull()) {
        out = "";
    } else {
        out = value->TextForEdit();
    }
    return out;
}

void KVVariable::ReleaseValue(GameDatabase* database) {
    if (database == nullptr) database = CurrentGameDatabase();
    if (database == nullptr) return;
    // The type picks the class to look up, since fValue alone does not tell an id from a number.
    // Each ObjectRef holds its object until the removal has returned.
    switch (GetType()) {
        case kString:
            if (ObjectRef<KVString> value = GetStringObject(database); !value.IsNull())
                RemoveVariableValue(database, value.Get(), this);
            break;
        case kBlob:
            if (ObjectRef<KVBlob> value = GetBlobObject(database); !value.IsNull())
                RemoveVariableValue(database, value.Get(), this);
            break;
        case kList:
            if (ObjectRef<PersistentList> value = GetListObject(database); !value.IsNull())
                RemoveVariableValue(database, value.Get(), this);
            break;
        default:
            break;
    }
    // Needed for plain numbers and for ids that found no object; after a removal the variable is
    // already Boolean 0.
    SetType(kBoolean);
    fValue = 0;
}

void KVVariable::SetCharacter(int8_t character, GameDatabase* database) {
    ReleaseValue(database);
    SetType(kCharacter);
    // The sign is extended: character -23 is stored as 0xFFFFFFE9, and GetCharacter gets -23 back
    // from the low byte.
    fValue = character;
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetInteger(int32_t value, GameDatabase* database) {
    ReleaseValue(database);
    SetType(kInteger);
    fValue = value;
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetBoolean(int32_t value, GameDatabase* database) {
    ReleaseValue(database);
    SetType(kBoolean);
    fValue = value;
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetString(const char* text, GameDatabase* database) {
    if (database == nullptr) database = CurrentGameDatabase();
    // Checked before the release, so that without a database the old value survives.
    if (database == nullptr) return;
    ReleaseValue(database);
    // The text is copied only after the old value is released, so it must not point into this
    // variable's own KVString. The new object's first reference passes to the ObjectRef.
    ObjectRef<KVString> value(new KVString(text), kAdoptRef);
    // This sets type and id. If no store is open it fails, and the variable stays the Boolean 0
    // that ReleaseValue left.
    AddVariableValue(database, value.Get(), this);
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetValue(int32_t number, const char* text) {
    switch (GetType()) {
        case kCharacter:
            // Only the low byte counts: 321 is 0x141, which stores 0x41, or 65.
            SetCharacter(static_cast<int8_t>(number & 0xFF));
            break;
        case kInteger:
            SetInteger(number);
            break;
        case kBoolean:
            SetBoolean(number != 0 ? 1 : 0);
            break;
        case kString:
            SetString(text != nullptr ? text : "");
            break;
        default:
            break;
    }
}

int32_t KVVariable::GetValue(SafeString& text, bool& isText) const {
    text = "";
    isText = false;
    switch (GetType()) {
        case kCharacter:
            return GetCharacter();
        case kInteger:
        case kBoolean:
            return fValue;
        case kString: {
            isText = true;
            GetString(text);
            const char* chars = text.Text();
            // "A5" answers 65 and an empty text 0; a byte from 0x80 up comes out negative.
            return chars != nullptr ? static_cast<int8_t>(chars[0]) : 0;
        }
        default:
            return 0;
    }
}

namespace {

// The codes a text takes a character of: the printable ones without space.
bool IsGraphicChar(uint32_t code) { return code >= 33 && code <= 126; }

const char* TextOf(const SafeString& text) { return text.Text() != nullptr ? text.Text() : ""; }

}  // namespace

// Signed values pass through as their 32-bit patterns: 0 decremented gives 0xFFFFFFFF, read back
// as -1, and -6 divided by 2 gives 2147483645, not -3.
uint32_t StatementResult(StatementOperator op, uint32_t a, uint32_t r) {
    switch (op) {
        case StatementOperator::kAssign:
            return r;
        case StatementOperator::kIncrement:
            return a + 1;
        case StatementOperator::kDecrement:
            return a - 1;
        case StatementOperator::kAddAssign:
            return a + r;
        case StatementOperator::kSubtractAssign:
            return a - r;
        case StatementOperator::kMultiplyAssign:
            return a * r;
        case StatementOperator::kDivideAssign:
            return r != 0 ? a / r : a;
        case StatementOperator::kModuloAssign:
            return r != 0 ? a % r : a;
    }
    // Reached only by an operator value outside the eight listed, which leaves the number
    // unchanged.
    return a;
}

void KVVariable::Execute(StatementOperator op, const Operand& right, OperandScope* scope) {
    // Kept from the start because the setters pass through Boolean while releasing the old value.
    // Blob and list variables return before the right side is evaluated.
    const uint8_t type = GetType();
    if (type != kCharacter && type != kInteger && type != kBoolean && type != kString) return;
    SafeString current;
    bool currentIsText = false;
    const uint32_t a = static_cast<uint32_t>(GetValue(current, currentIsText));
    SafeString rightText;
    bool rightIsText = false;
    uint32_t r = 0;
    // "++" and "--" have no right side.
    if (op != StatementOperator::kIncrement && op != StatementOperator::kDecrement)
        r = static_cast<uint32_t>(right.Evaluate(rightText, rightIsText, scope));
    const uint32_t n = StatementResult(op, a, r);
    switch (type) {
        case kCharacter:
            // The result wraps to a signed byte: 127 incremented becomes -128.
            SetCharacter(static_cast<int8_t>(n & 0xFF));
            return;
        case kInteger:
            SetInteger(static_cast<int32_t>(n));
            return;
        case kBoolean:
            // A Boolean is reduced to 0 or 1 after the arithmetic, so decrementing 0 gives 1, as
            // 0xFFFFFFFF is not zero.
            SetBoolean(n != 0 ? 1 : 0);
            return;
        default:
            break;
    }
    SafeString text;
    const char lowByte[2] = {static_cast<char>(r & 0xFF), 0};
    // A number joins a text as the character its low byte codes, not as digits: 65 adds "A", while
    // 5 or a space adds nothing.
    const char* tail = rightIsText ? TextOf(rightText) : (IsGraphicChar(r & 0xFF) ? lowByte : "");
    if (op == StatementOperator::kAssign) {
        text = tail;
    } else {
        // Operators other than "=" and "+=" keep the text, yet it is still stored below as a new
        // KVString.
        text = TextOf(current);
        if (op == StatementOperator::kAddAssign) text.AppendText(tail);
    }
    SetString(TextOf(text));
}

void KVVariable::Increment(OperandScope* scope) { Execute(StatementOperator::kIncrement, Operand(), scope); }

void KVVariable::Decrement(OperandScope* scope) { Execute(StatementOperator::kDecrement, Operand(), scope); }

namespace {

// A text side counts as a number only when it holds exactly one character.
bool OneCharacter(const SafeString& text) { return text.Length() == 1; }

}  // namespace

// Equality or greater-than with a side, by the one rule of conditions: two
// texts compare as texts, a text and a number only when the text holds one
// character, two numbers as numbers (greater-than unsigned).
bool KVVariable::CompareWithOperand(const Operand& operand, OperandScope* scope, bool greater) const {
    SafeString text;
    bool isText = false;
    const int32_t v = GetValue(text, isText);
    SafeString rightText;
    bool rightIsText = false;
    const int32_t r = operand.Evaluate(rightText, rightIsText, scope);
    if (isText && rightIsText) {
        const int order = CompareText(TextOf(text), TextOf(rightText));
        return greater ? order > 0 : order == 0;
    }
    // "A" equals 65 by its first character, but "AB" or an empty text against a number fails both
    // tests, so a false greater-than does not mean less or equal.
    if (isText != rightIsText && !OneCharacter(isText ? text : rightText)) return false;
    return greater ? static_cast<uint32_t>(v) > static_cast<uint32_t>(r) : v == r;
}

bool KVVariable::CompareWithNumber(int32_t number, bool greater) const {
    SafeString text;
    bool isText = false;
    const int32_t v = GetValue(text, isText);
    // An empty text passes here and reads as 0, so it equals the number 0, unlike in
    // CompareWithOperand.
    if (isText && text.Length() > 1) return false;
    return greater ? static_cast<uint32_t>(v) > static_cast<uint32_t>(number) : number == v;
}

SafeString KVVariable::GetTypeName() const { return VariableTypeName(GetType(), true); }

SafeString KVVariable::GetShortTypeName() const { return VariableTypeName(GetType(), false); }

SafeString VariableTypeName(uint32_t type, bool full) {
    // Blob 5 and list 6 lie past the tables and get an empty name. The code must come without the
    // const mark, as GetType returns it.
    if (type >= kFullTypeNames.size()) return SafeString();
    return SafeString(full ? kFullTypeNames[type] : kShortTypeNames[type]);
}
