// The stored records of the world-side classes byte by byte, their
// data-version gates, the conversation's conversion, and which of their
// setters mark the object changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/EngineClasses.h"
#include "content/KVAssetCategory.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVHotSpot.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVInterfaceItem.h"
#include "content/KVNav.h"
#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/OldLayoutApp.h"
#include "tests/objectdb/StoreTestSupport.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

using Bytes = std::vector<uint8_t>;

// Apart from the data version, the arguments are the same as in UseDataVersion, so formats made
// here differ from the fixture's in that version alone. The conversion tests pass a pair of them
// to Resize.
CNeoFormat FormatOf(uint32_t dataVersion) {
    return CNeoFormat(dataVersion, CNeoObjectStore::kCurrentFormatVersion, true, true, true, true, 16, 6, 4, 4, 4);
}

// The persistent prefix under a format that stores object versions.
constexpr uint32_t kPrefixLength = 6;

// Joins the parts in the order given, so an expected record can be written down field by field.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The stored form of a four-byte field, high byte first: 0x0102 becomes 00 00 01 02.
Bytes U32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

// The stored form of an IdRect.
const Bytes kArea = {0x00, 0x00, 0x00, 0x07, 0x00, 0x14, 0x00, 0x5A, 0x02, 0x6C, 0x01, 0x4A};
// The value whose stored form is kArea. The id 7 is the second argument here but comes first in
// the file, as four bytes; the edges follow in two bytes each: 20 is 0014, 90 is 005A, 620 is 026C
// and 330 is 014A.
const IdRect kAreaValue(Rect(20, 90, 620, 330), 7);

// Objects of the world classes in a small in-memory store.
class WorldRecordsTest : public testing::Test {
protected:
    // Selects the data version for what is written and read from here on. It can be called again
    // within a test, as the record cases do after SetUp has chosen version 5.
    void UseDataVersion(uint32_t dataVersion) {
        // The assignment destroys the previous format, so the stream must be given the new one for
        // both directions before it is used again.
        fFormat = std::make_unique<CNeoFormat>(dataVersion, CNeoObjectStore::kCurrentFormatVersion, true, true, true,
                                               true, 16, 6, 4, 4, 4);
        fStore.GetStream()->SetReadFormat(fFormat.get());
        fStore.GetStream()->SetWriteFormat(fFormat.get());
    }
    // object's record, written at its place, without the prefix.
    Bytes Written(CNeoPersist& object) {
        // An object without a mark has no place in the file yet. One that has a mark keeps it, so
        // a second call overwrites the same record.
        if (object.fMark == 0) object.AddToFile();
        fStore.WriteObject(&object);
        // The stored length includes the prefix, which has to come off both the start and the
        // length. A hot spot has 16 bytes of fields and a stored length of 22, so 16 bytes are
        // returned from 6 past its mark.
        const int32_t length = object.StoredLength(fFormat.get());
        return fStore.FileBytes(object.fMark + kPrefixLength, static_cast<uint32_t>(length) - kPrefixLength);
    }
    // A clean stored object, as a store hands it out after loading.
    template <class T>
    ObjectRef<T> Stored() {
        ObjectRef<T> object(new T, kAdoptRef);
        object->AddToFile();
        // The commit leaves the object clean. The tests that check Dirty() afterwards rely on
        // this, since a mark they find must then come from the call under test.
        object->Commit(fStore.GetStream(), false, false, false);
        return object;
    }
    // Reads the record at mark into object.
    void ReadInto(CNeoPersist& object, uint32_t mark) {
        // The object takes over the mark, so it now shares its place in the file with the object
        // that wrote the record. A later Written call on it overwrites that record.
        object.fMark = mark;
        object.Read(fStore.GetStream(), CNeoPersist::kObjectTag);
    }

    TestObjectStore fStore;
    // Makes fStore the current database for the length of a test. It takes the address of fStore,
    // so it is declared after it and is therefore also destroyed before it.
    CurrentDatabaseScope fScope{&fStore};
    std::unique_ptr<CNeoFormat> fFormat;
    // Version 5 is the default; tests for older records switch after this has run.
    void SetUp() override { UseDataVersion(5); }
};

// --- Stored records -------------------------------------------------------

struct RecordCase {
    const char* fName;
    // The data version the record is written and read under; it decides which of the later fields
    // are present.
    uint32_t fDataVersion;
    // Called twice per test, so it must return a new object with the same field values each time.
    std::function<CNeoPersist*()> fMake;
    // The expected record without its prefix.
    Bytes fBytes;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.fName; }

// Gives the six ids different numbers, so the expected bytes show which field stands where.
// fCounted keeps the value from the constructor, which is stored as FF; a case that wants it clear
// sets it itself.
KVConversation* NumberedConversation() {
    auto* conversation = new KVConversation;
    conversation->fNameId = 1;
    conversation->fFirstAssetListId = 2;
    conversation->fSecondAssetListId = 3;
    conversation->fThirdAssetListId = 4;
    conversation->fFourthAssetListId = 5;
    conversation->fTriggerListId = 6;
    return conversation;
}

