// The pair of stores: which holds a class, how the state path follows from the
// content path, opening and closing (with what a failure leaves behind), the
// header upgrade, and finding objects by id.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/GameDatabase.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "tests/content/GameDatabaseFixture.h"

namespace KESTRO_UNITY_ID {

// A path without text answers a null pointer, which std::string must not be built from, so it
// becomes "".
std::string TextOf(const Path& path) {
    const String text = path.Text();
    return text.Text() != nullptr ? text.Text() : "";
}

// --- Which store holds a class ----------------------------------------------

struct StoreCase {
    int32_t fClassId;
    bool fState;
};

class StoreForClassTest : public testing::TestWithParam<StoreCase> {};

// No store is opened: the choice depends on the class id alone. Comparing addresses shows which of
// the two stores is answered, and the static IsStateClass must agree with it.
TEST_P(StoreForClassTest, SavedStateClassesAndEverythingElse) {
    GameDatabase database;
    const StoreCase& c = GetParam();
    GameStore& expected = c.fState ? database.StateStore() : database.ContentStore();
    EXPECT_EQ(&database.StoreForClass(c.fClassId), &expected);
    EXPECT_EQ(GameDatabase::IsStateClass(c.fClassId), c.fState);
}

// The cases sit on both sides of each edge: 30 between 29 and 31, 67 between 66 and 68, and the
// run from 86 to 92 between 85 and 93. Zero and a negative id fall to the content store.
INSTANTIATE_TEST_SUITE_P(
    Content, StoreForClassTest,
    testing::Values(StoreCase{30, true}, StoreCase{67, true}, StoreCase{69, true}, StoreCase{70, true},
                    StoreCase{80, true}, StoreCase{83, true}, StoreCase{86, true}, StoreCase{87, true},
                    StoreCase{88, true}, StoreCase{89, true}, StoreCase{90, true}, StoreCase{91, true},
                    StoreCase{92, true}, StoreCase{0, false}, StoreCase{11, false}, StoreCase{29, false},
                    StoreCase{31, false}, StoreCase{39, false}, StoreCase{66, false}, StoreCase{68, false},
                    StoreCase{71, false}, StoreCase{79, false}, StoreCase{81, false}, StoreCase{84, false},
                    StoreCase{85, false}, StoreCase{93, false}, StoreCase{-7, false}),
    [](const testing::TestParamInfo<StoreCase>& info) {
        const int32_t id = info.param.fClassId;
        // Test names may hold only letters, digits and underscores, so -7 becomes "Minus7".
        return (id < 0 ? "Minus" + std::to_string(-id) : "Class" + std::to_string(id));
    });

// --- State path ---------------------------------------------------------------

struct PathCase {
    const char* fName;
    const char* fContent;
    const char* fState;  // "" when none can be derived
};

class DeriveStatePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(DeriveStatePathTest, SameFolderAndNameWithTheGameExtension) {
    const PathCase& c = GetParam();
    // The path starts with leftover text, so the cases that derive nothing also show that a
    // failure empties it instead of leaving the old value.
    Path out(String("C:\\left\\over.gam"));
    const bool derived = GameDatabase::DeriveStatePath(Path(String(c.fContent)), out);
    // An empty expected path stands for a failed derivation, so one field of the case gives both
    // answers.
    EXPECT_EQ(derived, c.fState[0] != '\0');
    EXPECT_EQ(TextOf(out), c.fState);

    // The constructor and SetPaths name the stores by the same rule.
    GameDatabase database{Path(String(c.fContent))};
    Path state;
    EXPECT_EQ(TextOf(database.StatePath(state)), c.fState);
}

// Only the last extension is replaced, so Kestro.v2.hdb gives Kestro.v2.gam and a dot in the
// folder name is left alone. A content path that already ends in the state extension is refused,
// as both stores would then name the same file.
INSTANTIATE_TEST_SUITE_P(
    Content, DeriveStatePathTest,
    testing::Values(PathCase{"ContentFile", "C:\\game\\Kestro.hdb", "C:\\game\\Kestro.gam"},
                    PathCase{"NoExtension", "C:\\game\\Kestro", "C:\\game\\Kestro.gam"},
                    PathCase{"DotsInNameAndFolder", "C:\\a.b\\Kestro.v2.hdb", "C:\\a.b\\Kestro.v2.gam"},
                    PathCase{"NoDrive", "Kestro.hdb", "Kestro.gam"},
                    PathCase{"AlreadyAGame", "C:\\game\\Kestro.gam", ""},
                    // The file system finds Kestro.GAM under Kestro.gam.
                    PathCase{"AlreadyAGameInCapitals", "C:\\game\\Kestro.GAM", ""},
                    PathCase{"FolderOnly", "C:\\game\\", ""}, PathCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.fName); });

