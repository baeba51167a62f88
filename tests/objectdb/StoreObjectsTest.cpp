/*
 * Checks what a store does with objects: adding, finding, removing, walking and copying them,
 * entering their classes, and recording and caching the locations of other databases. The cases
 * add Thing and SubThing objects to databases held in the test's files and compare counts, IDs and
 * class entries. Where storage itself matters, they commit, close and open the database again, so
 * that the answers come from the file. Calls that take no store, such as FindClassEntry and
 * SetTemporary, work on the current database and therefore run inside a CurrentDatabaseScope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/Location.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/ObjectTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "C:\\Data\\Game.db";
constexpr const char* kOtherPath = "U:\\Saves\\State.db";
constexpr const char* kCopyPath = "C:\\Data\\Copy.db";

class StoreObjectsTest : public ObjectsFixture {};

// --- Adding, finding, removing ----------------------------------------------

TEST_F(StoreObjectsTest, AddObjectGivesANewObjectTheNextIDAndKeepsAnExistingOne) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    // A next ID of 300 can't be mistaken for a count of objects, and the cleared flag means that
    // the 1 checked below comes from Add.
    store->fNextID = 300;
    store->fHeaderChanged = 0;
    Thing* fresh = Add(store.get(), 7);
    EXPECT_EQ(fresh->fID, 300);
    EXPECT_EQ(store->fNextID, 301);
    EXPECT_EQ(store->fHeaderChanged, 1);
    // An object that comes with an ID, here 42, keeps it, and the counter stays at 301.
    Thing* kept = Add(store.get(), 8, 42);
    EXPECT_EQ(kept->fID, 42);
    EXPECT_EQ(store->fNextID, 301);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 2);
}

TEST_F(StoreObjectsTest, ObjectsAreFoundByIDAfterCommitAndReopen) {
    {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
        // The values 10 to 400 get the IDs 1 to 40, so ID 17 holds 170. The SubThing added next
        // gets ID 41.
        for (int32_t value = 1; value <= 40; ++value) Add(store.get(), value * 10);
        Add<SubThing>(store.get(), 999);
        store->Commit(false);
        store->Close(false);
    }
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 40);
    // With 1 as second argument the subclasses count too: 40 Things and one SubThing.
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 1), 41);
    ObjectRef<CNeoPersist> found = Find(store.get(), Thing::kClassId, 17);
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(static_cast<Thing*>(found.Get())->fValue, 170);
    // ID 41 belongs to the SubThing. A search in Thing alone misses it, and the deep search below
    // finds it.
    EXPECT_TRUE(Find(store.get(), Thing::kClassId, 41).IsNull());
    ObjectRef<CNeoPersist> deep = Find(store.get(), Thing::kClassId, 41, true);
    ASSERT_FALSE(deep.IsNull());
    EXPECT_EQ(deep->ClassId(), SubThing::kClassId);
}

// A file holding objects of a class the program has not registered: reading
// one fails as such, not as a lack of memory, and the store goes on.
TEST_F(StoreObjectsTest, ReadingAnObjectOfAnUnregisteredClassFailsNamingTheClass) {
    {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
        Add(store.get(), 5);
        Add(store.get(), 6);
        store->Commit(false);
        store->Close(false);
    }
    // Stands for a program that knows the store's own classes but not Thing, whose class ID is 70.
    ReleaseAllMetaClasses();
    RegisterStoreClasses();
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    EXPECT_EQ(CNeoFailure::Try([&] { Find(store.get(), Thing::kClassId, 1); }), CNeoFailure::kUnregisteredClass);
    EXPECT_STREQ(CNeoFailure::LastMessage(), "No class registered for class id 70");

    // Registering the class is enough to read the same object through the same open store, so the
    // failed read left nothing behind that stands in the way.
    RegisterThingClasses();
    ObjectRef<CNeoPersist> found = Find(store.get(), Thing::kClassId, 1);
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(static_cast<Thing*>(found.Get())->fValue, 5);
}

TEST_F(StoreObjectsTest, TheFreeFindObjectUsesTheCurrentDatabaseWhenGivenNone) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    const int32_t id = Add(store.get(), 5)->fID;
    CNeoIDKey key(id);
    {
        CurrentDatabaseScope scope(store.get());
        // FindObject hands its caller a reference. kAdoptRef takes it over without raising the
        // count again, otherwise the object would never be let go.
        ObjectRef<CNeoPersist> found(FindObject(nullptr, Thing::kClassId, &key), kAdoptRef);
        EXPECT_FALSE(found.IsNull());
    }
    // The null scope hides any database that is still current, so there is none to search and the
    // answer is null.
    CurrentDatabaseScope none(nullptr);
    EXPECT_EQ(FindObject(nullptr, Thing::kClassId, &key), nullptr);
}

TEST_F(StoreObjectsTest, RemoveObjectTakesItOutOfItsClass) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    // This reference keeps the object alive after its removal, since its ID is read again in the
    // last check.
    ObjectRef<CNeoPersist> thing(Add(store.get(), 1));
    Add(store.get(), 2);
    store->fHeaderChanged = 0;
    store->RemoveObject(thing.Get(), 0);
    EXPECT_EQ(store->fHeaderChanged, 1);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 1);
    EXPECT_TRUE(Find(store.get(), Thing::kClassId, thing->fID).IsNull());
}

TEST_F(StoreObjectsTest, CountObjectsOfAClassNeverEnteredIsZero) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    // No Thing has been added yet, so the class has no entry at all. That counts as 0 and is no
    // failure.
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 0);
    Add(store.get(), 1);
    Add<SubThing>(store.get(), 2);
    Add<SubThing>(store.get(), 3);
    EXPECT_EQ(store->CountObjects(SubThing::kClassId, 0), 2);
    // Class 0 stands for every persistent object.
    EXPECT_EQ(store->CountObjects(0, 1), 3);
}

// --- Entering classes -------------------------------------------------------

TEST_F(StoreObjectsTest, EnterClassEntersMissingParentsAndCountsEachClassOnce) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    const int32_t before = store->fClassCount;
    store->fHeaderChanged = 0;
    EXPECT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(Thing::kClassId)));
    // Thing and its parent, class 1.
    EXPECT_EQ(store->fClassCount, before + 2);
    EXPECT_EQ(store->fHeaderChanged, 1);
    // The parents are in already, so SubThing adds only itself to the count.
    EXPECT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(SubThing::kClassId)));
    EXPECT_EQ(store->fClassCount, before + 3);

    store->fHeaderChanged = 0;
    // Entering a class again answers false and leaves both the count and the header flag alone.
    EXPECT_FALSE(store->EnterClass(CNeoMetaClass::FromClassId(Thing::kClassId)));
    EXPECT_EQ(store->fClassCount, before + 3);
    EXPECT_EQ(store->fHeaderChanged, 0);

    // FindClassEntry is given no store and searches the current database. It answers the leaf and
    // sets index to the entry's place in it.
    CurrentDatabaseScope scope(store.get());
    int16_t index = 0;
    CNeoClass* leaf = CNeoClass::FindClassEntry(Thing::kClassId, index, false);
    ASSERT_NE(leaf, nullptr);
    // The one subclass is SubThing. The one index is the ID index, which stands in slot 0.
    EXPECT_EQ(leaf->Entry(index).fSubclassCount, 1);
    EXPECT_EQ(leaf->Entry(index).fIndexCount, 1);
    EXPECT_EQ(leaf->Entry(index).fSlots[0].fIndexClass, CNeoMetaClass::kIDIndexClass);
}

TEST_F(StoreObjectsTest, EnteringAnHeirRaisesTheUseCountOfTheInheritedIndex) {
    constexpr uint32_t kValueTag = NeoCode("valu");
    // The pointers are not kept: from here on FromClassId finds the metaclasses by their IDs 72
    // and 73.
    new CNeoMetaClass(72, CNeoPersist::kClassId, "Owner", []() -> CNeoPersist* { return new Thing(); }, nullptr,
                      CNeoMetaClass::kNullTag);
    new CNeoMetaClass(73, 72, "Heir", []() -> CNeoPersist* { return new Thing(); }, nullptr,
                      CNeoMetaClass::kNullTag);
    CNeoMetaClass::FromClassId(72)->AddIndex(-7, kValueTag, 72, true);
    // Class 73 was registered before the index was added to its parent. Its 2 indexes, by ID and
    // by value, show that AddIndex hands the new one down to heirs.
    ASSERT_EQ(CNeoMetaClass::FromClassId(73)->fIndexCount, 2);
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    ASSERT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(72)));

    CurrentDatabaseScope scope(store.get());
    int16_t index = 0;
    CNeoClass* owner = CNeoClass::FindClassEntry(72, index, false);
    ASSERT_NE(owner, nullptr);
    CNeoIndexSlot& shared = owner->Entry(index).fSlots[1];
    // A use count of -1 means that it has not been worked out. The test sets a known 1, so that
    // entering the heir has something to raise.
    EXPECT_EQ(shared.fUseCount, -1);
    shared.fUseCount = 1;  // as worked out by a search
    ASSERT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(73)));
    // Entering a class can rearrange the class index, so the entry is looked up again instead of
    // going through the earlier reference.
    owner = CNeoClass::FindClassEntry(72, index, false);
    EXPECT_EQ(owner->Entry(index).fSlots[1].fUseCount, 2);
    int16_t heirIndex = 0;
    CNeoClass* heir = CNeoClass::FindClassEntry(73, heirIndex, false);
    ASSERT_NE(heir, nullptr);
    // The heir's slot only leads to the owner: it names class 72 and the key tag, and has no root
    // mark of its own.
    EXPECT_EQ(heir->Entry(heirIndex).fSlots[1].fOwnerClass, 72);
    EXPECT_EQ(heir->Entry(heirIndex).fSlots[1].fKeyTag, kValueTag);
    EXPECT_EQ(heir->Entry(heirIndex).fSlots[1].fRootMark, 0u);
}

// A node of the class index holds 16 entries, so the 17 classes 80 to 96, with Thing and its
// parent on top, can't fit into one.
TEST_F(StoreObjectsTest, SeventeenClassesGrowTheClassIndexAndStayFindable) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    for (int32_t id = 80; id < 97; ++id) {
        new CNeoMetaClass(id, Thing::kClassId, "Many", []() -> CNeoPersist* { return new Thing(); }, nullptr,
                          CNeoMetaClass::kNullTag);
        ASSERT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(id)));
    }
    store->Commit(false);
    store->Close(false);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    // The answer false means that the class was found in the stored index. One lost while the
    // index grew would be entered anew and answer true.
    for (int32_t id = 80; id < 97; ++id) EXPECT_FALSE(store->EnterClass(CNeoMetaClass::FromClassId(id))) << id;
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 1), 0);
}

// --- Objects of another database --------------------------------------------

class ForeignObjectTest : public StoreObjectsTest {
protected:
    // The Thing belongs to fHome, where it gets ID 1. fHere then takes it in as a foreign object.
    void SetUp() override {
        fHome = OpenDatabase(kPath, 11);
        fHere = OpenDatabase(kOtherPath, 22);
        fThing.Assign(Add(fHome.get(), 5));
        fHere->AddForeignObject(fThing.Get());
    }
    // The order matters: the test's reference goes first, then fHere, whose class entries refer to
    // an object of fHome, and fHome last.
    void TearDown() override {
        fThing.Reset();
        fHere.reset();
        fHome.reset();
    }

    std::unique_ptr<CNeoObjectStore> fHome;
    std::unique_ptr<CNeoObjectStore> fHere;
    ObjectRef<CNeoPersist> fThing;
};

TEST_F(ForeignObjectTest, AddForeignObjectKeepsTheIDAndRecordsTheHomeLocation) {
    EXPECT_EQ(fThing->fID, 1);
    // Only the location recorded here took an ID of this database.
    EXPECT_EQ(fHere->fNextID, 2);
    EXPECT_EQ(fHere->CountObjects(Thing::kClassId, 0), 1);
    auto* homeLocation = dynamic_cast<CNeoLocation*>(fHome->GetLocation());
    ASSERT_NE(homeLocation, nullptr);
    ObjectRef<CNeoLocation> known(homeLocation->FindLocationIn(fHere.get()), kAdoptRef);
    ASSERT_FALSE(known.IsNull());
    // A mark other than 0 shows that the location has been given a place in the file of fHere.
    EXPECT_NE(known->fMark, 0u);
    // The location and the Thing both have ID 1 in fHere. They don't clash, because objects are
    // looked up by class and ID.
    EXPECT_EQ(known->fID, 1);
    ObjectRef<CNeoPersist> found = Find(fHere.get(), Thing::kClassId, fThing->fID);
    // The pointers are equal: fHere answers the very object of fHome, not a copy of it.
    EXPECT_EQ(found.Get(), fThing.Get());
}

TEST_F(ForeignObjectTest, RemovingAForeignObjectRemovesItHereAndAtHomeOnce) {
    // A second Thing at home makes a double removal visible: 2 less 1 has to leave 1.
    Add(fHome.get(), 6);
    fHere->RemoveObject(fThing.Get(), 0);
    EXPECT_EQ(fHere->CountObjects(Thing::kClassId, 0), 0);
    EXPECT_EQ(fHome->CountObjects(Thing::kClassId, 0), 1);
}

TEST_F(ForeignObjectTest, GetContainerFollowsTheContainerLocation) {
    // A null object asks for the container of the database itself, and none is set yet.
    EXPECT_EQ(fHere->GetContainer(nullptr), nullptr);
    fHere->SetContainer(fHome.get(), nullptr, 0);
    EXPECT_NE(fHere->fContainerLocation.fID, 0);
    EXPECT_EQ(fHere->GetContainer(nullptr), fHome.get());
    // A class entry without a container of its own answers the database's.
    EXPECT_EQ(fHere->GetContainer(fThing.Get()), fHome.get());

    // Naming the database as its own container clears the one set before.
    fHere->SetContainer(fHere.get(), nullptr, 0);
    EXPECT_TRUE(fHere->fContainerLocation.fObject.IsNull());
    // A class can name a container of its own.
    fHere->SetContainer(fHome.get(), fThing.Get(), 0);
    // The class's container is kept apart from the database's, which stays unset in the two checks
    // that follow.
    EXPECT_EQ(fHere->GetContainer(fThing.Get()), fHome.get());
    EXPECT_EQ(fHere->fContainerLocation.fID, 0);
    EXPECT_EQ(fHere->GetContainer(nullptr), nullptr);
}

TEST_F(ForeignObjectTest, CloseModesAreKeptInTheLocationKnownThere) {
    EXPECT_EQ(fHome->GetCloseMode(fHere.get()), 0);
    // The mode holds for one direction only: fHome now has 1 for fHere, while fHere still answers
    // 0 for fHome until it sets a mode itself.
    fHome->SetCloseMode(1, fHere.get());
    EXPECT_EQ(fHome->GetCloseMode(fHere.get()), 1);
    // Unknown there: nothing is known, the setter adds it.
    EXPECT_EQ(fHere->GetCloseMode(fHome.get()), 0);
    fHere->SetCloseMode(2, fHome.get());
    EXPECT_EQ(fHere->GetCloseMode(fHome.get()), 2);
    // Without another database the mode is the store's own and is kept in fReleaseFlags.
    fHome->SetCloseMode(9, nullptr);
    EXPECT_EQ(fHome->GetCloseMode(nullptr), 9);
    EXPECT_EQ(fHome->fReleaseFlags, 9);
}

// --- Temporary classes ------------------------------------------------------

TEST_F(StoreObjectsTest, RemoveTemporaryObjectsEmptiesTemporaryClasses) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    Add(store.get(), 1);
    Add(store.get(), 2);
    Add<SubThing>(store.get(), 3);
    // The mark makes Thing temporary but not its subclass, so the two Things go and the SubThing
    // stays.
    store->MarkClass(Thing::kClassId, 1);
    store->RemoveTemporaryObjects(false);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 0);
    EXPECT_EQ(store->CountObjects(SubThing::kClassId, 0), 1);
}

TEST_F(StoreObjectsTest, RemoveTemporaryObjectsWithAllRemovesObjectsFlaggedTemporary) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    Add(store.get(), 1);
    Thing* passing = Add(store.get(), 2);
    {
        CurrentDatabaseScope scope(store.get());
        // Only this object is flagged, not its class. With false both Things stay, and only the
        // call with true looks at the objects themselves and removes this one.
        passing->SetTemporary(true);
    }
    store->RemoveTemporaryObjects(false);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 2);
    store->RemoveTemporaryObjects(true);
    EXPECT_EQ(store->CountObjects(Thing::kClassId, 0), 1);
}

// No class has been entered, so there is no index root. The call has to cope with that and must
// not create one.
TEST_F(StoreObjectsTest, RemoveTemporaryObjectsWithoutAClassIndexDoesNothing) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    store->RemoveTemporaryObjects(true);
    EXPECT_EQ(store->fClassIndexRoot, nullptr);
}

// --- Walks ------------------------------------------------------------------

struct Visits {
    std::vector<int32_t> fValues;
    int32_t fStopAt = 0;
};

// Called for an entry of an index leaf. Null lets the walk go on, and an object ends it and
// becomes the walk's answer. An entry that holds no Thing is passed over without being recorded.
CNeoPersist* RecordValue(CNeoIndexNode* leaf, int16_t index, uintptr_t /*zero*/, void* data) {
    auto* visits = static_cast<Visits*>(data);
    auto* thing = dynamic_cast<Thing*>(leaf->ObjectAt(index));
    if (thing == nullptr) return nullptr;
    visits->fValues.push_back(thing->fValue);
    return thing->fValue == visits->fStopAt ? thing : nullptr;
}

