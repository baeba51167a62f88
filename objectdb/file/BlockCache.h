#pragma once

// The file blocks a pager has read, kept so that the next read of a block
// costs no call to the file. Blocks are kBlockSize bytes at multiples of
// kBlockSize in the file and hold the bytes a read of the pager answers (the
// file's bytes with the changes not yet written over them), so the pager
// drops the blocks a write, a length change or a rollback touches.
//
// Every cache of the process charges its blocks to one budget, installed by
// the memory layer above (objectdb/objects/PersistentMemory.h): a block is kept
// only when the budget has room for it, else the least recently used blocks of
// all caches make room, and when there are none the block is not kept. Blocks
// holding inner index nodes go last: the least recently used of the other
// blocks go first.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// How blocks are charged: take answers false, and charges nothing, when the
// budget has no room; give takes a charge off again.
struct BlockCacheBudget {
    bool (*fTake)(int32_t bytes) = nullptr;
    void (*fGive)(int32_t bytes) = nullptr;
};

class BlockCache {
public:
    static constexpr uint32_t kBlockSize = 4096;
    // What one kept block is charged: its bytes and its bookkeeping.
    static constexpr int32_t kBlockCharge = static_cast<int32_t>(kBlockSize) + 64;
    // With no budget installed, all caches together keep at most this many blocks.
    static constexpr int64_t kUnbudgetedBlocks = 256;

    BlockCache() = default;
    ~BlockCache() { Clear(); }
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    // The bytes of a kept block and how many of them the file had (valid),
    // made the most recently used; null when the block is not kept.
    const uint8_t* Find(uint64_t block, uint32_t& valid);
    // Keeps a copy of the first valid bytes of a block (replacing the block
    // kept before); false when there is no room for it.
    bool Keep(uint64_t block, const uint8_t* bytes, uint32_t valid);
    // The block holds an inner index node: it goes after the other blocks.
    void MarkInner(uint64_t block);
    // Drops the kept blocks from first up to (not with) end.
    void Drop(uint64_t first, uint64_t end);
    // Drops the kept blocks that were not found again since they were kept,
    // but those holding inner index nodes.
    void DropReadOnce();
    void Clear();
    size_t Count() const { return fBlocks.size(); }
    bool Holds(uint64_t block) const { return fBlocks.count(block) != 0; }

    // Installs the budget; answers the one before. A kept block gives its
    // charge back to the budget installed then: change it only while no
    // block is kept, or back to the same one.
    static BlockCacheBudget SetBudget(BlockCacheBudget budget);
    // Whether the budget has room for one more block without pushing out a
    // block kept.
    static bool HasRoom();
    // Bytes charged for the blocks of every cache.
    static int64_t ChargedBytes();
    // Drops least recently used blocks of every cache, inner nodes' last,
    // until bytes are given back or no more than keep bytes stay charged;
    // answers the bytes given back.
    static int64_t Shed(int64_t bytes, int64_t keep);

    struct Entry;

private:
    void Remove(Entry* entry);

    std::unordered_map<uint64_t, Entry*> fBlocks;
};