// --- Opening and closing --------------------------------------------------------

class GameDatabaseOpenTest : public GameDatabaseFixture {
protected:
    // Construction only names the files; nothing is opened, so each test can first put its own
    // files in place.
    GameDatabase fDatabase{Path(String(kContentPath))};
};

TEST_F(GameDatabaseOpenTest, OpenMakesAMissingStateFileAndClosesBoth) {
    // Only the content file is made, so the state file checked for below can come from nowhere but
    // the opening.
    MakeFile(kContentPath, {new ContentMarker(5)});
    ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeReadWrite));
    EXPECT_TRUE(fDatabase.IsOpen());
    EXPECT_TRUE(Exists(kStatePath));
    EXPECT_EQ(HeaderDataVersion(kStatePath), GameDatabase::kCurrentDataVersion);
    // The open store and the file's header must agree on the version.
    EXPECT_EQ(fDatabase.StateStore().DataVersion(), GameDatabase::kCurrentDataVersion);

    EXPECT_TRUE(fDatabase.Close());
    EXPECT_FALSE(fDatabase.IsContentOpen());
    EXPECT_FALSE(fDatabase.IsStateOpen());
    // A closed store opens again, here on the state file just made.
    EXPECT_TRUE(fDatabase.Open(GameDatabase::kModeRead));
    EXPECT_EQ(fDatabase.CountObjects(ContentMarker::kClassId, false), 1);
}

struct FailedOpenCase {
    const char* fName;
    bool fContentFile;              // the content file exists (a database)
    const char* fStateBytes;        // nullptr: no state file; else its (damaged) bytes
    int fMode;
};

class GameDatabaseFailedOpenTest : public GameDatabaseOpenTest,
                                   public testing::WithParamInterface<FailedOpenCase> {};

// A failed open leaves both stores closed and neither file touched.
TEST_P(GameDatabaseFailedOpenTest, LeavesBothClosedAndTheFilesAsTheyWere) {
    const FailedOpenCase& c = GetParam();
    if (c.fContentFile) MakeFile(kContentPath, {new ContentMarker(5)});
    // The 300 bytes end inside the 301-element array that the cases point to.
    if (c.fStateBytes != nullptr) fFiles.Add(kStatePath, std::vector<uint8_t>(c.fStateBytes, c.fStateBytes + 300));
    // A missing file also reads as no bytes, which is why existence is checked apart from the
    // contents below.
    const std::vector<uint8_t> content = Bytes(kContentPath);
    const std::vector<uint8_t> state = Bytes(kStatePath);

    EXPECT_FALSE(fDatabase.Open(c.fMode));
    EXPECT_FALSE(fDatabase.IsContentOpen());
    EXPECT_FALSE(fDatabase.IsStateOpen());
    // A missing content file must not be created by the attempt, and neither must the state file
    // that Open makes when content is there.
    EXPECT_EQ(Exists(kContentPath), c.fContentFile);
    EXPECT_EQ(Exists(kStatePath), c.fStateBytes != nullptr);
    EXPECT_EQ(Bytes(kContentPath), content);
    EXPECT_EQ(Bytes(kStatePath), state);
    // The closed state store answers version 0, not one left from the attempt.
    EXPECT_EQ(fDatabase.StateStore().DataVersion(), 0u);
}

// The text is shorter than the array and the rest is zeros, so the tests can copy 300 bytes of it.
const char kNotADatabase[301] = "This is no database: its header names no format this program reads.";

// Failures come at both steps. In the first two cases the content can't be opened; in the last two
// it can, and must be closed again when the state store fails.
INSTANTIATE_TEST_SUITE_P(
    Content, GameDatabaseFailedOpenTest,
    testing::Values(FailedOpenCase{"ContentMissing", false, nullptr, GameDatabase::kModeReadWrite},
                    FailedOpenCase{"ContentMissingStatePresent", false, kNotADatabase, GameDatabase::kModeReadWrite},
                    FailedOpenCase{"StateDamaged", true, kNotADatabase, GameDatabase::kModeReadWrite},
                    // Reading only, a missing state file can't be made.
                    FailedOpenCase{"StateMissingReadOnly", true, nullptr, GameDatabase::kModeRead}),
    [](const testing::TestParamInfo<FailedOpenCase>& info) { return std::string(info.param.fName); });