TEST_F(StoreObjectsTest, ForEachObjectAndScanObjectsWalkTheClassAndItsSubclasses) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    Add(store.get(), 1);
    Add(store.get(), 2);
    Add<SubThing>(store.get(), 3);
    Visits own;
    // With false the walk keeps to Thing itself. ScanObjects below takes in the subclasses too and
    // so also meets value 3.
    EXPECT_EQ(store->ForEachObject(Thing::kClassId, false, &RecordValue, &own), nullptr);
    EXPECT_EQ(own.fValues, (std::vector<int32_t>{1, 2}));
    Visits all;
    EXPECT_EQ(store->ScanObjects(Thing::kClassId, &RecordValue, &all), nullptr);
    EXPECT_EQ(all.fValues, (std::vector<int32_t>{1, 2, 3}));
    Visits stopped;
    stopped.fStopAt = 2;
    // The walk ends at value 2, so two values are recorded and the SubThing is never reached.
    CNeoPersist* answer = store->ScanObjects(Thing::kClassId, &RecordValue, &stopped);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(static_cast<Thing*>(answer)->fValue, 2);
    EXPECT_EQ(stopped.fValues.size(), 2u);
}

struct ApplyCount {
    std::vector<int32_t> fClasses;
    int32_t fAnswerFor = 0;
};

