#include "objectdb/indexes/FreeList.h"

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/FileSpace.h"
#include "objectdb/objects/ObjectDatabase.h"

namespace {

[[maybe_unused]] const bool sFreeListRegistered = [] {
    RegisterFreeListClass();
    return true;
}();

CNeoFreeList* AsFreeList(CNeoIndexNode* node) { return dynamic_cast<CNeoFreeList*>(node); }

// One entry of the tree: its leaf and index there.
struct EntryPlace {
    CNeoFreeList* fNode = nullptr;
    int16_t fIndex = -1;
    bool Found() const { return fNode != nullptr; }
    CNeoFreeExtent& Extent() const { return fNode->fEntries[fIndex]; }
};

// The entry starting at mark in the free list of database, looked up afresh
// from the root (a removal may have moved entries between leaves).
EntryPlace FindEntry(ObjectDatabase* database, uint32_t mark) {
    EntryPlace place;
    CNeoIndexNode* root = database->FreeListRoot();
    if (root == nullptr) return place;
    CNeoFreeList* leaf = FreeListLeafFor(root, mark);
    if (leaf == nullptr) return place;
    for (int16_t i = 0; i < leaf->fCount; ++i) {
        if (leaf->fEntries[i].fMark == mark) {
            place.fNode = leaf;
            place.fIndex = i;
            break;
        }
    }
    return place;
}

// Removes the entry starting at mark and hands the tree's new root to the
// database.
void RemoveEntryAt(ObjectDatabase* database, uint32_t mark) {
    EntryPlace place = FindEntry(database, mark);
    if (!place.Found()) return;
    CNeoIndexNode* root = place.fNode->RemoveEntry(place.fIndex);
    if (root != nullptr) database->SetFreeListRoot(root);
}

// Inserts extent at index of node with the node's insertion with split, and
// hands the tree's new root to the database; a busy node defers the free.
void InsertEntry(ObjectDatabase* database, CNeoFreeList* node, int16_t index, const CNeoFreeExtent& extent) {
    if (node->Busy()) {
        DeferFileSpaceFree(database, extent.fMark, static_cast<int32_t>(extent.fLength));
        return;
    }
    CNeoIndexNode* root = node->InsertAt(index, &extent, 0);
    if (root != nullptr) database->SetFreeListRoot(root);
}

}  // namespace

void InsertFreeListExtent(ObjectDatabase* database, CNeoFreeList* node, int16_t index,
                          const CNeoFreeExtent& extent) {
    InsertEntry(database, node, index, extent);
}

void RegisterFreeListClass() {
    new CNeoMetaClass(CNeoFreeList::kClassId, 0, "CNeoFreeList", &CNeoFreeList::New, nullptr, kNeoNullTag);
}

CNeoPersist* CNeoFreeList::New() {
    auto* node = new CNeoFreeList();
    node->fID = kRootId;
    return node;
}

CNeoFreeList::CNeoFreeList() : CNeoArrayNode(0, true, nullptr) {}

int32_t CNeoFreeList::StoredLength(const CNeoFormat* format) { return StoredLengthFor(format); }

int32_t CNeoFreeList::StoredLengthFor(const CNeoFormat* format) {
    const int32_t markSize = MarkSizeOf(format);
    // The persistent prefix and the entry count, then room for every entry.
    return (VersionsStored(format) ? 6 : 2) + 2 + 2 * kCapacity * markSize;
}

void CNeoFreeList::Read(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Read(stream, tag);
    const uint8_t count = fCount;
    fCount = 0;
    uint32_t previousEnd = 0;
    for (uint8_t i = 0; i < count; ++i) {
        CNeoFreeExtent extent;
        stream->ReadMark(extent.fMark, kNeoNullTag);
        stream->ReadMark(extent.fLength, kNeoNullTag);
        // Handing out such an extent would overlap the header or other
        // records, so a node holding one is refused whole.
        const uint64_t end = uint64_t{extent.fMark} + extent.fLength;
        if (extent.fMark == 0 || extent.fLength == 0 || (extent.fLength & 7u) != 0 || end > UINT32_MAX ||
            (i > 0 && extent.fMark <= previousEnd)) {
            CNeoFailure::FailBadData();
        }
        previousEnd = static_cast<uint32_t>(end);
        fEntries[i] = extent;
    }
    fCount = count;
}

void CNeoFreeList::Write(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Write(stream, tag);
    for (int16_t i = 0; i < fCount && i < kCapacity; ++i) {
        stream->WriteMark(fEntries[i].fMark, kNeoNullTag);
        stream->WriteMark(fEntries[i].fLength, kNeoNullTag);
    }
}

void* CNeoFreeList::EntryAt(int16_t index) { return &fEntries[index]; }

void CNeoFreeList::SetEntry(int16_t index, const void* entry, int copy) { CopyEntry(index, entry, copy); }

void CNeoFreeList::CopyEntry(int16_t index, const void* entry, int /*copy*/) {
    fEntries[index] = *static_cast<const CNeoFreeExtent*>(entry);
}

CNeoFreeExtent CNeoFreeList::ExtentAt(int16_t index) const {
    if (index < 0 || index >= fCount) return {};
    return fEntries[index];
}

