/*
 * Inner nodes of the ordered trees: an entry pairs a child's file mark with the loaded child, if
 * there is one, and a remembered lowest ID. ChildAt loads a child from its mark on first use, and
 * the searches, walks and merges go through it, so CurrentIndexClass must name the tree's leaf
 * class while they run. A loaded child's fParent and fID must name the slot that holds it, and the
 * slot owns one reference to it. Marks flow upwards: when a child gets another place in the file,
 * its new mark is copied into its parent's entry before the parent is written. RebalanceChild and
 * CollapseInner shrink the tree and answer a new root when their caller has to store one.
 */
#include "objectdb/indexes/Inode.h"

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/LoadedObjects.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/ObjectDatabase.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

// Formats up to this one follow each child mark with a 32-bit zero.
constexpr uint32_t kWideEntryFormat = 0x200;

// A null format counts as the narrow layout, with marks only.
bool WideEntries(const CNeoFormat* format) { return format != nullptr && format->fFormatVersion <= kWideEntryFormat; }


// The comma expression runs the registration during static initialisation and yields the true that
// is stored.
[[maybe_unused]] const bool sInodeRegistered = (RegisterInodeClass(), true);

}  // namespace

void RegisterInodeClass() {
    // The lookup lets this be called again after the static initialiser has run; a class already
    // registered is left as it is.
    if (CNeoMetaClass::FromClassId(CNeoInode::kClassId) == nullptr) {
        (void)new CNeoMetaClass(CNeoInode::kClassId, 0, "CNeoInode", &CNeoInode::New, nullptr,
                                CNeoMetaClass::kNullTag);
    }
}

CNeoInode::CNeoInode() : CNeoArrayNode(0, false, nullptr) {}
CNeoInode::CNeoInode(CNeoPersist* holder) : CNeoArrayNode(0, false, holder) {}
CNeoInode::CNeoInode(int16_t count) : CNeoArrayNode(count, false, nullptr) {}

CNeoInode::~CNeoInode() { DropChildren(); }

CNeoPersist* CNeoInode::New() { return new CNeoInode(); }

// Gives up the reference each entry holds on a loaded child. Marks and fCount stay, so ChildAt can
// load the same children again.
void CNeoInode::DropChildren() {
    for (int16_t i = 0; i < fCount; ++i) {
        fEntries[i].fFirstID = 0;
        CNeoIndexNode* child = fEntries[i].fChild;
        if (child == nullptr) continue;
        // Both links are cut before the release: the child may end there, or live on with another
        // holder after this node is gone.
        fEntries[i].fChild = nullptr;
        child->fParent = nullptr;
        child->ReleaseRef();
    }
}

// Counts room for kCapacity entries, not for fCount, so a record keeps its length as entries come
// and go; Write fills only the first fCount places.
int32_t CNeoInode::RecordLength(const CNeoFormat* format) {
    int32_t length = NodePrefixLength(format) + kCapacity * MarkSizeOf(format);
    if (WideEntries(format)) length += kCapacity * 4;
    return length;
}

int32_t CNeoInode::StoredLength(const CNeoFormat* format) { return RecordLength(format); }

bool CNeoInode::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    // CollapseInner gives a node it takes out of the tree the fID -1; such a node must not be
    // written again.
    if (Busy() || fID == -1) return false;
    bool moved = false;
    if (descend) {
        // Children are committed before this node, so that the marks they end up with are in the
        // entries when the node's own record is written.
        for (int16_t i = 0; i < fCount; ++i) {
            CNeoIndexNode* child = fEntries[i].fChild;
            if (child == nullptr) {
                if (!force) continue;
                // A forced commit reaches the whole subtree, so children not yet in memory are
                // loaded for it.
                child = ChildAt(i);
                if (child == nullptr) continue;
            }
            ObjectRef<CNeoPersist> hold(child);
            const uint32_t before = child->fMark;
            if (child->Commit(stream, force, compact, descend)) moved = true;
            if (compact && child->fMark != before) {
                moved = true;
                if (child->fMark != 0) {
                    // The slot is found through the child's own links instead of i, which also
                    // holds if the child changed its place during its Commit.
                    auto* parent = dynamic_cast<CNeoInode*>(child->fParent);
                    if (parent != nullptr && child->fID >= 0 && child->fID < parent->fCount) {
                        parent->fEntries[child->fID].fMark = child->fMark;
                        parent->ApplyStateEvent(kEventModified);
                    }
                } else {
                    ApplyStateEvent(kEventModified);
                    // A mark of 0 means the child has no file space any more. The index is visited
                    // again, so that an entry that moved down into this slot is not passed over.
                    --i;
                }
            }
        }
    }
    // In an ID index the inner nodes' records may wait with the leaves'.
    ObjectDatabase* database = CurrentIndexClass == CNeoIDIndex::kClassId ? CurrentDatabase : nullptr;
    SavedValue<CNeoPersist*> candidate(database != nullptr ? database->DeferCandidateSlot() : nullptr, this);
    if (CNeoPersist::Commit(stream, force, compact, descend)) moved = true;
    return moved;
}