TEST_F(GameDatabaseOpenTest, DamagedContentLeavesTheContentStoreClosed) {
    fFiles.Add(kContentPath, std::vector<uint8_t>(kNotADatabase, kNotADatabase + 300));
    EXPECT_FALSE(fDatabase.OpenContent(GameDatabase::kModeReadWrite));
    EXPECT_FALSE(fDatabase.IsContentOpen());
    // The failure code stays readable after the call has answered false.
    EXPECT_NE(CNeoFailure::LastCode(), 0);
}

TEST_F(GameDatabaseOpenTest, StoresWithoutAFileNameDoNotOpen) {
    // A default-constructed database has no paths, so each store must refuse to open, and Open
    // must refuse as well.
    GameDatabase unnamed;
    EXPECT_FALSE(unnamed.OpenContent(GameDatabase::kModeReadWrite));
    EXPECT_FALSE(unnamed.OpenState(GameDatabase::kModeReadWrite));
    EXPECT_FALSE(unnamed.Open(GameDatabase::kModeReadWrite));
    EXPECT_FALSE(unnamed.IsContentOpen());
}

TEST_F(GameDatabaseOpenTest, OpenFilesMakesBothFilesWithHeaders) {
    // Neither file exists yet. Unlike Open, which fails when the content file is missing,
    // OpenFiles makes that file too.
    ASSERT_TRUE(fDatabase.OpenFiles(Path(String(kContentPath))));
    EXPECT_TRUE(fDatabase.IsOpen());
    EXPECT_EQ(HeaderDataVersion(kContentPath), GameDatabase::kCurrentDataVersion);
    EXPECT_EQ(HeaderDataVersion(kStatePath), GameDatabase::kCurrentDataVersion);
    Path content;
    EXPECT_EQ(TextOf(fDatabase.ContentPath(content)), kContentPath);
}

TEST_F(GameDatabaseOpenTest, OpenFilesThatFailsMakesNoFile) {
    GameDatabase noState;
    // No state path can be derived from a name ending in .gam, so the call fails and leaves no
    // content file behind.
    EXPECT_FALSE(noState.OpenFiles(Path(String("C:\\Kestro.gam"))));
    EXPECT_FALSE(Exists("C:\\Kestro.gam"));

    // Here the paths are good but the state file is damaged. The content file did not exist
    // before, so it must not be there after the failure either.
    fFiles.Add(kStatePath, std::vector<uint8_t>(kNotADatabase, kNotADatabase + 300));
    EXPECT_FALSE(fDatabase.OpenFiles(Path(String(kContentPath))));
    EXPECT_FALSE(fDatabase.IsContentOpen());
    EXPECT_FALSE(fDatabase.IsStateOpen());
    EXPECT_FALSE(Exists(kContentPath));
}

// --- Object ids -------------------------------------------------------------------

class GameStoreIdTest;

// The opening step is a plain function pointer. The lambdas in the cases capture nothing, so they
// convert to it and get the running test as their argument.
struct FirstIdCase {
    const char* fName;
    // Opens a store for writing (making what files it needs) and answers it.
    GameStore& (*fOpen)(GameStoreIdTest& test);
    int32_t fFirst;  // the id of the first object added
};

// The cases' lambdas are not members of the fixture and can't reach its protected parts, so this
// class gives public access to what they need.
class GameStoreIdTest : public GameDatabaseOpenTest, public testing::WithParamInterface<FirstIdCase> {
public:
    using GameDatabaseFixture::kContentPath;
    GameDatabase& Database() { return fDatabase; }
    void Make(const char* path, std::vector<CNeoPersist*> objects) { MakeFile(path, std::move(objects)); }
    void MakeEmpty(const char* path) { fFiles.Add(path, {}); }
};

