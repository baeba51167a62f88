#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/classes/Location.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

// These sit on the C: and U: drives, which IsReachablePath accepts; a path on another drive would
// make GetCheckedDatabase give null before the ID check under test mattered.
constexpr const char* kPath = "C:\\Data\\Game.db";
constexpr const char* kOtherPath = "U:\\Saves\\State.db";

class LocationTest : public ObjectsFixture {};

// --- Stored form and paths --------------------------------------------------

TEST_F(LocationTest, AFileLocationRecordIsLaidOutFieldByField) {
    TestObjectStore store;
    CurrentDatabaseScope scope(&store);
    ObjectRef<CNeoFileLocation> location = Location("C:/Games/data.db", 0x1FF);
    location->fType = 0x41424344;
    // A set flag is not stored as 1: the expected record has 0xFF for it and 0x00 for the clear
    // fPrompt. The close mode 0x1FF is cut to its low byte, which is also 0xFF.
    location->fRequired = 1;
    location->fPrompt = 0;
    location->fTarget = 0x01020304;
    location->fSpareByte = 0x5A;
    location->fFileName.fMark = 0x400;
    location->fFileName.fLength = 24;
    ASSERT_EQ(location->StoredLength(store.GetWriteFormat()), 6 + 4 + 8 + 1 + 8);
    // The object's mark and the stream's position have to agree, since the bytes are read back
    // from 256 below.
    location->fMark = 256;
    store.GetStream()->SetMark(256);
    location->fFileName.SetChanged(false);
    store.WriteObject(location.Get());
    const std::vector<uint8_t> expected = {
        0xC0, 0x00, 0x00, 0x00, 0x00, 0x01,  // flags (leaf and root, bit-reversed), version 1
        0x41, 0x42, 0x43, 0x44,              // type
        0xFF, 0x00, 0xFF,                    // required, prompt, close mode's low byte
        0x01, 0x02, 0x03, 0x04,              // target
        0x5A,                                // the byte
        0x00, 0x00, 0x04, 0x00,              // file name mark
        0x00, 0x00, 0x00, 0x18,              // file name length
    };
    // The 26 bytes compared are 6 + 4 + 3 + 4 + 1 + 4 + 4, with numbers stored high byte first.
    // The stored length asserted above is 27, so the comparison does not cover the last byte of
    // that length.
    EXPECT_EQ(store.FileBytes(256, 26), expected);
}

TEST_F(LocationTest, AStoredFileNameGivesTheWindowsPathAndName) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    int32_t id = 0;
    {
        ObjectRef<CNeoFileLocation> location(new CNeoFileLocation(), kAdoptRef);
        const char text[] = "file://C:/Games/data.db";
        // The bytes go in directly, bypassing SetName, so the block holds forward slashes. sizeof
        // counts the ending zero too.
        location->fFileName.SetBytes(text, sizeof text);
        store->AddObject(location.Get(), 0, 0);
        id = location->fID;
    }
    store->Commit(false);
    store->Close(false);
    ASSERT_EQ(store->Open(kReadWrite, false), 0);
    // The search names the base class CNeoContainerLocation, so the cast below also shows that the
    // record came back as the derived class.
    ObjectRef<CNeoPersist> found = Find(store.get(), CNeoContainerLocation::kClassId, id, true);
    auto* location = dynamic_cast<CNeoFileLocation*>(found.Get());
    ASSERT_NE(location, nullptr);
    EXPECT_FALSE(location->fPathCurrent);
    EXPECT_EQ(location->GetPath(), "C:\\Games\\data.db");
    EXPECT_EQ(location->GetName(), "data.db");
}