void CNeoInode::Read(CNeoStream* stream, uint32_t tag) {
    // This has to come before the base Read, which replaces fCount: DropChildren goes by the old
    // count, and children beyond a smaller new one would never be released.
    DropChildren();
    CNeoArrayNode::Read(stream, tag);
    const bool wide = WideEntries(stream->GetReadFormat());
    for (int16_t i = 0; i < fCount; ++i) {
        stream->ReadMark(fEntries[i].fMark, kNeoNullTag);
        // The filler has to be consumed, or the next mark would be read from the wrong place.
        if (wide) (void)stream->ReadLong(kNeoNullTag);
        fEntries[i].fFirstID = 0;
        fEntries[i].fChild = nullptr;
    }
}

void CNeoInode::Write(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Write(stream, tag);
    const bool wide = WideEntries(stream->GetWriteFormat());
    for (int16_t i = 0; i < fCount; ++i) {
        stream->WriteMark(fEntries[i].fMark, kNeoNullTag);
        if (wide) stream->WriteLong(0, kNeoNullTag);
    }
}

// Visits children before the node itself and stops at the first nonzero answer. Children not in
// memory are loaded only when the low 16 bits of b are nonzero. With a null function the walk
// still goes down, but this node is not visited.
int32_t CNeoInode::Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) {
    for (int16_t i = 0; i < fCount; ++i) {
        if (fEntries[i].fChild == nullptr && (b & 0xFFFF) == 0) continue;
        CNeoIndexNode* child = ChildAt(i);
        if (child == nullptr) continue;
        const int32_t answer = child->Apply(function, a, b, data);
        if (answer != 0) return answer;
    }
    if (function != nullptr) return CNeoPersist::Apply(function, a, b, data);
    return 0;
}

// Makes the entry forget its loaded child but keep the mark, so that ChildAt can load it again.
// The reference count is not touched here. The lowest ID stays behind, with 0 for unknown: a child
// whose first ID is 40 leaves 40, and FindID can pass over it later without reading it.
void CNeoInode::ReleaseEntry(int16_t index) {
    if (index < 0 || index >= kCapacity) return;
    CNeoInodeEntry& entry = fEntries[index];
    CNeoIndexNode* child = entry.fChild;
    if (child == nullptr) return;
    // The child goes as it is now: what lies below it stays so until it is
    // read again.
    int32_t first = 0;
    entry.fFirstID = child->FirstID(first) ? first : 0;
    child->fParent = nullptr;
    entry.fChild = nullptr;
}

// Each loaded child gets its space here and its new mark goes into the entry; an entry without a
// loaded child keeps the mark it has.
void CNeoInode::AddToFile() {
    CNeoArrayNode::AddToFile();
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoIndexNode* child = fEntries[i].fChild;
        if (child == nullptr) continue;
        child->AddToFile();
        fEntries[i].fMark = child->fMark;
    }
}

void CNeoInode::RemoveFromFile() {
    for (int16_t i = 0; i < fCount; ++i) {
        // Children are loaded just to be removed: the space of a stored subtree can be found only
        // through the nodes that hold its marks.
        CNeoIndexNode* child = ChildAt(i);
        if (child != nullptr) child->RemoveFromFile();
    }
    CNeoPersist::RemoveFromFile();
}

// The loaded children go first, so that a later ChildAt loads them afresh from the marks.
bool CNeoInode::Revert() {
    DropChildren();
    return CNeoPersist::Revert();
}