// Records the class of each object it is given. The 77 for the chosen class is any value but 0: it
// ends Apply, which hands it back.
int32_t CountApplied(CNeoPersist* object, uintptr_t /*a*/, uintptr_t /*b*/, void* data) {
    auto* count = static_cast<ApplyCount*>(data);
    count->fClasses.push_back(object->ClassId());
    return object->ClassId() == count->fAnswerFor ? 77 : 0;
}

TEST_F(StoreObjectsTest, ApplyReachesLoadedRootsAndFetchesOthersOnlyWhenAsked) {
    {
        // This first store is closed and gone before the second opens, so whatever the second one
        // holds in memory it loaded itself.
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
        Add(store.get(), 1);
        store->Commit(false);
        store->Close(false);
    }
    std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    // Opening loads the class-index root, not the class's ID index.
    ApplyCount notLoaded;
    EXPECT_EQ(store->Apply(&CountApplied, 0, 0, &notLoaded), 0);
    EXPECT_EQ(std::find(notLoaded.fClasses.begin(), notLoaded.fClasses.end(), Thing::kClassId),
              notLoaded.fClasses.end());

    // With 1 as third argument Apply fetches what isn't loaded, so the walk now gets as far as the
    // class Thing.
    ApplyCount fetched;
    EXPECT_EQ(store->Apply(&CountApplied, 0, 1, &fetched), 0);
    EXPECT_NE(std::find(fetched.fClasses.begin(), fetched.fClasses.end(), CNeoClass::kClassId),
              fetched.fClasses.end());
    EXPECT_NE(std::find(fetched.fClasses.begin(), fetched.fClasses.end(), Thing::kClassId), fetched.fClasses.end());

    ApplyCount stopping;
    stopping.fAnswerFor = Thing::kClassId;
    EXPECT_EQ(store->Apply(&CountApplied, 0, 1, &stopping), 77);
    // Thing is the last class recorded, so nothing was visited after the callback had answered 77.
    EXPECT_EQ(stopping.fClasses.back(), Thing::kClassId);
}

