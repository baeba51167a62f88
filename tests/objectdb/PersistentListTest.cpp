/*
 * Checks that a PersistentList keeps the order of its entries through commits, reopening and
 * conversion from older file layouts. StoreList fills a list and reports the expected order; the
 * test commits and closes the store, and ExpectStoredList opens the file afresh for reading and
 * walks the list both ways. Tests that change a list make the same changes to a plain vector of
 * IDs and compare the two. The classes belong to the registry of the current application object,
 * so they have to be registered before a store is used, and again once an application with an
 * older layout has come and gone. Other tests pin down the bytes of the part record and the
 * removal of the list's nodes.
 */
#include "objectdb/lists/PersistentList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/IndexNode.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/OldLayoutApp.h"

namespace KESTRO_UNITY_ID {

using Ids = std::vector<int32_t>;

class PersistentListTest : public ObjectsFixture {
protected:
    // Adds the two list classes to those the base fixture sets up; without them a stored list
    // could not be created again from its class ID.
    PersistentListTest() {
        RegisterIDListClass();
        RegisterPersistentListClass();
    }

    // Registers the full set, including the classes the base fixture normally provides, for the
    // case where the registry itself has been replaced.
    static void RegisterAll() {
        RegisterStoreClasses();
        RegisterThingClasses();
        RegisterIDListClass();
        RegisterPersistentListClass();
    }

    // A stored list in store holding count new Things, added in the reverse
    // order of their IDs; answers the list's ID and fills order.
    int32_t StoreList(CNeoObjectStore* store, int32_t count, Ids& order) {
        CurrentDatabaseScope scope(store);
        int32_t listId = 0;
        // Database failures are caught here and turned into a code, so a failure in the middle is
        // reported as a nonzero result instead of leaving the test. Committing is left to the
        // caller.
        EXPECT_EQ(CNeoFailure::Try([&] {
                      ObjectRef<PersistentList> list(new PersistentList(), kAdoptRef);
                      // The list is placed before it gets entries, which gives it the ID the
                      // caller later finds it by.
                      store->AddObject(list.Get(), 0, 0);
                      listId = list->fID;
                      std::vector<Thing*> things;
                      for (int32_t i = 0; i < count; ++i) things.push_back(Add(store, i));
                      // Adding in reverse makes list order differ from ID order, so a list that
                      // sorted its entries by ID would fail the comparison.
                      for (auto it = things.rbegin(); it != things.rend(); ++it) {
                          EXPECT_TRUE(list->Items().Add(**it));
                          order.push_back((*it)->fID);
                      }
                  }),
                  0);
        return listId;
    }

    // The stored list, found in store; null (and a failure) when it is not
    // there.
    ObjectRef<PersistentList> FindList(CNeoObjectStore* store, int32_t listId) {
        ObjectRef<CNeoPersist> found = Find(store, PersistentList::kClassId, listId);
        // A missing object gives a null pointer, which dynamic_cast passes through. Without
        // kAdoptRef the new ObjectRef takes a reference of its own, so the list stays alive when
        // found goes out of scope.
        ObjectRef<PersistentList> list(dynamic_cast<PersistentList*>(found.Get()));
        EXPECT_FALSE(list.IsNull());
        return list;
    }

    // The file at path, opened as it is, holds the list in order, walked both
    // ways, and opens no cursor until it is walked.
    void ExpectStoredList(const char* path, int32_t listId, const Ids& order) {
        std::unique_ptr<CNeoObjectStore> reader = NewStore(path);
        // Opening for reading leaves an older file in its own layout, so the same check works
        // before and after conversion.
        ASSERT_EQ(reader->Open(kGenericRead, false), 0);
        {
            // The inner block ends the scope and lets go of the list before the store is closed.
            CurrentDatabaseScope scope(reader.get());
            ObjectRef<PersistentList> list = FindList(reader.get(), listId);
            ASSERT_FALSE(list.IsNull());
            EXPECT_EQ(list->Items().fCursor, nullptr);
            EXPECT_TRUE(list->Items().fPart.Sequence());
            EXPECT_EQ(list->Items().Count(), order.size());
            EXPECT_EQ(Walk(list->Items(), true), order);
            EXPECT_EQ(Walk(list->Items(), false), Ids(order.rbegin(), order.rend()));
            // The cursor belongs to a walk and is gone again afterwards, so a list that is not
            // being walked holds none.
            EXPECT_EQ(list->Items().fCursor, nullptr);
        }
        reader->Close(false);
    }

