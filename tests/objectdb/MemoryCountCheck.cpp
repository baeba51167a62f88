// Fails every test of this program that leaves the process-wide memory budget
// other than it found it: the persistent memory in use, the budget, and the
// budget the streams charge their blocks to. What a failing test changed is
// put back, so that the tests after it start from the same state whatever
// their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "objectdb/base/NeoApp.h"
#include "objectdb/file/Stream.h"
#include "objectdb/objects/PersistentMemory.h"

namespace KESTRO_UNITY_ID {

class MemoryCountCheck : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        fInUse = PersistentMemoryInUse;
        fBudget = PersistentMemoryBudget;
        fStreamBudget = CNeoStream::MemoryBudget();
    }

    void OnTestEnd(const testing::TestInfo& /*test*/) override {
        EXPECT_EQ(PersistentMemoryInUse, fInUse) << "the test left the persistent memory in use changed";
        EXPECT_EQ(PersistentMemoryBudget, fBudget) << "the test left the persistent memory budget changed";
        EXPECT_TRUE(CNeoStream::MemoryBudget() == fStreamBudget)
            << "the test left another budget charged for the blocks streams read";
        PersistentMemoryBudget = fBudget;
        CNeoStream::SetMemoryBudget(fStreamBudget);
        // A count left lower would let a later test give back more than is
        // counted; one left higher belongs to objects still alive.
        PersistentMemoryInUse = std::max(PersistentMemoryInUse, fInUse);
    }

private:
    int32_t fInUse = 0;
    int32_t fBudget = 0;
    StreamMemoryBudget fStreamBudget;
};

[[maybe_unused]] const bool sMemoryCountChecked =
    (testing::UnitTest::GetInstance()->listeners().Append(new MemoryCountCheck), true);

}  // namespace