// --- Copying ----------------------------------------------------------------

TEST_F(StoreObjectsTest, CopyIntoCopiesEveryObjectWithItsIDAndCommitsTheTarget) {
    std::unique_ptr<CNeoObjectStore> source = OpenDatabase(kPath, 1);
    for (int32_t value = 1; value <= 35; ++value) Add(source.get(), value);
    // The explicit ID 500 leaves a gap after 35. The copy has to keep it and not number the
    // objects afresh.
    Add<SubThing>(source.get(), 100, 500);
    std::unique_ptr<CNeoObjectStore> target = OpenDatabase(kCopyPath, 2);
    source->CopyInto(target.get());
    // The mode is back at 0 and nothing is left to write, so what the reopened file holds below
    // comes from the commit inside CopyInto.
    EXPECT_EQ(target->fMode, 0);
    EXPECT_FALSE(target->IsDirty());
    // New objects of the target get IDs above the copied ones.
    EXPECT_GE(target->fNextID, source->fNextID);
    target->Close(false);

    ASSERT_EQ(target->Open(kReadWrite, false), 0);
    EXPECT_EQ(target->CountObjects(Thing::kClassId, 0), 35);
    ObjectRef<CNeoPersist> last = Find(target.get(), Thing::kClassId, 35);
    ASSERT_FALSE(last.IsNull());
    EXPECT_EQ(static_cast<Thing*>(last.Get())->fValue, 35);
    ObjectRef<CNeoPersist> sub = Find(target.get(), SubThing::kClassId, 500);
    ASSERT_FALSE(sub.IsNull());
    EXPECT_EQ(static_cast<Thing*>(sub.Get())->fValue, 100);
}