    static Ids Walk(PersistentListIdList& list, bool forwards) {
        Ids ids;
        EXPECT_EQ(CNeoFailure::Try([&] {
                      // Gives the list a cursor for the length of the walk and takes it away at
                      // the end, also when a failure cuts the walk short.
                      RefListCursorScope scope(&list);
                      if (forwards) {
                          list.ToFirst();
                      } else {
                          list.ToLast();
                      }
                      for (; list.HasCurrent(); forwards ? list.ToNext() : list.ToPrevious()) {
                          CNeoPersist* object = list.CurrentObject();
                          // An entry whose object cannot be found is recorded as 0, so the gap
                          // shows up in the comparison with the expected IDs.
                          ids.push_back(object != nullptr ? object->fID : 0);
                      }
                  }),
                  0);
        return ids;
    }
};

TEST_F(PersistentListTest, TheClassIsRegisteredWithASequenceFactory) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(PersistentList::kClassId);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->Name(), "PersistentList");
    EXPECT_EQ(meta->fParentId, CNeoPersist::kClassId);
    ASSERT_NE(meta->fFactory, nullptr);
    // Goes through the factory because reading from a file creates the list the same way; it has
    // to be a sequence before its content is read.
    ObjectRef<CNeoPersist> made(meta->fFactory(), kAdoptRef);
    auto* list = dynamic_cast<PersistentList*>(made.Get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ClassId(), 30);
    const CNeoPartRef& part = list->Items().fPart;
    EXPECT_TRUE(part.Sequence());
    EXPECT_FALSE(part.Duplicates());
    EXPECT_EQ(part.fListClass, CNeoIDList::kClassId);
    EXPECT_EQ(part.fKeyTag, NeoCode("ID  "));
    EXPECT_EQ(part.fElementClass, 1);
    // The part refers back to the very list it is embedded in, not to another object.
    EXPECT_EQ(part.fOwner, list);
    EXPECT_EQ(list->Items().fCursor, nullptr);
    // The constructor argument decides whether the part keeps insertion order; the factory and the
    // default constructor choose a sequence.
    EXPECT_FALSE(PersistentList(false).Items().fPart.Sequence());
}

TEST_F(PersistentListTest, StoredLengthIsThePrefixAndThePartRecord) {
    PersistentList list;
    CNeoAppFormat format(5, 0x501);
    // Without a format there is no layout to measure, so the length is 0, not the size of the
    // prefix.
    EXPECT_EQ(list.StoredLength(nullptr), 0);
    EXPECT_EQ(list.StoredLength(&format), CNeoPersist().StoredLength(&format) + CNeoPartRef::StoredLength(&format));
}

TEST_F(PersistentListTest, NothingHappensWithoutAStream) {
    PersistentList list;
    // Even with the three flags set, a null stream makes Commit answer false, while Read and Write
    // return without touching the part.
    EXPECT_FALSE(list.Commit(nullptr, true, true, true));
    list.Read(nullptr, 0);
    list.Write(nullptr, 0);
    EXPECT_EQ(list.Items().fPart.fCount, 0);
}