// A new or closed game store hands out ids from 256 on; a store opened on a
// file goes on from its header's next id. Either way the header keeps the id
// after the last one handed out.
TEST_P(GameStoreIdTest, TheFirstIdComesFromTheStoreOrFromTheHeader) {
    GameStore& store = GetParam().fOpen(*this);
    ASSERT_TRUE(store.IsOpen());
    // One class serves for both stores: AddObject is called on the store itself, so the choice
    // made by StoreForClass does not come in.
    ObjectRef<CNeoPersist> added(new ContentMarker(1), kAdoptRef);
    store.AddObject(added.Get(), 1, 0);
    EXPECT_EQ(added->fID, GetParam().fFirst);
    store.Commit(false);
    // The commit brings the header up to date. Its number at offset 16 is the next id: 257 after a
    // first id of 256, and 2 after a first id of 1.
    EXPECT_EQ(GetU32(Bytes(TextOf(store.GetPath()).c_str()), 16), static_cast<uint32_t>(GetParam().fFirst + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, GameStoreIdTest,
    testing::Values(
        FirstIdCase{"StateFileMadeOnOpening",
                    [](GameStoreIdTest& t) -> GameStore& {
                        t.Make(GameStoreIdTest::kContentPath, {new ContentMarker(5)});
                        EXPECT_TRUE(t.Database().Open(GameDatabase::kModeReadWrite));
                        return t.Database().StateStore();
                    },
                    GameStore::kFirstID},
        FirstIdCase{"FilesMadeByPath",
                    [](GameStoreIdTest& t) -> GameStore& {
                        EXPECT_TRUE(t.Database().OpenFiles(Path(String(GameStoreIdTest::kContentPath))));
                        return t.Database().ContentStore();
                    },
                    GameStore::kFirstID},
        FirstIdCase{"SavedToANewPath",
                    [](GameStoreIdTest& t) -> GameStore& {
                        // This store was not opened before; SaveToPath itself leaves it open on
                        // the new file, as the test asserts.
                        EXPECT_TRUE(t.Database().StateStore().SaveToPath(Path(String("C:\\Saved.gam"))));
                        return t.Database().StateStore();
                    },
                    GameStore::kFirstID},
        // Closing forgets the next id of the file that was open.
        FirstIdCase{"SavedToANewPathAfterClosing",
                    [](GameStoreIdTest& t) -> GameStore& {
                        // The two markers take ids 256 and 257, so this file's header says 258.
                        // After closing, the new file must start at 256 again and not go on from
                        // there.
                        t.Make(GameStoreIdTest::kContentPath, {new ContentMarker(5), new ContentMarker(6)});
                        EXPECT_TRUE(t.Database().OpenContent(GameDatabase::kModeReadWrite));
                        t.Database().ContentStore().Close(false);
                        EXPECT_TRUE(t.Database().ContentStore().SaveToPath(Path(String("C:\\New.hdb"))));
                        return t.Database().ContentStore();
                    },
                    GameStore::kFirstID},
        FirstIdCase{"ReopenedFile",
                    [](GameStoreIdTest& t) -> GameStore& {
                        // With ids 256 and 257 taken, the next object must get 258, or it would
                        // share an id with a stored one.
                        t.Make(GameStoreIdTest::kContentPath, {new ContentMarker(5), new ContentMarker(6)});
                        EXPECT_TRUE(t.Database().OpenContent(GameDatabase::kModeReadWrite));
                        return t.Database().ContentStore();
                    },
                    GameStore::kFirstID + 2},
        // An empty content file gets a fresh header, which starts at 1.
        FirstIdCase{"FreshHeaderOnAnEmptyFile",
                    [](GameStoreIdTest& t) -> GameStore& {
                        // The file exists with no bytes in it, which is neither a missing file nor
                        // a damaged one: it opens and is given a header.
                        t.MakeEmpty(GameStoreIdTest::kContentPath);
                        EXPECT_TRUE(t.Database().OpenContent(GameDatabase::kModeReadWrite));
                        return t.Database().ContentStore();
                    },
                    1}),
    [](const testing::TestParamInfo<FirstIdCase>& info) { return std::string(info.param.fName); });

// --- Data versions ----------------------------------------------------------------

TEST_F(GameDatabaseOpenTest, OldHeadersAreRewrittenWithTheCurrentDataVersion) {
    // Version 3 is old enough for the header to be rewritten but past version 1, so listing nodes
    // in the title plays no part here.
    AsOlderBuild(3, [&] {
        MakeFile(kContentPath, {new ContentMarker(5)});
        MakeFile(kStatePath, {new StateMarker(6)});
    });
    // Confirms that the older build really wrote version 3; otherwise the checks after opening
    // would prove nothing.
    ASSERT_EQ(HeaderDataVersion(kContentPath), 3u);
    ASSERT_EQ(HeaderDataVersion(kStatePath), 3u);

    ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeReadWrite));
    EXPECT_EQ(HeaderDataVersion(kContentPath), GameDatabase::kCurrentDataVersion);
    EXPECT_EQ(HeaderDataVersion(kStatePath), GameDatabase::kCurrentDataVersion);
    // The header is already current by now, and asking again still succeeds.
    EXPECT_TRUE(fDatabase.UpgradeStateHeader());
    // The rewritten header must not cost the data: the object stored by the older build still
    // reads as 6.
    EXPECT_EQ(FindContent<StateMarker>(kFirstID, &fDatabase)->fValue, 6);
}

