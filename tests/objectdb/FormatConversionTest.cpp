// Files written in every older record layout, with enough content for
// multi-level trees, are converted when opened for writing under the game's
// application object, and read back whole.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ObjectRef.h"
#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/objects/PersistentMemory.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/OldLayoutApp.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/RoundTripSupport.h"
#include "tests/objectdb/StoreTestSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

using namespace roundtrip;

constexpr int32_t kLongIndex = -7;
constexpr int32_t kBaseObjects = 48;  // 36 stay after the deletions: more than a node holds
constexpr int32_t kConversionStarts = 256;
constexpr int32_t kConversionEnds = 257;

// The game's application object, recording its notices.
class RecordingApp : public NeoApp {
public:
    void Notify(int32_t code) override { fNotices.push_back(code); }
    std::vector<int32_t> fNotices;
};

struct OldLayout {
    const char* fName;
    uint32_t fFormatVersion;
    uint32_t fDataVersion;
    // Formats from 0x301 on store the owner class, so there the subclasses
    // share their parent's long index.
    bool Inherits() const { return fFormatVersion >= 0x301; }
};

std::string LayoutName(const testing::TestParamInfo<OldLayout>& info) { return info.param.fName; }

// What a file holds: each class's objects with their values, and the blobs
// with their lengths (the bytes follow from the length).
struct Content {
    std::map<int32_t, std::map<int32_t, int32_t>> fValues;
    std::map<int32_t, uint32_t> fBlobs;

    size_t ObjectsOf(int32_t classId) const {
        auto found = fValues.find(classId);
        return found == fValues.end() ? 0 : found->second.size();
    }
};

uint8_t BlobByte(uint32_t length, uint32_t i) { return static_cast<uint8_t>(i * 5 + length); }

class FormatConversionTest : public testing::TestWithParam<OldLayout> {
protected:
    void SetUp() override { RegisterClasses(GetParam().Inherits()); }

    // The database's classes and the items. An application object takes the
    // whole registry with it when it goes, so each one's successor registers
    // again.
    static void RegisterClasses(bool inherited) {
        RegisterStoreClasses();
        RegisterBlobClass();
        RegisterItems(inherited);
    }

    // The item classes; class 60 declares a long index on "valu", which its
    // subclasses inherit when inherited is set.
    static void RegisterItems(bool inherited) {
        new CNeoMetaClass(kBase, 1, "Item", &MakeItem<kBase>, nullptr, kNeoNullTag);
        RegisterEach(std::make_integer_sequence<int32_t, kSubCount + kOtherCount>());
        CNeoMetaClass::FromClassId(kBase)->AddIndex(kLongIndex, kValueTag, kBase, inherited);
    }

    std::unique_ptr<CNeoObjectStore> OpenStore(uint32_t access) {
        std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
        store->SetFileName(fPath.c_str());
        EXPECT_EQ(store->Open(access, false), 0);
        return store;
    }