TEST_F(LocationTest, SetNameKeepsTheNameAsGiven) {
    ObjectRef<CNeoFileLocation> location = Location("C:\\Saves\\Game One.gam");
    EXPECT_EQ(location->GetPath(), "C:\\Saves\\Game One.gam");
    EXPECT_EQ(location->GetName(), "Game One.gam");
    const auto* text = static_cast<const char*>(location->fFileName.Load());
    ASSERT_NE(text, nullptr);
    // SetName puts the prefix in front but leaves backslashes alone, so a stored name may hold
    // either kind of slash. The length counts the ending zero: 7 + 21 + 1 = 29.
    EXPECT_STREQ(text, "file://C:\\Saves\\Game One.gam");
    EXPECT_EQ(location->fFileName.Length(), std::string("file://C:\\Saves\\Game One.gam").size() + 1);
    EXPECT_EQ(Location("Plain.db")->GetName(), "Plain.db");
    // A name longer than a Windows path buffer is kept whole.
    const std::string longName = "U:\\" + std::string(300, 'n') + ".db";
    EXPECT_EQ(Location(longName.c_str())->GetPath(), longName);
}

TEST_F(LocationTest, AFileNameWithoutItsEndIsReadWithinItsLength) {
    ObjectRef<CNeoFileLocation> location(new CNeoFileLocation(), kAdoptRef);
    // Eleven bytes with no ending zero. Reading must stop at the block's length, since a string
    // function would run on past the "a".
    const char text[] = {'f', 'i', 'l', 'e', ':', '/', '/', 'C', ':', '/', 'a'};
    location->fFileName.SetBytes(text, sizeof text);
    // SetBytes works on the block and not on the location, so the test itself marks the derived
    // path stale before asking again.
    location->fPathCurrent = false;
    EXPECT_EQ(location->GetPath(), "C:\\a");
    location->fFileName.SetBytes("file", 4);
    location->fPathCurrent = false;
    EXPECT_EQ(location->GetPath(), "");
}

// One comparison against a location at kPath with target 5. The required flag is set on that
// left-hand location, the one whose Equals is called; otherPath and otherTarget describe the
// argument.
struct EqualsCase {
    const char* name;
    const char* otherPath;
    uint8_t required;
    uint32_t otherTarget;
    bool expected;
};

class LocationEqualsTest : public LocationTest, public testing::WithParamInterface<EqualsCase> {};

TEST_P(LocationEqualsTest, EqualsComparesPathsAndRequiredTargets) {
    const EqualsCase& c = GetParam();
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    location->fRequired = c.required;
    location->fTarget = 5;
    ObjectRef<CNeoFileLocation> other = Location(c.otherPath);
    other->fTarget = c.otherTarget;
    EXPECT_EQ(location->Equals(other.Get()), c.expected);
}

// Paths must match exactly, case included. Targets matter only when required is set, and then an
// other target of 0 means unknown and agrees with 5, while 6 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationEqualsTest,
    testing::Values(EqualsCase{"SamePathSameTarget", kPath, 1, 5, true},
                    EqualsCase{"SamePathOtherTargetRequired", kPath, 1, 6, false},
                    EqualsCase{"SamePathOtherTargetNotRequired", kPath, 0, 6, true},
                    EqualsCase{"UnknownTargetAgrees", kPath, 1, 0, true},
                    EqualsCase{"OtherPath", kOtherPath, 0, 5, false},
                    EqualsCase{"PathsDifferInCase", "c:\\data\\game.db", 0, 5, false}),
    [](const testing::TestParamInfo<EqualsCase>& info) { return std::string(info.param.name); });

// --- File operations --------------------------------------------------------

TEST_F(LocationTest, CreateReplacesTheFileByAnEmptyOne) {
    fFiles.Add(kPath, {1, 2, 3});
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    EXPECT_TRUE(location->Exists());
    // Create empties a file that is already there: the three bytes go, the entry stays.
    location->Create(0);
    ASSERT_NE(fFiles.Find(kPath), nullptr);
    EXPECT_TRUE(fFiles.Find(kPath)->fBytes.empty());
    location->Delete();
    EXPECT_FALSE(location->Exists());
    EXPECT_FALSE(Location("")->Exists());
}

