/*
 * Serves small blocks out of 4096-byte slabs, each slab cut for one size class at a time. Allocate
 * takes the first slab with room in its class's pool, or brings in another. Free finds the slab
 * through the head before the block, and a slab left with no live block moves from its pool to the
 * empty list that all classes share. The lists and counters are globals without a lock, so calls
 * must not overlap.
 */
#include "objectdb/objects/SmallBlockPool.h"

#include <cstdlib>
#include <new>

#include "core/AddressSanitizer.h"
#include "core/DebugCheck.h"

#if defined(KESTRO_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kGrain = SmallBlockPool::kGrain;
constexpr size_t kClasses = SmallBlockPool::kLargest / kGrain;

#if defined(KESTRO_ADDRESS_SANITIZER)
constexpr size_t kRedZone = kGrain;
void Poison(void* at, size_t bytes) { ASAN_POISON_MEMORY_REGION(at, bytes); }
void Unpoison(void* at, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(at, bytes); }
#else
constexpr size_t kRedZone = 0;
void Poison(void*, size_t) {}
void Unpoison(void*, size_t) {}
#endif

struct Slab;

// What lies before each block: its slab.
struct alignas(kGrain) BlockHead {
    // The alignment pads this pointer to kGrain bytes, which keeps the block after it on a kGrain
    // boundary of the slab.
    Slab* fSlab;
};

// A slab's head, at its start; its blocks follow, each after its BlockHead.
struct alignas(kGrain) Slab {
    Slab* fPrevious = nullptr;
    Slab* fNext = nullptr;
    // Blocks given back, each holding the address of the next.
    void* fGivenBack = nullptr;
    // Where the blocks never handed out begin, from the slab's start.
    uint32_t fFresh = 0;
    uint32_t fLive = 0;
    // Set anew by NewSlab; Free takes the pool from it, not from the caller's size.
    uint16_t fClass = 0;
    // In its pool's list of slabs with room.
    bool fListed = false;
};

struct Pool {
    Slab* fWithRoom = nullptr;
};

Pool gPools[kClasses];
// Empty slabs kept, linked through fNext.
Slab* gEmpty = nullptr;
size_t gEmptyCount = 0;
size_t gSlabs = 0;
size_t gLiveBlocks = 0;

// Blocks of 0 bytes are blocks of 1.
size_t ClassOf(size_t size) { return size != 0 ? (size - 1) / kGrain : 0; }
// Sizes 17 to 32 all fall in class 1 and get (1 + 1) * 16 = 32 bytes.
size_t BlockBytes(size_t classIndex) { return (classIndex + 1) * kGrain; }
size_t Stride(size_t classIndex) { return sizeof(BlockHead) + BlockBytes(classIndex) + kRedZone; }

void List(Pool& pool, Slab* slab) {
    slab->fPrevious = nullptr;
    slab->fNext = pool.fWithRoom;
    if (pool.fWithRoom != nullptr) pool.fWithRoom->fPrevious = slab;
    pool.fWithRoom = slab;
    slab->fListed = true;
}

// The slab must be in this pool's list: without a previous slab it is taken for the first, and the
// pool's head is overwritten with its fNext.
void Unlist(Pool& pool, Slab* slab) {
    (slab->fPrevious != nullptr ? slab->fPrevious->fNext : pool.fWithRoom) = slab->fNext;
    if (slab->fNext != nullptr) slab->fNext->fPrevious = slab->fPrevious;
    slab->fPrevious = nullptr;
    slab->fNext = nullptr;
    slab->fListed = false;
}

// A slab with no block handed out; its bytes stay poisoned until they are.
void Empty(Slab* slab) {
    slab->fGivenBack = nullptr;
    slab->fFresh = sizeof(Slab);
    slab->fLive = 0;
    Poison(reinterpret_cast<uint8_t*>(slab) + sizeof(Slab), SmallBlockPool::kSlabSize - sizeof(Slab));
}

void FreeSlab(Slab* slab) {
    // The heap knows nothing of the poison set here, so it is lifted from the whole slab first.
    Unpoison(slab, SmallBlockPool::kSlabSize);
    std::free(slab);
    --gSlabs;
}