TEST_F(PersistentListTest, ANewEmptyListWritesAnEmptyPartRecord) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase("C:\\E.DB", 0x99);
    int32_t listId = 0;
    uint32_t mark = 0;
    {
        CurrentDatabaseScope scope(store.get());
        ObjectRef<PersistentList> list(new PersistentList(), kAdoptRef);
        ASSERT_EQ(CNeoFailure::Try([&] { store->AddObject(list.Get(), 0, 0); }), 0);
        listId = list->fID;
        // The mark is noted while the list is still held, since the check later looks straight
        // into the file's bytes.
        mark = list->fMark;
    }
    store->Commit(false);
    // Taken before closing, while the store can still be asked for its write format. The part
    // record starts this many bytes after the list's mark.
    const int32_t prefix = CNeoPersist().StoredLength(store->GetWriteFormat());
    store->Close(false);
    ASSERT_NE(listId, 0);
    ASSERT_NE(mark, 0u);
    const std::vector<uint8_t> bytes = Bytes("C:\\E.DB");
    // Has to hold before the iterators below are formed, or they would run past the end of a file
    // that is too short.
    ASSERT_GE(bytes.size(), mark + prefix + 26);
    const std::vector<uint8_t> record(bytes.begin() + mark + prefix, bytes.begin() + mark + prefix + 26);
    // The 26 bytes are spelled out in full, so a change in the width or order of any field of the
    // part record shows here. Numbers have their high byte first and the key tag appears as its
    // four characters.
    const std::vector<uint8_t> expected = {0, 0, 0, 0,    0, 0, 0, 0,      0, 0, 0, 0x0B, 'I', 'D', ' ',
                                           ' ', 0, 0, 0, 1, 0xFF, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(record, expected);
}

struct FormatCase {
    std::string name;
    uint32_t formatVersion;
    uint32_t dataVersion;
};

class PersistentListFormatTest : public PersistentListTest, public testing::WithParamInterface<FormatCase> {
protected:
    // A new file at path in the layout of the case, holding a list of 40
    // Things; answers the list's ID and fills order. The old application
    // object takes the class registry with it: the game's comes back and the
    // classes are registered again.
    int32_t WriteOldList(const char* path, uint32_t databaseId, Ids& order) {
        const FormatCase& c = GetParam();
        // Building the old application object puts it in place of the current one, so the game's
        // has to be remembered first.
        NeoAppBase* game = TheNeoApp;
        int32_t listId = 0;
        {
            // The application must outlive the store that uses its layout; the block closes the
            // store first and then ends both.
            OldLayoutApp app(c.formatVersion, c.dataVersion);
            MakeDatabase(path, databaseId);
            std::unique_ptr<CNeoObjectStore> store = NewStore(path);
            EXPECT_EQ(store->Open(kReadWrite, false), 0);
            listId = StoreList(store.get(), 40, order);
            store->Commit(false);
            store->Close(false);
            // The file keeps its format version at offset 20. Checking it shows that the file
            // really has the old layout, without which the tests below would prove nothing.
            EXPECT_EQ(GetU32(Bytes(path), 20), c.formatVersion);
        }
        // Has to come before RegisterAll, because the classes go into the registry of whichever
        // application is current.
        TheNeoApp = game;
        RegisterAll();
        return listId;
    }

};

TEST_P(PersistentListFormatTest, AStoredLongListReadsBackInOrder) {
    Ids order;
    const int32_t listId = WriteOldList("C:\\F.DB", 0x77, order);
    // Read under the game's application: read-only opening converts nothing.
    ExpectStoredList("C:\\F.DB", listId, order);
    // The version in the file is still the old one, so reading the list did not convert anything
    // on the way.
    EXPECT_EQ(GetU32(Bytes("C:\\F.DB"), 20), GetParam().formatVersion);
}

// A list written in an older layout is converted with its file when opened
// for writing: its part record and tree take the new layout, and the list
// can be changed and read back.
TEST_P(PersistentListFormatTest, AConvertedListCanBeChangedAndReadBack) {
    Ids order;
    const int32_t listId = WriteOldList("C:\\V.DB", 0x78, order);
    // Makes 0x501 the layout the game's application works with, and so the one an older file is
    // brought to when opened for writing.
    TheNeoApp->MakeFormat(nullptr, true, 0x501, NeoApp::kDataVersion);
    {
        // Opening converts and commits at once; nothing else touches the list.
        std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\V.DB");
        ASSERT_EQ(store->Open(kReadWrite, false), 0);
        store->Close(false);
        ASSERT_EQ(GetU32(Bytes("C:\\V.DB"), 20), 0x501u);
    }
    // Read once before any change, so a fault in the conversion can be told from one in the later
    // removal.
    ExpectStoredList("C:\\V.DB", listId, order);
    {
        std::unique_ptr<CNeoObjectStore> store = NewStore("C:\\V.DB");
        ASSERT_EQ(store->Open(kReadWrite, false), 0);
        {
            CurrentDatabaseScope scope(store.get());
            ObjectRef<PersistentList> list = FindList(store.get(), listId);
            ASSERT_FALSE(list.IsNull());
            ASSERT_EQ(CNeoFailure::Try([&] {
                          RefListCursorScope walk(&list->Items());
                          EXPECT_TRUE(list->Items().RemoveAtIndex(3));
                      }),
                      0);
            // Indexes count from 0 in both the list and the vector, so the same position is taken
            // out of each.
            order.erase(order.begin() + 3);
        }
        store->Commit(false);
        store->Close(false);
    }
    ExpectStoredList("C:\\V.DB", listId, order);
}

