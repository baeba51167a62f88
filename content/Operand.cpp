/*
 * Gives a script operand its text, number and value class, compares two operands and carries out
 * statements on them. The kind decides what fData means: an object id, a local's code, a plain
 * number, a character or the index of an event argument. Variables are looked up in the database
 * at each use, while locals and event arguments are read through the OperandScope. And and Or are
 * built on Equals. Execute picks a statement method, which lets OnLeft find the variable or local
 * to change.
 */
#include "content/Operand.h"

#include <array>
#include <string>

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRefList.h"
#include "content/KVVariable.h"
#include "content/LocalVariable.h"

namespace {

// A name's position is the number of its value class. The rows and columns of kCompatible use the
// same order, so a new class changes both tables and the row width of 5 in IsCompatible.
constexpr std::array<const char*, 5> kValueClassNames = {"Bool", "Str", "Char", "Int", "Asset"};

// Row: the left class, column: the right one.
// clang-format off
constexpr std::array<uint32_t, 25> kCompatible = {
    1, 0, 0, 1, 0,  // Bool
    0, 1, 1, 0, 0,  // Str
    0, 1, 1, 1, 0,  // Char
    1, 0, 1, 1, 0,  // Int
    0, 0, 0, 0, 1,  // Asset
};
// clang-format on

int32_t LocalValue(int32_t code, OperandScope* scope) {
    // Without a scope a local reads as 0, just as an event argument does below; Greater therefore
    // has to test for a null scope itself.
    return scope != nullptr ? scope->GetLocalValue(static_cast<uint32_t>(code)) : 0;
}

int32_t EventValue(int32_t index, OperandScope* scope) {
    return scope != nullptr ? scope->GetEventValue(static_cast<uint32_t>(index)) : 0;
}

// Order is unsigned throughout: -1 counts as 4294967295 and is above 5.
bool Above(int32_t a, int32_t b) { return static_cast<uint32_t>(a) > static_cast<uint32_t>(b); }

// The prefix a variable's text form takes from its owner's class.
const char* OwnerPrefix(uint8_t ownerClass) {
    // The cases are class ids and must stay in step with the kClassId of each class, such as 42
    // for KVViewPoint and 43 for KVView. An id not listed here reads as "Icon".
    switch (ownerClass) {
        case 39:
            return "Title";
        case 40:
            return "Node";
        case 41:
            return "Loc";
        case 42:
            return "ViewPt";
        case 43:
            return "View";
        case 45:
            return "Char";
        case 49:
            return "Conv";
        case 51:
            return "Nav";
        case 53:
            return "Asset";
        case 55:
            return "Expl";
        case 79:
            return "Iface";
        default:
            return "Icon";
    }
}

}  // namespace

namespace {

// The name of an asset list's first asset and, when it holds more, " ... "
// and the last one's; the list's current entry is as it was afterwards.
void AppendAssetListText(SafeString& text, KVAssetRefList& list) {
    const uint32_t count = list.Items().Count();
    if (count == 0) return;
    ObjectRef<KVAssetRef> first = list.FirstAsset();
    if (!first.IsNull()) text.Append(first->GetName());
    // A single asset is both first and last, so stopping here keeps its name from appearing twice.
    // Three assets A, B and C give "A ... C".
    if (count == 1) return;
    ObjectRef<KVAssetRef> last;
    {
        RefListCursorScope walk(&list.fItems);
        // The index is noted before the last item is fetched and put back before the scope ends.
        // The variable last is declared outside the block, so its reference still holds the asset
        // when the name is read below.
        const int32_t noted = list.Items().CurrentIndex();
        last = ObjectRef<KVAssetRef>(list.Items().RefAtIndex(static_cast<int32_t>(count - 1)));
        list.RestoreIndex(noted);
    }
    text.AppendText(" ... ");
    if (!last.IsNull()) text.Append(last->GetName());
}

}  // namespace

