/*
 * Keeps copies of file blocks for many caches at once. An entry kept here sits in its owner's map,
 * which finds it by block number, and in one of two process-wide lists, which order the entries of
 * all caches by use. Keep takes one charge per block and pushes out the oldest entries until the
 * charge fits; Remove undoes all three, so map, list and charge stay in step as long as entries
 * leave through it.
 */
#include "objectdb/file/BlockCache.h"

#include <cstring>
#include <memory>

struct BlockCache::Entry {
    // The cache whose map holds this entry. Room can be made on behalf of another cache, and
    // Remove has to run on the owner to erase the right map's entry.
    BlockCache* fOwner = nullptr;
    uint64_t fBlock = 0;
    Entry* fOlder = nullptr;
    Entry* fNewer = nullptr;
    // Selects the list through OrderOf, so it may change only while the entry is in neither list.
    bool fInner = false;
    // Found again since it was kept.
    bool fReused = false;
    uint32_t fValid = 0;
    uint8_t fBytes[kBlockSize];
};

namespace {

using Entry = BlockCache::Entry;

// The blocks of every cache in order of use, one list for inner nodes' blocks
// and one for the others: the oldest at fOldest.
struct UseOrder {
    Entry* fOldest = nullptr;
    Entry* fNewest = nullptr;

    // An entry without a neighbour on one side is at that end of the list, so the list's own end
    // pointer moves instead.
    void Unlink(Entry* entry) {
        (entry->fOlder != nullptr ? entry->fOlder->fNewer : fOldest) = entry->fNewer;
        (entry->fNewer != nullptr ? entry->fNewer->fOlder : fNewest) = entry->fOlder;
        entry->fOlder = nullptr;
        entry->fNewer = nullptr;
    }
    void Append(Entry* entry) {
        entry->fOlder = fNewest;
        entry->fNewer = nullptr;
        (fNewest != nullptr ? fNewest->fNewer : fOldest) = entry;
        fNewest = entry;
    }
};

UseOrder gOthers;
UseOrder gInner;
BlockCacheBudget gBudget;
int64_t gCharged = 0;

UseOrder& OrderOf(const Entry* entry) { return entry->fInner ? gInner : gOthers; }

// With no budget installed the limit is 256 * 4160 = 1064960 bytes: the 256th block is taken at
// 1060800, the 257th is refused.
bool Take() {
    if (gBudget.fTake == nullptr) {
        if (gCharged >= BlockCache::kUnbudgetedBlocks * BlockCache::kBlockCharge) return false;
    } else if (!gBudget.fTake(BlockCache::kBlockCharge)) {
        return false;
    }
    gCharged += BlockCache::kBlockCharge;
    return true;
}

void Give() {
    gCharged -= BlockCache::kBlockCharge;
    if (gBudget.fGive != nullptr) gBudget.fGive(BlockCache::kBlockCharge);
}

// The least recently used block, inner nodes' last; null when none is kept.
Entry* Oldest() { return gOthers.fOldest != nullptr ? gOthers.fOldest : gInner.fOldest; }

}  // namespace

const uint8_t* BlockCache::Find(uint64_t block, uint32_t& valid) {
    const auto found = fBlocks.find(block);
    if (found == fBlocks.end()) return nullptr;
    Entry* entry = found->second;
    UseOrder& order = OrderOf(entry);
    order.Unlink(entry);
    order.Append(entry);
    entry->fReused = true;
    valid = entry->fValid;
    return entry->fBytes;
}

bool BlockCache::Keep(uint64_t block, const uint8_t* bytes, uint32_t valid) {
    if (valid > kBlockSize) valid = kBlockSize;
    // The earlier copy goes first, since emplace would not replace it. It stays gone even when no
    // room is found below.
    if (const auto found = fBlocks.find(block); found != fBlocks.end()) Remove(found->second);
    // Room comes from the oldest blocks, of this cache or another.
    while (!Take()) {
        Entry* oldest = Oldest();
        if (oldest == nullptr) return false;
        oldest->fOwner->Remove(oldest);
    }
    auto entry = std::make_unique<Entry>();
    entry->fOwner = this;
    entry->fBlock = block;
    entry->fValid = valid;
    std::memcpy(entry->fBytes, bytes, valid);
    gOthers.Append(entry.get());
    fBlocks.emplace(block, entry.get());
    entry.release();
    return true;
}

void BlockCache::MarkInner(uint64_t block) {
    const auto found = fBlocks.find(block);
    if (found == fBlocks.end() || found->second->fInner) return;
    Entry* entry = found->second;
    // Unlinked before the flag changes, because the entry is still in the list for other blocks.
    gOthers.Unlink(entry);
    entry->fInner = true;
    gInner.Append(entry);
}

void BlockCache::Drop(uint64_t first, uint64_t end) {
    if (first >= end || fBlocks.empty()) return;
    // Looks up each block of a short range, but walks the map when the range has more blocks than
    // are kept.
    if (end - first <= fBlocks.size()) {
        for (uint64_t block = first; block < end; ++block) {
            if (const auto found = fBlocks.find(block); found != fBlocks.end()) Remove(found->second);
        }
        return;
    }
    for (auto at = fBlocks.begin(); at != fBlocks.end();) {
        Entry* entry = at->second;
        // Advanced first, since Remove erases the element the iterator stood on.
        ++at;
        if (entry->fBlock >= first && entry->fBlock < end) Remove(entry);
    }
}

void BlockCache::DropReadOnce() {
    for (auto at = fBlocks.begin(); at != fBlocks.end();) {
        Entry* entry = at->second;
        ++at;
        if (!entry->fInner && !entry->fReused) Remove(entry);
    }
}

void BlockCache::Clear() {
    while (!fBlocks.empty()) Remove(fBlocks.begin()->second);
}

// Unlinking needs fInner and erasing needs fBlock, so both come before the delete.
void BlockCache::Remove(Entry* entry) {
    OrderOf(entry).Unlink(entry);
    fBlocks.erase(entry->fBlock);
    delete entry;
    Give();
}

BlockCacheBudget BlockCache::SetBudget(BlockCacheBudget budget) {
    const BlockCacheBudget before = gBudget;
    gBudget = budget;
    return before;
}

int64_t BlockCache::ChargedBytes() { return gCharged; }

bool BlockCache::HasRoom() {
    if (!Take()) return false;
    Give();
    return true;
}

// Gives back whole blocks: a request for 5000 bytes drops two and answers 8320, if keep allows it
// and two are kept.
int64_t BlockCache::Shed(int64_t bytes, int64_t keep) {
    int64_t given = 0;
    while (given < bytes && gCharged > keep) {
        Entry* oldest = Oldest();
        if (oldest == nullptr) break;
        oldest->fOwner->Remove(oldest);
        given += kBlockCharge;
    }
    return given;
}
