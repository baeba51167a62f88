/*
 * Exercises the leaf nodes of two object indexes, one ordered by object ID and one by a long value
 * with ties broken by ID, together with the key makers that build search keys for them. Most tests
 * fill a node's entries by hand and then call one operation, so entry, object and file mark can
 * each be checked alone. The long index tests insert through the key maker instead, which takes
 * the class and key tag from process-wide current values that the fixture sets. The last tests go
 * through a whole database, so that lookup by ID and by value is checked against stored data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/KeyTestSupport.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

using keytest::ItemA;
using keytest::kA;
using keytest::kValueTag;

// A file stream over a memory file that keeps no marks, as an export stream.
class TransientStream : public CNeoFileStream {
public:
    // The byte buffer is shared with the caller, so a test can inspect what was written and then
    // open a second stream over the same bytes.
    explicit TransientStream(StreamDatabase* database, std::shared_ptr<MemoryFileData> data)
        : CNeoFileStream(database) {
        AttachFile(std::make_unique<MemoryFile>(std::move(data)));
    }
    bool IsTransient() override { return true; }
    bool IsRandomAccess() override { return false; }
};

// A test database made current, with the item class A registered.
class KeyIndexTest : public testing::Test {
protected:
    // Members are built in declaration order, so fStore exists before fScope takes its address,
    // and fScope goes before the store does. The registrations come last, when the snapshot has
    // already been built.
    KeyIndexTest() : fScope(&fStore) {
        RegisterPersistClass();
        RegisterInodeClass();
        RegisterKeyIndexClasses();
        // The new metaclass is reached through the class registry from here on, by its class ID,
        // so the pointer is not kept.
        new CNeoMetaClass(kA, 1, "ItemA", &ItemA::New, nullptr, kNeoNullTag);
    }

    // A new ID-index root leaf, held by the test (release with ReleaseRef).
    static CNeoIDIndex* NewIDIndex() {
        auto* node = static_cast<CNeoIDIndex*>(CNeoIDIndex::New());
        node->SetRoot(true);
        node->fID = CNeoIDIndex::kClassId;
        return node;
    }
    static CNeoLongIndex* NewLongIndex() {
        auto* node = static_cast<CNeoLongIndex*>(CNeoLongIndex::New());
        node->SetRoot(true);
        node->fID = CNeoLongIndex::kClassId;
        return node;
    }

    // Declared first so that it is built before any class is registered and destroyed after the
    // store and the scope.
    RegistrySnapshot fSnapshot;
    TestObjectStore fStore;
    CurrentDatabaseScope fScope;
};

TEST_F(KeyIndexTest, RegistrationsNameTheLeafClassesAndTheirKeys) {
    CNeoMetaClass* id = CNeoMetaClass::FromClassId(7);
    CNeoMetaClass* longIndex = CNeoMetaClass::FromClassId(-7);
    ASSERT_NE(id, nullptr);
    ASSERT_NE(longIndex, nullptr);
    EXPECT_STREQ(id->Name(), "CNeoIDIndex");
    EXPECT_STREQ(longIndex->Name(), "CNeoLongIndex");
    EXPECT_EQ(id->KeyTag(), kNeoNullTag);
    EXPECT_EQ(longIndex->KeyTag(), NeoCode("long"));
    EXPECT_EQ(id->fKeyMaker, &IDKeyMaker);
    EXPECT_EQ(longIndex->fKeyMaker, &LongKeyMaker);
    // The factory result is checked through the common array node type, so both index classes must
    // start as empty, parentless leaves with room for 32 entries.
    for (CNeoMetaClass* meta : {id, longIndex}) {
        CNeoPersist* made = meta->fFactory();
        auto* node = dynamic_cast<CNeoArrayNode*>(made);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ClassId(), meta->fClassId);
        EXPECT_TRUE(node->Leaf());
        EXPECT_EQ(node->Count(), 0);
        EXPECT_EQ(node->Capacity(), 32);
        EXPECT_EQ(node->fParent, nullptr);
        made->ReleaseRef();
    }
}

TEST_F(KeyIndexTest, StoredLengthsReserveAFullNode) {
    CNeoIDIndex* id = NewIDIndex();
    CNeoLongIndex* longIndex = NewLongIndex();
    // Prefix 6 (versions stored) + count 2 + 32 entries.
    EXPECT_EQ(id->StoredLength(&fStore.fFormat), 6 + 2 + 32 * 8);
    // A long entry is a 4-byte key and a 4-byte ID, giving 264 bytes in all. The length counts all
    // 32 slots although the node is empty, so a node can fill up without outgrowing its file
    // space.
    EXPECT_EQ(longIndex->StoredLength(&fStore.fFormat), 6 + 2 + 32 * 8);
    // With 8-byte marks an ID entry grows from 4 + 4 to 8 + 4 bytes, so the ID node needs 392
    // bytes. Long entries store no mark and keep their size.
    SavedValue<int32_t> wideMarks(&fStore.fFormat.fMarkSize, 8);
    EXPECT_EQ(id->StoredLength(&fStore.fFormat), 6 + 2 + 32 * 12);
    EXPECT_EQ(longIndex->StoredLength(&fStore.fFormat), 6 + 2 + 32 * 8);
    id->ReleaseRef();
    longIndex->ReleaseRef();
}

TEST_F(KeyIndexTest, IDIndexRecordHoldsMarkThenIDAndAnUnstoredObjectGivesItsID) {
    CNeoIDIndex* node = NewIDIndex();
    // The entry takes over the reference that new gave, and the node drops it when it is
    // destroyed.
    auto* never = new ItemA(4);
    never->fID = 9;
    node->fCount = 2;
    node->fEntries[0] = CNeoIDEntry{5, nullptr, 0x100};
    // The entry's own ID is 0 while its object has ID 9. Writing has to take the ID from the
    // object, or the record would lose the only way back to it.
    node->fEntries[1] = CNeoIDEntry{0, never, 0};
    node->fMark = fStore.AllocateSpace(node->StoredLength(&fStore.fFormat));
    fStore.GetStream()->SetMark(node->fMark);
    fStore.WriteObject(node);

    const std::vector<uint8_t> expected = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02,  // prefix, count
                                           0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x05,  // mark, ID
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09};
    EXPECT_EQ(fStore.FileBytes(node->fMark, static_cast<uint32_t>(expected.size())), expected);
    // Writing also updates the entry in memory, not just the bytes. The mark stays 0 because the
    // object itself has no file space.
    EXPECT_EQ(node->fEntries[1].fID, 9);
    EXPECT_EQ(node->fEntries[1].fMark, 0u);

    // Read back: IDs and marks, no objects.
    CNeoIndexNode* read = CNeoIndexNode::FetchNode(CNeoIDIndex::kClassId, node->fMark, nullptr, 7);
    ASSERT_NE(read, nullptr);
    auto* copy = static_cast<CNeoIDIndex*>(read);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->fEntries[0].fID, 5);
    EXPECT_EQ(copy->fEntries[0].fMark, 0x100u);
    EXPECT_EQ(copy->fEntries[1].fID, 9);
    EXPECT_EQ(copy->fEntries[0].fObject, nullptr);
    EXPECT_EQ(copy->fEntries[1].fObject, nullptr);
    read->ReleaseRef();
    node->ReleaseRef();
}

// Without marks each entry shrinks to its 4-byte ID, so the record is 6 + 2 + 2 * 4 = 16 bytes.
// The marks 0x100 and 0x200 are dropped on the way out, and reading back must give 0 instead of
// taking four bytes of the next ID for a mark.
TEST_F(KeyIndexTest, TransientStreamsCarryNoMarksAndReadEntriesGetMarkZero) {
    CNeoIDIndex* node = NewIDIndex();
    node->fCount = 2;
    node->fEntries[0] = CNeoIDEntry{5, nullptr, 0x100};
    node->fEntries[1] = CNeoIDEntry{6, nullptr, 0x200};
    auto data = std::make_shared<MemoryFileData>(std::vector<uint8_t>{});
    TransientStream out(&fStore, data);
    out.SetReadFormat(&fStore.fFormat);
    out.SetWriteFormat(&fStore.fFormat);
    node->Write(&out, CNeoPersist::kObjectTag);
    // The comparison looks at the shared buffer, so the stream's pending output has to reach it
    // first.
    out.Flush(false);
    const std::vector<uint8_t> expected = {0xC0, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02,
                                           0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06};
    EXPECT_EQ(data->fBytes, expected);

    TransientStream in(&fStore, data);
    // The input stream is given its length by hand, from the number of bytes that the output
    // stream left in the buffer.
    in.fLength = static_cast<uint32_t>(data->fBytes.size());
    in.fPhysicalLength = in.fLength;
    in.SetReadFormat(&fStore.fFormat);
    in.SetMark(0);
    CNeoIDIndex* read = NewIDIndex();
    read->Read(&in, CNeoPersist::kObjectTag);
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->fEntries[0].fID, 5);
    EXPECT_EQ(read->fEntries[0].fMark, 0u);
    EXPECT_EQ(read->fEntries[1].fID, 6);
    EXPECT_EQ(read->fEntries[1].fMark, 0u);
    read->ReleaseRef();
    node->ReleaseRef();
}

TEST_F(KeyIndexTest, ACountBeyondCapacityIsRefused) {
    CNeoIDIndex* node = NewIDIndex();
    node->fMark = fStore.AllocateSpace(node->StoredLength(&fStore.fFormat));
    fStore.WriteObject(node);
    // Count 33 in place of 0.
    fStore.FileStream()->SetMark(node->fMark + 6);
    fStore.FileStream()->WriteShort(33, kNeoNullTag);
    fStore.FileStream()->Flush(false);
    CNeoIndexNode* read = nullptr;
    const int32_t failed = CNeoFailure::Try(
        [&] { read = CNeoIndexNode::FetchNode(CNeoIDIndex::kClassId, node->fMark, nullptr, 7); });
    EXPECT_NE(failed, 0);
    EXPECT_EQ(CNeoFailure::LastCode(), CNeoFailure::kBadData);
    // The failure leaves FetchNode before it returns, so the assignment never happens and no
    // half-read node reaches the caller.
    EXPECT_EQ(read, nullptr);
    node->ReleaseRef();
}

// A loaded object's entry is found by the object's ID, and by looking at every
// entry when the entry holds it under another ID; an object the leaf does not
// hold is not found, even under the ID of an entry.
TEST_F(KeyIndexTest, IndexOfObjectFindsTheEntryHoldingTheObject) {
    CNeoIDIndex* node = NewIDIndex();
    std::vector<ItemA*> held;
    for (int16_t i = 0; i < 9; ++i) {
        auto* item = new ItemA(i);
        // The IDs run 10, 20, up to 90, in the ascending order that a search by ID relies on.
        item->fID = 10 * (i + 1);
        item->fParent = node;
        node->fEntries[i] = CNeoIDEntry{item->fID, item, 0};
        held.push_back(item);
    }
    node->fCount = 9;
    for (int16_t i = 0; i < 9; ++i) EXPECT_EQ(node->IndexOfObject(held[static_cast<size_t>(i)]), i) << i;
    // ID 35 now falls between the entries 30 and 40, so looking by ID misses and only the look at
    // every entry finds slot 6.
    held[6]->fID = 35;  // held under 70
    EXPECT_EQ(node->IndexOfObject(held[6]), 6);
    auto* stranger = new ItemA(1);
    // Entry 3 also has ID 40 but holds another object. A matching ID alone must not count as a
    // find.
    stranger->fID = 40;
    EXPECT_EQ(node->IndexOfObject(stranger), -1);
    EXPECT_EQ(node->IndexOfObject(nullptr), -1);
    stranger->ReleaseRef();
    node->ReleaseRef();
}

TEST_F(KeyIndexTest, ObjectAtReadsFromTheMarkOnceAndCachesTheObject) {
    auto* stored = new ItemA(42);
    stored->fID = 12;
    stored->fMark = fStore.AllocateSpace(stored->StoredLength(&fStore.fFormat));
    fStore.GetStream()->SetMark(stored->fMark);
    fStore.WriteObject(stored);
    const uint32_t mark = stored->fMark;
    // With the last reference gone, only the written record remains, so ObjectAt has to read the
    // object back.
    stored->ReleaseRef();

    CNeoIDIndex* node = NewIDIndex();
    node->fCount = 1;
    node->fEntries[0] = CNeoIDEntry{12, nullptr, mark};
    // An entry records an ID and a mark but no class, so the current class tells the node what
    // kind of object to make from the record.
    SavedValue<int32_t> classId(&CurrentClassId, kA);
    CNeoPersist* object = node->ObjectAt(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->fID, 12);
    EXPECT_EQ(keytest::ValueOf(object), 42);
    EXPECT_EQ(object->fParent, node);
    EXPECT_EQ(node->CachedObjectAt(0), object);
    // The second call must return the same pointer. Another read would create a duplicate object
    // with the same ID, and changes to one would not show in the other.
    EXPECT_EQ(node->ObjectAt(0), object);
    EXPECT_EQ(node->IndexOfObject(object), 0);
    int32_t value = 0;
    EXPECT_TRUE(node->GetEntryAttribute(0, kValueTag, kValueLong, &value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(node->GetEntryAttribute(0, DatabaseSelect::kIDKind, kValueLong, &value));
    EXPECT_EQ(value, 12);
    node->ReleaseRef();
}

// Mark 0 leaves nothing to read from the file, so the object can only be looked up by ID 77 in the
// current index database. When that finds nothing, the call fails instead of returning null, and
// the entry stays without an object.
TEST_F(KeyIndexTest, AnEntryWithoutMarkWhoseObjectIsMissingFailsWith29798) {
    CNeoIDIndex* node = NewIDIndex();
    node->fCount = 1;
    node->fEntries[0] = CNeoIDEntry{77, nullptr, 0};
    SavedValue<int32_t> classId(&CurrentClassId, kA);
    SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase, &fStore);
    const int32_t failed = CNeoFailure::Try([&] { node->ObjectAt(0); });
    EXPECT_NE(failed, 0);
    EXPECT_EQ(CNeoFailure::LastCode(), CNeoFailure::kNoSuchObject);
    EXPECT_EQ(node->CachedObjectAt(0), nullptr);
    node->ReleaseRef();
}

TEST_F(KeyIndexTest, InsertObjectIntoAStoredNodeGivesTheObjectFileSpaceAndAReference) {
    CNeoIDIndex* node = NewIDIndex();
    // The node must have file space before the insertion. Into a node without a mark, the same
    // call leaves the object's mark at 0.
    node->AddToFile();
    auto* item = new ItemA(1);
    item->fID = 30;
    node->InsertObject(0, item);
    EXPECT_EQ(item->fParent, node);
    EXPECT_NE(item->fMark, 0u);
    // One reference belongs to the test and one to the entry. The test gives up its own below and
    // the node's destruction gives up the other.
    EXPECT_EQ(item->fRefCnt, 2);
    ASSERT_EQ(node->Count(), 1);
    EXPECT_EQ(node->fEntries[0].fID, 30);
    EXPECT_EQ(node->fEntries[0].fMark, item->fMark);
    EXPECT_EQ(node->fEntries[0].fObject, item);
    item->ReleaseRef();
    // The node's destructor lets the object go.
    node->ReleaseRef();
}

// The node has mark 0x800. Entry 0 has a mark too, so its object's fParent is cleared. Entry 1 has
// mark 0, so its object lives elsewhere and its fParent is left alone. Both entries lose their
// object pointer.
TEST_F(KeyIndexTest, ReleaseEntryClearsTheHolderOnlyWhenMarksAgree) {
    CNeoIDIndex* node = NewIDIndex();
    node->fMark = 0x800;
    auto* local = new ItemA(1);
    auto* foreign = new ItemA(2);
    local->fParent = node;
    foreign->fParent = node;
    node->fCount = 2;
    node->fEntries[0] = CNeoIDEntry{1, local, 0x900};
    node->fEntries[1] = CNeoIDEntry{2, foreign, 0};
    node->ReleaseEntry(0);
    node->ReleaseEntry(1);
    EXPECT_EQ(local->fParent, nullptr);
    EXPECT_EQ(foreign->fParent, node);
    EXPECT_EQ(node->fEntries[0].fObject, nullptr);
    EXPECT_EQ(node->fEntries[1].fObject, nullptr);
    // ReleaseEntry does not drop the entry's reference. The count is still 1, which leaves the
    // caller to release the object.
    EXPECT_EQ(local->fRefCnt, 1);
    foreign->fParent = nullptr;
    local->ReleaseRef();
    foreign->ReleaseRef();
    // The mark 0x800 was made up and never allocated in the store, so it is taken back before the
    // node is destroyed.
    node->fMark = 0;
    node->ReleaseRef();
}

TEST_F(KeyIndexTest, PurgeFreesCleanStoredObjectsAndKeepsHeldOnes) {
    CNeoIDIndex* node = NewIDIndex();
    auto* clean = new ItemA(1);
    clean->fMark = 0x400;
    clean->fParent = node;
    auto* held = new ItemA(2);
    held->fMark = 0x500;
    held->fParent = node;
    // The extra reference is the only thing that tells this object from the clean one: with a
    // count of 2, someone besides the entry still uses it.
    held->AddRef();
    node->fCount = 3;
    node->fEntries[0] = CNeoIDEntry{1, clean, 0x400};
    node->fEntries[1] = CNeoIDEntry{2, held, 0x500};
    node->fEntries[2] = CNeoIDEntry{3, nullptr, 0x600};
    int32_t amount = 1 << 20;
    SavedValue<int16_t> pass(&PersistentPurgePass, 0);
    EXPECT_FALSE(node->Purge(amount));
    EXPECT_EQ(node->fEntries[0].fObject, nullptr);
    EXPECT_EQ(node->fEntries[1].fObject, held);
    EXPECT_EQ(held->fParent, node);
    // The mark outlives the purged object, so the entry can read it from the file again when it is
    // next asked for.
    EXPECT_EQ(node->fEntries[0].fMark, 0x400u);

    // Once every entry is free and earlier passes freed nothing, the node
    // itself goes.
    node->fEntries[1].fObject = nullptr;
    held->fParent = nullptr;
    // The entry was emptied by hand, so both its reference and the test's own must be dropped
    // here.
    held->ReleaseRef();
    held->ReleaseRef();
    PersistentPurgePass = 2;
    // A true result means that the node is gone, so nothing may touch or release it after this
    // line.
    EXPECT_TRUE(node->Purge(amount));
}

// The entry starts with ID 0 and mark 0, so the pointer is its only link to the object. Purge must
// copy ID 44 into the entry before it lets the pointer go, or the object could not be found again.
// The count falls from 2 to 1.
TEST_F(KeyIndexTest, PurgeGivesUpAnUnstoredObjectKeepingItsID) {
    CNeoIDIndex* node = NewIDIndex();
    auto* foreign = new ItemA(1);
    foreign->fID = 44;
    foreign->AddRef();
    node->fCount = 1;
    node->fEntries[0] = CNeoIDEntry{0, foreign, 0};
    int32_t amount = 1 << 20;
    SavedValue<int16_t> pass(&PersistentPurgePass, 0);
    EXPECT_FALSE(node->Purge(amount));
    EXPECT_EQ(node->fEntries[0].fObject, nullptr);
    EXPECT_EQ(node->fEntries[0].fID, 44);
    EXPECT_EQ(foreign->fRefCnt, 1);
    foreign->ReleaseRef();
    node->ReleaseRef();
}

// A node without file space leaves its objects without it as well. AddToFile then allocates for
// both and copies the object's mark into the entry, and RemoveFromFile returns both extents and
// resets all three marks to 0.
TEST_F(KeyIndexTest, FileSpaceOfTheNodeAndItsObjectsComesAndGoesTogether) {
    CNeoIDIndex* node = NewIDIndex();
    auto* item = new ItemA(1);
    item->fID = 31;
    node->InsertObject(0, item);
    EXPECT_EQ(item->fMark, 0u);
    EXPECT_EQ(node->fEntries[0].fMark, 0u);

    node->AddToFile();
    ASSERT_NE(item->fMark, 0u);
    EXPECT_EQ(node->fEntries[0].fMark, item->fMark);
    // Saved now because RemoveFromFile resets the object's mark to 0.
    const TestObjectStore::Extent itemSpace{item->fMark, item->StoredLength(&fStore.fFormat)};

    const size_t freesBefore = fStore.fFrees.size();
    node->RemoveFromFile();
    EXPECT_EQ(item->fMark, 0u);
    EXPECT_EQ(node->fEntries[0].fMark, 0u);
    EXPECT_EQ(node->fMark, 0u);
    ASSERT_EQ(fStore.fFrees.size(), freesBefore + 2);
    // The object's space is freed first, ahead of the node's own.
    EXPECT_EQ(fStore.fFrees[freesBefore].fMark, itemSpace.fMark);
    item->ReleaseRef();
    node->ReleaseRef();
}

// Revert empties the object pointer, clears fParent and drops the entry's reference, taking the
// count from 2 to 1. An object that someone else holds therefore survives it.
TEST_F(KeyIndexTest, RevertDropsTheCachedObjects) {
    CNeoIDIndex* node = NewIDIndex();
    auto* item = new ItemA(1);
    item->fID = 8;
    item->fMark = 0x300;
    item->fParent = node;
    item->AddRef();
    node->fCount = 1;
    node->fEntries[0] = CNeoIDEntry{8, item, 0x300};
    node->Revert();
    EXPECT_EQ(node->fEntries[0].fObject, nullptr);
    EXPECT_EQ(item->fParent, nullptr);
    EXPECT_EQ(item->fRefCnt, 1);
    item->ReleaseRef();
    node->ReleaseRef();
}

// The source entry has mark 0, yet the copy gets file space of its own because the receiving node
// is stored. The copy keeps ID 21 and the value 17, while the original gains no reference.
TEST_F(KeyIndexTest, CopyEntryStoresACopyOfTheObject) {
    CNeoIDIndex* node = NewIDIndex();
    node->AddToFile();
    auto* original = new ItemA(17);
    original->fID = 21;
    const CNeoIDEntry source{21, original, 0};
    node->fCount = 1;
    node->CopyEntry(0, &source, 1);
    CNeoPersist* copy = node->fEntries[0].fObject;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->fID, 21);
    EXPECT_EQ(keytest::ValueOf(copy), 17);
    EXPECT_EQ(copy->fParent, node);
    EXPECT_NE(copy->fMark, 0u);
    EXPECT_EQ(node->fEntries[0].fMark, copy->fMark);
    EXPECT_EQ(original->fRefCnt, 1);
    original->ReleaseRef();
    node->ReleaseRef();
}

// The IDs 2, 50 and -7 lie on both sides of zero and still all compare equal, so an object without
// an ID puts no limit on the search.
TEST_F(KeyIndexTest, TheKeyOfAnObjectWithoutIDMatchesEveryEntry) {
    CNeoIDIndex* node = NewIDIndex();
    node->fCount = 3;
    node->fEntries[0] = CNeoIDEntry{2, nullptr, 0};
    node->fEntries[1] = CNeoIDEntry{50, nullptr, 0};
    node->fEntries[2] = CNeoIDEntry{-7, nullptr, 0};
    ItemA fresh(1);
    auto* key = reinterpret_cast<DatabaseSelect*>(IDKeyMaker(kMakeKeyRequest, &fresh, 0, 0));
    ASSERT_NE(key, nullptr);
    for (int16_t i = 0; i < 3; ++i) {
        int32_t outcome = 0;
        EXPECT_EQ(key->Compare(node, static_cast<uint16_t>(i), outcome), DatabaseSelect::kEqual);
    }
    // The key belongs to the caller. Deleting it also makes the key maker's shared instance
    // available again if that was the one handed out.
    delete key;
    node->ReleaseRef();
}

TEST_F(KeyIndexTest, InsertFromStreamRefusesAnUnknownClass) {
    CNeoIDIndex* node = NewIDIndex();
    auto data = std::make_shared<MemoryFileData>(std::vector<uint8_t>{0x00, 0x00, 0x00, 0x05});
    TransientStream in(&fStore, data);
    in.fLength = 4;
    in.fPhysicalLength = 4;
    in.SetReadFormat(&fStore.fFormat);
    const int32_t failed = CNeoFailure::Try([&] { node->InsertFromStream(0, &in, 0); });
    EXPECT_NE(failed, 0);
    EXPECT_EQ(CNeoFailure::LastCode(), CNeoFailure::kUnregisteredClass);
    // The failure comes before the node changes, so no entry is left without an object.
    EXPECT_EQ(node->Count(), 0);
    node->ReleaseRef();
}

// --- Long index and key makers ----------------------------------------------

class LongIndexTest : public KeyIndexTest {
protected:
    // Neither InsertObjectByKey nor LongKeyMaker is passed a key tag, so the current index class
    // and key tag must stay set for the whole life of the fixture.
    LongIndexTest() : fIndexClass(&CurrentIndexClass, CNeoLongIndex::kClassId), fKeyTag(&CurrentKeyTag, kValueTag) {
        fRoot = NewLongIndex();
    }
    // The body runs before any member is destroyed, so the items and the root are released while
    // the store and the current values are still in place.
    ~LongIndexTest() override {
        for (CNeoPersist* item : fItems) item->ReleaseRef();
        if (fRoot != nullptr) fRoot->ReleaseRef();
    }
    ItemA* Item(int32_t id, int32_t value, bool hasValue = true) {
        auto* item = new ItemA(value);
        item->fHasValue = hasValue;
        item->fID = id;
        // A long index entry keeps only key and ID. Registering the item lets the index get from
        // the ID back to the object.
        fStore.Register(item);
        fItems.push_back(item);
        return item;
    }
    // Inserting can split the tree and return a new root, which must replace the old one. A null
    // result leaves the known root in place.
    void Insert(CNeoPersist* object) {
        CNeoIndexNode* root = CNeoIndexNode::InsertObjectByKey(fRoot, object);
        if (root != nullptr) fRoot = root;
    }
    std::vector<std::pair<int32_t, int32_t>> Entries() { return keytest::ScalarIndexEntries<int32_t>(fRoot); }

    SavedValue<int32_t> fIndexClass;
    SavedValue<uint32_t> fKeyTag;
    CNeoIndexNode* fRoot = nullptr;
    std::vector<CNeoPersist*> fItems;
};

// The two items with value 7 go in as ID 8 and then 3 but come out as 3 and then 8. The value -2
// comes first, so keys are compared as signed numbers.
TEST_F(LongIndexTest, EqualKeysAreOrderedByID) {
    Insert(Item(8, 7));
    Insert(Item(3, 7));
    Insert(Item(5, -2));
    Insert(Item(1, 9));
    const std::vector<std::pair<int32_t, int32_t>> expected = {{-2, 5}, {7, 3}, {7, 8}, {9, 1}};
    EXPECT_EQ(Entries(), expected);
}

TEST_F(LongIndexTest, ManyKeysSplitIntoLeavesAndStayOrdered) {
    // The keys repeat within 0 to 10 (ID 1 gives 4, ID 2 gives 8, ID 3 gives 1), so each occurs
    // six or seven times and ties must be ordered by ID across leaves. Seventy entries need at
    // least three leaves of 32.
    for (int32_t id = 1; id <= 70; ++id) Insert(Item(id, (id * 37) % 11));
    const std::vector<std::pair<int32_t, int32_t>> entries = Entries();
    ASSERT_EQ(entries.size(), 70u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    EXPECT_FALSE(fRoot->Leaf());
}

// The key maker returns 0 for an object without the attribute, and inserting by key then adds
// nothing. Inserting at a given index skips that filter and enters the object under key 0.
TEST_F(LongIndexTest, AnObjectWithoutTheKeyGetsNoKeyButInsertObjectEntersZero) {
    ItemA* bare = Item(4, 0, false);
    EXPECT_EQ(LongKeyMaker(kMakeKeyRequest, bare, 0, 0), 0u);
    Insert(bare);
    EXPECT_TRUE(Entries().empty());
    fRoot->InsertObject(0, bare);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 4}};
    EXPECT_EQ(Entries(), expected);
}

TEST_F(LongIndexTest, EntriesAnswerKeyIDAndTheObjectsOwnAttributes) {
    ItemA* item = Item(6, 31);
    Insert(item);
    SavedValue<int32_t> classId(&CurrentClassId, kA);
    int32_t value = 0;
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, kValueTag, kValueLong, &value));
    EXPECT_EQ(value, 31);
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, DatabaseSelect::kIDKind, kValueLong, &value));
    EXPECT_EQ(value, 6);
    EXPECT_EQ(fRoot->ObjectAt(0), item);
    // The item is in the index, but its entry holds no object pointer to compare, so the answer is
    // -1.
    EXPECT_EQ(fRoot->IndexOfObject(item), -1);
    EXPECT_FALSE(fRoot->ApplyDescends());
    int16_t version = 0;
    // The version is in neither the key nor the ID, so it has to come from the object, which is
    // why the current class is set above.
    EXPECT_TRUE(fRoot->GetEntryAttribute(0, CNeoPersist::kVersionAttribute, kValueShor, &version));
    EXPECT_EQ(version, 1);
}

TEST_F(LongIndexTest, TheLongKeyMatchesValueThenID) {
    ItemA* item = Item(6, 31);
    auto* key = reinterpret_cast<DatabaseSelect*>(LongKeyMaker(kMakeKeyRequest, item, 0, 0));
    ASSERT_NE(key, nullptr);
    auto* andKey = dynamic_cast<CNeoAndSelect*>(key);
    ASSERT_NE(andKey, nullptr);
    ASSERT_EQ(andKey->Count(), 2);
    EXPECT_EQ(andKey->PartAt(0)->Kind(), kValueTag);
    EXPECT_EQ(andKey->PartAt(1)->Kind(), DatabaseSelect::kIDKind);
    EXPECT_EQ(andKey->fLeadingCount, 2);
    // The parts must stay in the order of the index, value before ID. With the ID in front, the
    // key could no longer steer a descent through entries sorted by value.
    EXPECT_FALSE(andKey->IsReorderable());
    delete key;
}

// The "ncsp" answers of the key makers for an index keyed by a tag.
struct CanSearchCase {
    const char* fName;
    uint32_t fKeyTag;
    bool fIDKeyMaker;
    int fSelect;  // 0 none, 1 ID select, 2 long select on "valu", 3 AND (valu, ID), 4 AND (ID, valu)
    // The score is 0 when the index cannot serve the select, 1 when there is no select or only its
    // leading part helps, and 2 when value and ID both follow the order of the index.
    uintptr_t fExpected;
};

class KeyMakerCanSearchTest : public testing::TestWithParam<CanSearchCase> {};

TEST_P(KeyMakerCanSearchTest, Scores) {
    const CanSearchCase& c = GetParam();
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, c.fKeyTag);
    std::unique_ptr<DatabaseSelect> select;
    switch (c.fSelect) {
        case 1: select = std::make_unique<CNeoIDSelect>(4); break;
        case 2: select = std::make_unique<CNeoLongSelect>(kValueTag, 4); break;
        case 3: select = std::make_unique<CNeoLongKey>(kValueTag, 4, 9); break;
        case 4: {
            // Holds the same two conditions as case 3 in reverse order, which shows that the
            // leading part decides the score.
            auto both = std::make_unique<CNeoAndSelect>();
            both->AddPart(new CNeoIDSelect(9));
            both->AddPart(new CNeoLongSelect(kValueTag, 4));
            select = std::move(both);
            break;
        }
        default: break;
    }
    CNeoKeyMaker maker = c.fIDKeyMaker ? &IDKeyMaker : &LongKeyMaker;
    // The first argument changes its meaning with the request: a select here, an object when a key
    // is to be made. A null select stands for a search without conditions.
    EXPECT_EQ(maker(kCanSearchRequest, select.get(), 0, 0), c.fExpected);
}

// The AND led by the value scores 0 on the ID index and 2 on the long index, and the one led by
// the ID scores 1 and 0. The trailing function turns fName into the test name, so each name must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    KeyIndex, KeyMakerCanSearchTest,
    testing::Values(CanSearchCase{"IDIndexNoSelect", kNeoNullTag, true, 0, 1},
                    CanSearchCase{"IDIndexIDSelect", kNeoNullTag, true, 1, 1},
                    CanSearchCase{"IDIndexLongSelect", kNeoNullTag, true, 2, 0},
                    CanSearchCase{"IDIndexAndLedByID", kNeoNullTag, true, 4, 1},
                    CanSearchCase{"IDIndexAndLedByValue", kNeoNullTag, true, 3, 0},
                    CanSearchCase{"LongIndexNoSelect", kValueTag, false, 0, 1},
                    CanSearchCase{"LongIndexLongSelect", kValueTag, false, 2, 1},
                    CanSearchCase{"LongIndexIDSelect", kValueTag, false, 1, 0},
                    CanSearchCase{"LongIndexLongKey", kValueTag, false, 3, 2},
                    CanSearchCase{"LongIndexAndLedByID", kValueTag, false, 4, 0}),
    [](const testing::TestParamInfo<CanSearchCase>& info) { return info.param.fName; });

TEST(IDKeyMakerTest, TwoKeysAtOnceShareOneInstanceAndAllocateTheOther) {
    ItemA a(1);
    a.fID = 3;
    ItemA b(2);
    b.fID = 4;
    // The shared key is process-wide state, so a key left undeleted by an earlier test would show
    // up here.
    ASSERT_FALSE(CNeoIDKey::SharedKeyInUse());
    auto* first = reinterpret_cast<DatabaseSelect*>(IDKeyMaker(kMakeKeyRequest, &a, 0, 0));
    EXPECT_TRUE(CNeoIDKey::SharedKeyInUse());
    auto* second = reinterpret_cast<DatabaseSelect*>(IDKeyMaker(kMakeKeyRequest, &b, 0, 0));
    ASSERT_NE(first, second);
    EXPECT_EQ(static_cast<CNeoLongSelect*>(first)->fValue, 3);
    EXPECT_EQ(static_cast<CNeoLongSelect*>(second)->fValue, 4);
    // Deleting the allocated key must leave the shared one marked as in use, because the first key
    // still occupies it. Only deleting the first key frees it for the next request.
    delete second;
    EXPECT_TRUE(CNeoIDKey::SharedKeyInUse());
    delete first;
    EXPECT_FALSE(CNeoIDKey::SharedKeyInUse());
}

// --- Through a database -------------------------------------------------------

class KeyIndexStoreTest : public keytest::ItemStoreFixture {};

TEST_F(KeyIndexStoreTest, ObjectsAreFoundByIDAfterCommitAndReopen) {
    OpenStore(false);
    std::vector<std::pair<int32_t, int32_t>> added;
    // Forty objects are more than the 32 entries of one leaf, so the lookups also cover an ID
    // index that has split.
    for (int32_t n = 0; n < 40; ++n) {
        ItemA* item = Add<ItemA>(n * 3);
        added.emplace_back(item->fID, n * 3);
    }
    fStore->Commit(false);
    fStore->Close(false);
    // A new store object on the same path starts with no objects in memory, so what it finds must
    // come from the committed file.
    fStore = NewStore("C:\\items.db");
    ASSERT_EQ(fStore->Open(kGenericRead | kGenericWrite, false), 0);
    for (const auto& [id, value] : added) {
        SCOPED_TRACE(id);
        CNeoPersist* found = FindObjectById(kA, id, fStore.get());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(keytest::ValueOf(found), value);
        // FindObjectById hands out a reference that the caller must drop. An unknown ID gives null
        // and not a failure, as the last check shows.
        found->ReleaseRef();
    }
    EXPECT_EQ(FindObjectById(kA, 9999, fStore.get()), nullptr);
}

TEST_F(KeyIndexStoreTest, ALongIndexFindsObjectsByValue) {
    OpenStore(true);
    // The values cycle through 0 to 4, so 3 occurs at n = 3, 8, 13 and so on up to 38, which makes
    // eight objects.
    for (int32_t n = 0; n < 40; ++n) Add<ItemA>(n % 5);
    fStore->Commit(false);
    CNeoLongSelect three(kValueTag, 3);
    // The list drops its references when the test body ends, before TearDown closes the store.
    keytest::CollectedObjects found;
    fStore->FindObject(kA, &three, false, nullptr, &found, -1);
    ASSERT_EQ(found.fObjects.size(), 8u);
    for (CNeoPersist* object : found.fObjects) EXPECT_EQ(keytest::ValueOf(object), 3);
}

}  // namespace