uint32_t CNeoInode::Resize(const CNeoFormat* before, const CNeoFormat* after) {
    bool changed = false;
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoIndexNode* child = ChildAt(i);
        if (child == nullptr) continue;
        const uint32_t mark = child->Resize(before, after);
        // A nonzero answer is the child's new mark; with 0 the entry stays as it is. This node's
        // own answer goes to its parent in the same way.
        if (mark != 0) {
            fEntries[i].fMark = mark;
            changed = true;
        }
    }
    const uint32_t answer = CNeoPersist::Resize(before, after);
    if (changed) ApplyStateEvent(kEventModified);
    return answer;
}

// Goes round the children from where the last call stopped, so that the first ones do not always
// pay. With four children and fPurgePosition 2 the order is 2, 3, 0, 1. When need reaches 0 the
// position is kept for the next call.
bool CNeoInode::Purge(int32_t& need) {
    if (Busy() || fID == -1) return false;
    const int16_t count = fCount;
    // Entries may have been removed since the last call, so a position beyond the count starts
    // again at 0.
    int16_t position = fPurgePosition < count ? fPurgePosition : int16_t{0};
    bool all = true;
    for (int16_t step = 0; step < count; ++step) {
        CNeoIndexNode* child = fEntries[position].fChild;
        if (child != nullptr) {
            const bool purged = child->Purge(need);
            if (need == 0) {
                fPurgePosition = static_cast<uint8_t>(position);
                return false;
            }
            if (!purged) all = false;
        }
        position = static_cast<int16_t>(position + 1 == count ? 0 : position + 1);
    }
    fPurgePosition = static_cast<uint8_t>(position);
    // The node itself may go only when no loaded child refused, and only in the later passes,
    // because the way to its children leads through it.
    if (all && PersistentPurgePass > 2) return CNeoPersist::Purge(need);
    return false;
}

// Tries two short ways for an ID before the full search. A null from FindID is not taken as "not
// there", since it can also mean that the tree could not tell; the search then goes on.
CNeoIndexNode* CNeoInode::Search(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) {
    int32_t id = 0;
    if (select != nullptr && CurrentIndexClass == CNeoIDIndex::kClassId && select->WantsID(id)) {
        // IDs are unique in an ID index, so the entry found is the one the
        // full search finds.
        int16_t at = 0;
        if (CNeoIndexNode* found = FindID(id, at)) {
            index = at;
            outcome = DatabaseSelect::kEqual;
            result = DatabaseSelect::kEqual;
            return found;
        }
        // An ID above all in the tree, as a new object's mostly is: the full
        // search ends after the last entry of the last leaf.
        CNeoIDIndex* last = NodeOfClass<CNeoIDIndex>(LastLeaf());
        if (last != nullptr && last->Count() > 0 && last->fEntries[last->Count() - 1].fID < id) {
            // The place after the last entry: with twelve entries ending in ID 90, a search for 95
            // answers index 12 in that leaf.
            index = last->Count();
            outcome = DatabaseSelect::kLess;
            result = DatabaseSelect::kLess;
            return last;
        }
    }
    return SearchTree(select, index, outcome, result);
}

// Halves the children by their lowest IDs, then leaves the rest to the chosen child. With lowest
// IDs 10, 40 and 70 and id 55, child 1 is tried (40, go right), then child 2 (70, go left), and
// child 1 is searched. An ID below 10 ends at child 0, which is never compared here.
CNeoIndexNode* CNeoInode::FindID(int32_t id, int16_t& index) {
    if (fCount == 0) return nullptr;
    // The last child whose lowest ID is not above id.
    int16_t lo = 0;
    int16_t hi = static_cast<int16_t>(fCount - 1);
    while (lo < hi) {
        // Rounds up because lo may be set to mid: with lo 2 and hi 3, rounding down would give 2
        // again and the loop would not end.
        const auto mid = static_cast<int16_t>((lo + hi + 1) / 2);
        int32_t first = 0;
        if (!FirstIDAt(mid, first, true)) return nullptr;
        if (first <= id) {
            lo = mid;
        } else {
            hi = static_cast<int16_t>(mid - 1);
        }
    }
    CNeoIndexNode* child = ChildAt(lo);
    return child != nullptr ? child->FindID(id, index) : nullptr;
}

bool CNeoInode::FirstID(int32_t& id) {
    // Known without reading: this may be asked while the node is let go of.
    return fCount > 0 && FirstIDAt(0, id, false);
}

