/*
 * Tests an index of classes from two sides. The first half builds a single CNeoClass node in a
 * TestObjectStore and checks the bytes it writes, how records of older formats and damaged ones
 * are read, and how its slots hold, swap and let go of the roots of index trees. The second half
 * opens databases through ObjectsFixture, fills a small family of widget classes and checks
 * lookups, walks, counts, index updates and removals, often once in memory and once after Reopen.
 * The static CNeoClass functions take no store argument, so a CurrentDatabaseScope must name the
 * database before they are called.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/NodeTestSupport.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/RoundTripSupport.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

// In these tests this tag is the key of a class's first slot, the index by object ID, and it is
// also the attribute under which an entry answers its class ID.
constexpr uint32_t kIDTag = NeoCode("ID  ");
constexpr uint32_t kNameTag = NeoCode("name");
constexpr int16_t kBadData = static_cast<int16_t>(CNeoFailure::kBadData);
constexpr int16_t kNoFormat = static_cast<int16_t>(CNeoFailure::kNoFormat);

using Bytes = std::vector<uint8_t>;

// Appends each word with its highest byte first, the byte order of the stored records: 0x120
// becomes 00 00 01 20. Negative numbers are cast to uint32_t by the callers, so -7 becomes FF FF
// FF F9.
void Append(Bytes& bytes, std::initializer_list<uint32_t> words) {
    for (uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
}

// The arguments run class, owner, mark, key tag, while a stored slot runs class, mark, owner, key
// tag. Keep the two orders apart when comparing a call with the expected bytes.
CNeoIndexSlot Slot(int32_t indexClass, int32_t owner, uint32_t mark, uint32_t keyTag) {
    CNeoIndexSlot slot;
    slot.fIndexClass = indexClass;
    slot.fOwnerClass = owner;
    slot.fRootMark = mark;
    slot.fKeyTag = keyTag;
    return slot;
}

// A plain stored object standing in for a location object.
class Marker : public CNeoPersist {
public:
    // The ID is set by hand because a marker is never added to a database here; the tests need
    // just an object with a known ID and a reference count they can watch.
    explicit Marker(int32_t id) { fID = id; }
};

// A class-index node of a test database made current.
class ClassNodeTest : public testing::Test {
protected:
    // The store becomes the current database before any node is made. The class-index class and
    // the leaf classes are registered here so that nodes of these classes can be made from their
    // class IDs.
    ClassNodeTest() : fScope(&fStore) {
        RegisterClassIndexClass();
        nodetest::RegisterLeaves();
    }
    // Runs before the members are destroyed, so the node is let go while its store still exists
    // and is still the current database.
    ~ClassNodeTest() override {
        if (fNode != nullptr) fNode->ReleaseRef();
    }

    // A node holding the given entries, given file space.
    CNeoClass* MakeNode(const std::vector<CNeoClassEntry>& entries) {
        // The fixture owns the node's reference through fNode and releases it in its destructor. A
        // test calls this once: a second call would replace fNode without releasing the first
        // node.
        fNode = CNeoClass::New(0);
        // Entries go in at the places they have in the list, so a caller gives them in rising
        // class ID, the order the class index is walked in.
        for (size_t i = 0; i < entries.size(); ++i) {
            fNode->InsertAt(static_cast<int16_t>(i), &entries[i], 1);
        }
        return fNode;
    }

    // Puts record at the first byte after the header; answers its position.
    uint32_t PutRecord(const Bytes& record) {
        // The bytes are laid down raw, with no node involved, so a test can store records that
        // Write would not produce. The flush comes before the mark is handed out, so the record is
        // in the file when a test reads from there.
        CNeoContainerStream* stream = fStore.GetStream();
        stream->SetMark(TestObjectStore::kHeaderLength);
        stream->WriteBytes(record.data(), static_cast<uint32_t>(record.size()), kNeoNullTag);
        stream->Flush(false);
        return TestObjectStore::kHeaderLength;
    }

    // The order of these members matters: fScope is built from the address of fStore, so the store
    // is constructed first and destroyed after the scope.
    TestObjectStore fStore;
    CurrentDatabaseScope fScope;
    CNeoClass* fNode = nullptr;
};

// An entry with a different value in nearly every field, so that swapped fields show. Its second
// slot has a negative index class and owner 40 where the entry is class 50, which makes it an
// inherited index and tests that the sign and the owner survive storing.
CNeoClassEntry SampleEntry() {
    CNeoClassEntry entry;
    entry.fClassId = 50;
    entry.fObjectCount = 3;
    entry.fObjectsLocation.fID = 7;
    entry.fSubclassCount = 1;
    entry.fSubclassRootMark = 0x120;
    entry.fIndexCount = 2;
    entry.fSlots[0] = Slot(7, 50, 0x200, kIDTag);
    entry.fSlots[1] = Slot(-7, 40, 0, kNameTag);
    return entry;
}

// --- The stored record -------------------------------------------------------

TEST_F(ClassNodeTest, WritesEntriesInFormat501) {
    CNeoClassEntry second;
    second.fClassId = 60;
    second.fTemporary = 1;
    second.fIndexCount = 1;
    second.fSlots[0] = Slot(7, 60, 0, kIDTag);
    second.fReservedMark = 0x10;
    MakeNode({SampleEntry(), second});

    fStore.WriteObject(fNode);

    Bytes expected = {0xC0, 0x00};  // leaf and root bits, bit-reversed
    Append(expected, {1});          // version
    expected.insert(expected.end(), {0x00, 0x02});
    expected.push_back(0x00);
    // The ID of the objects' location, then the ID of the container, which the sample leaves at 0.
    Append(expected, {7, 0});
    expected.insert(expected.end(), {0x01, 0x02});
    Append(expected, {50, 3, 0x120, 0});
    // A slot's root mark comes before its owner: 0x200 before 50 in the first, 0 before 40 in the
    // second.
    Append(expected, {7, 0x200, 50, kIDTag, static_cast<uint32_t>(-7), 0, 40, kNameTag});
    // A temporary flag of 1 is stored as a byte with all bits set, not as 1.
    expected.push_back(0xFF);
    Append(expected, {0, 0});
    expected.insert(expected.end(), {0x00, 0x01});
    Append(expected, {60, 0, 0, 0x10});
    Append(expected, {7, 0, 60, kIDTag});
    EXPECT_EQ(fStore.FileBytes(fNode->fMark, static_cast<uint32_t>(expected.size())), expected);
}

TEST_F(ClassNodeTest, ReadsBackWhatItWroteWithEmptyCaches) {
    MakeNode({SampleEntry()});
    fStore.WriteObject(fNode);

    CNeoIndexNode* read = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { read = CNeoIndexNode::FetchNode(3, fNode->fMark, nullptr, 3); }), 0);
    // FetchNode answers a node with a reference for the caller; adopting it releases the node at
    // the end of the test without counting it twice.
    ObjectRef<CNeoPersist> hold(read, kAdoptRef);
    auto* node = dynamic_cast<CNeoClass*>(read);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Count(), 1);
    const CNeoClassEntry& entry = node->Entry(0);
    EXPECT_EQ(entry.fClassId, 50);
    EXPECT_EQ(entry.fObjectCount, 3u);
    EXPECT_EQ(entry.fObjectsLocation.fID, 7);
    // Reading restores the location's ID but loads no object, and the holder is the new node, not
    // the one that was written.
    EXPECT_TRUE(entry.fObjectsLocation.fObject.IsNull());
    EXPECT_EQ(entry.fObjectsLocation.fHolder, node);
    EXPECT_EQ(entry.fSubclassRootMark, 0x120u);
    EXPECT_EQ(entry.fSubclassRoot, nullptr);
    ASSERT_EQ(entry.fIndexCount, 2);
    EXPECT_EQ(entry.fSlots[1].fIndexClass, -7);
    EXPECT_EQ(entry.fSlots[1].fOwnerClass, 40);
    EXPECT_EQ(entry.fSlots[1].fKeyTag, kNameTag);
    // Goes through the unused slots too. A freshly read slot has no loaded root, a use count of -1
    // for not yet counted, and is not stale.
    for (const CNeoIndexSlot& slot : entry.fSlots) {
        EXPECT_EQ(slot.fRoot, nullptr);
        EXPECT_EQ(slot.fUseCount, -1);
        EXPECT_EQ(slot.fStale, 0);
    }
    EXPECT_EQ(node->Database(), &fStore);
}

// An older record of one entry: class 50 with two slots, the second
// inherited from class 40 where the format can say so.
struct OldFormatCase {
    // fEntry holds the bytes of the one entry without the node's header. fSecondOwner and
    // fSecondKey are what the second slot must read as: the stored values where the format has
    // them, otherwise the entry's own class 50 and the null tag.
    const char* fName;
    uint32_t fVersion;
    uint16_t fSlotsPerEntry;
    Bytes fEntry;
    int32_t fSecondOwner;
    uint32_t fSecondKey;
};

// Three single bytes (flag, subclass count, index count) and no location IDs, then four words and
// two slots of four words: 3 + 16 + 32 = 51 bytes.
Bytes Entry400() {
    Bytes bytes = {0x00, 0x01, 0x02};
    Append(bytes, {50, 3, 0x120, 0});
    Append(bytes, {7, 0x200, 50, kIDTag, static_cast<uint32_t>(-7), 0x300, 40, kNameTag});
    return bytes;
}
// Like the entry of 0x400, but a slot ends after its owner: three words and no key tag, so the
// second key must read as the null tag.
Bytes Entry301() {
    Bytes bytes = {0x00, 0x01, 0x02};
    Append(bytes, {50, 3, 0x120, 0});
    Append(bytes, {7, 0x200, 50, static_cast<uint32_t>(-7), 0x300, 40});
    return bytes;
}
// A slot here is just its index class and root mark. The owner 40 cannot be told from the record,
// so the reader has to put in the entry's own class.
Bytes Entry300() {
    Bytes bytes = {0x00, 0x01, 0x02};
    Append(bytes, {50, 3, 0x120, 0});
    Append(bytes, {7, 0x200, static_cast<uint32_t>(-7), 0x300});
    return bytes;
}
Bytes Entry200() {
    // The zero byte after the counts, a reserved mark that is dropped, and
    // all four slots of the format whatever the index count.
    Bytes bytes = {0x00, 0x01, 0x02, 0x00};
    // The last word, 0x77, is the reserved mark; the test expects it to read as 0.
    Append(bytes, {50, 3, 0x120, 0x77});
    Append(bytes, {7, 0x200, 0, static_cast<uint32_t>(-7), 0x300, 0});
    // Filler for the two slots beyond the index count of 2. The reader must step over these bytes
    // without taking them in, which the checks of the end position and of the third slot show.
    Append(bytes, {0xAAAAAAAA, 0xAAAAAAAA, 0, 0xBBBBBBBB, 0xBBBBBBBB, 0});
    return bytes;
}

class OldFormatTest : public ClassNodeTest, public testing::WithParamInterface<OldFormatCase> {};

TEST_P(OldFormatTest, ReadsDefaultsForFieldsTheFormatLacks) {
    const OldFormatCase& param = GetParam();
    // The third argument is false here, and the record has its entry count straight after the two
    // flag bytes, with no version word between them.
    CNeoFormat format(0, param.fVersion, false, false, false, false, 16, param.fSlotsPerEntry, 4, 4, 4);
    Bytes record = {0xC0, 0x00, 0x00, 0x01};
    record.insert(record.end(), param.fEntry.begin(), param.fEntry.end());
    const uint32_t mark = PutRecord(record);
    fStore.GetStream()->SetReadFormat(&format);

    CNeoIndexNode* read = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { read = CNeoIndexNode::FetchNode(3, mark, nullptr, 3); }), 0);
    ObjectRef<CNeoPersist> hold(read, kAdoptRef);
    // The read must end just behind the record. For 0x200 that is 4 + 68 = 72 bytes on, which
    // holds only if the filler slots were consumed as well; a wrong field width would also show
    // here before any value is compared.
    EXPECT_EQ(fStore.GetStream()->GetMark(), mark + record.size());
    auto* node = dynamic_cast<CNeoClass*>(read);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Count(), 1);
    const CNeoClassEntry& entry = node->Entry(0);
    EXPECT_EQ(entry.fClassId, 50);
    EXPECT_EQ(entry.fObjectCount, 3u);
    // These formats store neither location, so both IDs fall back to 0.
    EXPECT_EQ(entry.fObjectsLocation.fID, 0);
    EXPECT_EQ(entry.fContainer.fID, 0);
    EXPECT_EQ(entry.fSubclassRootMark, 0x120u);
    EXPECT_EQ(entry.fReservedMark, 0u);
    ASSERT_EQ(entry.fIndexCount, 2);
    EXPECT_EQ(entry.fSlots[0].fIndexClass, 7);
    EXPECT_EQ(entry.fSlots[0].fRootMark, 0x200u);
    EXPECT_EQ(entry.fSlots[0].fOwnerClass, 50);
    EXPECT_EQ(entry.fSlots[1].fIndexClass, -7);
    EXPECT_EQ(entry.fSlots[1].fRootMark, 0x300u);
    EXPECT_EQ(entry.fSlots[1].fOwnerClass, param.fSecondOwner);
    EXPECT_EQ(entry.fSlots[1].fKeyTag, param.fSecondKey);
    // The first unused slot stays empty, even where the record has filler bytes in its place.
    EXPECT_EQ(entry.fSlots[2].fIndexClass, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OldFormatTest,
    testing::Values(OldFormatCase{"F400", 0x400, 6, Entry400(), 40, kNameTag},
                    OldFormatCase{"F301", 0x301, 4, Entry301(), 40, kNeoNullTag},
                    OldFormatCase{"F300", 0x300, 4, Entry300(), 50, kNeoNullTag},
                    OldFormatCase{"F200", 0x200, 4, Entry200(), 50, kNeoNullTag}),
    [](const testing::TestParamInfo<OldFormatCase>& info) { return std::string(info.param.fName); });

// fLength is the space reserved for a full node in the format, whatever the node holds: the test
// asks an empty one.
struct LengthCase {
    const char* fName;
    uint32_t fVersion;
    uint16_t fSlotsPerEntry;
    int32_t fLength;
};

class StoredLengthTest : public testing::TestWithParam<LengthCase> {};

// A full node of 16 entries of the format's slots fits in every format.
TEST_P(StoredLengthTest, ReservesAFullNode) {
    const LengthCase& param = GetParam();
    CNeoFormat format(0, param.fVersion, true, false, false, false, 16, param.fSlotsPerEntry, 4, 4, 4);
    CNeoClass node;
    EXPECT_EQ(node.StoredLength(&format), param.fLength);
}

// A full node is 8 header bytes and 16 entries. In 0x501 an entry has 27 fixed bytes and six slots
// of 16: 8 + 16 * 123 = 1976. 0x500 and 0x400 lack the two location IDs: 8 + 16 * 115 = 1848.
// 0x301 has four slots of 12: 8 + 16 * 67 = 1080. 0x300 has four of 8: 8 + 16 * 51 = 824. 0x200
// has one more fixed byte and four slots of 12: 8 + 16 * 68 = 1096.
INSTANTIATE_TEST_SUITE_P(Formats, StoredLengthTest,
                         testing::Values(LengthCase{"F501", 0x501, 6, 1976}, LengthCase{"F500", 0x500, 6, 1848},
                                         LengthCase{"F400", 0x400, 6, 1848}, LengthCase{"F301", 0x301, 4, 1080},
                                         LengthCase{"F300", 0x300, 4, 824}, LengthCase{"F200", 0x200, 4, 1096}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.fName); });

// Sixteen entries with six slots each are the largest node there is. Its record must fill the
// reserved length exactly, so a field added to Write but not to StoredLength fails here instead of
// running into whatever lies behind the node in the file.
TEST_F(ClassNodeTest, FullNodeRecordStaysInsideItsReservedSpace) {
    std::vector<CNeoClassEntry> entries(16);
    for (int i = 0; i < 16; ++i) {
        entries[i].fClassId = 10 + i;
        entries[i].fIndexCount = 6;
        for (int k = 0; k < 6; ++k) entries[i].fSlots[k] = Slot(7, 10 + i, 0, kIDTag);
    }
    MakeNode(entries);
    CNeoContainerStream* stream = fStore.GetStream();
    stream->SetMark(fNode->fMark);
    // Written straight to the stream, so that the stream's mark afterwards tells how many bytes
    // Write produced.
    fNode->Write(stream, CNeoPersist::kObjectTag);
    EXPECT_EQ(stream->GetMark() - fNode->fMark, static_cast<uint32_t>(fNode->StoredLength(&fStore.fFormat)));
}

struct CorruptCase {
    const char* fName;
    uint32_t fVersion;
    Bytes fRecord;
};

// Builds a header with the given count and one entry for class 50 whose index count may be too
// high. No slots follow, whatever the counts say. The 0x200 layout has no location IDs and one
// more zero byte after the counts.
Bytes Corrupt(uint16_t count, uint8_t indexCount, bool f200) {
    Bytes bytes = {0xC0, 0x00, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    bytes.push_back(0x00);
    if (!f200) Append(bytes, {0, 0});
    bytes.push_back(0x00);
    bytes.push_back(indexCount);
    if (f200) bytes.push_back(0x00);
    Append(bytes, {50, 0, 0, 0});
    return bytes;
}

class CorruptRecordTest : public ClassNodeTest, public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptRecordTest, FailsWithBadDataAndLeavesTheNodeEmpty) {
    const CorruptCase& param = GetParam();
    // The slot limit goes with the format, four in 0x200 and six otherwise, so five indexes are
    // too many in the first although the second could hold them.
    CNeoFormat format(0, param.fVersion, false, false, false, false, 16, param.fVersion == 0x200 ? 4 : 6, 4, 4, 4);
    const uint32_t mark = PutRecord(param.fRecord);
    fStore.GetStream()->SetReadFormat(&format);

    // The node is read directly and not through FetchNode, so that it is still there to be looked
    // at after the failure.
    CNeoClass node;
    node.fMark = mark;
    CNeoContainerStream* stream = fStore.GetStream();
    stream->SetMark(mark);
    EXPECT_NE(CNeoFailure::Try([&] { node.Read(stream, CNeoPersist::kObjectTag); }), 0);
    EXPECT_EQ(CNeoFailure::LastCode(), kBadData);
    // A failed read must not leave a count or a half-read entry behind, or later code would walk
    // entries that were never filled.
    EXPECT_EQ(node.Count(), 0);
    EXPECT_EQ(node.Entry(0).fClassId, 0);
}

// Each case is one past a limit: 17 entries where 16 fit, 7 indexes where 6 fit, and 5 indexes
// where 0x200 has 4.
INSTANTIATE_TEST_SUITE_P(Records, CorruptRecordTest,
                         testing::Values(CorruptCase{"SeventeenEntries", 0x501, Corrupt(17, 1, false)},
                                         CorruptCase{"SevenIndexes", 0x501, Corrupt(1, 7, false)},
                                         CorruptCase{"FiveIndexesIn200", 0x200, Corrupt(1, 5, true)}),
                         [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.fName); });

// The first write stores location ID 7. A loaded object with ID 9 is then put in its place, and
// the second write must store the object's ID, not the one kept from before.
TEST_F(ClassNodeTest, WriteTakesTheCurrentIDOfALoadedLocation) {
    MakeNode({SampleEntry()});
    fStore.WriteObject(fNode);
    fNode->SetDirty(CNeoPersist::kClean);

    ObjectRef<CNeoPersist> location(new Marker(9), kAdoptRef);
    fNode->Entry(0).fObjectsLocation.Set(location.Get());
    fStore.WriteObject(fNode);

    EXPECT_EQ(fNode->Entry(0).fObjectsLocation.fID, 9);
    // The node was set clean beforehand, so this state comes from the ID having changed.
    EXPECT_EQ(fNode->Dirty(), CNeoPersist::kChanged);
    // The location ID of the first entry lies 9 bytes in: 8 of header and 1 for the temporary
    // flag.
    EXPECT_EQ(fStore.FileBytes(fNode->fMark + 9, 4), (Bytes{0, 0, 0, 9}));
}

TEST_F(ClassNodeTest, AnswersTheClassIdAsItsIDAttribute) {
    MakeNode({SampleEntry()});
    int32_t id = 0;
    EXPECT_TRUE(fNode->GetEntryAttribute(0, kIDTag, kValueLong, &id));
    EXPECT_EQ(id, 50);
    double asDouble = 0;
    // The same attribute asked for as a double is converted, so a caller may compare class IDs in
    // either type.
    EXPECT_TRUE(fNode->GetEntryAttribute(0, kIDTag, NeoCode("doub"), &asDouble));
    EXPECT_EQ(asDouble, 50.0);
}

// --- Index roots held by the node -------------------------------------------

CNeoClassEntry LeafEntry(int32_t classId) {
    CNeoClassEntry entry;
    entry.fClassId = classId;
    entry.fIndexCount = 2;
    // Both slots start with mark 0, which means that no tree is stored yet. The first belongs to
    // the class itself and the second to class 40, so it counts as inherited.
    entry.fSlots[0] = Slot(nodetest::Leaf8::kClassId, classId, 0, kIDTag);
    entry.fSlots[1] = Slot(nodetest::Leaf8::kClassId, 40, 0, kNameTag);
    return entry;
}

// With false, a slot without a tree answers null and nothing is made. With true, a root is made,
// given file space and entered in the slot, which changes the node because the mark is part of its
// record.
TEST_F(ClassNodeTest, GetIndexRootMakesAStoredRootHeldByTheNode) {
    MakeNode({LeafEntry(50)});
    fNode->SetDirty(CNeoPersist::kClean);
    EXPECT_EQ(fNode->GetIndexRoot(0, 0, false), nullptr);

    CNeoIndexNode* root = fNode->GetIndexRoot(0, 0, true);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ClassId(), nodetest::Leaf8::kClassId);
    EXPECT_EQ(root->fParent, fNode);
    EXPECT_EQ(root->fID, nodetest::Leaf8::kClassId);
    EXPECT_NE(root->fMark, 0u);
    // The one reference is the slot's. Callers get the root without a reference of their own and
    // must not release it unless they mean to unload it.
    EXPECT_EQ(root->fRefCnt, 1);
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRootMark, root->fMark);
    EXPECT_EQ(fNode->Dirty(), CNeoPersist::kChanged);
    // Asking again answers the loaded root and makes no second one.
    EXPECT_EQ(fNode->GetIndexRoot(0, 0, true), root);
}

TEST_F(ClassNodeTest, AnEmptyNewRootGivesUpItsSpaceAndTheSlot) {
    MakeNode({LeafEntry(50)});
    CNeoIndexNode* root = fNode->GetIndexRoot(0, 0, true);
    const uint32_t mark = root->fMark;
    // An empty leaf with its own file space, dressed as a root of this node: parent and ID are set
    // as GetIndexRoot would leave them.
    auto* replacement = new nodetest::Leaf8();
    replacement->fParent = fNode;
    replacement->fID = nodetest::Leaf8::kClassId;
    replacement->AddToFile();
    const uint32_t replacementMark = replacement->fMark;
    // The tree's own root is gone by the time an empty one is handed over.
    fNode->Entry(0).fSlots[0].fRoot = nullptr;
    // The parent is cleared before the release because a root that goes away clears its slot in
    // its parent; here both sides are already unlinked by hand.
    root->fParent = nullptr;
    root->ReleaseRef();

    fNode->SetIndexRoot(0, 0, replacement, false);

    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRoot, nullptr);
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRootMark, 0u);
    // The two marks differ, so the last freed mark below can only be the replacement's own space.
    EXPECT_NE(mark, replacementMark);
    ASSERT_FALSE(fStore.fFrees.empty());
    EXPECT_EQ(fStore.fFrees.back().fMark, replacementMark);
}

TEST_F(ClassNodeTest, IndexTreeGrowsAndShrinksUnderTheNode) {
    MakeNode({LeafEntry(50)});
    // Nodes made while the tree grows depend on this global; SavedValue puts the former value back
    // at the end of the test.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, nodetest::Leaf8::kClassId);
    // Search finds the leaf and the place for the key; if it answers no leaf, the root itself
    // takes the key. InsertAt answers a node only when the tree has a new root, and that one has
    // to be handed to the slot or the slot would go on naming the old one.
    auto insert = [&](int32_t key) {
        CNeoIndexNode* root = fNode->GetIndexRoot(0, 0, true);
        CNeoLongSelect select(nodetest::kKeyTag, key);
        int16_t index = 0;
        int32_t outcome = 0;
        int32_t result = 0;
        CNeoIndexNode* leaf = root->Search(&select, index, outcome, result);
        if (leaf == nullptr) leaf = root;
        if (CNeoIndexNode* answer = leaf->InsertAt(index, &key, 0)) fNode->SetIndexRoot(0, 0, answer, false);
    };
    // The tree must exist already, so the root is asked for with false. A failed assertion leaves
    // just this lambda, not the test. A node answered by RemoveEntry is the tree's new root,
    // possibly an empty one.
    auto remove = [&](int32_t key) {
        CNeoIndexNode* root = fNode->GetIndexRoot(0, 0, false);
        ASSERT_NE(root, nullptr);
        CNeoLongSelect select(nodetest::kKeyTag, key);
        int16_t index = 0;
        CNeoIndexNode* leaf = root->FindExact(&select, index);
        ASSERT_NE(leaf, nullptr);
        if (CNeoIndexNode* answer = leaf->RemoveEntry(index)) fNode->SetIndexRoot(0, 0, answer, false);
    };

    // Twenty keys are more than one leaf takes, so the root becomes an inner node and the slot's
    // pointer and mark have to follow it.
    for (int32_t key = 1; key <= 20; ++key) insert(key);
    CNeoIndexNode* root = fNode->Entry(0).fSlots[0].fRoot;
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->Leaf());
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRootMark, root->fMark);
    nodetest::Shape shape = nodetest::CheckTree(root, fNode, nodetest::Leaf8::kClassId);
    EXPECT_EQ(shape.fKeys.size(), 20u);

    // With key 20 alone left, the tree has shrunk back to a single leaf, and the slot must name
    // that leaf.
    for (int32_t key = 1; key <= 19; ++key) remove(key);
    root = fNode->Entry(0).fSlots[0].fRoot;
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Leaf());
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRootMark, root->fMark);
    nodetest::CheckTree(root, fNode, nodetest::Leaf8::kClassId);

    // Removing the last key hands an empty root to SetIndexRoot, which clears both pointer and
    // mark instead of keeping an empty tree.
    remove(20);
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRoot, nullptr);
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRootMark, 0u);
}

// The slot holds the sole reference, so this release destroys the root. The parent's slot forgets
// the pointer and its use count goes back to -1, but the mark stays, so that the tree can be
// loaded again from the file.
TEST_F(ClassNodeTest, ReleasingALoadedRootClearsItsSlotAndUseCount) {
    MakeNode({LeafEntry(50)});
    CNeoIndexNode* root = fNode->GetIndexRoot(0, 1, true);
    const uint32_t mark = root->fMark;
    fNode->Entry(0).fSlots[1].fUseCount = 3;

    root->ReleaseRef();

    EXPECT_EQ(fNode->Entry(0).fSlots[1].fRoot, nullptr);
    EXPECT_EQ(fNode->Entry(0).fSlots[1].fUseCount, -1);
    EXPECT_EQ(fNode->Entry(0).fSlots[1].fRootMark, mark);
}

TEST_F(ClassNodeTest, ReplaceChildMovesEverySlotOfTheOldRoot) {
    MakeNode({LeafEntry(50), LeafEntry(60)});
    CNeoIndexNode* old = fNode->GetIndexRoot(1, 0, true);
    auto* replacement = new nodetest::Leaf8();
    // The replacement needs file space first, because ReplaceChild copies its mark into the slot.
    replacement->AddToFile();
    replacement->fParent = fNode;
    fNode->SetDirty(CNeoPersist::kClean);

    EXPECT_TRUE(fNode->ReplaceChild(old, replacement));
    // Done after the exchange: the old root going away must not clear the slot, which by now names
    // the replacement.
    old->ReleaseRef();

    EXPECT_EQ(fNode->Entry(1).fSlots[0].fRoot, replacement);
    EXPECT_EQ(fNode->Entry(1).fSlots[0].fRootMark, replacement->fMark);
    EXPECT_EQ(fNode->Dirty(), CNeoPersist::kChanged);
    // The unloaded slots are not old's.
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRoot, nullptr);
    EXPECT_EQ(fNode->Entry(1).fSlots[1].fRoot, nullptr);
}

// Slots whose trees are not loaded hold a null root. A search for a null child would match them
// and put the replacement in each, so null has to be turned away first.
TEST_F(ClassNodeTest, ReplaceChildOfNothingTouchesNoUnloadedSlot) {
    MakeNode({LeafEntry(50)});
    auto* replacement = new nodetest::Leaf8();
    ObjectRef<CNeoPersist> hold(replacement, kAdoptRef);

    EXPECT_FALSE(fNode->ReplaceChild(nullptr, replacement));
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRoot, nullptr);
    EXPECT_EQ(fNode->Entry(0).fSubclassRoot, nullptr);
}

TEST_F(ClassNodeTest, ResizeToAFormatWithoutOwnersRefusesInheritedIndexes) {
    MakeNode({LeafEntry(50)});
    // Format 0x300 has no place for a slot's owner. The second slot belongs to class 40 and would
    // read back as owned by class 50, so Resize fails instead of losing that.
    CNeoFormat old(0, 0x300, true, false, false, false, 16, 4, 4, 4, 4);
    EXPECT_NE(CNeoFailure::Try([&] { fNode->Resize(&fStore.fFormat, &old); }), 0);
    EXPECT_EQ(CNeoFailure::LastCode(), kNoFormat);
    // Pins the number behind the named constant, which callers may see as a plain code.
    EXPECT_EQ(CNeoFailure::LastCode(), -84);
}

TEST_F(ClassNodeTest, ResizeGivesMovedTreesTheirNewMarks) {
    CNeoClassEntry entry = LeafEntry(50);
    entry.fIndexCount = 1;
    MakeNode({entry});
    // Gives the entry a subclass tree with one leaf, the child whose record has to move.
    fNode->AddSubclass(0, 61);
    const uint32_t before = fNode->Entry(0).fSubclassRootMark;
    ASSERT_NE(before, 0u);
    fNode->SetDirty(CNeoPersist::kClean);
    // Wider IDs take the subclass leaf's record into another size.
    CNeoFormat wide(0, 0x501, true, false, false, false, 16, 6, 4, 8, 4);
    uint32_t answer = 0;
    ASSERT_EQ(CNeoFailure::Try([&] { answer = fNode->Resize(&fStore.fFormat, &wide); }), 0);
    EXPECT_NE(answer, 0u);
    CNeoIndexNode* subclasses = fNode->Entry(0).fSubclassRoot;
    ASSERT_NE(subclasses, nullptr);
    // The child got new space for its larger record. The node stores the child's mark, so it has
    // to take over the new one and become changed, or the file would still point at the old place.
    EXPECT_NE(fNode->Entry(0).fSubclassRootMark, before);
    EXPECT_EQ(fNode->Entry(0).fSubclassRootMark, subclasses->fMark);
    EXPECT_EQ(fNode->Dirty(), CNeoPersist::kChanged);
}

TEST_F(ClassNodeTest, PurgeReleasesCleanRootsButKeepsANodeHeldElsewhere) {
    MakeNode({LeafEntry(50)});
    CNeoIndexNode* root = fNode->GetIndexRoot(0, 0, true);
    // The root was changed when it was made; it is set clean so that the purge may let it go
    // without losing anything unwritten.
    root->SetDirty(CNeoPersist::kClean);
    fNode->fPurgePosition = 0;
    // A second reference stands for a holder elsewhere. Purge then answers false: the node itself
    // stays, though its root is let go.
    fNode->AddRef();
    SavedValue<int16_t> pass(&PersistentPurgePass, 1);
    // Large enough that the purge does not stop early for having freed its amount.
    int32_t amount = 1 << 30;

    EXPECT_FALSE(fNode->Purge(amount));
    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRoot, nullptr);
    // The mark survives, so the tree is unloaded and not deleted.
    EXPECT_NE(fNode->Entry(0).fSlots[0].fRootMark, 0u);
    fNode->ReleaseRef();
}

TEST_F(ClassNodeTest, RevertDropsTheCachesAndKeepsTheLocationIDs) {
    MakeNode({LeafEntry(50)});
    fStore.WriteObject(fNode);
    CNeoIndexNode* root = fNode->GetIndexRoot(0, 0, true);
    // Counts a reference of its own, unlike the adopting form below. The root has two, and one
    // must be left once the node drops its cache.
    ObjectRef<CNeoPersist> holdRoot(root);
    ObjectRef<CNeoPersist> location(new Marker(12), kAdoptRef);
    fNode->Entry(0).fContainer.Set(location.Get());

    fNode->Revert();

    EXPECT_EQ(fNode->Entry(0).fSlots[0].fRoot, nullptr);
    // The root outlives the node's link to it here, so its parent must be cleared; otherwise its
    // later release would reach back into a slot that is no longer its own.
    EXPECT_EQ(root->fParent, nullptr);
    EXPECT_EQ(root->fRefCnt, 1);
    EXPECT_TRUE(fNode->Entry(0).fContainer.fObject.IsNull());
    // The object is let go but its ID stays, so the location can be found again.
    EXPECT_EQ(fNode->Entry(0).fContainer.fID, 12);
    EXPECT_EQ(location->fRefCnt, 1);
}

// Entries hold counted references and are shifted when a neighbour is inserted or removed. The
// test follows the count through both shifts: moving must neither add a reference nor drop one.
TEST_F(ClassNodeTest, MovedEntriesKeepOneCountOnTheirLocation) {
    CNeoClassEntry entry = LeafEntry(60);
    ObjectRef<CNeoPersist> location(new Marker(5), kAdoptRef);
    entry.fContainer.Set(location.Get());
    entry.fContainer.fID = 5;
    MakeNode({entry});
    // The local copy gives up its reference, which leaves two: the test's own and that of the
    // entry in the node.
    entry.fContainer.fObject.Reset();
    EXPECT_EQ(location->fRefCnt, 2);

    // Inserting in front moves the entry up one place.
    CNeoClassEntry first = LeafEntry(50);
    fNode->InsertAt(0, &first, 1);
    EXPECT_EQ(fNode->Entry(1).fContainer.fObject.Get(), location.Get());
    EXPECT_EQ(fNode->Entry(1).fContainer.fHolder, fNode);
    EXPECT_EQ(location->fRefCnt, 2);

    fNode->RemoveAt(0);
    EXPECT_EQ(fNode->Entry(0).fContainer.fObject.Get(), location.Get());
    EXPECT_EQ(location->fRefCnt, 2);
}

}  // namespace

// --- The class index of a database ------------------------------------------

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "C:\\Data\\Classes.db";
constexpr const char* kOtherPath = "U:\\Saves\\Other.db";
// The stored class of the tests, one C++ class for many class ids: one 32-bit
// weight after the persistent record, answered as an attribute.
using Widget = roundtrip::Item;
constexpr uint32_t kWeightTag = roundtrip::kValueTag;
constexpr int32_t kFirstWidget = 72;

// One factory function for each class ID, since a factory is a plain function pointer that has to
// know by itself which class to make.
template <int32_t... Ids>
constexpr CNeoFactory kWidgetFactories[] = {&roundtrip::MakeItem<Ids>...};

// Factories for classes 72..91.
constexpr const CNeoFactory* Factories() {
    // The list starts at kFirstWidget and is indexed by class ID minus 72. Define may therefore be
    // called just with IDs from 72 to 91; others would index outside it.
    return kWidgetFactories<72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91>;
}

class ClassIndexStoreTest : public ObjectsFixture {
protected:
    // Registers widget class id under parentId.
    static CNeoMetaClass* Define(int32_t id, int32_t parentId) {
        const std::string name = "W" + std::to_string(id);
        // The new meta class enters itself in the registry, where CNeoMetaClass::FromClassId finds
        // it, so callers need not keep the pointer. A parent is defined before its subclasses.
        return new CNeoMetaClass(id, parentId, name.c_str(), Factories()[id - kFirstWidget], nullptr, kNeoNullTag);
    }

    // The objects of classId alone, in ID order, counted.
    static std::vector<ObjectRef<CNeoPersist>> Objects(CNeoObjectStore* store, int32_t classId) {
        // The visit works on the current database, so the scope must be set first. The vector
        // counts a reference on each object, which keeps them alive when the tests go on to remove
        // them.
        CurrentDatabaseScope scope(store);
        std::vector<ObjectRef<CNeoPersist>> objects;
        CNeoClass::VisitObjects(
            nullptr, classId, 0, false,
            [](CNeoIndexNode* leaf, int16_t i, uintptr_t, void* data) -> CNeoPersist* {
                static_cast<std::vector<ObjectRef<CNeoPersist>>*>(data)->emplace_back(leaf->ObjectAt(i));
                // Null tells the visit to go on; an object answered here would end it.
                return nullptr;
            },
            &objects);
        return objects;
    }

    Widget* AddWidget(CNeoObjectStore* store, int32_t classId, int32_t weight) {
        // The local reference ends on return, so the pointer answered carries none. A caller that
        // needs the widget for longer takes its own, as the foreign-object test does.
        ObjectRef<CNeoPersist> object(new Widget(classId, weight), kAdoptRef);
        store->AddObject(object.Get(), 0, 0);
        return static_cast<Widget*>(object.Get());
    }

    // Commits, closes and destroys the old store before opening the path again, so that nothing
    // loaded is carried over. Pointers to its entries, nodes and objects are invalid afterwards.
    std::unique_ptr<CNeoObjectStore> Reopen(std::unique_ptr<CNeoObjectStore> store, const char* path = kPath) {
        store->Commit(false);
        store->Close(false);
        store.reset();
        std::unique_ptr<CNeoObjectStore> again = NewStore(path);
        EXPECT_EQ(again->Open(kReadWrite, false), 0);
        return again;
    }

    // The entry of classId in store, or null.
    static CNeoClassEntry* EntryOf(CNeoObjectStore* store, int32_t classId) {
        // False means that a missing class is not entered. The answer points into a node, and
        // entries move when classes are entered, so the tests ask again after a change.
        CurrentDatabaseScope scope(store);
        int16_t i = 0;
        CNeoClass* node = CNeoClass::FindClassEntry(classId, i, false);
        return node != nullptr ? &node->Entry(i) : nullptr;
    }

    // The class ids that VisitClasses visits, in order.
    static std::vector<int32_t> Walk(CNeoObjectStore* store, int32_t classId, bool forward, bool deep) {
        // Class ID 0 walks the whole index. With a class ID and deep set, the walk takes that
        // class and its descendants.
        CurrentDatabaseScope scope(store);
        std::vector<int32_t> ids;
        CNeoClass::VisitClasses(
            classId, 0, forward, deep,
            [](CNeoIndexNode* leaf, int16_t i, int32_t, void* data) -> CNeoPersist* {
                static_cast<std::vector<int32_t>*>(data)->push_back(static_cast<CNeoClass*>(leaf)->Entry(i).fClassId);
                // During a visit the global CurrentClassId must name the class being visited,
                // because callbacks may rely on it.
                EXPECT_EQ(CurrentClassId, static_cast<CNeoClass*>(leaf)->Entry(i).fClassId);
                return nullptr;
            },
            &ids);
        return ids;
    }

    // The weights of the objects that the class visit of classId reaches.
    static std::vector<int32_t> Weights(CNeoObjectStore* store, int32_t classId, bool deep) {
        CurrentDatabaseScope scope(store);
        std::vector<int32_t> weights;
        CNeoClass::VisitObjects(
            nullptr, classId, 0, deep,
            [](CNeoIndexNode* leaf, int16_t i, uintptr_t, void* data) -> CNeoPersist* {
                // An object of another type is recorded as -1, so it shows in the compared list
                // instead of being skipped.
                auto* widget = dynamic_cast<Widget*>(leaf->ObjectAt(i));
                static_cast<std::vector<int32_t>*>(data)->push_back(widget != nullptr ? widget->fValue : -1);
                return nullptr;
            },
            &weights);
        return weights;
    }

    // A family: A (72) under class 1, B (73) and C (74) under A, holding
    // 2, 3 and 4 widgets weighing 100 + n, 200 + n and 300 + n.
    std::unique_ptr<CNeoObjectStore> Family() {
        // Class 72 comes first because 73 and 74 name it as parent. No test enters the classes
        // itself: adding a widget enters its class and the ancestors it lacks.
        Define(72, CNeoPersist::kClassId);
        Define(73, 72);
        Define(74, 72);
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
        for (int32_t n = 1; n <= 2; ++n) AddWidget(store.get(), 72, 100 + n);
        for (int32_t n = 1; n <= 3; ++n) AddWidget(store.get(), 73, 200 + n);
        for (int32_t n = 1; n <= 4; ++n) AddWidget(store.get(), 74, 300 + n);
        return store;
    }
};

TEST_F(ClassIndexStoreTest, ADatabaseWithoutAClassIndexHasNoClasses) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    CurrentDatabaseScope scope(store.get());
    // -1 means that the class has no entry at all. A class that is entered but has no objects
    // counts 0.
    EXPECT_EQ(CNeoClass::CountObjects(kFirstWidget, false), -1);
    EXPECT_TRUE(Walk(store.get(), 0, true, false).empty());
    EXPECT_EQ(CNeoClass::VisitObjects(nullptr, kFirstWidget, 0, true,
                                      [](CNeoIndexNode*, int16_t, uintptr_t, void*) -> CNeoPersist* { return nullptr; },
                                      nullptr),
              nullptr);
    EXPECT_EQ(CNeoClass::IndexClassOf(kFirstWidget, 0), 0);
    EXPECT_EQ(store->fClassIndexRootMark, 0u);
}

TEST_F(ClassIndexStoreTest, SeventeenthClassMakesATwoLevelIndexWalkedInClassIdOrder) {
    // Class 1 is entered along with the first class below it, so the index holds 18 entries, more
    // than the 16 of one node.
    std::vector<int32_t> expected = {CNeoPersist::kClassId};
    for (int32_t id = kFirstWidget; id < kFirstWidget + 17; ++id) {
        Define(id, CNeoPersist::kClassId);
        expected.push_back(id);
    }
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    // Entered in falling order, so that every insertion lands in front.
    for (int32_t id = kFirstWidget + 16; id >= kFirstWidget; --id) {
        ASSERT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(id)));
    }

    // The first round checks the tree as built in memory, the second the same tree read back
    // through its stored marks.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "in memory" : "reopened");
        ASSERT_NE(store->ClassIndexRoot(false), nullptr);
        EXPECT_FALSE(store->ClassIndexRoot(false)->Leaf());
        EXPECT_EQ(Walk(store.get(), 0, true, false), expected);
        EXPECT_EQ(Walk(store.get(), 0, false, false), std::vector<int32_t>(expected.rbegin(), expected.rend()));
        for (int32_t id : expected) {
            CNeoClassEntry* entry = EntryOf(store.get(), id);
            ASSERT_NE(entry, nullptr) << id;
            EXPECT_EQ(entry->fClassId, id);
        }
        store = Reopen(std::move(store));
    }
}

// A class looked up again in a one-leaf index is answered from where it was
// found only while its entry is still there: classes entered in front of it
// move it, and another database's index holds it elsewhere, or not at all.
TEST_F(ClassIndexStoreTest, AClassLookedUpAgainIsFoundWhereItIsNow) {
    // Six classes and class 1 make seven entries, which fit in one leaf. Class 77 starts at place
    // 1 behind class 1 and moves up with each class entered in front of it, to place 6 in the end.
    constexpr int32_t kClasses = 6;
    const int32_t last = kFirstWidget + kClasses - 1;
    for (int32_t id = kFirstWidget; id <= last; ++id) Define(id, CNeoPersist::kClassId);
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    std::unique_ptr<CNeoObjectStore> other = OpenDatabase("C:\\Data\\Other.db", 2);
    ASSERT_TRUE(other->EnterClass(CNeoMetaClass::FromClassId(last)));
    // Entered in falling order: each lands in front of those looked up before.
    for (int32_t id = last; id >= kFirstWidget; --id) {
        ASSERT_TRUE(store->EnterClass(CNeoMetaClass::FromClassId(id)));
        for (int32_t known = id; known <= last; ++known) {
            CNeoClassEntry* entry = EntryOf(store.get(), known);
            ASSERT_NE(entry, nullptr) << known;
            EXPECT_EQ(entry->fClassId, known);
            // Lookups alternate between the two databases on purpose: a place remembered from the
            // one must not answer for the other, where class 77 stays at place 1 and the rest are
            // absent.
            CNeoClassEntry* elsewhere = EntryOf(other.get(), known);
            if (known == last) {
                ASSERT_NE(elsewhere, nullptr);
                EXPECT_EQ(elsewhere->fClassId, last);
            } else {
                EXPECT_EQ(elsewhere, nullptr) << known;
            }
        }
    }
    ASSERT_NE(store->ClassIndexRoot(false), nullptr);
    // If the index had grown a second level, the one-leaf case would not have been tested.
    EXPECT_TRUE(store->ClassIndexRoot(false)->Leaf());
    other->Close(false);
}

TEST_F(ClassIndexStoreTest, DeepCountsTakeEveryDescendantOnce) {
    std::unique_ptr<CNeoObjectStore> store = Family();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "in memory" : "reopened");
        CurrentDatabaseScope scope(store.get());
        // 2 of class 72, 3 of class 73 and 4 of class 74 make 9; the shallow count below takes the
        // first 2 alone.
        EXPECT_EQ(CNeoClass::CountObjects(72, true), 9);
        EXPECT_EQ(CNeoClass::CountObjects(72, false), 2);
        EXPECT_EQ(CNeoClass::CountObjects(73, true), 3);
        EXPECT_EQ(CNeoClass::CountObjects(CNeoPersist::kClassId, true), 9);
        EXPECT_EQ(CNeoClass::CountObjects(90, true), -1);
        EXPECT_EQ(Walk(store.get(), CNeoPersist::kClassId, true, true), (std::vector<int32_t>{1, 72, 73, 74}));
        // A class comes before its subclasses, those follow in class ID order, and the objects of
        // one class come in ID order.
        EXPECT_EQ(Weights(store.get(), 72, true),
                  (std::vector<int32_t>{101, 102, 201, 202, 203, 301, 302, 303, 304}));
        EXPECT_EQ(Weights(store.get(), 74, true), (std::vector<int32_t>{301, 302, 303, 304}));
        store = Reopen(std::move(store));
    }
}

TEST_F(ClassIndexStoreTest, RemovingTheObjectsOfAClassGivesBackItsTree) {
    std::unique_ptr<CNeoObjectStore> store = Family();
    std::vector<ObjectRef<CNeoPersist>> held = Objects(store.get(), 73);
    ASSERT_EQ(held.size(), 3u);
    // Makes sure that there is a stored tree to give back; otherwise the zero mark below would
    // prove nothing.
    ASSERT_NE(EntryOf(store.get(), 73)->fSlots[0].fRootMark, 0u);

    for (ObjectRef<CNeoPersist>& object : held) store->RemoveObject(object.Get(), 0);

    CurrentDatabaseScope scope(store.get());
    // 0 and not -1: the entry of the class remains after its last object has gone.
    EXPECT_EQ(CNeoClass::CountObjects(73, false), 0);
    EXPECT_EQ(CNeoClass::CountObjects(72, true), 6);
    EXPECT_EQ(EntryOf(store.get(), 73)->fSlots[0].fRootMark, 0u);
    EXPECT_EQ(EntryOf(store.get(), 73)->fSlots[0].fRoot, nullptr);
    EXPECT_EQ(Weights(store.get(), 72, true), (std::vector<int32_t>{101, 102, 301, 302, 303, 304}));
}

TEST_F(ClassIndexStoreTest, MarkClassSetsTheFlagOnce) {
    std::unique_ptr<CNeoObjectStore> store = Family();
    store->Commit(false);
    CurrentDatabaseScope scope(store.get());
    // Looks the node up afresh each time, since a commit lies between the checks.
    auto node = [&](int16_t& i) { return CNeoClass::FindClassEntry(73, i, false); };
    int16_t i = 0;
    ASSERT_NE(node(i), nullptr);
    ASSERT_EQ(node(i)->Dirty(), CNeoPersist::kClean);

    // Clearing a flag that is not set changes nothing, so the node must stay clean and need no
    // write.
    CNeoClass::MarkClass(73, 0);
    EXPECT_EQ(node(i)->Dirty(), CNeoPersist::kClean);
    CNeoClass::MarkClass(73, 1);
    EXPECT_EQ(node(i)->Entry(i).fTemporary, 1);
    EXPECT_EQ(node(i)->Dirty(), CNeoPersist::kChanged);
    store->Commit(false);
    CNeoClass::MarkClass(73, 1);
    // A zero does not take the flag back: it stays 1, and neither call makes the node changed.
    CNeoClass::MarkClass(73, 0);
    EXPECT_EQ(node(i)->Entry(i).fTemporary, 1);
    EXPECT_EQ(node(i)->Dirty(), CNeoPersist::kClean);
    // Marking a class the database does not know must not enter it.
    CNeoClass::MarkClass(90, 1);
    EXPECT_EQ(EntryOf(store.get(), 90), nullptr);
}

TEST_F(ClassIndexStoreTest, TemporaryClassesLoseTheirObjects) {
    // Reopened, so that the trees and objects are read from the file.
    std::unique_ptr<CNeoObjectStore> store = Reopen(Family());
    store->MarkClass(74, 1);
    // With false, just the classes marked temporary lose their objects: 74 gives up 4 of the 9,
    // and 5 are left.
    store->RemoveTemporaryObjects(false);

    CurrentDatabaseScope scope(store.get());
    EXPECT_EQ(CNeoClass::CountObjects(74, false), 0);
    EXPECT_EQ(EntryOf(store.get(), 74)->fSlots[0].fRootMark, 0u);
    EXPECT_EQ(Weights(store.get(), 72, true), (std::vector<int32_t>{101, 102, 201, 202, 203}));
    store = Reopen(std::move(store));
    CurrentDatabaseScope reopened(store.get());
    EXPECT_EQ(CNeoClass::CountObjects(72, true), 5);
}

TEST_F(ClassIndexStoreTest, RemovingAllTemporariesTakesFlaggedObjectsOfOtherClasses) {
    std::unique_ptr<CNeoObjectStore> store = Family();
    {
        // The block ends before the removal, so these references are gone by then.
        std::vector<ObjectRef<CNeoPersist>> objects = Objects(store.get(), 73);
        ASSERT_EQ(objects.size(), 3u);
        // The first two, one after the other.
        objects[0]->SetTemporary(true);
        // Neighbours matter: once the first is removed, the second moves into its place, and a
        // walk that simply stepped on would pass it by.
        objects[1]->SetTemporary(true);
    }
    store->RemoveTemporaryObjects(true);

    CurrentDatabaseScope scope(store.get());
    EXPECT_EQ(CNeoClass::CountObjects(73, false), 1);
    EXPECT_EQ(Weights(store.get(), 73, false), (std::vector<int32_t>{203}));
    EXPECT_EQ(CNeoClass::CountObjects(72, true), 7);
}

TEST_F(ClassIndexStoreTest, UpdateIndexesBuildsAndDropsDeclaredIndexes) {
    std::unique_ptr<CNeoObjectStore> store = Family();
    CurrentDatabaseScope scope(store.get());
    // The stored slots match the declared indexes, so there is nothing to do and the answer is
    // false.
    EXPECT_FALSE(CNeoClass::UpdateIndexes(73, false));

    CNeoMetaClass::FromClassId(73)->AddIndex(CNeoLongIndex::kClassId, kWeightTag, 73, false);
    // Building the new slot enters the objects that already exist, so its tree has the three
    // widgets' weights at once.
    EXPECT_TRUE(CNeoClass::UpdateIndexes(73, false));
    CNeoClassEntry* entry = EntryOf(store.get(), 73);
    ASSERT_EQ(entry->fIndexCount, 2);
    EXPECT_EQ(entry->fSlots[1].fIndexClass, CNeoLongIndex::kClassId);
    EXPECT_EQ(entry->fSlots[1].fKeyTag, kWeightTag);
    EXPECT_EQ(entry->fSlots[1].fOwnerClass, 73);
    EXPECT_EQ(CNeoClass::FindSlotByKeyTag(73, kWeightTag), 1);
    EXPECT_EQ(store->FindSlotByKeyTag(73, kWeightTag), 1);
    // The null tag is what a slot of an older format has for a key; looking for it must find no
    // slot.
    EXPECT_EQ(CNeoClass::FindSlotByKeyTag(73, kNeoNullTag), -1);
    {
        int16_t i = 0;
        CNeoClass* node = CNeoClass::FindClassEntry(73, i, false);
        CNeoIndexNode* root = node->GetIndexRoot(i, 1, false);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->fParent, node);
        EXPECT_EQ(root->fID, CNeoLongIndex::kClassId);
        EXPECT_EQ(root->Count(), 3);
        EXPECT_EQ(entry->fSlots[1].fRootMark, root->fMark);
    }
    // The update leaves no commit hook behind on the store.
    EXPECT_EQ(store->fCommitHook, nullptr);
    EXPECT_FALSE(CNeoClass::UpdateIndexes(73, false));

    // A stale slot is built again.
    entry = EntryOf(store.get(), 73);
    // Set by hand to make the slot out of date. The update starts at the parent with deep set, so
    // it must reach class 73 through the subclass tree.
    entry->fSlots[1].fStale = 1;
    EXPECT_TRUE(CNeoClass::UpdateIndexes(72, true));
    entry = EntryOf(store.get(), 73);
    EXPECT_EQ(entry->fSlots[1].fStale, 0);
    ASSERT_NE(entry->fSlots[1].fRootMark, 0u);

    CNeoMetaClass::FromClassId(73)->RemoveIndex(CNeoLongIndex::kClassId, kWeightTag, false);
    EXPECT_TRUE(CNeoClass::UpdateIndexes(73, false));
    entry = EntryOf(store.get(), 73);
    EXPECT_EQ(entry->fIndexCount, 1);
    // The dropped slot is emptied as well as left out of the count.
    EXPECT_EQ(entry->fSlots[1].fIndexClass, 0);
    EXPECT_EQ(CNeoClass::FindSlotByKeyTag(73, kWeightTag), -1);
    EXPECT_EQ(CNeoClass::CountObjects(73, false), 3);
}

TEST_F(ClassIndexStoreTest, SetContainerEntersTheClassAndNamesTheOtherDatabase) {
    Define(72, CNeoPersist::kClassId);
    Define(73, 72);
    std::unique_ptr<CNeoObjectStore> other = OpenDatabase(kOtherPath, 2);
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    CurrentDatabaseScope scope(store.get());

    // Class 72 has no entry yet; naming a container for it makes one.
    CNeoClass::SetContainer(other.get(), 72, false);
    CNeoClassEntry* entry = EntryOf(store.get(), 72);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->fContainer.fID, 0);
    EXPECT_FALSE(entry->fContainer.fObject.IsNull());

    store->EnterClass(CNeoMetaClass::FromClassId(73));
    // With deep set, the subclass takes the same container as its parent. Class 73 was entered
    // after the first call and so had none from it.
    CNeoClass::SetContainer(other.get(), 72, true);
    EXPECT_EQ(EntryOf(store.get(), 73)->fContainer.fID, EntryOf(store.get(), 72)->fContainer.fID);

    // A null container clears the location, here for the class and its subclass alike.
    CNeoClass::SetContainer(nullptr, 72, true);
    EXPECT_EQ(EntryOf(store.get(), 72)->fContainer.fID, 0);
    EXPECT_TRUE(EntryOf(store.get(), 73)->fContainer.fObject.IsNull());
}

TEST_F(ClassIndexStoreTest, TheLastForeignObjectTakesItsLocationAlong) {
    Define(72, CNeoPersist::kClassId);
    std::unique_ptr<CNeoObjectStore> other = OpenDatabase(kOtherPath, 2);
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    Widget* widget = AddWidget(other.get(), 72, 5);
    // Keeps the widget alive across the calls below, since AddWidget answers no reference.
    ObjectRef<CNeoPersist> hold(widget);

    // The widget belongs to the other database. This one counts it under its class and notes in
    // the entry where such objects are.
    store->AddForeignObject(widget);
    CNeoClassEntry* entry = EntryOf(store.get(), 72);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->fObjectsLocation.fID, 0);
    EXPECT_EQ(entry->fObjectCount, 1u);

    store->ForgetObject(widget, 0);
    entry = EntryOf(store.get(), 72);
    EXPECT_EQ(entry->fObjectCount, 0u);
    // With the count back at 0, the location has nothing left to describe and goes too, while the
    // object itself stays in its own database.
    EXPECT_EQ(entry->fObjectsLocation.fID, 0);
    EXPECT_TRUE(entry->fObjectsLocation.fObject.IsNull());
    CurrentDatabaseScope scope(other.get());
    EXPECT_EQ(CNeoClass::CountObjects(72, false), 1);
}

}  // namespace

namespace KESTRO_UNITY_ID {

int32_t CountWidgets(CNeoPersist* object, uintptr_t, uintptr_t, void* data) {
    if (dynamic_cast<Widget*>(object) != nullptr) ++*static_cast<int32_t*>(data);
    // Zero lets Apply go on to the next object, and Apply answers 0 when no callback stopped it.
    return 0;
}

TEST_F(ClassIndexStoreTest, ApplyReachesUnloadedTreesOnlyWhenAskedTo) {
    std::unique_ptr<CNeoObjectStore> store = Reopen(Family());
    int32_t loaded = 0;
    // Nothing is loaded after reopening, so a pass over loaded objects alone finds no widget. The
    // same call with 1 as its third argument loads the trees and reaches all nine.
    EXPECT_EQ(store->Apply(&CountWidgets, 0, 0, &loaded), 0);
    EXPECT_EQ(loaded, 0);
    int32_t all = 0;
    EXPECT_EQ(store->Apply(&CountWidgets, 0, 1, &all), 0);
    EXPECT_EQ(all, 9);
}

TEST_F(ClassIndexStoreTest, TheClassVisitStartsAtAGivenObject) {
    std::unique_ptr<CNeoObjectStore> store = Family();
    std::vector<ObjectRef<CNeoPersist>> objects = Objects(store.get(), 74);
    ASSERT_EQ(objects.size(), 4u);
    CurrentDatabaseScope scope(store.get());
    std::vector<int32_t> weights;
    CNeoClass::VisitObjects(
        objects[1].Get(), 0, 0, false,
        [](CNeoIndexNode* leaf, int16_t i, uintptr_t, void* data) -> CNeoPersist* {
            static_cast<std::vector<int32_t>*>(data)->push_back(static_cast<Widget*>(leaf->ObjectAt(i))->fValue);
            return nullptr;
        },
        &weights);
    EXPECT_EQ(weights, (std::vector<int32_t>{302, 303, 304}));
}

}  // namespace

namespace KESTRO_UNITY_ID {

TEST_F(ClassIndexStoreTest, UpdateIndexesRefusesAnInheritedIndexAFormatCannotStore) {
    std::unique_ptr<CNeoObjectStore> store = Family();
    // True passes the index on to the subclasses, so class 73 gets a slot owned by 72, which
    // format 0x300 has no field for.
    CNeoMetaClass::FromClassId(72)->AddIndex(CNeoLongIndex::kClassId, kWeightTag, 72, true);
    ASSERT_EQ(CNeoMetaClass::FromClassId(73)->fIndexes[1].fOwnerClass, 72);
    CNeoContainerStream* stream = store->GetStream();
    const CNeoFormat* current = stream->GetWriteFormat();
    CNeoFormat old(0, 0x300, true, false, false, false, 16, 4, 4, 4, 4);
    stream->SetWriteFormat(&old);

    CurrentDatabaseScope scope(store.get());
    EXPECT_NE(CNeoFailure::Try([&] { CNeoClass::UpdateIndexes(73, false); }), 0);
    // Put back before the checks: old is a local, and the store must not write with it later.
    stream->SetWriteFormat(current);
    EXPECT_EQ(CNeoFailure::LastCode(), -84);
    // The refusal comes before anything is changed: the entry keeps its one index and no commit
    // hook is left.
    EXPECT_EQ(EntryOf(store.get(), 73)->fIndexCount, 1);
    EXPECT_EQ(store->fCommitHook, nullptr);
}

}  // namespace
