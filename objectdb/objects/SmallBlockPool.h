#pragma once

// The blocks of persistent memory (PersistentMemory.h) of up to kLargest
// bytes come from pools of equal blocks, one pool for each multiple of
// kGrain bytes. A database loads and purges its objects by the thousand, a
// few sizes over and over; a block taken from a pool or given back costs a
// few instructions, where the C library's heap splits and joins its chunks.
//
// A pool takes slabs of kSlabSize bytes from the heap and hands out a new
// slab's blocks in order, those given back first. Before each block lies
// its slab's address, in kGrain bytes, as the heap keeps its own head before
// a block. A slab whose blocks are all given back is kept for blocks of any
// size, up to a few; the rest go back to the heap, and the kept ones too
// once no block is handed out. Under the address sanitizer each block has
// kGrain poisoned bytes after it, and a block given back stays poisoned
// until it is handed out again.

#include <cstddef>
#include <cstdint>

class SmallBlockPool {
public:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargest = 512;
    // A slab is as large as a kept file block (BlockCache.h): a slab and a
    // block given back to the heap each leave room for the other.
    static constexpr size_t kSlabSize = 4096;
    // Empty slabs kept for the next blocks of any size.
    static constexpr size_t kKeptEmptySlabs = 4;

    // A block of size bytes (1 to kLargest), or null when the heap has none.
    static void* Allocate(size_t size);
    // Gives back a block that Allocate answered for the same size.
    static void Free(void* block, size_t size);
    // The slabs taken from the heap now, the kept empty ones too.
    static size_t SlabCount();
    // The blocks handed out and not given back.
    static size_t LiveBlockCount();
};