// Inner nodes are asked through FirstIDAt because their FirstID never reads; this way mayRead
// holds all the way down.
bool CNeoInode::FirstIDBelow(CNeoIndexNode* child, int32_t& id, bool mayRead) {
    if (auto* inner = NodeOfClass<CNeoInode>(child)) return inner->fCount > 0 && inner->FirstIDAt(0, id, mayRead);
    return child->FirstID(id);
}

bool CNeoInode::FirstIDAt(int16_t index, int32_t& id, bool mayRead) {
    CNeoInodeEntry& entry = fEntries[index];
    // A search only looks at the children it passes over: a loaded one is
    // read where it is, and keeps its turn in the loaded lists.
    if (entry.fChild != nullptr) {
        // For a loaded child the remembered ID counts only while StateEventCount is unchanged, as
        // a change below may have given it another first entry. For a child not in memory, further
        // down, it counts without that test.
        if (entry.fFirstID != 0 && entry.fFirstIDEvents == StateEventCount) {
            id = entry.fFirstID;
            return true;
        }
        if (!FirstIDBelow(entry.fChild, id, mayRead)) return false;
        entry.fFirstID = id;
        entry.fFirstIDEvents = StateEventCount;
        return true;
    }
    if (entry.fFirstID != 0) {
        id = entry.fFirstID;
        return true;
    }
    if (!mayRead) return false;
    CNeoIndexNode* child = ChildAt(index);
    return child != nullptr && FirstIDBelow(child, id, true);
}

// Probes the first child, then the last, then halves those between. Outcome 1 means the place lies
// after all of the probed child and sends the search right; 0 is a place inside it; 2 ends the
// search at once; any other value sends it left. index goes into SearchChild as a child's position
// and comes back as a position in the answered node.
CNeoIndexNode* CNeoInode::SearchTree(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) {
    index = 0;
    if (fCount == 0) {
        outcome = 1;
        result = 1;
        return nullptr;
    }
    CNeoIndexNode* answer = SearchChild(select, index, outcome, result);
    if (outcome != 1 || fCount == 1) return answer;

    index = static_cast<int16_t>(fCount - 1);
    answer = SearchChild(select, index, outcome, result);
    if (outcome == 2 || outcome == 0) return answer;
    if (outcome == 1) {
        index = answer != nullptr ? answer->Count() : int16_t{0};
        return answer;
    }
    // The place lies after the first child and before the last one, so the outcome is 0 whatever
    // the probes below say; they use variables of their own. With two children the last one is the
    // answer, at the index its search gave.
    outcome = 0;
    result = 0;
    if (fCount < 3) return answer;
    int16_t lo = 1;
    // Both ends have been probed already, so only children 1 to fCount - 2 are left.
    int16_t hi = static_cast<int16_t>(fCount - 2);
    while (hi >= lo) {
        const int16_t mid = static_cast<int16_t>(lo + (hi - lo + 1) / 2);
        index = mid;
        int32_t probe = 0;
        int32_t probeResult = 0;
        answer = SearchChild(select, index, probe, probeResult);
        if (probe == 0) return answer;
        if (probe == 1) {
            lo = static_cast<int16_t>(mid + 1);
        } else if (probe == 2) {
            outcome = 2;
            return answer;
        } else {
            hi = static_cast<int16_t>(mid - 1);
        }
    }
    // The place falls between two children. The last one probed is the answer, with index at its
    // end or its start, and either is the same place in the tree's order.
    return answer;
}

CNeoIndexNode* CNeoInode::SearchChild(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) {
    CNeoIndexNode* child = ChildAt(index);
    // A child that cannot be loaded counts as lying before the place, which sends SearchTree on to
    // the right.
    if (child == nullptr) {
        outcome = 1;
        result = 1;
        return nullptr;
    }
    // Below the top the full search goes on as it is: the way down by IDs was
    // tried from there already.
    if (child->ClassId() == kClassId) return static_cast<CNeoInode*>(child)->SearchTree(select, index, outcome, result);
    return child->Search(select, index, outcome, result);
}

int16_t CNeoInode::IndexOfObject(CNeoPersist* object) {
    if (object == nullptr) return -1;
    const int32_t position = object->fID;
    // The child's fID is its position; an entry that does not hold it is not its.
    if (position < 0 || position >= fCount || fEntries[position].fChild != object) return -1;
    return static_cast<int16_t>(position);
}