TEST_F(GameDatabaseOpenTest, ReadingOnlyLeavesAnOldHeaderAlone) {
    AsOlderBuild(3, [&] { MakeFile(kContentPath, {new ContentMarker(5)}); });
    // The whole file is compared, so a changed version number in the header would be noticed along
    // with any other write.
    const std::vector<uint8_t> before = Bytes(kContentPath);
    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeRead));
    EXPECT_EQ(Bytes(kContentPath), before);
    EXPECT_EQ(FindContent<ContentMarker>(kFirstID, &fDatabase)->fValue, 5);
}

// The values of the nodes that the first title lists, in list order (the
// second title must list none); empty when there is no title.
std::vector<int32_t> FirstTitleNodes(GameDatabase& database) {
    ObjectSelection titles = SelectClass(TitleStandIn::kClassId, &database);
    // NextObject hands over a counted object, so both results are adopted and released when the
    // helper returns.
    ObjectRef<CNeoPersist> first(titles.NextObject(), kAdoptRef);
    ObjectRef<CNeoPersist> second(titles.NextObject(), kAdoptRef);
    if (first.IsNull()) return {};
    if (!second.IsNull()) {
        // EXPECT is used because ASSERT needs a function that returns void, and this one returns
        // the values.
        EXPECT_EQ(static_cast<TitleStandIn*>(second.Get())->fNodes.Count(), 0u);
    }
    auto& nodes = static_cast<TitleStandIn*>(first.Get())->fNodes;
    // The list is walked with a cursor that belongs to the list itself, so the steps below run
    // inside a cursor scope.
    RefListCursorScope walk(&nodes);
    std::vector<int32_t> values;
    for (nodes.ToFirst(); nodes.HasCurrent(); nodes.ToNext()) {
        // The list holds plain persistent objects; the cast holds because the tests only put
        // NodeStandIn objects in these files as nodes.
        values.push_back(static_cast<NodeStandIn*>(nodes.CurrentObject())->fValue);
    }
    return values;
}

struct UpgradeCase {
    const char* fName;
    uint32_t fDataVersion;
    int fMode;
    std::vector<int32_t> fListed;  // the first title's nodes after opening
};

class ContentUpgradeTest : public GameDatabaseOpenTest, public testing::WithParamInterface<UpgradeCase> {};

// Content of data version 1 predates titles that list their nodes: opening it
// appends every node to the first title, where they stay while the store is
// open. Read only, that is in memory alone and the file is not touched; open
// for writing, it is saved. Other versions are left as they are.
TEST_P(ContentUpgradeTest, OnlyDataVersionOneListsItsNodesInTheFirstTitle) {
    const UpgradeCase& c = GetParam();
    AsOlderBuild(c.fDataVersion, [&] {
        // The titles get ids 256 and 258 and the nodes 257, 259 and 260. Nodes 11 and 12 come
        // after the second title, so a pass that gave nodes to the title nearest before them would
        // fail.
        MakeFile(kContentPath, {new TitleStandIn(), new NodeStandIn(10), new TitleStandIn(), new NodeStandIn(11),
                                new NodeStandIn(12)});
    });
    ASSERT_EQ(HeaderDataVersion(kContentPath), c.fDataVersion);
    const std::vector<uint8_t> before = Bytes(kContentPath);

    ASSERT_TRUE(fDatabase.OpenContent(c.fMode));
    EXPECT_EQ(FirstTitleNodes(fDatabase), c.fListed);
    // Opened read only, the filled list exists in memory alone. If the purge let the title go, it
    // would be read again from the file without its nodes.
    fDatabase.Purge();
    EXPECT_EQ(FirstTitleNodes(fDatabase), c.fListed) << "after a purge";
    ASSERT_TRUE(fDatabase.Close());
    if (c.fMode == GameDatabase::kModeRead) {
        // The node list was filled in memory, yet not one byte of the file may differ. Opened for
        // writing, the file is expected to change, so it is not compared.
        EXPECT_EQ(Bytes(kContentPath), before);
    }

    // Opened again, the title lists each node once.
    ASSERT_TRUE(fDatabase.OpenContent(c.fMode));
    // Read only, the pass has run again on the unchanged old file; opened for writing, the list
    // was saved the first time. Both must give the same nodes with none repeated.
    EXPECT_EQ(FirstTitleNodes(fDatabase), c.fListed);
}