SafeString& Operand::GetText(SafeString& out, uint32_t eventType) const {
    // The text is built apart and copied to out at the end, so out loses its former content even
    // when nothing is found: a missing variable or list gives an empty text.
    SafeString text;
    switch (fKind) {
        case kVariable: {
            ObjectRef<KVVariable> variable = GetVariable();
            if (variable.IsNull()) break;
            text = OwnerPrefix(variable->GetOwnerClass());
            text.AppendText("::");
            text.Append(variable->GetName());
            break;
        }
        case kLocal:
            text = "Local::";
            text.Append(GetLocal().GetName());
            break;
        case kInteger:
            // Shown unsigned, which matches the order used by Above: fData -1 reads "4294967295".
            text = std::to_string(static_cast<uint32_t>(fData)).c_str();
            break;
        case kCharacter:
            // Only the low byte of fData is shown.
            text = SafeString(static_cast<char>(fData & 0xFF), 1);
            break;
        case kEventParam:
            text = "Event::";
            text.Append(GetEventParamName(static_cast<uint32_t>(fData), eventType));
            break;
        case kAssetList: {
            ObjectRef<KVAssetRefList> list = GetAssetRefList();
            if (!list.IsNull()) AppendAssetListText(text, *list.Get());
            break;
        }
        default:
            break;
    }
    out = text;
    return out;
}

SafeString Operand::GetTypedText() const {
    SafeString text;
    bool isConst = false;
    if (fKind == kVariable) {
        ObjectRef<KVVariable> variable = GetVariable();
        // GetValueClass answers kInt for a missing variable; returning early keeps such an operand
        // from being shown as " (Int)".
        if (variable.IsNull()) return text;
        isConst = variable->IsConst();
    }
    text = " (";
    if (isConst) text.AppendText("const ");
    text.AppendText(GetValueClassName().Text());
    text.AppendText(")");
    return text;
}

SafeString ValueClassName(uint32_t valueClass) {
    // The number comes in unchecked, so 5 and above give an empty text instead of reading past the
    // table.
    if (valueClass >= kValueClassNames.size()) return SafeString();
    return SafeString(kValueClassNames[valueClass]);
}

ObjectRef<KVVariable> Operand::GetVariable(GameDatabase* database) const {
    // The kind is not tested here: fData is taken as an object id whatever it holds, so a caller
    // has to check fKind first. The same goes for GetAssetRefList.
    return FindContent<KVVariable>(fData, database);
}

ObjectRef<KVAssetRefList> Operand::GetAssetRefList(GameDatabase* database) const {
    return FindContent<KVAssetRefList>(fData, database);
}

ObjectRef<KVAssetRef> Operand::GetFirstAsset(GameDatabase* database) const {
    ObjectRef<KVAssetRefList> list = GetAssetRefList(database);
    return list.IsNull() ? ObjectRef<KVAssetRef>() : list->FirstAsset();
}

int32_t Operand::Evaluate(SafeString& text, bool& isText, OperandScope* scope) const {
    // Both outputs are reset first, so a caller sees no text left from an earlier call. Of the
    // kinds handled here, only a variable can set them again.
    text = "";
    isText = false;
    switch (fKind) {
        case kVariable: {
            ObjectRef<KVVariable> variable = GetVariable();
            return variable.IsNull() ? 0 : variable->GetValue(text, isText);
        }
        case kLocal:
            return LocalValue(fData, scope);
        case kInteger:
            return fData;
        case kCharacter:
            return GetCharacter();
        case kEventParam:
            return EventValue(fData, scope);
        default:
            // An asset list ends up here, since it has no number of its own.
            return 0;
    }
}

ValueClass Operand::GetValueClass() const {
    switch (fKind) {
        case kVariable: {
            ObjectRef<KVVariable> variable = GetVariable();
            // A missing variable counts as an Int, in line with Evaluate, which gives the number 0
            // for it.
            if (variable.IsNull()) return ValueClass::kInt;
            switch (variable->GetType()) {
                case KVVariable::kCharacter:
                    return ValueClass::kChar;
                case KVVariable::kBoolean:
                    return ValueClass::kBool;
                case KVVariable::kString:
                    return ValueClass::kStr;
                default:
                    return ValueClass::kInt;
            }
        }
        case kLocal:
            switch (GetLocal().GetType()) {
                case kBooleanLocal:
                    return ValueClass::kBool;
                case kCharacterLocal:
                    return ValueClass::kChar;
                default:
                    return ValueClass::kInt;
            }
        case kCharacter:
            return ValueClass::kChar;
        case kAssetList:
            return ValueClass::kAsset;
        default:
            // Integers and event arguments both come here, so an event argument is classed as Int
            // whatever it carries.
            return ValueClass::kInt;
    }
}

