// The object store's file space: extents are taken from the free list before
// the file grows, and given back to it, or cut off the end of the file.
#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/objects/FileSpace.h"
#include "objectdb/store/ObjectStore.h"

// Returns the start of an extent of the rounded length, or 0 when length is not positive. Growth
// hands out the old end: at logical length 4096, 64 rounded bytes give 4096 and the file becomes
// 4160 long.
uint32_t CNeoObjectStore::AllocateSpace(int32_t length) {
    if (length <= 0) return 0;
    const int32_t rounded = RoundFileSpaceLength(length);
    uint32_t position = 0;
    if (fNoReuse <= 0) {
        // An extent of exactly this length is tried first, so a larger one is split only when none
        // matches.
        position = FindFreeSpaceIn(this, rounded, 0, true);
        if (position == 0) position = FindFreeSpaceIn(this, rounded, 0, false);
    }
    if (position == 0) {
        position = LogicalLength();
        SetLength(static_cast<int32_t>(position + static_cast<uint32_t>(rounded)));
    }
    return position;
}

// Takes the first extent that fits, in leaf order, and removes it from the list; 0 means nothing
// was taken.
uint32_t CNeoObjectStore::FindSpace(int32_t length, uint32_t limit, bool exact) {
    if (length <= 0) return 0;
    const auto rounded = static_cast<uint32_t>(RoundFileSpaceLength(length));
    CNeoIndexNode* root = FreeListRoot();
    if (root == nullptr) return 0;
    for (CNeoIndexNode* node = root->FirstLeaf(); node != nullptr; node = node->NextLeaf()) {
        auto* leaf = dynamic_cast<CNeoFreeList*>(node);
        if (leaf == nullptr) break;
        if (leaf->Busy() || leaf->fCount == 0) continue;
        for (int16_t i = 0; i < leaf->fCount; ++i) {
            CNeoFreeExtent& entry = leaf->fEntries[i];
            // Relies on marks ascending across the leaves: the first mark past a nonzero limit
            // ends the whole search, not just this leaf.
            if (limit != 0 && entry.fMark > limit) return 0;
            if (entry.fLength < rounded || (exact && entry.fLength != rounded)) continue;
            // Copied first, because entry refers into the leaf and both branches below change it.
            const uint32_t position = entry.fMark;
            if (entry.fLength == rounded) {
                CNeoIndexNode* newRoot = leaf->RemoveEntry(i);
                if (newRoot != nullptr) SetFreeListRoot(newRoot);
            } else {
                // The front is handed out and the tail stays listed: 32 bytes from an extent at
                // 1000 of length 96 return 1000 and leave 1032 with length 64.
                entry.fMark += rounded;
                entry.fLength -= rounded;
                leaf->ApplyStateEvent(CNeoPersist::kEventModified);
            }
            return position;
        }
    }
    return 0;
}

void CNeoObjectStore::FreeSpace(uint32_t mark, int32_t length) {
    if (length <= 0 || mark == 0) return;
    CNeoFreeExtent extent;
    extent.fMark = mark;
    // Rounded as in AllocateSpace, so passing the length once asked for gives back the whole
    // extent.
    extent.fLength = static_cast<uint32_t>(RoundFileSpaceLength(length));
    const uint32_t end = mark + extent.fLength;

    if (CNeoIndexNode* root = FreeListRoot()) {
        CNeoFreeList* leaf = FreeListLeafFor(root, mark);
        if (leaf == nullptr) return;
        ObjectRef<CNeoPersist> hold(leaf);
        int16_t index = 0;
        int32_t result = 0;
        leaf->InsertFreeExtent(extent, index, result);
        if (result == CNeoFreeList::kPlaced) return;
        if (result == CNeoFreeList::kBeforeFirst || end < LogicalLength()) {
            InsertFreeListExtent(this, leaf, index, extent);
        } else {
            // With mark 4000, 96 rounded bytes and a file of 4096, end is 4096, so the file is cut
            // to 4000 and nothing is listed.
            SetLength(static_cast<int32_t>(mark));
        }
        return;
    }

    if (end >= LogicalLength()) {
        SetLength(static_cast<int32_t>(mark));
        return;
    }
    // The first extent given back starts the list: a new root node, placed
    // while the list is still empty.
    const int32_t nodeLength = CNeoFreeList::StoredLengthFor(GetWriteFormat());
    uint32_t position = 0;
    {
        SavedValue<bool> notBusy(&FileSpaceBusy, false);
        position = AllocateSpace(nodeLength);
    }
    CNeoFreeList* node = nullptr;
    CNeoFailure::Guard(
        [&] {
            node = static_cast<CNeoFreeList*>(CNeoFreeList::New());
            node->SetRoot(true);
            node->ApplyStateEvent(CNeoPersist::kEventPlaced);
            node->fMark = position;
            node->fEntries[0] = extent;
            node->fCount = 1;
            SetFreeListRoot(node);
        },
        [&] {
            // A node that became the root belongs to the list; only one that did not is released
            // here.
            if (node != nullptr && fFreeListRoot != node) node->ReleaseRef();
            DeferFileSpaceFree(this, position, nodeLength);
        });
}
