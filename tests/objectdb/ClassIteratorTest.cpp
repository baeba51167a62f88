/*
 * Checks the cursors that NewClassIterator makes over a small class tree: A with subclasses B and
 * C, and D below B. Each test fills a store, makes a cursor through Iterator() and compares the
 * (class, ID) pairs it hands out with the expected order. Walk() leaves a cursor at its end, so a
 * test that goes on with the same cursor calls Restart() first. Later tests change the store
 * during a walk, narrow it with a select or a limit class, or turn back midway, and hold the
 * result against a whole walk taken before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "objectdb/classes/ClassIterator.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "tests/objectdb/KeyTestSupport.h"

namespace KESTRO_UNITY_ID {

using keytest::ItemA;
using keytest::ItemB;
using keytest::ItemC;
using keytest::ItemD;
using keytest::kA;
using keytest::kB;
using keytest::kC;
using keytest::kD;
using keytest::kValueTag;

using Seen = std::vector<std::pair<int32_t, int32_t>>;  // (class, ID)

// Shared ground of the tests: Populate() must run, or the store be opened directly, before
// Iterator() can ask fStore for a cursor.
class ClassIteratorTest : public keytest::ItemStoreFixture {
protected:
    // Two objects in each of A, B, C and D (values 1 and 2); B is entered
    // before C, so A's subclasses are B then C.
    void Populate(bool longIndex = false, bool withA = true) {
        // The default leaves out the index on the value. Tests that pass a select over kValueTag
        // ask for it with true.
        OpenStore(longIndex);
        for (int32_t v = 1; v <= 2; ++v) Add<ItemB>(v);
        for (int32_t v = 1; v <= 2; ++v) Add<ItemC>(v);
        if (withA) {
            for (int32_t v = 1; v <= 2; ++v) Add<ItemA>(v);
        } else {
            // Entered, but without objects.
            fStore->EnterClass(CNeoMetaClass::FromClassId(kA));
        }
        for (int32_t v = 1; v <= 2; ++v) Add<ItemD>(v);
    }
    // The caller owns the cursor through the returned pointer, but a select passed in stays the
    // caller's and must outlive the cursor. Direction 1 walks forward, 0 backward.
    std::unique_ptr<CNeoCursor> Iterator(int32_t classId, bool deep, int16_t direction,
                                         DatabaseSelect* select = nullptr) {
        return std::unique_ptr<CNeoCursor>(fStore->NewClassIterator(classId, select, deep, direction, 0));
    }
    // Folds runs of one class into a single entry: (A,1), (A,2), (B,3) gives {A, B}. A class that
    // came up again after another one would be listed twice, so comparing the result also shows
    // that the objects of a class come in one piece.
    static std::vector<int32_t> ClassOrder(const Seen& seen) {
        std::vector<int32_t> classes;
        for (const auto& [classId, id] : seen) {
            if (classes.empty() || classes.back() != classId) classes.push_back(classId);
        }
        return classes;
    }
    // Whether the IDs within each class run in the given order.
    static bool IDsRun(const Seen& seen, bool rising) {
        // Starts at 1 because each pair is compared with the one before, so an empty or
        // one-element walk passes. A change of class starts a new run, as IDs are not ordered
        // across classes. A repeated ID counts as not rising.
        for (size_t k = 1; k < seen.size(); ++k) {
            if (seen[k].first != seen[k - 1].first) continue;
            if (rising != (seen[k].second > seen[k - 1].second)) return false;
        }
        return true;
    }
};

TEST_F(ClassIteratorTest, KindAndClasses) {
    Populate();
    std::unique_ptr<CNeoCursor> cursor = Iterator(kB, true, 1);
    EXPECT_EQ(cursor->GetCursorKind(), NeoCode("Indx"));
    EXPECT_EQ(cursor->GetObjectClass(), kB);
    // Without a select the walk goes through the index by ID, which is why the IDs within a class
    // come in order.
    EXPECT_EQ(cursor->GetIndexClass(), CNeoIDIndex::kClassId);
    EXPECT_EQ(cursor->GetSelect(), nullptr);
}

TEST_F(ClassIteratorTest, ADeepWalkGoesThroughTheHierarchyInPreOrder) {
    Populate();
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 1);
    const Seen seen = Walk(cursor.get());
    ASSERT_EQ(seen.size(), 8u);
    // D comes before C, since the descendants of B are finished before B's sibling is entered.
    EXPECT_EQ(ClassOrder(seen), (std::vector<int32_t>{kA, kB, kD, kC}));
    EXPECT_TRUE(IDsRun(seen, true));
    // Asked twice, because a finished cursor has to stay finished instead of starting over on a
    // further call.
    EXPECT_EQ(cursor->NextObject(), nullptr);
    EXPECT_EQ(cursor->NextObject(), nullptr);
}

TEST_F(ClassIteratorTest, ABackwardDeepWalkStartsWithTheLastClassFromItsHighestEntry) {
    Populate();
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 0);
    const Seen seen = Walk(cursor.get());
    ASSERT_EQ(seen.size(), 8u);
    // The exact mirror of the forward order: a class comes after its descendants, so A is last.
    EXPECT_EQ(ClassOrder(seen), (std::vector<int32_t>{kC, kD, kB, kA}));
    EXPECT_TRUE(IDsRun(seen, false));
}

TEST_F(ClassIteratorTest, WithoutDeepOnlyTheStartClassIsWalked) {
    Populate();
    for (int16_t direction : {1, 0}) {
        SCOPED_TRACE(direction);
        std::unique_ptr<CNeoCursor> cursor = Iterator(kA, false, direction);
        const Seen seen = Walk(cursor.get());
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(ClassOrder(seen), std::vector<int32_t>{kA});
        EXPECT_TRUE(IDsRun(seen, direction == 1));
    }
}

TEST_F(ClassIteratorTest, AStartClassWithoutObjectsBeginsWithTheFirstDescendantThatHasThem) {
    Populate(false, false);
    {
        std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 1);
        const Seen seen = Walk(cursor.get());
        // Two objects each in B, C and D. A is entered but adds nothing, and must not end the walk
        // before it begins.
        ASSERT_EQ(seen.size(), 6u);
        EXPECT_EQ(ClassOrder(seen), (std::vector<int32_t>{kB, kD, kC}));
    }
    {
        std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 0);
        const Seen seen = Walk(cursor.get());
        ASSERT_EQ(seen.size(), 6u);
        EXPECT_EQ(ClassOrder(seen), (std::vector<int32_t>{kC, kD, kB}));
    }
    // Without deep there is no descendant to move on to, so the cursor has no current object from
    // the start and cannot step.
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, false, 1);
    EXPECT_EQ(cursor->CurrentObject(), nullptr);
    EXPECT_EQ(cursor->NextObject(), nullptr);
    EXPECT_FALSE(cursor->Step(1));
}

TEST_F(ClassIteratorTest, AClassWithoutAnyTreeGivesAnEmptyWalk) {
    OpenStore(false);
    // Only the class is entered and no object is added, so the walks below must come out empty,
    // not fail.
    fStore->EnterClass(CNeoMetaClass::FromClassId(kD));
    for (bool deep : {false, true}) {
        std::unique_ptr<CNeoCursor> cursor = Iterator(kB, deep, 1);
        EXPECT_EQ(cursor->CurrentObject(), nullptr);
        EXPECT_EQ(cursor->NextObject(), nullptr);
        EXPECT_FALSE(cursor->Step(1));
        EXPECT_FALSE(cursor->HasCurrentEntry());
    }
    // C is not on the path from A to D, and nothing in this test enters it. Such a class is
    // answered like an empty one.
    std::unique_ptr<CNeoCursor> unknown = Iterator(kC, true, 1);
    EXPECT_EQ(unknown->CurrentObject(), nullptr);
    EXPECT_EQ(unknown->NextObject(), nullptr);
}

TEST_F(ClassIteratorTest, WalksBackAcrossClasses) {
    Populate();
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 1);
    Seen forward = Walk(cursor.get());
    ASSERT_EQ(forward.size(), 8u);
    // The walk above used the cursor up, so it goes back to the first object before the counted
    // steps.
    cursor->Restart();
    // Onto the fifth object (in D), then back to the first.
    for (int n = 0; n < 4; ++n) ASSERT_NE(cursor->NextObject(), nullptr);
    Seen back;
    for (CNeoPersist* object = cursor->PreviousObject(); object != nullptr; object = cursor->PreviousObject()) {
        back.emplace_back(object->ClassId(), object->fID);
    }
    // PreviousObject() moves before it answers, so the fifth object itself is missing and the
    // first answer is forward[3], the last object of B. The way back crosses from D to B and from
    // B to A.
    const Seen expected = {forward[3], forward[2], forward[1], forward[0]};
    EXPECT_EQ(back, expected);
}

TEST_F(ClassIteratorTest, RemoveCurrentLeavesTheCursorOnTheFollowingObject) {
    Populate();
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 1);
    const Seen all = Walk(cursor.get());
    cursor->Restart();
    // One step from the first object puts the cursor on all[1], the second and last object of A.
    ASSERT_NE(cursor->NextObject(), nullptr);
    cursor->RemoveCurrent();
    CNeoPersist* current = cursor->CurrentObject();
    ASSERT_NE(current, nullptr);
    // The object after the removed one is all[2], the first of B, so the cursor has to move into
    // the next class by itself.
    EXPECT_EQ(current->fID, all[2].second);
    EXPECT_EQ(fStore->CountObjects(kA, 0), 1);
    cursor->Restart();
    EXPECT_EQ(Walk(cursor.get()).size(), 7u);
}

TEST_F(ClassIteratorTest, InsertObjectAddsToTheDatabase) {
    Populate();
    std::unique_ptr<CNeoCursor> cursor = Iterator(kC, false, 1);
    auto* item = new ItemC(9);
    EXPECT_EQ(cursor->InsertObject(item), nullptr);
    EXPECT_NE(item->fID, 0);
    // Gives back the reference that came with new. The walk below still finds the object, so the
    // store does not depend on this one.
    item->ReleaseRef();
    cursor->Restart();
    EXPECT_EQ(Walk(cursor.get()).size(), 3u);
}

TEST_F(ClassIteratorTest, ASelectThroughASharedIndexReturnsEachObjectOnce) {
    Populate(true);
    // One object per class has the value 2, so four are expected. The classes are sorted before
    // the comparison because the order is not part of this test.
    CNeoLongSelect two(kValueTag, 2);
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 1, &two);
    EXPECT_EQ(cursor->GetSelect(), &two);
    const Seen seen = Walk(cursor.get());
    std::vector<int32_t> classes;
    for (const auto& [classId, id] : seen) classes.push_back(classId);
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<int32_t>{kA, kB, kC, kD}));
    for (const auto& [classId, id] : seen) {
        CNeoPersist* object = FindObjectById(classId, id, fStore.get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(keytest::ValueOf(object), 2);
        // FindObjectById() hands out a reference that the caller has to release.
        object->ReleaseRef();
    }
    // The caller's select survives the iterator.
    cursor.reset();
    EXPECT_EQ(two.fValue, 2);
}

TEST_F(ClassIteratorTest, ASelectOnASubclassIsLimitedToIt) {
    Populate(true);
    CNeoLongSelect one(kValueTag, 1);
    std::unique_ptr<CNeoCursor> cursor = Iterator(kB, false, 1, &one);
    EXPECT_EQ(cursor->GetSelect(), &one);
    const Seen seen = Walk(cursor.get());
    // Value 1 occurs once in each of the four classes, and D lies below B. One result therefore
    // means that neither the rest of the index nor the subclass came through.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, kB);
}

TEST_F(ClassIteratorTest, ALimitWrapsTheCallersSelectWithoutHidingIt) {
    Populate(true);
    CNeoLongSelect one(kValueTag, 1);
    CNeoLongSelect two(kValueTag, 2);
    std::unique_ptr<CNeoCursor> made = Iterator(kA, true, 1, &one);
    // Only a view of the cursor for the calls made through CNeoClassCursor; made remains the
    // owner.
    auto* cursor = dynamic_cast<CNeoClassCursor*>(made.get());
    ASSERT_NE(cursor, nullptr);
    cursor->SetLimitClass(kB);
    EXPECT_EQ(cursor->GetSelect(), &one);
    EXPECT_EQ(cursor->CurrentClass(), kB);
    // While a limit is set, fSelect holds a composite that combines the limit with the caller's
    // select. GetSelect() still answers the caller's own.
    EXPECT_NE(cursor->fSelect, &one);
    cursor->SetSelect(&two);
    EXPECT_EQ(cursor->GetSelect(), &two);
    EXPECT_EQ(cursor->CurrentClass(), kB);
    // Zero lifts the limit: the composite goes, fSelect is the plain select again and the walk is
    // back at A.
    cursor->SetLimitClass(0);
    EXPECT_EQ(cursor->fSelect, &two);
    EXPECT_EQ(cursor->CurrentClass(), kA);
    // Sets a limit again so that the cursor is destroyed while it holds a composite around two.
    cursor->SetLimitClass(kC);
    made.reset();
    // Both selects outlive the iterator and its composite.
    EXPECT_EQ(one.fValue, 1);
    EXPECT_EQ(two.fValue, 2);
}

TEST_F(ClassIteratorTest, SkipEntriesCrossesIntoTheNextClass) {
    Populate();
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 1);
    const Seen all = Walk(cursor.get());
    cursor->Restart();
    ASSERT_NE(cursor->NextObject(), nullptr);
    // The result is the number of steps that could not be made. From all[1], three steps lead to
    // all[4], the first object of D, and none is left over.
    EXPECT_EQ(cursor->SkipEntries(3), 0);
    CNeoPersist* current = cursor->CurrentObject();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->fID, all[4].second);
    // Three more objects, then the walk is over.
    EXPECT_EQ(cursor->SkipEntries(10), 7);
    EXPECT_FALSE(cursor->HasCurrentEntry());
}

// Classes of several leaves each: most steps stay in a leaf, some cross to
// the next leaf or class. Each object comes once, in order, in both
// directions, with and without a select, and a walk turned back in the
// middle of a leaf or thinned out as it goes still agrees with a whole walk.
TEST_F(ClassIteratorTest, WalksOverManyLeavesAgreeWithTheirObjects) {
    OpenStore(true);
    // B is entered before C to keep A's subclasses in the order B, C. The counts add up to the 181
    // objects expected below.
    const std::vector<std::pair<int32_t, int32_t>> counts = {{kB, 70}, {kC, 5}, {kA, 40}, {kD, 66}};
    std::map<int32_t, std::set<int32_t>> ids;
    for (const auto& [classId, count] : counts) {
        for (int32_t v = 1; v <= count; ++v) {
            CNeoPersist* object = nullptr;
            // The class is a template argument of Add(), so a class ID known only at run time has
            // to be matched case by case.
            if (classId == kA) object = Add<ItemA>(v);
            if (classId == kB) object = Add<ItemB>(v);
            if (classId == kC) object = Add<ItemC>(v);
            if (classId == kD) object = Add<ItemD>(v);
            ids[classId].insert(object->fID);
        }
    }
    for (const int16_t direction : {1, 0}) {
        SCOPED_TRACE(direction);
        std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, direction);
        const Seen seen = Walk(cursor.get());
        ASSERT_EQ(seen.size(), 181u);
        EXPECT_EQ(ClassOrder(seen), direction == 1 ? (std::vector<int32_t>{kA, kB, kD, kC})
                                                   : (std::vector<int32_t>{kC, kD, kB, kA}));
        EXPECT_TRUE(IDsRun(seen, direction == 1));
        std::map<int32_t, std::set<int32_t>> walked;
        for (const auto& [classId, id] : seen) walked[classId].insert(id);
        // Sets would hide an object met twice, but together with the count of 181 above, equal
        // sets mean that each object came exactly once.
        EXPECT_EQ(walked, ids);

        // Selected: the objects of value 7 only (C has none).
        CNeoLongSelect seven(kValueTag, 7);
        std::unique_ptr<CNeoCursor> selected = Iterator(kA, true, direction, &seven);
        const Seen some = Walk(selected.get());
        ASSERT_EQ(some.size(), 3u);
        for (const auto& [classId, id] : some) {
            CNeoPersist* object = FindObjectById(classId, id, fStore.get());
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(keytest::ValueOf(object), 7);
            object->ReleaseRef();
        }

        // Turned back at each point of the first class: the objects before it
        // come back in reverse.
        for (const size_t at : {size_t{1}, size_t{17}, size_t{31}, size_t{32}, size_t{39}}) {
            // Forward, 39 stands on the last of A's 40 objects. Backward, C comes first with only
            // 5, so from 17 on the turn lies in D and the way back crosses into C.
            SCOPED_TRACE(at);
            cursor->Restart();
            for (size_t n = 0; n < at; ++n) ASSERT_NE(cursor->NextObject(), nullptr);
            Seen back;
            for (CNeoPersist* object = cursor->PreviousObject(); object != nullptr;
                 object = cursor->PreviousObject()) {
                back.emplace_back(object->ClassId(), object->fID);
            }
            // The last at elements of the reversed walk, that is seen[at - 1] down to seen[0].
            // With at = 1 only seen[0] is expected.
            const Seen expected(seen.rend() - static_cast<std::ptrdiff_t>(at), seen.rend());
            EXPECT_EQ(back, expected);
        }
    }

    // Every fifth object removed along the way (not the last, after which the
    // cursor stands on the one before): the cursor goes on to the one after
    // it, and a new walk finds the rest.
    std::unique_ptr<CNeoCursor> cursor = Iterator(kA, true, 1);
    const Seen before = Walk(cursor.get());
    cursor->Restart();
    Seen kept;
    size_t n = 0;
    for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr; ++n) {
        // Removes the positions 1, 6, 11 up to 176, which is 36 of 181. The last position, 180,
        // leaves a remainder of 0 and is kept.
        if (n % 5 == 1) {
            cursor->RemoveCurrent();
            // The removal has already put the cursor on the following object. NextObject() here
            // would pass over one.
            object = cursor->CurrentObject();
        } else {
            kept.emplace_back(object->ClassId(), object->fID);
            object = cursor->NextObject();
        }
    }
    // Removed and kept objects both count, so a difference would mean that a removal made the
    // cursor skip or repeat one.
    ASSERT_EQ(n, before.size());
    Seen expected;
    for (size_t k = 0; k < before.size(); ++k) {
        if (k % 5 != 1) expected.push_back(before[k]);
    }
    EXPECT_EQ(kept, expected);
    cursor->Restart();
    EXPECT_EQ(Walk(cursor.get()), expected);
}

TEST_F(ClassIteratorTest, ObjectSelectionHandsOutTheClassesObjects) {
    Populate();
    ObjectSelection selection(kC, fStore.get(), nullptr);
    std::vector<int32_t> values;
    // Unlike a cursor, which starts on its first object, the selection hands out the first one
    // with the first NextObject(), and with a reference to release.
    for (CNeoPersist* object = selection.NextObject(); object != nullptr; object = selection.NextObject()) {
        values.push_back(keytest::ValueOf(object));
        object->ReleaseRef();
    }
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2}));
}

}  // namespace
