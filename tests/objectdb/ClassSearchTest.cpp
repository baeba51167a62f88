/*
 * Checks how a search over a class and its subclasses picks an index and collects its matches. The
 * helpers come first: the path of classes walked down and the table of index owners in use.
 * ChooseIndex() then runs on a hand-built leaf whose fake index classes answer with scripted
 * scores, which pass through globals. The remaining tests search a filled store in which A owns
 * the value index that its subclasses share, so results must be limited to the classes asked for
 * and contain no object twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/ClassSearch.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/Select.h"
#include "tests/objectdb/KeyTestSupport.h"
#include "tests/objectdb/RegistrySnapshot.h"

namespace KESTRO_UNITY_ID {

using keytest::CollectedObjects;
using keytest::ItemA;
using keytest::ItemB;
using keytest::ItemC;
using keytest::ItemD;
using keytest::kA;
using keytest::kB;
using keytest::kC;
using keytest::kD;
using keytest::kValueTag;

// Pop() lowers the depth but leaves the entry in place, so a pop can be undone until the next
// Push() writes over it.
TEST(ClassPathTest, PopsOnlyCountUntilThePathIsPushedAgain) {
    ClassPath path;
    EXPECT_TRUE(path.Empty());
    EXPECT_EQ(path.Innermost(), 0);
    path.Push(1);
    path.Push(2);
    path.Push(3);
    path.Pop();
    EXPECT_EQ(path.Depth(), 2);
    EXPECT_EQ(path.Innermost(), 2);
    // Takes back the pending pop: the path is 1, 2, 3 again.
    path.ClearPopped();
    EXPECT_EQ(path.Innermost(), 3);
    path.Pop();
    // This push takes the place of the popped 3, which makes the pop final: the path is 1, 2, 4.
    path.Push(4);
    EXPECT_EQ(path.Depth(), 3);
    EXPECT_EQ(path.Innermost(), 4);
    EXPECT_FALSE(path.Contains(3));
    path.PopTo(1);
    EXPECT_EQ(path.Depth(), 1);
    // Twelve pushes, 10 to 21, on top of the one entry left give a depth of 13.
    for (int32_t id = 10; id < 22; ++id) path.Push(id);
    EXPECT_EQ(path.Depth(), 13);
    EXPECT_EQ(path.Innermost(), 21);

    ClassPath other;
    other.Push(1);
    other.Push(10);
    other.Push(99);
    // The paths 1, 10, 11... and 1, 10, 99 part at the third entry, so two remain.
    path.KeepCommonPrefix(other);
    EXPECT_EQ(path.Depth(), 2);
    EXPECT_EQ(path.Innermost(), 10);
}

// Use() counts up with true and down with false, and answers whether the owner is absent from the
// table after the call. Append() lists an owner with one use, so 9 goes 1, 2, 1, 0 here and is
// dropped at 0. An owner that is not listed gives true either way and stays out.
TEST(OwnerUseTableTest, UsesCountUpAndReleaseTheLastOwnerFirst) {
    OwnerUseTable owners;
    EXPECT_TRUE(owners.Use(5, true));  // not listed: nothing appended
    EXPECT_EQ(owners.Count(), 0);
    owners.Append(5);
    owners.Append(9);
    EXPECT_TRUE(owners.Contains(9));
    EXPECT_FALSE(owners.Use(9, true));  // listed: 2 uses
    EXPECT_FALSE(owners.Use(9, false));
    EXPECT_TRUE(owners.Use(9, false));  // down to 0: dropped
    EXPECT_EQ(owners.Count(), 1);
    EXPECT_FALSE(owners.Contains(9));
    EXPECT_TRUE(owners.Use(7, false));
    EXPECT_TRUE(owners.Use(5, false));
    EXPECT_EQ(owners.Count(), 0);
}

// --- ChooseIndex with scripted key makers -----------------------------------

std::map<int32_t, uint8_t> gScores;
// What IsReorderable() said at each question put to an AND select, in order. The first and last
// entries tell the two passes of ChooseIndex() apart.
std::vector<bool> gReorderSeen;

// Stands in for the key maker of each fake index. It is a plain function without state of its own,
// so it finds its score in gScores by CurrentIndexClass. An index without a scripted score gets 0,
// which means it cannot serve the select.
uintptr_t ScriptedKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t) {
    if (request != kCanSearchRequest) return 0;
    // The void pointer is turned back into a DatabaseSelect before the dynamic_cast, which needs a
    // class type to find out whether it is an AND select.
    if (auto* andSelect = dynamic_cast<CNeoAndSelect*>(static_cast<DatabaseSelect*>(subject))) {
        gReorderSeen.push_back(andSelect->IsReorderable());
    }
    return gScores[CurrentIndexClass];
}

constexpr int32_t kFirstFakeIndex = -25;

// One leaf entry with its scripted slots, the state of the caller and the expected choice. Slot k
// takes fScores[k] and, unless fOwners is empty, fOwners[k], so the two lists must be equally
// long.
struct ChooseCase {
    const char* fName;
    std::vector<uint8_t> fScores;
    std::vector<int32_t> fOwners;  // per slot; empty: all kA
    int fAndLeading;               // -1: not an AND select
    bool fRetry;
    bool fOwnerTable;
    std::vector<int32_t> fListed;  // owners already in the table
    bool fFound;
    int16_t fJ;  // 5 when left as the caller set it
    int32_t fOwner;
};

class ChooseIndexTest : public testing::TestWithParam<ChooseCase> {
protected:
    void SetUp() override {
        // The globals outlive a test, so scores and sightings of the case before must go.
        gScores.clear();
        gReorderSeen.clear();
        for (int32_t k = 0; k < 6; ++k) {
            new CNeoMetaClass(kFirstFakeIndex + k, 0, "Fake", nullptr, &ScriptedKeyMaker, kNeoNullTag);
        }
    }
    // A member, so it is constructed before SetUp() adds the fake classes.
    RegistrySnapshot fSnapshot;
};

TEST_P(ChooseIndexTest, Chooses) {
    const ChooseCase& c = GetParam();
    // Counted by reference, so it is given back with ReleaseRef() at the end and not deleted.
    auto* leaf = new CNeoClass(1);
    CNeoClassEntry& entry = leaf->Entry(0);
    entry.fClassId = kA;
    entry.fIndexCount = static_cast<uint8_t>(c.fScores.size());
    for (size_t k = 0; k < c.fScores.size(); ++k) {
        CNeoIndexSlot& slot = entry.fSlots[k];
        slot.fIndexClass = kFirstFakeIndex + static_cast<int32_t>(k);
        slot.fOwnerClass = c.fOwners.empty() ? kA : c.fOwners[k];
        slot.fKeyTag = NeoCode("key0") + static_cast<uint32_t>(k);
        gScores[slot.fIndexClass] = c.fScores[k];
    }
    CNeoAndSelect andSelect;
    CNeoLongSelect plain(kValueTag, 1);
    DatabaseSelect* select = &plain;
    if (c.fAndLeading >= 0) {
        andSelect.fLeadingCount = static_cast<int16_t>(c.fAndLeading);
        andSelect.SetReorderable(c.fRetry);
        select = &andSelect;
    }
    OwnerUseTable owners;
    for (int32_t listed : c.fListed) owners.Append(listed);
    // No case has a sixth slot, so a 5 afterwards shows that ChooseIndex() left j alone. The owner
    // is compared only when j was written.
    int16_t j = 5;
    int32_t owner = -1;
    const bool found = ChooseIndex(leaf, 0, c.fOwnerTable ? &owners : nullptr, select, j, owner);
    EXPECT_EQ(found, c.fFound);
    EXPECT_EQ(j, c.fJ);
    if (c.fJ != 5) {
        EXPECT_EQ(owner, c.fOwner);
    }
    if (c.fAndLeading >= 0) {
        // The reorder bit is changed during the search, but the caller must find it as it was.
        EXPECT_EQ(andSelect.IsReorderable(), c.fRetry);
        // The second pass runs with the reorder bit set, the first without.
        if (!gReorderSeen.empty()) {
            EXPECT_FALSE(gReorderSeen.front());
        }
        if (c.fRetry && c.fFound) {
            EXPECT_TRUE(gReorderSeen.back());
            // A successful retry leaves the score of the chosen slot as the new leading count:
            // scores {2, 3} with a count of 4 choose slot 1 and set the count to 3.
            EXPECT_EQ(andSelect.fLeadingCount, c.fScores[static_cast<size_t>(c.fJ)]);
        }
    }
    leaf->ReleaseRef();
}

// A plain select takes the first slot that scores at all: {0, 2, 7} gives slot 1. An AND select
// goes on until a score reaches its leading count: {2, 5, 6} with 4 stops at the 5, while {2, 6,
// 5} with 9 reaches the end and takes the 6. An owner already in the table gives false, yet j and
// owner are still filled in.
INSTANTIATE_TEST_SUITE_P(
    ClassSearch, ChooseIndexTest,
    testing::Values(
        ChooseCase{"EqualScoresChooseTheFirst", {3, 3}, {}, -1, false, false, {}, true, 0, kA},
        ChooseCase{"AFirstScoreEndsAPlainSearch", {0, 2, 7}, {}, -1, false, false, {}, true, 1, kA},
        ChooseCase{"AndStopsAtTheLeadingCount", {2, 5, 6}, {}, 4, false, false, {}, true, 1, kA},
        ChooseCase{"AndBelowTheLeadingCountTakesTheBest", {2, 6, 5}, {}, 9, false, false, {}, true, 1, kA},
        ChooseCase{"ARetryRunsASecondPass", {2, 3}, {}, 4, true, false, {}, true, 1, kA},
        ChooseCase{"NothingScores", {0, 0}, {}, -1, false, false, {}, false, 5, 0},
        ChooseCase{"AnOwnerlessSlotIsNotChosenWithoutTable", {4}, {0}, -1, false, false, {}, false, 5, 0},
        ChooseCase{"WithATableOwnerlessSlotsArePassedOver", {9, 2}, {0, kB}, -1, false, true, {}, true, 1, kB},
        ChooseCase{"AListedOwnerIsNotChosenButReported", {0, 4}, {kA, kB}, -1, false, true, {kB}, false, 1, kB}),
    [](const testing::TestParamInfo<ChooseCase>& info) { return info.param.fName; });

// --- Searches through a database ----------------------------------------------

class ClassSearchTest : public keytest::ItemStoreFixture {
protected:
    // Objects of A, B, C and D with values 0..4 (two of each class with 3).
    void Populate(bool longIndex) {
        OpenStore(longIndex);
        // B before C, so that A's subclasses are B then C.
        for (int32_t v = 0; v < 5; ++v) fIDs[kB].push_back(Add<ItemB>(v)->fID);
        for (int32_t v = 0; v < 5; ++v) fIDs[kC].push_back(Add<ItemC>(v)->fID);
        for (int32_t v = 0; v < 5; ++v) fIDs[kA].push_back(Add<ItemA>(v)->fID);
        for (int32_t v = 0; v < 5; ++v) fIDs[kD].push_back(Add<ItemD>(v)->fID);
        // Runs once, for the value 3, and gives A and D a second object with it. A full search for
        // 3 therefore finds two of A, one of B, one of C and two of D.
        for (int32_t v = 3; v < 4; ++v) {
            fIDs[kA].push_back(Add<ItemA>(v)->fID);
            fIDs[kD].push_back(Add<ItemD>(v)->fID);
        }
    }
    // Sorted, so that the tests depend on what was found and not on the order in which the index
    // was scanned.
    std::vector<int32_t> Classes(const CollectedObjects& found) {
        std::vector<int32_t> classes;
        for (CNeoPersist* object : found.fObjects) classes.push_back(object->ClassId());
        std::sort(classes.begin(), classes.end());
        return classes;
    }
    // The final -1 is handed on to the visitor as its argument, where StopAtSecond checks it.
    CNeoPersist* Find(int32_t classId, DatabaseSelect* select, bool deep, CNeoFindVisitor visitor, void* data) {
        return fStore->FindObject(classId, select, deep, visitor, data, -1);
    }

    std::map<int32_t, std::vector<int32_t>> fIDs;
};

TEST_F(ClassSearchTest, EveryObjectIsFoundByIDInItsOwnClassOnly) {
    Populate(true);
    for (const auto& [classId, ids] : fIDs) {
        for (int32_t id : ids) {
            SCOPED_TRACE(id);
            CNeoPersist* found = FindObjectById(classId, id, fStore.get());
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->fID, id);
            EXPECT_EQ(found->ClassId(), classId);
            found->ReleaseRef();
        }
    }
    // An ID that exists, but in B. Asking for it in C must find nothing.
    EXPECT_EQ(FindObjectById(kC, fIDs[kB][0], fStore.get()), nullptr);
}

TEST_F(ClassSearchTest, ADeepCollectingSearchScansTheSharedIndexOnce) {
    Populate(true);
    CNeoLongSelect three(kValueTag, 3);
    CollectedObjects found;
    // With data but no visitor, matches are collected into data and the answer itself is null.
    EXPECT_EQ(Find(kA, &three, true, nullptr, &found), nullptr);
    const std::vector<int32_t> expected = {kA, kA, kB, kC, kD, kD};
    EXPECT_EQ(Classes(found), expected);
    std::vector<int32_t> ids = found.IDs();
    std::sort(ids.begin(), ids.end());
    // Sorting puts equal IDs side by side, so finding no equal neighbours means no object was
    // collected twice, as would happen if the shared index were scanned again for a subclass.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    for (CNeoPersist* object : found.fObjects) EXPECT_EQ(keytest::ValueOf(object), 3);
}

// The index belongs to A and also holds the value 3 for classes that were not asked for. Each
// block checks which of them are kept out: all but B, then A and C, then the subclasses of A.
TEST_F(ClassSearchTest, ASearchThroughAnInheritedIndexIsLimitedToTheClassesAsked) {
    Populate(true);
    CNeoLongSelect three(kValueTag, 3);
    {
        CollectedObjects found;
        Find(kB, &three, false, nullptr, &found);
        EXPECT_EQ(Classes(found), std::vector<int32_t>{kB});
    }
    {
        CollectedObjects found;
        Find(kB, &three, true, nullptr, &found);
        const std::vector<int32_t> expected = {kB, kD, kD};
        EXPECT_EQ(Classes(found), expected);
    }
    {
        CollectedObjects found;
        Find(kA, &three, false, nullptr, &found);
        const std::vector<int32_t> expected = {kA, kA};
        EXPECT_EQ(Classes(found), expected);
    }
}

TEST_F(ClassSearchTest, WithoutAnIndexForTheSelectTheIDIndexIsFiltered) {
    // The store has no value index, yet the same six objects must come out as in the search with
    // one.
    Populate(false);
    CNeoLongSelect three(kValueTag, 3);
    CollectedObjects found;
    Find(kA, &three, true, nullptr, &found);
    const std::vector<int32_t> expected = {kA, kA, kB, kC, kD, kD};
    EXPECT_EQ(Classes(found), expected);
}

// A visitor answers null to go on and an object to end the search. The visits are kept in data,
// and the second one gives its object as the answer.
CNeoPersist* StopAtSecond(CNeoIndexNode* leaf, int16_t position, int32_t argument, void* data) {
    auto* visits = static_cast<std::vector<int32_t>*>(data);
    EXPECT_EQ(argument, -1);
    CNeoPersist* object = leaf->ObjectAt(position);
    visits->push_back(object->fID);
    return visits->size() == 2 ? object : nullptr;
}

TEST_F(ClassSearchTest, AVisitorsFirstAnswerEndsTheSearch) {
    Populate(true);
    std::vector<int32_t> visits;
    CNeoPersist* answer = Find(kA, nullptr, true, &StopAtSecond, &visits);
    ASSERT_EQ(visits.size(), 2u);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->fID, visits[1]);
}

TEST_F(ClassSearchTest, WithoutVisitorOrDataTheFirstMatchIsAnsweredWithAReference) {
    Populate(true);
    CNeoLongSelect four(kValueTag, 4);
    CNeoPersist* answer = Find(kC, &four, false, nullptr, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->ClassId(), kC);
    EXPECT_EQ(keytest::ValueOf(answer), 4);
    // This form of the search hands its answer out with a reference, which the caller must
    // release.
    answer->ReleaseRef();
}

TEST_F(ClassSearchTest, IndexChoiceAndUseCounts) {
    Populate(true);
    // The functions below take no store as a parameter, so the current database has to be set for
    // them.
    CurrentDatabaseScope scope(fStore.get());
    int16_t j = 9;
    int32_t indexClass = 0;
    uint32_t keyTag = 0;
    // Without a select any class can use its own ID index, so B is its own owner. The 9 put into j
    // beforehand makes the 0 visible as a written value.
    EXPECT_EQ(FindIndexForSelect(kB, nullptr, j, indexClass, keyTag), kB);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(indexClass, 7);
    EXPECT_EQ(keyTag, DatabaseSelect::kIDKind);

    CNeoLongSelect value(kValueTag, 1);
    // B is asked about, but the answer is the owner of the index, A, along with the slot of the
    // index there.
    EXPECT_EQ(FindIndexForSelect(kB, &value, j, indexClass, keyTag), kA);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(indexClass, CNeoLongIndex::kClassId);
    EXPECT_EQ(keyTag, kValueTag);

    CNeoLongSelect other(NeoCode("none"), 1);
    // No index fits this tag: the answer is 0, while the outputs still describe the ID index to
    // fall back on.
    EXPECT_EQ(FindIndexForSelect(kB, &other, j, indexClass, keyTag), 0);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(indexClass, 7);
    EXPECT_EQ(keyTag, DatabaseSelect::kIDKind);
    EXPECT_EQ(FindIndexForSelect(99, &value, j, indexClass, keyTag), 0);

    // A, B, C and D all search through A's index, hence 4. B owns no such index and gives 0, while
    // an unknown class and the ID index give -1.
    EXPECT_EQ(IndexUseCount(kA, CNeoLongIndex::kClassId, kValueTag), 4);
    EXPECT_EQ(IndexUseCount(kB, CNeoLongIndex::kClassId, kValueTag), 0);
    EXPECT_EQ(IndexUseCount(99, CNeoLongIndex::kClassId, kValueTag), -1);
    EXPECT_EQ(IndexUseCount(kA, 7, DatabaseSelect::kIDKind), -1);

    EXPECT_EQ(CommonAncestor(kA, kA, CNeoLongIndex::kClassId, kValueTag, -1), kA);
    EXPECT_EQ(CommonAncestor(kB, kA, CNeoLongIndex::kClassId, kValueTag, -1), kB);
    EXPECT_EQ(CommonAncestor(kD, kA, CNeoLongIndex::kClassId, kValueTag, -1), kD);
    EXPECT_EQ(CommonAncestor(kA, kA, CNeoLongIndex::kClassId, kValueTag, 0), 0);
}

TEST_F(ClassSearchTest, AClassThatIsNotEnteredFindsNothing) {
    OpenStore(true);
    Add<ItemB>(1);
    CollectedObjects found;
    // Only B has objects, and C lies beside it in the tree. Both the collecting form and the
    // first-match form must answer null without failing.
    EXPECT_EQ(Find(kC, nullptr, true, nullptr, &found), nullptr);
    EXPECT_TRUE(found.fObjects.empty());
    EXPECT_EQ(Find(kC, nullptr, false, nullptr, nullptr), nullptr);
}

}  // namespace
