/*
 * Runs the database dump and the check command against files made three ways: a sample written
 * through the object store, that sample with changes committed or bytes overwritten, and small
 * hand-made seeds. The dump reads a file with the database's own code while the raw check parses
 * the bytes separately, and many tests hold one reading against the other or against values picked
 * out of the bytes. The fixture starts the application and registers the sample classes before a
 * test body runs. Tests that work on a live store swap in a file system held in memory and put the
 * previous one back when they are done.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/classes/Query.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/lists/PartManager.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/TempFolder.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/tools/DumpTestSupport.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace KESTRO_UNITY_ID {

// The bytes of a hand-made file of tools/fuzz/seeds: "length N" gives the
// size, "OFFSET: HEX" lines place bytes, the rest is zero.
std::vector<uint8_t> SeedBytes(const std::string& name) {
    // The seeds are read from the source tree, not from the build folder. A seed that cannot be
    // opened records a failure and yields no bytes; the caller still runs on, since EXPECT does
    // not return.
    std::ifstream in(std::string(KESTRO_SOURCE_DIR) + "/tools/fuzz/seeds/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<uint8_t> bytes;
    std::string line;
    while (std::getline(in, line)) {
        // Cuts a comment off the line. Without a '#', find gives npos and substr keeps the whole
        // line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "length") {
            size_t length = 0;
            words >> length;
            // assign replaces all that was placed so far, so the length line has to come before
            // the offset lines. Without it the vector is empty and the first at() below throws.
            bytes.assign(length, 0);
            continue;
        }
        // Drops the colon and lets base 0 pick the number system from the prefix: "0x133:" is read
        // as hexadecimal 0x133, which is 307, and "307:" names the same place.
        size_t at = std::stoul(first.substr(0, first.size() - 1), nullptr, 0);
        std::string hex;
        for (std::string word; words >> word;) hex += word;
        // The words were joined first, so the digits may be grouped in any way on the line. Two
        // digits make one byte, and a single digit left over at the end is ignored. A byte placed
        // past the stated length throws instead of growing the file.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.at(at++) = static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Gives each test an application and a folder of its own. TearDown ends the application before the
// members are destroyed, so fFolder outlives it.
class DatabaseToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        fApplication = std::make_unique<NeoApp>();
        RegisterSampleClasses();
    }
    void TearDown() override { fApplication.reset(); }

    // Uses EXPECT because ASSERT can only return from a void function. After a failed write the
    // path is still returned, and the caller fails on its own when it reads the file.
    std::string WriteSample() {
        const std::string path = (fFolder / "sample.hdb").string();
        std::string message;
        EXPECT_EQ(WriteSampleDatabase(path, message), 0) << message;
        return path;
    }

    // Reads in binary mode so that no byte is translated. A file that cannot be opened gives an
    // empty vector, not an error.
    static std::vector<uint8_t> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<NeoApp> fApplication;
    TempFolder fFolder{"db-test"};
};

// The bytes of a database file after change has worked on it, opened for
// writing in memory, and a commit.
std::vector<uint8_t> Changed(const std::vector<uint8_t>& bytes, const std::function<void(CNeoObjectStore&)>& change) {
    // The store opens its file through a file system that is set for the whole process. It is
    // pointed at this local one for the length of the call, so it has to be put back before files
    // goes out of scope.
    MemoryFileSystem files;
    files.Add("C:\\CHANGED.HDB", bytes);
    kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
    // A failed ASSERT in the lambda returns from the lambda only, so the file system is restored
    // below on that path too. The store lives inside the lambda and is therefore gone before the
    // files it works on are taken away.
    const int32_t failed = CNeoFailure::Try([&] {
        ClosingObjectStore store;
        store.SetFileName("C:\\CHANGED.HDB");
        ASSERT_EQ(store.Open(kGenericRead | kGenericWrite, false), 0);
        {
            // The scope covers change alone and ends before the commit and the close.
            CurrentDatabaseScope scope(&store);
            change(store);
        }
        // The bytes returned below are those in the memory file, so whatever change did has to be
        // committed before the store is closed. Callers need no commit of their own.
        store.Commit(false);
        store.Close(false);
    });
    SetDatabaseFileSystem(previous);
    EXPECT_EQ(failed, 0);
    return files.Find("C:\\CHANGED.HDB")->fBytes;
}

// The object of classId with id in store, counted for the caller.
ObjectRef<CNeoPersist> Found(CNeoObjectStore& store, int32_t classId, int32_t id) {
    CNeoIDSelect key(id);
    // kAdoptRef takes over the count that FindObject hands out instead of adding another, so that
    // dropping the result releases the object.
    return ObjectRef<CNeoPersist>(store.FindObject(classId, &key, false, nullptr, nullptr, -1), kAdoptRef);
}

// --- The sample ---------------------------------------------------------------

struct SampleClassCase {
    // Also becomes the last part of the test's name, so it has to be unique within the suite and
    // made of letters, digits and underscores.
    const char* name;
    int32_t classId;
    // Direct parents only: SampleSketch lists SamplePicture here, not SampleItem above it.
    std::vector<int32_t> parents;
    // Objects of exactly this class. CNeoPersist expects 0 although the other classes descend from
    // it.
    uint32_t objects;
};

class SampleClassTest : public DatabaseToolTest, public ::testing::WithParamInterface<SampleClassCase> {};

TEST_P(SampleClassTest, TheDumpShowsTheClassWithItsParentsAndObjects) {
    const SampleClassCase& expected = GetParam();
    DatabaseSummary summary;
    std::string message;
    ASSERT_EQ(SummarizeDatabaseFile(WriteSample(), summary, message), 0) << message;

    const DumpClass* dumped = FindClass(summary, expected.classId);
    ASSERT_NE(dumped, nullptr);
    EXPECT_EQ(dumped->fName, expected.name);
    EXPECT_EQ(dumped->fParents, expected.parents);
    EXPECT_EQ(dumped->fObjectCount, expected.objects);
    // The count that the class states and the objects that were listed are compared separately,
    // since either one could be wrong alone. The loop below would pass on an empty list, so the
    // size is settled first.
    ASSERT_EQ(dumped->fObjects.size(), expected.objects);
    for (const DumpObject& object : dumped->fObjects) {
        EXPECT_NE(object.fMark, 0u);
        EXPECT_TRUE(object.fLength.has_value());
    }
}

// SampleLabel itself has no objects; its kinds hold them. Only the first and the last kind are
// listed, which covers both ends of the ID range from kFirstKind to kFirstKind + kKinds - 1.
INSTANTIATE_TEST_SUITE_P(
    Classes, SampleClassTest,
    ::testing::Values(SampleClassCase{"CNeoPersist", 1, {}, 0}, SampleClassCase{"CNeoBlob", 2, {1}, SampleCounts::kBlobs},
                      SampleClassCase{"SampleItem", SampleItem::kClassId, {1}, SampleCounts::kItems},
                      SampleClassCase{"SampleFolder", SampleFolder::kClassId, {1}, SampleCounts::kFolders},
                      SampleClassCase{"SampleNote", SampleNote::kClassId, {SampleItem::kClassId}, SampleCounts::kNotes},
                      SampleClassCase{"SamplePicture", SamplePicture::kClassId, {SampleItem::kClassId},
                                      SampleCounts::kPictures},
                      SampleClassCase{"SampleSketch", SampleSketch::kClassId, {SamplePicture::kClassId},
                                      SampleCounts::kSketches},
                      SampleClassCase{"PersistentList", PersistentList::kClassId, {1}, SampleCounts::kLists},
                      SampleClassCase{"CNeoPartMgr", CNeoPartMgr::kClassId, {1}, SampleCounts::kPartManagers},
                      SampleClassCase{"CNeoQuery", CNeoQuery::kClassId, {1}, SampleCounts::kQueries},
                      SampleClassCase{"SampleLabel", SampleLabel::kClassId, {1}, 0},
                      SampleClassCase{"SampleLabel12", SampleLabel::kFirstKind, {SampleLabel::kClassId},
                                      SampleCounts::kLabelsOfEachKind},
                      SampleClassCase{"SampleLabel21", SampleLabel::kFirstKind + SampleLabel::kKinds - 1,
                                      {SampleLabel::kClassId}, SampleCounts::kLabelsOfEachKind}),
    [](const ::testing::TestParamInfo<SampleClassCase>& info) { return std::string(info.param.name); });

// The fuzz programs start from the sample: it has a subclass list of more
// than one node.
TEST_F(DatabaseToolTest, TheSampleListsMoreSubclassesOfOneClassThanOneListNodeHolds) {
    DatabaseSummary summary;
    std::string message;
    ASSERT_EQ(SummarizeDatabaseFile(WriteSample(), summary, message), 0) << message;
    const DumpClass* labels = FindClass(summary, SampleLabel::kClassId);
    ASSERT_NE(labels, nullptr);
    std::vector<int32_t> kinds;
    // The comparison below is on order as well as content, so the subclasses have to be listed by
    // rising ID, starting at kFirstKind.
    for (int kind = 0; kind < SampleLabel::kKinds; ++kind) kinds.push_back(SampleLabel::kFirstKind + kind);
    EXPECT_EQ(labels->fSubclasses, kinds);
    // Guards the sample rather than the dump. If kKinds were lowered or the node capacity raised,
    // the list would fit in one node and the comparison above would still pass, but the walk over
    // several nodes would no longer be exercised.
    EXPECT_GT(kinds.size(), static_cast<size_t>(CNeoSubclass::kCapacity));
}

// The game registers its own classes at ids 39 ... 92; a tool that also
// registers the sample must not have one set replace the other.
TEST_F(DatabaseToolTest, TheSampleLeavesTheGameClassIdsFree) {
    // Both ends of the range are included. The fixture has registered the sample's classes by now,
    // so an ID taken by one of them shows up here with its number.
    for (int32_t id = 39; id <= 92; ++id) EXPECT_EQ(CNeoMetaClass::FromClassId(id), nullptr) << "class id " << id;
}

TEST_F(DatabaseToolTest, TheSampleHoldsTogetherAndTheDumpAgreesWithTheRawCheck) {
    const std::string path = WriteSample();
    const std::vector<uint8_t> bytes = Read(path);
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    DatabaseCheck check(file);
    // The layout tells the check how the sample's records are built, and it has to be set before
    // Run.
    check.SetLayout(&SampleRecordLayout);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(check.Run().empty()) << check.Violations().front();
    EXPECT_TRUE(check.Notes().empty());

    // Two readers of the same file: the database's own code and the raw parse.
    DatabaseSummary summary;
    std::string message;
    ASSERT_EQ(SummarizeDatabaseFile(path, summary, message), 0) << message;
    EXPECT_EQ(summary.fFileLength, bytes.size());
    EXPECT_EQ(summary.fClassCount, static_cast<int32_t>(check.Classes().size()));
    EXPECT_EQ(summary.fNextID, check.Header().fNextID);
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(summary.fClasses.size(), check.Classes().size());
    for (size_t c = 0; c < summary.fClasses.size(); ++c) {
        const DumpClass& dumped = summary.fClasses[c];
        const DatabaseCheckClass& raw = check.Classes()[c];
        // Both readers must give the classes in the same order. Once the IDs differ, the
        // comparisons below would set unrelated classes side by side, so the test ends here.
        ASSERT_EQ(dumped.fClassId, raw.fClassId);
        EXPECT_EQ(dumped.fParents, raw.fParents) << dumped.fClassId;
        EXPECT_EQ(dumped.fSubclasses, raw.fSubclasses) << dumped.fClassId;
        ASSERT_EQ(dumped.fObjects.size(), raw.fObjects.size()) << dumped.fClassId;
        for (size_t i = 0; i < dumped.fObjects.size(); ++i) {
            EXPECT_EQ(dumped.fObjects[i].fID, raw.fObjects[i].fID);
            EXPECT_EQ(dumped.fObjects[i].fMark, raw.fObjects[i].fMark);
            // An object dumped without a length counts as 0, which then matches only if the raw
            // parse also found 0.
            EXPECT_EQ(dumped.fObjects[i].fLength.value_or(0), raw.fObjects[i].fLength) << dumped.fObjects[i].fID;
        }
    }
}

TEST_F(DatabaseToolTest, TheSampleReadsBackItsNamesAndDataBlocks) {
    const std::string path = WriteSample();
    DatabaseSummary summary;
    std::string message;
    ASSERT_EQ(SummarizeDatabaseFile(path, summary, message), 0) << message;
    const DumpClass* notes = FindClass(summary, SampleNote::kClassId);
    const DumpClass* sketches = FindClass(summary, SampleSketch::kClassId);
    const DumpClass* folders = FindClass(summary, SampleFolder::kClassId);
    // The lambda below uses these pointers and fixed indexes without further tests. The exact
    // folder count makes index 3 the last folder.
    ASSERT_TRUE(notes != nullptr && sketches != nullptr && folders != nullptr);
    ASSERT_FALSE(notes->fObjects.empty());
    ASSERT_FALSE(sketches->fObjects.empty());
    ASSERT_EQ(folders->fObjects.size(), 4u);

    MemoryFileSystem files;
    // The store finds the file by this name, so it has to be the same string that SetFileName
    // gets.
    files.Add("C:\\SAMPLE.HDB", Read(path));
    kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
    const int32_t failed = CNeoFailure::Try([&] {
        ClosingObjectStore store;
        store.SetFileName("C:\\SAMPLE.HDB");
        // Opened for reading only; unlike Changed, nothing here is committed.
        ASSERT_EQ(store.Open(kGenericRead, false), 0);

        CNeoIDSelect key(notes->fObjects[0].fID);
        ObjectRef<CNeoPersist> found(store.FindObject(SampleNote::kClassId, &key, false, nullptr, nullptr, -1),
                                     kAdoptRef);
        auto* note = dynamic_cast<SampleNote*>(found.Get());
        // The cast gives null both when no object was found and when the store made one of another
        // class, so this one test covers both.
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->Name(), "Note 1");
        EXPECT_EQ(note->fLineCount, 1);
        const auto* text = static_cast<const char*>(note->fData.Load());
        ASSERT_NE(text, nullptr);
        // The name counts notes from 1 and the text counts them from 0, so "Note 1" holds the text
        // of note 0. The string is built from a pointer and a length, because the data block is
        // not assumed to end in a zero byte.
        EXPECT_EQ(std::string(text, note->fData.Length()), "Note 0, line 1: the quick brown fox.\n");

        // The same key object serves for the next search. Index 2 is the third sketch, which is
        // why its name ends in 3 and its stroke count is 30.
        key.SetID(sketches->fObjects[2].fID);
        ObjectRef<CNeoPersist> other(store.FindObject(SampleSketch::kClassId, &key, false, nullptr, nullptr, -1),
                                     kAdoptRef);
        auto* sketch = dynamic_cast<SampleSketch*>(other.Get());
        ASSERT_NE(sketch, nullptr);
        EXPECT_EQ(sketch->Name(), "Sketch 3");
        EXPECT_EQ(sketch->fStrokes, 30);
        EXPECT_EQ(sketch->fData.Length(), 48u);
        EXPECT_NE(sketch->fData.Load(), nullptr);

        key.SetID(folders->fObjects[3].fID);
        ObjectRef<CNeoPersist> third(store.FindObject(SampleFolder::kClassId, &key, false, nullptr, nullptr, -1),
                                     kAdoptRef);
        auto* folder = dynamic_cast<SampleFolder*>(third.Get());
        ASSERT_NE(folder, nullptr);
        ASSERT_NE(folder->fDescription.Text(), nullptr);
        EXPECT_EQ(std::string(folder->fDescription.Text()), "Folder 4 holds a quarter of the items.");
        store.Close(false);
    });
    SetDatabaseFileSystem(previous);
    EXPECT_EQ(failed, 0);
}

// --- Space given back --------------------------------------------------------

TEST_F(DatabaseToolTest, TheDumpListsTheFreeExtentsTheRawCheckFinds) {
    const std::vector<uint8_t> sample = Read(WriteSample());
    // Starts at -1 so that a call which leaves it unset cannot pass for the 0 of success.
    int32_t failure = -1;
    const DatabaseSummary before = SummarizeBytes(sample, failure);
    ASSERT_EQ(failure, 0);
    // A fresh sample has no free space, so the extents seen after the change come from the
    // removals alone.
    EXPECT_TRUE(before.fFreeExtents.empty());
    const DumpClass* blobs = FindClass(before, CNeoBlob::kClassId);
    // The lambda below reads the first two entries through this pointer, and the third blob has to
    // exist for the removed ones to have something behind them.
    ASSERT_TRUE(blobs != nullptr && blobs->fObjects.size() == SampleCounts::kBlobs);

    // The first two blobs (records and data blocks) go; the third stays
    // behind them so that the file does not shrink.
    const std::vector<uint8_t> bytes = Changed(sample, [&](CNeoObjectStore& store) {
        for (int i = 0; i < 2; ++i) {
            ObjectRef<CNeoPersist> blob = Found(store, CNeoBlob::kClassId, blobs->fObjects[i].fID);
            ASSERT_FALSE(blob.IsNull());
            // The ref is still held during the call, so the object cannot go away while the store
            // is removing it.
            store.RemoveObject(blob.Get(), 0);
        }
    });
    const DatabaseSummary after = SummarizeBytes(bytes, failure);
    ASSERT_EQ(failure, 0);
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    DatabaseCheck check(file);
    check.SetLayout(&SampleRecordLayout);
    EXPECT_TRUE(check.Run().empty()) << check.Violations().front();

    // Two empty lists would agree and prove nothing, and the JSON text below is built from the
    // first extent.
    ASSERT_FALSE(after.fFreeExtents.empty());
    ASSERT_EQ(after.fFreeExtents.size(), check.FreeExtents().size());
    for (size_t e = 0; e < after.fFreeExtents.size(); ++e) {
        EXPECT_EQ(after.fFreeExtents[e].fMark, check.FreeExtents()[e].fMark) << e;
        EXPECT_EQ(after.fFreeExtents[e].fLength, check.FreeExtents()[e].fLength) << e;
    }
    const std::string json = SummaryJson(after);
    // Spells out the writer's exact spacing. The search string also holds the opening bracket and
    // the indent, so the extent has to be the first one in the list.
    const std::string first = "{\"offset\": " + std::to_string(after.fFreeExtents[0].fMark) +
                              ", \"length\": " + std::to_string(after.fFreeExtents[0].fLength) + "}";
    EXPECT_NE(json.find("\"freeList\": [\n    " + first), std::string::npos) << json.substr(0, 800);
}

// --- A record that cannot be read --------------------------------------------

// The position of the ID-index entry {mark, id} in a file's bytes.
size_t IDEntryAt(const std::vector<uint8_t>& bytes, uint32_t mark, int32_t id) {
    // Both numbers are stored with the high byte first. Mark 2536 with ID 256, for instance, is
    // searched for as 00 00 09 E8 00 00 01 00. The first match in the file is taken.
    const uint8_t entry[8] = {static_cast<uint8_t>(mark >> 24), static_cast<uint8_t>(mark >> 16),
                              static_cast<uint8_t>(mark >> 8),  static_cast<uint8_t>(mark),
                              static_cast<uint8_t>(id >> 24),   static_cast<uint8_t>(id >> 16),
                              static_cast<uint8_t>(id >> 8),    static_cast<uint8_t>(id)};
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(entry), std::end(entry));
    // Does not stop the caller: when nothing matches, the result is the size of the file, and the
    // caller has to test for that before it writes there.
    EXPECT_NE(found, bytes.end()) << "no entry for object " << id;
    return static_cast<size_t>(found - bytes.begin());
}

TEST_F(DatabaseToolTest, AnUnreadableRecordIsMarkedAndTheDumpGoesOn) {
    std::vector<uint8_t> bytes = Read(WriteSample());
    int32_t failure = -1;
    const DatabaseSummary sound = SummarizeBytes(bytes, failure);
    ASSERT_EQ(failure, 0);
    const DumpClass* items = FindClass(sound, SampleItem::kClassId);
    ASSERT_NE(items, nullptr);
    // A copy, taken from the sound file, because its old mark is needed to find the entry and its
    // ID to recognise the object later.
    const DumpObject broken = items->fObjects.at(5);

    // The entry of the sixth item sends its record past the end of the file.
    const uint32_t past = static_cast<uint32_t>(bytes.size() + 800);
    const size_t at = IDEntryAt(bytes, broken.fMark, broken.fID);
    // Covers an entry that was not found, where at equals the file size, as well as the four bytes
    // about to be written.
    ASSERT_LT(at + 4, bytes.size());
    // Overwrites only the mark, the first half of the entry. The ID behind it stays as it was, so
    // the dump still lists the object and can be asked about it by ID.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(past >> (24 - 8 * i));

    const DatabaseSummary summary = SummarizeBytes(bytes, failure);
    // One record that cannot be read does not fail the dump as a whole: the result is 0 and the
    // trouble is told on the object itself.
    EXPECT_EQ(failure, 0);
    ASSERT_EQ(summary.fClasses.size(), sound.fClasses.size());
    for (size_t c = 0; c < summary.fClasses.size(); ++c) {
        const DumpClass& dumped = summary.fClasses[c];
        ASSERT_EQ(dumped.fObjects.size(), sound.fClasses[c].fObjects.size()) << dumped.fClassId;
        for (const DumpObject& object : dumped.fObjects) {
            if (object.fID == broken.fID) {
                // The mark is shown as the file gives it, even though nothing can be read there.
                EXPECT_EQ(object.fMark, past);
                EXPECT_NE(object.fUnreadable, 0);
                EXPECT_FALSE(object.fLength.has_value());
            } else {
                EXPECT_EQ(object.fUnreadable, 0) << object.fID;
                // A length is expected exactly where the class has a factory. A class without one
                // can have objects listed, but they carry no length and are not marked unreadable
                // either.
                EXPECT_EQ(object.fLength.has_value(), CNeoMetaClass::FromClassId(dumped.fClassId)->fFactory != nullptr)
                    << object.fID;
            }
        }
    }
    // The line breaks off before the failure code, so the test requires that a code is written but
    // not which one.
    const std::string line = "{\"id\": " + std::to_string(broken.fID) + ", \"offset\": " + std::to_string(past) +
                             ", \"length\": null, \"unreadable\": ";
    EXPECT_NE(SummaryJson(summary).find(line), std::string::npos);
}

// --- A class with more direct subclasses than one list node holds -----------

// Class 50 under class 1 with `count` subclasses 51, 52, ... entered in order;
// past eight the subclass list has an inner node over two leaves.
class SubclassListTest : public DatabaseToolTest, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int32_t kParent = 50;

    std::string WriteFile(int count) {
        // The new objects are not kept by the test: constructing a CNeoMetaClass is what lets
        // FromClassId find it. The guard keeps an ID that is already registered from being
        // registered a second time.
        if (CNeoMetaClass::FromClassId(kParent) == nullptr)
            new CNeoMetaClass(kParent, 1, "Shelf", nullptr, nullptr, kNeoNullTag);
        for (int32_t id = kParent + 1; id <= kParent + count; ++id) {
            if (CNeoMetaClass::FromClassId(id) == nullptr)
                new CNeoMetaClass(id, kParent, ("Shelf" + std::to_string(id)).c_str(), nullptr, nullptr, kNeoNullTag);
        }
        const std::string path = (fFolder / "subclasses.hdb").string();
        // Opening and working report separately: openCode tells whether the database opened, and
        // the returned value whether the work in the lambda failed.
        int16_t openCode = 0;
        std::string message;
        const int32_t failed = WithHostDatabase(path, true, openCode, message, [&](CNeoObjectStore& store) {
            // The order of this loop is the order the test expects back, so it has to run upwards
            // from kParent + 1.
            for (int32_t id = kParent + 1; id <= kParent + count; ++id)
                EXPECT_TRUE(store.EnterClass(CNeoMetaClass::FromClassId(id))) << id;
            store.Commit(false);
        });
        EXPECT_EQ(openCode, 0);
        EXPECT_EQ(failed, 0) << message;
        return path;
    }
};

TEST_P(SubclassListTest, TheDumpListsEverySubclassInEntryOrder) {
    const int count = GetParam();
    const std::string path = WriteFile(count);
    DatabaseSummary summary;
    std::string message;
    ASSERT_EQ(SummarizeDatabaseFile(path, summary, message), 0) << message;

    std::vector<int32_t> entered;
    // For a count of 9 this is 51 to 59, in the order in which WriteFile entered them.
    for (int32_t id = kParent + 1; id <= kParent + count; ++id) entered.push_back(id);
    const DumpClass* parent = FindClass(summary, kParent);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->fSubclasses, entered);
    for (const int32_t id : entered) {
        const DumpClass* sub = FindClass(summary, id);
        ASSERT_NE(sub, nullptr) << id;
        EXPECT_EQ(sub->fParents, std::vector<int32_t>{kParent}) << id;
    }

    // The raw reading of the file sees the same list, and the file holds.
    const std::vector<uint8_t> bytes = Read(path);
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    // No layout is set, because this file holds classes but no objects whose records would have to
    // be taken apart.
    DatabaseCheck check(file);
    EXPECT_TRUE(check.Run().empty()) << check.Violations().front();
    for (const DatabaseCheckClass& raw : check.Classes()) {
        if (raw.fClassId == kParent) {
            EXPECT_EQ(raw.fSubclasses, entered);
        }
    }
}

// With eight entries to a node, 9 is the smallest count that needs a second leaf, and 17 is one
// more than two full leaves could hold.
INSTANTIATE_TEST_SUITE_P(Counts, SubclassListTest, ::testing::Values(9, 12, 17));

// --- Sample records as the raw check reads them -----------------------------

// Names are stored as a length byte and the characters: the check finds each
// item's and folder's data block behind the name as stored, so that every
// byte of the file is some record's, node's, block's or free.
TEST_F(DatabaseToolTest, TheCheckFindsEveryDataBlockOfTheSample) {
    const CheckResult sample = CheckFileBytes(Read(WriteSample()), &SampleRecordLayout);
    EXPECT_TRUE(sample.fViolations.empty()) << sample.Text();
    EXPECT_EQ(sample.fUnaccounted, 0u);
}

// Records placed in space given back keep the bytes that were there behind
// what they store. Pictures go (their blocks are filler bytes) and items with
// short names and no block take their space.
TEST_F(DatabaseToolTest, RecordsInReusedSpaceHoldTogether) {
    const std::vector<uint8_t> sample = Read(WriteSample());
    int32_t failure = -1;
    const DatabaseSummary summary = SummarizeBytes(sample, failure);
    ASSERT_EQ(failure, 0);
    const DumpClass* pictures = FindClass(summary, SamplePicture::kClassId);
    ASSERT_NE(pictures, nullptr);
    const std::vector<uint8_t> bytes = Changed(sample, [&](CNeoObjectStore& store) {
        for (const DumpObject& object : pictures->fObjects) {
            ObjectRef<CNeoPersist> picture = Found(store, SamplePicture::kClassId, object.fID);
            ASSERT_FALSE(picture.IsNull());
            store.RemoveObject(picture.Get(), 0);
        }
        // Puts the removals into the file before the new items ask for space. Changed makes a
        // second commit after the lambda for the items themselves.
        store.Commit(false);
        for (int i = 0; i < 20; ++i) {
            // The ref ends with each turn of the loop, so from AddObject until the commit it is
            // the store that has to keep what it needs of the item.
            ObjectRef<SampleItem> item(new SampleItem(), kAdoptRef);
            // "R0" to "R19" are two or three characters long, so much of the name field keeps the
            // bytes that were there before. A reader that looked past the length byte would
            // stumble over them.
            item->SetName("R" + std::to_string(i));
            store.AddObject(item.Get(), 0, 0);
        }
    });
    const CheckResult reused = CheckFileBytes(bytes, &SampleRecordLayout);
    EXPECT_TRUE(reused.fViolations.empty()) << reused.Text();
    EXPECT_EQ(reused.fUnaccounted, 0u);
    // Objects are counted by exact class, so the removed pictures do not lower this number
    // although their class descends from SampleItem.
    EXPECT_EQ(reused.Class(SampleItem::kClassId)->fObjects.size(), SampleCounts::kItems + 20u);
}

// One way to spoil a note's record, with the text that the check has to give for it.
struct RecordDamage {
    const char* name;
    // Changes the bytes of an item's record at mark whose name is nameLength long.
    std::function<void(std::vector<uint8_t>&, uint32_t mark, uint8_t nameLength)> change;
    // What follows "class 97 object N" in the report. It is searched for as part of a line, so it
    // may stop before numbers that are awkward to predict.
    const char* expected;
};

class SampleRecordDamageTest : public DatabaseToolTest, public ::testing::WithParamInterface<RecordDamage> {};

TEST_P(SampleRecordDamageTest, IsReported) {
    std::vector<uint8_t> bytes = Read(WriteSample());
    int32_t failure = -1;
    const DatabaseSummary summary = SummarizeBytes(bytes, failure);
    ASSERT_EQ(failure, 0);
    // The first note: prefix, number, then its name.
    const DumpObject note = FindClass(summary, SampleNote::kClassId)->fObjects.at(0);
    // Six bytes of prefix and four of the number put the name's length byte at mark + 10. The data
    // block reference follows the characters: for "Note 1", six characters long, it is at mark +
    // 10 + 1 + 6, which is mark + 17.
    const uint32_t nameAt = note.fMark + 6 + 4;
    GetParam().change(bytes, note.fMark, bytes.at(nameAt));
    const CheckResult damaged = CheckFileBytes(bytes, &SampleRecordLayout);
    const std::string expected = "class 97 object " + std::to_string(note.fID) + GetParam().expected;
    bool found = false;
    // One matching line is enough, since a single damage may bring further violations with it.
    for (const std::string& line : damaged.fViolations) found = found || line.find(expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << expected << "\" among:\n" << damaged.Text();
}

// Writes the high byte first, as the file stores its numbers: 1004 becomes 00 00 03 EC. at()
// throws if the place lies outside the file.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// 1004 is 125 times 8 plus 4, so it is off the 8-byte grid. The second case points the block at
// the record that refers to it, which makes the two overlap. The third claims 40 characters in a
// 32-byte field and leaves the block reference alone.
const RecordDamage kRecordDamages[] = {
    {"BlockOffTheBoundary",
     [](std::vector<uint8_t>& b, uint32_t mark, uint8_t length) { PutU32(b, mark + 10 + 1 + length, 1004); },
     ": data block position 1004 outside the record area or not a multiple of 8"},
    {"BlockOverTheRecord",
     [](std::vector<uint8_t>& b, uint32_t mark, uint8_t length) { PutU32(b, mark + 10 + 1 + length, mark); },
     " data block at"},
    {"NameTooLong", [](std::vector<uint8_t>& b, uint32_t mark, uint8_t) { b.at(mark + 10) = 40; },
     ": the text at byte 10 holds 40 characters, more than its 32-byte field"},
};

INSTANTIATE_TEST_SUITE_P(Records, SampleRecordDamageTest, ::testing::ValuesIn(kRecordDamages),
                         [](const ::testing::TestParamInfo<RecordDamage>& info) { return std::string(info.param.name); });

// --- Damage the check must name ----------------------------------------------

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
    // The reverse of PutU32: each turn moves the value up by one byte and adds the next, so 00 00
    // 03 EC is read as 1004.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | bytes.at(at + i);
    return value;
}

// Where the damage goes in the sample after two of its blobs were removed
// (so that it has free extents): the first note's data block reference, the
// remaining blob's, the free list's root leaf and its last extent.
struct DamageSite {
    // Stays 0 when no note was found; the test tells a complete site by this and fBlob.
    int32_t fNote = 0;
    uint32_t fNoteBlockAt = 0;  // the reference (position, length) in the file
    int32_t fBlob = 0;
    uint32_t fBlobBlockAt = 0;
    uint32_t fFreeRoot = 0;
    DatabaseCheckExtent fLastFree;
    // Size before the damage, and so the place where bytes added at the end begin.
    size_t fLength = 0;
};

// Has to match the check's line to the last character, because the damage cases compare whole
// violations and not parts of them.
std::string Unaccounted(uint32_t length, uint32_t at) {
    return "unaccounted space: the " + std::to_string(length) + " bytes at " + std::to_string(at) +
           " are held by no record, node or data block and not on the free list";
}

// A reference gives a block's exact length, but its space is held in steps of eight. The first
// note's text is 37 bytes: 37 + 7 is 44, and clearing the low three bits leaves 40. A multiple of
// eight stays as it is.
uint32_t Round8(uint32_t length) { return (length + 7u) & ~7u; }

struct SampleDamage {
    const char* name;
    // Damages the bytes in place and answers the violations the check must
    // report (among others).
    std::function<std::vector<std::string>(std::vector<uint8_t>&, const DamageSite&)> damage;
};

// Each case starts from the same prepared file and gets the places it may damage, so that it need
// not search for them.
class SampleDamageTest : public DatabaseToolTest, public ::testing::WithParamInterface<SampleDamage> {
protected:
    // Builds the file, has it checked while still sound, and fills site from the check's own
    // findings. It returns a value and so can only use EXPECT; the test has to make sure that site
    // was filled.
    std::vector<uint8_t> SoundFile(DamageSite& site) {
        const std::vector<uint8_t> sample = Read(WriteSample());
        int32_t failure = -1;
        const DatabaseSummary summary = SummarizeBytes(sample, failure);
        EXPECT_EQ(failure, 0);
        const DumpClass* blobs = FindClass(summary, CNeoBlob::kClassId);
        EXPECT_TRUE(blobs != nullptr && blobs->fObjects.size() == SampleCounts::kBlobs);
        std::vector<uint8_t> bytes = Changed(sample, [&](CNeoObjectStore& store) {
            // The ref that Found returns is a temporary and lives until the end of the statement,
            // so the object stays held throughout RemoveObject.
            for (int i = 0; i < 2; ++i) store.RemoveObject(Found(store, CNeoBlob::kClassId, blobs->fObjects[i].fID).Get(), 0);
        });
        MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
        DatabaseCheck check(file);
        check.SetLayout(&SampleRecordLayout);
        // Shows the file to be without violations before the damage, so those found later were
        // brought in by the case.
        EXPECT_THAT(check.Run(), ::testing::IsEmpty());
        EXPECT_EQ(check.Unaccounted(), 0u);
        EXPECT_FALSE(check.FreeExtents().empty());
        for (const DatabaseCheckClass& entry : check.Classes()) {
            // front() below must not be called on an empty list, and some classes, such as
            // CNeoPersist, have no objects.
            if (entry.fObjects.empty()) continue;
            const DatabaseCheckObject& first = entry.fObjects.front();
            // A note: prefix, number, name (a length byte and the characters),
            // then the reference; a blob: prefix, then the reference.
            if (entry.fClassId == SampleNote::kClassId) {
                site.fNote = first.fID;
                site.fNoteBlockAt = first.fMark + 10 + 1 + bytes.at(first.fMark + 10);
            } else if (entry.fClassId == CNeoBlob::kClassId) {
                site.fBlob = first.fID;
                // The reference follows the 6-byte prefix directly. With a position and a length
                // of four bytes each, a blob's record comes to 14 bytes, the length the dump gives
                // for the blob of the hand-made file.
                site.fBlobBlockAt = first.fMark + 6;
            }
        }
        // The header keeps the position of the free list's root at byte 4. It is read from the
        // changed bytes, because the sample had no free extents before the blobs went.
        site.fFreeRoot = GetU32(bytes, 4);
        site.fLastFree = check.FreeExtents().back();
        site.fLength = bytes.size();
        return bytes;
    }
};

TEST_P(SampleDamageTest, IsReported) {
    DamageSite site;
    std::vector<uint8_t> bytes = SoundFile(site);
    ASSERT_TRUE(site.fNote != 0 && site.fBlob != 0);
    // Works on bytes in place and has to run before the check. The expected lines are worked out
    // here, not in the table, because they hold positions known only once the file exists.
    const std::vector<std::string> expected = GetParam().damage(bytes, site);
    const CheckResult damaged = CheckFileBytes(bytes, &SampleRecordLayout);
    // Contains compares whole strings and lets other violations stand beside the expected ones.
    for (const std::string& violation : expected) EXPECT_THAT(damaged.fViolations, ::testing::Contains(violation));
}

const SampleDamage kSampleDamages[] = {
    // A block reference is a position and a length, or neither; the block's
    // space is then held by nothing.
    {"NoteBlockWithoutLength",
     [](std::vector<uint8_t>& b, const DamageSite& s) -> std::vector<std::string> {
         // Position and length are both read before anything is overwritten, since the expected
         // lines name the old values.
         const uint32_t block = GetU32(b, s.fNoteBlockAt);
         const uint32_t length = GetU32(b, s.fNoteBlockAt + 4);
         // The position stays, so the first line can name it. With the length gone nothing claims
         // the space any more: the note's 37 bytes are reported as 40 unaccounted ones.
         PutU32(b, s.fNoteBlockAt + 4, 0);
         return {"class 97 object " + std::to_string(s.fNote) + ": data block at " + std::to_string(block) +
                     " has length 0",
                 Unaccounted(Round8(length), block)};
     }},
    {"NoteBlockWithoutPosition",
     [](std::vector<uint8_t>& b, const DamageSite& s) -> std::vector<std::string> {
         const uint32_t block = GetU32(b, s.fNoteBlockAt);
         const uint32_t length = GetU32(b, s.fNoteBlockAt + 4);
         PutU32(b, s.fNoteBlockAt, 0);
         // This line names the length as the reference holds it, 37 for the first note, while the
         // line for the lost space names the rounded 40.
         return {"class 97 object " + std::to_string(s.fNote) + ": data block of " + std::to_string(length) +
                     " bytes has position 0",
                 Unaccounted(Round8(length), block)};
     }},
    {"BlobBlockWithoutPosition",
     [](std::vector<uint8_t>& b, const DamageSite& s) -> std::vector<std::string> {
         const uint32_t block = GetU32(b, s.fBlobBlockAt);
         const uint32_t length = GetU32(b, s.fBlobBlockAt + 4);
         // The same damage as for the note, but on a record without a name, where the reference
         // sits at a fixed distance from the mark.
         PutU32(b, s.fBlobBlockAt, 0);
         return {"class 2 object " + std::to_string(s.fBlob) + ": data block of " + std::to_string(length) +
                     " bytes has position 0",
                 Unaccounted(Round8(length), block)};
     }},
    // Space that nothing holds.
    {"NoteBlockCutShort",
     [](std::vector<uint8_t>& b, const DamageSite& s) -> std::vector<std::string> {
         const uint32_t block = GetU32(b, s.fNoteBlockAt);
         const uint32_t length = GetU32(b, s.fNoteBlockAt + 4);
         // The reference now claims only the first 8 bytes. Of the 40 that the note's block takes
         // up, 32 remain, starting at block + 8. The block has to be longer than 8 bytes for this
         // to leave anything.
         PutU32(b, s.fNoteBlockAt + 4, 8);
         return {Unaccounted(Round8(length) - 8, block + 8)};
     }},
    {"LastFreeExtentForgotten",
     [](std::vector<uint8_t>& b, const DamageSite& s) -> std::vector<std::string> {
         // The root is the list's only leaf: flags (leaf, root), version, count.
         EXPECT_EQ(b.at(s.fFreeRoot), 0xC0);
         // The count is a 16-bit number with its high byte first, at byte 6 of the node. Lowering
         // it by one hides the last extent without touching its entry. In an inner node the same
         // field would count children, hence the look at the flags above.
         const uint16_t count = static_cast<uint16_t>((b.at(s.fFreeRoot + 6) << 8) | b.at(s.fFreeRoot + 7));
         b.at(s.fFreeRoot + 6) = static_cast<uint8_t>((count - 1) >> 8);
         b.at(s.fFreeRoot + 7) = static_cast<uint8_t>(count - 1);
         return {Unaccounted(s.fLastFree.fLength, s.fLastFree.fMark)};
     }},
    {"FileGrown",
     [](std::vector<uint8_t>& b, const DamageSite& s) -> std::vector<std::string> {
         // resize fills the new bytes with zeros. The 16 bytes start exactly at the old end, where
         // neither a record nor the free list reaches.
         b.resize(s.fLength + 16);
         return {Unaccounted(16, static_cast<uint32_t>(s.fLength))};
     }},
};

INSTANTIATE_TEST_SUITE_P(Sample, SampleDamageTest, ::testing::ValuesIn(kSampleDamages),
                         [](const ::testing::TestParamInfo<SampleDamage>& info) { return std::string(info.param.name); });

// --- What the dump shows of records without a description ---------------------

// The IDs of the ID-list tree at root as the file's bytes hold them: nodes of
// the current layout (6-byte prefix, count, then per entry a 4-byte child
// position or ID).
std::vector<int32_t> StoredIdList(const std::vector<uint8_t>& bytes, uint32_t root) {
    std::vector<int32_t> ids;
    // Goes down the tree in entry order, so the IDs come out in the order of the list. The
    // function calls itself, which is why it is a named std::function captured by reference.
    std::function<void(uint32_t)> walk = [&](uint32_t node) {
        // The top bit of a node's first byte marks a leaf. It decides whether the entries are IDs
        // or positions of further nodes.
        const bool leaf = (bytes.at(node) & 0x80) != 0;
        const int count = (bytes.at(node + 6) << 8) | bytes.at(node + 7);
        for (int i = 0; i < count; ++i) {
            // Entries begin behind the 6-byte prefix and the 2-byte count, so entry 0 is at node +
            // 8 and entry 2 at node + 16.
            const uint32_t value = GetU32(bytes, node + 8 + 4 * static_cast<size_t>(i));
            if (leaf) {
                ids.push_back(static_cast<int32_t>(value));
            } else {
                walk(value);
            }
        }
    };
    walk(root);
    return ids;
}

TEST_F(DatabaseToolTest, TheDumpShowsAPersistentListWithTheIDsItsFileHolds) {
    const std::vector<uint8_t> bytes = Read(WriteSample());
    int32_t failure = -1;
    const DatabaseSummary summary = SummarizeBytes(bytes, failure);
    ASSERT_EQ(failure, 0);
    const DumpClass* lists = FindClass(summary, PersistentList::kClassId);
    ASSERT_TRUE(lists != nullptr && lists->fObjects.size() == 1u);
    const DumpObject& list = lists->fObjects[0];
    ASSERT_EQ(list.fFields.size(), 1u);
    EXPECT_EQ(list.fFields[0].fName, "fList");
    EXPECT_EQ(list.fFields[0].fKind, DumpField::Kind::kIds);

    // The record: the prefix, then the part reference (count, tree position, ...).
    const uint32_t count = GetU32(bytes, list.fMark + 6);
    const std::vector<int32_t> stored = StoredIdList(bytes, GetU32(bytes, list.fMark + 10));
    // Makes sure that the walk passes through an inner node; a list that fits in one leaf would
    // leave that branch untried.
    ASSERT_GT(count, static_cast<uint32_t>(CNeoIDList::kCapacity));  // a tree of more than one node
    EXPECT_EQ(stored.size(), count);
    EXPECT_EQ(list.fFields[0].fNumbers, stored);
    // Only the first two IDs are spelled out. The comma at the end requires at least one more
    // behind them.
    const std::string shown = "{\"id\": " + std::to_string(list.fID) + ", \"offset\": " + std::to_string(list.fMark) +
                              ", \"length\": 32, \"fields\": {\"fList\": [" + std::to_string(stored[0]) + ", " +
                              std::to_string(stored[1]) + ", ";
    EXPECT_NE(SummaryJson(summary).find(shown), std::string::npos);
}

// --- A hand-made file -------------------------------------------------------

TEST_F(DatabaseToolTest, TheDumpOfAHandMadeFileIsExact) {
    int32_t failure = -1;
    const DatabaseSummary summary = SummarizeBytes(SeedBytes("one-blob.seed"), failure);
    ASSERT_EQ(failure, 0);
    // The whole text is compared, spacing and order of keys included, so a change to the JSON
    // writer has to be repeated here. The numbers fit together: the class index starts at 256,
    // right behind the 256-byte header, nextID 257 is one above the only object's ID, and class 1
    // has index root 0 because it has no objects.
    EXPECT_EQ(SummaryJson(summary), R"({
  "fileLength": 2560,
  "header": {
    "dataVersion": 5,
    "formatVersion": "0x501",
    "freeListRoot": 0,
    "classIndexRoot": 256,
    "classCount": 2,
    "nextID": 257,
    "databaseID": 1710268416,
    "markSize": 4,
    "headerLength": 256,
    "versionsStored": true,
    "slotsPerClassEntry": 6,
    "idSize": 4,
    "tagSize": 4,
    "classEntriesPerNode": 16,
    "partClassStored": true,
    "partKeyStored": true,
    "partElementStored": true
  },
  "freeList": [],
  "classes": [
    {
      "id": 1,
      "name": "CNeoPersist",
      "parents": [],
      "subclasses": [2],
      "objectCount": 0,
      "temporary": false,
      "indexes": [{"indexClass": 7, "ownerClass": 1, "keyTag": "ID  ", "rootOffset": 0}],
      "objects": []
    },
    {
      "id": 2,
      "name": "CNeoBlob",
      "parents": [1],
      "subclasses": [],
      "objectCount": 1,
      "temporary": false,
      "indexes": [{"indexClass": 7, "ownerClass": 2, "keyTag": "ID  ", "rootOffset": 2272}],
      "objects": [
        {"id": 256, "offset": 2536, "length": 14}
      ]
    }
  ]
}
)");
    // The raw check accepts the same bytes, so the text above describes a file that holds
    // together.
    EXPECT_TRUE(DatabaseCheck::CheckBytes(SeedBytes("one-blob.seed")).empty());
}

struct SeedCase {
    const char* name;
    const char* seed;
    int32_t failure;  // 0: the file opens
    // 0 stands for an empty database as well as for a refused file, so only the failure code tells
    // the two apart.
    size_t classes;
};

class SeedTest : public DatabaseToolTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(SeedTest, TheFuzzSeedsAreReadAsTheirLayoutSays) {
    int32_t failure = -1;
    const DatabaseSummary summary = SummarizeBytes(SeedBytes(GetParam().seed), failure);
    EXPECT_EQ(failure, GetParam().failure);
    // Compared for refused files too: a summary must not be left with classes from a file that did
    // not open.
    EXPECT_EQ(summary.fClasses.size(), GetParam().classes);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeedTest,
                         ::testing::Values(SeedCase{"Empty", "empty-0x501.seed", 0, 0},
                                           SeedCase{"Format0x400", "header-0x400.seed", 0, 0},
                                           SeedCase{"OneByteShort", "short-255.seed", CNeoFailure::kBadData, 0},
                                           SeedCase{"OneBlob", "one-blob.seed", 0, 2}),
                         [](const ::testing::TestParamInfo<SeedCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    size_t at;  // where the header is changed: a big-endian value of `width` bytes
    int width;
    uint32_t value;
    const char* message;
};

class RefusedLayoutTest : public DatabaseToolTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLayoutTest, TheDumpNamesTheLayoutItDoesNotRead) {
    const RefusedCase& c = GetParam();
    std::vector<uint8_t> bytes = SeedBytes("one-blob.seed");
    // Writes the high byte first in as many bytes as the field has. The value 5 with width 2 at
    // place 33 puts 0 at byte 33 and 5 at byte 34.
    for (int i = 0; i < c.width; ++i) bytes.at(c.at + i) = static_cast<uint8_t>(c.value >> (8 * (c.width - 1 - i)));
    const std::string path = (fFolder / "refused.hdb").string();
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before the dump opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    DatabaseSummary summary;
    std::string message;
    // A layout that is not read has a code of its own, different from the kBadData that a damaged
    // header gives.
    EXPECT_EQ(SummarizeDatabaseFile(path, summary, message), CNeoFailure::kNoFormat);
    EXPECT_EQ(message, c.message);
}

// Byte 20 holds the format number, so the first two cases turn the seed's 0x501 into other
// numbers. The third leaves the number alone and changes only the extension, which is why its
// message still says 0x501.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RefusedLayoutTest,
    ::testing::Values(RefusedCase{"Format502", 20, 4, 0x502, "a database in layout 0x502, which kestro does not read"},
                      RefusedCase{"Format100", 20, 4, 0x100, "a database in layout 0x100, which kestro does not read"},
                      // Five slots per class entry, where 0x501 has six.
                      RefusedCase{"OtherExtension", 33, 2, 5,
                                  "a database in layout 0x501 with another header extension, which kestro does not "
                                  "read"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Text, zeros, and a header too short: no format number that a database has.
TEST_F(DatabaseToolTest, AFileThatIsNoDatabaseIsCalledSo) {
    const std::string path = (fFolder / "other.hdb").string();
    // The first two contents are 300 bytes long, more than a 256-byte header, so they are refused
    // for what they hold. The last has only seven bytes and is too short to hold one.
    for (const std::string& content : {std::string(300, 'x'), std::string(300, '\0'), std::string("garbage")}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        DatabaseSummary summary;
        std::string message;
        // The code itself is left open, since these contents may be refused for different reasons.
        // The message has to begin with the same words for all of them.
        EXPECT_NE(SummarizeDatabaseFile(path, summary, message), 0);
        EXPECT_EQ(message.find("not a database file"), 0u) << message;
    }
}

// A header whose extension ends past the length it claims is bad data; debug
// builds say where the reading found it, release builds keep the message.
TEST_F(DatabaseToolTest, BadHeaderBytesAreReportedWithTheirPlaceInDebugBuilds) {
    const std::string path = WriteSample();
    {
        // Opening for both reading and writing changes the file in place; opening for output alone
        // would empty it. The block around it closes the file before the dump reads it.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(30);
        // Bytes 30 and 31 are the header length, high byte first: 256 becomes 40.
        const char headerLength40[] = {0, 40};
        file.write(headerLength40, sizeof headerLength40);
    }
    DatabaseSummary summary;
    std::string message;
    EXPECT_EQ(SummarizeDatabaseFile(path, summary, message), CNeoFailure::kBadData);
    EXPECT_EQ(message.find("not a database file"), 0u) << message;
    // Comparing with kDebugBuild checks both kinds of build in one line: the source place has to
    // be there in a debug build and absent in a release build.
    EXPECT_EQ(message.find("StoreHeader.cpp:") != std::string::npos, kDebugBuild) << message;
}

// --- The check command ---------------------------------------------------------

struct CheckCommandCase {
    const char* name;
    size_t at;  // a big-endian 32-bit value of the one-blob file is changed (0: none)
    uint32_t value;
    // Violations change the exit code and warnings do not: the case that only warns prints a line
    // and still ends with kToolDone.
    int exit;
    // Compared as a whole, so an empty string means that nothing at all may be printed.
    const char* out;  // what the command prints on standard output
};

class CheckCommandTest : public DatabaseToolTest, public ::testing::WithParamInterface<CheckCommandCase> {};

TEST_P(CheckCommandTest, AnswersByViolationsAndNotByWarnings) {
    const CheckCommandCase& c = GetParam();
    std::vector<uint8_t> bytes = SeedBytes("one-blob.seed");
    // Place 0 can stand for no change because no case needs to alter the first bytes of the file.
    if (c.at != 0)
        for (int i = 0; i < 4; ++i) bytes.at(c.at + i) = static_cast<uint8_t>(c.value >> (24 - 8 * i));
    const std::string path = (fFolder / "checked.hdb").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCheckCommand(path, out, err), c.exit) << err.str();
    EXPECT_EQ(out.str(), c.out);
}

// Class 2's entry starts at 0x133: its container ID at 0x138; its object
// count at 0x142.
INSTANTIATE_TEST_SUITE_P(
    Files, CheckCommandTest,
    ::testing::Values(CheckCommandCase{"Holds", 0, 0, kToolDone, ""},
                      CheckCommandCase{"WarnedOnly", 0x138, 77, kToolDone,
                                       "warning: class 2: container ID 77 names no object\n"},
                      CheckCommandCase{"Violated", 0x142, 2, kToolViolations,
                                       "class 2 ID index \"ID  \": 1 entries, object count 2\n"}),
    [](const ::testing::TestParamInfo<CheckCommandCase>& info) { return std::string(info.param.name); });

TEST_F(DatabaseToolTest, TheCheckCommandFailsOnAFileItCannotOpen) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string path = (fFolder / "missing.hdb").string();
    EXPECT_EQ(RunCheckCommand(path, out, err), kToolFailed);
    // The complaint goes to the error stream alone, so standard output carries nothing but the
    // findings of the check.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "kestro-db: " + path + ": no such file\n");
}

TEST_F(DatabaseToolTest, AMissingFileIsReportedNotCreated) {
    const std::string path = (fFolder / "missing.hdb").string();
    DatabaseSummary summary;
    std::string message;
    EXPECT_NE(SummarizeDatabaseFile(path, summary, message), 0);
    EXPECT_FALSE(message.empty());
    // Opening a file that is not there must not leave an empty one behind, as a store opened for
    // writing might.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Reading every object of a file larger than the memory budget purges what
// the walk has passed; the walk must not lose the nodes it stands in.
TEST_F(DatabaseToolTest, TheDumpOfAFileLargerThanTheBudgetPurgesAsItGoes) {
    const std::string path = WriteSample();
    // The budget is a global that later tests share. It is saved here and put back before the
    // first ASSERT, because an early return would leave the small value in force.
    const int32_t budget = PersistentMemoryBudget;
    // 16384 bytes, set only after the sample has been written, so that the small budget applies to
    // the reading and not to the writing.
    PersistentMemoryBudget = 16 * 1024;
    DatabaseSummary summary;
    std::string message;
    const int32_t failed = SummarizeDatabaseFile(path, summary, message);
    PersistentMemoryBudget = budget;
    ASSERT_EQ(failed, 0) << message;
    const DumpClass* items = FindClass(summary, SampleItem::kClassId);
    ASSERT_NE(items, nullptr);
    // A walk that lost its node to a purge could end early without reporting a failure, so the
    // number of items is checked as well as the code.
    EXPECT_EQ(items->fObjects.size(), static_cast<size_t>(SampleCounts::kItems));
}

}  // namespace