    // Writes the file in the layout under test with the application of that
    // layout: 23 classes (the class index splits), 36 objects left in class 60
    // (its ID and long indexes get inner nodes), subclasses, blobs, and
    // deletions that leave free space.
    void WriteOldFile() {
        {
            OldLayoutApp app(GetParam().fFormatVersion, GetParam().fDataVersion);
            WriteContent();
        }
        fOldBytes = Bytes();
        RegisterClasses(GetParam().Inherits());
    }
    void WriteContent() {
        std::unique_ptr<CNeoObjectStore> store(CNeoObjectStore::NewDatabase());
        store->SetFileName(fPath.c_str());
        ASSERT_EQ(store->Create(), 0);
        ASSERT_EQ(store->Open(kReadWrite, true), 0);
        std::vector<int32_t> base;
        auto add = [&](int32_t classId, int32_t value) {
            Item* item = new Item(classId, value);
            store->AddObject(item, 0, 0);
            fContent.fValues[classId][item->fID] = value;
            const int32_t id = item->fID;
            item->ReleaseRef();
            return id;
        };
        for (int32_t i = 0; i < kBaseObjects; ++i) base.push_back(add(kBase, 1000 - i * 7));
        for (int32_t c = kFirstSub; c < kFirstSub + kSubCount; ++c)
            for (int32_t i = 0; i < 3; ++i) add(c, c * 10 + i);
        for (int32_t c = kFirstOther; c < kFirstOther + kOtherCount; ++c)
            for (int32_t i = 0; i < 2; ++i) add(c, -c - i);
        std::vector<int32_t> blobs;
        for (uint32_t length : {7u, 120u, 333u}) {
            CNeoBlob* blob = new CNeoBlob();
            store->AddObject(blob, 0, 0);
            std::vector<uint8_t> bytes(length);
            for (uint32_t i = 0; i < length; ++i) bytes[i] = BlobByte(length, i);
            blob->fData.SetBytes(bytes.data(), length);
            fContent.fBlobs[blob->fID] = length;
            blobs.push_back(blob->fID);
            blob->ReleaseRef();
        }
        store->Commit(false);

        auto remove = [&](int32_t classId, int32_t id) {
            ObjectRef<CNeoPersist> object(FindObjectById(classId, id, store.get()), kAdoptRef);
            ASSERT_FALSE(object.IsNull()) << classId << "#" << id;
            store->RemoveObject(object.Get(), 0);
            if (classId == CNeoBlob::kClassId)
                fContent.fBlobs.erase(id);
            else
                fContent.fValues[classId].erase(id);
        };
        for (size_t i = 0; i < base.size(); i += 4) remove(kBase, base[i]);
        for (int32_t c = kFirstSub; c < kFirstSub + 3; ++c) remove(c, fContent.fValues[c].begin()->first);
        remove(CNeoBlob::kClassId, blobs[1]);
        store->Commit(false);
        store->Close(false);
    }

    std::vector<uint8_t> Bytes() const { return fFiles.Find(fPath)->fBytes; }

    // Every object and blob of the content is found with its value or bytes.
    void ExpectContent(CNeoObjectStore* store) {
        for (const auto& [classId, objects] : fContent.fValues) {
            EXPECT_EQ(store->CountObjects(classId, 0), static_cast<int32_t>(objects.size())) << classId;
            for (const auto& [id, value] : objects) {
                ObjectRef<CNeoPersist> object(FindObjectById(classId, id, store), kAdoptRef);
                ASSERT_FALSE(object.IsNull()) << classId << "#" << id;
                EXPECT_EQ(static_cast<Item*>(object.Get())->fValue, value) << classId << "#" << id;
            }
        }
        for (const auto& [id, length] : fContent.fBlobs) {
            ObjectRef<CNeoPersist> object(FindObjectById(CNeoBlob::kClassId, id, store), kAdoptRef);
            ASSERT_FALSE(object.IsNull()) << "blob #" << id;
            CNeoBlob* blob = static_cast<CNeoBlob*>(object.Get());
            ASSERT_EQ(blob->fData.Length(), length);
            const uint8_t* bytes = static_cast<const uint8_t*>(blob->fData.Load());
            ASSERT_NE(bytes, nullptr);
            for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(bytes[i], BlobByte(length, i)) << "blob #" << id << " @" << i;
        }
    }

    // The raw check of the file as it is now: no findings, no lost bytes.
    CheckResult Check(const char* step) {
        CheckResult result = CheckBytes(Bytes());
        EXPECT_TRUE(result.fViolations.empty()) << step << ":\n" << result.Text();
        EXPECT_EQ(result.fUnaccounted, 0u) << step;
        return result;
    }

    // Entries the long index of class 60 holds: its own objects, and its
    // subclasses' when they share it.
    size_t LongIndexEntries(bool inherited) const {
        size_t entries = fContent.ObjectsOf(kBase);
        if (inherited)
            for (int32_t c = kFirstSub; c < kFirstSub + kSubCount; ++c) entries += fContent.ObjectsOf(c);
        return entries;
    }

