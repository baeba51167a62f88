/*
 * Plugs unsigned 32-bit attributes into the index machinery: a metaclass record ties the node
 * class to a key maker, which builds an object's key or tells how much of a select the index can
 * use. Both requests read CurrentKeyTag, so it must name the index's attribute before the key
 * maker is called. A key is an AND of value and ID.
 */
#include "objectdb/indexes/ULongIndex.h"

#include <cstring>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/ObjectServices.h"

namespace {

[[maybe_unused]] const bool sULongIndexRegistered = [] {
    RegisterULongIndexClass();
    return true;
}();

// The object's CurrentKeyTag attribute as "ul~g"; false when it has none or
// the value does not convert.
bool ReadKey(CNeoPersist* object, uint32_t& key) {
    bool readable = false;
    // A failure inside GetAttribute skips the assignment, so readable stays false.
    CNeoFailure::Try([&] { readable = object->GetAttribute(CurrentKeyTag, kValueULong, &key); });
    return readable;
}

}  // namespace

void RegisterULongIndexClass() {
    new CNeoMetaClass(CNeoULongIndex::kClassId, 0, "CNeoULongIndex", &CNeoULongIndex::New, &ULongKeyMaker,
                      CNeoULongIndex::kKeyTag);
}

uintptr_t ULongKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t) {
    if (request == kMakeKeyRequest) {
        auto* object = static_cast<CNeoPersist*>(subject);
        if (object == nullptr) return 0;
        uint32_t value = 0;
        if (!ReadKey(object, value)) return 0;
        DatabaseSelect* key = new CNeoULongKey(CurrentKeyTag, value, object->fID);
        return reinterpret_cast<uintptr_t>(key);
    }
    if (request == kCanSearchRequest) {
        auto* select = static_cast<DatabaseSelect*>(subject);
        // No select at all, or one on the key attribute itself, counts as one usable part. An AND
        // select on value and ID can reach 2; other selects get 0 from AnalyseKey.
        if (select == nullptr || select->Kind() == CurrentKeyTag) return 1;
        const uint32_t tags[3] = {CurrentKeyTag, DatabaseSelect::kIDKind, kNeoNullTag};
        return static_cast<uintptr_t>(CNeoAndSelect::AnalyseKey(select, tags));
    }
    return 0;
}

// --- CNeoULongKey -----------------------------------------------------------

CNeoULongKey::CNeoULongKey(uint32_t value, int32_t id) : CNeoULongKey(CurrentKeyTag, value, id) {}

CNeoULongKey::CNeoULongKey(uint32_t keyTag, uint32_t value, int32_t id) : fValuePart(keyTag, value), fIDPart(id) {
    AddPart(&fValuePart);
    AddPart(&fIDPart);
    fLeadingCount = 2;
}

CNeoULongKey::~CNeoULongKey() {
    // The two parts live inside the key: take them out before the composite
    // destroys what it holds.
    for (int16_t i = fCount - 1; i >= 0; --i) {
        // Running from the end keeps i valid while RemovePart closes gaps. Parts added from
        // elsewhere stay for the composite to destroy.
        if (fParts[i] == &fValuePart || fParts[i] == &fIDPart) RemovePart(i);
    }
}

// --- CNeoULongIndex ---------------------------------------------------------

CNeoPersist* CNeoULongIndex::New() { return new CNeoULongIndex(); }