TEST_F(LocationTest, FileFailuresCarryTheWindowsCodeAndMessage) {
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    // Try returns the code of the failure raised inside it, or 0. The file was never added, so
    // Delete gives Windows error 2, file not found; the refused open below gives 5, access denied.
    EXPECT_EQ(CNeoFailure::Try([&] { location->Delete(); }), 2);
    EXPECT_STREQ(CNeoFailure::LastMessage(), CNeoFileLocation::kDeleteFailed);
    fFiles.FailNextOpen(kestro::host::FileError::AccessDenied);
    EXPECT_EQ(CNeoFailure::Try([&] { location->Create(0); }), 5);
    EXPECT_STREQ(CNeoFailure::LastMessage(), CNeoFileLocation::kCreateFailed);
}

TEST_F(LocationTest, StreamsMakeFileLocationsThroughTheInstalledMaker) {
    StreamLocation* made = StreamLocation::NewFileLocation(0x54455354);
    auto* location = dynamic_cast<CNeoFileLocation*>(made);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->fType, 0x54455354u);
    EXPECT_EQ(location->fCloseMode, 0);
    // The maker hands out a raw pointer with no ObjectRef around it, so the test has to release
    // it. Both pointers name the same object and neither may be used afterwards.
    made->ReleaseLocation();
}

// --- Reachable paths ----------------------------------------------------------

struct PathCase {
    const char* name;
    const char* path;
    bool reachable;
};

class ReachablePathTest : public LocationTest, public testing::WithParamInterface<PathCase> {};

// The answer depends on the path text alone; no file is added for these cases.
TEST_P(ReachablePathTest, OnlyInstallAndUserDataPathsAreOpenedForLocations) {
    EXPECT_EQ(CNeoContainerLocation::IsReachablePath(GetParam().path), GetParam().reachable);
}

// C: and U: pass in either case, and so does a path without a drive. One leading backslash is
// relative to the root and passes, but two start a network name and are refused.
INSTANTIATE_TEST_SUITE_P(Cases, ReachablePathTest,
                         testing::Values(PathCase{"InstallDrive", "C:\\Data\\Game.db", true},
                                         PathCase{"UserDataDrive", "u:\\Saves\\A.gam", true},
                                         PathCase{"Relative", "Temp.gam", true},
                                         PathCase{"RootRelative", "\\Temp.gam", true},
                                         PathCase{"DiscDrive", "D:\\Kestro.hdb", false},
                                         PathCase{"WindowsDrive", "W:\\SYSTEM\\x.db", false},
                                         PathCase{"NetworkName", "\\\\server\\share\\x.db", false},
                                         PathCase{"Empty", "", false}),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// --- The database ID check ----------------------------------------------------

TEST_F(LocationTest, ATargetOfZeroTakesTheIDOfTheFirstDatabaseOpened) {
    MakeDatabase(kPath, 4711);
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    CNeoObjectStore* database = StoreOf(location->GetCheckedDatabase());
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(database->IsOpen());
    EXPECT_EQ(location->fTarget, 4711u);
    // With the target now 4711, a second call must pass the check and give the same database, not
    // open another.
    EXPECT_EQ(location->GetCheckedDatabase(), database);
    EXPECT_TRUE(InRing(database));
    location.Reset();
    // Let go with close mode 3: closed and destroyed.
    EXPECT_FALSE(InRing(database));
}

TEST_F(LocationTest, AnOpenDatabaseOfAnEqualLocationIsUsed) {
    std::unique_ptr<CNeoObjectStore> open = OpenDatabase(kPath, 99);
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    EXPECT_EQ(location->GetCheckedDatabase(), open.get());
    EXPECT_EQ(location->fTarget, 99u);
    const int16_t count = open->fRefCount;
    location.Reset();
    // The location gives back just its own reference. The database was opened by the test and
    // stays open.
    EXPECT_EQ(open->fRefCount, count - 1);
}

TEST_F(LocationTest, AMismatchingIDGivesNoDatabaseWhenNotPrompting) {
    MakeDatabase(kPath, 4711);
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    location->fTarget = 1234;
    EXPECT_EQ(location->GetCheckedDatabase(), nullptr);
    EXPECT_EQ(location->fDatabase, nullptr);
    // With the ID not required the same mismatch is accepted. The target stays 1234: a target that
    // is already set is not overwritten by the ID found.
    location->fRequired = 0;
    CNeoObjectStore* database = StoreOf(location->GetCheckedDatabase());
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->fDatabaseID, 4711u);
    EXPECT_EQ(location->fTarget, 1234u);
}

