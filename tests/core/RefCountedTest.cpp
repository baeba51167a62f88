/*
 * Checks reference counting by watching when objects are destroyed. The test objects add one to a
 * counter in their destructors, so a test can pin down the step at which the last holder lets go.
 * RefCounted's static functions only change the count, while the holder classes built on them also
 * delete the target at zero. An object starts with a count of zero, and its first holder raises it
 * to one. OwnedPtr is separate: it keeps no count and deletes its target when it goes.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/RefCounted.h"

namespace KESTRO_UNITY_ID {

// Counts the deletions of its objects.
struct Probe : RefCounted {
    // The counter is borrowed and must outlive the probe, which writes to it while being
    // destroyed.
    explicit Probe(int* deleted) : fDeleted(deleted) {}
    ~Probe() override { ++*fDeleted; }
    int* fDeleted;
};

class RefCountedTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the count starts at zero every time.
    int fDeleted = 0;
};

TEST_F(RefCountedTest, FreeOperationsOnNullAndZero) {
    EXPECT_EQ(RefCounted::AddRef(nullptr), nullptr);
    EXPECT_FALSE(RefCounted::ReleaseRef(nullptr));
    EXPECT_EQ(RefCounted::Count(nullptr), 0u);
    // Null counts as shared although its count is zero.
    EXPECT_EQ(RefCounted::IsShared(nullptr), 1u);
    RefCounted::SetShared(nullptr, 1);

    // Lives on the stack, so nothing may delete it when its count returns to zero.
    Probe probe(&fDeleted);
    EXPECT_EQ(RefCounted::Count(&probe), 0u);
    // A release at zero answers false and leaves the count at zero instead of wrapping. True is
    // kept for the release that takes the count from one to zero, as below.
    EXPECT_FALSE(RefCounted::ReleaseRef(&probe));
    EXPECT_EQ(RefCounted::Count(&probe), 0u);
    EXPECT_EQ(RefCounted::AddRef(&probe), &probe);
    EXPECT_EQ(RefCounted::AddRef(&probe), &probe);
    EXPECT_FALSE(RefCounted::ReleaseRef(&probe));
    EXPECT_TRUE(RefCounted::ReleaseRef(&probe));
    EXPECT_EQ(RefCounted::IsShared(&probe), 0u);
    RefCounted::SetShared(&probe, 1);
    EXPECT_EQ(RefCounted::IsShared(&probe), 1u);
    EXPECT_EQ(fDeleted, 0);  // the free operations never delete
}

TEST_F(RefCountedTest, CopiesShareOneObjectUntilTheLastGoes) {
    auto* probe = new Probe(&fDeleted);
    // On the heap, so that it can go before its own copy does.
    auto* first = new CountedRef(probe);
    {
        CountedRef second(*first);
        EXPECT_TRUE(second.SameTarget(*first));
        EXPECT_EQ(RefCounted::Count(probe), 2u);
        delete first;
        EXPECT_EQ(RefCounted::Count(probe), 1u);
        EXPECT_EQ(fDeleted, 0);
        EXPECT_EQ(second.Target(), probe);
    }
    EXPECT_EQ(fDeleted, 1);
}

TEST_F(RefCountedTest, AssignmentToTheSameObjectKeepsItAlive) {
    auto* probe = new Probe(&fDeleted);
    CountedRef a(probe);
    CountedRef& self = a;
    // Here a holds the only reference; letting go of the old target before taking the new one
    // would delete the probe.
    a = self;
    EXPECT_EQ(RefCounted::Count(probe), 1u);
    CountedRef b(probe);
    a.Assign(b);
    EXPECT_EQ(RefCounted::Count(probe), 2u);
    EXPECT_EQ(fDeleted, 0);

    a = CountedRef();
    EXPECT_TRUE(a.IsNull());
    EXPECT_TRUE(a.SameTarget(CountedRef()));
    EXPECT_EQ(RefCounted::Count(probe), 1u);
    // b was the last holder of the first probe, so that one goes, while the new probe lives on in
    // b.
    b = CountedRef(new Probe(&fDeleted));
    EXPECT_EQ(fDeleted, 1);
}

TEST_F(RefCountedTest, CountedPtrReleaseKeepsTheTargetWhileOthersHoldIt) {
    auto* probe = new Probe(&fDeleted);
    CountedRef other(probe);
    {
        CountedPtr pointer(probe);
        EXPECT_EQ(RefCounted::Count(probe), 2u);
        // Gives back the count but leaves the target set while another holder remains; the last
        // release, below, clears it.
        pointer.Release();
        EXPECT_EQ(RefCounted::Count(probe), 1u);
        EXPECT_EQ(pointer.Target(), probe);
        // Ends holding nothing of its own.
        pointer.fTarget = nullptr;
    }
    EXPECT_EQ(fDeleted, 0);
    CountedPtr last(probe);
    CountedRef fromPointer(last);
    EXPECT_EQ(RefCounted::Count(probe), 3u);
    other = CountedRef();
    fromPointer = CountedRef();
    EXPECT_EQ(fDeleted, 0);
    last.Release();
    EXPECT_EQ(fDeleted, 1);
    EXPECT_EQ(last.Target(), nullptr);
}

// RefCounted as the second base: the holder counts through it and deletes the
// whole object.
struct Payload {
    virtual ~Payload() = default;
    int fValue = 7;
};
// RefCounted is not at the start of the object, so pointers to it need adjusting; the virtual
// destructors let a delete through either base reach ~Tail.
struct Tail : Payload, RefCounted {
    explicit Tail(int* deleted) : fDeleted(deleted) {}
    ~Tail() override { ++*fDeleted; }
    int* fDeleted;
};

TEST_F(RefCountedTest, TailCountedPtrCountsThroughTheSecondBase) {
    auto* tail = new Tail(&fDeleted);
    {
        TailCountedPtr<Tail> a(tail);
        TailCountedPtr<Tail> b(a);
        EXPECT_EQ(RefCounted::Count(tail), 2u);
        EXPECT_EQ(b.Target()->fValue, 7);
        a = b;
        EXPECT_EQ(RefCounted::Count(tail), 2u);
    }
    EXPECT_EQ(fDeleted, 1);
}

struct Owned {
    // Static, because the elements of new Owned[3] are default-constructed and cannot be given a
    // counter. The test resets it first; one object and then three make 4.
    static inline int sDeleted = 0;
    virtual ~Owned() { ++sDeleted; }
};

TEST(OwnedPtrTest, DeletesSinglyOrAsAnArray) {
    Owned::sDeleted = 0;
    { OwnedPtr<Owned> single(new Owned, false); }
    EXPECT_EQ(Owned::sDeleted, 1);
    { OwnedPtr<Owned> array(new Owned[3], true); }
    EXPECT_EQ(Owned::sDeleted, 4);
    { OwnedPtr<Owned> none; }
    EXPECT_EQ(Owned::sDeleted, 4);
}

}  // namespace