bool Operand::IsCompatible(ValueClass left, ValueClass right) {
    // The table is read row by row, in the order of its row labels: Str against Int is 1 * 5 + 3 =
    // 8, which holds 0, while Bool against Int is 0 * 5 + 3 = 3, which holds 1.
    const uint32_t index = static_cast<uint32_t>(left) * 5 + static_cast<uint32_t>(right);
    return index < kCompatible.size() && kCompatible[index] != 0;
}

bool Operand::Equals(const Operand& left, const Operand& right, OperandScope* scope) {
    // This comes before any lookup, so two operands alike under == are equal even when their
    // variable is missing or scope is null.
    if (left == right) return true;
    switch (left.fKind) {
        case kVariable: {
            ObjectRef<KVVariable> variable = left.GetVariable();
            return !variable.IsNull() && variable->EqualsOperand(right, scope);
        }
        case kLocal:
        case kEventParam: {
            SafeString text;
            bool isText = false;
            // Only the number counts and a text is dropped. An asset list on the right therefore
            // compares as 0 here, whereas against a constant on the left it compares by its fData.
            const int32_t value = right.Evaluate(text, isText, scope);
            return value == (left.fKind == kLocal ? LocalValue(left.fData, scope) : EventValue(left.fData, scope));
        }
        case kInteger:
        case kCharacter:
            break;
        default:
            return false;
    }
    // From here on the left side is a constant, and the kind of the right side decides how its
    // value is fetched. A missing variable is equal to no constant, not even 0.
    const int32_t n = left.fData;
    switch (right.fKind) {
        case kVariable: {
            ObjectRef<KVVariable> variable = right.GetVariable();
            return !variable.IsNull() && variable->EqualsNumber(n);
        }
        case kLocal:
            return n == LocalValue(right.fData, scope);
        case kEventParam:
            return n == EventValue(right.fData, scope);
        case kInteger:
        case kCharacter:
        case kAssetList:
            return n == right.fData;
        default:
            return false;
    }
}

bool Operand::Greater(const Operand& left, const Operand& right, OperandScope* scope) {
    switch (left.fKind) {
        case kVariable: {
            ObjectRef<KVVariable> variable = left.GetVariable();
            return !variable.IsNull() && variable->GreaterThanOperand(right, scope);
        }
        case kLocal:
        case kEventParam: {
            // A missing trigger makes every greater-than of a local or an
            // event argument false.
            if (scope == nullptr) return false;
            SafeString text;
            bool isText = false;
            const int32_t value = right.Evaluate(text, isText, scope);
            return Above(left.fKind == kLocal ? LocalValue(left.fData, scope) : EventValue(left.fData, scope), value);
        }
        case kInteger:
        case kCharacter:
            break;
        default:
            return false;
    }
    const int32_t n = left.fData;
    switch (right.fKind) {
        case kVariable: {
            ObjectRef<KVVariable> variable = right.GetVariable();
            // The variable can only be asked about itself, so "n above variable" is found as
            // "variable neither above nor equal to n". With n = 7 and a variable of 5 both tests
            // fail and the result is true; with n = 5 the equality makes it false.
            return !variable.IsNull() && !variable->GreaterThanNumber(n) && !variable->EqualsNumber(n);
        }
        case kLocal:
        case kEventParam: {
            const int32_t value =
                right.fKind == kLocal ? LocalValue(right.fData, scope) : EventValue(right.fData, scope);
            // The same reversal as for a variable: n = 3 against a local of 8 makes greater true
            // and the result false. With a null scope value is 0 and greater is false, so the
            // result is true for every n except 0.
            const bool greater = scope != nullptr && Above(value, n);
            return !greater && n != value;
        }
        case kInteger:
        case kCharacter:
        case kAssetList:
            return Above(n, right.fData);
        default:
            return false;
    }
}

bool Operand::And(const Operand& left, const Operand& right, OperandScope* scope) {
    const Operand zero;
    // An operand counts as true when it differs from a default-made Operand. The right side is
    // looked at only if the left one passed.
    return !Equals(left, zero, scope) && !Equals(right, zero, scope);
}

