/*
 * Checks the part manager, a persistent object that carries one list part, from its stored length
 * up to its behaviour in a database file. The first tests need no database: they look at a fresh
 * manager, at the registered factory and at the exact bytes of the record in a memory stream. The
 * store tests share a fixture that keeps one database open and current; each adds a manager, fills
 * its list and commits before looking at file positions or IDs. Failures raised on the way are
 * turned into codes by CNeoFailure::Try, where 0 means none.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/lists/PartManager.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kID = NeoCode("ID  ");

// The expected length is the record prefix plus the part's fields. The prefix takes 6 bytes with
// versions and 2 without, and the part takes 26 bytes at 0x501, 22 at 0x500 and 20 at 0x400. That
// gives 6 + 26 = 32, 6 + 22 = 28 and 2 + 20 = 22.
struct LengthCase {
    std::string name;
    uint32_t formatVersion;
    bool versions;
    int32_t length;
};

class PartManagerLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(PartManagerLengthTest, ReservesThePrefixAndThePartsRecord) {
    const LengthCase& c = GetParam();
    CNeoFormat format(5, c.formatVersion, c.versions, true, true, true, 16, 6, 4, 4, 4);
    ObjectRef<CNeoPartMgr> manager(new CNeoPartMgr(), kAdoptRef);
    EXPECT_EQ(manager->StoredLength(&format), c.length);
}

INSTANTIATE_TEST_SUITE_P(Formats, PartManagerLengthTest,
                         testing::Values(LengthCase{"F501", 0x501, true, 32}, LengthCase{"F500", 0x500, true, 28},
                                         LengthCase{"F400WithoutVersions", 0x400, false, 22}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST(PartManagerTest, ANewManagerHasAnEmptyIDList) {
    ObjectRef<CNeoPartMgr> manager(new CNeoPartMgr(), kAdoptRef);
    // Set by hand, as no store is involved here; the attribute lookup at the end must give this
    // same value back.
    manager->fID = 0x1234;
    EXPECT_EQ(manager->ClassId(), 10);
    EXPECT_EQ(manager->fPart.fListClass, CNeoIDList::kClassId);
    EXPECT_EQ(manager->fPart.fKeyTag, kID);
    EXPECT_EQ(manager->fPart.fElementClass, CNeoPersist::kClassId);
    EXPECT_EQ(manager->fPart.fCount, 0);
    EXPECT_EQ(manager->fPart.fRoot, nullptr);

    // Asking for the part yields the address of the manager's own member, not a copy, so a change
    // made through it changes the manager.
    CNeoPartRef* part = nullptr;
    EXPECT_TRUE(manager->GetAttribute(NeoCode("part"), NeoCode("part"), &part));
    EXPECT_EQ(part, &manager->fPart);
    int32_t id = 0;
    EXPECT_TRUE(manager->GetAttribute(kID, NeoCode("long"), &id));
    EXPECT_EQ(id, 0x1234);
}

TEST(PartManagerTest, TheRegisteredFactoryMakesAManager) {
    // Registering here keeps the lookup below from depending on another test having run first.
    RegisterPartManagerClass();
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CNeoPartMgr::kClassId);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->Name(), "CNeoPartMgr");
    EXPECT_EQ(meta->fParentId, CNeoPersist::kClassId);
    ObjectRef<CNeoPersist> made(meta->fFactory(), kAdoptRef);
    EXPECT_NE(dynamic_cast<CNeoPartMgr*>(made.Get()), nullptr);
}

class PartManagerRecordTest : public MemoryStreamFixture {};

TEST_F(PartManagerRecordTest, TheRecordIsThePrefixThenThePart) {
    CNeoAppFormat format(5, 0x501);
    ObjectRef<CNeoPartMgr> written(new CNeoPartMgr(), kAdoptRef);
    // Count and root mark are set with no tree behind them, and writing the manager must put them
    // out as they stand.
    written->fPart.fCount = 3;
    written->fPart.fRootMark = 0x108;
    CNeoFileStream& writer = OpenStream();
    writer.SetWriteFormat(&format);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  written->Write(&writer, CNeoPersist::kObjectTag);
                  // The flush belongs inside the Try: the bytes must have reached fData before
                  // they are compared, and a failure in it counts as a failed write.
                  writer.Flush(true);
              }),
              0);
    // Numbers are stored high byte first, so the mark 0x108 becomes 00 00 01 08. The 6 bytes of
    // prefix and 26 of part make up the 32 that the length test expects for 0x501.
    const std::vector<uint8_t> expected = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x01,               // flags, version
                                           0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x08,   // count, root
                                           0x00, 0x00, 0x00, 0x0B, 'I',  'D',  ' ',  ' ',    // list class, key
                                           0x00, 0x00, 0x00, 0x01, 0x00, 0x00,               // element, flags
                                           0x00, 0x00, 0x00, 0x00};                          // location
    EXPECT_EQ(fData->fBytes, expected);

    // A second manager does the reading, so the values found below can only come from the bytes.
    ObjectRef<CNeoPartMgr> read(new CNeoPartMgr(), kAdoptRef);
    CNeoFileStream& reader = OpenStream(kGenericRead);
    reader.SetReadFormat(&format);
    ASSERT_EQ(CNeoFailure::Try([&] { read->Read(&reader, CNeoPersist::kObjectTag); }), 0);
    EXPECT_EQ(read->fPart.fCount, 3);
    EXPECT_EQ(read->fPart.fRootMark, 0x108u);
}


// Holds one store on a fixed path and the scope that makes it the current database. The scope is
// built from the store's pointer, so it has to go before the store is closed or replaced.
class PartManagerStoreTest : public ObjectsFixture {
protected:
    PartManagerStoreTest() {
        RegisterIDListClass();
        RegisterPartManagerClass();
        fStore = OpenDatabase("C:\\M.DB", 0x99);
        fScope = std::make_unique<CurrentDatabaseScope>(fStore.get());
    }
    ~PartManagerStoreTest() override {
        fScope.reset();
        if (fStore != nullptr) fStore->Close(false);
    }
    // Closes the file and opens it through a new store, so that later lookups are not answered by
    // the old store's objects. Carry IDs across this call, not pointers. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void Reopen() {
        fScope.reset();
        fStore->Close(false);
        fStore = NewStore("C:\\M.DB");
        ASSERT_EQ(fStore->Open(kReadWrite, false), 0);
        fScope = std::make_unique<CurrentDatabaseScope>(fStore.get());
    }
    // Collects the IDs in cursor order. A new cursor already stands on its first entry, so the
    // loop begins with CurrentObject; beginning with NextObject would lose the first ID. If the
    // walk fails, the test is marked as failed and the IDs gathered so far are returned.
    static std::vector<int32_t> Walk(CNeoPartRef& part) {
        std::vector<int32_t> ids;
        EXPECT_EQ(CNeoFailure::Try([&] {
                      std::unique_ptr<CNeoPartCursor> cursor(part.NewCursor(nullptr, 1, 0));
                      for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr;
                           object = cursor->NextObject()) {
                          ids.push_back(object->fID);
                      }
                  }),
                  0);
        return ids;
    }

    std::unique_ptr<CNeoObjectStore> fStore;
    std::unique_ptr<CurrentDatabaseScope> fScope;
};

TEST_F(PartManagerStoreTest, AStoredManagerKeepsItsListAcrossAReopen) {
    std::vector<int32_t> ids;
    int32_t managerID = 0;
    {
        // The block gives up the test's own reference before the database is closed, leaving just
        // IDs to compare after the reopen.
        ObjectRef<CNeoPartMgr> manager(new CNeoPartMgr(), kAdoptRef);
        fStore->AddObject(manager.Get(), 1, 0);
        managerID = manager->fID;
        // More than one leaf holds, so the list gets inner nodes.
        for (int32_t i = 0; i < 40; ++i) {
            Thing* thing = Add(fStore.get(), i);
            // The list is keyed by ID, so the later comparison with this insertion order relies on
            // Add handing out rising IDs.
            ids.push_back(thing->fID);
            ASSERT_EQ(CNeoFailure::Try([&] { manager->fPart.AddObject(thing); }), 0);
        }
        ASSERT_NE(manager->fPart.fRoot, nullptr);
        EXPECT_FALSE(manager->fPart.fRoot->Leaf());
    }
    ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
    EXPECT_EQ(ExpectFileHolds(Bytes("C:\\M.DB")), 1u);
    Reopen();

    ObjectRef<CNeoPersist> found = Find(fStore.get(), CNeoPartMgr::kClassId, managerID);
    auto* manager = dynamic_cast<CNeoPartMgr*>(found.Get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->fPart.fCount, 40);
    EXPECT_EQ(Walk(manager->fPart), ids);
    // Checked after the walk, which needs the root in memory and so has loaded it from the file.
    ASSERT_NE(manager->fPart.fRoot, nullptr);
    EXPECT_EQ(manager->fPart.fRoot->fParent, manager);
}

TEST_F(PartManagerStoreTest, RemovingAManagerFromTheFileTakesItsListWithIt) {
    ObjectRef<CNeoPartMgr> manager(new CNeoPartMgr(), kAdoptRef);
    fStore->AddObject(manager.Get(), 1, 0);
    for (int32_t i = 0; i < 3; ++i) {
        Thing* thing = Add(fStore.get(), i);
        ASSERT_EQ(CNeoFailure::Try([&] { manager->fPart.AddObject(thing); }), 0);
    }
    ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
    ASSERT_NE(manager->fPart.fRootMark, 0u);
    // Kept from before the removal, because the node itself is asked for its mark afterwards.
    CNeoIndexNode* root = manager->fPart.fRoot;
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(CNeoFailure::Try([&] { manager->RemoveFromFile(); }), 0);
    // A mark of 0 means no place in the file. Manager, part and root node each hold one, and all
    // three must be cleared together.
    EXPECT_EQ(manager->fMark, 0u);
    EXPECT_EQ(manager->fPart.fRootMark, 0u);
    EXPECT_EQ(root->fMark, 0u);
}

TEST_F(PartManagerStoreTest, ChangingTheIDOfAStoredManagerLeavesThePartUnlocked) {
    ObjectRef<CNeoPartMgr> manager(new CNeoPartMgr(), kAdoptRef);
    fStore->AddObject(manager.Get(), 1, 0);
    ASSERT_EQ(CNeoFailure::Try([&] { manager->fPart.AddObject(Add(fStore.get(), 1)); }), 0);
    ASSERT_EQ(CNeoFailure::Try([&] { fStore->Commit(false); }), 0);
    // The list does not depend on its owner's ID, so its root has to stay at the same file
    // position when that ID changes.
    const uint32_t rootMark = manager->fPart.fRootMark;
    ASSERT_EQ(CNeoFailure::Try([&] { manager->SetID(5000); }), 0);
    EXPECT_EQ(manager->fID, 5000);
    EXPECT_FALSE(manager->fPart.Locked());
    EXPECT_EQ(manager->fPart.fRootMark, rootMark);
    // Comparing pointers shows that the lookup under the new ID reaches the manager already in
    // memory and not a second copy.
    EXPECT_EQ(Find(fStore.get(), CNeoPartMgr::kClassId, 5000).Get(), manager.Get());
}

}  // namespace
