// kestro-db orphans and delete on copies of the test title: the report names
// the orphans planted in a copy, a deletion leaves both files holding
// together with no id naming what went, and a file that cannot be changed
// whole is refused and left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVAssetRefList.h"
#include "content/KVNav.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/lists/RecordFields.h"
#include "reports/ContentReferences.h"
#include "reports/Referrers.h"
#include "tests/TempFolder.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/tools/TestTitleSupport.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/ContentCommands.h"
#include "tools/kestro-db-src/DatabaseTool.h"

namespace KESTRO_UNITY_ID {

// What one run of a command left behind: its exit code, its output cut into lines, and its error
// text whole. A deletion has no output stream, so its fLines stay empty.
struct CommandRun {
    int fCode = 0;
    std::vector<std::string> fLines;
    std::string fErr;
};

// Line ends are dropped and blank lines kept. Empty text gives no lines at all, and a last line
// without a line end still counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives each test its own copy of the title's content and state files, so that a deletion or a
// planted object cannot reach the next test. A test alternates between two ways in: WithTitle
// opens the copy through the engine, and Orphans and Delete run the commands on it by its host
// path.
class ContentCommandsTest : public ::testing::Test {
protected:
    // googletest's ASSERT macros cannot be used in a constructor, so a missing title just leaves
    // the folder empty, and WithTitle or a command then meets the missing file.
    ContentCommandsTest() {
        EXPECT_TRUE(RegisterPersistentClasses());
        const std::filesystem::path* title = WrittenTestTitle();
        if (title == nullptr) return;
        for (const char* name : {kTestTitleContentFile, kTestTitleStateFile}) {
            std::filesystem::copy_file(*title / name, fFolder / name);
        }
    }
    // Takes back the record shape of every class in the engine's table, as the registration is not
    // held by the fixture and would outlast it.
    ~ContentCommandsTest() override {
        for (const EngineClass& row : EngineClassTable()) RegisterRecordShape(row.fClassId, nullptr);
    }

    std::filesystem::path Content() const { return fFolder / kTestTitleContentFile; }
    std::filesystem::path State() const { return fFolder / kTestTitleStateFile; }

    // Binary mode keeps line end translation from changing the bytes compared. A file that cannot
    // be opened reads as no bytes.
    std::vector<uint8_t> Bytes(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The copy open as the game opens it (mode), current, for use.
    void WithTitle(int mode, const std::function<void(GameDatabase&)>& use) {
        // The database is found through a Windows path inside this folder, so the mount comes
        // first. Being declared before the database, it is also destroyed after it.
        HostDatabaseFolder mounted(fFolder.Path());
        ASSERT_TRUE(mounted.Mounted());
        GameDatabase database(Path(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str())));
        // A failed ASSERT returns from WithTitle alone: `use` is then not called, but the calling
        // test goes on.
        ASSERT_TRUE(database.Open(mode));
        database.MakeCurrent();
        // A failure raised inside `use` comes back as a nonzero result and fails the test here.
        // The database goes out of scope on return, which lets a command run next have the file.
        ASSERT_EQ(CNeoFailure::Try([&] { use(database); }), 0);
    }

    CommandRun Orphans() {
        std::ostringstream out;
        std::ostringstream err;
        CommandRun run;
        run.fCode = RunOrphansCommand(Content().string(), out, err);
        run.fLines = Lines(out.str());
        run.fErr = err.str();
        return run;
    }

    CommandRun Delete(int32_t id) {
        std::ostringstream err;
        CommandRun run;
        run.fCode = RunDeleteCommand(Content().string(), id, err);
        run.fErr = err.str();
        return run;
    }