// --- The location cache -----------------------------------------------------

class LocationCacheTest : public StoreObjectsTest {
protected:
    // An in-memory location with ID id.
    static ObjectRef<CNeoFileLocation> Loc(int32_t id) {
        // The locations share one path, since these cases tell cache entries apart by ID.
        ObjectRef<CNeoFileLocation> location = Location("C:\\x.db");
        location->fID = id;
        return location;
    }

    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        // Only the first fLocationCount places of the array are in use.
        for (int32_t i = 0; i < fStore.fLocationCount; ++i) ids.push_back(fStore.fLocations[i].fID);
        return ids;
    }

    ClosingObjectStore fStore;
};

TEST_F(LocationCacheTest, EntriesStaySortedAndRepeatsRaiseTheUseCount) {
    // Each location is a temporary that lets go at the end of its statement, so the cache needs a
    // reference of its own. The order 50, 10, 30 makes it sort.
    for (int32_t id : {50, 10, 30}) fStore.AddCachedLocation(Loc(id).Get());
    fStore.AddCachedLocation(Loc(30).Get());
    EXPECT_EQ(Ids(), (std::vector<int32_t>{10, 30, 50}));
    EXPECT_EQ(fStore.fLocations[1].fUseCount, 2);
    fStore.ReleaseCachedLocation(30);
    // No entry has ID 99, so this changes nothing. Only the release of 30 counts, from 2 down to
    // 1.
    fStore.ReleaseCachedLocation(99);
    EXPECT_EQ(fStore.fLocations[1].fUseCount, 1);
}

