// Whole databases through the real store: each sequence of changes is
// committed, and the file it leaves is walked by the consistency check.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/GoldenFiles.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/RoundTripSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

using namespace roundtrip;

class StoreRoundTripTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterItems();
        RegisterBlobClass();
    }
    void TearDown() override {
        if (fStore != nullptr) {
            fStore->Close(false);
            delete fStore;
        }
    }

    // A new, empty database file.
    void CreateDatabase(const char* path) {
        fPath = path;
        fStore = CNeoObjectStore::NewDatabase();
        ASSERT_NE(fStore, nullptr);
        fStore->SetFileName(path);
        ASSERT_EQ(fStore->Create(), 0);
        ASSERT_EQ(fStore->Open(kReadWrite, true), 0);
    }
    void OpenDatabase(const char* path, uint32_t access = kReadWrite) {
        fPath = path;
        fStore = CNeoObjectStore::NewDatabase();
        ASSERT_NE(fStore, nullptr);
        fStore->SetFileName(path);
        ASSERT_EQ(fStore->Open(access, false), 0);
    }
    void Reopen() {
        fStore->Close(false);
        ASSERT_EQ(fStore->Open(kReadWrite, false), 0);
    }

    int32_t Add(int32_t classId, int32_t value) {
        Item* item = new Item(classId, value);
        fStore->AddObject(item, 0, 0);
        int32_t id = item->fID;
        item->ReleaseRef();
        return id;
    }
    // The object, with a reference for the caller; null when missing.
    ObjectRef<CNeoPersist> Find(int32_t classId, int32_t id) {
        return ObjectRef<CNeoPersist>(FindObjectById(classId, id, fStore), kAdoptRef);
    }
    std::optional<int32_t> ValueOf(int32_t classId, int32_t id) {
        ObjectRef<CNeoPersist> object = Find(classId, id);
        if (object.IsNull()) return std::nullopt;
        return static_cast<Item*>(object.Get())->fValue;
    }
    void Remove(int32_t classId, int32_t id) {
        ObjectRef<CNeoPersist> object = Find(classId, id);
        ASSERT_FALSE(object.IsNull()) << classId << "#" << id;
        fStore->RemoveObject(object.Get(), 0);
    }

    std::vector<uint8_t> Bytes(const std::string& path) const { return fFiles.Find(path)->fBytes; }

    // Commits and checks the file; answers what the check read.
    CheckResult CommitAndCheck(const char* step) {
        fStore->Commit(false);
        CheckResult result = CheckBytes(Bytes(fPath));
        EXPECT_TRUE(result.fViolations.empty()) << "after " << step << ":\n" << result.Text();
        return result;
    }

    RegistrySnapshot fRegistry;
    NeoApp fApp;
    MemoryFileSystem fFiles;
    DatabaseFilesScope fFilesScope{&fFiles};
    CNeoObjectStore* fStore = nullptr;
    std::string fPath;
};

uint64_t FreeBytes(const CheckResult& result) {
    uint64_t total = 0;
    for (const DatabaseCheckExtent& extent : result.fFreeExtents) total += extent.fLength;
    return total;
}

// Adds 40 objects of class 60, 3 of each subclass and 2 of each further
// class; answers the IDs by class.
std::map<int32_t, std::vector<int32_t>> Populate(const std::function<int32_t(int32_t, int32_t)>& add) {
    std::map<int32_t, std::vector<int32_t>> ids;
    for (int32_t i = 0; i < 40; ++i) ids[kBase].push_back(add(kBase, 1000 - i * 7));
    for (int32_t c = kFirstSub; c < kFirstSub + kSubCount; ++c)
        for (int32_t i = 0; i < 3; ++i) ids[c].push_back(add(c, c * 10 + i));
    for (int32_t c = kFirstOther; c < kFirstOther + kOtherCount; ++c)
        for (int32_t i = 0; i < 2; ++i) ids[c].push_back(add(c, -c - i));
    return ids;
}