void* CNeoInode::EntryAt(int16_t index) {
    // The bound is kCapacity, not fCount, so that a slot can be filled before the count takes it
    // in.
    if (index < 0 || index >= kCapacity) return nullptr;
    return &fEntries[index];
}

CNeoIndexNode* CNeoInode::FirstLeaf() {
    if (fCount == 0) return nullptr;
    CNeoIndexNode* child = ChildAt(0);
    if (child == nullptr || child->Leaf()) return child;
    return child->FirstLeaf();
}

CNeoIndexNode* CNeoInode::LastLeaf() {
    if (fCount == 0) return nullptr;
    CNeoIndexNode* child = ChildAt(static_cast<int16_t>(fCount - 1));
    if (child == nullptr || child->Leaf()) return child;
    return child->LastLeaf();
}

// Answers the next node on the level of this node's children. Past its own last child it asks the
// parent for the node after this one and takes that node's first child: for a node at position 1
// with three children, NextChild(2) gives child 0 of the node at position 2. Null at the root
// means there is none.
CNeoIndexNode* CNeoInode::NextChild(int16_t index) {
    const int16_t next = index > fCount ? int16_t{0} : static_cast<int16_t>(index + 1);
    if (fCount != 0 && next >= 0 && next < fCount) return ChildAt(next);
    if (Root()) return nullptr;
    CNeoIndexNode* parent = ParentNode();
    if (parent == nullptr) return nullptr;
    CNeoIndexNode* uncle = parent->NextChild(static_cast<int16_t>(fID));
    // Asking with -1 makes the next position 0, the first child.
    if (uncle != nullptr && uncle->Count() != 0 && !uncle->Leaf()) return uncle->NextChild(-1);
    return uncle;
}

// The mirror of NextChild: before its own first child it takes the last child of the node before
// this one, by passing that node's count.
CNeoIndexNode* CNeoInode::PreviousChild(int16_t index) {
    if (fCount != 0 && index - 1 >= 0) {
        // A call with the count asks for the last child.
        const int16_t previous = static_cast<int16_t>(index - 1 < fCount ? index - 1 : fCount - 1);
        return ChildAt(previous);
    }
    if (Root()) return nullptr;
    CNeoIndexNode* parent = ParentNode();
    if (parent == nullptr) return nullptr;
    CNeoIndexNode* uncle = parent->PreviousChild(static_cast<int16_t>(fID));
    if (uncle != nullptr && uncle->Count() != 0 && !uncle->Leaf()) return uncle->PreviousChild(uncle->Count());
    return uncle;
}

CNeoPersist* CNeoInode::ObjectAt(int16_t index) { return ChildAt(index); }

// The answer is borrowed, since the entry keeps the reference; a caller that changes the tree
// while using the child needs its own hold. Null for a position outside the count or when nothing
// could be loaded.
CNeoIndexNode* CNeoInode::ChildAt(int16_t index) {
    if (index < 0 || index >= fCount) return nullptr;
    CNeoInodeEntry& entry = fEntries[index];
    // The nodes of ID indexes take their turn with the objects they hold.
    const bool listed = CurrentIndexClass == CNeoIDIndex::kClassId;
    if (entry.fChild != nullptr) {
        if (listed) TouchLoadedNode(entry.fChild);
        return entry.fChild;
    }
    // A tree of nodes that each hold at least two entries is never this deep
    // within a 32-bit file, so a deeper one loops back on itself: a damaged
    // file that would otherwise load new copies of the same nodes for ever.
    // The stored root bit is not trusted here; such a file may set it anywhere.
    int depth = 1;
    for (const CNeoIndexNode* node = ParentNode(); node != nullptr; node = node->ParentNode()) {
        if (++depth > kMaxTreeDepth) CNeoFailure::FailBadData();
    }
    ObjectRef<CNeoPersist> hold(this);
    // The factory's reference becomes the cache's.
    CNeoIndexNode* child = FetchNode(CurrentIndexClass, entry.fMark, this, index);
    // The count is looked at again after the load, and the child is cached only if its slot still
    // exists.
    if (child != nullptr && index < fCount) {
        fEntries[index].fChild = child;
        if (listed) TouchLoadedNode(child);
    }
    return child;
}

