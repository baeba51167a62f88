#include "core/ObjectRef.h"

void PersistentObject::ReleaseChild(PersistentObject* child) {
    if (child != nullptr) child->fParent = nullptr;
}

void PersistentObject::AddRef() {
    // The 16-bit count used to wrap from 65535 to 0; it is pinned there instead.
    if (fRefCnt != kPinnedCount) ++fRefCnt;
}

void PersistentObject::ReleaseRef() {
    // A count of 0 used to wrap to 65535; an uncounted object is left alone.
    if (fRefCnt == 0 || fRefCnt == kPinnedCount) return;
    if (--fRefCnt != 0) return;
    if (fParent != nullptr) fParent->ReleaseChild(this);
    delete this;
}

// --- ObjectRef ---

ObjectRef::ObjectRef(PersistentObject* object) : fObject(object) {
    if (fObject != nullptr) fObject->AddRef();
}

ObjectRef::ObjectRef(const ObjectRef& other) : ObjectRef(other.fObject) {}

ObjectRef& ObjectRef::operator=(const ObjectRef& other) {
    if (this != &other && fObject != other.fObject) {
        PersistentObject* const next = other.fObject;
        if (next != nullptr) next->AddRef();
        ReleaseObject(fObject);
        fObject = next;
    }
    return *this;
}

ObjectRef::~ObjectRef() { ReleaseObject(fObject); }

void ObjectRef::Release() {
    ReleaseObject(fObject);
    fObject = nullptr;
}

void ObjectRef::ReleaseObject(PersistentObject* object) {
    if (object != nullptr) object->ReleaseRef();
}
