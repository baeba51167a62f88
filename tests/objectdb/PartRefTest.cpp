/*
 * Checks the list part that a persistent object embeds: its stored record in each file format, the
 * tree of object IDs behind it, and the cursor that walks and edits that tree. The record tests
 * write and read parts without an owner through a memory stream. The tree tests open a database,
 * put Things in it and list them in holders that live only in memory. A part reaches its tree
 * through a root pointer or, when that is empty, through the root's file mark, and the root node
 * names the holder as its parent, so root changes travel from the tree through the holder back to
 * the part.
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
#include "objectdb/classes/PartCursor.h"
#include "objectdb/classes/PartRef.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kNull = NeoCode("null");
constexpr uint32_t kID = NeoCode("ID  ");

// --- The stored record --------------------------------------------------------

struct RecordCase {
    std::string name;
    uint32_t formatVersion;
    bool keyStored;
    bool elementStored;
    std::vector<uint8_t> bytes;
};

// The layout descriptors the file header knows, one per format.
std::unique_ptr<CNeoFormat> FormatFor(const RecordCase& c) {
    return std::make_unique<CNeoFormat>(5, c.formatVersion, true, true, c.keyStored, c.elementStored, 16, 6, 4, 4,
                                        4);
}

// A part with every stored field set to a value that shows in the bytes.
void Fill(CNeoPartRef& part) {
    // The four bytes all differ, so a wrong byte order would show at once. These values have to
    // agree with the byte constants further down.
    part.fCount = 0x01020304;
    part.fRootMark = 0x00000A08;
    part.fListClass = 12;
    part.fKeyTag = NeoCode("long");
    part.fElementClass = 70;
    part.fLocation.fID = 0x55;
}

class PartRecordTest : public MemoryStreamFixture, public testing::WithParamInterface<RecordCase> {};

TEST_P(PartRecordTest, WritesTheFormatsFieldsAndReadsThemBack) {
    const RecordCase& c = GetParam();
    std::unique_ptr<CNeoFormat> format = FormatFor(c);
    // The length is worked out from the format alone, without a part, and must match what Write
    // really puts out.
    EXPECT_EQ(CNeoPartRef::StoredLength(format.get()), static_cast<int32_t>(c.bytes.size()));

    // The last two arguments are duplicates and sequence. Both are true here, which is what the
    // two 0xFF bytes of kFlags stand for.
    CNeoPartRef written(nullptr, 11, kNull, 1, true, true);
    Fill(written);
    CNeoFileStream& writer = OpenStream();
    writer.SetWriteFormat(format.get());
    ASSERT_EQ(CNeoFailure::Try([&] {
                  written.Write(&writer);
                  writer.Flush(true);
              }),
              0);
    EXPECT_EQ(fData->fBytes, c.bytes);

    // The reader starts with the opposite flags and another location ID, so
    // that fields the format leaves out show what they keep.
    CNeoPartRef read(nullptr, 11, kNull, 1, false, false);
    read.fLocation.fID = 0x77;
    CNeoFileStream& reader = OpenStream(kGenericRead);
    reader.SetReadFormat(format.get());
    ASSERT_EQ(CNeoFailure::Try([&] { read.Read(&reader); }), 0);
    EXPECT_EQ(read.fCount, 0x01020304);
    EXPECT_EQ(read.fRootMark, 0x00000A08u);
    EXPECT_EQ(read.fListClass, 12);
    // A format without a key does not keep the reader's tag. The reader began with the ID tag,
    // since list class 11 turns a null tag into that, yet it must end with the null tag once list
    // class 12 has been read.
    EXPECT_EQ(read.fKeyTag, c.keyStored ? NeoCode("long") : kNull);
    // 1 is also what the reader was built with, so this shows only that a format without the field
    // brings in no other class.
    EXPECT_EQ(read.fElementClass, c.elementStored ? 70 : 1);
    // The flags enter the record at 0x500 and the location only after it. At 0x500 the reader
    // therefore takes both flags from the bytes but still has its own location ID 0x77.
    const bool flagsStored = c.formatVersion >= 0x500;
    EXPECT_EQ(read.Sequence(), flagsStored);
    EXPECT_EQ(read.Duplicates(), flagsStored);
    EXPECT_EQ(read.fLocation.fID, c.formatVersion > 0x500 ? 0x55 : 0x77);
}

// Count, root mark and list class, the 12 bytes that the record has in every format tested here.
const std::vector<uint8_t> kBase = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x0A, 0x08, 0x00, 0x00, 0x00, 0x0C};

// The first argument is taken by value, so nested calls extend a copy and the shared constants
// stay as they are.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<uint8_t> kKey = {'l', 'o', 'n', 'g'};
const std::vector<uint8_t> kElement = {0x00, 0x00, 0x00, 0x46};
const std::vector<uint8_t> kFlags = {0xFF, 0xFF};
const std::vector<uint8_t> kLocation = {0x00, 0x00, 0x00, 0x55};

// Fields are only ever added at the end as the version rises: 12 bytes at 0x200 and 0x300, 16 at
// 0x301 with the element class, 22 at 0x500 with the flags and 26 at 0x501. At 0x400 the key goes
// in before the element class, which makes 20.
INSTANTIATE_TEST_SUITE_P(
    Formats, PartRecordTest,
    testing::Values(RecordCase{"F200", 0x200, false, false, kBase},
                    RecordCase{"F300", 0x300, false, false, kBase},
                    RecordCase{"F301", 0x301, false, true, Concat(kBase, kElement)},
                    RecordCase{"F400", 0x400, true, true, Concat(Concat(kBase, kKey), kElement)},
                    RecordCase{"F500", 0x500, true, true, Concat(Concat(Concat(kBase, kKey), kElement), kFlags)},
                    RecordCase{"F501", 0x501, true, true,
                               Concat(Concat(Concat(Concat(kBase, kKey), kElement), kFlags), kLocation)}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// A record that Read must refuse, either because it ends early or because a value in it is out of
// range.
struct BadRecordCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

class PartRecordFailureTest : public MemoryStreamFixture, public testing::WithParamInterface<BadRecordCase> {};

TEST_P(PartRecordFailureTest, FailsAndLeavesThePartAsItWas) {
    CNeoAppFormat format(5, 0x501);
    fData->fBytes = GetParam().bytes;
    // Count, root mark, list class, key tag and location all differ from those in the bad records,
    // so a field stored before the failure would show. List class 11 turns the null tag into the
    // ID tag, which is why that one is expected below.
    CNeoPartRef part(nullptr, 11, kNull, 70, false, true);
    part.fCount = 3;
    part.fRootMark = 0x40;
    part.fLocation.fID = 9;
    CNeoFileStream& reader = OpenStream(kGenericRead);
    reader.SetReadFormat(&format);
    // The tests ask only for some failure, not for a certain code. Read has to hold back what it
    // has read until the whole record is accepted: the short record still delivers a full count,
    // mark, list class and key before it runs out.
    EXPECT_NE(CNeoFailure::Try([&] { part.Read(&reader); }), 0);
    EXPECT_EQ(part.fCount, 3);
    EXPECT_EQ(part.fRootMark, 0x40u);
    EXPECT_EQ(part.fListClass, 11);
    EXPECT_EQ(part.fKeyTag, kID);
    EXPECT_EQ(part.fElementClass, 70);
    EXPECT_TRUE(part.Sequence());
    EXPECT_EQ(part.fLocation.fID, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PartRecordFailureTest,
    testing::Values(BadRecordCase{"Short", Concat(kBase, kKey)},  // 16 of 26 bytes
                    // A whole 0x501 record whose count is -2.
                    BadRecordCase{"NegativeCount",
                                  Concat(Concat(Concat(Concat(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00,
                                                                                  0x0A, 0x08, 0x00, 0x00, 0x00, 0x0C},
                                                              kKey),
                                                       kElement),
                                                kFlags),
                                         kLocation)}),
    [](const testing::TestParamInfo<BadRecordCase>& info) { return std::string(info.param.name); });

TEST(PartRefConstructionTest, AnIDListGivenNoKeyTagOrdersByID) {
    EXPECT_EQ(CNeoPartRef(nullptr, 11, kNull).fKeyTag, kID);
    // Only the ID list replaces a null key tag. List class 12 keeps it, and a tag that was given
    // explicitly is kept even by the ID list.
    EXPECT_EQ(CNeoPartRef(nullptr, 12, kNull).fKeyTag, kNull);
    EXPECT_EQ(CNeoPartRef(nullptr, 11, NeoCode("long")).fKeyTag, NeoCode("long"));
    CNeoPartRef part(nullptr);
    EXPECT_EQ(part.fTypeTag, NeoCode("part"));
    EXPECT_EQ(part.fElementClass, 1);
    EXPECT_EQ(part.fCount, 0);
    EXPECT_EQ(part.fRootMark, 0u);
    EXPECT_EQ(part.fRoot, nullptr);
    // SetLocked answers with the state before the call: false at first, then true because the line
    // above has locked the part.
    EXPECT_FALSE(part.SetLocked(true));
    EXPECT_TRUE(part.SetLocked(false));
}

// --- The tree ---------------------------------------------------------------

// An object that keeps a list of Things in a part and hands its root changes
// to it.
class Holder : public CNeoPersist {
public:
    // The part gets the holder as its owner, and that owner becomes the root node's parent. The
    // null key tag turns into the ID tag because the list class is the ID list.
    Holder(bool duplicates, bool sequence)
        : fPart(this, CNeoIDList::kClassId, kNull, Thing::kClassId, duplicates, sequence) {}
    int32_t ClassId() const override { return 72; }
    // A tree that gets a new root, or loses its last one, reports this to the root's parent, which
    // is the holder. Without this forwarding the part would go on pointing at the old root.
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override {
        return fPart.ReplaceChild(old, replacement);
    }

    CNeoPartRef fPart;
};

// An open database with Things in it made current, and holders kept in
// memory whose parts list those Things.
class PartTreeTest : public ObjectsFixture {
protected:
    PartTreeTest() {
        RegisterIDListClass();
        fStore = OpenDatabase("C:\\P.DB", 0x1234);
        fScope = std::make_unique<CurrentDatabaseScope>(fStore.get());
    }
    // Holders go first, while the database is still open and current, because their parts list
    // objects of that database. The scope follows, and only then is the store closed.
    ~PartTreeTest() override {
        fHolders.clear();
        fScope.reset();
        if (fStore != nullptr) fStore->Close(false);
    }

    // The reference stays in fHolders and the caller gets a plain pointer. A test may make several
    // holders: growth of the vector moves the references, not the holders they refer to.
    Holder* NewHolder(bool duplicates = false, bool sequence = false) {
        fHolders.emplace_back(new Holder(duplicates, sequence), kAdoptRef);
        return static_cast<Holder*>(fHolders.back().Get());
    }
    // Things with the given IDs, made in that order.
    std::vector<Thing*> Things(const std::vector<int32_t>& ids) {
        std::vector<Thing*> things;
        for (int32_t id : ids) things.push_back(Add(fStore.get(), id * 10, id));
        return things;
    }
    // Adds the Things in the given order and returns 0 or the failure code. One Try surrounds the
    // whole loop, so the first failure ends it; entries added before that are not taken out again.
    static int32_t AddAll(CNeoPartRef& part, const std::vector<Thing*>& things) {
        return CNeoFailure::Try([&] {
            for (Thing* thing : things) part.AddObject(thing);
        });
    }
    // The IDs of the part's objects, as a fresh cursor walks them.
    static std::vector<int32_t> Walk(CNeoPartRef& part, uint8_t direction = 1) {
        std::vector<int32_t> ids;
        EXPECT_EQ(CNeoFailure::Try([&] {
                      // Direction 1 starts at the front and moves up, 0 starts at the back and
                      // moves down. In both cases the new cursor already stands on an entry, so
                      // CurrentObject comes before the first step.
                      std::unique_ptr<CNeoPartCursor> cursor(part.NewCursor(nullptr, direction, 0));
                      for (CNeoPersist* object = cursor->CurrentObject(); object != nullptr;
                           object = cursor->NextObject()) {
                          ids.push_back(object->fID);
                      }
                  }),
                  0);
        return ids;
    }
    // Both ends are included, so Range(300, 399) gives 100 IDs.
    static std::vector<int32_t> Range(int32_t from, int32_t to) {
        std::vector<int32_t> ids;
        for (int32_t id = from; id <= to; ++id) ids.push_back(id);
        return ids;
    }

    std::unique_ptr<CNeoObjectStore> fStore;
    std::unique_ptr<CurrentDatabaseScope> fScope;
    std::vector<ObjectRef<CNeoPersist>> fHolders;
};

TEST_F(PartTreeTest, AKeyedPartKeepsItsObjectsInIDOrder) {
    Holder* holder = NewHolder();
    ASSERT_EQ(AddAll(holder->fPart, Things({305, 301, 303, 302, 304})), 0);
    EXPECT_EQ(holder->fPart.fCount, 5);
    EXPECT_EQ(Walk(holder->fPart), (std::vector<int32_t>{301, 302, 303, 304, 305}));
    EXPECT_EQ(Walk(holder->fPart, 0), (std::vector<int32_t>{305, 304, 303, 302, 301}));
    // The holder is not stored, so neither is its tree.
    ASSERT_NE(holder->fPart.fRoot, nullptr);
    EXPECT_EQ(holder->fPart.fRootMark, 0u);
    // The parent is the holder and not the part, since the part is no persistent object that a
    // node could name as its parent.
    EXPECT_EQ(holder->fPart.fRoot->fParent, holder);
    EXPECT_EQ(holder->fPart.fLocation.fID, 0);
}

TEST_F(PartTreeTest, ASequencePartKeepsInsertionOrder) {
    Holder* holder = NewHolder(false, true);
    std::vector<Thing*> things = Things({305, 301, 303});
    ASSERT_EQ(AddAll(holder->fPart, things), 0);
    EXPECT_EQ(Walk(holder->fPart), (std::vector<int32_t>{305, 301, 303}));
    // The middle entry is the one removed, so the walk shows that the rest keep their order.
    // Without a key order the part still finds the entry from the object alone.
    ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.RemoveObject(things[1]); }), 0);
    EXPECT_EQ(holder->fPart.fCount, 2);
    EXPECT_EQ(Walk(holder->fPart), (std::vector<int32_t>{305, 303}));
}

// The count expected after the same object has been added twice to a part with the given flags.
struct DuplicateCase {
    std::string name;
    bool duplicates;
    bool sequence;
    int32_t count;
};

class PartDuplicateTest : public PartTreeTest, public testing::WithParamInterface<DuplicateCase> {};

TEST_P(PartDuplicateTest, AddingAnObjectTwice) {
    Holder* holder = NewHolder(GetParam().duplicates, GetParam().sequence);
    std::vector<Thing*> things = Things({301});
    // The second add raises no failure in any of the cases. A keyed part without duplicates simply
    // ignores it and stays at 1, while a sequence takes it even with duplicates off and goes to 2.
    ASSERT_EQ(AddAll(holder->fPart, {things[0], things[0]}), 0);
    EXPECT_EQ(holder->fPart.fCount, GetParam().count);
    EXPECT_EQ(Walk(holder->fPart).size(), static_cast<size_t>(GetParam().count));
}

INSTANTIATE_TEST_SUITE_P(Flags, PartDuplicateTest,
                         testing::Values(DuplicateCase{"KeyedUnique", false, false, 1},
                                         DuplicateCase{"KeyedDuplicates", true, false, 2},
                                         DuplicateCase{"Sequence", false, true, 2}),
                         [](const testing::TestParamInfo<DuplicateCase>& info) { return info.param.name; });

TEST_F(PartTreeTest, AGrowingAndShrinkingTreeStaysTheHoldersRoot) {
    Holder* holder = NewHolder();
    std::vector<int32_t> ids = Range(300, 399);
    std::vector<Thing*> things = Things(ids);
    ASSERT_EQ(AddAll(holder->fPart, things), 0);
    EXPECT_EQ(holder->fPart.fCount, 100);
    ASSERT_NE(holder->fPart.fRoot, nullptr);
    // A hundred entries do not fit in one leaf, so the root has been replaced by an inner node on
    // the way and ReplaceChild has to have kept the part in step.
    EXPECT_FALSE(holder->fPart.fRoot->Leaf());
    EXPECT_EQ(holder->fPart.fRoot->fParent, holder);
    EXPECT_EQ(holder->fPart.fRoot->fID, CNeoIDList::kClassId);
    EXPECT_EQ(Walk(holder->fPart), ids);
    // Adding all of them once more must leave the count at 100, which tries the duplicate check on
    // a tree with several levels.
    ASSERT_EQ(AddAll(holder->fPart, things), 0);
    EXPECT_EQ(holder->fPart.fCount, 100);

    // Even positions hold the even IDs 300 to 398. Taking those out thins every leaf instead of
    // emptying one end, and leaves the 50 odd IDs 301 to 399.
    for (size_t i = 0; i < things.size(); i += 2) {
        ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.RemoveObject(things[i]); }), 0);
    }
    std::vector<int32_t> odd;
    for (size_t i = 1; i < ids.size(); i += 2) odd.push_back(ids[i]);
    EXPECT_EQ(holder->fPart.fCount, 50);
    EXPECT_EQ(Walk(holder->fPart), odd);

    // Removing the rest shrinks the tree to nothing. An empty part has no root node at all, so
    // pointer and mark both have to be cleared, and walking it must give an empty result without
    // failing.
    for (size_t i = 1; i < things.size(); i += 2) {
        ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.RemoveObject(things[i]); }), 0);
    }
    EXPECT_EQ(holder->fPart.fCount, 0);
    EXPECT_EQ(holder->fPart.fRoot, nullptr);
    EXPECT_EQ(holder->fPart.fRootMark, 0u);
    EXPECT_TRUE(Walk(holder->fPart).empty());
}

TEST_F(PartTreeTest, RemovingTheLastObjectClearsRootAndLocation) {
    Holder* holder = NewHolder();
    std::vector<Thing*> things = Things({301});
    ASSERT_EQ(AddAll(holder->fPart, things), 0);
    // Set by hand so that the reset can be seen. A part whose last object goes must forget its
    // location as well as its root.
    holder->fPart.fLocation.fID = 4;
    ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.RemoveObject(things[0]); }), 0);
    EXPECT_EQ(holder->fPart.fCount, 0);
    EXPECT_EQ(holder->fPart.fRoot, nullptr);
    EXPECT_EQ(holder->fPart.fRootMark, 0u);
    EXPECT_EQ(holder->fPart.fLocation.fID, 0);
}

TEST_F(PartTreeTest, RemovingAnObjectThatIsNotThereChangesNothing) {
    Holder* holder = NewHolder();
    std::vector<Thing*> things = Things({301, 302});
    ASSERT_EQ(AddAll(holder->fPart, {things[0]}), 0);
    // Object 302 is in the database but not in this list. Removing it is no failure, and the count
    // must not drop for an entry that was never found.
    ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.RemoveObject(things[1]); }), 0);
    EXPECT_EQ(holder->fPart.fCount, 1);
    EXPECT_EQ(Walk(holder->fPart), (std::vector<int32_t>{301}));
}

TEST_F(PartTreeTest, ClearEmptiesThePart) {
    Holder* holder = NewHolder();
    ASSERT_EQ(AddAll(holder->fPart, Things({301, 302})), 0);
    ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.Clear(); }), 0);
    EXPECT_EQ(holder->fPart.fCount, 0);
    EXPECT_EQ(holder->fPart.fRoot, nullptr);
    EXPECT_TRUE(Walk(holder->fPart).empty());
}

TEST_F(PartTreeTest, CopyFromTakesOverATreeThatIsOnlyInMemory) {
    Holder* from = NewHolder();
    Holder* to = NewHolder();
    ASSERT_EQ(AddAll(from->fPart, Things({302, 301})), 0);
    // The node is remembered so that the test can tell a moved tree from a copied one.
    CNeoIndexNode* root = from->fPart.fRoot;
    ASSERT_EQ(CNeoFailure::Try([&] { to->fPart.CopyFrom(from->fPart); }), 0);
    // CopyFrom empties its source here: the same root node now belongs to the target and has the
    // target's holder as parent. Had both parts kept the pointer, one node would have had two
    // owners.
    EXPECT_EQ(from->fPart.fRoot, nullptr);
    EXPECT_EQ(from->fPart.fCount, 0);
    EXPECT_EQ(to->fPart.fRoot, root);
    EXPECT_EQ(root->fParent, to);
    EXPECT_EQ(to->fPart.fCount, 2);
    EXPECT_EQ(Walk(to->fPart), (std::vector<int32_t>{301, 302}));
}

TEST_F(PartTreeTest, AStoredTreeIsReadBackFromItsRootPosition) {
    Holder* holder = NewHolder();
    std::vector<int32_t> ids = Range(300, 359);
    ASSERT_EQ(AddAll(holder->fPart, Things(ids)), 0);
    ASSERT_EQ(CNeoFailure::Try([&] {
                  // The holder itself is not in the file, so the test has to store the tree
                  // directly: first AddToFile, then Commit to the store's stream. Only after that
                  // is the root mark relied on.
                  holder->fPart.AddToFile();
                  holder->fPart.Commit(fStore->GetStream(), false, false, true);
              }),
              0);
    ASSERT_NE(holder->fPart.fRootMark, 0u);
    EXPECT_EQ(holder->fPart.fRootMark, holder->fPart.fRoot->fMark);

    // Forget drops the root from memory but not its mark, so the walk below has to load the tree
    // from the file. The loaded root must get the holder as its parent again, or later root
    // changes would not reach the part.
    holder->fPart.Forget();
    EXPECT_EQ(holder->fPart.fRoot, nullptr);
    EXPECT_EQ(Walk(holder->fPart), ids);
    ASSERT_NE(holder->fPart.fRoot, nullptr);
    EXPECT_EQ(holder->fPart.fRoot->fParent, holder);
}

TEST_F(PartTreeTest, ALocationOfAnotherDatabaseIsKeptInTheOwnersDatabase) {
    Holder* holder = NewHolder();
    ObjectRef<CNeoFileLocation> other = Location("C:\\O.DB");
    ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.SetLocation(other.Get()); }), 0);
    ASSERT_FALSE(holder->fPart.fLocation.fObject.IsNull());
    EXPECT_NE(holder->fPart.fLocation.fID, 0);
    // The link keeps both the location object and its ID, and the two must agree, because the
    // part's record stores only the ID.
    EXPECT_EQ(holder->fPart.fLocation.fID, holder->fPart.fLocation.fObject->fID);

    // A null location clears both halves of the link; an ID left behind would still be written
    // with the part.
    ASSERT_EQ(CNeoFailure::Try([&] { holder->fPart.SetLocation(nullptr); }), 0);
    EXPECT_TRUE(holder->fPart.fLocation.fObject.IsNull());
    EXPECT_EQ(holder->fPart.fLocation.fID, 0);
}

TEST_F(PartTreeTest, PurgeOfANeverLoadedRootAnswersTrueAndChangesNothing) {
    Holder* holder = NewHolder();
    // The mark is set by hand and nothing has been loaded from it, so there is no memory to give
    // back. Purge must not read the root in just to purge it, and the amount still wanted stays at
    // 100.
    holder->fPart.fRootMark = 0x800;
    holder->fPart.fCount = 7;
    int32_t amount = 100;
    EXPECT_TRUE(holder->fPart.Purge(amount));
    EXPECT_EQ(amount, 100);
    EXPECT_EQ(holder->fPart.fRootMark, 0x800u);
    EXPECT_EQ(holder->fPart.fCount, 7);
    EXPECT_EQ(holder->fPart.fRoot, nullptr);
}

TEST_F(PartTreeTest, AListClassWithoutAFactoryFailsWithMemoryAndRestoresTheContext) {
    auto* holder = new Holder(false, false);
    fHolders.emplace_back(holder, kAdoptRef);
    // No factory is registered for list class 99, so the part cannot make its first node when an
    // object is added.
    holder->fPart.fListClass = 99;
    std::vector<Thing*> things = Things({301});
    // The globals get values that the part would not set itself. Making a tree changes them for a
    // while, and finding 5, 'abcd', 6 and null again after the failure shows that they are put
    // back on that path too.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, 5);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, NeoCode("abcd"));
    SavedValue<int32_t> classId(&CurrentClassId, 6);
    SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase, nullptr);
    EXPECT_EQ(CNeoFailure::Try([&] { holder->fPart.AddObject(things[0]); }), CNeoFailure::kMemoryExhausted);
    EXPECT_EQ(CurrentIndexClass, 5);
    EXPECT_EQ(CurrentKeyTag, NeoCode("abcd"));
    EXPECT_EQ(CurrentClassId, 6);
    EXPECT_EQ(CurrentIndexDatabase, nullptr);
    EXPECT_EQ(CurrentDatabase, fStore.get());
    // The count may go up only once the entry is really in a tree, so a failed add has to leave
    // the part empty.
    EXPECT_EQ(holder->fPart.fCount, 0);
    EXPECT_EQ(holder->fPart.fRoot, nullptr);
}

// --- The part cursor -----------------------------------------------------------

TEST_F(PartTreeTest, ACursorWalksUpAndComesBackFromTheEnd) {
    Holder* holder = NewHolder();
    ASSERT_EQ(AddAll(holder->fPart, Things({301, 302, 303})), 0);
    std::unique_ptr<CNeoPartCursor> cursor(holder->fPart.NewCursor(nullptr, 1, 0));
    EXPECT_EQ(cursor->GetCursorKind(), NeoCode("Iprt"));
    EXPECT_EQ(cursor->GetObjectClass(), Thing::kClassId);
    EXPECT_EQ(cursor->GetIndexClass(), CNeoIDList::kClassId);
    ASSERT_NE(cursor->CurrentObject(), nullptr);
    EXPECT_EQ(cursor->CurrentObject()->fID, 301);
    EXPECT_EQ(cursor->NextObject()->fID, 302);
    EXPECT_EQ(cursor->NextObject()->fID, 303);
    EXPECT_EQ(cursor->NextObject(), nullptr);
    // NextObject has gone past the last entry, 303, and that end is called kOffBackwardEnd.
    // StepForward moves the other way, towards the front, so from here it comes back to 303.
    EXPECT_EQ(cursor->fState, CNeoCursor::kOffBackwardEnd);
    ASSERT_NE(cursor->StepForward(), nullptr);
    EXPECT_EQ(cursor->CurrentObject()->fID, 303);
}

TEST_F(PartTreeTest, StepForwardFromTheStartLeavesTheCursorOffTheFront) {
    Holder* holder = NewHolder();
    ASSERT_EQ(AddAll(holder->fPart, Things({301, 302})), 0);
    std::unique_ptr<CNeoPartCursor> cursor(holder->fPart.NewCursor(nullptr, 1, 0));
    // The cursor starts on 301, the first entry, so a step towards the front leaves the list.
    // Skip(0) then succeeds without moving, which means its answer does not tell whether there is
    // a current entry.
    EXPECT_EQ(cursor->StepForward(), nullptr);
    EXPECT_EQ(cursor->fState, CNeoCursor::kOffForwardEnd);
    EXPECT_TRUE(cursor->Skip(0));
    EXPECT_EQ(cursor->fState, CNeoCursor::kOffForwardEnd);
}

TEST_F(PartTreeTest, SkipZeroLeavesTheCursorWhereItStands) {
    Holder* holder = NewHolder();
    ASSERT_EQ(AddAll(holder->fPart, Things({301, 302, 303})), 0);
    std::unique_ptr<CNeoPartCursor> cursor(holder->fPart.NewCursor(nullptr, 1, 0));
    ASSERT_NE(cursor->NextObject(), nullptr);
    EXPECT_TRUE(cursor->Skip(0));
    EXPECT_EQ(cursor->CurrentObject()->fID, 302);
    // Skip counts in the same direction as NextObject, so 1 leads from 302 to 303.
    EXPECT_TRUE(cursor->Skip(1));
    EXPECT_EQ(cursor->CurrentObject()->fID, 303);
}

TEST_F(PartTreeTest, ACursorOnAnEmptyPartHasNothing) {
    Holder* holder = NewHolder();
    std::unique_ptr<CNeoPartCursor> cursor(holder->fPart.NewCursor(nullptr, 1, 0));
    // With no entry in the part there is no tree to stand in. Reads and moves must answer null or
    // false without failing, and the state is still kNoTree after all of them.
    EXPECT_FALSE(cursor->HasCurrentEntry());
    EXPECT_EQ(cursor->CurrentObject(), nullptr);
    EXPECT_EQ(cursor->NextObject(), nullptr);
    EXPECT_EQ(cursor->PreviousObject(), nullptr);
    EXPECT_FALSE(cursor->Step(1));
    EXPECT_EQ(cursor->fState, CNeoCursor::kNoTree);
}

TEST_F(PartTreeTest, TheCursorRemovesAndInsertsThroughThePart) {
    Holder* holder = NewHolder(false, true);
    std::vector<Thing*> things = Things({301, 302, 303, 304});
    ASSERT_EQ(AddAll(holder->fPart, {things[0], things[1], things[2]}), 0);
    std::unique_ptr<CNeoPartCursor> cursor(holder->fPart.NewCursor(nullptr, 1, 0));
    ASSERT_EQ(cursor->NextObject()->fID, 302);
    // Removal goes through the part, so its count falls along with the tree. A cursor that edited
    // the nodes alone would leave fCount at 3.
    ASSERT_EQ(CNeoFailure::Try([&] { cursor->RemoveCurrent(); }), 0);
    EXPECT_EQ(holder->fPart.fCount, 2);
    EXPECT_EQ(Walk(holder->fPart), (std::vector<int32_t>{301, 303}));

    // The restart puts the cursor on 301 again, so the place of the insert does not depend on
    // where the removal left it. With false the new entry goes in after the current one, giving
    // 301, 304, 303.
    cursor->Restart();
    ASSERT_EQ(CNeoFailure::Try([&] { cursor->Insert(things[3], false); }), 0);
    EXPECT_EQ(holder->fPart.fCount, 3);
    EXPECT_EQ(Walk(holder->fPart), (std::vector<int32_t>{301, 304, 303}));
}

TEST_F(PartTreeTest, InsertingIntoAPartWithoutATreeMakesOne) {
    Holder* holder = NewHolder(false, true);
    std::vector<Thing*> things = Things({301});
    // This cursor is made before the part has any tree. Insert has to create the first node and
    // leave the cursor standing on the new entry, not in its earlier empty state.
    std::unique_ptr<CNeoPartCursor> cursor(holder->fPart.NewCursor(nullptr, 1, 0));
    ASSERT_EQ(CNeoFailure::Try([&] { cursor->Insert(things[0], true); }), 0);
    EXPECT_EQ(holder->fPart.fCount, 1);
    ASSERT_NE(cursor->CurrentObject(), nullptr);
    EXPECT_EQ(cursor->CurrentObject()->fID, 301);
}

TEST_F(PartTreeTest, TheCursorKeepsTheHolderAlive) {
    Holder* holder = NewHolder();
    ASSERT_EQ(AddAll(holder->fPart, Things({301})), 0);
    // Compared as a difference, so the test does not depend on how many references the holder has
    // already. The cursor works on a part inside the holder, which must therefore outlive it.
    const uint16_t before = holder->fRefCnt;
    {
        std::unique_ptr<CNeoPartCursor> cursor(holder->fPart.NewCursor(nullptr, 1, 0));
        EXPECT_EQ(holder->fRefCnt, before + 1);
    }
    EXPECT_EQ(holder->fRefCnt, before);
}

TEST_F(PartTreeTest, ForEachVisitsEveryEntryUntilAnAnswer) {
    Holder* holder = NewHolder();
    ASSERT_EQ(AddAll(holder->fPart, Things({301, 302, 303})), 0);
    struct Seen {
        std::vector<int16_t> indexes;
        // Number of visits after which the visitor answers 7. With 0 it never does, because at
        // least one index has been stored by the time the sizes are compared.
        size_t stopAfter;
    };
    // The lambda captures nothing, so its state travels through the data pointer. Returning 0 asks
    // for the next entry; any other value ends the walk and becomes the result of ForEach.
    auto visit = [](CNeoIndexNode*, int16_t index, uintptr_t, void* data) -> int32_t {
        auto* seen = static_cast<Seen*>(data);
        seen->indexes.push_back(index);
        return seen->indexes.size() == seen->stopAfter ? 7 : 0;
    };
    Seen all{{}, 0};
    EXPECT_EQ(holder->fPart.ForEach(visit, &all), 0);
    // Three entries fit in one leaf, so the positions within the node run 0, 1, 2.
    EXPECT_EQ(all.indexes, (std::vector<int16_t>{0, 1, 2}));
    Seen two{{}, 2};
    EXPECT_EQ(holder->fPart.ForEach(visit, &two), 7);
    EXPECT_EQ(two.indexes.size(), 2u);
}

}  // namespace