struct FullCacheCase {
    const char* name;
    int32_t idleIndex;    // the entry with use count 0, -1 for none
    int32_t emptyIndex;   // the entry without an object, -1 for none
    std::vector<int32_t> expected;
};

class FullLocationCacheTest : public LocationCacheTest, public testing::WithParamInterface<FullCacheCase> {};

TEST_P(FullLocationCacheTest, ANinthLocationTakesThePlaceOfAnUnusedEntry) {
    const FullCacheCase& c = GetParam();
    // Holding the locations here keeps them alive when the cache drops them, so their reference
    // counts can still be read.
    std::vector<ObjectRef<CNeoFileLocation>> held;
    for (int32_t i = 0; i < CNeoObjectStore::kLocationCacheSize; ++i) {
        held.push_back(Loc(10 * (i + 1)));
        fStore.AddCachedLocation(held.back().Get());
    }
    // Each entry was added once, so one release takes its use count from 1 to 0.
    if (c.idleIndex >= 0) fStore.ReleaseCachedLocation(fStore.fLocations[c.idleIndex].fID);
    if (c.emptyIndex >= 0) fStore.fLocations[c.emptyIndex].fObject.Reset();
    CNeoFileLocation* idle = c.idleIndex >= 0 ? held[static_cast<size_t>(c.idleIndex)].Get() : nullptr;
    const uint16_t idleCount = idle != nullptr ? idle->fRefCnt : 0;

    ObjectRef<CNeoFileLocation> ninth = Loc(45);
    fStore.AddCachedLocation(ninth.Get());
    EXPECT_EQ(Ids(), c.expected);
    EXPECT_EQ(fStore.fLocationCount, CNeoObjectStore::kLocationCacheSize);
    // If there is also an entry without an object, that one is replaced and the idle one keeps its
    // reference. Only without it does the idle location lose the one the cache held.
    if (idle != nullptr && c.emptyIndex < 0) {
        EXPECT_EQ(idle->fRefCnt, idleCount - 1);
    }
}

