/*
 * Checks the table that finds a CNeoMetaClass by class id, the parent links followed through it,
 * and the list of indexes each meta class keeps. Constructing a meta class enters it in the table,
 * which then holds one reference; replacing the entry or releasing the whole table drops that
 * reference, and the last one to go destroys the object. The table is shared by the whole process,
 * so the fixture holds a RegistrySnapshot that brings the statically registered classes back after
 * each test.
 */
#include "objectdb/base/MetaClass.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/objectdb/RegistrySnapshot.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kLong = 0x6C6F6E67;  // "long"
constexpr uint32_t kULong = 0x756C7E67;  // "ul~g"
constexpr uint32_t kNull = CNeoMetaClass::kNullTag;
constexpr uint32_t kID = CNeoMetaClass::kIDTag;

// Counts destroyed CountedMetaClass objects only; the statically registered classes are of another
// type and do not disturb it.
int gDestroyed = 0;

class CountedMetaClass : public CNeoMetaClass {
public:
    using CNeoMetaClass::CNeoMetaClass;
    ~CountedMetaClass() override { ++gDestroyed; }
};

int gMade = 0;
// Counts its calls and makes nothing, so a test has no object to free.
CNeoPersist* TestFactory() {
    ++gMade;
    return nullptr;
}

// The tests compare its address to see whether a meta class kept or dropped the key maker it was
// given.
uintptr_t TestKeyMaker(uint32_t request, void*, uintptr_t, uintptr_t) { return request; }

class MetaClassTest : public testing::Test {
protected:
    // Runs after fSnapshot is constructed, so nothing destroyed up to then is counted.
    void SetUp() override { gDestroyed = 0; }

    // The result belongs to the table when the id lies within it, and a test need not delete it.
    // With an id outside the table nobody holds it and the caller must delete it.
    CNeoMetaClass* Make(int32_t id, int32_t parent, const char* name = "T", uint32_t keyTag = kNull) {
        return new CountedMetaClass(id, parent, name, TestFactory, TestKeyMaker, keyTag);
    }

    RegistrySnapshot fSnapshot;
};

TEST_F(MetaClassTest, AClassWithAParentIsIndexedByID) {
    CNeoMetaClass* meta = Make(60, 1, "KVThing", kLong);
    EXPECT_EQ(CNeoMetaClass::FromClassId(60), meta);
    EXPECT_STREQ(meta->Name(), "KVThing");
    EXPECT_EQ(meta->fParentCount, 1);
    EXPECT_EQ(meta->fParentId, 1);
    EXPECT_EQ(meta->fRefCnt, 1);
    // The kLong tag and the key maker passed to Make are dropped: a class with a parent is keyed
    // by ID and starts with one index, of class 7.
    EXPECT_EQ(meta->KeyTag(), kID);
    EXPECT_EQ(meta->fKeyMaker, nullptr);
    ASSERT_EQ(meta->fIndexCount, 1);
    EXPECT_EQ(meta->fIndexes[0].fIndexClass, 7);
    EXPECT_EQ(meta->fIndexes[0].fOwnerClass, 60);
    EXPECT_EQ(meta->fIndexes[0].fKeyTag, kID);
    EXPECT_EQ(meta->fIndexes[0].fUseCount, 1);
    EXPECT_EQ(meta->fPlainList, 0);
    EXPECT_EQ(meta->fSpare, 0);
}

TEST_F(MetaClassTest, ClassOneIsIndexedByIDAndOtherRootsKeepTheirKeyMaker) {
    // Class 1 has no parent either, yet it is treated like a class with one: its key maker is
    // dropped and it gets the ID index.
    CNeoMetaClass* persist = Make(1, 0, "CNeoPersist");
    EXPECT_EQ(persist->fIndexCount, 1);
    EXPECT_EQ(persist->KeyTag(), kID);
    EXPECT_EQ(persist->fKeyMaker, nullptr);

    CNeoMetaClass* index = Make(-7, 0, "CNeoLongIndex", kLong);
    EXPECT_EQ(index->fParentCount, 0);
    EXPECT_EQ(index->fIndexCount, 0);
    EXPECT_EQ(index->KeyTag(), kLong);
    EXPECT_EQ(index->fKeyMaker, TestKeyMaker);
}

