#include "content/KVVariable.h"

#include <array>

#include "content/GameDatabase.h"

namespace {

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
    fType = static_cast<uint8_t>((fType & kConstMark) | (type & kTypeMask));
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetConst(bool flag) {
    fType = static_cast<uint8_t>(flag ? (fType | kConstMark) : (fType & kTypeMask));
    ApplyStateEvent(kEventModified);
}

void KVVariable::SetOwner(const CNeoPersist* owner) {
    if (owner == nullptr) return;
    fOwnerClass = static_cast<uint8_t>(owner->ClassId());
    fOwnerId = static_cast<uint32_t>(owner->fID);
    ApplyStateEvent(kEventModified);
}

ObjectRef<CNeoPersist> KVVariable::GetOwnerObject(GameDatabase* database) const {
    return FindContentObject(fOwnerClass, static_cast<int32_t>(fOwnerId), database);
}

ObjectRef<KVString> KVVariable::GetStringObject(GameDatabase* database) const {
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

SafeString KVVariable::GetTypeName() const { return VariableTypeName(GetType(), true); }

SafeString KVVariable::GetShortTypeName() const { return VariableTypeName(GetType(), false); }

SafeString VariableTypeName(uint32_t type, bool full) {
    if (type >= kFullTypeNames.size()) return SafeString();
    return SafeString(full ? kFullTypeNames[type] : kShortTypeNames[type]);
}