// Each field gets a value that can be recognised in the record. The depth word and the number take
// two bytes each, so 0x8123 is stored as 81 23 and -1 as FF FF.
KVInterfaceItem* NumberedItem() {
    auto* item = new KVInterfaceItem;
    item->fBounds = kAreaValue;
    item->fAssetListId = 0x21;
    item->fTriggerListId = 0x22;
    item->fDepthWord = 0x8123;
    item->fNumber = -1;
    return item;
}

// Works for any icon class that has these seven fields. They are numbered in the order of the
// assignments, so the 5 of the second cursor can be followed to its place at the end of a version
// 5 record.
template <class Icon>
CNeoPersist* NumberedIcon() {
    auto* icon = new Icon;
    icon->fNameId = 1;
    icon->fFirstAssetListId = 2;
    icon->fSecondAssetListId = 3;
    icon->fFirstCursorId = 4;
    icon->fSecondCursorId = 5;
    icon->fThirdAssetListId = 6;
    icon->fTriggerListId = 7;
    return icon;
}

// The icon fields in file order: cursor B, fifth in memory, comes last.
const Bytes kIconFields = Concat({U32(1), U32(2), U32(3), U32(4), U32(6), U32(7)});
// The four ids found in a conversation record of every tested version: name, first and third asset
// list, and triggers. The second and fourth lists, numbered 3 and 5, joined in version 3 and are
// stored behind these.
const Bytes kConversationFields = Concat({U32(1), U32(2), U32(4), U32(6)});

class WorldRecordTest : public WorldRecordsTest, public testing::WithParamInterface<RecordCase> {};

// Each record is laid out as its class states it, its stored length is what
// it writes, and it reads back into the same bytes.
TEST_P(WorldRecordTest, WritesItsFieldsInStoredOrder) {
    const RecordCase& c = GetParam();
    // This has to come before the length is asked for, because StoredLength depends on the format
    // that is passed to it.
    UseDataVersion(c.fDataVersion);
    ObjectRef<CNeoPersist> object(c.fMake(), kAdoptRef);
    // The stored length must agree with the bytes really written, prefix included: a version 2
    // conversation has four ids and so 6 + 16 = 22 bytes.
    EXPECT_EQ(object->StoredLength(fFormat.get()), static_cast<int32_t>(kPrefixLength + c.fBytes.size()));
    EXPECT_EQ(Written(*object.Get()), c.fBytes);

    ObjectRef<CNeoPersist> back(c.fMake(), kAdoptRef);
    // The second object reads from the first one's mark, so the Written call below rewrites that
    // record in place.
    ReadInto(*back.Get(), object->fMark);
    EXPECT_EQ(Written(*back.Get()), c.fBytes);
}

// Where a class gained fields, there are cases on both sides of the change. A conversation has 16
// bytes in version 2, 24 in version 3 with two more ids, and 25 from version 4 with the counted
// byte. An interface item grows from 22 bytes in version 4 to 24 in version 5 with its number. The
// icons have 24 bytes in version 3 and 28 in version 5 with the second cursor.
INSTANTIATE_TEST_SUITE_P(
    Classes, WorldRecordTest,
    testing::Values(
        RecordCase{"HotSpot", 5, [] { auto* s = new KVHotSpot(kAreaValue); s->fNameId = 0x0102; return s; },
                   Concat({kArea, U32(0x0102)})},
        RecordCase{"NewDefaultHotSpots", 5, [] { return new KVDefaultHotSpots; }, Bytes(12, 0)},
        RecordCase{"DefaultCursors", 5,
                   [] {
                       auto* d = new KVDefaultCursors;
                       // The last value has all its bits set, which shows that a slot is stored as
                       // a full 32-bit word with nothing masked off.
                       d->fSlots = {1, 0x10203040, 0xFFFFFFFF};
                       return d;
                   },
                   Concat({U32(1), U32(0x10203040), U32(0xFFFFFFFF)})},
        RecordCase{"Nav", 5,
                   [] {
                       auto* n = new KVNav;
                       n->fDestViewId = 0xA1;
                       n->fHotSpotId = 0xA2;
                       n->fTriggerListId = 0xA3;
                       return n;
                   },
                   Concat({U32(0xA1), U32(0xA2), U32(0xA3)})},
        RecordCase{"CharView", 5,
                   [] {
                       // The bounds are stored between the character id and the other four ids,
                       // which makes 4 + 12 + 16 = 32 bytes.
                       auto* v = new KVCharView;
                       v->fCharacterId = 0x11;
                       v->fBounds = kAreaValue;
                       v->fConversationListId = 0x13;
                       v->fIdeaMapListId = 0x14;
                       v->fAssetListId = 0x15;
                       v->fTriggerListId = 0x16;
                       return v;
                   },
                   Concat({U32(0x11), kArea, U32(0x13), U32(0x14), U32(0x15), U32(0x16)})},
        RecordCase{"Explorable", 5,
                   [] {
                       auto* e = new KVExplorable;
                       e->fBounds = kAreaValue;
                       e->fTriggerListId = 0x31;
                       return e;
                   },
                   Concat({kArea, U32(0x31)})},
        RecordCase{"AssetCategory", 5,
                   [] {
                       // The category number takes one byte, so this record has 5 bytes and no
                       // padding.
                       auto* a = new KVAssetCategory;
                       a->fNameId = 9;
                       a->fCategoryNumber = 0x2A;
                       return a;
                   },
                   Concat({U32(9), {0x2A}})},
        RecordCase{"IdeaMap", 5,
                   [] {
                       auto* m = new KVIdeaMap;
                       m->fIdeaIconId = 0x41;
                       m->fConversationId = 0x42;
                       return m;
                   },
                   Concat({U32(0x41), U32(0x42)})},
        RecordCase{"ConversationVersion5", 5, [] { return NumberedConversation(); },
                   Concat({kConversationFields, U32(3), U32(5), {0xFF}})},
        RecordCase{"ConversationVersion4NotCounted", 4,
                   [] {
                       // Clears the flag so that the last byte becomes 00; the numbered
                       // conversation would otherwise store FF there.
                       KVConversation* c = NumberedConversation();
                       c->fCounted = 0;
                       return c;
                   },
                   Concat({kConversationFields, U32(3), U32(5), {0x00}})},
        RecordCase{"ConversationVersion3HasNoCountedByte", 3, [] { return NumberedConversation(); },
                   Concat({kConversationFields, U32(3), U32(5)})},
        RecordCase{"ConversationVersion2HasFourIds", 2, [] { return NumberedConversation(); }, kConversationFields},
        RecordCase{"InterfaceItemVersion5", 5, [] { return NumberedItem(); },
                   Concat({kArea, U32(0x21), U32(0x22), {0x81, 0x23, 0xFF, 0xFF}})},
        RecordCase{"InterfaceItemVersion4HasNoNumber", 4, [] { return NumberedItem(); },
                   Concat({kArea, U32(0x21), U32(0x22), {0x81, 0x23}})},
        RecordCase{"ActionIconVersion5", 5, &NumberedIcon<KVActionIcon>, Concat({kIconFields, U32(5)})},
        RecordCase{"InventoryVersion5", 5, &NumberedIcon<KVInventory>, Concat({kIconFields, U32(5)})},
        RecordCase{"IdeaIconVersion3", 3, &NumberedIcon<KVIdeaIcon>, kIconFields}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.fName; });