// Runs both tests for each layout. F501 already has the target layout and shows the result when
// there is nothing to convert.
INSTANTIATE_TEST_SUITE_P(Formats, PersistentListFormatTest,
                         testing::Values(FormatCase{"F200", 0x200, 5}, FormatCase{"F300", 0x300, 5},
                                         FormatCase{"F301", 0x301, 5}, FormatCase{"F400", 0x400, 5},
                                         FormatCase{"F500", 0x500, 5}, FormatCase{"F501", 0x501, 5}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST_F(PersistentListTest, ChangesToAStoredListSurviveACommit) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase("C:\\C.DB", 0x55);
    Ids order;
    const int32_t listId = StoreList(store.get(), 36, order);
    store->Commit(false);
    {
        CurrentDatabaseScope scope(store.get());
        ObjectRef<PersistentList> list = FindList(store.get(), listId);
        ASSERT_FALSE(list.IsNull());
        ASSERT_EQ(CNeoFailure::Try([&] {
                      RefListCursorScope walk(&list->Items());
                      EXPECT_TRUE(list->Items().RemoveAtIndex(0));
                      // Index 20 counts after the first removal, so this is the entry that began
                      // at 21. With 36 - 2 = 34 entries left, the swap of 1 and 30 stays in range.
                      EXPECT_TRUE(list->Items().RemoveAtIndex(20));
                      list->Items().Swap(1, 30);
                  }),
                  0);
    }
    // The same steps in the same order as on the list; swapping earlier or erasing in another
    // order would pick different entries.
    order.erase(order.begin());
    order.erase(order.begin() + 20);
    std::swap(order[1], order[30]);
    store->Commit(false);
    store->Close(false);

    ExpectStoredList("C:\\C.DB", listId, order);
}

TEST_F(PersistentListTest, RemovingTheListFromTheFileTakesItsIDListAlong) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase("C:\\R.DB", 0x66);
    Ids order;
    const int32_t listId = StoreList(store.get(), 40, order);
    store->Commit(false);
    {
        CurrentDatabaseScope scope(store.get());
        ObjectRef<PersistentList> list = FindList(store.get(), listId);
        ASSERT_FALSE(list.IsNull());
        CNeoIndexNode* root = nullptr;
        ASSERT_EQ(CNeoFailure::Try([&] { root = list->Items().fPart.GetRoot(false); }), 0);
        ASSERT_NE(root, nullptr);
        // With 40 entries the tree has a root above its leaves, so the removal has to go down a
        // level and cannot stop at the root.
        ASSERT_FALSE(root->Leaf());
        // The references keep both nodes alive after their removal from the file, so that their
        // marks can still be read.
        ObjectRef<CNeoPersist> holdRoot(root);
        CNeoIndexNode* firstLeaf = root->FirstLeaf();
        ObjectRef<CNeoPersist> holdLeaf(firstLeaf);
        // Both nodes must have a position now, or the zeros found after the removal would mean
        // nothing.
        ASSERT_NE(root->fMark, 0u);
        ASSERT_NE(firstLeaf->fMark, 0u);
        // Removing the list must take its nodes along. A node left with a position would keep
        // space in the file that no list refers to any more.
        ASSERT_EQ(CNeoFailure::Try([&] { store->RemoveObject(list.Get(), 0); }), 0);
        EXPECT_EQ(list->fMark, 0u);
        EXPECT_EQ(root->fMark, 0u);
        EXPECT_EQ(firstLeaf->fMark, 0u);
    }
    store->Commit(false);
    EXPECT_EQ(Find(store.get(), PersistentList::kClassId, listId).Get(), nullptr);
    store->Close(false);
}

}  // namespace