TEST_F(StoreRoundTripTest, ManyClassesSubclassesAndObjectsSurviveCloseAndReopen) {
    CreateDatabase("C:\\round.db");
    auto ids = Populate([&](int32_t c, int32_t v) { return Add(c, v); });
    CheckResult result = CommitAndCheck("populating");

    // Class 1, class 60, its ten subclasses and ten more: 22 entries, so the
    // class index has split; 40 objects split class 60's ID index.
    EXPECT_EQ(result.fClasses.size(), 22u);
    EXPECT_EQ(result.fHeader.fClassCount, 22);
    const DatabaseCheckClass* base = result.Class(kBase);
    ASSERT_NE(base, nullptr);
    std::vector<int32_t> subclasses;
    for (int32_t c = kFirstSub; c < kFirstSub + kSubCount; ++c) subclasses.push_back(c);
    EXPECT_EQ(base->fSubclasses, subclasses);
    EXPECT_EQ(base->fObjectCount, 40u);
    ASSERT_EQ(base->fObjects.size(), 40u);
    ASSERT_GE(base->fSlots.size(), 2u);
    // The shared long index holds class 60's objects and its subclasses'.
    EXPECT_EQ(base->fSlots[1].fEntries, 40u + 3u * kSubCount);

    Reopen();
    for (const auto& [classId, list] : ids) {
        for (size_t i = 0; i < list.size(); ++i) {
            int32_t expected = classId == kBase                     ? 1000 - static_cast<int32_t>(i) * 7
                               : classId < kFirstSub + kSubCount ? classId * 10 + static_cast<int32_t>(i)
                                                                 : -classId - static_cast<int32_t>(i);
            EXPECT_EQ(ValueOf(classId, list[i]), expected) << classId << "#" << list[i];
        }
    }
    EXPECT_EQ(fStore->CountObjects(kBase, 0), 40);
    EXPECT_EQ(fStore->CountObjects(kBase, 1), 40 + 3 * kSubCount);

    // Added after reopening: IDs keep rising past the old ones.
    int32_t late = Add(kFirstSub, 5);
    EXPECT_GT(late, *std::max_element(ids[kBase].begin(), ids[kBase].end()));
    CommitAndCheck("adding after reopening");
}

TEST_F(StoreRoundTripTest, DeletionsFreeSpaceThatLaterObjectsReuse) {
    CreateDatabase("C:\\reuse.db");
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 48; ++i) ids.push_back(Add(kBase, i));
    for (int32_t i = 0; i < 8; ++i) Add(kFirstOther, i);
    CheckResult full = CommitAndCheck("adding 56");

    // Every other object of class 60 goes: holes all over the file.
    for (size_t i = 0; i < ids.size(); i += 2) Remove(kBase, ids[i]);
    CheckResult thinned = CommitAndCheck("removing 24");
    EXPECT_EQ(thinned.Class(kBase)->fObjectCount, 24u);
    EXPECT_FALSE(thinned.fFreeExtents.empty());
    for (size_t i = 0; i < ids.size(); i += 2) EXPECT_FALSE(ValueOf(kBase, ids[i]).has_value()) << ids[i];
    for (size_t i = 1; i < ids.size(); i += 2) EXPECT_EQ(ValueOf(kBase, ids[i]), static_cast<int32_t>(i));

    std::vector<int32_t> added;
    for (int32_t i = 0; i < 24; ++i) added.push_back(Add(kBase, 100 + i));
    CheckResult refilled = CommitAndCheck("adding 24 again");
    EXPECT_EQ(refilled.Class(kBase)->fObjectCount, 48u);
    // The new records took freed space before the file grew.
    EXPECT_LT(FreeBytes(refilled), FreeBytes(thinned));
    size_t inHoles = 0;
    for (const DatabaseCheckObject& object : refilled.Class(kBase)->fObjects)
        if (std::find(added.begin(), added.end(), object.fID) != added.end() && object.fMark < thinned.fLength)
            ++inHoles;
    EXPECT_GE(inHoles, added.size() / 2) << "of " << added.size() << "; file " << full.fLength << " -> "
                                         << thinned.fLength << " -> " << refilled.fLength;

    Reopen();
    CommitAndCheck("reopening");
    EXPECT_EQ(fStore->CountObjects(kBase, 0), 48);
}