// A file location whose user picks the given files in turn.
class PickingLocation : public CNeoFileLocation {
public:
    explicit PickingLocation(std::vector<std::string> picks) : CNeoFileLocation(0, 3), fPicks(std::move(picks)) {}
    // Stands in for the user. The prompt is recorded before the picks are looked at, so a refused
    // request counts too. SetName changes the path that the caller tries next, and false ends the
    // prompting.
    bool AskForFile(const char* prompt) override {
        fPrompts.push_back(prompt);
        if (fPicks.empty()) return false;
        SetName(fPicks.front().c_str());
        fPicks.erase(fPicks.begin());
        return true;
    }
    std::vector<std::string> fPicks;
    std::vector<std::string> fPrompts;
};

TEST_F(LocationTest, PromptingEndsWhenNoOtherFileIsChosen) {
    MakeDatabase(kPath, 4711);
    ObjectRef<PickingLocation> location(new PickingLocation({}), kAdoptRef);
    location->SetName(kPath);
    location->fPrompt = 1;
    location->fTarget = 1234;
    EXPECT_EQ(location->GetCheckedDatabase(), nullptr);
    ASSERT_EQ(location->fPrompts.size(), 1u);
    // The prompt uses the file's name without its folders.
    EXPECT_EQ(location->fPrompts[0], "Game.db has an incorrect database ID. Please choose another.");
}

TEST_F(LocationTest, PromptingReachesTheFileChosen) {
    MakeDatabase(kPath, 4711);
    MakeDatabase(kOtherPath, 1234);
    ObjectRef<PickingLocation> location(new PickingLocation({kOtherPath}), kAdoptRef);
    location->SetName(kPath);
    location->fPrompt = 1;
    location->fTarget = 1234;
    CNeoObjectStore* database = StoreOf(location->GetCheckedDatabase());
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->fDatabaseID, 1234u);
    // The first file has ID 4711 and causes one prompt; the picked one has 1234, matches the
    // target and causes no second.
    EXPECT_EQ(location->fPrompts.size(), 1u);
}

TEST_F(LocationTest, ALongPromptIsShortenedToItsBuffer) {
    const std::string longName = std::string("C:\\") + std::string(300, 'x') + ".db";
    MakeDatabase(longName.c_str(), 4711);
    ObjectRef<PickingLocation> location(new PickingLocation({}), kAdoptRef);
    location->SetName(longName.c_str());
    location->fPrompt = 1;
    location->fTarget = 1;
    EXPECT_EQ(location->GetCheckedDatabase(), nullptr);
    ASSERT_EQ(location->fPrompts.size(), 1u);
    const std::string& prompt = location->fPrompts[0];
    // The name alone is 303 characters. The prompt fills the capacity exactly and still ends with
    // the whole explanation, so it is the name that gets cut.
    EXPECT_EQ(prompt.size(), CNeoContainerLocation::kPromptCapacity);
    EXPECT_TRUE(prompt.ends_with(CNeoContainerLocation::kIncorrectIdText));
}

TEST_F(LocationTest, AMissingFileIsNeitherCreatedNorOpened) {
    ObjectRef<CNeoFileLocation> location = Location(kOtherPath);
    EXPECT_EQ(location->GetCheckedDatabase(), nullptr);
    // Asking for the database must leave no empty file behind, as an empty file would open as a
    // fresh database next time.
    EXPECT_EQ(fFiles.Find(kOtherPath), nullptr);
    EXPECT_EQ(location->fDatabase, nullptr);
}