// The two ID words share their bytes with the locale marks; the kind and the
// category are one byte each, after the descriptor's reference.
TEST_F(WorldRecordsTest, AnAssetStoresItsWordsAndBytesAfterTheDescriptor) {
    ObjectRef<KVAssetRef> asset(new KVAssetRef, kAdoptRef);
    asset->AddToFile();
    // Written to the field directly, since the setter replaces just the id bits and could not put
    // a mark into the upper byte.
    asset->fNameAndLocales = 0x80000012;
    asset->SetTriggerListId(0x34);
    // The mark is added after the setter has run, which leaves the word at 0x40000034.
    asset->fTriggersAndLocales |= 0x40000000;
    asset->fCategoryNumber = 3;
    const Bytes record = Written(*asset.Get());
    // The descriptor comes first and its length is not fixed here, so it is worked out from the
    // end: two words and two single bytes make 10 bytes behind it.
    const int32_t textLength = asset->StoredLength(fFormat.get()) - static_cast<int32_t>(kPrefixLength) - 10;
    // A negative length would move the iterator below to before the start of the record.
    ASSERT_GE(textLength, 0);
    // The 06 is the kind a new asset has, which this test does not set; the 03 is the category.
    EXPECT_EQ(Bytes(record.begin() + textLength, record.end()),
              Concat({U32(0x80000012), U32(0x40000034), {0x06, 0x03}}));
}

// An ID list record is the same for the standard hot spots as for any hot
// spot list: only the class differs.
TEST_F(WorldRecordsTest, StandardHotSpotsStoreTheRecordOfAHotSpotList) {
    // Both lists are empty and newly made. Written leaves out the prefix, so the comparison covers
    // just the fields of the list.
    ObjectRef<KVHotSpotList> plain(new KVHotSpotList, kAdoptRef);
    ObjectRef<KVStdHotSpotList> standard(new KVStdHotSpotList, kAdoptRef);
    EXPECT_EQ(plain->ClassId(), 58);
    EXPECT_EQ(standard->ClassId(), 59);
    EXPECT_EQ(plain->StoredLength(fFormat.get()), standard->StoredLength(fFormat.get()));
    EXPECT_EQ(Written(*plain.Get()), Written(*standard.Get()));
}

// --- The conversation's counted flag -----------------------------------------

// The stream's boolean: any non-zero byte reads as counted, and counted is
// written back as 255.
TEST_F(WorldRecordsTest, AnyNonZeroCountedByteReadsAsCountedAndIsWrittenAs255) {
    ObjectRef<KVConversation> conversation(NumberedConversation(), kAdoptRef);
    Bytes record = Written(*conversation.Get());
    // The counted byte follows six ids of four bytes, which puts it 24 bytes into the fields.
    const uint32_t countedAt = conversation->fMark + kPrefixLength + 24;
    // Patches the stored byte in place, because writing a conversation produces 0 or 255 and not a
    // value such as 1.
    fStore.fData->fBytes[countedAt] = 0x01;

    ObjectRef<KVConversation> back(new KVConversation, kAdoptRef);
    // Starts from the opposite value, so a counted answer can only come from the byte that was
    // read.
    back->fCounted = 0;
    ReadInto(*back.Get(), conversation->fMark);
    EXPECT_TRUE(back->IsCounted());
    record = Written(*back.Get());
    EXPECT_EQ(record.back(), 0xFF);
}

