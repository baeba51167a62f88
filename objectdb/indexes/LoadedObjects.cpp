#include "objectdb/indexes/LoadedObjects.h"

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/ObjectDatabase.h"
#include "objectdb/objects/PersistentMemory.h"

int RecordsBeingRead = 0;

namespace {

enum class Outcome { kFreed, kKept, kNotCached };

bool KeepsLoadedEntries(CNeoIndexNode* node) {
    if (auto* leaf = dynamic_cast<CNeoIDIndex*>(node)) {
        for (int16_t i = 0; i < leaf->Count(); ++i) {
            if (leaf->fEntries[i].fObject != nullptr) return true;
        }
        return false;
    }
    if (auto* inner = dynamic_cast<CNeoInode*>(node)) {
        for (int16_t i = 0; i < inner->Count(); ++i) {
            if (inner->fEntries[i].fChild != nullptr) return true;
        }
        return false;
    }
    return true;
}

Outcome ReleaseNode(CNeoIndexNode* node, int32_t& amount) {
    // A root belongs to whoever holds it, and its tree is purged through it.
    if (node->Root()) return Outcome::kNotCached;
    auto* parent = dynamic_cast<CNeoInode*>(node->fParent);
    if (parent == nullptr) return Outcome::kNotCached;
    if (parent->Busy() || node->Busy() || node->fRefCnt != 1 || node->Dirty() != CNeoPersist::kClean ||
        node->fCursors != nullptr || KeepsLoadedEntries(node)) {
        return Outcome::kKept;
    }
    // The parent's entry lets go of the node as the reference goes.
    return node->CNeoPersist::Purge(amount) ? Outcome::kFreed : Outcome::kKept;
}

// Writes a changed object that only its index holds as the commit would; true
// when it is clean afterwards.
bool WriteAhead(CNeoPersist* object, CNeoIDIndex* leaf, CNeoIDEntry& entry, CNeoStream* stream) {
    const uint8_t state = object->Dirty();
    if (state != CNeoPersist::kNew && state != CNeoPersist::kChanged) return false;
    if (object->fMark == 0 || object->fMark != entry.fMark) return false;
    ObjectRef<CNeoPersist> hold(object);
    if (object->Commit(stream, false, false, true)) {
        entry.fMark = object->fMark;
        leaf->ApplyStateEvent(CNeoPersist::kEventModified);
    }
    return object->Dirty() == CNeoPersist::kClean;
}

Outcome ReleaseObject(CNeoPersist* object, int32_t& amount, CNeoStream* spillTo) {
    auto* leaf = dynamic_cast<CNeoIDIndex*>(object->fParent);
    if (leaf == nullptr) return Outcome::kNotCached;
    const int16_t index = leaf->IndexOfObject(object);
    if (index < 0 || leaf->fEntries[index].fMark == 0) return Outcome::kNotCached;
    if (leaf->Busy() || object->Busy() || object->fRefCnt != 1) return Outcome::kKept;
    if (spillTo != nullptr && object->Dirty() != CNeoPersist::kClean) {
        if (!WriteAhead(object, leaf, leaf->fEntries[index], spillTo)) return Outcome::kKept;
    }
    if (!object->CanPurge(amount)) return Outcome::kKept;
    // Found again: a purge below may have moved the entry.
    const int16_t at = leaf->IndexOfObject(object);
    if (at < 0) return Outcome::kNotCached;
    CNeoIDEntry& entry = leaf->fEntries[at];
    entry.fObject = nullptr;
    object->fParent = nullptr;
    if (object->Purge(amount)) return Outcome::kFreed;
    entry.fObject = object;
    object->fParent = leaf;
    return Outcome::kKept;
}

}  // namespace

LoadedObjects::LoadedObjects() {
    fEnd.fPreviousLoaded = &fEnd;
    fEnd.fNextLoaded = &fEnd;
}

LoadedObjects::~LoadedObjects() {
    while (fEnd.fNextLoaded != &fEnd) fEnd.fNextLoaded->Unlink();
    fEnd.fPreviousLoaded = nullptr;
    fEnd.fNextLoaded = nullptr;
}

void LoadedObjects::Touch(CNeoPersist* object) {
    if (object != nullptr && object->fNextLoaded != &fEnd) object->LinkBefore(&fEnd);
}

size_t LoadedObjects::Count() const {
    size_t count = 0;
    for (const LoadedLink* link = fEnd.fNextLoaded; link != &fEnd; link = link->fNextLoaded) ++count;
    return count;
}

int32_t LoadedObjects::Purge(int32_t wanted) { return Release(wanted, nullptr); }

int32_t LoadedObjects::Spill(CNeoStream* stream, int32_t wanted) { return Release(wanted, stream); }

int32_t LoadedObjects::Release(int32_t wanted, CNeoStream* spillTo) {
    const int64_t start = PersistentMemoryInUse;
    auto freed = [&] { return start - PersistentMemoryInUse; };
    // What stays waits here and goes back at the most recently used end, so
    // that each is looked at once. Releasing one object can destroy others
    // that it held: the next one is always taken afresh from the front.
    LoadedLink kept;
    kept.fPreviousLoaded = &kept;
    kept.fNextLoaded = &kept;
    while (fEnd.fNextLoaded != &fEnd && freed() < wanted) {
        LoadedLink* const link = fEnd.fNextLoaded;
        auto* object = static_cast<CNeoPersist*>(link);
        int32_t amount = static_cast<int32_t>(wanted - freed());
        auto* node = dynamic_cast<CNeoIndexNode*>(object);
        const Outcome outcome = node != nullptr ? ReleaseNode(node, amount) : ReleaseObject(object, amount, spillTo);
        if (outcome == Outcome::kNotCached) {
            object->Unlink();
        } else if (outcome == Outcome::kKept) {
            object->LinkBefore(&kept);
        } else if (fEnd.fNextLoaded == link) {
            // Freed objects unlink themselves; one that was not deleted stays
            // loaded elsewhere and is not ours any more.
            object->Unlink();
        }
    }
    if (kept.fNextLoaded != &kept) {
        LoadedLink* first = kept.fNextLoaded;
        LoadedLink* last = kept.fPreviousLoaded;
        first->fPreviousLoaded = fEnd.fPreviousLoaded;
        fEnd.fPreviousLoaded->fNextLoaded = first;
        last->fNextLoaded = &fEnd;
        fEnd.fPreviousLoaded = last;
    }
    kept.fPreviousLoaded = nullptr;
    kept.fNextLoaded = nullptr;
    return static_cast<int32_t>(freed());
}

void TouchLoadedObject(CNeoPersist* object) {
    if (CurrentDatabase != nullptr) CurrentDatabase->LoadedObjectList().Touch(object);
}
