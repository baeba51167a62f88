/*
 * Keeps a registry of class descriptions by class id and the list of indexes each class uses. A
 * description registers itself on construction, and the registry holds one reference to it until
 * it is replaced or all are released. Adding or removing an index changes one class and can then
 * repeat the change in its registered descendants. Inherited index entries name an owner class,
 * whose use count tells when the owner's entry can go.
 */
#include "objectdb/base/MetaClass.h"

#include <cstring>
#include <new>

namespace {

// Zero-initialised before any static initialiser runs, so classes may
// register from static initialisers in any order.
CNeoMetaClass* sRegistry[CNeoMetaClass::kTableSize];

bool InRange(int32_t id) { return id >= CNeoMetaClass::kFirstClassId && id <= CNeoMetaClass::kLastClassId; }

// The id is not checked here, so callers test InRange first or loop between the first and last
// class id. The reference lets them replace the entry as well as read it.
CNeoMetaClass*& Slot(int32_t id) { return sRegistry[id - CNeoMetaClass::kFirstClassId]; }

}  // namespace

MetaClassBase::MetaClassBase(int32_t id, int32_t parentId, const char* name, CNeoFactory factory)
    : fFactory(factory), fParentCount(parentId != 0 ? 1 : 0), fClassId(id), fParentId(parentId), fName{} {
    // One byte less than the capacity is copied, and fName starts zeroed, so a longer name is cut
    // but still ends in a null byte.
    if (name != nullptr) std::strncpy(fName, name, kNameCapacity - 1);
}

CNeoMetaClass::CNeoMetaClass(int32_t id, int32_t parentId, const char* name, CNeoFactory factory,
                             CNeoKeyMaker keyMaker, uint32_t keyTag)
    : MetaClassBase(id, parentId, name, factory) {
    // A class with a parent, and class 1, describes stored objects. Any other is an index class:
    // its first entry only carries the key tag for KeyTag and is not counted as an index.
    if (parentId != 0 || id == 1) {
        // Every stored object of such a class is indexed by its ID.
        fIndexes[0] = CNeoMetaIndex{kIDIndexClass, id, kIDTag, 1};
        fIndexCount = 1;
    } else {
        fKeyMaker = keyMaker;
        fIndexes[0].fKeyTag = keyTag;
    }
    // Registration comes last, so the registry receives a description whose fields are filled in.
    Register(this);
}

void CNeoMetaClass::Register(CNeoMetaClass* meta) {
    // A description with an id outside the table stays unregistered and gains no reference.
    if (meta == nullptr || !InRange(meta->fClassId)) return;
    CNeoMetaClass* previous = Slot(meta->fClassId);
    // Registering the same description twice must not add a second reference, since the slot gives
    // up only one.
    if (previous == meta) return;
    ++meta->fRefCnt;
    Slot(meta->fClassId) = meta;
    // The slot already points to the new description here. If this release deletes the old one,
    // its destructor sees that the slot is no longer its own and leaves it alone.
    if (previous != nullptr) previous->Release();
}

CNeoMetaClass::~CNeoMetaClass() {
    if (InRange(fClassId) && Slot(fClassId) == this) Slot(fClassId) = nullptr;
}

CNeoMetaClass* CNeoMetaClass::FromClassId(int32_t id) { return InRange(id) ? Slot(id) : nullptr; }

CNeoMetaClass* CNeoMetaClass::MetaClassFor(int32_t id) const { return FromClassId(id); }

CNeoMetaClass* CNeoMetaClass::ParentMetaClass(int16_t index) {
    if (index != 0) return nullptr;  // single inheritance
    // A class without a parent looks up id 0 and so gets the "Unknown" description kept there.
    const int32_t parentId = fParentCount != 0 ? fParentId : 0;
    if (!InRange(parentId)) return nullptr;
    // An "Unknown" made for parent id 0 earlier is answered again rather than
    // replaced, so that a pointer handed out before stays valid.
    CNeoMetaClass* parent = FromClassId(parentId);
    if (parent != nullptr) return parent;
    // Registers itself; on allocation failure the entry stays empty.
    (void)new (std::nothrow) CNeoMetaClass(parentId, 0, "Unknown", nullptr, nullptr, kNullTag);
    return FromClassId(parentId);
}

uint32_t CNeoMetaClass::KeyTag() const { return fIndexes[0].fKeyTag; }

int32_t CNeoMetaClass::FindIndexClassByKeyTag(uint32_t keyTag) {
    for (int32_t id = kFirstClassId; id <= kLastClassId; ++id) {
        const CNeoMetaClass* meta = Slot(id);
        // Only index classes are wanted. Classes with a parent and class 1 are passed over because
        // their first entry describes an index they use, not a key they provide.
        if (meta == nullptr || meta->fParentCount != 0 || id == 1) continue;
        if (meta->KeyTag() == keyTag) return id;
    }
    return 0;
}

bool CNeoMetaClass::InheritsFrom(int32_t classId) const {
    // The walk starts at the class itself, so a class inherits from itself. A parent id with no
    // registered description ends the walk with false.
    const CNeoMetaClass* meta = this;
    while (meta != nullptr) {
        if (meta->fClassId == classId) return true;
        if (meta->fParentCount == 0) return false;
        meta = FromClassId(meta->fParentId);
    }
    return false;
}

