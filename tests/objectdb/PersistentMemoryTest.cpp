/*
 * Checks how memory charged to a global budget is granted, purged for and given back, and when a
 * single object may be purged. The budget tests put a fake member in the purge ring, call the
 * allocation functions, and then read both the requests the fake recorded and the global count of
 * bytes in use. The purge tests work on one object at a time and set its state, count and parent
 * by hand. Both halves share process-wide counters, so the fixtures set them to known values
 * before a test body runs.
 */
#include "objectdb/objects/PersistentMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/DebugCheck.h"
#include "core/ObjectRef.h"
#include "core/SavedValue.h"
#include "objectdb/base/DatabaseRing.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/objects/Persist.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

// A member of the purge ring that records every request and frees what it is
// told to (by taking it off the memory in use).
class FakePurgeable : public PurgeableDatabase {
public:
    // A snapshot of the request together with the global pass number and the in-use count at the
    // start of the pass. It has to be taken during the call, because those globals move on between
    // passes.
    struct Call {
        int32_t fBytes;
        int16_t fPass;
        int32_t fInUseAtStart;
    };

    bool Purge(const int32_t* bytes) override {
        fCalls.push_back({*bytes, PersistentPurgePass, PersistentInUseAtPassStart});
        // The call has already been pushed, so the first call sees size 1 and takes fFrees[0].
        // Calls past the end of fFrees free nothing.
        if (fCalls.size() <= fFrees.size()) PersistentMemoryInUse -= fFrees[fCalls.size() - 1];
        // The answer is false even when bytes were freed, so an allocator that notices progress
        // must do so through PersistentMemoryInUse.
        return false;
    }
    ObjectDatabase* AsDatabase() override { return nullptr; }

    std::vector<int32_t> fFrees;  // bytes freed by the first calls
    std::vector<Call> fCalls;
};

class PersistentMemoryTest : public testing::Test {
protected:
    static constexpr int32_t kBudget = 4194304;

    std::vector<int32_t> Requests() const {
        std::vector<int32_t> bytes;
        for (const auto& call : fDatabase.fCalls) bytes.push_back(call.fBytes);
        return bytes;
    }

    // Members are destroyed in reverse order, so the fake goes first and the two counters after
    // it.
    SavedValue<int32_t> fBudget{&PersistentMemoryBudget, kBudget};
    SavedValue<int32_t> fInUse{&PersistentMemoryInUse, 0};
    FakePurgeable fDatabase;
};

TEST_F(PersistentMemoryTest, AnAllocationUpToTheReserveNeedsNoPurge) {
    // With nothing in use, this size lands exactly on the limit, and the limit itself still counts
    // as fitting.
    void* block = AllocatePersistentMemory(kBudget - kPersistentMemoryReserve);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(fDatabase.fCalls.empty());
    EXPECT_EQ(PersistentMemoryInUse, kBudget - kPersistentMemoryReserve);
    ReleasePersistentMemory(block, kBudget - kPersistentMemoryReserve);
    EXPECT_EQ(PersistentMemoryInUse, 0);
}