TEST_F(LocationTest, AFileOutsideTheInstallAndUserFoldersIsNotOpened) {
    MakeDatabase("D:\\Disc\\Kestro.hdb", 7);
    ObjectRef<CNeoFileLocation> location = Location("D:\\Disc\\Kestro.hdb");
    // The file exists and its ID is not required, which leaves the drive as the reason for
    // refusing it.
    location->fRequired = 0;
    EXPECT_EQ(location->GetCheckedDatabase(), nullptr);
}

TEST_F(LocationTest, AFileThatFailsToOpenGivesNoDatabase) {
    // 255 zero bytes are neither an empty file, which would be accepted, nor a usable header.
    fFiles.Add(kPath, std::vector<uint8_t>(255, 0));
    std::vector<uint8_t> header = HeaderImage();
    PutU16(header, 30, 40);  // a header length below the header's own end
    fFiles.Add(kOtherPath, header);
    for (const char* path : {kPath, kOtherPath}) {
        ObjectRef<CNeoFileLocation> location = Location(path);
        location->fRequired = 0;
        EXPECT_EQ(location->GetCheckedDatabase(), nullptr) << path;
        EXPECT_EQ(location->fDatabase, nullptr);
    }
}

TEST_F(LocationTest, AnEmptyFileStartsAFreshDatabase) {
    fFiles.Add(kPath);
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    location->fRequired = 0;
    CNeoObjectStore* database = StoreOf(location->GetCheckedDatabase());
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->fNextID, 1);
    EXPECT_EQ(database->fClassCount, 0);
}

TEST_F(LocationTest, FindObjectByKeySearchesTheCheckedDatabase) {
    std::unique_ptr<CNeoObjectStore> open = OpenDatabase(kPath, 99);
    const int32_t id = Add<SubThing>(open.get(), 3)->fID;
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    // The object is a SubThing, so a search of Thing alone misses it and one that includes derived
    // classes finds it. The result carries a reference for the caller, hence kAdoptRef.
    ObjectRef<CNeoPersist> shallow(location->FindObjectByKey(Thing::kClassId, id, false), kAdoptRef);
    EXPECT_TRUE(shallow.IsNull());
    ObjectRef<CNeoPersist> deep(location->FindObjectByKey(Thing::kClassId, id, true), kAdoptRef);
    ASSERT_FALSE(deep.IsNull());
    EXPECT_EQ(deep->fID, id);
    // The ID is checked on each search, even with the database already reached: 5 against 99 gives
    // no object.
    location->fTarget = 5;
    EXPECT_EQ(location->FindObjectByKey(Thing::kClassId, id, true), nullptr);
}

// --- The file name block with the record --------------------------------------

TEST_F(LocationTest, ARemovedLocationGivesBackItsNameButKeepsIt) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    ObjectRef<CNeoFileLocation> location = Location(kOtherPath);
    store->AddObject(location.Get(), 0, 0);
    store->Commit(false);
    const uint32_t nameMark = location->fFileName.Mark();
    EXPECT_NE(nameMark, 0u);
    // Both copies in memory are dropped before the removal. The removal gives up the block in the
    // file, so it must read the name back first or GetPath would have nothing left to use.
    location->fFileName.Unload();
    location->fPathCurrent = false;
    store->RemoveObject(location.Get(), 0);
    EXPECT_EQ(location->fMark, 0u);
    EXPECT_EQ(location->fFileName.Mark(), 0u);
    EXPECT_EQ(location->GetPath(), kOtherPath);
}

TEST_F(LocationTest, PurgingDropsTheNameBytesOnlyWhenTheyAreSaved) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    ObjectRef<CNeoFileLocation> location = Location(kOtherPath);
    store->AddObject(location.Get(), 0, 0);
    CurrentDatabaseScope scope(store.get());
    // CanPurge does more than answer: it lets go of name bytes that are already saved. Before the
    // commit these bytes exist only in memory, so they must stay.
    EXPECT_FALSE(location->CanPurge(0));
    EXPECT_NE(location->fFileName.Bytes(), nullptr);
    store->Commit(false);
    location->CanPurge(0);
    EXPECT_EQ(location->fFileName.Bytes(), nullptr);
    EXPECT_EQ(location->GetPath(), kOtherPath);
}

