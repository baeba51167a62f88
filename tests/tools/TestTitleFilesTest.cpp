// The test title's files as make-test-title writes them: both files made
// through the game database, holding together, replaced whole on each run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/KVName.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/tools/DumpTestSupport.h"
#include "tests/tools/HarbourRecord.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

namespace {

class TestTitleFilesTest : public ::testing::Test {
protected:
    TestTitleFilesTest() {
        EXPECT_TRUE(RegisterPersistentClasses());
        RegisterHarbour();
        fFolder = std::filesystem::temp_directory_path() /
                  ("kestro-test-title-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
    ~TestTitleFilesTest() override {
        // The registry snapshot puts the metaclasses back; the record
        // descriptions go with them, so that no later test shows its own
        // class of an engine id through an engine record.
        for (const EngineClass& row : EngineClassTable()) RegisterRecordShape(row.fClassId, nullptr);
        RegisterRecordShape(Harbour::kClassId, nullptr);
        std::filesystem::remove_all(fFolder);
    }

    std::filesystem::path Description(const std::string& name, const std::string& text) {
        const std::filesystem::path path = fFolder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::vector<uint8_t> Bytes(const char* name) const {
        std::ifstream in(fFolder / "out" / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The bytes without the header's database id, which a new file takes
    // from the clock.
    std::vector<uint8_t> BytesBesidesTheClock(const char* name) const {
        std::vector<uint8_t> bytes = Bytes(name);
        constexpr size_t kDatabaseIdAt = 26;
        if (bytes.size() >= kDatabaseIdAt + 4) std::fill_n(bytes.begin() + kDatabaseIdAt, 4, 0);
        return bytes;
    }

    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
    std::filesystem::path fFolder;
};

const char* const kHarbours =
    "[Harbour main]\n"
    "fName = Harbour\n"
    "fMoorings = pier\n"
    "[Harbour pier]\n"
    "fBerths = main\n";

TEST_F(TestTitleFilesTest, BothFilesHoldTogetherAndTheContentHoldsTheDescription) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(Description("harbours.ini", kHarbours), fFolder / "out", message), 0) << message;

    for (const char* name : {kTestTitleContentFile, kTestTitleStateFile}) {
        const std::vector<uint8_t> bytes = Bytes(name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_THAT(DatabaseCheck::CheckBytes(bytes), ::testing::IsEmpty()) << name;
    }

    int32_t failure = -1;
    const DatabaseSummary content = SummarizeBytes(Bytes(kTestTitleContentFile), failure);
    ASSERT_EQ(failure, 0);
    const DumpClass* harbours = FindClass(content, Harbour::kClassId);
    ASSERT_NE(harbours, nullptr);
    ASSERT_EQ(harbours->fObjects.size(), 2u);
    const int32_t main = harbours->fObjects[0].fID;
    const int32_t pier = harbours->fObjects[1].fID;
    const std::vector<DumpField>& mainFields = harbours->fObjects[0].fFields;
    ASSERT_EQ(mainFields.size(), Harbour::Record().Fields().size());
    EXPECT_EQ(mainFields[5].fText, "Harbour");
    EXPECT_EQ(mainFields[6].fNumbers, std::vector<int32_t>{pier});
    EXPECT_EQ(harbours->fObjects[1].fFields.at(2).fNumber, main);

    // The saved state: a header of the current data version, no objects.
    const DatabaseSummary state = SummarizeBytes(Bytes(kTestTitleStateFile), failure);
    ASSERT_EQ(failure, 0);
    EXPECT_EQ(state.fDataVersion, 5u);
    for (const DumpClass& dumped : state.fClasses) EXPECT_THAT(dumped.fObjects, ::testing::IsEmpty()) << dumped.fClassId;
}

// Whatever was there before, the files come out as the description alone
// makes them.
TEST_F(TestTitleFilesTest, FilesThatAreThereAreReplaced) {
    std::string message;
    const std::filesystem::path description = Description("harbours.ini", kHarbours);
    ASSERT_EQ(MakeTestTitle(description, fFolder / "out", message), 0) << message;
    const std::vector<uint8_t> content = BytesBesidesTheClock(kTestTitleContentFile);
    const std::vector<uint8_t> state = BytesBesidesTheClock(kTestTitleStateFile);

    std::ofstream(fFolder / "out" / kTestTitleContentFile, std::ios::binary | std::ios::app) << "left over";
    std::ofstream(fFolder / "out" / kTestTitleStateFile, std::ios::binary | std::ios::trunc) << "not a database";
    ASSERT_EQ(MakeTestTitle(description, fFolder / "out", message), 0) << message;
    EXPECT_EQ(BytesBesidesTheClock(kTestTitleContentFile), content);
    EXPECT_EQ(BytesBesidesTheClock(kTestTitleStateFile), state);
}

// A description with a fault writes nothing: the files there stay.
TEST_F(TestTitleFilesTest, AFaultyDescriptionIsNamedAndLeavesTheFilesAlone) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(Description("harbours.ini", kHarbours), fFolder / "out", message), 0) << message;
    const std::vector<uint8_t> content = Bytes(kTestTitleContentFile);

    EXPECT_NE(MakeTestTitle(Description("bad.ini", "[Harbour main]\nfMoorings = ghost\n"), fFolder / "out", message), 0);
    EXPECT_EQ(message, "bad.ini:2: no object is labelled ghost");
    EXPECT_EQ(Bytes(kTestTitleContentFile), content);

    EXPECT_NE(MakeTestTitle(fFolder / "missing.ini", fFolder / "out", message), 0);
    EXPECT_THAT(message, ::testing::HasSubstr("missing.ini"));
}

// --- The test title itself ---------------------------------------------------

// Every object of list, in list order, as a T (null for one that is not).
template <class T>
std::vector<ObjectRef<T>> Elements(ObjectRefListBase& list) {
    std::vector<ObjectRef<T>> elements;
    RefListCursorScope walk(&list);
    for (list.ToFirstObject(); list.HasCurrentObject(); list.ToNextObject()) {
        elements.emplace_back(dynamic_cast<T*>(list.CurrentObject()));
    }
    return elements;
}

std::string Text(const SafeString& text) { return text.Text() != nullptr ? text.Text() : ""; }

// The title the game starts on, walked as the game walks it: from the first
// title through its nodes, locations and view points to every view.
TEST_F(TestTitleFilesTest, TheTestTitleIsWalkedFromTheTitleToEveryView) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(KESTRO_SOURCE_DIR "/tools/test-title/test-title.ini", fFolder / "out", message), 0)
        << message;