TEST_F(StoreRoundTripTest, EmptyingAClassGivesAllItsSpaceBack) {
    CreateDatabase("C:\\empty.db");
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 36; ++i) ids.push_back(Add(kBase, i));
    CheckResult full = CommitAndCheck("adding 36");
    for (int32_t id : ids) Remove(kBase, id);
    CheckResult empty = CommitAndCheck("removing all");
    EXPECT_EQ(empty.Class(kBase)->fObjectCount, 0u);
    EXPECT_TRUE(empty.Class(kBase)->fObjects.empty());
    // Every record's space came back (the free list's own node may have
    // taken the end of the file, so the file need not shrink).
    EXPECT_GE(FreeBytes(empty) + (full.fLength - std::min(full.fLength, empty.fLength)), 36u * 16u)
        << "file " << full.fLength << " -> " << empty.fLength;
}

TEST_F(StoreRoundTripTest, SaveAsWritesACompleteCopyAndMovesToIt) {
    CreateDatabase("C:\\first.db");
    auto ids = Populate([&](int32_t c, int32_t v) { return Add(c, v); });
    CheckResult original = CommitAndCheck("populating");

    fStore->SetFileName("C:\\second.db");
    fPath = "C:\\second.db";
    CheckResult copy = CommitAndCheck("saving as");
    ASSERT_EQ(copy.fClasses.size(), original.fClasses.size());
    for (size_t c = 0; c < copy.fClasses.size(); ++c) {
        EXPECT_EQ(copy.fClasses[c].fClassId, original.fClasses[c].fClassId);
        EXPECT_EQ(copy.fClasses[c].fObjectCount, original.fClasses[c].fObjectCount);
        ASSERT_EQ(copy.fClasses[c].fObjects.size(), original.fClasses[c].fObjects.size());
        for (size_t o = 0; o < copy.fClasses[c].fObjects.size(); ++o)
            EXPECT_EQ(copy.fClasses[c].fObjects[o].fID, original.fClasses[c].fObjects[o].fID);
    }
    // The first file is left as it was committed.
    EXPECT_TRUE(CheckBytes(Bytes("C:\\first.db")).fViolations.empty());

    // Changes now go to the second file only.
    std::vector<uint8_t> firstBefore = Bytes("C:\\first.db");
    Add(kBase, 77);
    CommitAndCheck("adding to the copy");
    EXPECT_EQ(Bytes("C:\\first.db"), firstBefore);

    Reopen();
    EXPECT_EQ(ValueOf(kBase, ids[kBase][3]), 1000 - 3 * 7);
    EXPECT_EQ(fStore->CountObjects(kBase, 0), 41);
}

TEST_F(StoreRoundTripTest, BlobsKeepTheirDataBlocks) {
    CreateDatabase("C:\\blob.db");
    std::vector<int32_t> ids;
    for (uint32_t length : {5u, 100u, 300u}) {
        CNeoBlob* blob = new CNeoBlob();
        std::vector<uint8_t> bytes(length);
        for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 3 + length);
        fStore->AddObject(blob, 0, 0);
        blob->fData.SetBytes(bytes.data(), length);
        ids.push_back(blob->fID);
        blob->ReleaseRef();
    }
    CommitAndCheck("adding blobs");
    Reopen();
    for (size_t n = 0; n < ids.size(); ++n) {
        ObjectRef<CNeoPersist> object(FindObjectById(CNeoBlob::kClassId, ids[n], fStore), kAdoptRef);
        ASSERT_FALSE(object.IsNull());
        CNeoBlob* blob = static_cast<CNeoBlob*>(object.Get());
        const uint32_t length = blob->fData.Length();
        EXPECT_EQ(length, n == 0 ? 5u : n == 1 ? 100u : 300u);
        const uint8_t* bytes = static_cast<const uint8_t*>(blob->fData.Load());
        ASSERT_NE(bytes, nullptr);
        for (uint32_t i = 0; i < length; ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 3 + length)) << i;
    }
    // A replaced block of another length moves; the old space is freed.
    {
        ObjectRef<CNeoPersist> object(FindObjectById(CNeoBlob::kClassId, ids[1], fStore), kAdoptRef);
        std::vector<uint8_t> longer(260, 0x5A);
        static_cast<CNeoBlob*>(object.Get())->fData.SetBytes(longer.data(), 260);
    }
    CommitAndCheck("replacing a block");
    Remove(CNeoBlob::kClassId, ids[0]);
    CommitAndCheck("removing a blob");
}

