#include "objectdb/check/DatabaseCheck.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/lists/PartManager.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/lists/RecordFields.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/objectdb/GoldenFiles.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/OldLayoutApp.h"

namespace KESTRO_UNITY_ID {

using golden::Image;
namespace small = golden::small;

std::optional<DatabaseCheck::RecordLayout> SmallLayout(int32_t classId, const DatabaseCheckHeader&) {
    if (classId != small::kItemClass) return std::nullopt;
    return DatabaseCheck::RecordLayout{small::kRecordLength, {}, {}, {}};
}

std::vector<std::string> CheckImage(const std::vector<uint8_t>& bytes) {
    MemoryFile file(std::make_shared<MemoryFileData>(bytes), false);
    DatabaseCheck check(file);
    check.SetLayout(&SmallLayout);
    return check.Run();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(DatabaseCheckTest, HandAssembledDatabaseHolds) {
    Image image = golden::SmallDatabase();
    MemoryFile file(std::make_shared<MemoryFileData>(image.fBytes), false);
    DatabaseCheck check(file);
    check.SetLayout(&SmallLayout);
    EXPECT_TRUE(check.Run().empty()) << Joined(check.Violations());

    const DatabaseCheckHeader& header = check.Header();
    EXPECT_EQ(header.fDataVersion, 5u);
    EXPECT_EQ(header.fFormatVersion, 0x501u);
    EXPECT_EQ(header.fNextID, 4);
    EXPECT_EQ(header.fDatabaseID, 0x12345678u);

    ASSERT_EQ(check.Classes().size(), 2u);
    const DatabaseCheckClass& base = check.Classes()[0];
    const DatabaseCheckClass& item = check.Classes()[1];
    EXPECT_EQ(base.fClassId, 1);
    EXPECT_EQ(base.fSubclasses, std::vector<int32_t>{60});
    EXPECT_EQ(item.fParents, std::vector<int32_t>{1});
    ASSERT_EQ(item.fObjects.size(), 2u);
    EXPECT_EQ(item.fObjects[0].fID, 2);
    EXPECT_EQ(item.fObjects[0].fMark, small::kObject2);
    EXPECT_EQ(item.fObjects[1].fID, 3);
    EXPECT_EQ(item.fObjects[1].fLength, small::kRecordLength);

    ASSERT_EQ(check.FreeExtents().size(), 1u);
    EXPECT_EQ(check.FreeExtents()[0].fMark, small::kHole);
    // header, class node, subclass list, ID index, two records, free-list node
    EXPECT_EQ(check.Extents().size(), 7u);
    EXPECT_TRUE(check.Notes().empty());
}

TEST(DatabaseCheckTest, ReadsTheOlderLayoutOfFormat400) {
    Image image = golden::Format400Database();
    MemoryFile file(std::make_shared<MemoryFileData>(image.fBytes), false);
    DatabaseCheck check(file);
    check.SetLayout(&SmallLayout);
    EXPECT_TRUE(check.Run().empty()) << Joined(check.Violations());
    EXPECT_FALSE(check.Header().fExtended);
    EXPECT_EQ(check.Header().fSlotsPerClassEntry, 6);
    ASSERT_EQ(check.Classes().size(), 2u);
    EXPECT_EQ(check.Classes()[1].fSlots.at(0).fKeyTag, 0x49442020u);
    ASSERT_EQ(check.Classes()[1].fObjects.size(), 2u);
    EXPECT_EQ(check.Classes()[1].fObjects[1].fMark, golden::old::kObject3);
}

TEST(DatabaseCheckTest, ClassWithoutLayoutIsNotedNotFailed) {
    Image image = golden::SmallDatabase();
    MemoryFile file(std::make_shared<MemoryFileData>(image.fBytes), false);
    DatabaseCheck check(file);
    check.SetLayout(nullptr);
    EXPECT_TRUE(check.Run().empty()) << Joined(check.Violations());
    ASSERT_EQ(check.Notes().size(), 1u);
    EXPECT_NE(check.Notes()[0].find("class 60"), std::string::npos);
}

// Without a layout a record's length is its prefix only: the bytes behind it,
// up to what starts next, may be its own and are not judged; the rest of the
// file still is.
TEST(DatabaseCheckTest, OnlyTheBytesBehindARecordOfUnknownLengthGoUnjudged) {
    Image image = golden::SmallDatabase();
    image.fBytes.resize(small::kLength + 8);
    MemoryFile file(std::make_shared<MemoryFileData>(image.fBytes), false);
    DatabaseCheck check(file);
    check.SetLayout(nullptr);
    EXPECT_EQ(check.Run(), std::vector<std::string>{"unaccounted space: the 8 bytes at 2848 are held by no record, "
                                                    "node or data block and not on the free list"});
    EXPECT_EQ(check.Unaccounted(), 8u);
}

struct Corruption {
    const char* name;
    std::function<void(Image&)> change;
    const char* expected;  // a part of one violation's text
};

// Where object 3's record is, by its ID-index entry; the class has no layout.
struct Misplaced {
    const char* name;
    uint32_t mark;
    const char* expected;
};

class UnknownLayoutPositionTest : public testing::TestWithParam<Misplaced> {};

TEST_P(UnknownLayoutPositionTest, IsReported) {
    Image image = golden::SmallDatabase();
    image.U32(small::kIDIndex + 16, GetParam().mark);
    MemoryFile file(std::make_shared<MemoryFileData>(image.fBytes), false);
    DatabaseCheck check(file);
    check.SetLayout(nullptr);
    const std::vector<std::string>& violations = check.Run();
    bool found = false;
    for (const std::string& line : violations) found = found || line.find(GetParam().expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << GetParam().expected << "\" among:\n" << Joined(violations);
}

const Misplaced kMisplaced[] = {
    {"OnAnotherRecord", small::kObject2, "class 60 object 3 (length unknown) at 2536 overlaps class 60 object 2"},
    {"InsideTheIDIndex", small::kIDIndex + 8, "object 3 (length unknown) at 2280 overlaps ID index node at 2272"},
    {"InTheFreeList", small::kHole, "overlaps class 60 object 3 (length unknown)"},
    {"OffTheBoundary", small::kObject3 + 4, "record position 2572 outside the record area or not a multiple of 8"},
    {"InTheHeader", 128, "record position 128 outside the record area"},
    {"PastTheEnd", small::kLength + 64, "runs past the end of the file"},
};

INSTANTIATE_TEST_SUITE_P(RecordsWithoutLayout, UnknownLayoutPositionTest, testing::ValuesIn(kMisplaced),
                         [](const testing::TestParamInfo<Misplaced>& info) { return info.param.name; });

class DatabaseCheckCorruptionTest : public testing::TestWithParam<Corruption> {};

TEST_P(DatabaseCheckCorruptionTest, IsReported) {
    Image image = golden::SmallDatabase();
    GetParam().change(image);
    std::vector<std::string> violations = CheckImage(image.fBytes);
    bool found = false;
    for (const std::string& line : violations) found = found || line.find(GetParam().expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << GetParam().expected << "\" among:\n" << Joined(violations);
}

using namespace small;

const Corruption kCorruptions[] = {
    {"Truncated255", [](Image& i) { i.fBytes.resize(255); }, "shorter than the 256-byte header"},
    {"HeaderLength40", [](Image& i) { i.U16(30, 40); }, "header length 40 ends before its extension (50)"},
    {"HeaderLength300", [](Image& i) { i.U16(30, 300); }, "header length 300, expected 256"},
    {"UnknownFormat", [](Image& i) { i.U32(20, 0x502); }, "unknown format version 0x502"},
    {"BooleanNotFF", [](Image& i) { i.U8(32, 0x01); }, "not 0x00 or 0xFF"},
    {"SlotsPerEntry", [](Image& i) { i.U16(33, 5); }, "slots per class entry 5, format 0x501 has 6"},
    {"MarkSize2", [](Image& i) { i.U16(24, 2); }, "mark size 2"},
    {"NodeCount33", [](Image& i) { i.U16(kIDIndex + 6, 33); }, "count 33 exceeds the capacity 32"},
    {"ClassNodeCount17", [](Image& i) { i.U16(kClassIndex + 6, 17); }, "count 17 exceeds the capacity 16"},
    {"SubclassCount9", [](Image& i) { i.U16(kSubclassList + 6, 9); }, "count 9 exceeds the capacity 8"},
    {"IndexCount7", [](Image& i) { i.U8(kEntry60 + 10, 7); }, "has 7 index slots, more than 6"},
    {"ClassIdsDescend", [](Image& i) { i.U32(kEntry1 + 11, 61); }, "ids must rise"},
    {"ClassCount", [](Image& i) { i.U32(12, 3); }, "class count 3, class index holds 2"},
    {"ObjectCount", [](Image& i) { i.U32(kEntry60 + 15, 3); }, "2 entries, object count 3"},
    {"IDsOutOfOrder", [](Image& i) { i.U32(kIDIndex + 12, 3).U32(kIDIndex + 20, 2); }, "does not follow"},
    {"NextIDInUse", [](Image& i) { i.U32(16, 3); }, "next object ID 3 is not above object ID 3"},
    {"RootBitMissing", [](Image& i) { i.U8(kIDIndex, 0x80); }, "root without its root bit"},
    {"RecordsOverlap", [](Image& i) { i.U32(kIDIndex + 16, kObject2 + 8); }, "overlaps"},
    {"FreeOverlapsRecord", [](Image& i) { i.U32(kFreeList + 8, kObject3); }, "overlaps class 60 object 3"},
    {"FreeExtentsTouch",
     [](Image& i) { i.U16(kFreeList + 6, 2).U32(kFreeList + 12, 8).U32(kFreeList + 16, kHole + 8).U32(kFreeList + 20, 8); },
     "touches the extent before it"},
    {"FreeLengthOdd", [](Image& i) { i.U32(kFreeList + 12, 12); }, "length not a positive multiple of 8"},
    {"FreeAtEnd",
     [](Image& i) {
         i.fBytes.resize(kLength + 16);
         i.U32(kFreeList + 8, kLength).U32(kFreeList + 12, 16);
     },
     "reaches the end of the file"},
    {"FileCutShort", [](Image& i) { i.fBytes.resize(kLength - 8); }, "run past the end of the file"},
    {"SubclassCount", [](Image& i) { i.U8(kEntry1 + 9, 2); }, "subclass count 2, its list holds 1"},
    {"SubclassNotEntered", [](Image& i) { i.U32(kSubclassList + 8, 61); }, "subclass 61 is not entered"},
    {"SubclassCycle", [](Image& i) { i.U32(kSubclassList + 8, 1); }, "form a cycle"},
    {"NodeLoop",
     [](Image& i) { i.Hex(kIDIndex, "4000 00000001 0001 000008E0"); },
     "reached a second time"},
    {"NodeMisaligned", [](Image& i) { i.U32(kEntry60 + 31, kIDIndex + 4); }, "not a multiple of 8"},
    {"RootInsideHeader", [](Image& i) { i.U32(8, 128); }, "outside the file's record area"},
    {"UnknownIndexClass", [](Image& i) { i.U32(kEntry60 + 27, 9); }, "unknown index class 9"},
    // Space that nothing holds: a free extent the list forgot, a record its
    // index forgot, bytes the file grew by.
    {"FreeExtentForgotten", [](Image& i) { i.U16(kFreeList + 6, 0); },
     "unaccounted space: the 16 bytes at 2552 are held by no record, node or data block and not on the free list"},
    {"RecordForgotten", [](Image& i) { i.U16(kIDIndex + 6, 1).U32(kEntry60 + 15, 1); },
     "unaccounted space: the 16 bytes at 2568"},
    {"FileGrownBy8", [](Image& i) { i.fBytes.resize(kLength + 8); }, "unaccounted space: the 8 bytes at 2848"},
};

INSTANTIATE_TEST_SUITE_P(Violations, DatabaseCheckCorruptionTest, testing::ValuesIn(kCorruptions),
                         [](const testing::TestParamInfo<Corruption>& info) { return info.param.name; });

// The small database with a third class, 61, in class 1's subclass list
// after 60; with `underBoth`, class 60 lists 61 too, in a subclass list of its
// own placed at the end of the file.
Image ThirdClass(bool underBoth) {
    Image image = golden::SmallDatabase();
    const size_t entry61 = kEntry60 + 43;
    image.U32(12, 3).U16(kClassIndex + 6, 3);
    image.Hex(entry61, "00 00000000 00000000 00 01 0000003D 00000000 00000000 00000000"
                       " 00000007 00000000 0000003D 49442020");
    image.U8(kEntry1 + 9, 2).U16(kSubclassList + 6, 2).U32(kSubclassList + 12, 61);
    if (underBoth) {
        image.fBytes.resize(kLength + 40);
        image.U8(kEntry60 + 9, 1).U32(kEntry60 + 19, kLength);
        image.Hex(kLength, "C000 00000001 0001 0000003D");
    }
    return image;
}

TEST(DatabaseCheckTest, AClassListedUnderTwoParentsIsAViolation) {
    EXPECT_TRUE(CheckImage(ThirdClass(false).fBytes).empty()) << Joined(CheckImage(ThirdClass(false).fBytes));
    EXPECT_EQ(CheckImage(ThirdClass(true).fBytes),
              std::vector<std::string>{"class 61: listed as a subclass of class 1 and of class 60"});
}

// A class entry's objects-location and container IDs name location objects of
// the same file; one that names no object is a warning, the file still holds.
struct LocationCase {
    const char* name;
    size_t at;  // in class 60's entry
    uint32_t id;
    std::vector<std::string> warnings;
};

class LocationIDTest : public testing::TestWithParam<LocationCase> {};

TEST_P(LocationIDTest, IsAWarningWhenItNamesNoObject) {
    Image image = golden::SmallDatabase();
    image.U32(kEntry60 + GetParam().at, GetParam().id);
    MemoryFile file(std::make_shared<MemoryFileData>(image.fBytes), false);
    DatabaseCheck check(file);
    check.SetLayout(&SmallLayout);
    EXPECT_TRUE(check.Run().empty()) << Joined(check.Violations());
    EXPECT_EQ(check.Warnings(), GetParam().warnings);
}

const LocationCase kLocationCases[] = {
    {"LocationOfObject2", 1, 2, {}},
    {"ContainerOfObject3", 5, 3, {}},
    {"LocationOfNothing", 1, 9, {"class 60: objects-location ID 9 names no object"}},
    {"ContainerOfNothing", 5, 300, {"class 60: container ID 300 names no object"}},
};

INSTANTIATE_TEST_SUITE_P(Entries, LocationIDTest, testing::ValuesIn(kLocationCases),
                         [](const testing::TestParamInfo<LocationCase>& info) { return info.param.name; });

// No byte of the file, however wrong, makes the check read outside what it
// was given or run away (the sanitizers watch the reads).
TEST(DatabaseCheckTest, SurvivesEveryByteFlippedAndEveryLength) {
    const Image image = golden::SmallDatabase();
    const std::vector<size_t> used = {0, 24, kClassIndex, kEntry1, kEntry60, kSubclassList, kIDIndex, kFreeList};
    for (size_t start : used) {
        for (size_t at = start; at < start + 48 && at < image.fBytes.size(); ++at) {
            for (uint8_t mask : {0xFF, 0x80, 0x01}) {
                std::vector<uint8_t> bytes = image.fBytes;
                bytes[at] ^= mask;
                (void)DatabaseCheck::CheckBytes(bytes);
            }
        }
    }
    for (size_t length = 0; length <= image.fBytes.size(); length += 8) {
        std::vector<uint8_t> bytes(image.fBytes.begin(), image.fBytes.begin() + length);
        EXPECT_FALSE(DatabaseCheck::CheckBytes(bytes).empty() && length < image.fBytes.size()) << length;
    }
}

// --- Objects that keep parts, written by the real store ---------------------

class DatabaseCheckPartsTest : public ObjectsFixture {
protected:
    static constexpr int32_t kMembers = 40;

    DatabaseCheckPartsTest() {
        RegisterIDListClass();
        RegisterPersistentListClass();
        RegisterPartManagerClass();
    }

    // A file with a persistent list of kMembers Things (added in falling ID
    // order) and a part manager keeping kMembers Things, committed and closed.
    std::vector<uint8_t> WriteFile() {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase("C:\\P.DB", 0x50);
        {
            CurrentDatabaseScope scope(store.get());
            EXPECT_EQ(CNeoFailure::Try([&] {
                          ObjectRef<PersistentList> list(new PersistentList(), kAdoptRef);
                          store->AddObject(list.Get(), 0, 0);
                          ObjectRef<CNeoPartMgr> manager(new CNeoPartMgr(), kAdoptRef);
                          store->AddObject(manager.Get(), 0, 0);
                          std::vector<Thing*> things;
                          for (int32_t i = 0; i < kMembers; ++i) things.push_back(Add(store.get(), i));
                          for (auto it = things.rbegin(); it != things.rend(); ++it) {
                              EXPECT_TRUE(list->Items().Add(**it));
                              manager->fPart.AddObject(*it);
                          }
                          store->Commit(false);
                      }),
                      0);
        }
        store->Close(false);
        return Bytes("C:\\P.DB");
    }

    static const DatabaseCheckPart* PartOf(const CheckResult& file, int32_t ownerClass) {
        for (const DatabaseCheckPart& part : file.fParts)
            if (part.fOwnerClass == ownerClass) return &part;
        return nullptr;
    }
};

TEST_F(DatabaseCheckPartsTest, ListAndManagerTreesAreWalkedAndAccountedFor) {
    const CheckResult file = CheckFileBytes(WriteFile());
    EXPECT_TRUE(file.fViolations.empty()) << file.Text();
    EXPECT_EQ(file.fUnaccounted, 0u);
    ASSERT_EQ(file.fParts.size(), 2u);
    for (int32_t owner : {PersistentList::kClassId, CNeoPartMgr::kClassId}) {
        const DatabaseCheckPart* part = PartOf(file, owner);
        ASSERT_NE(part, nullptr) << owner;
        EXPECT_EQ(part->fCount, kMembers) << owner;
        EXPECT_EQ(part->fEntries, static_cast<uint32_t>(kMembers)) << owner;
        EXPECT_EQ(part->fListClass, CNeoIDList::kClassId) << owner;
        EXPECT_NE(part->fRootMark, 0u) << owner;
    }
    // The list keeps insertion order (falling IDs) and is no finding.
    EXPECT_TRUE(PartOf(file, PersistentList::kClassId)->fSequence);
    EXPECT_FALSE(PartOf(file, CNeoPartMgr::kClassId)->fSequence);
}

struct PartDamage {
    const char* name;
    int32_t ownerClass;
    // Changes the file given the part as found in the sound file.
    std::function<void(std::vector<uint8_t>&, const DatabaseCheckPart&)> change;
    const char* expected;
};

class DatabaseCheckPartDamageTest : public DatabaseCheckPartsTest,
                                    public testing::WithParamInterface<PartDamage> {};

TEST_P(DatabaseCheckPartDamageTest, IsReported) {
    std::vector<uint8_t> bytes = WriteFile();
    const CheckResult sound = CheckFileBytes(bytes);
    ASSERT_TRUE(sound.fViolations.empty()) << sound.Text();
    const DatabaseCheckPart* part = PartOf(sound, GetParam().ownerClass);
    ASSERT_NE(part, nullptr);
    GetParam().change(bytes, *part);
    const CheckResult damaged = CheckFileBytes(bytes);
    bool found = false;
    for (const std::string& line : damaged.fViolations)
        found = found || line.find(GetParam().expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << GetParam().expected << "\" among:\n" << damaged.Text();
}

// The part reference follows the 6-byte prefix of the owner's record.
constexpr uint32_t kPartAt = 6;

const PartDamage kPartDamages[] = {
    {"RootCountAboveCapacity", PersistentList::kClassId,
     [](std::vector<uint8_t>& b, const DatabaseCheckPart& p) { PutU16(b, p.fRootMark + 6, 33); },
     "count 33 exceeds the capacity 32"},
    {"ManagerCountDisagrees", CNeoPartMgr::kClassId,
     [](std::vector<uint8_t>& b, const DatabaseCheckPart& p) { PutU32(b, p.fOwnerMark + kPartAt, 41); },
     "count 41, its tree holds 40"},
    {"ListCountWithoutTree", PersistentList::kClassId,
     [](std::vector<uint8_t>& b, const DatabaseCheckPart& p) { PutU32(b, p.fOwnerMark + kPartAt + 4, 0); },
     "count 40 without a tree"},
    {"RootMarkPastTheEnd", CNeoPartMgr::kClassId,
     [](std::vector<uint8_t>& b, const DatabaseCheckPart& p) {
         PutU32(b, p.fOwnerMark + kPartAt + 4, static_cast<uint32_t>(b.size() + 800));
     },
     "position outside the file's record area"},
    {"ManagerLeafOutOfOrder", CNeoPartMgr::kClassId,
     [](std::vector<uint8_t>& b, const DatabaseCheckPart& p) {
         // The first leaf under the root: swap its first two IDs.
         uint32_t leaf = GetU32(b, p.fRootMark + 8);
         uint32_t first = GetU32(b, leaf + 8);
         PutU32(b, leaf + 8, GetU32(b, leaf + 12));
         PutU32(b, leaf + 12, first);
     },
     "does not follow the one before in key order"},
};

INSTANTIATE_TEST_SUITE_P(Damage, DatabaseCheckPartDamageTest, testing::ValuesIn(kPartDamages),
                         [](const testing::TestParamInfo<PartDamage>& info) { return std::string(info.param.name); });

// The bytes of a sound file whose flip the check must report, each with what
// it is, found through the file's own structure (format 0x501, versions
// stored). The check cannot see a flip of any other byte, because
// - nothing reads it: node slots past the count, padding up to 8 bytes;
// - no rule bounds it: the prefix of every record and node after the node's
//   first flag byte (the second flag byte and the version), the fields of
//   content records (the check knows their length only), a class entry's
//   temporary flag (0x00 and 0xFF are both valid), its objects-location and
//   container IDs (one that names no object is a warning, not a violation),
//   its reserved mark, and the object count of a class without an ID index
//   tree; a part reference's key tag, element class and location ID;
// - nothing requires the member IDs in the tree of a part to name stored
//   objects, so a member ID that keeps its tree's key order goes unseen.
std::map<size_t, std::string> JudgedBytes(const std::vector<uint8_t>& sound) {
    constexpr size_t kCountAt = 6;    // a node's count follows the 6-byte prefix
    constexpr size_t kEntriesAt = 8;
    constexpr size_t kClassEntryFixed = 27;  // a class entry's bytes before its slots
    constexpr size_t kSlotLength = 16;
    constexpr size_t kPartFields = 12;  // count, tree root and list class
    MemoryFile file(std::make_shared<MemoryFileData>(sound), false);
    DatabaseCheck check(file);
    check.Run();
    std::map<size_t, std::string> judged;
    auto judge = [&](size_t from, size_t count, const std::string& what) {
        for (size_t at = from; at < from + count; ++at) judged[at] = what;
    };
    auto u16 = [&](size_t at) { return static_cast<size_t>(sound.at(at) << 8 | sound.at(at + 1)); };
    for (const DatabaseCheckExtent& extent : check.Extents()) {
        const size_t node = extent.fMark;
        const std::string& what = extent.fWhat;
        if (!what.ends_with(" node")) continue;
        judge(node, 1, what + ": leaf and root bits");
        judge(node + kCountAt, 2, what + ": count");
        const size_t count = u16(node + kCountAt);
        if (what == "ID index node") judge(node + kEntriesAt, 8 * count, what + ": IDs and marks");
        if (what == "inner node" || what == "subclass list node") judge(node + kEntriesAt, 4 * count, what + ": entries");
        if (what != "class index node") continue;
        size_t entry = node + kEntriesAt;
        for (size_t i = 0; i < count; ++i) {
            // temporary 1, locations 8, subclass count 1, slot count 1, class
            // 4, object count 4, subclass root 4, reserved mark 4, slots
            const size_t slots = sound.at(entry + 10);
            const bool hasTree = slots > 0 && GetU32(sound, entry + kClassEntryFixed + 4) != 0;
            judge(entry + 9, 6, "class entry: subclass and slot counts, class");
            if (hasTree) judge(entry + 15, 4, "class entry: object count");
            judge(entry + 19, 4, "class entry: subclass root");
            judge(entry + kClassEntryFixed, kSlotLength * slots, "class entry: slots");
            entry += kClassEntryFixed + kSlotLength * slots;
        }
    }
    for (const DatabaseCheckPart& part : check.Parts())
        judge(part.fOwnerMark + part.fOffset, kPartFields, "part reference: count, tree root and list class");
    return judged;
}

TEST_F(DatabaseCheckPartsTest, ReportsEveryFlipOfAByteItJudgesAndSurvivesEveryOther) {
    const std::vector<uint8_t> sound = WriteFile();
    const std::map<size_t, std::string> judged = JudgedBytes(sound);
    std::set<std::string> kinds;
    for (const auto& [at, what] : judged) kinds.insert(what);
    for (const char* kind : {"ID index node: IDs and marks", "inner node: entries", "subclass list node: entries",
                             "ID list node: count", "class entry: object count", "class entry: slots",
                             "part reference: count, tree root and list class"})
        EXPECT_EQ(kinds.count(kind), 1u) << "the sound file has no " << kind;
    for (size_t at = 256; at < sound.size(); ++at) {
        std::vector<uint8_t> bytes = sound;
        bytes[at] ^= 0xFF;
        const bool reported = !DatabaseCheck::CheckBytes(bytes).empty();
        if (const auto found = judged.find(at); found != judged.end()) {
            EXPECT_TRUE(reported) << "byte " << at << ", " << found->second;
        }
    }
}

// --- Records described row by row -------------------------------------------

// A described record: a number, a text, a number stored from data version 3
// on, an ID list of Things and a number behind the list.
class Logbook : public DescribedPersist<Logbook> {
public:
    static constexpr int32_t kClassId = 37;
    static const RecordShape& Record();

    Logbook() : fEntries(this) {}

    int32_t fNumber = 0;
    String fTitle;
    int32_t fLate = 0;
    ObjectRefList<Thing> fEntries;
    int32_t fTail = 0;
};

const RecordShape& Logbook::Record() {
    static constexpr RecordDescription<Logbook, 5> kRecord{
        {Long<&Logbook::fNumber>("fNumber", 101), Text<&Logbook::fTitle>("fTitle", 102),
         Long<&Logbook::fLate>("fLate", 103, 3), RefList<&Logbook::fEntries>("fEntries", 104),
         Long<&Logbook::fTail>("fTail", 105)}};
    return kRecord;
}

struct DescribedCase {
    const char* name;
    uint32_t formatVersion;
    uint32_t dataVersion;
    uint32_t partOffset;    // prefix 6, number 4, text reference 8, late number 4 from data version 3
    uint32_t recordLength;  // then the part reference (26 bytes, 20 before format 0x500) and the tail 4
};

class DescribedRecordCheckTest : public ObjectsFixture, public testing::WithParamInterface<DescribedCase> {
protected:
    static constexpr int32_t kEntries = 40;  // more than one ID-list node holds
    static constexpr const char* kPath = "C:\\LOG.DB";

    DescribedRecordCheckTest() { Register(); }
    ~DescribedRecordCheckTest() override { RegisterRecordShape(Logbook::kClassId, nullptr); }

    void Register() {
        RegisterIDListClass();
        RegisterThingClasses();
        new CNeoMetaClass(Logbook::kClassId, CNeoPersist::kClassId, "Logbook",
                          []() -> CNeoPersist* { return new Logbook(); }, nullptr, kNeoNullTag);
        RegisterRecordShape(Logbook::kClassId, &Logbook::Record());
    }

    // A file in the case's layout with one logbook of kEntries Things, and
    // the space of a removed Thing free; committed and closed.
    std::vector<uint8_t> WriteFile(const DescribedCase& c) {
        NeoAppBase* game = TheNeoApp;
        {
            OldLayoutApp app(c.formatVersion, c.dataVersion);
            Register();
            MakeDatabase(kPath, 0x60);
            std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
            EXPECT_EQ(store->Open(kReadWrite, false), 0);
            CurrentDatabaseScope scope(store.get());
            EXPECT_EQ(CNeoFailure::Try([&] {
                          ObjectRef<Thing> spare(Add(store.get(), -1));
                          ObjectRef<Logbook> book(new Logbook(), kAdoptRef);
                          book->fNumber = 7;
                          book->fTitle = "Harbour log";
                          book->fLate = 9;
                          book->fTail = 11;
                          store->AddObject(book.Get(), 0, 0);
                          for (int32_t i = 0; i < kEntries; ++i) book->fEntries.Add(*Add(store.get(), i));
                          store->Commit(false);
                          store->RemoveObject(spare.Get(), 0);
                          store->Commit(false);
                      }),
                      0);
            store->Close(false);
        }
        // The application object takes the registry with it.
        TheNeoApp = game;
        RegisterStoreClasses();
        Register();
        return Bytes(kPath);
    }

    static const DatabaseCheckPart* LogbookPart(const CheckResult& file) {
        for (const DatabaseCheckPart& part : file.fParts)
            if (part.fOwnerClass == Logbook::kClassId) return &part;
        return nullptr;
    }
};

// The check finds the list's tree and the text's block where the rows put
// them under the file's layout and data version, and so accounts for every
// byte of the file.
TEST_P(DescribedRecordCheckTest, WalksThePartAndTheTextBlock) {
    const CheckResult file = CheckFileBytes(WriteFile(GetParam()));
    EXPECT_TRUE(file.fViolations.empty()) << file.Text();
    EXPECT_EQ(file.fUnaccounted, 0u);
    ASSERT_EQ(file.fParts.size(), 1u);
    const DatabaseCheckPart& part = file.fParts[0];
    EXPECT_EQ(part.fOwnerClass, Logbook::kClassId);
    EXPECT_EQ(part.fOffset, GetParam().partOffset);
    EXPECT_EQ(part.fCount, kEntries);
    EXPECT_EQ(part.fEntries, static_cast<uint32_t>(kEntries));
    EXPECT_EQ(part.fListClass, CNeoIDList::kClassId);
    ASSERT_NE(file.Class(Logbook::kClassId), nullptr);
    ASSERT_EQ(file.Class(Logbook::kClassId)->fObjects.size(), 1u);
    EXPECT_EQ(file.Class(Logbook::kClassId)->fObjects[0].fLength, GetParam().recordLength);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DescribedRecordCheckTest,
                         testing::Values(DescribedCase{"Current", 0x501, 5, 22, 52},
                                         DescribedCase{"DataVersion2", 0x501, 2, 18, 48},
                                         DescribedCase{"Format400", 0x400, 5, 22, 46}),
                         [](const testing::TestParamInfo<DescribedCase>& info) { return std::string(info.param.name); });

// A part reference whose tree lies in free space is named as such, also
// when the bytes there are no node.
TEST_F(DescribedRecordCheckTest, APartInFreeSpaceIsReported) {
    std::vector<uint8_t> bytes = WriteFile(DescribedCase{"Current", 0x501, 5, 22, 52});
    const CheckResult sound = CheckFileBytes(bytes);
    ASSERT_TRUE(sound.fViolations.empty()) << sound.Text();
    ASSERT_FALSE(sound.fFreeExtents.empty());
    const DatabaseCheckPart* part = LogbookPart(sound);
    ASSERT_NE(part, nullptr);
    const uint32_t free = sound.fFreeExtents[0].fMark;
    PutU32(bytes, part->fOwnerMark + part->fOffset + 4, free);

    const CheckResult damaged = CheckFileBytes(bytes);
    const std::string expected = "class 37 object " + std::to_string(part->fOwnerID) + ": the part at byte 22 " +
                                 "has its tree at " + std::to_string(free) + ", inside the free extent (" +
                                 std::to_string(free) + ", ";
    bool found = false;
    for (const std::string& line : damaged.fViolations) found = found || line.starts_with(expected);
    EXPECT_TRUE(found) << "expected \"" << expected << "...\" among:\n" << damaged.Text();
}

// The offsets come from the description, the values at them from the file:
// no damaged record makes the check read outside what the file holds.
TEST_F(DescribedRecordCheckTest, SurvivesEveryByteOfTheRecordFlipped) {
    const std::vector<uint8_t> sound = WriteFile(DescribedCase{"Current", 0x501, 5, 22, 52});
    const CheckResult file = CheckFileBytes(sound);
    ASSERT_EQ(file.fParts.size(), 1u);
    const uint32_t record = file.fParts[0].fOwnerMark;
    for (size_t at = record; at < record + 52; ++at) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bytes = sound;
            bytes[at] ^= flip;
            (void)CheckFileBytes(bytes);
        }
    }
}

}  // namespace
