/*
 * Pairs the steps of a persistent object's life with the same steps on the embedded part
 * reference, so that the object and its separately stored ID list are saved, resized and purged
 * together. In the record the base's bytes come first and the part reference follows, an order
 * Read and Write must share. Joining the file runs base then part; leaving it runs part then base.
 */
#include "objectdb/lists/PartManager.h"

#include "core/SavedValue.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

[[maybe_unused]] const bool sPartManagerRegistered = [] {
    RegisterPartManagerClass();
    return true;
}();

CNeoPersist* NewPartManager() { return new CNeoPartMgr(); }


}  // namespace

void RegisterPartManagerClass() {
    new CNeoMetaClass(CNeoPartMgr::kClassId, CNeoPersist::kClassId, "CNeoPartMgr", &NewPartManager, nullptr,
                      kNeoNullTag);
}

CNeoPartMgr::CNeoPartMgr()
    : fPart(this, CNeoIDList::kClassId, kNeoNullTag, CNeoPersist::kClassId) {}

int32_t CNeoPartMgr::StoredLength(const CNeoFormat* format) {
    format = FormatOrCurrent(format);
    return CNeoPersist::StoredLength(format) + CNeoPartRef::StoredLength(format);
}

bool CNeoPartMgr::GetAttribute(uint32_t tag, uint32_t type, void* value) {
    if (tag != kPartAttribute) return CNeoPersist::GetAttribute(tag, type, value);
    // The type is ignored, and a null value still answers true, so a caller can merely ask whether
    // the attribute exists.
    if (value != nullptr) *static_cast<CNeoPartRef**>(value) = &fPart;
    return true;
}

bool CNeoPartMgr::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    // Both commits run before their answers are combined; a single || expression would skip the
    // base whenever the part answered true.
    const bool part = fPart.Commit(stream, force, compact, descend);
    const bool base = CNeoPersist::Commit(stream, force, compact, descend);
    return part || base;
}

void CNeoPartMgr::Read(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Read(stream, tag);
    fPart.Read(stream);
}

void CNeoPartMgr::Write(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Write(stream, tag);
    fPart.Write(stream);
}

int32_t CNeoPartMgr::Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) {
    // The flag comes from the low 16 bits of b: 0x10000 passes false, 0x10001 passes true. A
    // nonzero answer ends the call before the base is asked.
    if (int32_t answer = fPart.Apply(function, data, (b & 0xFFFFu) != 0, b); answer != 0) return answer;
    return CNeoPersist::Apply(function, a, b, data);
}

bool CNeoPartMgr::ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) {
    if (fPart.ReplaceChild(old, replacement)) return true;
    return CNeoPersist::ReplaceChild(old, replacement);
}

void CNeoPartMgr::AddToFile() {
    CNeoPersist::AddToFile();
    fPart.AddToFile();
}

void CNeoPartMgr::RemoveFromFile() {
    fPart.RemoveFromFile();
    CNeoPersist::RemoveFromFile();
}

bool CNeoPartMgr::Revert() {
    fPart.Forget();
    return CNeoPersist::Revert();
}

void CNeoPartMgr::SetID(int32_t id) {
    if (fMark == 0) {
        CNeoPersist::SetID(id);
        return;
    }
    // Re-entering the object must not add the part's tree to the file again.
    const bool locked = fPart.SetLocked(true);
    try {
        CNeoPersist::SetID(id);
    } catch (...) {
        // The earlier lock state returns on failure too, so a part locked beforehand stays locked.
        fPart.SetLocked(locked);
        throw;
    }
    fPart.SetLocked(locked);
}

void CNeoPartMgr::CopyFrom(CNeoPersist* other) {
    CNeoPersist::CopyFrom(other);
    if (auto* from = dynamic_cast<CNeoPartMgr*>(other); from != nullptr && from != this) fPart.CopyFrom(from->fPart);
}

uint32_t CNeoPartMgr::Resize(const CNeoFormat* oldFormat, const CNeoFormat* newFormat) {
    fPart.Resize(oldFormat, newFormat);
    return CNeoPersist::Resize(oldFormat, newFormat);
}

bool CNeoPartMgr::CanPurge(int32_t amount) {
    // A loaded root that refuses settles the answer, before the location can be dropped.
    if (fPart.fRoot != nullptr && !fPart.fRoot->CanPurge(amount)) return false;
    if (amount > 0 && PersistentPurgePass > 4) fPart.fLocation.Drop();
    return CNeoPersist::CanPurge(amount);
}

bool CNeoPartMgr::Purge(int32_t& amount) {
    if (!fPart.Purge(amount)) return false;
    return CNeoPersist::Purge(amount);
}