// A conversion between two data versions and the flag expected after it. The conversation starts
// as not counted, so fCounted also tells whether the conversion touched the flag.
struct ConversionCase {
    const char* fName;
    uint32_t fBefore;
    uint32_t fAfter;
    bool fCounted;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.fName; }

class ConversationConversionTest : public WorldRecordsTest, public testing::WithParamInterface<ConversionCase> {};

// Records from before the counted byte existed stand for counted
// conversations, whatever the object held in memory.
TEST_P(ConversationConversionTest, ConvertingFromBeforeTheCountedByteCountsTheConversation) {
    // Resize is called directly with two formats, so no file of an older version is needed here;
    // ConversationFileTest covers the way through a real file.
    const ConversionCase& c = GetParam();
    const CNeoFormat before = FormatOf(c.fBefore);
    const CNeoFormat after = FormatOf(c.fAfter);
    ObjectRef<KVConversation> conversation = Stored<KVConversation>();
    // The flag is cleared after the commit, so the object enters the conversion with the value
    // that an old record must override.
    conversation->fCounted = 0;
    conversation->Resize(&before, &after);
    EXPECT_EQ(conversation->IsCounted(), c.fCounted);
}

// The boundary is version 4, the first with the counted byte. Going from 3 to 4 or from 1 to 5
// crosses it and sets the flag; from 4 to 5 and from 5 to 5 do not, and the cleared flag stays as
// it was.
INSTANTIATE_TEST_SUITE_P(DataVersions, ConversationConversionTest,
                         testing::Values(ConversionCase{"From3To4", 3, 4, true},
                                         ConversionCase{"From1To5", 1, 5, true},
                                         ConversionCase{"From4To5", 4, 5, false},
                                         ConversionCase{"From5To5", 5, 5, false}),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.fName; });

TEST_F(WorldRecordsTest, ConvertingWithoutBothFormatsChangesNothing) {
    // Version 3 lies before the counted byte, so with a second format present this conversion
    // would have set the flag.
    const CNeoFormat old = FormatOf(3);
    ObjectRef<KVConversation> conversation = Stored<KVConversation>();
    conversation->fCounted = 0;
    // With either format missing, Resize returns 0 and leaves both the flag and the change mark
    // alone.
    EXPECT_EQ(conversation->Resize(nullptr, fFormat.get()), 0u);
    EXPECT_EQ(conversation->Resize(&old, nullptr), 0u);
    EXPECT_FALSE(conversation->IsCounted());
    EXPECT_EQ(conversation->Dirty(), CNeoPersist::kClean);
}

// A raw byte other than 1 kept in memory would answer "not counted" until the
// next load and "counted" after it; the setter stores the truth of its byte.
TEST_F(WorldRecordsTest, TheCountedFlagSaysTheSameBeforeAndAfterALoad) {
    ObjectRef<KVConversation> conversation = Stored<KVConversation>();
    // 255 is the byte that the file holds for a counted conversation, so it is a value a caller
    // may well pass on.
    conversation->SetCounted(255);
    const bool before = conversation->IsCounted();
    // Called for its effect of writing the record at the conversation's mark; the returned bytes
    // are not needed.
    Written(*conversation.Get());
    ObjectRef<KVConversation> back(new KVConversation, kAdoptRef);
    ReadInto(*back.Get(), conversation->fMark);
    EXPECT_TRUE(before);
    EXPECT_EQ(back->IsCounted(), before);
}

// A file written before the counted byte existed is converted when opened
// for writing: its conversations come out counted and their records gain the
// byte.
class ConversationFileTest : public StoreFixture {
protected:
    // The classes must be registered before the test body makes or finds their objects. EXPECT is
    // used because GoogleTest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    ConversationFileTest() { EXPECT_TRUE(RegisterPersistentClasses()); }
};

