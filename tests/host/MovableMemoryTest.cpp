// Media handles: their bytes taken over whole by a new keeper, and the limit
// under which tests make a handle's memory impossible to have.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "host/MovableMemory.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

TEST(MediaHandleTest, TakingTheBytesMovesThemOutAndDisposesTheHandle) {
    const size_t before = MediaHandleCount();
    MediaHandle handle = NewMediaHandle(4);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(MediaHandleCount(), before + 1);
    const uint8_t written[] = {1, 2, 3, 4};
    std::copy(std::begin(written), std::end(written), *handle);
    const uint8_t* const address = *handle;

    const std::vector<uint8_t> taken = TakeMediaHandleBytes(handle);
    EXPECT_EQ(taken, std::vector<uint8_t>(std::begin(written), std::end(written)));
    EXPECT_EQ(taken.data(), address);  // the same bytes, not a copy of them
    EXPECT_EQ(MediaHandleCount(), before);
    EXPECT_TRUE(TakeMediaHandleBytes(nullptr).empty());
    EXPECT_EQ(MediaHandleCount(), before);
}

TEST(MediaHandleTest, ALimitRefusesLargerHandlesAndGrowthOnly) {
    MediaHandle kept = NewMediaHandle(4);
    ASSERT_NE(kept, nullptr);
    LimitMediaHandles(8);
    EXPECT_EQ(NewMediaHandle(9), nullptr);
    MediaHandle fits = NewMediaHandle(8);
    EXPECT_NE(fits, nullptr);
    EXPECT_FALSE(SetMediaHandleSize(kept, 9));
    EXPECT_EQ(GetMediaHandleSize(kept), 4u);
    EXPECT_TRUE(SetMediaHandleSize(kept, 8));
    LimitMediaHandles(SIZE_MAX);
    EXPECT_TRUE(SetMediaHandleSize(kept, 64));
    DisposeMediaHandle(fits);
    DisposeMediaHandle(kept);
}

}  // namespace KESTRO_UNITY_ID
