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

// The holder of object when it is a node of class Node, else null.
template <class Node>
Node* HolderOfClass(CNeoPersist* object) {
    return NodeOfClass<Node>(object->fParent != nullptr ? object->fParent->AsPersist() : nullptr);
}

bool KeepsLoadedEntries(CNeoIndexNode* node) {
    if (auto* leaf = NodeOfClass<CNeoIDIndex>(node)) {
        for (int16_t i = 0; i < leaf->Count(); ++i) {
            if (leaf->fEntries[i].fObject != nullptr) return true;
        }
        return false;
    }
    if (auto* inner = NodeOfClass<CNeoInode>(node)) {
        for (int16_t i = 0; i < inner->Count(); ++i) {
            if (inner->fEntries[i].fChild != nullptr) return true;
        }
        return false;
    }
    return true;
}

// Writes a changed node that only its parent holds as the commit would,
// without its entries; true when it is clean afterwards.
bool WriteNodeAhead(CNeoIndexNode* node, CNeoInode* parent, CNeoStream* stream) {
    const uint8_t state = node->Dirty();
    if (state != CNeoPersist::kNew && state != CNeoPersist::kChanged) return false;
    const int32_t at = node->fID;
    if (node->fMark == 0 || at < 0 || at >= parent->Count() || parent->fEntries[at].fChild != node ||
        parent->fEntries[at].fMark != node->fMark) {
        return false;
    }
    ObjectRef<CNeoPersist> hold(node);
    node->Commit(stream, false, false, false);
    return node->Dirty() == CNeoPersist::kClean;
}