    // The converted file for the command-line check, when a folder is named.
    void Export() const {
        const char* folder = std::getenv("KESTRO_CONVERTED_DIR");
        if (folder == nullptr) return;
        std::ofstream out(std::filesystem::path(folder) / (std::string(GetParam().fName) + ".hdb"), std::ios::binary);
        const std::vector<uint8_t> bytes = Bytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    RegistrySnapshot fRegistry;
    SavedValue<int32_t> fBudget{&PersistentMemoryBudget};
    MemoryFileSystem fFiles;
    DatabaseFilesScope fFilesScope{&fFiles};
    std::string fPath = "C:\\old.db";
    Content fContent;
    std::vector<uint8_t> fOldBytes;
};

TEST_P(FormatConversionTest, TheOldLayoutIsWrittenAsItsFormatLaysOut) {
    WriteOldFile();
    const CheckResult old = Check("the old file");
    EXPECT_EQ(old.fHeader.fLayoutVersion, GetParam().fFormatVersion);
    EXPECT_EQ(old.fHeader.fDataVersion, GetParam().fDataVersion);
    EXPECT_EQ(old.fHeader.fExtended, GetParam().fFormatVersion >= 0x500);
    EXPECT_GT(old.fClasses.size(), 16u);
    ASSERT_NE(old.Class(kBase), nullptr);
    EXPECT_EQ(old.Class(kBase)->fObjects.size(), fContent.ObjectsOf(kBase));
    ASSERT_GE(old.Class(kBase)->fSlots.size(), 2u);
    EXPECT_EQ(old.Class(kBase)->fSlots[1].fEntries, LongIndexEntries(GetParam().Inherits()));
    EXPECT_FALSE(old.fFreeExtents.empty());
}

TEST_P(FormatConversionTest, OpeningReadOnlyReadsTheOldLayoutAndWritesNothing) {
    WriteOldFile();
    RecordingApp app;
    app.MakeFormat(nullptr, true, 0x501, NeoApp::kDataVersion);  // as the game's stores ask first
    std::unique_ptr<CNeoObjectStore> store = OpenStore(kReadOnly);
    ExpectContent(store.get());
    store->Commit(false);
    store->Close(false);
    store.reset();
    EXPECT_EQ(Bytes(), fOldBytes);
    EXPECT_TRUE(app.fNotices.empty());
}

TEST_P(FormatConversionTest, OpeningForWritingConvertsAtOnceAndKeepsEveryObject) {
    WriteOldFile();
    const CheckResult old = CheckBytes(fOldBytes);
    RecordingApp app;
    app.MakeFormat(nullptr, true, 0x501, NeoApp::kDataVersion);
    std::unique_ptr<CNeoObjectStore> store = OpenStore(kReadWrite);
    EXPECT_EQ(app.fNotices, (std::vector<int32_t>{kConversionStarts, kConversionEnds}));

    // Converted before anything else is read.
    const CheckResult converted = Check("after converting");
    EXPECT_EQ(converted.fHeader.fFormatVersion, 0x501u);
    EXPECT_EQ(converted.fHeader.fDataVersion, NeoApp::kDataVersion);
    EXPECT_TRUE(converted.fHeader.fExtended);
    EXPECT_EQ(converted.fHeader.fSlotsPerClassEntry, 6);
    EXPECT_EQ(converted.fHeader.fNextID, old.fHeader.fNextID);
    ASSERT_EQ(converted.fClasses.size(), old.fClasses.size());
    for (size_t i = 0; i < old.fClasses.size(); ++i) {
        const DatabaseCheckClass& before = old.fClasses[i];
        const DatabaseCheckClass& after = converted.fClasses[i];
        EXPECT_EQ(after.fClassId, before.fClassId);
        EXPECT_EQ(after.fObjectCount, before.fObjectCount) << before.fClassId;
        EXPECT_EQ(after.fSubclasses, before.fSubclasses) << before.fClassId;
        ASSERT_EQ(after.fSlots.size(), before.fSlots.size()) << before.fClassId;
        for (size_t k = 0; k < before.fSlots.size(); ++k) {
            EXPECT_EQ(after.fSlots[k].fEntries, before.fSlots[k].fEntries) << before.fClassId << " slot " << k;
            EXPECT_EQ(after.fSlots[k].fOwnerClass, before.fSlots[k].fOwnerClass) << before.fClassId;
        }
        ASSERT_EQ(after.fObjects.size(), before.fObjects.size()) << before.fClassId;
        for (size_t k = 0; k < before.fObjects.size(); ++k)
            EXPECT_EQ(after.fObjects[k].fID, before.fObjects[k].fID) << before.fClassId;
    }
    // Formats before 0x400 store no key tags; the converted file names them.
    ASSERT_GE(converted.Class(kBase)->fSlots.size(), 2u);
    EXPECT_EQ(converted.Class(kBase)->fSlots[0].fKeyTag, NeoCode("ID  "));
    EXPECT_EQ(converted.Class(kBase)->fSlots[1].fKeyTag, kValueTag);

    ExpectContent(store.get());
    store->Close(false);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    ExpectContent(store.get());

    // The converted file takes new objects in its new layout.
    Item* item = new Item(kFirstOther, 4242);
    store->AddObject(item, 0, 0);
    fContent.fValues[kFirstOther][item->fID] = 4242;
    item->ReleaseRef();
    {
        ObjectRef<CNeoPersist> gone(
            FindObjectById(kBase, fContent.fValues[kBase].begin()->first, store.get()), kAdoptRef);
        ASSERT_FALSE(gone.IsNull());
        fContent.fValues[kBase].erase(fContent.fValues[kBase].begin());
        store->RemoveObject(gone.Get(), 0);
    }
    store->Commit(false);
    Check("after adding to the converted file");
    ExpectContent(store.get());
    store->Close(false);
    Export();
}

// After the conversion the metaclasses are brought in step: an index that a
// class declares now is built from its objects, one it no longer declares is
// dropped with its file space.
TEST_P(FormatConversionTest, ConvertObjectsBuildsNewIndexesAndDropsOldOnes) {
    WriteOldFile();
    CNeoMetaClass::FromClassId(kFirstOther)->AddIndex(kLongIndex, kValueTag, kFirstOther, false);
    CNeoMetaClass::FromClassId(kBase)->RemoveIndex(kLongIndex, kValueTag, true);

    RecordingApp app;
    app.MakeFormat(nullptr, true, 0x501, NeoApp::kDataVersion);
    std::unique_ptr<CNeoObjectStore> store = OpenStore(kReadWrite);
    store->ConvertObjects();
    store->Commit(false);
    const CheckResult result = Check("after converting the objects");
    ASSERT_NE(result.Class(kFirstOther), nullptr);
    ASSERT_EQ(result.Class(kFirstOther)->fSlots.size(), 2u);
    EXPECT_EQ(result.Class(kFirstOther)->fSlots[1].fIndexClass, kLongIndex);
    EXPECT_EQ(result.Class(kFirstOther)->fSlots[1].fKeyTag, kValueTag);
    EXPECT_EQ(result.Class(kFirstOther)->fSlots[1].fEntries, fContent.ObjectsOf(kFirstOther));
    EXPECT_EQ(result.Class(kBase)->fSlots.size(), 1u);
    EXPECT_EQ(result.Class(kFirstSub)->fSlots.size(), 1u);
    ExpectContent(store.get());
    store->Close(false);
}

// Subclasses that now share their parent's index: an old layout that cannot
// store the owner refuses the rebuild and keeps its file; the converted
// file builds the shared index.
class OwnerlessLayoutTest : public FormatConversionTest {};

TEST_P(OwnerlessLayoutTest, AnIndexNowInheritedIsBuiltOnlyInALayoutThatStoresOwners) {
    WriteOldFile();
    CNeoMetaClass::FromClassId(kBase)->AddIndex(kLongIndex, kValueTag, kBase, true);
    {
        OldLayoutApp old(GetParam().fFormatVersion, GetParam().fDataVersion);
        std::unique_ptr<CNeoObjectStore> store = OpenStore(kReadWrite);
        EXPECT_EQ(CNeoFailure::Try([&] { store->ConvertObjects(); }), static_cast<int16_t>(CNeoFailure::kNoFormat));
        EXPECT_EQ(CNeoFailure::LastCode(), static_cast<int16_t>(CNeoFailure::kNoFormat));
        store->Close(false);
    }
    EXPECT_EQ(Bytes(), fOldBytes);
    RegisterClasses(false);
    CNeoMetaClass::FromClassId(kBase)->AddIndex(kLongIndex, kValueTag, kBase, true);

    RecordingApp app;
    app.MakeFormat(nullptr, true, 0x501, NeoApp::kDataVersion);
    std::unique_ptr<CNeoObjectStore> store = OpenStore(kReadWrite);
    store->ConvertObjects();
    store->Commit(false);
    const CheckResult result = Check("after sharing the index");
    ASSERT_GE(result.Class(kFirstSub)->fSlots.size(), 2u);
    EXPECT_EQ(result.Class(kFirstSub)->fSlots[1].fOwnerClass, kBase);
    EXPECT_EQ(result.Class(kBase)->fSlots[1].fEntries, LongIndexEntries(true));
    ExpectContent(store.get());
    store->Close(false);
}

// The game's application keeps the layout of the first store that asked it
// for one. A file in a newer layout, opened for writing after an older one,
// keeps its own layout through commits and reopenings.
class NewerLayoutTest : public FormatConversionTest {};

TEST_P(NewerLayoutTest, AFileInANewerLayoutIsNotConvertedDown) {
    {
        RecordingApp writer;
        WriteContent();
    }
    RegisterClasses(GetParam().Inherits());
    const CheckResult before = Check("the new file");
    ASSERT_EQ(before.fHeader.fFormatVersion, 0x501u);

    RecordingApp app;
    app.MakeFormat(nullptr, false, 0x400, NeoApp::kDataVersion);  // as a store of an older file asks first
    std::unique_ptr<CNeoObjectStore> store = OpenStore(kReadWrite);
    EXPECT_TRUE(app.fNotices.empty());
    for (int32_t round = 0; round < 2; ++round) {
        Item* item = new Item(kFirstOther, 500 + round);
        store->AddObject(item, 0, 0);
        fContent.fValues[kFirstOther][item->fID] = 500 + round;
        item->ReleaseRef();
        store->Commit(false);
        const CheckResult after = Check("after a commit");
        EXPECT_EQ(after.fHeader.fFormatVersion, 0x501u);
        EXPECT_EQ(after.fHeader.fDatabaseID, before.fHeader.fDatabaseID);
        ExpectContent(store.get());
        store->Close(false);
        ASSERT_EQ(store->Open(kReadWrite, false), 0);
    }
    ExpectContent(store.get());
    store->Close(false);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormatConversionTest,
                         testing::Values(OldLayout{"F200", 0x200, 5}, OldLayout{"F300", 0x300, 5},
                                         OldLayout{"F301", 0x301, 5}, OldLayout{"F400", 0x400, 5},
                                         OldLayout{"F500", 0x500, 5}, OldLayout{"F400DataVersion3", 0x400, 3},
                                         OldLayout{"F501DataVersion7", 0x501, 7}),
                         LayoutName);

INSTANTIATE_TEST_SUITE_P(Layouts, OwnerlessLayoutTest,
                         testing::Values(OldLayout{"F200", 0x200, 5}, OldLayout{"F300", 0x300, 5}), LayoutName);

INSTANTIATE_TEST_SUITE_P(Layouts, NewerLayoutTest, testing::Values(OldLayout{"F501", 0x501, 5}), LayoutName);

}  // namespace