// --- Locations known in other databases ---------------------------------------

TEST_F(LocationTest, LocationInAddsOneCopyWithAnIDOfItsOwn) {
    std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 1);
    store->fNextID = 50;
    ObjectRef<CNeoFileLocation> location = Location(kOtherPath);
    // An ID unlike the store's next one, 50, shows that the copy takes its ID from the store and
    // not from the original.
    location->fID = 7;
    EXPECT_EQ(location->FindLocationIn(store.get()), nullptr);
    ObjectRef<CNeoLocation> added(location->LocationIn(store.get()), kAdoptRef);
    ASSERT_FALSE(added.IsNull());
    EXPECT_NE(added.Get(), location.Get());
    EXPECT_EQ(added->fID, 50);
    EXPECT_NE(added->fMark, 0u);
    // A second request finds the copy already there by comparing locations, so the count below
    // stays at 1.
    ObjectRef<CNeoLocation> again(location->LocationIn(store.get()), kAdoptRef);
    EXPECT_EQ(again.Get(), added.Get());
    ObjectRef<CNeoLocation> itself(added->FindLocationIn(store.get()), kAdoptRef);
    EXPECT_EQ(itself.Get(), added.Get());
    EXPECT_EQ(store->CountObjects(CNeoLocation::kClassId, 1), 1);
    // Without a store the result belongs to no file, which is why its mark is 0.
    ObjectRef<CNeoLocation> loose(location->LocationIn(nullptr), kAdoptRef);
    ASSERT_FALSE(loose.IsNull());
    EXPECT_EQ(loose->fMark, 0u);
}

TEST_F(LocationTest, AStreamCopyRefersToTheDatabaseWithoutHoldingIt) {
    std::unique_ptr<CNeoObjectStore> open = OpenDatabase(kPath, 99);
    ObjectRef<CNeoFileLocation> location = Location(kPath);
    ASSERT_EQ(location->GetDatabase(false), open.get());
    const int16_t count = open->fRefCount;
    StreamLocation* copy = location->CloneLocation();
    auto* file = dynamic_cast<CNeoFileLocation*>(copy);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fDatabase, open.get());
    EXPECT_FALSE(file->fHoldsDatabase);
    EXPECT_EQ(file->GetPath(), kPath);
    // The copy points at the database without adding to its count, so releasing it must not take a
    // reference away either.
    EXPECT_EQ(open->fRefCount, count);
    copy->ForgetDatabase();
    EXPECT_EQ(file->fDatabase, nullptr);
    EXPECT_EQ(file->fTarget, 0u);
    copy->ReleaseLocation();
    EXPECT_EQ(open->fRefCount, count);
}

// A location that holds the last reference to a database commits it when it
// lets go. A commit that fails there is the location's to swallow: a failure
// leaving its destructor would end the program.
TEST_F(LocationTest, ACommitThatFailsWhenTheLocationLetsGoStaysInItsEnd) {
    std::unique_ptr<CNeoObjectStore> open = OpenDatabase(kPath, 99);
    const std::vector<uint8_t> before = Bytes(kPath);
    ObjectRef<CNeoFileLocation> location = Location(kPath, 0x4);  // commit on release
    ASSERT_EQ(location->GetDatabase(false), open.get());
    ASSERT_TRUE(location->fHoldsDatabase);
    open->fRefCount = 1;  // the location's reference is the last
    // Gives the commit something to write; otherwise the failing write might never be reached.
    open->fHeaderChanged = 1;
    fFiles.Find(kPath)->FailWrite(1, kestro::host::FileError::IoError, 0, true);
    // Clears the last failure, so that a code found after the Reset can only come from the commit
    // made there.
    CNeoFailure::Record(0, nullptr);

    location.Reset();

    EXPECT_NE(CNeoFailure::LastCode(), 0) << "the commit did not fail";
    fFiles.Find(kPath)->ClearFaults();
    EXPECT_EQ(Bytes(kPath), before);
}

}  // namespace