int16_t CNeoMetaClass::FindIndex(int32_t indexClassId, uint32_t keyTag) const {
    for (int16_t i = 0; i < fIndexCount; ++i) {
        if (fIndexes[i].fIndexClass == indexClassId && fIndexes[i].fKeyTag == keyTag) return i;
    }
    return -1;
}

void CNeoMetaClass::AddIndex(int32_t indexClassId, uint32_t keyTag, int32_t ownerClassId, bool propagate) {
    int16_t position = FindIndex(indexClassId, keyTag);
    // An index not yet listed goes to the end; one already listed is set again in its place.
    if (position < 0) position = fIndexCount;
    // Six entries at most; a seventh index has nowhere to go.
    if (position >= kMaxIndexes) return;
    SetIndex(position, indexClassId, keyTag, ownerClassId);
    if (!propagate) return;
    for (int32_t id = kFirstClassId; id <= kLastClassId; ++id) {
        CNeoMetaClass* other = Slot(id);
        if (id == 0 || id == fClassId || other == nullptr) continue;
        // Propagation is off for this call because the loop already reaches indirect descendants
        // through InheritsFrom. The owner is passed on unchanged, so with owner 0 each descendant
        // owns its own entry.
        if (other->InheritsFrom(fClassId)) other->AddIndex(indexClassId, keyTag, ownerClassId, false);
    }
}

void CNeoMetaClass::SetIndex(int16_t position, int32_t indexClassId, uint32_t keyTag, int32_t ownerClassId) {
    CNeoMetaIndex& entry = fIndexes[position];
    if (position >= fIndexCount) {
        fIndexCount = static_cast<int16_t>(position + 1);
        // Removing an entry leaves an old copy just past the count, so a slot taken into use again
        // is cleared first.
        entry = CNeoMetaIndex{};
    } else if (entry.fOwnerClass == fClassId || entry.fOwnerClass == 0) {
        --entry.fUseCount;
    } else {
        DropOwnerUse(entry.fOwnerClass, entry.fIndexClass, entry.fKeyTag);
    }
    entry.fIndexClass = indexClassId;
    entry.fKeyTag = keyTag;
    if (ownerClassId == 0 || ownerClassId == fClassId) {
        entry.fOwnerClass = fClassId;
        entry.fUseCount = 1;
        return;
    }
    entry.fOwnerClass = ownerClassId;
    CNeoMetaClass* owner = FromClassId(ownerClassId);
    if (owner == nullptr) return;
    const int16_t ownerPosition = owner->FindIndex(indexClassId, keyTag);
    // The owner counts its own use and one for each inheriting entry: with one subclass, its count
    // goes from 1 to 2.
    if (ownerPosition >= 0) ++owner->fIndexes[ownerPosition].fUseCount;
}

void CNeoMetaClass::RemoveIndex(int32_t indexClassId, uint32_t keyTag, bool propagate) {
    const int16_t position = FindIndex(indexClassId, keyTag);
    if (position >= 0) {
        CNeoMetaIndex& entry = fIndexes[position];
        if (entry.fOwnerClass == fClassId || entry.fOwnerClass == 0) {
            // With one inheriting subclass the owner's count drops from 2 to 1 here and the entry
            // stays. When the loop below reaches the subclass, DropOwnerUse brings it to 0 and the
            // owner's entry goes too.
            LowerUse(position);
        } else {
            DropOwnerUse(entry.fOwnerClass, indexClassId, keyTag);
            // An inherited entry holds no use of its own.
            if (entry.fUseCount <= 0) RemoveAt(position);
        }
    }
    if (!propagate) return;
    for (int32_t id = kFirstClassId; id <= kLastClassId; ++id) {
        CNeoMetaClass* other = Slot(id);
        if (id == 0 || id == fClassId || other == nullptr) continue;
        if (other->InheritsFrom(fClassId)) other->RemoveIndex(indexClassId, keyTag, false);
    }
}

void CNeoMetaClass::DropOwnerUse(int32_t ownerClassId, int32_t indexClassId, uint32_t keyTag) {
    CNeoMetaClass* owner = FromClassId(ownerClassId);
    if (owner == nullptr) return;
    const int16_t position = owner->FindIndex(indexClassId, keyTag);
    if (position >= 0) owner->LowerUse(position);
}

void CNeoMetaClass::LowerUse(int16_t position) {
    if (--fIndexes[position].fUseCount <= 0) RemoveAt(position);
}

void CNeoMetaClass::RemoveAt(int16_t position) {
    // Closing the gap keeps the entries in use contiguous, as FindIndex needs. Later entries move
    // down by one, so a position found before the removal may no longer fit.
    for (int16_t i = position; i + 1 < fIndexCount; ++i) fIndexes[i] = fIndexes[i + 1];
    --fIndexCount;
}

void CNeoMetaClass::Retain() { ++fRefCnt; }

void CNeoMetaClass::Release() {
    // A description that was never registered or retained has count 0, and releasing it does
    // nothing.
    if (fRefCnt == 0) return;
    // The object may be gone after this line, so a caller must not use it without a reference of
    // its own.
    if (--fRefCnt == 0) delete this;
}

void ReleaseAllMetaClasses() {
    for (int32_t id = CNeoMetaClass::kFirstClassId; id <= CNeoMetaClass::kLastClassId; ++id) {
        CNeoMetaClass* meta = Slot(id);
        if (meta == nullptr) continue;
        // The slot is emptied before the release, so a description that someone else still retains
        // lives on but can no longer be found by id.
        Slot(id) = nullptr;
        meta->Release();
    }
}
