#include "content/KVEnabled.h"

#include <cstring>

#include "content/GameDatabase.h"
#include "objectdb/base/ValueConversion.h"

const RecordShape& KVEnabled::Record() {
    static constexpr RecordDescription<KVEnabled, 3> kRecord{{
        Long<&KVEnabled::fTargetId>("fTargetId", 101),
        Byte<&KVEnabled::fEnabled>("fEnabled", 102),
        Byte<&KVEnabled::fTargetClass>("fTargetClass", 103),
    }};
    return kRecord;
}

bool KVEnabled::GetAttribute(uint32_t tag, uint32_t type, void* value) {
    if (tag != kTargetClassAttribute) return DescribedPersist::GetAttribute(tag, type, value);
    const int32_t targetClass = fTargetClass;
    if (type == kValueLong) {
        std::memcpy(value, &targetClass, sizeof targetClass);
    } else {
        ConvertValue(&targetClass, kValueLong, value, type);
    }
    return true;
}

void KVEnabled::SetTarget(const CNeoPersist* object) {
    if (object == nullptr) return;
    fTargetClass = static_cast<uint8_t>(object->ClassId());
    fTargetId = object->fID;
    ApplyStateEvent(kEventModified);
}

ObjectRef<CNeoPersist> KVEnabled::GetTarget(GameDatabase* database) const {
    return FindContentObject(fTargetClass, fTargetId, database);
}

void KVEnabled::SetEnabled(bool flag) {
    fEnabled = flag ? 1 : 0;
    ApplyStateEvent(kEventModified);
}