// The files of the later versions hold the same unlisted nodes, but their first title must stay
// empty. Version 1 is tried in both modes because only one of them saves the result.
INSTANTIATE_TEST_SUITE_P(
    Content, ContentUpgradeTest,
    testing::Values(UpgradeCase{"VersionOneReadOnly", 1, GameDatabase::kModeRead, {10, 11, 12}},
                    UpgradeCase{"VersionOneReadWrite", 1, GameDatabase::kModeReadWrite, {10, 11, 12}},
                    UpgradeCase{"VersionTwo", 2, GameDatabase::kModeReadWrite, {}},
                    UpgradeCase{"VersionFour", 4, GameDatabase::kModeRead, {}},
                    UpgradeCase{"CurrentVersion", GameDatabase::kCurrentDataVersion, GameDatabase::kModeReadWrite,
                                {}}),
    [](const testing::TestParamInfo<UpgradeCase>& info) { return std::string(info.param.fName); });

// The pass appends only the nodes that the title does not list yet, so that
// running it again, or on a title that lists some nodes, lists none twice.
TEST_F(GameDatabaseOpenTest, UpgradingAppendsOnlyNodesTheTitleDoesNotList) {
    AsOlderBuild(1, [&] {
        MakeFile(kContentPath, {new TitleStandIn(), new NodeStandIn(10), new NodeStandIn(11), new NodeStandIn(12)});
    });
    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeRead));
    // Opening has already run the pass once, so the call below is the second run.
    ASSERT_EQ(FirstTitleNodes(fDatabase), (std::vector<int32_t>{10, 11, 12}));
    fDatabase.UpgradeContent();
    EXPECT_EQ(FirstTitleNodes(fDatabase), (std::vector<int32_t>{10, 11, 12}));

    {
        // The title was added first, so it has the first id. The block releases the reference
        // before the pass runs again.
        ObjectRef<TitleStandIn> title = FindContent<TitleStandIn>(kFirstID, &fDatabase);
        ASSERT_FALSE(title.IsNull());
        RefListCursorScope walk(&title->fNodes);
        // Takes out node 10 and leaves 11 and 12.
        ASSERT_TRUE(title->fNodes.RemoveObjectAtIndex(0));
    }
    fDatabase.UpgradeContent();
    // The missing node is appended at the end and not put back in its old place, so the order is
    // now 11, 12, 10.
    EXPECT_EQ(FirstTitleNodes(fDatabase), (std::vector<int32_t>{11, 12, 10}));
}

TEST_F(GameDatabaseOpenTest, UpgradingWithoutATitleOrAnOpenStoreChangesNothing) {
    // The store is still closed; the pass must return without opening it.
    fDatabase.UpgradeContent();
    EXPECT_FALSE(fDatabase.IsContentOpen());

    // A version 1 file with a node but no title: the pass runs on opening and has nowhere to list
    // the node.
    AsOlderBuild(1, [&] { MakeFile(kContentPath, {new NodeStandIn(10)}); });
    const std::vector<uint8_t> before = Bytes(kContentPath);
    ASSERT_TRUE(fDatabase.OpenContent(GameDatabase::kModeRead));
    // The node is still found as an object even though no title lists it.
    EXPECT_EQ(fDatabase.CountObjects(NodeStandIn::kClassId, false), 1);
    ASSERT_TRUE(fDatabase.Close());
    EXPECT_EQ(Bytes(kContentPath), before);
}

// --- Store operations -------------------------------------------------------------

struct ModeCase {
    const char* fName;
    int fMode;
    bool fReadOnly;
};

class AccessModeTest : public GameDatabaseOpenTest, public testing::WithParamInterface<ModeCase> {};

// Mode 2 reads and writes; any value but 1 and 2 reads only.
TEST_P(AccessModeTest, TheModeChoosesTheAccess) {
    const ModeCase& c = GetParam();
    // Both files are made beforehand, because a missing state file can't be created in the
    // read-only modes.
    MakeFile(kContentPath, {new ContentMarker(5)});
    MakeFile(kStatePath, {new StateMarker(6)});
    ASSERT_TRUE(fDatabase.OpenContent(c.fMode));
    ASSERT_TRUE(fDatabase.OpenState(c.fMode));
    EXPECT_EQ(fDatabase.ContentStore().IsReadOnly(), c.fReadOnly);
    EXPECT_EQ(fDatabase.StateStore().IsReadOnly(), c.fReadOnly);
}

// The values 3 and -1 show that an unknown mode falls back to the access that can't change a file.
INSTANTIATE_TEST_SUITE_P(Content, AccessModeTest,
                         testing::Values(ModeCase{"Read", GameDatabase::kModeRead, true},
                                         ModeCase{"ReadWrite", GameDatabase::kModeReadWrite, false},
                                         ModeCase{"Three", 3, true}, ModeCase{"Minus1", -1, true}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.fName); });