TEST_F(ConversationFileTest, AConvertedFileCountsItsConversations) {
    const char* path = "C:\\conversations.hdb";
    // Kept so that the game's application can be put back once the old file has been written.
    NeoAppBase* game = TheNeoApp;
    int32_t id = 0;
    {
        // Within this block the file is written with data version 3, whose conversation records
        // have six ids and no counted byte.
        OldLayoutApp app(0x501, 3);
        MakeEmptyDatabase(path);
        std::unique_ptr<CNeoObjectStore> store = NewStore(path);
        ASSERT_EQ(store->Open(kGenericRead | kGenericWrite, false), 0);
        CurrentDatabaseScope scope(store.get());
        ASSERT_EQ(CNeoFailure::Try([&] {
                      ObjectRef<KVConversation> conversation(NumberedConversation(), kAdoptRef);
                      // A version 3 record has no room for this flag, so the value is lost on
                      // writing and cannot influence what is read back later.
                      conversation->fCounted = 0;
                      store->AddObject(conversation.Get(), 0, 0);
                      // The id is all that is carried over to the second half, where the
                      // conversation is looked up afresh.
                      id = conversation->fID;
                      store->Commit(false);
                  }),
                  0);
        // The store is closed while the old application is still in place; the same path is opened
        // again below.
        store->Close(false);
    }
    // The application is put back first and the classes are registered again after it, so the
    // second opening sees the file with the current layout.
    TheNeoApp = game;
    RegisterStoreClasses();
    ASSERT_TRUE(RegisterPersistentClasses());

    std::unique_ptr<CNeoObjectStore> store = NewStore(path);
    ASSERT_EQ(store->Open(kGenericRead | kGenericWrite, false), 0);
    CurrentDatabaseScope scope(store.get());
    uint32_t mark = 0;
    // Try runs the function and returns 0 if no failure was raised in it, so failures of the store
    // show up as a non-zero result here.
    ASSERT_EQ(CNeoFailure::Try([&] {
                  CNeoIDKey key(id);
                  ObjectRef<CNeoPersist> found(
                      store->FindObject(KVConversation::kClassId, &key, false, nullptr, nullptr, -1), kAdoptRef);
                  auto* conversation = dynamic_cast<KVConversation*>(found.Get());
                  // A failing ASSERT leaves the lambda, not the test: Try would still return 0 and
                  // mark would remain 0.
                  ASSERT_NE(conversation, nullptr);
                  EXPECT_TRUE(conversation->IsCounted());
                  // The fourth list was already in the old record, so its 5 shows that the
                  // conversion kept the existing fields.
                  EXPECT_EQ(conversation->GetFourthAssetListId(), 5u);
                  // Read after the conversion, so it gives the place of the record in its present
                  // form.
                  mark = conversation->fMark;
              }),
              0);
    // The file is closed before its bytes are examined, so that they are complete.
    store->Close(false);
    // Inside this fixture Bytes is a function that returns the contents of a file. It hides the
    // alias declared at the top of the namespace, which is why the vector type is written out
    // here.
    const std::vector<uint8_t> file = Bytes(path);
    // 25 is the length of the fields after conversion: six ids of four bytes and the counted byte.
    // The check keeps the iterators below within the file.
    ASSERT_GE(file.size(), mark + kPrefixLength + 25);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + mark + kPrefixLength, file.begin() + mark + kPrefixLength + 25),
              Concat({kConversationFields, U32(3), U32(5), {0xFF}}));
}

// The number of an item and the counted flag of a conversation set on clean
// stored objects reach the file at their next commit.
TEST_F(WorldRecordsTest, ANumberOrCountedFlagSetOnAStoredObjectIsWrittenAtTheNextCommit) {
    ObjectRef<KVInterfaceItem> item = Stored<KVInterfaceItem>();
    ObjectRef<KVConversation> conversation = Stored<KVConversation>();
    // Both objects are clean at this point, so the commits below have something to write only if
    // the setters mark their objects.
    item->SetNumber(-2);
    conversation->SetCounted(0);
    item->Commit(fStore.GetStream(), false, false, false);
    conversation->Commit(fStore.GetStream(), false, false, false);

    // The values are read into new objects, since the old ones would return what was set even if
    // nothing had been written.
    ObjectRef<KVInterfaceItem> itemBack(new KVInterfaceItem, kAdoptRef);
    ReadInto(*itemBack.Get(), item->fMark);
    EXPECT_EQ(itemBack->GetNumber(), -2);
    ObjectRef<KVConversation> conversationBack(new KVConversation, kAdoptRef);
    ReadInto(*conversationBack.Get(), conversation->fMark);
    // A new conversation is counted, so this answer must have come from the file.
    EXPECT_FALSE(conversationBack->IsCounted());
}

// The classes that hold an ID list answer for the tree behind it, the
// standard hot spots through the hot spot list they are.
class WorldListTest : public StoreFixture, public testing::WithParamInterface<int32_t> {
protected:
    WorldListTest() { EXPECT_TRUE(RegisterPersistentClasses()); }
};

