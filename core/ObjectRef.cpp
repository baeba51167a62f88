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