    // Members are built in this order and destroyed in reverse, so the snapshot is taken before
    // the constructor registers any class and goes last, after the application.
    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
    TempFolder fFolder{"content-commands"};
};

// Plants one object of each of four classes that nothing refers to, and compares the report from
// before with the one from after. Comparing the two lets the title have orphans of its own.
TEST_F(ContentCommandsTest, TheReportNamesExactlyTheOrphansPlantedAndLeavesTheFileAlone) {
    const CommandRun before = Orphans();
    ASSERT_EQ(before.fCode, kToolDone) << before.fErr;
    int32_t assetList = 0;
    int32_t triggerList = 0;
    int32_t view = 0;
    int32_t nav = 0;
    WithTitle(GameDatabase::kModeReadWrite, [&](GameDatabase& database) {
        // `held` takes over the reference that `new` gave and drops it on return. The id is read
        // after the object has been added and while `held` still keeps it alive.
        const auto plant = [&](CNeoPersist* object) {
            ObjectRef<CNeoPersist> held(object, kAdoptRef);
            EXPECT_TRUE(AddToContentStore(&database, object));
            return object->fID;
        };
        assetList = plant(new KVAssetRefList());
        triggerList = plant(new KVTriggerList());
        view = plant(new KVView(String("Planted view"), String(""), &database));
        nav = plant(new KVNav());
        // The command opens the file on its own afterwards, so the planted objects have to be
        // committed before this one closes.
        database.CommitContent();
    });
    // Taken after the planting, so the comparison at the end covers the report alone.
    const std::vector<uint8_t> planted = Bytes(Content());

    const CommandRun after = Orphans();
    ASSERT_EQ(after.fCode, kToolDone) << after.fErr;
    std::vector<std::string> added;
    const std::set<std::string> earlier(before.fLines.begin(), before.fLines.end());
    // New lines are kept in the order of the report, so the comparison below also fixes the order
    // of the groups: asset lists, trigger lists, views, navs.
    for (const std::string& line : after.fLines) {
        if (!earlier.contains(line)) added.push_back(line);
    }
    const std::string a = std::to_string(assetList);
    const std::string t = std::to_string(triggerList);
    const std::string n = std::to_string(nav);
    EXPECT_EQ(added, (std::vector<std::string>{
                         "Orphaned Asset Lists: Asset List # " + a + " (KVAssetRefList " + a + ")",
                         "Orphaned Trigger Lists: Trigger List # " + t + " (KVTriggerList " + t + ")",
                         "Orphaned Views: Planted view (KVView " + std::to_string(view) + ")",
                         "Orphaned Navs: Nav # " + n + " (KVNav " + n + ")",
                     }));
    // Catches a line of the first report that has gone missing, which `added` would not show.
    EXPECT_EQ(after.fLines.size(), before.fLines.size() + added.size());
    EXPECT_EQ(Bytes(Content()), planted);
}

// Objects of the test title, one of each class the command deletes through
// a cascade of its own, and those whose deletion meets what others share:
// the hot spot of the view's nav stands in a hot spot list too; asset ref
// 289's list, the conversation's and the idea map's conversation's lists
// are shared with owners that stay.
struct DeletionCase {
    // Also the name of the test case, so it may hold letters, digits and underscores but no
    // spaces.
    const char* fWhat;
    int32_t fId;
    int32_t fClassId;
};

// googletest finds this by the type's namespace, so it has to stay beside DeletionCase; failures
// then show the name and id in place of raw bytes.
void PrintTo(const DeletionCase& deleted, std::ostream* out) { *out << deleted.fWhat << " " << deleted.fId; }

class DeletionTest : public ContentCommandsTest, public ::testing::WithParamInterface<DeletionCase> {};

// Looks the object up, deletes it, has the check command read both files, and then opens the copy
// again to see that the object is gone and every reference still resolves.
TEST_P(DeletionTest, LeavesBothFilesHoldingTogetherAndNoIdNamingWhatWent) {
    const DeletionCase& deleted = GetParam();
    std::vector<std::string> unresolvedBefore;
    // Lists each reference that leads nowhere as the id it stands in, its field and the id it
    // names, so a failure shows where to look.
    const auto unresolved = [](GameDatabase& database) {
        std::vector<std::string> found;
        ForEachContentReference(database, [&](const ContentReference& reference) {
            if (!ReferenceResolves(database, reference)) {
                found.push_back(std::to_string(reference.fFromId) + " " + reference.fField + " " +
                                std::to_string(reference.fId));
            }
        });
        return found;
    };
    WithTitle(GameDatabase::kModeRead, [&](GameDatabase& database) {
        ObjectRef<CNeoPersist> object = FindContentObject(deleted.fClassId, deleted.fId, &database);
        ASSERT_FALSE(object.IsNull());
        unresolvedBefore = unresolved(database);
    });
    // The title must start with no such reference; whatever turns up afterwards then comes from
    // the deletion.
    ASSERT_TRUE(unresolvedBefore.empty());

    // Runs between two uses of WithTitle, not inside one, because a title held open is refused.
    const CommandRun run = Delete(deleted.fId);
    ASSERT_EQ(run.fCode, kToolDone) << run.fErr;
    EXPECT_NE(run.fErr.find("deleted " + std::string(EngineClassName(deleted.fClassId)) + " " +
                            std::to_string(deleted.fId)),
              std::string::npos)
        << run.fErr;
    for (const std::filesystem::path& file : {Content(), State()}) {
        std::ostringstream out;
        std::ostringstream err;
        // The state file is checked as well as the content file, and the check must both succeed
        // and print nothing.
        EXPECT_EQ(RunCheckCommand(file.string(), out, err), kToolDone) << err.str();
        EXPECT_EQ(out.str(), "") << file;
    }
    WithTitle(GameDatabase::kModeRead, [&](GameDatabase& database) {
        EXPECT_TRUE(FindContentObject(deleted.fClassId, deleted.fId, &database).IsNull());
        EXPECT_EQ(unresolved(database), std::vector<std::string>{});
    });
}

// The cases around nav 320 climb from it to view 260, view point 259, location 258 and node 257,
// so the same listed hot spot is met from each level. Each case starts from a fresh copy, and
// their order does not matter.
INSTANTIATE_TEST_SUITE_P(
    TestTitle, DeletionTest,
    ::testing::Values(DeletionCase{"Node", 262, 40}, DeletionCase{"View", 265, 43}, DeletionCase{"CharView", 325, 45},
                      DeletionCase{"Explorable", 331, 55}, DeletionCase{"StdAction", 348, 84},
                      DeletionCase{"Trigger", 213, 81}, DeletionCase{"NavWithAListedHotSpot", 320, 51},
                      DeletionCase{"ViewOfTheNav", 260, 43}, DeletionCase{"ViewItLeadsTo", 261, 43},
                      DeletionCase{"ViewPointOfTheNav", 259, 42}, DeletionCase{"LocationOfTheNav", 258, 41},
                      DeletionCase{"NodeOfTheNav", 257, 40}, DeletionCase{"AssetRefInASharedList", 289, 53},
                      DeletionCase{"ConversationWithSharedLists", 326, 49},
                      DeletionCase{"IdeaMapWithSharedLists", 329, 76}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.fWhat); });