    HostDatabaseFolder folder(fFolder / "out");
    ASSERT_TRUE(folder.Mounted());
    std::vector<std::string> walked;
    std::vector<std::string> kvNames;
    int32_t views = 0;
    const int32_t failed = CNeoFailure::Try([&] {
        GameDatabase database(Path(String(HostDatabaseFolder::WindowsPath(kTestTitleContentFile).c_str())));
        database.MakeCurrent();
        ASSERT_TRUE(database.Open(GameDatabase::kModeReadWrite));
        views = database.CountObjects(KVView::kClassId, false);

        ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
        ObjectRef<KVTitle> title(dynamic_cast<KVTitle*>(titles.NextObject()), kAdoptRef);
        ASSERT_FALSE(title.IsNull());
        EXPECT_GE(title->GetRevision(), 9);
        walked.push_back("title " + Text(title->GetName(&database)) + " / " + Text(title->GetSecondName(&database)));
        for (const ObjectRef<KVNode>& node : Elements<KVNode>(title->Nodes())) {
            ASSERT_FALSE(node.IsNull());
            walked.push_back("node " + Text(node->GetName(&database)));
            for (const ObjectRef<KVLocaton>& location : Elements<KVLocaton>(node->Locations())) {
                ASSERT_FALSE(location.IsNull());
                walked.push_back("location " + Text(location->GetName(&database)) + " flag " +
                                 std::to_string(location->GetFlag()));
                for (const ObjectRef<KVViewPoint>& point : Elements<KVViewPoint>(location->ViewPoints())) {
                    ASSERT_FALSE(point.IsNull());
                    walked.push_back("view point " + Text(point->GetName(&database)) + " at " +
                                     std::to_string(point->GetPosition().x) + "," +
                                     std::to_string(point->GetPosition().y));
                    for (const ObjectRef<KVView>& view : Elements<KVView>(point->Views())) {
                        ASSERT_FALSE(view.IsNull());
                        walked.push_back("view " + Text(view->GetName(&database)) + " / " +
                                         Text(view->GetSecondName(&database)) + " direction " +
                                         std::to_string(view->GetDirection()));
                    }
                }
            }
        }

        ObjectSelection names = SelectClass(KVName::kClassId, &database);
        for (CNeoPersist* found = names.NextObject(); found != nullptr; found = names.NextObject()) {
            ObjectRef<KVName> name(dynamic_cast<KVName*>(found), kAdoptRef);
            if (!name.IsNull()) kvNames.push_back(Text(name->GetName()));
        }
        database.Close();
    });
    ASSERT_EQ(failed, 0);

    EXPECT_THAT(walked, ::testing::ElementsAre("title Kestro Test Title / Test", "node Harbour", "location Pier flag 1",
                                               "view point Pier end at 320,200", "view North /  direction 1",
                                               "view Lighthouse / Lamp room direction 10", "node Office",
                                               "location Desk flag 0", "view point Chair at 100,380",
                                               "view West /  direction 7"));
    EXPECT_EQ(views, 3);
    // Views named by a direction have no KVName of their own.
    EXPECT_THAT(kvNames, ::testing::Contains("Lighthouse"));
    EXPECT_THAT(kvNames, ::testing::Not(::testing::Contains("North")));
    EXPECT_THAT(kvNames, ::testing::Not(::testing::Contains("West")));
}

}  // namespace