// The hand-assembled file of GoldenFiles.h, read and then written by the store.
TEST_F(StoreRoundTripTest, ReadsAndExtendsAHandAssembledFile) {
    fFiles.Add("C:\\golden.db", golden::SmallDatabase().fBytes);
    OpenDatabase("C:\\golden.db");
    EXPECT_EQ(fStore->CountObjects(kBase, 0), 2);
    EXPECT_EQ(ValueOf(kBase, 2), 0x11111111);
    EXPECT_EQ(ValueOf(kBase, 3), 0x22222222);
    EXPECT_FALSE(ValueOf(kBase, 4).has_value());

    // A new object of a class that the file does not know yet takes the
    // file's 16-byte hole, the only extent that fits it exactly.
    Item* item = new Item(kFirstOther, 9);
    fStore->AddObject(item, 0, 0);
    EXPECT_EQ(item->fID, 4);
    EXPECT_EQ(item->fMark, golden::small::kHole);
    item->ReleaseRef();
    CommitAndCheck("adding to the golden file");
    Reopen();
    EXPECT_EQ(ValueOf(kFirstOther, 4), 9);
    EXPECT_EQ(ValueOf(kBase, 3), 0x22222222);
}

// The application's descriptor for data version 5 follows the first format
// asked for; a new database asks for 0x501 first, as the game's stores do.
// The older file must still be read in its own layout, and opening it for
// writing converts it to the layout written.
TEST_F(StoreRoundTripTest, ReadsAnOlderFormatAndConvertsItWhenOpenedForWriting) {
    CreateDatabase("C:\\new.db");
    CNeoObjectStore* fresh = fStore;
    fStore = nullptr;

    const std::vector<uint8_t> before = golden::Format400Database().fBytes;
    fFiles.Add("C:\\old.db", before);
    OpenDatabase("C:\\old.db", kReadOnly);
    EXPECT_EQ(ValueOf(kBase, 2), 0x11111111);
    EXPECT_EQ(ValueOf(kBase, 3), 0x22222222);
    fStore->Close(false);
    EXPECT_EQ(Bytes("C:\\old.db"), before);
    delete fStore;
    fStore = nullptr;

    OpenDatabase("C:\\old.db");
    EXPECT_FALSE(fStore->IsReadOnly());
    CheckResult converted = CheckBytes(Bytes(fPath));
    EXPECT_TRUE(converted.fViolations.empty()) << converted.Text();
    EXPECT_EQ(converted.fHeader.fFormatVersion, 0x501u);
    EXPECT_TRUE(converted.fHeader.fExtended);
    ASSERT_NE(converted.Class(kBase), nullptr);
    EXPECT_EQ(converted.Class(kBase)->fObjectCount, 2u);
    Reopen();
    EXPECT_EQ(ValueOf(kBase, 2), 0x11111111);
    EXPECT_EQ(ValueOf(kBase, 3), 0x22222222);
    Add(kBase, 5);
    CommitAndCheck("adding to the converted file");

    fresh->Close(false);
    delete fresh;
}

TEST_F(StoreRoundTripTest, ReadOnlyOpenWritesNothing) {
    fFiles.Add("C:\\golden.db", golden::SmallDatabase().fBytes);
    const std::vector<uint8_t> before = golden::SmallDatabase().fBytes;
    OpenDatabase("C:\\golden.db", kReadOnly);
    EXPECT_EQ(ValueOf(kBase, 3), 0x22222222);
    fStore->Commit(false);
    fStore->Close(false);
    EXPECT_EQ(Bytes("C:\\golden.db"), before);
}

}  // namespace