CNeoIndexNode* CNeoInode::InsertObject(int16_t index, CNeoPersist* node) {
    auto* child = dynamic_cast<CNeoIndexNode*>(node);
    if (child == nullptr) return nullptr;
    CNeoInodeEntry entry;
    entry.fMark = child->fMark;
    entry.fChild = child;
    // FindRoot stops at the first node with the root flag set, so a node that gets a parent must
    // lose it.
    child->SetRoot(false);
    return InsertAt(index, &entry, 0);
}

// Loads and visits all children; unlike Apply, a nonzero answer does not stop the walk, and the
// last child's answer is the one returned.
int32_t CNeoInode::VisitLeaves(int32_t flag) {
    int32_t answer = 0;
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoIndexNode* child = ChildAt(i);
        if (child != nullptr) answer = child->VisitLeaves(flag);
    }
    return answer;
}

// Sets the links of a child that has come into this slot. With old links, IndexOfObject would not
// find it and Commit would store its mark in another entry.
void CNeoInode::AdoptEntry(int16_t index) {
    CNeoIndexNode* child = ChildAt(index);
    if (child == nullptr) return;
    child->fParent = this;
    child->fID = index;
    child->ApplyStateEvent(kEventModified);
}

// A plain copy of mark, pointer and remembered ID: no reference is counted, and the child's links
// stay as they are until AdoptEntry sets them.
void CNeoInode::SetEntry(int16_t index, const void* entry, int) {
    if (index < 0 || index >= kCapacity || entry == nullptr) return;
    fEntries[index] = *static_cast<const CNeoInodeEntry*>(entry);
}

// Merges neighbours into the child, first those to its left, then those to its right, as long as
// the sum fits one node. With capacity 32, a child of 10 takes a left neighbour of 12 and then has
// 22; a next one of 11 would make 33 and ends that side.
CNeoIndexNode* CNeoInode::RebalanceChild(int16_t childIndex) {
    ObjectRef<CNeoPersist> holdSelf(this);
    CNeoIndexNode* child = ChildAt(childIndex);
    if (child == nullptr) return nullptr;
    ObjectRef<CNeoPersist> holdChild(child);
    const int16_t cap = child->Capacity();
    int16_t position = static_cast<int16_t>(child->fID);
    CNeoIndexNode* result = nullptr;
    for (const int offset : {-1, +1}) {
        while (offset < 0 ? position > 0 : position <= fCount - 2) {
            CNeoIndexNode* neighbour = ChildAt(static_cast<int16_t>(position + offset));
            if (neighbour == nullptr || neighbour->ClassId() != child->ClassId() || neighbour->Busy() ||
                child->Count() + neighbour->Count() > cap) {
                break;
            }
            ObjectRef<CNeoPersist> holdNeighbour(neighbour);
            {
                NodeBusyScope childBusy(child);
                NodeBusyScope neighbourBusy(neighbour);
                const int16_t old = child->Count();
                const int16_t taken = neighbour->Count();
                // The count grows before the entries arrive, because an inner node's ChildAt
                // answers null for positions at or past fCount.
                child->SetCount(static_cast<int16_t>(old + taken));
                if (offset < 0) {
                    // The child's own entries make room first, moved from the back because source
                    // and target overlap: with 10 own and 12 taken, entries 0 to 9 go to 12 to 21,
                    // then the neighbour's fill 0 to 11.
                    child->MoveEntries(0, child, taken, old, -1);
                    neighbour->MoveEntries(0, child, 0, taken, +1);
                } else {
                    neighbour->MoveEntries(0, child, old, taken, +1);
                }
                // The entries now belong to the child; an inner neighbour that still counted them
                // would release their children and remove them from the file.
                neighbour->SetCount(0);
                neighbour->ApplyStateEvent(kEventModified);
                child->ApplyStateEvent(kEventModified);
            }
            // Taken before the removal, which changes fCount. With two entries only the child
            // remains, so there is nothing more to merge, and this node may itself have been
            // collapsed.
            const bool last = fCount < 3;
            CNeoIndexNode* parent = child->ParentNode();
            CNeoIndexNode* r =
                parent != nullptr ? parent->RemoveEntry(static_cast<int16_t>(child->fID + offset)) : nullptr;
            result = r;
            // The free-space tree has no holder to take a new root, so the database is told here
            // and the caller gets null.
            if (r != nullptr && r->Root() && r->fParent == nullptr && r->fID == CNeoFreeList::kRootId &&
                CurrentDatabase != nullptr) {
                CurrentDatabase->SetFreeListRoot(r);
                result = nullptr;
            }
            // The parent's entry is gone; the cache's reference is ours to drop.
            neighbour->fParent = nullptr;
            if (neighbour->fMark != 0) neighbour->RemoveFromFile();
            neighbour->ReleaseRef();
            if (last || child->Root()) return result;
            // Read again because removing a left neighbour moves the child down, for example from
            // position 2 to 1.
            position = static_cast<int16_t>(child->fID);
        }
    }
    return result;
}

