/*
 * Checks how ObjectRef counts the holders of a PersistentObject and what happens when the last one
 * lets go: the parent is told first, then the object is deleted. Child and Holder write to one
 * shared Log, so a test can compare the order of these events and not just the outcome. A new
 * Child starts with a count of 1 that belongs to the test, which gives it back through ReleaseRef
 * or ReleaseObject, or hands it to a reference with kAdoptRef.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ObjectRef.h"

namespace KESTRO_UNITY_ID {

// Records the releases it is told of and the deletions of its children, in order.
struct Log {
    std::vector<std::string> events;
};

struct Child : PersistentObject {
    Child(Log* log, std::string name) : fLog(log), fName(std::move(name)) {}
    // The log must outlive the child, since its destructor still writes there.
    ~Child() override { fLog->events.push_back("deleted " + fName); }
    Log* fLog;
    std::string fName;
};

struct Holder : PersistentObject {
    explicit Holder(Log* log) : fLog(log) {}
    void ReleaseChild(PersistentObject* child) override {
        // Valid because the tests put only Child objects under a Holder.
        auto* released = static_cast<Child*>(child);
        fLog->events.push_back("released " + released->fName);
        // The child is still alive here, and the base class cuts its link to the parent, which the
        // next line checks.
        PersistentObject::ReleaseChild(child);
        EXPECT_EQ(child->fParent, nullptr);
    }
    Log* fLog;
};

class ObjectRefTest : public testing::Test {
protected:
    // Returns a child with a count of 1 owned by the caller. The parent link is set directly and
    // adds no count.
    Child* MakeChild(const char* name, PersistentObject* parent) {
        auto* child = new Child(&fLog, name);
        child->fParent = parent;
        return child;
    }

    // Declared before fHolder, which is built with its address.
    Log fLog;
    Holder fHolder{&fLog};
};

TEST_F(ObjectRefTest, LastReleaseTellsTheHolderThenDeletes) {
    Child* child = MakeChild("a", &fHolder);
    ASSERT_EQ(child->fRefCnt, 1);
    ObjectRef ref(child);
    EXPECT_EQ(child->fRefCnt, 2);
    // Empties the reference as well, so its destructor does not release a second time.
    ref.Release();
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(child->fRefCnt, 1);
    EXPECT_TRUE(fLog.events.empty());

    ObjectRef<>::ReleaseObject(child);
    EXPECT_EQ(fLog.events, (std::vector<std::string>{"released a", "deleted a"}));
}

// A null parent is allowed: the notice is skipped and only the deletion is logged.
TEST_F(ObjectRefTest, WithoutAHolderTheObjectIsJustDeleted) {
    Child* child = MakeChild("b", nullptr);
    { ObjectRef ref(child); }
    EXPECT_EQ(child->fRefCnt, 1);
    child->ReleaseRef();
    EXPECT_EQ(fLog.events, (std::vector<std::string>{"deleted b"}));
}

TEST_F(ObjectRefTest, CopiesAndAssignmentCountEachHolder) {
    Child* x = MakeChild("x", &fHolder);
    Child* y = MakeChild("y", &fHolder);
    {
        ObjectRef a(x);
        ObjectRef b(a);
        EXPECT_EQ(x->fRefCnt, 3);
        b = a;
        EXPECT_EQ(x->fRefCnt, 3);
        ObjectRef<Child>& self = b;
        b = self;
        EXPECT_EQ(x->fRefCnt, 3);
        // The temporary's count is gone by the end of the statement, leaving y with the test's
        // count and that of b.
        b = ObjectRef(y);
        EXPECT_EQ(x->fRefCnt, 2);
        EXPECT_EQ(y->fRefCnt, 2);
        EXPECT_EQ(b.Object(), y);
    }
    EXPECT_EQ(x->fRefCnt, 1);
    EXPECT_EQ(y->fRefCnt, 1);
    // Releasing an empty reference or a null pointer does nothing.
    ObjectRef none;
    none.Release();
    ObjectRef<>::ReleaseObject(nullptr);
    x->ReleaseRef();
    y->ReleaseRef();
    EXPECT_EQ(fLog.events, (std::vector<std::string>{"released x", "deleted x", "released y", "deleted y"}));
}

// The 16-bit count used to wrap: a release at 0 gave 65535 and an add at 65535
// gave 0.
TEST_F(ObjectRefTest, ReleaseAtZeroDoesNothing) {
    // Lives on the stack, so deleting it would be an error. A release at 0 must neither delete it
    // nor count down.
    Child child(&fLog, "stack");
    child.fParent = &fHolder;
    child.fRefCnt = 0;
    ObjectRef<>::ReleaseObject(&child);
    EXPECT_EQ(child.fRefCnt, 0);
    EXPECT_TRUE(fLog.events.empty());
}

TEST_F(ObjectRefTest, CountIsPinnedAtItsTop) {
    Child* child = MakeChild("p", &fHolder);
    // One below the top: the first reference reaches the pinned count, the second must not go past
    // it, and neither destructor brings it down again.
    child->fRefCnt = PersistentObject::kPinnedCount - 1;
    {
        ObjectRef a(child);
        EXPECT_EQ(child->fRefCnt, PersistentObject::kPinnedCount);
        ObjectRef b(child);
        EXPECT_EQ(child->fRefCnt, PersistentObject::kPinnedCount);
    }
    EXPECT_EQ(child->fRefCnt, PersistentObject::kPinnedCount);
    EXPECT_TRUE(fLog.events.empty());
    // Pinned objects are never deleted by a release; this one is let go by hand.
    child->fRefCnt = 1;
    child->ReleaseRef();
    EXPECT_EQ(fLog.events, (std::vector<std::string>{"released p", "deleted p"}));
}

TEST_F(ObjectRefTest, AssignCountsTheNewObjectAndReleasesTheOld) {
    Child* x = MakeChild("x", &fHolder);
    Child* y = MakeChild("y", &fHolder);
    ObjectRef<Child> ref(x);
    ref.Assign(x);
    EXPECT_EQ(x->fRefCnt, 2);
    ref.Assign(ref);
    EXPECT_EQ(x->fRefCnt, 2);
    ref.Assign(y);
    EXPECT_EQ(x->fRefCnt, 1);
    EXPECT_EQ(y->fRefCnt, 2);
    ObjectRef<Child> other(x);
    ref.Assign(other);
    EXPECT_EQ(ref.Get(), x);
    EXPECT_EQ(y->fRefCnt, 1);
    ref.Assign(nullptr);
    EXPECT_TRUE(ref.IsNull());
    // One count is the test's, the other belongs to the reference named other.
    EXPECT_EQ(x->fRefCnt, 2);
    other.Reset();
    x->ReleaseRef();
    y->ReleaseRef();
    EXPECT_EQ(fLog.events, (std::vector<std::string>{"released x", "deleted x", "released y", "deleted y"}));
}

// The object may be reachable only through the one the reference held.
TEST_F(ObjectRefTest, AssignCountsTheNewObjectBeforeReleasingTheOld) {
    Child* x = MakeChild("x", nullptr);
    // Takes over the only count. If Assign released first, the count would fall to 0 and x would
    // be deleted before being counted again; the right order goes from 1 to 2 and back to 1.
    ObjectRef<Child> ref(x, kAdoptRef);
    EXPECT_EQ(x->fRefCnt, 1);
    ref.Assign(x);
    EXPECT_EQ(x->fRefCnt, 1);
    ref.Reset();
    // The second call finds an empty reference and must not release again.
    ref.Reset();
    EXPECT_EQ(fLog.events, (std::vector<std::string>{"deleted x"}));
}

// No count is added, so the end of the reference's scope is the last release and the test must not
// release the child itself.
TEST_F(ObjectRefTest, AdoptingTakesOverTheCallersCount) {
    Child* child = MakeChild("a", &fHolder);
    {
        ObjectRef<Child> ref(child, kAdoptRef);
        EXPECT_EQ(child->fRefCnt, 1);
        EXPECT_EQ(ref->fName, "a");
    }
    EXPECT_EQ(fLog.events, (std::vector<std::string>{"released a", "deleted a"}));
}

// Equality means the same object, whether the other side is a reference, a raw pointer or nullptr.
TEST_F(ObjectRefTest, ComparesByPointer) {
    Child* x = MakeChild("x", nullptr);
    Child* y = MakeChild("y", nullptr);
    ObjectRef<Child> a(x, kAdoptRef);
    ObjectRef<Child> b(a);
    ObjectRef<Child> c(y, kAdoptRef);
    ObjectRef<Child> none;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(a == x);
    EXPECT_TRUE(a != y);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(none == a);
}

}  // namespace