TEST_F(PersistentMemoryTest, OneByteMoreStartsPassesUntilTheReserveIsGivenUp) {
    // One byte over the limit makes the shortage 1, which is the amount asked for in each of
    // passes 0 to 4. After those the reserve may be used too, the block fits, and no sixth request
    // is made.
    const int32_t size = kBudget - kPersistentMemoryReserve + 1;
    void* block = nullptr;
    EXPECT_EQ(CNeoFailure::Try([&] { block = AllocatePersistentMemory(size); }), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Requests(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(fDatabase.fCalls[i].fPass, i);
    ReleasePersistentMemory(block, size);
}

TEST_F(PersistentMemoryTest, WithNothingToPurgeFiveReducedPassesAndOneFullOneEndInFailure12) {
    // Bytes in use that the fake does not free, so that both kinds of shortage can be told apart
    // below.
    PersistentMemoryInUse = 1000;
    const int32_t size = kBudget;
    void* block = reinterpret_cast<void*>(1);
    EXPECT_EQ(CNeoFailure::Try([&] { block = AllocatePersistentMemory(size); }), CNeoFailure::kMemoryExhausted);
    // The first five passes are measured against the budget less the reserve: 1000 in use plus the
    // whole budget exceeds that by 1000 plus the reserve. The last pass is measured against the
    // full budget, which leaves a shortage of exactly 1000.
    const int32_t reduced = 1000 + size - (kBudget - kPersistentMemoryReserve);
    EXPECT_EQ(Requests(), (std::vector<int32_t>{reduced, reduced, reduced, reduced, reduced, 1000}));
    EXPECT_EQ(fDatabase.fCalls.back().fPass, 5);
    EXPECT_EQ(fDatabase.fCalls.back().fInUseAtStart, 1000);
    // A failed allocation leaves no charge behind.
    EXPECT_EQ(PersistentMemoryInUse, 1000);
}

TEST_F(PersistentMemoryTest, WithoutAFailureFrameTheAllocationFailsAllTheSame) {
    // Eight bytes more than the whole budget cannot fit even with nothing in use, so giving up the
    // reserve does not help.
    const int32_t size = kBudget + 8;
    try {
        AllocatePersistentMemory(size);
        ADD_FAILURE() << "a block came over the budget";
    } catch (const CNeoFailureError& failure) {
        EXPECT_EQ(failure.Code(), CNeoFailure::kMemoryExhausted);
    }
    // Five passes that hold the reserve back and one that does not, the same as inside a frame.
    EXPECT_EQ(fDatabase.fCalls.size(), 6u);
    EXPECT_EQ(PersistentMemoryInUse, 0);
}

TEST_F(PersistentMemoryTest, APassThatFreesSomethingIsNotCountedAgainstTheAllocation) {
    PersistentMemoryInUse = 100;
    // Pass 0 frees 10 and is repeated, then frees 0 and ends. Pass 1 frees 20 and is repeated,
    // then frees nothing. Passes 2, 3, 4 and 5 free nothing either and run once each, which gives
    // the eight passes expected below.
    fDatabase.fFrees = {10, 0, 20};
    const int32_t size = kBudget;
    EXPECT_NE(CNeoFailure::Try([&] { AllocatePersistentMemory(size); }), 0);
    std::vector<int16_t> passes;
    for (const auto& call : fDatabase.fCalls) passes.push_back(call.fPass);
    EXPECT_EQ(passes, (std::vector<int16_t>{0, 0, 1, 1, 2, 3, 4, 5}));
    // The repeated pass 0 takes a new starting count: 100 in use less the 10 just freed.
    EXPECT_EQ(fDatabase.fCalls[1].fInUseAtStart, 90);
}

TEST_F(PersistentMemoryTest, ReservingChargesAgainstTheWholeBudget) {
    PersistentMemoryInUse = 100;
    // Reserving holds no reserve back: 100 in use plus this amount is exactly the budget, and that
    // passes without a purge.
    EXPECT_EQ(CNeoFailure::Try([&] { ReservePersistentMemory(kBudget - 100); }), 0);
    EXPECT_TRUE(fDatabase.fCalls.empty());
    EXPECT_EQ(PersistentMemoryInUse, kBudget);
    UnreservePersistentMemory(kBudget - 100);
    EXPECT_EQ(PersistentMemoryInUse, 100);

    EXPECT_EQ(CNeoFailure::Try([&] { ReservePersistentMemory(kBudget); }), CNeoFailure::kMemoryExhausted);
    // The shortage is 100 + 4194304 - 4194304 = 100. There are five requests and not six, since
    // the whole budget was the measure from the start and no further step is left to try.
    EXPECT_EQ(Requests(), (std::vector<int32_t>{100, 100, 100, 100, 100}));
    EXPECT_EQ(PersistentMemoryInUse, 100);

    // Outside a frame it fails all the same, and charges nothing.
    EXPECT_THROW(ReservePersistentMemory(kBudget), CNeoFailureError);
    EXPECT_EQ(PersistentMemoryInUse, 100);
}

// Giving back more than is in use means that a charge and its release
// disagree: debug builds stop there, release builds keep the count at 0.
TEST_F(PersistentMemoryTest, GivingBackMoreThanIsInUseIsACallerBugAndTheCountStopsAtZero) {
    // The lambdas capture nothing, which lets them convert to plain function pointers.
    const std::pair<const char*, void (*)()> giveBacks[] = {
        {"release",
         [] {
             void* block = AllocatePersistentMemory(11);
             // The block was charged with 11 bytes. Lowering the count to 10 makes its release one
             // byte too large.
             PersistentMemoryInUse = 10;
             ReleasePersistentMemory(block, 11);
         }},
        {"unreserve", [] { UnreservePersistentMemory(11); }},
    };
    for (const auto& [name, giveBack] : giveBacks) {
        // Set again for each way of giving back, because the release build branch leaves the count
        // at 0.
        PersistentMemoryInUse = 10;
        if constexpr (kDebugBuild) {
            // In this style the death test starts the test program afresh for the child instead of
            // going on from a bare fork. The child dies in its own process, so the parent's count
            // is not touched.
            testing::FLAGS_gtest_death_test_style = "threadsafe";
            // The text is a regular expression, hence the escaped parentheses.
            EXPECT_DEATH(giveBack(), "broken promise \\(size > PersistentMemoryInUse\\)") << name;
        } else {
            giveBack();
            EXPECT_EQ(PersistentMemoryInUse, 0) << name;
        }
    }
}

TEST_F(PersistentMemoryTest, DataBlocksReadByTheStreamAreCharged) {
    InstallPersistentMemoryBudget();
    TestObjectStore store;
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    store.GetStream()->WriteBlockAt(bytes, 256, sizeof bytes, kNeoNullTag);
    store.GetStream()->Flush(false);
    uint32_t length = sizeof bytes;
    // The length goes in as the 5 bytes wanted, and the same 5 are what the budget is charged
    // with.
    void* block = store.GetStream()->ReadBlockAt(256, length, false, kNeoNullTag);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, bytes, sizeof bytes), 0);
    EXPECT_EQ(PersistentMemoryInUse, 5);
    // Freeing the block returns its memory but does not touch the count, so the charge of 5 bytes
    // is given back by a call of its own.
    std::free(block);
    UnreservePersistentMemory(5);
}

