/*
 * Drives a list of object references through insertions, cursor moves, removals and swaps, then
 * compares the IDs that a walk reports with the order expected. The fixture opens a database,
 * makes it current and creates an owner whose list holds Things; the tests fill that list through
 * shared helpers and read it back through a cursor. Most positional calls need an open cursor, so
 * the tests either put a cursor scope around them or open and close the cursor by hand. Helpers
 * that run inside such a scope share its cursor and move it, so a position has to be checked
 * before the list is walked.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/PersistentList.h"
#include "tests/objectdb/ObjectTestSupport.h"

namespace KESTRO_UNITY_ID {

// An owner that keeps a list of Things.
class ThingListHolder : public CNeoPersist {
public:
    ThingListHolder() : fList(this, Thing::kClassId) {}
    int32_t ClassId() const override { return 72; }
    // Passes the notice on to the list's part, which holds the root of the tree. Without it the
    // part would keep pointing at the old root when an insertion or removal puts another node on
    // top.
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override {
        return fList.fPart.ReplaceChild(old, replacement);
    }

    ObjectRefList<Thing> fList;
};

using Ids = std::vector<int32_t>;

// Both ends are included, so Range(300, 339) gives 40 IDs; a from above to gives an empty vector.
Ids Range(int32_t from, int32_t to) {
    Ids ids;
    for (int32_t id = from; id <= to; ++id) ids.push_back(id);
    return ids;
}

// A real database made current, an owner in memory, and Things in the store.
class ObjectRefListTest : public ObjectsFixture {
protected:
    // The two classes are registered before the database is opened, and the database is current
    // before the owner is created. kAdoptRef hands the new owner's first reference to fHolder
    // instead of adding another.
    ObjectRefListTest() {
        RegisterIDListClass();
        RegisterPersistentListClass();
        fStore = OpenDatabase("C:\\L.DB", 0x4321);
        fScope = std::make_unique<CurrentDatabaseScope>(fStore.get());
        fHolder = ObjectRef<ThingListHolder>(new ThingListHolder(), kAdoptRef);
    }
    // The references to the Things and the owner go first, while the database is still open and
    // current. The scope ends next, and only then is the database closed, so nothing released here
    // outlives it.
    ~ObjectRefListTest() override {
        fThings.clear();
        fHolder.Reset();
        fScope.reset();
        if (fStore != nullptr) fStore->Close(false);
    }

    ObjectRefList<Thing>& List() { return fHolder->fList; }

    // Things with the given IDs, kept by the fixture.
    std::vector<Thing*> Things(const Ids& ids) {
        // Puts the objects in the store but not in the list. The vector returned holds plain
        // pointers, which stay valid because fThings keeps a reference to each object until the
        // fixture is torn down.
        std::vector<Thing*> things;
        for (int32_t id : ids) {
            Thing* thing = Add(fStore.get(), id * 10, id);
            fThings.emplace_back(thing);
            things.push_back(thing);
        }
        return things;
    }
    // A list filled with Things of these IDs, in this order.
    std::vector<Thing*> Fill(const Ids& ids) {
        std::vector<Thing*> things = Things(ids);
        // Appends after whatever the list already holds and opens no cursor of its own. Try turns
        // a raised failure into a code, so 0 means that the whole loop ran through.
        EXPECT_EQ(CNeoFailure::Try([&] {
                      for (Thing* thing : things) EXPECT_TRUE(List().Add(*thing));
                  }),
                  0);
        return things;
    }
    // The IDs as a walk in the given direction sees them.
    Ids Walk(bool forwards = true) {
        Ids ids;
        // If a test already has a cursor open, the scope here shares it. The walk then leaves that
        // cursor past the end with no current entry, so callers that care about the position check
        // it first.
        EXPECT_EQ(CNeoFailure::Try([&] {
                      RefListCursorScope scope(&List());
                      if (forwards) {
                          List().ToFirst();
                      } else {
                          List().ToLast();
                      }
                      // The loop asks for a current entry rather than for an object, because an
                      // entry can be there while its object cannot be found. Stopping at a null
                      // object would cut the walk short.
                      while (List().HasCurrent()) {
                          Thing* thing = List().CurrentObject();
                          // An entry without an object is recorded as 0, so the result still has
                          // one ID for each entry passed.
                          ids.push_back(thing != nullptr ? thing->fID : 0);
                          if (forwards) {
                              List().ToNext();
                          } else {
                              List().ToPrevious();
                          }
                      }
                  }),
                  0);
        return ids;
    }
    // Gives 0 both when the cursor stands on no entry and when the entry's object reads as null;
    // HasCurrent tells the two apart.
    int32_t CurrentId() {
        Thing* thing = List().CurrentObject();
        return thing != nullptr ? thing->fID : 0;
    }
    static Ids Reversed(Ids ids) { return Ids(ids.rbegin(), ids.rend()); }

    // Members are destroyed in reverse order, so the store is declared first and outlives the
    // scope and the references that depend on it.
    std::unique_ptr<CNeoObjectStore> fStore;
    std::unique_ptr<CurrentDatabaseScope> fScope;
    ObjectRef<ThingListHolder> fHolder;
    std::vector<ObjectRef<Thing>> fThings;
};

// --- Without a cursor -------------------------------------------------------------

TEST_F(ObjectRefListTest, AddWorksWithoutACursorAndOpensNone) {
    std::vector<Thing*> things = Things({301, 302});
    // Add is the insertion that works with no cursor: it appends and leaves fCursor null.
    ASSERT_EQ(CNeoFailure::Try([&] { EXPECT_TRUE(List().Add(*things[0])); }), 0);
    EXPECT_EQ(List().Count(), 1u);
    EXPECT_FALSE(List().IsEmpty());
    EXPECT_EQ(List().fCursor, nullptr);
    // The other insertions need a cursor.
    EXPECT_FALSE(List().AddTail(*things[1]));
    EXPECT_FALSE(List().AddHead(*things[1]));
    EXPECT_FALSE(List().InsertAt(0, *things[1]));
    EXPECT_EQ(List().Count(), 1u);
    EXPECT_EQ(List().fCursor, nullptr);
}

TEST_F(ObjectRefListTest, PositionalOperationsWithoutACursorDoNothing) {
    Fill({301, 302, 303});
    // With no database current, the calls below can be shown to neither need one nor set one when
    // the list has no cursor.
    CurrentDatabaseScope none(nullptr);
    List().ToFirst();
    List().ToLast();
    EXPECT_FALSE(List().HasCurrent());
    EXPECT_EQ(List().CurrentObject(), nullptr);
    EXPECT_EQ(CurrentDatabase, nullptr);  // left untouched
    EXPECT_EQ(List().CurrentIndex(), -1);
    EXPECT_EQ(List().RefAtIndex(0), nullptr);
    EXPECT_FALSE(List().RemoveCurrent());
    EXPECT_FALSE(List().RemoveFirst());
    EXPECT_EQ(List().Count(), 3u);
    // Position arithmetic needs no cursor.
    EXPECT_EQ(List().FirstPosition(), Position{0});
    // Positions count from 0, so three entries end at 2. Stepping past 2 or back from 0 gives the
    // same EndPosition.
    EXPECT_EQ(List().LastPosition(), Position{2});
    EXPECT_EQ(List().NextPosition(1), Position{2});
    EXPECT_EQ(List().NextPosition(2), List().EndPosition());
    EXPECT_EQ(List().PreviousPosition(0), List().EndPosition());
    EXPECT_EQ(List().EndPosition(), static_cast<Position>(-1));
}

TEST_F(ObjectRefListTest, AddRefusesAMissingObject) {
    // The cursor is open so that the refusals below are due to the null object; InsertObjectAt
    // might otherwise be refused for lack of a cursor.
    RefListCursorScope scope(&List());
    EXPECT_FALSE(List().AddObject(nullptr));
    EXPECT_FALSE(List().InsertObjectAt(0, nullptr));
    EXPECT_EQ(List().Count(), 0u);
}

// --- The cursor scope ----------------------------------------------------------------

TEST_F(ObjectRefListTest, NestedScopesShareTheOuterCursor) {
    Fill({301, 302});
    {
        RefListCursorScope outer(&List());
        CNeoPartCursor* cursor = List().fCursor;
        ASSERT_NE(cursor, nullptr);
        // fCreated marks the scope that opened the cursor, and only that scope closes it. The
        // inner one finds a cursor, records false and leaves it open when it ends.
        EXPECT_TRUE(outer.fCreated);
        {
            RefListCursorScope inner(&List());
            EXPECT_FALSE(inner.fCreated);
            EXPECT_EQ(List().fCursor, cursor);
        }
        EXPECT_EQ(List().fCursor, cursor);
    }
    EXPECT_EQ(List().fCursor, nullptr);
}

TEST_F(ObjectRefListTest, AScopeOnNoListDoesNothing) {
    RefListCursorScope scope(nullptr);
    EXPECT_EQ(scope.fList, nullptr);
    EXPECT_FALSE(scope.fCreated);
}

TEST_F(ObjectRefListTest, TheWalkEndsWithNoCurrentObject) {
    Fill({301, 302});
    RefListCursorScope scope(&List());
    List().ToFirst();
    EXPECT_EQ(CurrentId(), 301);
    List().ToNext();
    EXPECT_EQ(CurrentId(), 302);
    // Stepping off the last entry keeps the cursor open but leaves it on nothing, which shows as a
    // null object and the index -1.
    List().ToNext();
    EXPECT_FALSE(List().HasCurrent());
    EXPECT_EQ(List().CurrentObject(), nullptr);
    EXPECT_EQ(List().CurrentIndex(), -1);
}

TEST_F(ObjectRefListTest, TheListDoesNotKeepAnUncountedObjectAlive) {
    std::vector<Thing*> things = Fill({301});
    // Taken after the list was filled, so the comparison shows whether reaching the object through
    // the cursor adds a reference.
    const uint16_t before = things[0]->fRefCnt;
    RefListCursorScope scope(&List());
    List().ToFirst();
    ASSERT_EQ(List().CurrentObject(), things[0]);
    EXPECT_EQ(things[0]->fRefCnt, before);
}

TEST_F(ObjectRefListTest, OpenCursorOpensOneCursorUntilTheCallerClosesIt) {
    Fill({301, 302, 303});
    // Baseline for the owner's references: the count must rise while the cursor is open and come
    // back to this value once it is closed.
    const uint16_t ownerCount = fHolder->fRefCnt;
    ASSERT_TRUE(List().OpenCursor());
    CNeoPartCursor* cursor = List().fCursor;
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(CurrentId(), 301);
    EXPECT_GT(fHolder->fRefCnt, ownerCount) << "the cursor keeps the owner";
    // Moves off the first entry so that a second OpenCursor that started over would be noticed: it
    // would show 301 instead of 302.
    List().ToNext();
    EXPECT_TRUE(List().OpenCursor());
    EXPECT_EQ(List().fCursor, cursor);
    EXPECT_EQ(CurrentId(), 302) << "a second call leaves the walk where it was";
    {
        // This scope finds the cursor that OpenCursor made, so its end must not close it; the
        // caller still has to call CloseCursor.
        RefListCursorScope scope(&List());
        EXPECT_FALSE(scope.fCreated);
    }
    EXPECT_EQ(List().fCursor, cursor);
    EXPECT_EQ(List().CurrentIndex(), 1);

    List().CloseCursor();
    EXPECT_EQ(List().fCursor, nullptr);
    EXPECT_EQ(fHolder->fRefCnt, ownerCount);
    List().CloseCursor();  // none open: nothing to do
    EXPECT_EQ(List().fCursor, nullptr);
}

TEST_F(ObjectRefListTest, OpenCursorOnAnEmptyListStandsOnNothing) {
    // True means that the cursor is open, not that it stands on an entry, so callers on a possibly
    // empty list still have to ask HasCurrent.
    ASSERT_TRUE(List().OpenCursor());
    EXPECT_FALSE(List().HasCurrent());
    std::vector<Thing*> things = Things({301});
    EXPECT_TRUE(List().AddTail(*things[0]));
    EXPECT_EQ(CurrentId(), 301);
    List().CloseCursor();
}

TEST_F(ObjectRefListTest, OpenCursorAnswersFalseWhenThePartCannotBeRead) {
    // As a damaged record could give it: a tree inside the file's header.
    List().fPart.fRootMark = 8;
    // A count above zero makes the part claim entries, so opening the cursor has to read the tree
    // at the bad mark.
    List().fPart.fCount = 3;
    // The failure does not leave OpenCursor: it comes back as false with no cursor left behind,
    // and its code can still be read through LastCode.
    EXPECT_FALSE(List().OpenCursor());
    EXPECT_EQ(List().fCursor, nullptr);
    EXPECT_EQ(CNeoFailure::LastCode(), static_cast<int16_t>(CNeoFailure::kBadData));
    // Puts the part back to empty so that the teardown does not meet the damaged values.
    List().fPart.fRootMark = 0;
    List().fPart.fCount = 0;
}

// --- Walking a list with inner nodes -------------------------------------------------

TEST_F(ObjectRefListTest, ALongListWalksBothWaysWithInnerNodes) {
    // Forty entries are too many for a single leaf, as the check on the root below confirms, so
    // the walks have to cross from one leaf to another.
    const Ids ids = Range(300, 339);
    Fill(ids);
    ASSERT_NE(List().fPart.fRoot, nullptr);
    EXPECT_FALSE(List().fPart.fRoot->Leaf());
    EXPECT_EQ(Walk(true), ids);
    EXPECT_EQ(Walk(false), Reversed(ids));

    RefListCursorScope scope(&List());
    // Covers both ends of the 40 entries and the indexes on either side of 16 and 32.
    for (int32_t i : {0, 1, 15, 16, 17, 31, 32, 33, 39}) {
        List().ToIndex(i);
        EXPECT_EQ(CurrentId(), ids[i]) << i;
        EXPECT_EQ(List().CurrentIndex(), i);
    }
}

TEST_F(ObjectRefListTest, RemovingWhileWalkingForwards) {
    const Ids ids = Range(300, 344);
    Fill(ids);
    Ids kept;
    ASSERT_EQ(CNeoFailure::Try([&] {
                  RefListCursorScope scope(&List());
                  List().ToFirst();
                  int32_t seen = 0;
                  while (List().HasCurrent()) {
                      const int32_t id = CurrentId();
                      EXPECT_EQ(id, ids[seen]);
                      // Keeps every third entry, starting with the second: 301, 304 and so on up
                      // to 343. That leaves 15 of 45, enough removals to change the tree under the
                      // cursor.
                      if (seen % 3 != 1) {
                          // The removal already moves to the following entry. A ToNext after it
                          // would skip one, and the check against ids[seen], which counts original
                          // places, would fail.
                          List().RemoveCurrentMoveNext();
                      } else {
                          kept.push_back(id);
                          List().ToNext();
                      }
                      ++seen;
                  }
                  EXPECT_EQ(seen, 45);
              }),
              0);
    EXPECT_EQ(List().Count(), kept.size());
    EXPECT_EQ(Walk(true), kept);
    EXPECT_EQ(Walk(false), Reversed(kept));
}

TEST_F(ObjectRefListTest, RemovingWhileWalkingBackwards) {
    const Ids ids = Range(300, 344);
    Fill(ids);
    Ids kept;
    ASSERT_EQ(CNeoFailure::Try([&] {
                  RefListCursorScope scope(&List());
                  List().ToLast();
                  int32_t seen = 0;
                  while (List().HasCurrent()) {
                      const int32_t id = CurrentId();
                      // The walk starts at the far end, so the first entry seen is ids[44], which
                      // is 344, and the last is ids[0].
                      EXPECT_EQ(id, ids[44 - seen]);
                      // Removes the even IDs, 344 down to 300, which are 23 of the 45; the 22 odd
                      // ones stay.
                      if (seen % 2 == 0) {
                          List().RemoveCurrentMovePrevious();
                      } else {
                          // IDs arrive in falling order, so inserting at the front gives kept the
                          // list's own order for the comparison.
                          kept.insert(kept.begin(), id);
                          List().ToPrevious();
                      }
                      ++seen;
                  }
                  EXPECT_EQ(seen, 45);
              }),
              0);
    EXPECT_EQ(List().Count(), kept.size());
    EXPECT_EQ(Walk(true), kept);
}

TEST_F(ObjectRefListTest, RemoveFindsAnObjectByItsID) {
    Fill(Range(300, 339));
    // The probe was never put in the list or the store; it shares only its ID with an entry. It is
    // found at 333 - 300 = 33, so the match does not go by address.
    Thing probe(-1);
    probe.fID = 333;
    RefListCursorScope scope(&List());
    EXPECT_EQ(List().IndexOf(probe), 33);
    EXPECT_TRUE(List().Remove(probe));
    EXPECT_FALSE(List().Contains(probe));
    EXPECT_EQ(List().Count(), 39u);
}

// --- The IDs without the objects ------------------------------------------------------

TEST_F(ObjectRefListTest, CollectIdsGivesTheListOrderOfALongList) {
    Ids expected = Range(300, 339);
    Fill(expected);
    std::vector<Thing*> more = Things({501, 502});
    {
        RefListCursorScope scope(&List());
        ASSERT_TRUE(List().InsertAt(17, *more[0]));
        ASSERT_TRUE(List().AddHead(*more[1]));
    }
    // Repeats the two insertions in the same order. The head insertion comes second and shifts 501
    // from index 17 to 18.
    expected.insert(expected.begin() + 17, 501);
    expected.insert(expected.begin(), 502);
    ASSERT_FALSE(List().fPart.fRoot->Leaf());

    Ids ids{1, 2, 3};  // replaced, not added to
    List().CollectIds(ids);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(Walk(), expected);
}

TEST_F(ObjectRefListTest, CollectIdsLeavesAnOpenCursorWhereItWas) {
    Fill(Range(300, 339));
    RefListCursorScope scope(&List());
    List().ToIndex(20);
    Ids ids;
    List().CollectIds(ids);
    EXPECT_EQ(ids, Range(300, 339));
    // The IDs are gathered without using the open cursor's place: it still stands on index 20,
    // which is ID 320.
    EXPECT_EQ(List().CurrentIndex(), 20);
    EXPECT_EQ(CurrentId(), 320);
}

TEST_F(ObjectRefListTest, CollectIdsReadsNoObject) {
    Fill({301});
    // An object the database does not hold: a walk finds nothing under its
    // ID, the IDs still name it.
    ObjectRef<Thing> stray(new Thing(7), kAdoptRef);
    stray->fID = 777;
    ASSERT_EQ(CNeoFailure::Try([&] { EXPECT_TRUE(List().Add(*stray.Get())); }), 0);
    // The lookup of 777 finds no object and gives 0, yet the entry still counts as a step of the
    // walk.
    EXPECT_EQ(Walk(), (Ids{301, 0}));
    Ids ids;
    List().CollectIds(ids);
    EXPECT_EQ(ids, (Ids{301, 777}));

    ThingListHolder empty;
    // ids still holds two values from the call before, so this also shows that an empty list
    // clears the vector.
    empty.fList.CollectIds(ids);
    EXPECT_TRUE(ids.empty());
}

// --- RemoveAll -----------------------------------------------------------------------

TEST_F(ObjectRefListTest, RemoveAllWithoutACursorEmptiesTheList) {
    Fill(Range(300, 339));
    ASSERT_EQ(CNeoFailure::Try([&] { EXPECT_TRUE(List().RemoveAll()); }), 0);
    EXPECT_EQ(List().Count(), 0u);
    EXPECT_EQ(List().fCursor, nullptr);
    // The emptied part keeps no root node, so later calls start from a null root.
    EXPECT_EQ(List().fPart.fRoot, nullptr);
    EXPECT_TRUE(Walk().empty());
    // False here means that there was nothing to remove, not that a removal failed.
    EXPECT_FALSE(List().RemoveAll());
}

TEST_F(ObjectRefListTest, RemoveAllKeepsACursorThatWasOpen) {
    Fill({301, 302});
    RefListCursorScope scope(&List());
    CNeoPartCursor* cursor = List().fCursor;
    EXPECT_TRUE(List().RemoveAll());
    // RemoveAll uses the cursor it finds and leaves it open; it closes only one that it opened
    // itself.
    EXPECT_EQ(List().fCursor, cursor);
    EXPECT_TRUE(List().IsEmpty());
}

TEST_F(ObjectRefListTest, RemoveAllStopsWhenTheCountClaimsEntriesThatAreNotThere) {
    Fill({301});
    List().fPart.fCount = 5;  // as a damaged record could claim
    // Only one of the five claimed entries exists, so a loop that ran until the count reached zero
    // would not end. The test asks that the call returns without a failure and leaves no cursor
    // open; the answer itself is not checked.
    ASSERT_EQ(CNeoFailure::Try([&] { List().RemoveAll(); }), 0);
    EXPECT_EQ(List().fCursor, nullptr);
}

// --- Insertions ----------------------------------------------------------------------

struct InsertCase {
    std::string name;
    int32_t current;  // -1: none
    // Holds the one call under test, so that a single test body can serve every insertion.
    std::function<bool(ObjectRefList<Thing>&, const Thing&)> insert;
    Ids expected;
    // Index at which the cursor must stand after the insertion, which is the place of the new
    // object.
    int32_t newIndex;
};

class ObjectRefListInsertTest : public ObjectRefListTest, public testing::WithParamInterface<InsertCase> {};

TEST_P(ObjectRefListInsertTest, TheNewObjectBecomesCurrent) {
    const InsertCase& c = GetParam();
    Fill({301, 302, 303});
    // Stored in the database but not yet in the list; the operation under test adds it.
    Thing* added = Things({309})[0];
    RefListCursorScope scope(&List());
    if (c.current >= 0) {
        List().ToIndex(c.current);
    } else {
        // The cursor stays open but stands on nothing, which differs from having no cursor:
        // insertions still work.
        List().ClearPosition();
    }
    bool answer = false;
    ASSERT_EQ(CNeoFailure::Try([&] { answer = c.insert(List(), *added); }), 0);
    EXPECT_TRUE(answer);
    // The position is checked before Walk, because Walk shares this scope's cursor and moves it to
    // the end.
    EXPECT_EQ(List().CurrentObject(), added);
    EXPECT_EQ(List().CurrentIndex(), c.newIndex);
    EXPECT_EQ(Walk(), c.expected);
}

// With the cursor on index 1, which is 302, inserting after it puts 309 at index 2 and inserting
// before it puts 309 at index 1. With no current entry, inserting after appends at index 3.
// InsertAt takes indexes up to and including the count, so 3 appends to a list of three.
INSTANTIATE_TEST_SUITE_P(
    Operations, ObjectRefListInsertTest,
    testing::Values(
        InsertCase{"AddHead", 1, [](auto& l, const Thing& t) { return l.AddHead(t); }, {309, 301, 302, 303}, 0},
        InsertCase{"AddTail", 1, [](auto& l, const Thing& t) { return l.AddTail(t); }, {301, 302, 303, 309}, 3},
        InsertCase{"AfterCurrent", 1, [](auto& l, const Thing& t) { return l.InsertAfterCurrent(t); },
                   {301, 302, 309, 303}, 2},
        InsertCase{"BeforeCurrent", 1, [](auto& l, const Thing& t) { return l.InsertBeforeCurrent(t); },
                   {301, 309, 302, 303}, 1},
        InsertCase{"AfterNoneAppends", -1, [](auto& l, const Thing& t) { return l.InsertAfterCurrent(t); },
                   {301, 302, 303, 309}, 3},
        InsertCase{"AtZero", 2, [](auto& l, const Thing& t) { return l.InsertAt(0, t); }, {309, 301, 302, 303}, 0},
        InsertCase{"AtTwo", 0, [](auto& l, const Thing& t) { return l.InsertAt(2, t); }, {301, 302, 309, 303}, 2},
        InsertCase{"AtCountAppends", 0, [](auto& l, const Thing& t) { return l.InsertAt(3, t); },
                   {301, 302, 303, 309}, 3},
        InsertCase{"AddWithCursorStandsOnIt", 0, [](auto& l, const Thing& t) { return l.Add(t); },
                   {301, 302, 303, 309}, 3}),
    [](const testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

TEST_F(ObjectRefListTest, InsertingIntoAnEmptyListStandsOnTheObject) {
    Thing* thing = Things({301})[0];
    RefListCursorScope scope(&List());
    ASSERT_TRUE(List().AddTail(*thing));
    EXPECT_EQ(List().CurrentObject(), thing);
    EXPECT_EQ(List().CurrentIndex(), 0);
}

TEST_F(ObjectRefListTest, InsertingInTheMiddleOfALongListKeepsTheOrder) {
    Ids ids = Range(300, 339);
    Fill(ids);
    Thing* added = Things({999})[0];
    RefListCursorScope scope(&List());
    ASSERT_TRUE(List().InsertAt(20, *added));
    EXPECT_EQ(List().CurrentIndex(), 20);
    ids.insert(ids.begin() + 20, 999);
    EXPECT_EQ(Walk(), ids);
    EXPECT_EQ(Walk(false), Reversed(ids));
}

// --- Removal and peeks --------------------------------------------------------------

struct RemoveCase {
    std::string name;
    // Index the cursor stands on before the removal; the field after it is the index to remove.
    int32_t current;
    int32_t index;
    bool answer;
    Ids expected;
    int32_t currentId;  // 0: none
    // Index expected afterwards: one lower when an earlier entry was removed, and -1 when the
    // current entry itself was.
    int32_t currentIndex;
};

class ObjectRefListRemoveTest : public ObjectRefListTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(ObjectRefListRemoveTest, RemoveAtIndexKeepsTheCurrentObject) {
    const RemoveCase& c = GetParam();
    Fill({301, 302, 303, 304});
    RefListCursorScope scope(&List());
    List().ToIndex(c.current);
    bool answer = false;
    ASSERT_EQ(CNeoFailure::Try([&] { answer = List().RemoveAtIndex(c.index); }), 0);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(CurrentId(), c.currentId);
    EXPECT_EQ(List().CurrentIndex(), c.currentIndex);
    EXPECT_EQ(Walk(), c.expected);
}

// In the first case the cursor stands on index 2, which is 303; removing index 0 moves that entry
// to index 1 and the cursor follows it. Removing the current entry leaves the cursor on nothing
// rather than on its neighbour. An index equal to the count or below zero is refused and changes
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectRefListRemoveTest,
                         testing::Values(RemoveCase{"Before", 2, 0, true, {302, 303, 304}, 303, 1},
                                         RemoveCase{"After", 1, 3, true, {301, 302, 303}, 302, 1},
                                         RemoveCase{"TheCurrent", 2, 2, true, {301, 302, 304}, 0, -1},
                                         RemoveCase{"AtCount", 1, 4, false, {301, 302, 303, 304}, 302, 1},
                                         RemoveCase{"Negative", 1, -1, false, {301, 302, 303, 304}, 302, 1}),
                         [](const testing::TestParamInfo<RemoveCase>& info) { return info.param.name; });

TEST_F(ObjectRefListTest, RemovingADuplicateRemovesTheOneAtTheIndex) {
    std::vector<Thing*> things = Fill({301, 302});
    RefListCursorScope scope(&List());
    ASSERT_TRUE(List().AddTail(*things[0]));
    ASSERT_EQ(Walk(), (Ids{301, 302, 301}));
    // Both ends of the list now carry ID 301. A removal that looked for the ID could take the
    // first one and leave 302, 301, so the order left shows which entry went.
    ASSERT_TRUE(List().RemoveAtIndex(2));
    EXPECT_EQ(Walk(), (Ids{301, 302}));
}

TEST_F(ObjectRefListTest, RemoveAtPositionAnswersTheFollowingPosition) {
    Fill({301, 302, 303});
    RefListCursorScope scope(&List());
    // Taking 302 out moves 303 into position 1, so the answer is 1 again. Taking 303 out leaves
    // nothing after it, so the answer is EndPosition. Position 5 gives the same answer without
    // removing anything, so EndPosition alone does not tell a caller whether an entry was removed.
    EXPECT_EQ(List().RemoveAtPosition(1), Position{1});
    EXPECT_EQ(List().RemoveAtPosition(1), List().EndPosition());
    EXPECT_EQ(List().RemoveAtPosition(5), List().EndPosition());
    EXPECT_EQ(List().RemoveAtPosition(0), List().EndPosition());
    EXPECT_TRUE(List().IsEmpty());
}

TEST_F(ObjectRefListTest, PeeksLeaveTheCursorWhereItWas) {
    std::vector<Thing*> things = Fill(Range(300, 339));
    RefListCursorScope scope(&List());
    List().ToIndex(5);
    EXPECT_EQ(List().RefAtPosition(35), things[35]);
    EXPECT_EQ(List().ValueAtIndex(0), things[0]);
    EXPECT_EQ(List().CurrentIndex(), 5);
    EXPECT_EQ(CurrentId(), 305);

    // A peek must also restore the state of standing on nothing, not just a real index.
    List().ClearPosition();
    EXPECT_EQ(List().RefAtIndex(2), things[2]);
    EXPECT_FALSE(List().HasCurrent());
    // 40 is the count, one past the last valid index 39.
    EXPECT_EQ(List().RefAtIndex(40), nullptr);
    EXPECT_EQ(List().RefAtPosition(List().EndPosition()), nullptr);
}

TEST_F(ObjectRefListTest, ToIndexOutsideTheListLeavesNoCurrentObject) {
    Fill({301, 302});
    RefListCursorScope scope(&List());
    for (int32_t index : {-1, 2, 1000}) {
        // Stands on a valid entry first in each round, so that the bad index has to clear a
        // position rather than find none.
        List().ToIndex(1);
        EXPECT_EQ(List().ToIndex(index), List().EndPosition());
        EXPECT_FALSE(List().HasCurrent()) << index;
        EXPECT_EQ(List().CurrentIndex(), -1);
    }
}

TEST_F(ObjectRefListTest, SeekOrCloseStandsOnAnIndexInsideTheList) {
    Fill({301, 302, 303});
    ASSERT_TRUE(List().OpenCursor());
    CNeoPartCursor* cursor = List().fCursor;
    EXPECT_TRUE(List().SeekOrClose(2));
    EXPECT_EQ(CurrentId(), 303);
    EXPECT_TRUE(List().SeekOrClose(0));
    EXPECT_EQ(CurrentId(), 301);
    EXPECT_EQ(List().fCursor, cursor) << "the cursor stays open";
    List().CloseCursor();
}

TEST_F(ObjectRefListTest, SeekOrCloseOutsideTheListClosesTheCursor) {
    const uint16_t ownerCount = fHolder->fRefCnt;
    for (const bool filled : {true, false}) {
        if (filled) Fill({301, 302});
        // Gives 2 in the first pass and 0 in the second, so index 0 is tried as an index outside
        // the empty list.
        const int32_t count = List().ObjectCount();
        for (const int32_t index : {-1, count, count + 1000, -7}) {
            // A refused seek closes the cursor, so each index needs a newly opened one.
            ASSERT_TRUE(List().OpenCursor());
            EXPECT_FALSE(List().SeekOrClose(index)) << index << (filled ? " in a filled list" : " in an empty list");
            EXPECT_EQ(List().fCursor, nullptr) << index;
            EXPECT_EQ(fHolder->fRefCnt, ownerCount) << "the closed cursor lets the owner go";
            EXPECT_FALSE(List().SeekOrClose(index)) << "without a cursor there is nothing to close";
        }
        // Empties the list for the second pass, which runs the same indexes against no entries.
        if (filled) List().RemoveAll();
    }
}

TEST_F(ObjectRefListTest, ToLastOnOneObjectStandsOnIt) {
    Fill({301});
    RefListCursorScope scope(&List());
    List().ToLast();
    EXPECT_EQ(CurrentId(), 301);
    EXPECT_EQ(List().CurrentPosition(), Position{0});
}

// --- Equality, ordering, swap --------------------------------------------------------

TEST_F(ObjectRefListTest, ElementsAreEqualByPersistentIDAlone) {
    // The two are built from different values, so only the shared ID can make them equal.
    Thing a(1);
    Thing b(2);
    a.fID = b.fID = 77;
    EXPECT_TRUE(List().ElementsEqual(&a, &b));
    b.fID = 78;
    EXPECT_FALSE(List().ElementsEqual(&a, &b));
    // Neither object is greater than the other even though their IDs differ: the list defines
    // equality but no order.
    EXPECT_FALSE(List().ElementGreater(&a, &b));
    EXPECT_FALSE(List().ElementGreater(&b, &a));
}

TEST_F(ObjectRefListTest, AnyContentCountsAsSorted) {
    Fill({303, 301, 302});
    RefListCursorScope scope(&List());
    // No element is ever greater than another, so 303, 301, 302 passes as sorted.
    EXPECT_TRUE(List().IsSorted(false));
}

TEST_F(ObjectRefListTest, SwapOfOnePositionDoesNothing) {
    Fill({301, 302, 303});
    RefListCursorScope scope(&List());
    List().ToIndex(1);
    List().Swap(1, 1);
    EXPECT_EQ(List().CurrentIndex(), 1);
    EXPECT_EQ(Walk(), (Ids{301, 302, 303}));
}

TEST_F(ObjectRefListTest, SwapExchangesTheSameEntriesEitherWayRound) {
    Fill(Range(300, 339));
    Ids expected = Range(300, 339);
    // Indexes 3 and 36 hold 303 and 336, far enough apart to need more than one leaf's entries.
    std::swap(expected[3], expected[36]);
    RefListCursorScope scope(&List());
    for (bool reversed : {false, true}) {
        // Set again in each round because Walk moves the cursor to the end. Index 10 is neither of
        // the swapped places, so the swap must leave the cursor there.
        List().ToIndex(10);
        if (reversed) {
            // The second round gives the same two indexes in the other order, which undoes the
            // first swap and restores the plain range.
            List().Swap(3, 36);  // back again
        } else {
            List().Swap(36, 3);
        }
        EXPECT_EQ(List().CurrentIndex(), 10);
        EXPECT_EQ(Walk(), reversed ? Range(300, 339) : expected);
    }
}

TEST_F(ObjectRefListTest, SwapWithAPositionOutsideTheListChangesNothing) {
    Fill({301, 302});
    RefListCursorScope scope(&List());
    // Index 0 is valid and 5 is not. The swap must do nothing at all, since half an exchange would
    // lose or double an entry.
    List().Swap(0, 5);
    EXPECT_EQ(Walk(), (Ids{301, 302}));
    EXPECT_EQ(List().Count(), 2u);
}

TEST_F(ObjectRefListTest, SortLeavesTheOrderAsItWas) {
    Fill({303, 301, 302});
    RefListCursorScope scope(&List());
    List().Sort(false);
    EXPECT_EQ(Walk(), (Ids{303, 301, 302}));
}

TEST_F(ObjectRefListTest, AssignCopiesTheOtherListsOrder) {
    Fill({303, 301, 302});
    ObjectRef<ThingListHolder> other(new ThingListHolder(), kAdoptRef);
    // Gives the target content of its own, so the test shows that Assign replaces it rather than
    // adding to it.
    ASSERT_TRUE(other->fList.Add(*Things({309})[0]));
    {
        // Both lists get a cursor, as one is read while the other is written.
        RefListCursorScope mine(&List());
        RefListCursorScope theirs(&other->fList);
        ASSERT_EQ(CNeoFailure::Try([&] { other->fList.Assign(List()); }), 0);
        EXPECT_TRUE(other->fList.Equals(List()));
    }
    // Walk reads the list of fHolder, so the owners trade places to let it check the assigned
    // list.
    std::swap(fHolder, other);
    EXPECT_EQ(Walk(), (Ids{303, 301, 302}));
}

// --- Element class ------------------------------------------------------------------

TEST_F(ObjectRefListTest, AnObjectOfAnotherClassReadsAsNull) {
    // A list of Things whose part takes any stored class.
    ObjectRef<ThingListHolder> owner(new ThingListHolder(), kAdoptRef);
    // Widens only the part's check, so that an object of another class can be added. The list
    // still hands out its elements as Things.
    owner->fList.fPart.fElementClass = CNeoPersist::kClassId;
    Thing* thing = Things({301})[0];
    ObjectRef<PersistentList> stranger(new PersistentList(), kAdoptRef);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  fStore->AddObject(stranger.Get(), 0, 0);
                  EXPECT_TRUE(owner->fList.Add(*thing));
                  EXPECT_TRUE(owner->fList.AddObject(stranger.Get()));
              }),
              0);
    RefListCursorScope scope(&owner->fList);
    owner->fList.ToLast();
    // The entry is there even though the typed read below gives null, so a null reference does not
    // mean that the walk is over.
    EXPECT_TRUE(owner->fList.HasCurrent());
    EXPECT_EQ(owner->fList.CurrentRef(), nullptr);
    // The base class call skips the check for Thing and gives the stored object itself.
    EXPECT_EQ(owner->fList.ObjectRefListBase::CurrentObject(), stranger.Get());
    EXPECT_EQ(owner->fList.RefAtIndex(0), thing);
    EXPECT_EQ(owner->fList.RefAtIndex(1), nullptr);
}

}  // namespace