// The cache starts as 10 to 80 in steps of ten. With index 2 idle, 30 leaves and 45 goes between
// 40 and 50. With index 0 idle and index 5 empty, 60 leaves and 10 stays. With all in use, 45 is
// not cached at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullLocationCacheTest,
    testing::Values(FullCacheCase{"UnusedEntry", 2, -1, {10, 20, 40, 45, 50, 60, 70, 80}},
                    FullCacheCase{"EntryWithoutObjectFirst", 0, 5, {10, 20, 30, 40, 45, 50, 70, 80}},
                    FullCacheCase{"EveryEntryInUse", -1, -1, {10, 20, 30, 40, 50, 60, 70, 80}}),
    [](const testing::TestParamInfo<FullCacheCase>& info) { return std::string(info.param.name); });

TEST_F(LocationCacheTest, DropUnusedLocationsReleasesOnlyIdleObjects) {
    ObjectRef<CNeoFileLocation> busy = Loc(1);
    ObjectRef<CNeoFileLocation> idle = Loc(2);
    fStore.AddCachedLocation(busy.Get());
    fStore.AddCachedLocation(idle.Get());
    fStore.ReleaseCachedLocation(2);
    fStore.DropUnusedLocations();
    EXPECT_FALSE(fStore.fLocations[0].fObject.IsNull());
    // The idle entry stays in the array and loses only its object, so the count remains 2. The
    // reference left on the object is the test's own.
    EXPECT_TRUE(fStore.fLocations[1].fObject.IsNull());
    EXPECT_EQ(fStore.fLocationCount, 2);
    EXPECT_EQ(idle->fRefCnt, 1);
}