CNeoIndexNode* CNeoFreeList::InsertFreeExtent(const CNeoFreeExtent& extent, int16_t& index, int32_t& result) {
    result = kAfterLast;
    index = 0;
    const int16_t count = fCount;
    if (count == 0) return this;
    ObjectDatabase* database = CurrentDatabase;
    if (database == nullptr) return this;
    ObjectRef<CNeoPersist> hold(this);

    const uint32_t mark = extent.fMark;
    const uint32_t length = extent.fLength;
    const uint32_t end = mark + length;

    // The first entry that starts above the extent: the extent goes just
    // before it.
    int16_t lo = 0;
    int16_t hi = count;
    while (lo < hi) {
        const int16_t g = static_cast<int16_t>(lo + (hi - lo) / 2);
        if (fEntries[g].fMark < mark) {
            lo = static_cast<int16_t>(g + 1);
        } else {
            hi = g;
        }
    }
    const int16_t position = lo;

    // The neighbours in mark order, in this leaf or the next one out.
    EntryPlace below;
    EntryPlace above;
    if (position > 0) {
        below = {this, static_cast<int16_t>(position - 1)};
    } else if (CNeoFreeList* previous = AsFreeList(PreviousLeaf()); previous != nullptr && previous->fCount > 0) {
        below = {previous, static_cast<int16_t>(previous->fCount - 1)};
    }
    if (position < count) {
        above = {this, position};
    } else if (CNeoFreeList* next = AsFreeList(NextLeaf()); next != nullptr && next->fCount > 0) {
        above = {next, 0};
    }
    // An extent that overlaps one already free was given back before; taking
    // it in again would let the same bytes be handed out twice.
    if ((below.Found() && below.Extent().fMark + below.Extent().fLength > mark) ||
        (above.Found() && above.Extent().fMark < end)) {
        result = kPlaced;
        return this;
    }
    const bool touchesAbove = above.Found() && above.Extent().fMark == end;
    const bool touchesBelow = below.Found() && below.Extent().fMark + below.Extent().fLength == mark;

    if (!touchesAbove && !touchesBelow) {
        if (position == 0 && end < fEntries[0].fMark) {
            result = kBeforeFirst;
            return this;
        }
        if (position == count) {
            index = count;
            return this;
        }
        result = kPlaced;
        if (end < database->LogicalLength()) {
            InsertEntry(database, this, position, extent);
        } else {
            database->SetLength(static_cast<int32_t>(mark));
        }
        return this;
    }

    result = kPlaced;
    // The entry that takes the extent in, and the neighbour it swallows too.
    const EntryPlace kept = touchesAbove ? above : below;
    const EntryPlace swallowed = touchesAbove && touchesBelow ? below : EntryPlace{};
    if (kept.fNode->Busy() || (swallowed.Found() && swallowed.fNode->Busy()) || Busy()) {
        DeferFileSpaceFree(database, mark, static_cast<int32_t>(length));
        return this;
    }

    const CNeoFreeExtent keptExtent = kept.Extent();
    CNeoFreeExtent merged;
    merged.fMark = touchesAbove ? (touchesBelow ? below.Extent().fMark : mark) : keptExtent.fMark;
    const uint32_t mergedEnd = touchesAbove ? keptExtent.fMark + keptExtent.fLength : end;
    merged.fLength = mergedEnd - merged.fMark;

    // Removals may move entries between leaves, so the kept entry is found
    // again by its mark after each.
    if (swallowed.Found()) RemoveEntryAt(database, swallowed.Extent().fMark);
    if (mergedEnd >= database->LogicalLength()) {
        // Free space at the end of the file is never kept in the list.
        RemoveEntryAt(database, keptExtent.fMark);
        database->SetLength(static_cast<int32_t>(merged.fMark));
        return this;
    }
    EntryPlace place = FindEntry(database, keptExtent.fMark);
    if (place.Found()) {
        place.Extent() = merged;
        place.fNode->ApplyStateEvent(kEventModified);
    }
    return this;
}

CNeoFreeList* FreeListLeafFor(CNeoIndexNode* root, uint32_t mark) {
    CNeoIndexNode* node = root;
    while (node != nullptr && !node->Leaf()) {
        auto* inner = dynamic_cast<CNeoInode*>(node);
        if (inner == nullptr || inner->fCount == 0) return nullptr;
        // The last child whose first entry starts at or below mark; children
        // are loaded to be asked.
        int16_t lo = 0;
        int16_t hi = static_cast<int16_t>(inner->fCount - 1);
        while (lo < hi) {
            const int16_t g = static_cast<int16_t>(lo + (hi - lo + 1) / 2);
            CNeoIndexNode* child = inner->ChildAt(g);
            CNeoFreeList* first = child != nullptr ? AsFreeList(child->FirstLeaf()) : nullptr;
            if (first != nullptr && first->fCount > 0 && first->fEntries[0].fMark <= mark) {
                lo = g;
            } else {
                hi = static_cast<int16_t>(g - 1);
            }
        }
        node = inner->ChildAt(lo);
    }
    return AsFreeList(node);
}