TEST_F(GameDatabaseOpenTest, PrepareAndCloseWorkOnOneStore) {
    // Preparing a closed store answers false, and it does so for each store on its own.
    EXPECT_FALSE(fDatabase.PrepareContentStore());
    EXPECT_FALSE(fDatabase.PrepareSavedStateStore());
    MakeFile(kContentPath, {new ContentMarker(5)});
    ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeReadWrite));
    EXPECT_TRUE(fDatabase.PrepareContentStore());
    EXPECT_TRUE(fDatabase.PrepareSavedStateStore());

    EXPECT_TRUE(fDatabase.CloseSavedStateStore());
    EXPECT_FALSE(fDatabase.IsStateOpen());
    EXPECT_TRUE(fDatabase.IsContentOpen());
    // Closing a store that is already closed counts as success, so callers need not check first.
    EXPECT_TRUE(fDatabase.CloseSavedStateStore());
    EXPECT_TRUE(fDatabase.CloseContentStore());
    EXPECT_FALSE(fDatabase.IsContentOpen());
}

// --- Lookup --------------------------------------------------------------------------

TEST(FindContentObjectTest, NothingWithoutADatabase) {
    // A database that is destroyed while current clears this pointer, so tests that ran earlier
    // leave none behind. The lookups below depend on that.
    ASSERT_EQ(CurrentGameDatabase(), nullptr);
    EXPECT_TRUE(FindContentObject(83, 5334).IsNull());
    EXPECT_TRUE(FindContent<CursorStandIn>(1).IsNull());
    // Without a database the selection is still usable and simply ends at once.
    EXPECT_EQ(SelectClass(83).NextObject(), nullptr);
}

TEST_F(GameDatabaseLookupTest, FindsInTheStoreThatHoldsTheClass) {
    EXPECT_EQ(CurrentGameDatabase(), &fDatabase);
    // MakeCurrent sets two things: the game's current pair of stores and the object database's
    // current store, which is the content store. The cast brings both pointers to the same base
    // type for the comparison.
    EXPECT_EQ(CurrentDatabase, static_cast<ObjectDatabase*>(&fDatabase.ContentStore()));

    // The cursors have ids 256 and 258 with a marker at 257 between them, so this finds the second
    // cursor, with value 9.
    ObjectRef<CNeoPersist> cursor = FindContentObject(CursorStandIn::kClassId, kFirstID + 2);
    ASSERT_FALSE(cursor.IsNull());
    EXPECT_EQ(static_cast<CursorStandIn*>(cursor.Get())->fValue, 9);
    // Counted for the caller: the reference holds one count beside the store's.
    EXPECT_EQ(cursor->fRefCnt, 2);

    // Both stores have an object with id 256. The class decides which store is searched, so this
    // one comes from the saved state.
    ObjectRef<StateMarker> state = FindContent<StateMarker>(kFirstID);
    ASSERT_FALSE(state.IsNull());
    EXPECT_EQ(state->fValue, 20);
    // The content store's first object is a cursor, not a marker of class 44.
    EXPECT_TRUE(FindContent<ContentMarker>(kFirstID).IsNull());
    EXPECT_EQ(FindContent<ContentMarker>(kFirstID + 1)->fValue, 8);
}

// Reopening the saved state (a game loaded) leaves the content store current.
TEST_F(GameDatabaseLookupTest, OpeningLeavesTheCurrentStoreAlone) {
    fDatabase.StateStore().Close(false);
    ASSERT_TRUE(fDatabase.OpenState(GameDatabase::kModeReadWrite));
    EXPECT_EQ(CurrentDatabase, static_cast<ObjectDatabase*>(&fDatabase.ContentStore()));
    fDatabase.StateStore().Close(false);
    // This file does not exist yet: it is made, and the state store takes its path from it.
    ASSERT_TRUE(fDatabase.OpenStateFile(Path(String("C:\\Other.gam"))));
    EXPECT_EQ(CurrentDatabase, static_cast<ObjectDatabase*>(&fDatabase.ContentStore()));
    Path state;
    EXPECT_EQ(TextOf(fDatabase.StatePath(state)), "C:\\Other.gam");
    // The marker belongs to the previous state file, so the newly made one has no objects.
    EXPECT_EQ(fDatabase.CountObjects(StateMarker::kClassId, false), 0);
}