TEST_F(MetaClassTest, TheFactoryMakesObjects) {
    gMade = 0;
    CNeoMetaClass* meta = Make(61, 1);
    meta->fFactory();
    EXPECT_EQ(gMade, 1);
}

TEST_F(MetaClassTest, ANameKeepsAtMost255Characters) {
    const std::string longName(300, 'n');
    CNeoMetaClass* meta = Make(62, 1, longName.c_str());
    EXPECT_EQ(std::string(meta->Name()), std::string(255, 'n'));
}

TEST_F(MetaClassTest, ReRegistrationReplacesAndDestroysTheFirst) {
    Make(11, 0, "CNeoIDList");
    CNeoMetaClass* second = Make(11, 0, "CNeoIDList");
    EXPECT_EQ(CNeoMetaClass::FromClassId(11), second);
    // The table held the only reference to the first, so replacing it destroyed it at once.
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(MetaClassTest, AHeldMetaClassOutlivesItsReplacement) {
    CNeoMetaClass* first = Make(11, 0);
    // Raises the count to 2; the replacement takes back the table's reference and leaves 1, which
    // the test has to release.
    first->Retain();
    Make(11, 0);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(first->fRefCnt, 1);
    first->Release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(MetaClassTest, DestroyingAMetaClassClearsOnlyItsOwnEntry) {
    CNeoMetaClass* first = Make(63, 1);
    first->Retain();
    CNeoMetaClass* second = Make(63, 1);
    // Destroys the first while the entry already points to the second. The destructor must compare
    // before it clears, or it would drop a live class from the table.
    first->Release();
    EXPECT_EQ(CNeoMetaClass::FromClassId(63), second);
    delete second;
    EXPECT_EQ(CNeoMetaClass::FromClassId(63), nullptr);
}

struct IdCase {
    const char* name;
    int32_t id;
    bool registered;
};

// Takes the parameter through WithParamInterface because MetaClassTest is already a testing::Test;
// TestWithParam would bring in a second one.
class MetaClassIdTest : public MetaClassTest, public testing::WithParamInterface<IdCase> {};

TEST_P(MetaClassIdTest, OnlyIdsFromMinus45To100HaveAnEntry) {
    const IdCase& c = GetParam();
    CNeoMetaClass* meta = Make(c.id, 1);
    EXPECT_EQ(CNeoMetaClass::FromClassId(c.id), c.registered ? meta : nullptr);
    EXPECT_EQ(meta->MetaClassFor(c.id), c.registered ? meta : nullptr);
    if (!c.registered) {
        // A count of 0 shows that the table took no reference, so the test deletes the object
        // itself.
        EXPECT_EQ(meta->fRefCnt, 0);
        delete meta;
    }
}

INSTANTIATE_TEST_SUITE_P(MetaClassBounds, MetaClassIdTest,
                         testing::Values(IdCase{"First", -45, true}, IdCase{"Last", 100, true},
                                         IdCase{"BelowFirst", -46, false}, IdCase{"AboveLast", 101, false}),
                         [](const testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

TEST_F(MetaClassTest, ParentMetaClassAnswersTheRegisteredParent) {
    CNeoMetaClass* location = Make(-38, 1, "CNeoLocation");
    CNeoMetaClass* container = Make(-39, -38, "CNeoContainerLocation");
    CNeoMetaClass* file = Make(-40, -39, "CNeoFileLocation");
    EXPECT_EQ(file->ParentMetaClass(0), container);
    EXPECT_EQ(container->ParentMetaClass(0), location);
    // A class here has one parent, at index 0; index 1 has no answer.
    EXPECT_EQ(file->ParentMetaClass(1), nullptr);
}

TEST_F(MetaClassTest, AnUnregisteredParentGetsAnUnknownMetaClass) {
    CNeoMetaClass* child = Make(64, 65);
    // Asking for a parent can change the table: nothing is registered under 65, so a meta class
    // named "Unknown" is made and entered there, and the second call below finds that same one.
    CNeoMetaClass* parent = child->ParentMetaClass(0);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(CNeoMetaClass::FromClassId(65), parent);
    EXPECT_STREQ(parent->Name(), "Unknown");
    EXPECT_EQ(parent->fParentCount, 0);
    EXPECT_EQ(parent->fFactory, nullptr);
    EXPECT_EQ(parent->fKeyMaker, nullptr);
    EXPECT_EQ(parent->KeyTag(), kNull);
    EXPECT_EQ(child->ParentMetaClass(0), parent);
}

TEST_F(MetaClassTest, ARootClassGetsTheUnknownAtIdZeroOnce) {
    CNeoMetaClass* root = Make(-7, 0, "CNeoLongIndex", kLong);
    // A root class has a parent count of 0 but a parent id of 0, and the lookup goes by the id, so
    // it ends at the entry for class 0.
    CNeoMetaClass* unknown = root->ParentMetaClass(0);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(CNeoMetaClass::FromClassId(0), unknown);
    EXPECT_EQ(root->ParentMetaClass(0), unknown);
}

TEST_F(MetaClassTest, AParentOutsideTheTableHasNoMetaClass) {
    CNeoMetaClass* child = Make(66, 500);
    // No entry can exist for 500, so no "Unknown" is made and callers must expect null.
    EXPECT_EQ(child->ParentMetaClass(0), nullptr);
}

TEST_F(MetaClassTest, InheritsFromFollowsRegisteredParents) {
    Make(1, 0, "CNeoPersist");
    Make(-38, 1);
    Make(-39, -38);
    CNeoMetaClass* file = Make(-40, -39);
    EXPECT_TRUE(file->InheritsFrom(-40));
    EXPECT_TRUE(file->InheritsFrom(-38));
    EXPECT_TRUE(file->InheritsFrom(1));
    // The walk goes -40, -39, -38, 1 and ends there without meeting 2.
    EXPECT_FALSE(file->InheritsFrom(2));

    // An unregistered ancestor ends the walk.
    CNeoMetaClass* orphan = Make(67, 68);
    EXPECT_FALSE(orphan->InheritsFrom(1));
}

TEST_F(MetaClassTest, FindIndexClassByKeyTagTakesRootClassesOtherThanOne) {
    // Only the classes made here: the statically registered ones (the inner
    // node, class 6, is a root class keyed "null") come back afterwards.
    ReleaseAllMetaClasses();
    Make(1, 0);
    Make(7, 0, "CNeoIDIndex");
    Make(-7, 0, "CNeoLongIndex", kLong);
    Make(-8, 0, "CNeoULongIndex", kULong);
    Make(-9, 1, "CNeoQuery");
    EXPECT_EQ(CNeoMetaClass::FindIndexClassByKeyTag(kULong), -8);
    EXPECT_EQ(CNeoMetaClass::FindIndexClassByKeyTag(kLong), -7);
    // Two classes made here are keyed by ID, but class 1 is passed over and -9 has a parent, so
    // the answer is 0 for none found.
    EXPECT_EQ(CNeoMetaClass::FindIndexClassByKeyTag(kID), 0);
    // In id order, the first root class keyed "null" (-8 and -7 are not).
    EXPECT_EQ(CNeoMetaClass::FindIndexClassByKeyTag(kNull), 7);
}

TEST_F(MetaClassTest, AddAndRemoveAnIndexPropagateToSubclasses) {
    CNeoMetaClass* parent = Make(70, 1);
    CNeoMetaClass* child = Make(71, 70);
    CNeoMetaClass* other = Make(72, 1);

    // The true at the end carries the change on to registered subclasses: 71 gets the index too,
    // with 70 still recorded as its owner, while 72, a sibling, is left alone.
    parent->AddIndex(-7, kLong, 70, true);
    const int16_t p = parent->FindIndex(-7, kLong);
    const int16_t c = child->FindIndex(-7, kLong);
    // Slot 0 holds the ID index each class got when it was made, so the new one lands in slot 1.
    ASSERT_EQ(p, 1);
    ASSERT_EQ(c, 1);
    EXPECT_EQ(other->FindIndex(-7, kLong), -1);
    EXPECT_EQ(parent->fIndexes[p].fOwnerClass, 70);
    EXPECT_EQ(child->fIndexes[c].fOwnerClass, 70);
    // Its own use and the subclass's.
    EXPECT_EQ(parent->fIndexes[p].fUseCount, 2);

    parent->RemoveIndex(-7, kLong, true);
    EXPECT_EQ(parent->FindIndex(-7, kLong), -1);
    EXPECT_EQ(child->FindIndex(-7, kLong), -1);
    EXPECT_EQ(parent->fIndexCount, 1);
    EXPECT_EQ(child->fIndexCount, 1);
    // Only the index that was added went away; the ID index stays in slot 0.
    EXPECT_EQ(child->FindIndex(7, kID), 0);
}

TEST_F(MetaClassTest, RemovingAnEarlierIndexMovesTheLaterOnesDown) {
    CNeoMetaClass* meta = Make(73, 1);
    meta->AddIndex(-7, kLong, 0, false);
    meta->AddIndex(-8, kULong, 0, false);
    meta->RemoveIndex(-7, kLong, false);
    // The list was ID, -7, -8; taking out slot 1 moves -8 from slot 2 down to 1, so a slot number
    // kept across a removal may be stale.
    ASSERT_EQ(meta->fIndexCount, 2);
    EXPECT_EQ(meta->fIndexes[1].fIndexClass, -8);
    EXPECT_EQ(meta->FindIndex(-8, kULong), 1);
}

TEST_F(MetaClassTest, ASeventhIndexHasNowhereToGo) {
    CNeoMetaClass* meta = Make(74, 1);
    // The ID index takes the first of six slots and tags 1 to 5 fill the others. Tag 6 is dropped
    // without any sign, so only FindIndex tells whether an index went in.
    for (uint32_t tag = 1; tag <= 6; ++tag) meta->AddIndex(-7, tag, 0, false);
    EXPECT_EQ(meta->fIndexCount, 6);
    EXPECT_EQ(meta->FindIndex(-7, 6), -1);
    meta->AddIndex(-7, 5, 0, false);  // already there: replaced in place
    EXPECT_EQ(meta->fIndexCount, 6);
    EXPECT_EQ(meta->fIndexes[5].fUseCount, 1);
}

TEST_F(MetaClassTest, ReleaseAllDestroysUnheldMetaClassesAndEmptiesTheTable) {
    ReleaseAllMetaClasses();
    // The first and last ids of the table, so a release that stops short of either end is noticed.
    Make(-45, 1);
    Make(100, 1);
    CNeoMetaClass* held = Make(75, 1);
    held->Retain();
    ReleaseAllMetaClasses();
    // The third, held by the test, has lost the table's reference but lives on until its own
    // Release.
    EXPECT_EQ(gDestroyed, 2);
    for (int32_t id = CNeoMetaClass::kFirstClassId; id <= CNeoMetaClass::kLastClassId; ++id) {
        EXPECT_EQ(CNeoMetaClass::FromClassId(id), nullptr) << id;
    }
    EXPECT_EQ(held->fRefCnt, 1);
    held->Release();
    EXPECT_EQ(gDestroyed, 3);
}

}  // namespace