TEST_P(WorldListTest, ReplacingTheListsTreeGoesToItsPartReference) {
    // The parameter is a class id; the table row supplies the factory and the record description,
    // so one body can test classes that share no list type.
    const EngineClass* row = nullptr;
    for (const EngineClass& candidate : EngineClassTable()) {
        if (candidate.fClassId == GetParam()) row = &candidate;
    }
    ASSERT_NE(row, nullptr);
    const char* path = "C:\\lists.hdb";
    MakeEmptyDatabase(path);
    std::unique_ptr<CNeoObjectStore> store = NewStore(path);
    ASSERT_EQ(store->Open(kGenericRead | kGenericWrite, false), 0);
    CurrentDatabaseScope scope(store.get());
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<CNeoPersist> holder(row->fFactory(), kAdoptRef);
                  store->AddObject(holder.Get(), 0, 0);
                  ObjectRefListBase* list = nullptr;
                  // The list is not at the same field index in every record, so the fields are
                  // tried in turn until one of them gives a list.
                  for (size_t i = 0; i < row->fRecord().Fields().size() && list == nullptr; ++i) {
                      list = row->fRecord().ListOf(*holder.Get(), i);
                  }
                  ASSERT_NE(list, nullptr);
                  // The element is simply another object of the holder's own class. It is there to
                  // give the list a tree, since the root is what this test is about.
                  ObjectRef<CNeoPersist> element(row->fFactory(), kAdoptRef);
                  ASSERT_TRUE(list->AddObject(element.Get()));
                  store->Commit(false);
                  // The root exists only once the list has an entry; it is compared by address
                  // below to see whether the reference was changed.
                  CNeoIndexNode* root = list->fPart.GetRoot(false);
                  ASSERT_NE(root, nullptr);

                  // The element is in the list but is not the root of its tree, so the holder
                  // refuses it and the reference stays as it was.
                  EXPECT_FALSE(holder->ReplaceChild(element.Get(), nullptr));
                  EXPECT_EQ(list->fPart.fRoot, root);
                  // Replacing the root with itself is accepted. The reference ends up the same,
                  // yet the holder is marked changed, which shows that the call reached the part
                  // reference.
                  EXPECT_TRUE(holder->ReplaceChild(root, root));
                  EXPECT_EQ(list->fPart.fRoot, root);
                  EXPECT_EQ(holder->Dirty(), CNeoPersist::kChanged);
                  store->Commit(false);
              }),
              0);
    store->Close(false);
}

// The cases are named by their class ids in decimal, which differ from class to class as
// GoogleTest requires of the names.
INSTANTIATE_TEST_SUITE_P(Classes, WorldListTest,
                         testing::Values(KVConversationList::kClassId, KVAssetRefList::kClassId,
                                         KVHotSpotList::kClassId, KVStdHotSpotList::kClassId,
                                         KVIdeaMapList::kClassId, KVIFaceLayout::kClassId),
                         [](const testing::TestParamInfo<int32_t>& info) { return std::to_string(info.param); });

// --- Content comparisons --------------------------------------------------

struct EqualsCase {
    const char* fName;
    // Makes both objects, changes one and returns the result of Equals. The types stay inside the
    // function, so one table can hold several classes.
    std::function<bool()> fCompare;
    bool fEqual;
};

void PrintTo(const EqualsCase& c, std::ostream* os) { *os << c.fName; }

class WorldEqualsTest : public testing::TestWithParam<EqualsCase> {};

// The stored fields decide; the in-memory holder and the uninterpreted number
// do not.
TEST_P(WorldEqualsTest, ComparesTheStoredFieldsThatCarryMeaning) {
    EXPECT_EQ(GetParam().fCompare(), GetParam().fEqual);
}

// Compares two new objects after changing one of them. They start out equal, with the same trigger
// list id, so the result depends on the change alone. T needs a default constructor, an
// fTriggerListId and an Equals that takes another T.
template <class T>
bool CompareAfter(void (*change)(T&)) {
    ObjectRef<T> a(new T, kAdoptRef);
    ObjectRef<T> b(new T, kAdoptRef);
    a->fTriggerListId = b->fTriggerListId = 9;
    change(*b.Get());
    return a->Equals(*b.Get());
}

// Two cases expect equality despite a change: the view a navigation link holds in memory, and an
// item's number, although version 5 stores it. The depth word is compared as a whole: 0x100
// changes neither the depth in the low byte nor the flag in bit 15, and the items still differ.
INSTANTIATE_TEST_SUITE_P(
    Classes, WorldEqualsTest,
    testing::Values(
        EqualsCase{"NavWithAnotherView",
                   [] {
                       return CompareAfter<KVNav>([](KVNav& n) {
                           ObjectRef<KVNav> view(new KVNav, kAdoptRef);
                           n.SetView(view.Get());
                       });
                   },
                   true},
        EqualsCase{"NavWithAnotherHotSpot", [] { return CompareAfter<KVNav>([](KVNav& n) { n.fHotSpotId = 1; }); },
                   false},
        EqualsCase{"CharViewWithAnotherCursor",
                   [] { return CompareAfter<KVCharView>([](KVCharView& v) { v.fBounds.fCursorId = 1; }); }, false},
        EqualsCase{"CharViewWithAnotherAssetList",
                   [] { return CompareAfter<KVCharView>([](KVCharView& v) { v.fAssetListId = 1; }); }, false},
        EqualsCase{"ExplorableWithAnotherEdge",
                   [] { return CompareAfter<KVExplorable>([](KVExplorable& e) { e.fBounds.fRect.right = 1; }); },
                   false},
        EqualsCase{"ItemWithAnotherNumber",
                   [] { return CompareAfter<KVInterfaceItem>([](KVInterfaceItem& i) { i.fNumber = 1; }); }, true},
        EqualsCase{"ItemWithAnotherDepthWord",
                   [] { return CompareAfter<KVInterfaceItem>([](KVInterfaceItem& i) { i.fDepthWord = 0x100; }); },
                   false}),
    [](const testing::TestParamInfo<EqualsCase>& info) { return info.param.fName; });