TEST_F(GameDatabaseLookupTest, NullForZeroesMissingObjectsAndClosedStores) {
    // A zero class or a zero id finds nothing, even when the other half names a real object.
    EXPECT_TRUE(FindContentObject(0, kFirstID).IsNull());
    EXPECT_TRUE(FindContentObject(CursorStandIn::kClassId, 0).IsNull());
    EXPECT_TRUE(FindContentObject(CursorStandIn::kClassId, 99).IsNull());
    // Id 256 is taken in the content store, but by a cursor; an id only matches together with its
    // class.
    EXPECT_TRUE(FindContentObject(ContentMarker::kClassId, kFirstID, &fDatabase).IsNull());

    fDatabase.StateStore().Close(false);
    // With the store closed, lookup, selection and count all answer as if it were empty, so
    // callers need not test for an open store.
    EXPECT_TRUE(FindContent<StateMarker>(kFirstID).IsNull());
    EXPECT_EQ(SelectClass(StateMarker::kClassId).NextObject(), nullptr);
    EXPECT_EQ(fDatabase.CountObjects(StateMarker::kClassId, false), 0);
}

TEST_F(GameDatabaseLookupTest, SelectClassWalksOneClass) {
    std::vector<int32_t> values;
    ObjectSelection cursors = SelectClass(CursorStandIn::kClassId);
    while (CNeoPersist* object = cursors.NextObject()) {
        // Each object comes with a count for the caller; adopting it releases that count at the
        // end of every turn.
        ObjectRef<CNeoPersist> held(object, kAdoptRef);
        values.push_back(static_cast<CursorStandIn*>(object)->fValue);
    }
    // The marker stored between the two cursors is passed over, and the cursors come in the order
    // of their ids.
    EXPECT_EQ(values, (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(SelectClass(NodeStandIn::kClassId).NextObject(), nullptr);
    EXPECT_EQ(fDatabase.CountObjects(CursorStandIn::kClassId, false), 2);
}

TEST_F(GameDatabaseLookupTest, CommitKeepsWhatCloseWithoutCommitDrops) {
    {
        // One object goes to each store. The inner block drops these references before the
        // database closes.
        ObjectRef<CNeoPersist> added(new ContentMarker(30), kAdoptRef);
        fDatabase.ContentStore().AddObject(added.Get(), 1, 0);
        ObjectRef<CNeoPersist> dropped(new StateMarker(31), kAdoptRef);
        fDatabase.StateStore().AddObject(dropped.Get(), 1, 0);
    }
    fDatabase.CommitContent();
    // Only the content store is committed. Flushing the saved state does not commit the new
    // marker, as the last count shows.
    fDatabase.FlushState();
    ASSERT_TRUE(fDatabase.Close());

    ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeRead));
    // The marker from the setup, value 8, and the added one, value 30.
    EXPECT_EQ(fDatabase.CountObjects(ContentMarker::kClassId, false), 2);
    // Only the marker from the setup is left; the one added without a commit is gone.
    EXPECT_EQ(fDatabase.CountObjects(StateMarker::kClassId, false), 1);
}

TEST_F(GameDatabaseLookupTest, PurgeLetsGoOfObjectsNothingHolds) {
    // The lookup loads the object, and its temporary reference is gone at the end of the
    // statement, so the object stays in memory with no outside holder.
    EXPECT_FALSE(FindContent<ContentMarker>(kFirstID + 1).IsNull());
    EXPECT_FALSE(FindContent<StateMarker>(kFirstID).IsNull());
    const int32_t loaded = GameDatabase::MemoryInUse();
    fDatabase.Purge();
    // Only a drop is checked, as the exact amount depends on what else the stores keep in memory.
    EXPECT_LT(GameDatabase::MemoryInUse(), loaded);
}

TEST_F(GameDatabaseLookupTest, PurgeSavedStateLeavesTheContentLoaded) {
    EXPECT_FALSE(FindContent<ContentMarker>(kFirstID + 1).IsNull());
    EXPECT_FALSE(FindContent<StateMarker>(kFirstID).IsNull());
    const int32_t loaded = GameDatabase::MemoryInUse();
    // Purging the state first and then everything tells the two apart: memory falls again in the
    // second step only if the content was still loaded after the first.
    fDatabase.PurgeSavedState();
    const int32_t contentOnly = GameDatabase::MemoryInUse();
    EXPECT_LT(contentOnly, loaded);
    fDatabase.Purge();
    EXPECT_LT(GameDatabase::MemoryInUse(), contentOnly);
}

TEST_F(GameDatabaseLookupTest, DestroyingTheCurrentDatabaseClearsIt) {
    {
        GameDatabase other;
        // Takes the place of the fixture's database, which SetUp made current.
        SetCurrentDatabase(other);
        EXPECT_EQ(CurrentGameDatabase(), &other);
        EXPECT_EQ(CurrentDatabase, static_cast<ObjectDatabase*>(&other.ContentStore()));
    }
    // The pointer becomes null; it does not go back to the fixture's database, although that one
    // still exists.
    EXPECT_EQ(CurrentGameDatabase(), nullptr);
}

}  // namespace