// Each refusal leaves both files as they were, with one line naming the file.
struct RefusalCase {
    // Names the test case and also chooses its setup: the test compares it with "ReadOnly" and
    // "HeldByAGame", so renaming either one here alone would drop its setup.
    const char* fWhat;
    int32_t fId;
    const char* fWhy;
};

class RefusalTest : public ContentCommandsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, LeavesTheFilesAsTheyWere) {
    const RefusalCase& refused = GetParam();
    // A std::string makes the comparisons below go by the text, not by the address of the literal.
    const std::string what = refused.fWhat;
    // Takes away the owner's right to write and leaves the other permissions as they are.
    if (what == "ReadOnly") std::filesystem::permissions(Content(), std::filesystem::perms::owner_write,
                                                         std::filesystem::perm_options::remove);
    const std::vector<uint8_t> content = Bytes(Content());
    const std::vector<uint8_t> state = Bytes(State());
    CommandRun run;
    if (what == "HeldByAGame") {
        // The game holds its content file open for reading while it runs.
        WithTitle(GameDatabase::kModeRead, [&](GameDatabase&) { run = Delete(refused.fId); });
    } else {
        run = Delete(refused.fId);
    }
    EXPECT_EQ(run.fCode, kToolFailed);
    // The whole error text is compared, so a second line or a missing path fails too.
    EXPECT_EQ(run.fErr, "kestro-db: " + Content().string() + ": " + refused.fWhy + "\n");
    EXPECT_EQ(Bytes(Content()), content);
    EXPECT_EQ(Bytes(State()), state);
    // A refused deletion must not leave a journal beside the content file either.
    EXPECT_FALSE(std::filesystem::exists(Content().string() + "-journal"));
}

// View 265 can be deleted, as the deletion cases show, so in the first two cases the state of the
// file is the reason for the refusal. In the last one, deleting location 94470 would take name
// record 94469 with it, which node 94468 still names in fNameId.
INSTANTIATE_TEST_SUITE_P(
    TestTitle, RefusalTest,
    ::testing::Values(RefusalCase{"ReadOnly", 265, "is read-only"},
                      RefusalCase{"HeldByAGame", 265, "is in use by another program (a running game may have it open)"},
                      RefusalCase{"NoSuchObject", 999999, "holds no content object 999999"},
                      RefusalCase{"ACharacter", 271, "KVCharacter 271 is of a class that kestro-db does not delete"},
                      // The location's name record is its node's too.
                      RefusalCase{"WouldLeaveAnIdNamingNothing", 94470,
                                  "KVLocaton 94470 would still be named by KVNode 94468 fNameId 94469, so nothing "
                                  "was written"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.fWhat); });

}  // namespace KESTRO_UNITY_ID