// --- Setters ----------------------------------------------------------------

struct SetterCase {
    const char* fName;
    // Takes the running test as its argument, because the object has to be stored through the
    // fixture before the setter is applied.
    std::function<ObjectRef<CNeoPersist>(WorldRecordsTest&)> fRun;
    bool fMarksChanged;
};

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.fName; }

class WorldSetterTest : public WorldRecordsTest, public testing::WithParamInterface<SetterCase> {
public:
    template <class T>
    static SetterCase Case(const char* name, void (*set)(T&), bool marksChanged) {
        // Wraps a setter call for a concrete class into a case without a type, so that setters of
        // different classes fit into one table.
        return SetterCase{name,
                          [set](WorldRecordsTest& test) {
                              // Stored is a protected member of the base, and C++ lets a derived
                              // class reach it only through an object of its own type. The cast is
                              // valid because the test body passes itself.
                              ObjectRef<T> object = static_cast<WorldSetterTest&>(test).Stored<T>();
                              set(*object.Get());
                              // The untyped reference takes its own count before the typed one is
                              // released, so the object survives the return.
                              return ObjectRef<CNeoPersist>(object.Get());
                          },
                          marksChanged};
    }
};

// Every setter of a stored field marks its object changed, also for the value
// it already held, so that the store writes it back; the kind and the reset,
// steps of the descriptor's writers that mark it at their end, and slot
// indexes outside the set leave it clean.
TEST_P(WorldSetterTest, MarksTheObjectChangedUnlessItSaysOtherwise) {
    const SetterCase& c = GetParam();
    ObjectRef<CNeoPersist> object = c.fRun(*this);
    // Stored leaves its object clean, so a change mark found here was set by the setter.
    EXPECT_EQ(object->Dirty(), c.fMarksChanged ? CNeoPersist::kChanged : CNeoPersist::kClean);
}

// The slot cases stand at the edges of the range: 2 is the last valid index, 3 and -1 are the
// first ones outside it. An index outside is ignored, so nothing is written and no mark is set.
INSTANTIATE_TEST_SUITE_P(
    Setters, WorldSetterTest,
    testing::Values(
        WorldSetterTest::Case<KVNav>("NavDestination", [](KVNav& n) { n.SetDestViewId(0); }, true),
        WorldSetterTest::Case<KVHotSpot>("HotSpotRect", [](KVHotSpot& s) { s.SetRect(Rect(1, 2, 3, 4)); }, true),
        WorldSetterTest::Case<KVCharView>("CharViewBounds", [](KVCharView& v) { v.SetBounds(kAreaValue); }, true),
        WorldSetterTest::Case<KVExplorable>("ExplorableTriggers", [](KVExplorable& e) { e.SetTriggerListId(4); },
                                            true),
        WorldSetterTest::Case<KVDefaultHotSpots>("SlotInRange", [](KVDefaultHotSpots& d) { d.SetSlotId(2, 9); },
                                                 true),
        WorldSetterTest::Case<KVDefaultHotSpots>("SlotPastTheEnd", [](KVDefaultHotSpots& d) { d.SetSlotId(3, 9); },
                                                 false),
        WorldSetterTest::Case<KVDefaultCursors>("SlotBeforeTheStart",
                                                [](KVDefaultCursors& d) { d.SetSlotId(-1, 9); }, false),
        WorldSetterTest::Case<KVAssetRef>("AssetName", [](KVAssetRef& a) { a.SetNameId(5); }, true),
        WorldSetterTest::Case<KVAssetRef>("AssetKind", [](KVAssetRef& a) { a.SetKind(1); }, false),
        WorldSetterTest::Case<KVAssetRef>("AssetReset", [](KVAssetRef& a) { a.ResetFields(); }, false),
        WorldSetterTest::Case<KVAssetCategory>("CategoryNumber", [](KVAssetCategory& a) { a.SetCategoryNumber(2); },
                                               true),
        WorldSetterTest::Case<KVConversation>("ConversationList",
                                              [](KVConversation& c) { c.SetFourthAssetListId(8); }, true),
        WorldSetterTest::Case<KVConversation>("ConversationCounted", [](KVConversation& c) { c.SetCounted(0); },
                                              true),
        WorldSetterTest::Case<KVInterfaceItem>("ItemDepth", [](KVInterfaceItem& i) { i.SetDepth(3); }, true),
        WorldSetterTest::Case<KVInterfaceItem>("ItemFlag", [](KVInterfaceItem& i) { i.SetFlag(1); }, true),
        WorldSetterTest::Case<KVInterfaceItem>("ItemNumber", [](KVInterfaceItem& i) { i.SetNumber(7); }, true),
        WorldSetterTest::Case<KVIFaceLayout>("LayoutFlag", [](KVIFaceLayout& l) { l.SetFlag(1); }, true),
        WorldSetterTest::Case<KVIdeaMap>("IdeaMapConversation", [](KVIdeaMap& m) { m.SetConversationId(3); }, true),
        WorldSetterTest::Case<KVInventory>("IconCursor", [](KVInventory& i) { i.SetSecondCursorId(3); }, true)),
    [](const testing::TestParamInfo<SetterCase>& info) { return info.param.fName; });