Outcome ReleaseNode(CNeoIndexNode* node, int32_t& amount, CNeoStream* spillTo) {
    // A root belongs to whoever holds it, and its tree is purged through it.
    if (node->Root()) return Outcome::kNotCached;
    CNeoInode* parent = HolderOfClass<CNeoInode>(node);
    if (parent == nullptr) return Outcome::kNotCached;
    if (parent->Busy() || node->Busy() || node->fRefCnt != 1 || node->fCursors != nullptr ||
        KeepsLoadedEntries(node)) {
        return Outcome::kKept;
    }
    if (node->Dirty() != CNeoPersist::kClean && (spillTo == nullptr || !WriteNodeAhead(node, parent, spillTo))) {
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

// Where the last objects released were held, a slot per leaf (leaves that
// share a slot take turns). Objects are mostly released in the order they
// were loaded, which is their entries' order in each leaf, also when objects
// of several classes were loaded by turns: an object's entry is then the one
// after the last released from its leaf. A leaf is only compared, never
// followed: it may be gone.
class EntryHints {
public:
    int16_t IndexOf(CNeoIDIndex* leaf, CNeoPersist* object) {
        // Fibonacci hashing of the address: its top bits pick the slot.
        const uint64_t mixed = uint64_t{reinterpret_cast<uintptr_t>(leaf)} * 0x9E3779B97F4A7C15u;
        Hint& hint = fHints[mixed >> (64 - kSlotBits)];
        const auto next = static_cast<int16_t>(hint.fIndex + 1);
        int16_t index = -1;
        if (hint.fLeaf == leaf && next < leaf->Count() && leaf->fEntries[next].fObject == object &&
            leaf->fEntries[next].fID == object->fID) {
            index = next;
        } else {
            index = leaf->IndexOfObject(object);
        }
        hint = {leaf, index};
        return index;
    }

private:
    static constexpr int kSlotBits = 4;
    static constexpr size_t kSlots = size_t{1} << kSlotBits;
    struct Hint {
        const CNeoIDIndex* fLeaf = nullptr;
        int16_t fIndex = -1;
    };
    Hint fHints[kSlots];
};

Outcome ReleaseObject(CNeoPersist* object, int32_t& amount, CNeoStream* spillTo, EntryHints& hints) {
    CNeoIDIndex* leaf = HolderOfClass<CNeoIDIndex>(object);
    if (leaf == nullptr) return Outcome::kNotCached;
    const int16_t index = hints.IndexOf(leaf, object);
    if (index < 0 || leaf->fEntries[index].fMark == 0) return Outcome::kNotCached;
    if (leaf->Busy() || object->Busy() || object->fRefCnt != 1) return Outcome::kKept;
    if (spillTo != nullptr && object->Dirty() != CNeoPersist::kClean) {
        if (!WriteAhead(object, leaf, leaf->fEntries[index], spillTo)) return Outcome::kKept;
    }
    if (!object->CanPurge(amount)) return Outcome::kKept;
    // Found again where a purge below moved the entry; mostly it stayed.
    const bool stayed = index < leaf->Count() && leaf->fEntries[index].fObject == object;
    const int16_t at = stayed ? index : leaf->IndexOfObject(object);
    if (at < 0) return Outcome::kNotCached;
    CNeoIDEntry& entry = leaf->fEntries[at];
    entry.fObject = nullptr;
    object->fParent = nullptr;
    if (object->Purge(amount)) return Outcome::kFreed;
    entry.fObject = object;
    object->fParent = leaf;
    return Outcome::kKept;
}

void MakeEmpty(LoadedLink& end) {
    end.fPreviousLoaded = &end;
    end.fNextLoaded = &end;
}

// Moves the links of from, in order, to the end of list to; from is left
// unlinked.
void AppendAll(LoadedLink& from, LoadedLink& to) {
    if (from.fNextLoaded != &from) {
        LoadedLink* first = from.fNextLoaded;
        LoadedLink* last = from.fPreviousLoaded;
        first->fPreviousLoaded = to.fPreviousLoaded;
        to.fPreviousLoaded->fNextLoaded = first;
        last->fNextLoaded = &to;
        to.fPreviousLoaded = last;
    }
    from.fPreviousLoaded = nullptr;
    from.fNextLoaded = nullptr;
}

}  // namespace

LoadedObjects::LoadedObjects() {
    for (LoadedLink& end : fEnds) MakeEmpty(end);
}

LoadedObjects::~LoadedObjects() {
    for (LoadedLink& end : fEnds) {
        while (end.fNextLoaded != &end) end.fNextLoaded->Unlink();
        end.fPreviousLoaded = nullptr;
        end.fNextLoaded = nullptr;
    }
}

void LoadedObjects::Touch(CNeoPersist* object, Kind kind) {
    if (object == nullptr) return;
    if (object->Linked()) {
        object->MarkUsed();
    } else {
        object->LinkBefore(&fEnds[kind]);
    }
}

size_t LoadedObjects::Count(Kind kind) const {
    size_t count = 0;
    const LoadedLink& end = fEnds[kind];
    for (const LoadedLink* link = end.fNextLoaded; link != &end; link = link->fNextLoaded) ++count;
    return count;
}

size_t LoadedObjects::Count() const { return Count(kObjects) + Count(kLeaves) + Count(kInnerNodes); }

int32_t LoadedObjects::Purge(int32_t wanted) { return Release(wanted, nullptr); }

int32_t LoadedObjects::Spill(CNeoStream* stream, int32_t wanted) { return Release(wanted, stream); }

int32_t LoadedObjects::Release(int32_t wanted, CNeoStream* spillTo) {
    const int64_t start = PersistentMemoryInUse;
    auto freed = [&] { return start - PersistentMemoryInUse; };
    // Two sweeps over the lists, each looking at every link once. The first
    // lets go of what was not used since the last purge, objects before
    // leaves before inner nodes, and sets aside what was, taking its mark off;
    // the second goes over those, in the order the header gives, when more
    // must go. So anything in use outlasts anything that is not. What stays
    // goes back at the end of its list, so the next purge starts with what
    // this one did not reach. Releasing one object can destroy others that it
    // held: the next one is always taken afresh from the front.
    LoadedLink used[kKinds];
    LoadedLink kept[kKinds];
    for (int kind = 0; kind < kKinds; ++kind) {
        MakeEmpty(used[kind]);
        MakeEmpty(kept[kind]);
    }
    EntryHints hints;
    static constexpr Kind kOrder[2][kKinds] = {{kObjects, kLeaves, kInnerNodes}, {kLeaves, kObjects, kInnerNodes}};
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (const Kind kind : kOrder[sweep]) {
            if (freed() >= wanted) break;
            LoadedLink& from = sweep == 0 ? fEnds[kind] : used[kind];
            while (from.fNextLoaded != &from && freed() < wanted) {
                LoadedLink* const link = from.fNextLoaded;
                auto* object = static_cast<CNeoPersist*>(link);
                if (object->TakeUsed() && sweep == 0) {
                    object->LinkBefore(&used[kind]);
                    continue;
                }
                auto amount = static_cast<int32_t>(wanted - freed());
                const Outcome outcome = kind == kObjects
                                            ? ReleaseObject(object, amount, spillTo, hints)
                                            : ReleaseNode(static_cast<CNeoIndexNode*>(object), amount, spillTo);
                if (outcome == Outcome::kNotCached) {
                    object->Unlink();
                } else if (outcome == Outcome::kKept) {
                    object->LinkBefore(&kept[kind]);
                } else if (from.fNextLoaded == link) {
                    // Freed objects unlink themselves; one that was not
                    // deleted stays loaded elsewhere and is not ours any more.
                    object->Unlink();
                }
            }
        }
    }
    // What was used stays ahead of what could not go: it was looked at first.
    for (int kind = 0; kind < kKinds; ++kind) {
        AppendAll(used[kind], fEnds[kind]);
        AppendAll(kept[kind], fEnds[kind]);
    }
    return static_cast<int32_t>(freed());
}

void LinkLoadedObject(CNeoPersist* object, LoadedObjects::Kind kind) {
    if (CurrentDatabase != nullptr) CurrentDatabase->LoadedObjectList().Touch(object, kind);
}
