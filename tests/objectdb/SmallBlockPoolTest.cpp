#include "objectdb/objects/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/AddressSanitizer.h"
#include "objectdb/objects/PersistentMemory.h"

#if defined(KESTRO_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace KESTRO_UNITY_ID {

// Blocks of every size the pools serve, and the first the heap serves, are
// whole (each byte written is read back after the others were written),
// apart, and aligned as the heap aligns.
TEST(SmallBlockPoolTest, BlocksOfEverySizeAreWholeApartAndAligned) {
    const size_t sizes[] = {0, 1, 15, 16, 17, 128, 144, 500, SmallBlockPool::kLargest, SmallBlockPool::kLargest + 1};
    struct Taken {
        uint8_t* fBlock;
        size_t fSize;
    };
    std::vector<Taken> taken;
    for (int round = 0; round < 3; ++round) {
        for (const size_t size : sizes) {
            auto* block = static_cast<uint8_t*>(AllocatePersistentMemory(size));
            ASSERT_NE(block, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
            std::memset(block, static_cast<int>(taken.size() + 1), size);
            taken.push_back({block, size});
        }
    }
    std::set<uint8_t*> starts;
    for (size_t i = 0; i < taken.size(); ++i) {
        starts.insert(taken[i].fBlock);
        for (size_t b = 0; b < taken[i].fSize; ++b) {
            ASSERT_EQ(taken[i].fBlock[b], static_cast<uint8_t>(i + 1)) << "block " << i << " byte " << b;
        }
    }
    EXPECT_EQ(starts.size(), taken.size());
    for (const Taken& t : taken) ReleasePersistentMemory(t.fBlock, t.fSize);
    EXPECT_EQ(PersistentMemoryInUse, 0);
}

// A block given back is the next one handed out. A slab whose blocks are all
// given back is kept, up to kKeptEmptySlabs of them; once no block at all is
// handed out, every slab goes back to the heap.
TEST(SmallBlockPoolTest, EmptySlabsAreKeptUpToAFewAndAllGoWhenNoBlockIsHandedOut) {
    constexpr size_t kSize = 100;
    const size_t slabsBefore = SmallBlockPool::SlabCount();
    const size_t liveBefore = SmallBlockPool::LiveBlockCount();
    std::vector<void*> blocks;
    while (SmallBlockPool::SlabCount() < slabsBefore + 12) blocks.push_back(SmallBlockPool::Allocate(kSize));
    EXPECT_EQ(SmallBlockPool::LiveBlockCount(), liveBefore + blocks.size());

    void* middle = blocks[blocks.size() / 2];
    SmallBlockPool::Free(middle, kSize);
    EXPECT_EQ(SmallBlockPool::Allocate(kSize), middle);

    void* last = blocks.back();
    blocks.pop_back();
    for (void* block : blocks) SmallBlockPool::Free(block, kSize);
    EXPECT_LE(SmallBlockPool::SlabCount(), slabsBefore + 1 + SmallBlockPool::kKeptEmptySlabs);

    // The kept slabs serve the next blocks before the heap is asked again.
    const size_t slabsKept = SmallBlockPool::SlabCount();
    std::vector<void*> again;
    for (size_t i = 0; i < blocks.size() / 4; ++i) again.push_back(SmallBlockPool::Allocate(kSize));
    EXPECT_EQ(SmallBlockPool::SlabCount(), slabsKept);
    for (void* block : again) SmallBlockPool::Free(block, kSize);

    SmallBlockPool::Free(last, kSize);
    EXPECT_EQ(SmallBlockPool::LiveBlockCount(), liveBefore);
    if (liveBefore == 0) {
        EXPECT_EQ(SmallBlockPool::SlabCount(), 0u);
    }
}

#if defined(KESTRO_ADDRESS_SANITIZER)
// The sanitizer still sees a block's end and a block given back.
TEST(SmallBlockPoolTest, TheSanitizerSeesPastABlockAndABlockGivenBack) {
    auto* block = static_cast<uint8_t*>(SmallBlockPool::Allocate(40));
    EXPECT_FALSE(__asan_address_is_poisoned(block + 39));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 48));
    SmallBlockPool::Free(block, 40);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + 39));
}
#endif

}  // namespace KESTRO_UNITY_ID