// The depth is the low byte of its word; the flag is bit 15; the bits between
// are carried as read.
TEST_F(WorldRecordsTest, DepthAndFlagShareOneWordWithoutTouchingEachOther) {
    KVInterfaceItem item;
    // Bit 15, the flag, is set, and so are two of the bits between flag and depth; the depth
    // itself is 0.
    item.fDepthWord = 0x8A00;
    // 300 does not fit into a byte. It is 0x12C, of which the low byte 0x2C is kept, so the depth
    // becomes 44 and the bits above it do not change.
    item.SetDepth(300);
    EXPECT_EQ(item.GetDepth().Value(), 44u);
    EXPECT_EQ(item.fDepthWord, 0x8A2C);
    // Clearing the flag takes away 0x8000 and nothing else: 0x8A2C becomes 0x0A2C.
    item.SetFlag(0);
    EXPECT_EQ(item.fDepthWord, 0x0A2C);
    EXPECT_EQ(item.GetFlag(), 0);
    // Any non-zero value sets the one flag bit, so 2 reads back as 1 and does not reach the bits
    // of the depth.
    item.SetFlag(2);
    EXPECT_EQ(item.GetFlag(), 1);
    EXPECT_EQ(item.GetDepth().Value(), 44u);
    // The default depth is a separate constant and not what a new item starts with: the constant
    // is 255, the new item's depth is 0.
    EXPECT_EQ(KVInterfaceItem::DefaultDepth().Value(), 255u);
    EXPECT_EQ(KVInterfaceItem().GetDepth().Value(), 0u);
}

// Ids take the low 24 bits of their words; the marks above them stay, and an
// id too large for its bits does not spill into them.
TEST_F(WorldRecordsTest, AnAssetIdKeepsTheLocaleMarksOfItsWord) {
    KVAssetRef asset;
    // The upper byte of each word holds marks, here A5 and 80; the id below it is 1 in both.
    asset.fNameAndLocales = 0xA5000001;
    asset.fTriggersAndLocales = 0x80000001;
    asset.SetNameId(0x123456);
    // The upper byte 7F of this argument lies outside the 24 id bits and is dropped, so the word
    // keeps its own 80 and becomes 0x80000042.
    asset.SetTriggerListId(0x7F000042);
    EXPECT_EQ(asset.fNameAndLocales, 0xA5123456u);
    EXPECT_EQ(asset.GetNameId(), 0x123456u);
    EXPECT_EQ(asset.fTriggersAndLocales, 0x80000042u);
    EXPECT_EQ(asset.GetTriggerListId(), 0x42u);
}

TEST_F(WorldRecordsTest, ANewAssetHasKind6AndSetKindEmptiesTheDescriptor) {
    KVAssetRef asset;
    EXPECT_EQ(asset.GetKind(), KVAssetRef::kNewKind);
    asset.fDescriptor = "\x01" "x";
    // The kind shares its byte with other flags: 4 is the kind and 0x10 a flag beside it.
    asset.fFlags = 0x10 | 4;
    asset.SetKind(3);
    // The kind changes from 4 to 3 while the 0x10 stays, so 0x14 becomes 0x13.
    EXPECT_EQ(asset.fFlags, 0x13);
    EXPECT_TRUE(asset.IsFileBased());
    EXPECT_STREQ(asset.Descriptor().Text(), "");
}

TEST_F(WorldRecordsTest, SlotsOutsideTheSetReadAsZeroAndForgettingClearsEveryCopy) {
    ObjectRef<KVDefaultCursors> cursors = Stored<KVDefaultCursors>();
    // The id 7 is in two slots, so clearing only the first match would be noticed.
    cursors->fSlots = {7, 8, 7};
    EXPECT_EQ(cursors->SlotId(3), 0u);
    EXPECT_EQ(cursors->SlotId(-1), 0u);
    // The id of the object passed is what counts, not its class: an object of another class with
    // id 7 is enough to clear the slots.
    ObjectRef<KVDefaultHotSpots> cursor(new KVDefaultHotSpots, kAdoptRef);
    cursor->fID = 7;
    cursors->ForgetCursor(cursor.Get());
    EXPECT_EQ(cursors->fSlots, (std::array<uint32_t, 3>{0, 8, 0}));
    EXPECT_EQ(cursors->Dirty(), CNeoPersist::kChanged);

    ObjectRef<KVDefaultCursors> untouched = Stored<KVDefaultCursors>();
    // No slot was set to 7 here, and the set is marked changed all the same: the mark does not
    // depend on finding a match.
    untouched->ForgetCursor(cursor.Get());
    EXPECT_EQ(untouched->Dirty(), CNeoPersist::kChanged);
    ObjectRef<KVDefaultCursors> none = Stored<KVDefaultCursors>();
    // A null cursor is accepted and ends the call early, without a change mark.
    none->ForgetCursor(nullptr);
    EXPECT_EQ(none->Dirty(), CNeoPersist::kClean);
}

}  // namespace