Slab* NewSlab(size_t classIndex) {
    Slab* slab = gEmpty;
    // A kept slab needs no reset, as KeepEmpty has already run Empty on it.
    if (slab != nullptr) {
        gEmpty = slab->fNext;
        slab->fNext = nullptr;
        --gEmptyCount;
    } else {
        void* memory = std::malloc(SmallBlockPool::kSlabSize);
        if (memory == nullptr) return nullptr;
        slab = new (memory) Slab();
        ++gSlabs;
        Empty(slab);
    }
    slab->fClass = static_cast<uint16_t>(classIndex);
    return slab;
}

// The slab must be unlisted before, since fNext now links the empty list, and gLiveBlocks already
// lowered, since the loop below tests it.
void KeepEmpty(Slab* slab) {
    Empty(slab);
    slab->fNext = gEmpty;
    gEmpty = slab;
    ++gEmptyCount;
    // With no block handed out the kept ones go too: nothing may be loaded
    // again for a long time.
    while (gEmpty != nullptr && (gEmptyCount > SmallBlockPool::kKeptEmptySlabs || gLiveBlocks == 0)) {
        Slab* first = gEmpty;
        gEmpty = first->fNext;
        --gEmptyCount;
        FreeSlab(first);
    }
}

// With 8-byte pointers and no red zone, seven 512-byte blocks bring fFresh to 48 + 7 * 528 = 3744;
// another 528 would pass 4096, so the slab is full.
bool Full(const Slab* slab, size_t stride) {
    return slab->fGivenBack == nullptr && slab->fFresh + stride > SmallBlockPool::kSlabSize;
}

}  // namespace

void* SmallBlockPool::Allocate(size_t size) {
    const size_t classIndex = ClassOf(size);
    if (KESTRO_NEVER(classIndex >= kClasses)) return nullptr;
    Pool& pool = gPools[classIndex];
    const size_t stride = Stride(classIndex);
    // Listed slabs have room for at least one block, so the first is used without a check.
    Slab* slab = pool.fWithRoom;
    if (slab == nullptr) {
        slab = NewSlab(classIndex);
        if (slab == nullptr) return nullptr;
        List(pool, slab);
    }
    uint8_t* block;
    if (slab->fGivenBack != nullptr) {
        block = static_cast<uint8_t*>(slab->fGivenBack);
        Unpoison(block, sizeof(void*));
        slab->fGivenBack = *reinterpret_cast<void**>(block);
    } else {
        auto* head = reinterpret_cast<BlockHead*>(reinterpret_cast<uint8_t*>(slab) + slab->fFresh);
        Unpoison(head, sizeof(BlockHead));
        head->fSlab = slab;
        Poison(head, sizeof(BlockHead));
        block = reinterpret_cast<uint8_t*>(head + 1);
        slab->fFresh += static_cast<uint32_t>(stride);
    }
    ++slab->fLive;
    ++gLiveBlocks;
    // Keeps full slabs out of the list, which Allocate relies on; Free lists the slab again.
    if (Full(slab, stride)) Unlist(pool, slab);
    Unpoison(block, size);
    return block;
}

void SmallBlockPool::Free(void* block, size_t size) {
    if (block == nullptr) return;
    auto* head = static_cast<BlockHead*>(block) - 1;
    Unpoison(head, sizeof(BlockHead));
    Slab* slab = head->fSlab;
    Poison(head, sizeof(BlockHead));
    const size_t classIndex = slab->fClass;
    // The size only has to fall in the slab's class; otherwise the block stays handed out and
    // nothing changes.
    if (KESTRO_NEVER(ClassOf(size) != classIndex || slab->fLive == 0)) return;
    Pool& pool = gPools[classIndex];
    // The link lies in the block's own first bytes; even the smallest block, 16 bytes, has room
    // for it.
    Unpoison(block, sizeof(void*));
    *static_cast<void**>(block) = slab->fGivenBack;
    slab->fGivenBack = block;
    Poison(block, BlockBytes(classIndex));
    --slab->fLive;
    --gLiveBlocks;
    if (!slab->fListed) List(pool, slab);
    if (slab->fLive != 0) return;
    Unlist(pool, slab);
    KeepEmpty(slab);
}

size_t SmallBlockPool::SlabCount() { return gSlabs; }

size_t SmallBlockPool::LiveBlockCount() { return gLiveBlocks; }