// Takes a node with one or no entries out of the tree: an only child moves up into its place, and
// an empty node's entry leaves the parent. It ends by dropping a reference to this node, so a
// caller that goes on using the node needs its own hold.
CNeoIndexNode* CNeoInode::CollapseInner() {
    ObjectRef<CNeoPersist> holdSelf(this);
    CNeoIndexNode* result = nullptr;
    CNeoIndexNode* check = nullptr;
    ObjectRef<CNeoPersist> holdCheck;
    if (Root()) {
        if (fCount == 1) {
            CNeoIndexNode* child = ChildAt(0);
            // Kept because fParent is cleared before the holder is told.
            PersistentObject* const holder = fParent;
            if (child != nullptr) {
                child->fParent = fParent;
                child->fID = fID;
                child->SetRoot(true);
                child->ApplyStateEvent(kEventModified);
            }
            // The child has moved on with its reference. Emptying this node first keeps
            // RemoveFromFile below from removing the child's record too, and DropChildren from
            // releasing it.
            SetCount(0);
            fID = -1;
            fParent = nullptr;
            if (child != nullptr) {
                if (holder != nullptr) {
                    if (auto* owner = dynamic_cast<CNeoPersist*>(holder)) owner->ReplaceChild(this, child);
                } else if (child->fID == CNeoFreeList::kRootId) {
                    if (CurrentDatabase != nullptr) CurrentDatabase->SetFreeListRoot(child);
                } else {
                    // With neither a holder nor the free-space ID, the new root goes back to the
                    // caller. It may be an inner node with a single entry itself, so it is checked
                    // below.
                    result = child;
                    if (!child->Leaf()) check = child;
                }
            }
        } else if (fCount == 0) {
            // Without a holder the database learns of the empty tree, so that
            // it does not keep a node that is about to go.
            ReportEmptyRoot();
        }
    } else {
        CNeoIndexNode* parent = ParentNode();
        holdCheck.Assign(parent);
        check = parent;
        if (fCount == 1) {
            CNeoIndexNode* child = ChildAt(0);
            auto* inner = dynamic_cast<CNeoInode*>(parent);
            if (child != nullptr && inner != nullptr && fID >= 0 && fID < inner->fCount) {
                // The child takes over this node's slot in the parent, whose count stays the same.
                // The mark changes with the pointer, as a later load goes by the mark.
                child->fParent = parent;
                child->fID = fID;
                child->ApplyStateEvent(kEventModified);
                inner->fEntries[fID].fMark = child->fMark;
                inner->fEntries[fID].fChild = child;
                inner->ApplyStateEvent(kEventModified);
            }
            SetCount(0);
            fID = -1;
            fParent = nullptr;
        } else if (parent != nullptr) {
            const int32_t old = fID;
            fID = -1;
            // The parent may shrink in turn and answer a new root, which is passed on.
            result = parent->RemoveEntry(static_cast<int16_t>(old));
        }
    }
    // A parent or new root left with one entry is collapsed as well, so chains of single-entry
    // nodes do not remain; a root found there replaces the earlier result.
    if (check != nullptr && check->Count() == 1) {
        if (auto* inner = dynamic_cast<CNeoInode*>(check)) {
            if (holdCheck.IsNull()) holdCheck.Assign(check);
            CNeoIndexNode* r = inner->CollapseInner();
            if (r != nullptr) result = r;
        }
    }
    // After the entries are given up, this frees only the node's own record; holdSelf keeps the
    // object alive until the return.
    if (fMark != 0) RemoveFromFile();
    ReleaseRef();
    return result;
}