TEST_F(StoreObjectsTest, GetCachedLocationFetchesStoredLocationsAndCachesThem) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    ObjectRef<CNeoFileLocation> stored = Location("U:\\Other.db");
    store->AddObject(stored.Get(), 0, 0);
    const int32_t id = stored->fID;
    stored.Reset();
    store->Commit(false);

    ObjectRef<CNeoContainerLocation> first(store->GetCachedLocation(id), kAdoptRef);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->GetPath(), "U:\\Other.db");
    EXPECT_EQ(store->fLocationCount, 1);
    EXPECT_EQ(store->fLocations[0].fUseCount, 1);
    // The second call is answered from the cache: it gives the same object and raises the use
    // count to 2, without another entry.
    ObjectRef<CNeoContainerLocation> again(store->GetCachedLocation(id), kAdoptRef);
    EXPECT_EQ(again.Get(), first.Get());
    EXPECT_EQ(store->fLocations[0].fUseCount, 2);
    EXPECT_EQ(store->GetCachedLocation(id + 100), nullptr);
    // A stored object that is no location is not answered as one.
    const int32_t thingId = Add(store.get(), 3)->fID;
    EXPECT_EQ(store->GetCachedLocation(thingId), nullptr);
}

// --- LocationRef ------------------------------------------------------------

TEST_F(StoreObjectsTest, LocationRefFetchesByIDAndDropKeepsTheIDUpToDate) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    ObjectRef<CNeoFileLocation> stored = Location("U:\\Other.db");
    store->AddObject(stored.Get(), 0, 0);
    const int32_t id = stored->fID;

    CurrentDatabaseScope scope(store.get());
    LocationRef reference;
    reference.fID = id;
    // The reference holds only an ID so far. Get looks it up in the current database and keeps the
    // object it finds.
    EXPECT_EQ(reference.Get(), stored.Get());
    EXPECT_EQ(stored->fRefCnt, 3);  // the test, the index entry, the reference

    Thing holder;
    holder.fMark = 8;  // stored, so that a change event marks it changed
    reference.fHolder = &holder;
    // The location's ID changes while the reference still holds the old one. Drop has to take over
    // the new ID before it lets the object go, and mark the holder changed, because the ID it
    // stores is now another.
    stored->fID = id + 1;
    EXPECT_TRUE(reference.Drop());
    EXPECT_TRUE(reference.fObject.IsNull());
    EXPECT_EQ(reference.fID, id + 1);
    EXPECT_EQ(holder.Dirty(), CNeoPersist::kChanged);
    // Puts back the ID under which the store's index knows the location.
    stored->fID = id;

    LocationRef missing;
    // No location has this ID, so Get answers null.
    missing.fID = 12345;
    EXPECT_EQ(missing.Get(), nullptr);
}

}  // namespace