// --- Purging objects ----------------------------------------------------------

class Held : public CNeoPersist {};

// Records the children it is told of.
class Holder : public CNeoPersist {
public:
    void ReleaseChild(PersistentObject* child) override {
        // Noted before the base class acts on the child. The list keeps bare addresses, which the
        // test compares but does not follow.
        fReleased.push_back(child);
        CNeoPersist::ReleaseChild(child);
    }
    std::vector<PersistentObject*> fReleased;
};

// One row of the purge rule: the state goes to SetDirty, the count is written straight into
// fRefCnt, and canPurge is the answer expected.
struct PurgeCase {
    const char* name;
    uint8_t state;
    bool busy;
    uint16_t count;
    bool canPurge;
};

// Googletest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const PurgeCase& c, std::ostream* os) { *os << c.name; }

// A purge reads the counters of the pass under way: each case starts from a
// pass that has freed nothing yet, whatever tests ran before it.
class PurgeRuleTest : public testing::TestWithParam<PurgeCase> {
protected:
    void SetUp() override { PersistentInUseAtPassStart = PersistentMemoryInUse; }
    void TearDown() override { PersistentInUseAtPassStart = fSavedPassStart; }

private:
    // Initialised while the fixture is constructed, which is before SetUp overwrites the global,
    // so it holds the value to put back.
    const int32_t fSavedPassStart = PersistentInUseAtPassStart;
};

TEST_P(PurgeRuleTest, OnlyCleanIdleObjectsHeldOnlyByTheirHolderGo) {
    const PurgeCase& c = GetParam();
    ObjectRef<Holder> holder(new Holder, kAdoptRef);
    auto* object = new Held;
    object->fParent = holder.Get();
    object->SetDirty(c.state);
    object->SetBusy(c.busy);
    // The count is set by hand, without references behind it, so the branches below must bring it
    // to a state that can be released.
    object->fRefCnt = c.count;
    EXPECT_EQ(object->CanPurge(0), c.canPurge);
    int32_t amount = 1000;
    // The clean object with count 0 is asked whether it may go but is not purged here. Purge runs
    // for the refusals and for the one object that its holder alone counts.
    if (!c.canPurge || c.count == 1) {
        EXPECT_EQ(object->Purge(amount), c.canPurge);
        // The pass began with the present in-use count, so it has freed 0 of the 1000 bytes wanted
        // and the amount stays.
        EXPECT_EQ(amount, 1000);
    }
    if (c.canPurge && c.count == 1) {
        EXPECT_EQ(holder->fReleased, (std::vector<PersistentObject*>{object}));
    } else {
        EXPECT_TRUE(holder->fReleased.empty());
        EXPECT_EQ(object->fRefCnt, c.count);
        // The object is still alive in this branch. Taking it from its holder and setting the
        // count to 1 makes the ReleaseRef below the last one, whether the case had left 0, 1 or 2.
        object->fParent = nullptr;
        object->fRefCnt = 1;
        object->ReleaseRef();
    }
}

// A state of 0 is clean, and both 1 and 2 block a purge. A count of 0 or 1 allows it, while 2
// means that someone besides the holder still uses the object.
INSTANTIATE_TEST_SUITE_P(Table, PurgeRuleTest,
                         testing::Values(PurgeCase{"CleanOnce", 0, false, 1, true},
                                         PurgeCase{"CleanUncounted", 0, false, 0, true},
                                         PurgeCase{"Dirty", 2, false, 1, false}, PurgeCase{"New", 1, false, 1, false},
                                         PurgeCase{"Busy", 0, true, 1, false},
                                         PurgeCase{"ReferencedTwice", 0, false, 2, false}),
                         [](const testing::TestParamInfo<PurgeCase>& info) { return std::string(info.param.name); });

TEST(PersistentPurgeTest, AmountIsClearedOnlyWhenThePassHasFreedEnough) {
    SavedValue<int32_t> atStart(&PersistentInUseAtPassStart);
    for (const bool enough : {false, true}) {
        auto* object = new Held;
        // What a pass has freed is its starting count less the count now. A difference of 500
        // meets the request exactly and clears the amount, while 499 is one byte short and leaves
        // it at 500.
        PersistentInUseAtPassStart = PersistentMemoryInUse + (enough ? 500 : 499);
        int32_t amount = 500;
        // The object goes in both rounds; whether enough has been freed shows in the amount and
        // not in the result. After this the pointer must not be used.
        EXPECT_TRUE(object->Purge(amount));
        EXPECT_EQ(amount, enough ? 0 : 500) << enough;
    }
}

}  // namespace
