/*
 * Checks global memory blocks, QuickTime handles and HandleLock, the scoped lock that serves both.
 * The tests call the platform functions and then read the host's lock counts, handle states and
 * block count to see what was really done. Locks live in inner scopes, so their release can be
 * checked before the block is resized or freed. Blocks are released by hand, and the tests that
 * compare block counts depend on that.
 */
#include "platform/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host = kestro::host;

namespace KESTRO_UNITY_ID {

// The flags word carries the lock count in the bits of this mask, next to other state.
uint32_t LockCount(GlobalHandle block) { return host::GlobalFlags(block) & host::kGlobalLockCount; }

// A media handle has a locked state and no count, unlike a global block, so nested locks cannot be
// told apart by the host.
bool IsLocked(QuickTimeHandle handle) { return (host::MediaHandleState(handle) & host::kMediaHandleLocked) != 0; }

TEST(HandleLockTest, GlobalLocksPairOneLockWithOneUnlock) {
    GlobalHandle block = GlobalMemory::Allocate(8);
    ASSERT_NE(block, nullptr);
    {
        HandleLock outer(block);
        ASSERT_NE(outer.Data(), nullptr);
        EXPECT_EQ(LockCount(block), 1u);
        {
            HandleLock inner(block);
            // The second lock yields the same address and only raises the count; its end takes
            // back one lock, not both.
            EXPECT_EQ(inner.Data(), outer.Data());
            EXPECT_EQ(inner.Global(), block);
            EXPECT_EQ(LockCount(block), 2u);
        }
        EXPECT_EQ(LockCount(block), 1u);
    }
    EXPECT_EQ(LockCount(block), 0u);
    GlobalMemory::Release(block);
}

// Only the lock a HandleLock took is undone, whether the handle was locked
// before and whether it asked for the high lock.
struct MediaLockCase {
    const char* name;
    bool lockedBefore;
    int32_t lockHigh;
};

class MediaHandleLockTest : public testing::TestWithParam<MediaLockCase> {};

TEST_P(MediaHandleLockTest, RestoresTheLockStateItFound) {
    QuickTimeHandle handle = NewQuickTimeHandle(16, 0, 0);
    ASSERT_NE(handle, nullptr);
    // Stands for a caller that holds its own lock, which the scoped lock must leave in place.
    if (GetParam().lockedBefore) host::LockMediaHandle(handle);
    {
        HandleLock lock(handle, GetParam().lockHigh);
        EXPECT_TRUE(IsLocked(handle));
        // A QuickTime handle points to the pointer to its data, so one dereference gives the
        // address.
        EXPECT_EQ(lock.Data(), *handle);
        EXPECT_EQ(lock.MediaHandle(), handle);
        EXPECT_EQ(lock.Global(), nullptr);
        {
            // Finds the handle already locked, so it must not unlock it at its end; the outer lock
            // still needs the data to stay put.
            HandleLock nested(handle, 0);
            EXPECT_EQ(nested.Data(), lock.Data());
        }
        EXPECT_TRUE(IsLocked(handle));
    }
    EXPECT_EQ(IsLocked(handle), GetParam().lockedBefore);
    ReleaseQuickTimeHandle(handle);
}

INSTANTIATE_TEST_SUITE_P(States, MediaHandleLockTest,
                         testing::Values(MediaLockCase{"Unlocked", false, 0}, MediaLockCase{"UnlockedHigh", false, 1},
                                         MediaLockCase{"AlreadyLocked", true, 0},
                                         MediaLockCase{"AlreadyLockedHigh", true, 1}),
                         [](const testing::TestParamInfo<MediaLockCase>& info) { return std::string(info.param.name); });

TEST(HandleLockTest, NullHandlesGiveNullDataAndCallNothing) {
    const size_t blocks = host::GlobalBlockCount();
    {
        // The casts choose the constructor, since a bare nullptr would fit either kind of handle.
        HandleLock global(static_cast<GlobalHandle>(nullptr));
        HandleLock media(static_cast<QuickTimeHandle>(nullptr), 1);
        EXPECT_EQ(global.Data(), nullptr);
        EXPECT_EQ(media.Data(), nullptr);
    }
    EXPECT_EQ(host::GlobalBlockCount(), blocks);
}

TEST(GlobalMemoryTest, ResizeAllocatesFreesAndKeepsTheBytes) {
    const size_t blocks = host::GlobalBlockCount();
    // Resizing nothing to nothing allocates no block.
    EXPECT_EQ(GlobalMemory::Resize(nullptr, 0), nullptr);
    EXPECT_EQ(host::GlobalBlockCount(), blocks);

    GlobalHandle block = GlobalMemory::Resize(nullptr, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalMemory::SizeOf(block), 4u);
    {
        HandleLock lock(block);
        std::memcpy(lock.Data(), "abcd", 4);
    }
    // The handle returned replaces the old one. The data may have moved as well, so it is locked
    // afresh before the bytes are compared.
    block = GlobalMemory::Resize(block, 4000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalMemory::SizeOf(block), 4000u);
    {
        HandleLock lock(block);
        EXPECT_EQ(std::memcmp(lock.Data(), "abcd", 4), 0);
    }
    // A size of zero frees the block and returns null, which brings the count back to where it
    // began.
    EXPECT_EQ(GlobalMemory::Resize(block, 0), nullptr);
    EXPECT_EQ(host::GlobalBlockCount(), blocks);
    EXPECT_EQ(GlobalMemory::SizeOf(nullptr), 0u);
}

TEST(GlobalMemoryTest, CopiesAreFixedBlocksWithTheSameBytes) {
    // An empty block is still a real one: both it and its copy have handles, with a size of 0.
    for (uint32_t size : {0u, 1u, 300u}) {
        GlobalHandle block = GlobalMemory::Allocate(size);
        ASSERT_NE(block, nullptr);
        {
            HandleLock lock(block);
            for (uint32_t i = 0; i < size; ++i) lock.Bytes()[i] = static_cast<uint8_t>(i * 7);
        }
        GlobalHandle copy = CopyGlobalBlock(block);
        ASSERT_NE(copy, nullptr) << size;
        EXPECT_NE(copy, block);
        EXPECT_EQ(GlobalMemory::SizeOf(copy), size);
        // Copying has to lock both blocks to reach their bytes, and neither may stay locked
        // afterwards.
        EXPECT_EQ(LockCount(block), 0u);
        EXPECT_EQ(LockCount(copy), 0u);
        {
            HandleLock from(block);
            HandleLock to(copy);
            // memcmp needs valid pointers even for a length of zero, and an empty block need not
            // supply one.
            if (size != 0) {
                EXPECT_EQ(std::memcmp(from.Data(), to.Data(), size), 0) << size;
            }
        }
        GlobalMemory::Release(copy);
        GlobalMemory::Release(block);
    }
    EXPECT_EQ(CopyGlobalBlock(nullptr), nullptr);
}

TEST(GlobalMemoryTest, ReleasedBlocksAreRefused) {
    GlobalHandle block = GlobalMemory::Allocate(8);
    GlobalMemory::Release(block);
    // The released handle is used on purpose: the host has to recognise the stale value and answer
    // with the invalid mark.
    EXPECT_EQ(host::GlobalFlags(block), host::kGlobalInvalidHandle);
    EXPECT_EQ(CopyGlobalBlock(block), nullptr);
    EXPECT_EQ(host::GlobalLock(block), nullptr);
}

TEST(QuickTimeHandleTest, KindsAllocateAndCopiesHoldTheSameBytes) {
    // These five kinds are accepted; the values just outside them, 5 and -1, give null.
    for (int32_t kind : {0, 1, 2, 3, 4}) {
        QuickTimeHandle handle = NewQuickTimeHandle(5, kind, 0);
        ASSERT_NE(handle, nullptr) << kind;
        EXPECT_EQ(QuickTimeHandleSize(handle), 5u);
        ReleaseQuickTimeHandle(handle);
    }
    EXPECT_EQ(NewQuickTimeHandle(5, 5, 0), nullptr);
    EXPECT_EQ(NewQuickTimeHandle(5, -1, 0), nullptr);

    QuickTimeHandle handle = NewQuickTimeHandle(3, 0, 0);
    std::memcpy(*handle, "xyz", 3);
    // The handle value stays the same across a resize; only the data pointer behind it may change,
    // so it is read again through the handle.
    ResizeQuickTimeHandle(handle, 6);
    EXPECT_EQ(QuickTimeHandleSize(handle), 6u);
    QuickTimeHandle copy = CopyQuickTimeHandle(handle);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(QuickTimeHandleSize(copy), 6u);
    // Only the first three bytes are compared, because the test never sets the three added by the
    // resize.
    EXPECT_EQ(std::memcmp(*copy, "xyz", 3), 0);
    EXPECT_FALSE(IsLocked(handle));
    EXPECT_FALSE(IsLocked(copy));
    EXPECT_EQ(CopyQuickTimeHandle(nullptr), nullptr);
    ReleaseQuickTimeHandle(copy);
    ReleaseQuickTimeHandle(handle);
}

}  // namespace
