/*
 * Keeps the counts of shared objects and deletes an object when its last holder lets go.
 * ReleaseRef only reports that a count reached 0; CountedPtr::Release does the deleting, and
 * CountedRef works through the CountedPtr inside it.
 */
#include "core/RefCounted.h"

RefCounted* RefCounted::AddRef(RefCounted* object) {
    if (object != nullptr) ++object->fRefCount;
    return object;
}

bool RefCounted::ReleaseRef(RefCounted* object) {
    if (object == nullptr || object->fRefCount == 0) return false;
    return --object->fRefCount == 0;
}

uint32_t RefCounted::Count(const RefCounted* object) { return object != nullptr ? object->fRefCount : 0; }

uint32_t RefCounted::IsShared(const RefCounted* object) { return object != nullptr ? object->fShared : 1; }

void RefCounted::SetShared(RefCounted* object, uint32_t flag) {
    if (object != nullptr) object->fShared = flag;
}

// --- CountedPtr ---

CountedPtr::CountedPtr(RefCounted* target) : fTarget(RefCounted::AddRef(target)) {}

CountedPtr::CountedPtr(const CountedPtr& other) : fTarget(RefCounted::AddRef(other.fTarget)) {}

CountedPtr& CountedPtr::operator=(const CountedPtr& other) {
    // With equal targets the count already held stays valid.
    if (this != &other && fTarget != other.fTarget) {
        // Counted before Release, because deleting the old target may drop a count that it held on
        // the new one.
        RefCounted* const next = RefCounted::AddRef(other.fTarget);
        Release();
        fTarget = next;
    }
    return *this;
}

CountedPtr::~CountedPtr() { CountedPtr::Release(); }

void CountedPtr::Release() {
    if (fTarget != nullptr && RefCounted::ReleaseRef(fTarget)) {
        delete fTarget;
        fTarget = nullptr;
    }
}

// --- CountedRef ---

CountedRef::CountedRef(RefCounted* target) : fPointer(target) {}

CountedRef::CountedRef(const CountedRef& other) : fPointer(other.fPointer) {}

CountedRef::CountedRef(const CountedPtr& pointer) : fPointer(pointer) {}

CountedRef::~CountedRef() {
    // Release leaves fTarget set while others still hold the object. Unless it is cleared,
    // fPointer's own destructor, which runs next, would drop a second count: 2 would fall to 0 and
    // the object would vanish under its other holder.
    fPointer.Release();
    fPointer.fTarget = nullptr;
}

CountedRef& CountedRef::Assign(const CountedRef& other) {
    if (this == &other) return *this;
    // Take the new count first: when both hold the same object, releasing ours
    // must not bring it to 0.
    RefCounted* const next = RefCounted::AddRef(other.Target());
    fPointer.Release();
    fPointer.fTarget = next;
    return *this;
}
