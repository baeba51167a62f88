#include "content/LocalVariable.h"

#include <array>

#include "content/KVTrigger.h"

namespace {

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