bool Operand::Or(const Operand& left, const Operand& right, OperandScope* scope) {
    const Operand zero;
    // False only when both sides equal zero; the right side is looked at only if the left one
    // does.
    return !(Equals(left, zero, scope) && Equals(right, zero, scope));
}

bool Operand::Compare(uint32_t code, const Operand& left, const Operand& right, OperandScope* scope) {
    switch (code) {
        case 0:
            return Equals(left, right, scope);
        case 1:
            return NotEquals(left, right, scope);
        case 2:
            return Greater(left, right, scope);
        case 3:
            return Less(left, right, scope);
        case 4:
            return GreaterOrEqual(left, right, scope);
        case 5:
            return LessOrEqual(left, right, scope);
        case 6:
            return And(left, right, scope);
        case 7:
            return Or(left, right, scope);
        default:
            // A code above 7 makes the condition false and raises no error.
            return false;
    }
}

namespace {

// Calls statement with the variable or the local that left names, as a
// KVVariable& or a LocalVariable&; other kinds and missing variables are left
// out.
template <class Statement>
void OnLeft(const Operand& left, Statement statement) {
    switch (left.GetKind()) {
        case Operand::kVariable: {
            // The reference is held until the statement returns, so the variable cannot go away
            // while it is being changed.
            ObjectRef<KVVariable> variable = left.GetVariable();
            if (!variable.IsNull()) statement(*variable.Get());
            return;
        }
        case Operand::kLocal: {
            // This copy only names the slot. The statement writes through scope, so the new value
            // reaches the running trigger and the copy itself stays as it is.
            const LocalVariable local = left.GetLocal();
            statement(local);
            return;
        }
        default:
            return;
    }
}

}  // namespace

void Operand::Assign(const Operand& left, const Operand& right, OperandScope* scope) {
    // The lambda is compiled once for KVVariable and once for const LocalVariable. Both classes
    // therefore need an Assign that takes these arguments, and the local's must be const. The same
    // holds for each statement method below.
    OnLeft(left, [&](auto& target) { target.Assign(right, scope); });
}

void Operand::Increment(const Operand& left, OperandScope* scope) {
    OnLeft(left, [&](auto& target) { target.Increment(scope); });
}

void Operand::Decrement(const Operand& left, OperandScope* scope) {
    OnLeft(left, [&](auto& target) { target.Decrement(scope); });
}

void Operand::AddAssign(const Operand& left, const Operand& right, OperandScope* scope) {
    OnLeft(left, [&](auto& target) { target.AddAssign(right, scope); });
}

void Operand::SubtractAssign(const Operand& left, const Operand& right, OperandScope* scope) {
    OnLeft(left, [&](auto& target) { target.SubtractAssign(right, scope); });
}

void Operand::MultiplyAssign(const Operand& left, const Operand& right, OperandScope* scope) {
    OnLeft(left, [&](auto& target) { target.MultiplyAssign(right, scope); });
}

void Operand::DivideAssign(const Operand& left, const Operand& right, OperandScope* scope) {
    OnLeft(left, [&](auto& target) { target.DivideAssign(right, scope); });
}

void Operand::ModuloAssign(const Operand& left, const Operand& right, OperandScope* scope) {
    OnLeft(left, [&](auto& target) { target.ModuloAssign(right, scope); });
}

void Operand::Execute(StatementOperator op, const Operand& left, const Operand& right, OperandScope* scope) {
    // Increment and decrement leave right unused, so its content does not matter for them. There
    // is no default: a value outside the listed operators changes nothing.
    switch (op) {
        case StatementOperator::kAssign: return Assign(left, right, scope);
        case StatementOperator::kIncrement: return Increment(left, scope);
        case StatementOperator::kDecrement: return Decrement(left, scope);
        case StatementOperator::kAddAssign: return AddAssign(left, right, scope);
        case StatementOperator::kSubtractAssign: return SubtractAssign(left, right, scope);
        case StatementOperator::kMultiplyAssign: return MultiplyAssign(left, right, scope);
        case StatementOperator::kDivideAssign: return DivideAssign(left, right, scope);
        case StatementOperator::kModuloAssign: return ModuloAssign(left, right, scope);
    }
}
