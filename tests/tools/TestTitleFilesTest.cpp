// The test title's files as make-test-title writes them: both files made
// through the game database, holding together, replaced whole on each run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "content/AssetFormat.h"
#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetCategory.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVCharacter.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/ParentLookups.h"
#include "content/KVHotSpot.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVInterfaceItem.h"
#include "content/KVNav.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVStdAction.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "content/KVName.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "core/LayoutConstants.h"
#include "core/Path.h"
#include "core/String.h"
#include "host/MovieSource.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "tests/TempFolder.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/tools/DumpTestSupport.h"
#include "tests/tools/HarbourRecord.h"
#include "tests/tools/TestTitleSupport.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/kestro-picture-src/PictureConversion.h"
#include "tools/make-test-title-src/TestTitleBinocularMedia.h"
#include "tools/make-test-title-src/TestTitleConversationMedia.h"
#include "tools/make-test-title-src/TestTitleFiles.h"
#include "tools/make-test-title-src/TestTitlePanelMedia.h"
#include "tools/make-test-title-src/TestTitleSaveScreenMedia.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace KESTRO_UNITY_ID {

// Writes a small game title into a temporary folder and reads it back by several routes. Some
// tests call MakeTestTitle and look at the bytes themselves, through DatabaseCheck, SummarizeBytes
// or the check command; the later ones mostly go through WithTestTitle, which hands a callback an
// open GameDatabase. Pictures and movies beside the databases are opened by the engine's own
// readers. The class and record registrations are process-wide state, so the fixture sets them up
// before each test and takes them down after it. Output goes to the folder "out" under fFolder,
// and descriptions lie beside it.
class TestTitleFilesTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so fSnapshot and fApplication exist by the time
    // the classes are registered. The check is an EXPECT because ASSERT macros return from the
    // function, which a constructor does not allow; a failed registration is therefore reported
    // while the test body still runs.
    TestTitleFilesTest() {
        EXPECT_TRUE(RegisterPersistentClasses());
        RegisterHarbour();
    }
    // A destructor body runs before the members are destroyed. The record descriptions are thus
    // cleared first, while the metaclasses are still registered, and fSnapshot goes after them.
    ~TestTitleFilesTest() override {
        // The registry snapshot puts the metaclasses back; the record
        // descriptions go with them, so that no later test shows its own
        // class of an engine id through an engine record.
        for (const EngineClass& row : EngineClassTable()) RegisterRecordShape(row.fClassId, nullptr);
        // The harbour class is registered by its own call in the constructor, apart from
        // RegisterPersistentClasses, so its description is cleared by its own line as well.
        RegisterRecordShape(Harbour::kClassId, nullptr);
    }

    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is returned. Binary mode keeps the line ends as given. The file lands beside "out"
    // and not in it, which keeps it out of the tests that list that folder. A second call with the
    // same name replaces the text.
    std::filesystem::path Description(const std::string& name, const std::string& text) {
        const std::filesystem::path path = fFolder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A file that is not there gives an empty vector and no error, because the iterators of an
    // unopened stream are at the end at once. Callers notice through their own check: an emptiness
    // assertion, a failed summary or a picture that cannot be read.
    std::vector<uint8_t> Bytes(const char* name) const {
        std::ifstream in(fFolder / "out" / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The bytes without the header's database id, which a new file takes
    // from the clock.
    std::vector<uint8_t> BytesBesidesTheClock(const char* name) const {
        // The id fills bytes 26 to 29, so a file needs at least 30 bytes before the four are set
        // to zero. A shorter one is returned as it is, and then differs from a proper database in
        // the comparison. Two runs over one description agree in the remaining bytes.
        std::vector<uint8_t> bytes = Bytes(name);
        constexpr size_t kDatabaseIdAt = 26;
        if (bytes.size() >= kDatabaseIdAt + 4) std::fill_n(bytes.begin() + kDatabaseIdAt, 4, 0);
        return bytes;
    }

    // Declared first, so it is built first and destroyed last: it is taken before the constructor
    // registers a class and outlives the application and the folder.
    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
    TempFolder fFolder{"test-title"};
};

// Two objects that refer to each other by label. The first names pier before pier is described, so
// a label has to resolve forwards as well as backwards. One reference sits in a list field,
// fMoorings, and the other in a single field, fBerths, so both kinds are covered by the same few
// lines.
const char* const kHarbours =
    "[Harbour main]\n"
    "fName = Harbour\n"
    "fMoorings = pier\n"
    "[Harbour pier]\n"
    "fBerths = main\n";

TEST_F(TestTitleFilesTest, BothFilesHoldTogetherAndTheContentHoldsTheDescription) {
    std::string message;
    // The last argument names a folder whose media files are taken over as they lie, so this run
    // makes only the databases from its description. Tests that look at freshly made pictures or
    // movies leave the argument out.
    ASSERT_EQ(MakeTestTitle(Description("harbours.ini", kHarbours), fFolder / "out", message, WrittenTestTitle()), 0) << message;

    for (const char* name : {kTestTitleContentFile, kTestTitleStateFile, kTestTitleSavedGameFile}) {
        const std::vector<uint8_t> bytes = Bytes(name);
        // An absent file reads as empty, so this stops the test before the check is run on
        // nothing. It is an ASSERT, so the first file that fails ends the test with its name.
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_THAT(DatabaseCheck::CheckBytes(bytes), ::testing::IsEmpty()) << name;
    }
    EXPECT_EQ(Bytes(kTestTitleSavedGameFile), Bytes(kTestTitleStateFile)) << "the saved game holds the saved state";

    // It starts at -1 so that the assertion of 0 below shows that SummarizeBytes really reported
    // success, and did not merely leave the variable alone.
    int32_t failure = -1;
    const DatabaseSummary content = SummarizeBytes(Bytes(kTestTitleContentFile), failure);
    ASSERT_EQ(failure, 0);
    const DumpClass* harbours = FindClass(content, Harbour::kClassId);
    ASSERT_NE(harbours, nullptr);
    ASSERT_EQ(harbours->fObjects.size(), 2u);
    // The description gives no ids, so they are taken from the dump. The objects come in the
    // description's order, main first and then pier, and the two ids are what the labels must have
    // become in the reference fields checked below.
    const int32_t main = harbours->fObjects[0].fID;
    const int32_t pier = harbours->fObjects[1].fID;
    const std::vector<DumpField>& mainFields = harbours->fObjects[0].fFields;
    // Fields are addressed by their place in Harbour::Record(). The size is asserted first because
    // the indices 5 and 6 below are not range-checked. A field inserted earlier in that record
    // moves these numbers: 5 is the name, 6 the moorings and, on pier, 2 the berth.
    ASSERT_EQ(mainFields.size(), Harbour::Record().Fields().size());
    EXPECT_EQ(mainFields[5].fText, "Harbour");
    EXPECT_EQ(mainFields[6].fNumbers, std::vector<int32_t>{pier});
    // The other half of the pair: pier's single reference holds main's id. The size of pier's
    // field list was not asserted, so at() is used, which throws on a short list.
    EXPECT_EQ(harbours->fObjects[1].fFields.at(2).fNumber, main);

    // The saved state: a header of the current data version, no objects.
    const DatabaseSummary state = SummarizeBytes(Bytes(kTestTitleStateFile), failure);
    ASSERT_EQ(failure, 0);
    EXPECT_EQ(state.fDataVersion, 5u);
    for (const DumpClass& dumped : state.fClasses) EXPECT_THAT(dumped.fObjects, ::testing::IsEmpty()) << dumped.fClassId;
}

// The check of kestro-db warns of a descriptor that goes on after its last
// field, and of nothing else: the file still holds together.
TEST_F(TestTitleFilesTest, TheCheckWarnsOfBytesAfterADescriptorsLastField) {
    // The backslashes are doubled so that C++ leaves the \x escapes in the text, and the
    // description file itself holds them. Asset 4242 carries the descriptor with a tail, while
    // 4243 is the counterexample whose descriptor ends properly and must pass without a word.
    const std::string assets =
        "[KVAssetRef note]\n"
        "fID = 4242\n"
        "fDescriptor = \"\\x0210Forgive me\\x010\\x010\\x010\\x010\\x010\\x010\\x03280\\x0214\"\n"
        "fFlags = 4\n"
        "[KVAssetRef box]\n"
        "fID = 4243\n"
        "fDescriptor = \"\\x010\\x010\\x010\\x010\\x010\\x03280\\x0214\"\n"
        "fFlags = 5\n";
    std::string message;
    ASSERT_EQ(MakeTestTitle(Description("assets.ini", assets), fFolder / "out", message, WrittenTestTitle()), 0)
        << message;
    std::ostringstream out;
    std::ostringstream err;
    // A warning does not change the outcome: the command still returns kToolDone. The findings go
    // to the first stream and the summary to the second, and DescriptorTailWarnings is the extra
    // pass that supplies the asset warnings.
    EXPECT_EQ(RunCheckCommand((fFolder / "out" / kTestTitleContentFile).string(), out, err, &DescriptorTailWarnings),
              kToolDone)
        << err.str();
    // The whole stream is compared, not a part of it, so a second warning, for instance about
    // asset 4243, would fail here too.
    EXPECT_EQ(out.str(), "warning: asset 4242: 3 bytes after the descriptor's last field\n");
    EXPECT_THAT(err.str(), ::testing::HasSubstr("holds together, 1 warning(s)"));
}

// The check reads every object through the engine's classes: an action whose
// record is not the size of its kind, condition and arguments is a violation
// that names it and says so, and the file does not hold together; actions of
// the right sizes, the empty record among them, pass.
TEST_F(TestTitleFilesTest, TheCheckFindsActionRecordsOfTheWrongSize) {
    // The spaces in fRecord only group the hex digits; what counts is the number of bytes. Object
    // 4242 has 8 + 3 + 1 = 12 and 4243 has 14 + 3 + 1 = 18, where a callout without arguments
    // takes 16. Object 4244 has 21, which is 16 and five more for its one argument, and passes.
    // The timer 4245 has 17 and 4246 the 18 it needs. 4247 has no record and passes; 4248 has one
    // byte of a kind that takes none.
    const std::string actions =
        "[KVAction callout-without-its-count]\n"
        "fID = 4242\n"
        "fKind = 6\n"
        "fRecord = 50726566496E6974 000000 00\n"
        "[KVAction callout-with-two-bytes-more]\n"
        "fID = 4243\n"
        "fKind = 6\n"
        "fRecord = 52657475726E4D61696E4D656E75 000000 00\n"
        "[KVAction callout]\n"
        "fID = 4244\n"
        "fKind = 6\n"
        "fRecord = 52657475726E4D61696E4D656E75 00 01  00000007  02\n"
        "[KVAction timer-under-a-cut-condition]\n"
        "fID = 4245\n"
        "fKind = 130\n"
        "fRecord = 00000001 00000002 02 02 00  000005DC 07 00\n"
        "[KVAction timer-under-a-condition]\n"
        "fID = 4246\n"
        "fKind = 130\n"
        "fRecord = 00000001 00000002 02 02 00 00  000005DC 07 00\n"
        "[KVAction empty]\n"
        "fID = 4247\n"
        "fKind = 4\n"
        "[KVAction no-kind]\n"
        "fID = 4248\n"
        "fKind = 9\n"
        "fRecord = 00\n";
    std::string message;
    ASSERT_EQ(MakeTestTitle(Description("actions.ini", actions), fFolder / "out", message, WrittenTestTitle()), 0)
        << message;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCheckCommand((fFolder / "out" / kTestTitleContentFile).string(), out, err, &DescriptorTailWarnings),
              kToolViolations)
        << err.str();
    std::vector<std::string> lines;
    std::istringstream read(out.str());
    // Each violation is one line on the first stream. They are split so that the matchers below
    // can compare them one by one and in order.
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    // Builds the matcher for one reported line. Only the beginning is fixed, up to the sizes, so
    // the command may add more to the end of a line without breaking the test.
    const auto action = [](int id, const std::string& why) {
        return ::testing::StartsWith("class 65 (KVAction) object " + std::to_string(id) +
                                     " cannot be read: action record of " + why);
    };
    // ElementsAre demands exactly these four lines in this order. That 4244, 4246 and 4247 do not
    // appear is what shows that actions of the right size, and the empty record, pass.
    EXPECT_THAT(lines,
                ::testing::ElementsAre(action(4242, "12 bytes, where kind \"C++ Function\" with 0 arguments takes 16"),
                                       action(4243, "18 bytes, where kind \"C++ Function\" with 0 arguments takes 16"),
                                       action(4245, "17 bytes, where kind \"Timer\" with a condition takes 18"),
                                       action(4248, "1 byte, where kind 9 takes none")))
        << out.str();
    EXPECT_THAT(err.str(), ::testing::HasSubstr("4 violation(s)"));
}

// Whatever was there before, the files come out as the description alone
// makes them.
TEST_F(TestTitleFilesTest, FilesThatAreThereAreReplaced) {
    std::string message;
    const std::filesystem::path description = Description("harbours.ini", kHarbours);
    ASSERT_EQ(MakeTestTitle(description, fFolder / "out", message, WrittenTestTitle()), 0) << message;
    // Taken before the files are damaged, as the standard for the second run. The database id is
    // blanked because the two runs of this description take theirs from the clock.
    const std::vector<uint8_t> content = BytesBesidesTheClock(kTestTitleContentFile);
    const std::vector<uint8_t> state = BytesBesidesTheClock(kTestTitleStateFile);

    // Three kinds of leftover are planted: extra bytes behind a good database, a file that is no
    // database, and a foreign saved game. A writer that appended to the old file, or opened it and
    // kept its objects, would give different bytes below.
    std::ofstream(fFolder / "out" / kTestTitleContentFile, std::ios::binary | std::ios::app) << "left over";
    std::ofstream(fFolder / "out" / kTestTitleStateFile, std::ios::binary | std::ios::trunc) << "not a database";
    std::ofstream(fFolder / "out" / kTestTitleSavedGameFile, std::ios::binary | std::ios::trunc) << "an old game";
    ASSERT_EQ(MakeTestTitle(description, fFolder / "out", message, WrittenTestTitle()), 0) << message;
    EXPECT_EQ(BytesBesidesTheClock(kTestTitleContentFile), content);
    EXPECT_EQ(BytesBesidesTheClock(kTestTitleStateFile), state);
    // The saved game is measured against the state file's bytes, because for this description the
    // two hold the same database.
    EXPECT_EQ(BytesBesidesTheClock(kTestTitleSavedGameFile), state);
}

// A title written over the media of another takes every media file from it
// as it lies there, and its databases from its own description.
TEST_F(TestTitleFilesTest, ATitleCanTakeItsMediaFromOneWrittenBefore) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(Description("harbours.ini", kHarbours), fFolder / "out", message, WrittenTestTitle()), 0) << message;
    std::string renamed = kHarbours;
    // The search includes the line end so that it skips the section head "[Harbour main]", where a
    // space follows the word, and finds the value of fName. Only the seven letters of "Harbour"
    // are replaced, so the line end stays and the line reads "fName = Haven".
    renamed.replace(renamed.find("Harbour\n"), 7, "Haven");
    const std::filesystem::path again = fFolder / "again";
    const std::filesystem::path from = fFolder / "out";
    // Here the media folder is the title just written, and the output goes to a second folder so
    // that both can be compared side by side.
    ASSERT_EQ(MakeTestTitle(Description("haven.ini", renamed), again, message, &from), 0) << message;

    // Does what Bytes does, but for a whole path, since Bytes looks only into "out" and half of
    // the files to compare lie in "again".
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    size_t media = 0;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::filesystem::path name = entry.path().filename();
        // Comes before the databases are skipped, so they too must exist in the new folder,
        // although only the media are compared byte for byte. The databases differ by right, as
        // one holds "Haven" where the other holds "Harbour".
        ASSERT_TRUE(std::filesystem::exists(again / name)) << name;
        if (name == kTestTitleContentFile || name == kTestTitleStateFile || name == kTestTitleSavedGameFile) continue;
        EXPECT_EQ(read(again / name), read(entry.path())) << name;
        ++media;
    }
    // Without this the loop could pass having compared nothing, for instance if the first title
    // had been written without media.
    EXPECT_GT(media, 0u);
    int32_t failure = -1;
    const DatabaseSummary content = SummarizeBytes(read(again / kTestTitleContentFile), failure);
    ASSERT_EQ(failure, 0);
    const DumpClass* harbours = FindClass(content, Harbour::kClassId);
    ASSERT_NE(harbours, nullptr);
    // Field 5 is the harbour's name, as in the first test. It shows that the database came from
    // the new description even though the media came from the old title.
    EXPECT_EQ(harbours->fObjects.at(0).fFields.at(5).fText, "Haven");

    const std::filesystem::path missing = fFolder / "missing";
    // A media folder that does not exist makes the whole run fail with a nonzero result, so a
    // title is not quietly written without its media.
    EXPECT_NE(MakeTestTitle(Description("haven.ini", renamed), fFolder / "third", message, &missing), 0);
}

// Beside the databases lie the views' pictures, which the engine's own
// picture reader draws at the view stage's size, each stripe in its colour.
TEST_F(TestTitleFilesTest, TheViewPicturesAreDrawnStripeByStripe) {
    std::string message;
    // No media folder is given, so the pictures examined here are the ones this run draws.
    ASSERT_EQ(MakeTestTitle(Description("harbours.ini", kHarbours), fFolder / "out", message), 0) << message;
    for (const ViewPicture& picture : kViewPictures) {
        const std::vector<uint8_t> bytes = Bytes(picture.fName);
        PictureConversion conversion;
        // Read returns an optional that holds a value when the picture cannot be read, so nullopt
        // means success. The canvas is fetched only after that.
        ASSERT_EQ(conversion.Read(bytes), std::nullopt) << picture.fName;
        const kestro::host::PixelBuffer& canvas = *conversion.Canvas();
        ASSERT_EQ(canvas.Width(), kViewPictureWidth);
        ASSERT_EQ(canvas.Height(), kViewPictureHeight);
        for (int32_t stripe = 0; stripe < 4; ++stripe) {
            // Both the first and the last column of a stripe are sampled, in the top and the
            // bottom row. A stripe that is off by one column then shows its neighbour's colour at
            // one of the two. Stripe 1, for example, runs from one stripe width to two stripe
            // widths less one.
            for (const int32_t x : {stripe * kViewPictureStripe, (stripe + 1) * kViewPictureStripe - 1}) {
                for (const int32_t y : {0, kViewPictureHeight - 1}) {
                    // The mask leaves the top byte out of the comparison on both sides, so only
                    // the three colour bytes count.
                    EXPECT_EQ(canvas.GetColor(x, y) & 0xFFFFFFu, picture.fStripes[stripe] & 0xFFFFFFu)
                        << picture.fName << " at " << x << "," << y;
                }
            }
        }
    }
}

// Beside them lies the view movie, made by the ffmpeg command: the view
// stage's size, as long as it says, and read by the engine's movie service.
TEST_F(TestTitleFilesTest, TheViewMovieIsMadeAtTheViewStagesSize) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(Description("harbours.ini", kHarbours), fFolder / "out", message), 0) << message;
    std::string error;
    std::unique_ptr<kestro::host::MovieSource> movie =
        kestro::host::OpenMovieSource(fFolder / "out" / kViewMovieName, &error);
    ASSERT_NE(movie, nullptr) << error;
    // Duration is counted in units of the movie's time scale. Multiplying by 1000 before dividing
    // keeps the fraction of a second: 900 units at a scale of 600 give 1500 milliseconds, where
    // dividing first would give 1000.
    EXPECT_EQ(movie->Duration() * 1000 / movie->TimeScale(), kViewMovieMilliseconds);
    // Guards the two lines below, which index the first track without a range check.
    ASSERT_FALSE(movie->Tracks().empty());
    EXPECT_EQ(movie->Tracks()[0].width, kViewPictureWidth);
    EXPECT_EQ(movie->Tracks()[0].height, kViewPictureHeight);
}

// A description with a fault writes nothing: the files there stay.
TEST_F(TestTitleFilesTest, AFaultyDescriptionIsNamedAndLeavesTheFilesAlone) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(Description("harbours.ini", kHarbours), fFolder / "out", message, WrittenTestTitle()), 0) << message;
    // Read whole, with the clock's id in it, because nothing may have been written afterwards. A
    // file made anew from the same objects would be a failure here, and the blanked form could not
    // tell it from the old one.
    const std::vector<uint8_t> content = Bytes(kTestTitleContentFile);

    // The unknown label stands on the second line of the text, which is where the 2 in the
    // expected message comes from. The message names the description by its file name and leaves
    // out the folder.
    EXPECT_NE(MakeTestTitle(Description("bad.ini", "[Harbour main]\nfMoorings = ghost\n"), fFolder / "out", message), 0);
    EXPECT_EQ(message, "bad.ini:2: no object is labelled ghost");
    EXPECT_EQ(Bytes(kTestTitleContentFile), content);

    // A description that is not there fails as well. Its name is looked for inside the message, as
    // the rest of the wording is not fixed by this test.
    EXPECT_NE(MakeTestTitle(fFolder / "missing.ini", fFolder / "out", message), 0);
    EXPECT_THAT(message, ::testing::HasSubstr("missing.ini"));
}

// --- The test title itself ---------------------------------------------------

// Every object of list, in list order, as a T (null for one that is not).
template <class T>
std::vector<ObjectRef<T>> Elements(ObjectRefListBase& list) {
    // The result is a plain vector, so callers can index it and walk lists within lists without
    // touching the source list's cursor again. An element of another class stays in it as null,
    // which keeps sizes and positions equal to the list's; callers check for null where they
    // depend on it.
    std::vector<ObjectRef<T>> elements;
    // The walk below moves the list's own cursor, so the scope object has to live until the loop
    // is done. It is declared before the loop for that reason.
    RefListCursorScope walk(&list);
    for (list.ToFirstObject(); list.HasCurrentObject(); list.ToNextObject()) {
        elements.emplace_back(dynamic_cast<T*>(list.CurrentObject()));
    }
    return elements;
}

// A SafeString may hold a null pointer, and building a std::string from null is undefined. Both
// the null and the empty string come out as "", so a comparison with "" cannot tell them apart.
std::string Text(const SafeString& text) { return text.Text() != nullptr ? text.Text() : ""; }

// The title the game starts on, walked as the game walks it: from the first
// title through its nodes, locations and view points to every view.
TEST_F(TestTitleFilesTest, TheTestTitleIsWalkedFromTheTitleToEveryView) {
    // These live outside the callback, which fills them while the database is open; the
    // comparisons follow once it is done. An ASSERT in the callback leaves only the callback, so
    // the checks after it still run, on whatever was gathered by then.
    std::vector<std::string> walked;
    std::vector<std::string> kvNames;
    int32_t views = 0;
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        // Counts the stored views whether or not a view point holds them. The walk below meets 17:
        // three at Pier end, three at Chair and eleven at Alley. Together with the two that stand
        // in no view point that makes the 19 expected below.
        views = database.CountObjects(KVView::kClassId, false);

        ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
        // The pointer a selection hands out is adopted, so the reference takes it over without
        // counting it again. The pointers Elements gets from a list's cursor are wrapped without
        // kAdoptRef.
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
                        // Both names are put in even when the second is empty. A view without one
                        // therefore reads "view North /  direction 1", with two spaces before
                        // "direction", and the expected strings below depend on that.
                        walked.push_back("view " + Text(view->GetName(&database)) + " / " +
                                         Text(view->GetSecondName(&database)) + " direction " +
                                         std::to_string(view->GetDirection()));
                    }
                }
            }
        }

        ObjectSelection names = SelectClass(KVName::kClassId, &database);
        // The selection ends with a null pointer. The names are gathered apart from the walk
        // because the question is which KVName objects are stored at all, not which names the
        // title's parts show.
        for (CNeoPersist* found = names.NextObject(); found != nullptr; found = names.NextObject()) {
            ObjectRef<KVName> name(dynamic_cast<KVName*>(found), kAdoptRef);
            if (!name.IsNull()) kvNames.push_back(Text(name->GetName()));
        }
    });

    EXPECT_THAT(walked, ::testing::ElementsAre("title Kestro Test Title / Test", "node Harbour", "location Pier flag 1",
                                               "view point Pier end at 320,200", "view North /  direction 1",
                                               "view Lighthouse / Lamp room direction 10",
                                               "view Gallery /  direction 10", "node Office",
                                               "location Desk flag 0", "view point Chair at 100,380",
                                               "view West /  direction 7", "view Desk /  direction 10",
                                               "view Window /  direction 10", "node Alley",
                                               "location Alley flag 0", "view point Alley at 320,240",
                                               "view East /  direction 3", "view East /  direction 3",
                                               "view East /  direction 3", "view East /  direction 3",
                                               "view East /  direction 3", "view East /  direction 3",
                                               "view East /  direction 3", "view East /  direction 3",
                                               "view East /  direction 3", "view East /  direction 3",
                                               "view East /  direction 3"));
    // The workshop and the range stand in no view point.
    EXPECT_EQ(views, 19);
    // Views named by a direction have no KVName of their own.
    EXPECT_THAT(kvNames, ::testing::Contains("Lighthouse"));
    // The walk above did show "view North" and "view West". That no such KVName exists proves that
    // those two names came from the direction and not from a stored name.
    EXPECT_THAT(kvNames, ::testing::Not(::testing::Contains("North")));
    EXPECT_THAT(kvNames, ::testing::Not(::testing::Contains("West")));
}

// A word of an action's record as memory holds it (machine order).
uint32_t RecordWord(KVAction& action, uint32_t offset) {
    uint32_t word = 0;
    // A record that is too short gives 0 and is not read past its end. The callers compare with
    // ids and values that are not 0, so a short record fails the test in the ordinary way.
    if (action.fRecord.GetSize() >= offset + 4) {
        // Copied byte by byte because the offset need not be aligned for a 32-bit read, and a cast
        // pointer would need that.
        std::memcpy(&word, static_cast<const uint8_t*>(action.fRecord.GetDataPtr()) + offset, 4);
    }
    return word;
}

// Lays the words out as the file holds them, to be searched for in its raw bytes. 5334 is hex
// 14D6, so it becomes the bytes 00 00 14 D6. The cast to char keeps the lowest eight bits of each
// shifted word, and a std::string can carry the zero bytes in between.
std::string BigEndian(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (const uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(word >> shift);
    }
    return bytes;
}

// What the pier's view shows and does, and the saved state beside it, read
// back through the game database: the assets decode to their files, formats
// and categories, the click trigger runs one action of each kind whose record
// the file holds high byte first, and variable 5334 marks the saved game as
// playable.
TEST_F(TestTitleFilesTest, TheTestTitleHoldsAssetsAScriptAndASavedState) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        // The file's bytes are kept beside the open database so that one record can be looked at
        // both ways: in memory in machine order, and in the file with the high byte first.
        const std::vector<uint8_t> contentBytes = Bytes(kTestTitleContentFile);
        const std::string contentFile(contentBytes.begin(), contentBytes.end());

        ObjectRef<KVView> pierNorth;
        ObjectRef<KVView> lighthouse;
        ObjectSelection views = SelectClass(KVView::kClassId, &database);
        for (CNeoPersist* found = views.NextObject(); found != nullptr; found = views.NextObject()) {
            ObjectRef<KVView> view(dynamic_cast<KVView*>(found), kAdoptRef);
            // Direction 1 picks the pier's view facing north, which has no stored name, while the
            // lighthouse is found by its own. If several views matched, the last one met would be
            // kept.
            if (view->GetDirection() == 1) pierNorth = view;
            if (Text(view->GetName()) == "Lighthouse") lighthouse = view;
        }
        ASSERT_FALSE(pierNorth.IsNull());
        ASSERT_FALSE(lighthouse.IsNull());

        // Assets.
        ObjectRef<KVAssetRefList> pierAssets = pierNorth->GetAssetList();
        ASSERT_FALSE(pierAssets.IsNull());
        const std::vector<ObjectRef<KVAssetRef>> pier = Elements<KVAssetRef>(pierAssets->Items());
        // Asserted because the elements are indexed below. The order in the list matters: the
        // view's own picture first, then the film, then the sound.
        ASSERT_EQ(pier.size(), 3u);
        // Each pier view shows its own picture first, from the install folder.
        EXPECT_EQ(pierAssets->FirstAsset().Get(), pier[0].Get());
        EXPECT_EQ(Text(pier[0]->FindVersion(0)), "pier-north.pic");
        EXPECT_EQ(pier[0]->GetFormat(), AssetFormat::kPict);
        const KVAssetRef& film = *pier[1].Get();
        EXPECT_EQ(Text(film.GetName()), "Harbour film");
        // The film has three file names: the plain one, one for version 2 and one for version 8.
        // They are told apart by their endings, so a version that fell back on another one's file
        // would be seen at once.
        EXPECT_EQ(Text(film.GetFileName()), "C:\\Kestro\\harbour.mov");
        EXPECT_EQ(Text(film.FindVersion(2)), "C:\\Kestro\\harbour-fr.mov");
        EXPECT_EQ(Text(film.FindVersion(8)), "C:\\Kestro\\harbour-all.mov");
        EXPECT_TRUE(film.HasLanguage(2));
        EXPECT_TRUE(film.HasCommonVersion());
        EXPECT_TRUE(film.HasHotspots());
        EXPECT_EQ(film.GetFormat(), AssetFormat::kQuickTimeMovie);
        EXPECT_EQ(film.GetMediaCategory(), AssetFormat::kVideo);
        ASSERT_FALSE(film.FindCategory().IsNull());
        EXPECT_EQ(Text(film.FindCategory()->GetName()), "Films");

        uint32_t start = 0;
        uint32_t end = 0;
        const KVAssetRef& gull = *pier[2].Get();
        // The range comes back through the two pointers. The part runs from 500 to 2500, two
        // seconds of the sound, counted in milliseconds as the clip test further down does.
        EXPECT_EQ(Text(gull.GetFileName(&start, &end)), "gull.wav");
        EXPECT_EQ(start, 500u);
        EXPECT_EQ(end, 2500u);
        EXPECT_EQ(gull.GetMediaCategory(), AssetFormat::kAudio);
        EXPECT_TRUE(gull.GetFlag6());
        EXPECT_EQ(Text(gull.FindCategory()->GetName()), "Sounds");

        ObjectRef<KVAssetRefList> lampAssets = lighthouse->GetAssetList();
        ASSERT_FALSE(lampAssets.IsNull());
        const std::vector<ObjectRef<KVAssetRef>> lamp = Elements<KVAssetRef>(lampAssets->Items());
        ASSERT_EQ(lamp.size(), 4u);
        EXPECT_EQ(Text(lamp[0]->FindVersion(0)), "lighthouse.pic");
        AssetColor color;
        AssetRect rect;
        // Both results are written into the arguments. The same color and rect are used again for
        // the caption below, where only the rectangle is compared.
        lamp[1]->GetColorRect(color, rect);
        EXPECT_EQ(color, (AssetColor{255, 200, 0, 0}));
        EXPECT_EQ(rect, (AssetRect{300, 40, 340, 80}));
        SafeString caption;
        lamp[2]->GetTextContent(caption, color, rect);
        EXPECT_EQ(Text(caption), "Harbour at dawn");
        EXPECT_EQ(rect, (AssetRect{10, 400, 630, 460}));
        uint32_t type = 0;
        // The return value is the resource's number and the argument receives its type. The type
        // is checked two lines further down, after the call has filled it.
        EXPECT_EQ(lamp[3]->GetResource(type), 128u);
        EXPECT_EQ(lamp[3]->GetFormat(), AssetFormat::kCursor);
        EXPECT_EQ(type, 1u);

        // The click script.
        ObjectRef<KVTriggerList> triggers = pierNorth->GetTriggerList();
        ASSERT_FALSE(triggers.IsNull());
        const std::vector<ObjectRef<KVTrigger>> clicks = Elements<KVTrigger>(triggers->Items());
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(Text(clicks[0]->GetEventTypeName()), "Mouse Click");
        ObjectRef<KVActionList> actionList = clicks[0]->GetActionList();
        ASSERT_FALSE(actionList.IsNull());
        const std::vector<ObjectRef<KVAction>> actions = Elements<KVAction>(actionList->Items());
        // The list holds one action of each kind from 0 to 7 in that order, so an action's place
        // in it is also its kind. The loops and the indices below rest on this.
        ASSERT_EQ(actions.size(), 8u);
        for (uint8_t kind = 0; kind < 8; ++kind) {
            KVAction& action = *actions[kind].Get();
            EXPECT_EQ(action.GetActionKind(), kind);
            EXPECT_EQ(action.HasCondition(), kind == 0) << int{kind};
            // The expected size depends on three things: the kind, whether a condition precedes
            // it, and the number of arguments. In this script only kind 0 has a condition and only
            // kind 6 has arguments, two of them. int{kind} is there for the message, as a uint8_t
            // would be printed as a character.
            EXPECT_EQ(action.fRecord.GetSize(), KVAction::RecordSize(kind, kind == 0, kind == 6 ? 2 : 0))
                << int{kind};
        }
        // Action 0 is "If SaveVersion > 8 then SaveVersion += 1". The condition's variable is at 0
        // and its right side, 8, at 4. The statement's own variable is found at 12, behind the
        // condition.
        EXPECT_EQ(RecordWord(*actions[0].Get(), 0), 5334u);
        EXPECT_EQ(RecordWord(*actions[0].Get(), 4), 8u);
        EXPECT_EQ(RecordWord(*actions[0].Get(), 12), 5334u);
        EXPECT_EQ(RecordWord(*actions[1].Get(), 0), static_cast<uint32_t>(pierAssets->fID));
        EXPECT_EQ(RecordWord(*actions[2].Get(), 0), 5000u);
        ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
        ObjectRef<KVTitle> title(dynamic_cast<KVTitle*>(titles.NextObject()), kAdoptRef);
        const ObjectRef<KVNode> harbour = Elements<KVNode>(title->Nodes()).at(0);
        const ObjectRef<KVLocaton> pierPlace = Elements<KVLocaton>(harbour->Locations()).at(0);
        const ObjectRef<KVViewPoint> pierEnd = Elements<KVViewPoint>(pierPlace->ViewPoints()).at(0);
        // The order in which a set-view record holds its four ids: view, node, location, view
        // point. They are taken from the objects reached through the title, so the record is held
        // against the real owners.
        const uint32_t setView[] = {static_cast<uint32_t>(lighthouse->fID), static_cast<uint32_t>(harbour->fID),
                                    static_cast<uint32_t>(pierPlace->fID), static_cast<uint32_t>(pierEnd->fID)};
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(RecordWord(*actions[4].Get(), 4 * i), setView[i]) << i;
        // The same four ids as a run of 16 bytes in the content file, high byte first. Together
        // with the loop above this shows that the record is turned round between file and memory,
        // and is not stored in machine order.
        EXPECT_NE(contentFile.find(BigEndian({setView[0], setView[1], setView[2], setView[3]})), std::string::npos);
        // The record starts with the function's name, ended by a zero byte, so a std::string built
        // from the pointer stops there and leaves out the arguments behind it.
        EXPECT_EQ(std::string(static_cast<const char*>(actions[6]->fRecord.GetDataPtr())), "DisplayInBox");
        // The actions' text forms; the assets without a name (the pier's
        // picture first) show as nothing, and the variable of no owner as the
        // icons' one.
        const char* const texts[] = {
            "If Icon::SaveVersion > 8 then Icon::SaveVersion += 1",
            "Play/Display (once)  ... ",
            "Start Timer 7 expires: 5000 (periodic)",
            "Enable Asset: ",
            "Set view Harbour Pier Pier end Lighthouse",
            "Display Notebook",
            "DisplayInBox(Icon::InboxMessage,0)",
            "Play/Display (loop)  ...  at 320, -20",
        };
        // The text is composed anew from the record and the objects its ids lead to, for the event
        // type of the trigger that holds the actions. Index and kind are the same here, as
        // asserted above.
        for (uint8_t kind = 0; kind < 8; ++kind) {
            SafeString text;
            EXPECT_EQ(Text(actions[kind]->GetText(text, clicks[0]->GetEventType())), texts[kind]) << int{kind};
        }

        // The saved state.
        ObjectRef<KVVariable> saveVersion = FindContent<KVVariable>(5334, &database);
        ASSERT_FALSE(saveVersion.IsNull());
        // The script's condition asks for more than 8. The variable holds 9, as the list further
        // down shows, so the condition holds when the game is loaded.
        EXPECT_GT(saveVersion->GetInteger(), 8);
        // An enable action does not name the asset itself. Its first word is the id of a KVEnabled
        // record, and that record's target is the lighthouse's coloured rectangle, so two steps
        // lead from the action to the asset.
        ObjectRef<KVEnabled> enabled =
            FindContent<KVEnabled>(static_cast<int32_t>(RecordWord(*actions[3].Get(), 0)), &database);
        ASSERT_FALSE(enabled.IsNull());
        EXPECT_EQ(enabled->GetTarget(&database).Get(), lamp[1].Get());

        std::vector<std::string> variables;
        ObjectSelection found = SelectClass(KVVariable::kClassId, &database);
        for (CNeoPersist* next = found.NextObject(); next != nullptr; next = found.NextObject()) {
            ObjectRef<KVVariable> variable(dynamic_cast<KVVariable*>(next), kAdoptRef);
            SafeString text;
            bool isText = false;
            // A text arrives in the first argument with isText set to true, and a number as the
            // return value. The flag decides which of the two goes into the line, so the variable
            // "Note" shows its words and "Visits" shows -5.
            const int32_t value = variable->GetValue(text, isText);
            // Blobs have no type name and no value statements read.
            variables.push_back(Text(variable->GetName()) + " " +
                                (variable->GetType() == KVVariable::kBlob
                                     ? "blob of " + std::to_string(variable->GetBlobObject(&database)->GetSize()) +
                                           " bytes"
                                     : Text(variable->GetTypeName()) + " " +
                                           (isText ? Text(text) : std::to_string(value))));
        }
        // The flow list's and the callout list's variables have fixed ids
        // below the ones the store hands out, so they come first; the
        // player's preferences as the script keeps them come last.
        EXPECT_THAT(variables, ::testing::ElementsAre(
                                   "FlowDraw Integer 5", "FlowRange Integer 0", "FlowFadeBack Boolean 1",
                                   "CalloutDraw Integer 5", "CalloutRange Integer 0", "CalloutListed Integer 0",
                                   "CalloutSwapped Integer 0", "CalloutNode Integer 2",
                                   "CalloutNode2Condition Boolean 1", "CalloutNode2Count Integer 3",
                                   "CalloutNode2Done Boolean 0", "ChapterNode Integer 4", "Node4Condition Boolean 1", "Node4Done Boolean 0",
                                   "ViewState Integer 7", "Initial Character -23", "Visits Integer -5",
                                   "DoorOpen Boolean 1", "Note String Meet at the pier", "Snapshot blob of 6 bytes",
                                   "InboxMessage Integer 0", "CookMet Boolean 0", "IngCodeFound Boolean 0", "LoginRememberName Boolean 0",
                                   "ThreeQuarterTimers Boolean 0", "NoteDaysThirteen Boolean 0", "LoginFailures Integer 0",
                                   "NoteDaysFiveSix Boolean 0", "NoteDaysFiveSeven Boolean 0", "NoteDaysFiveEight Boolean 0",
                                   "SaveVersion Integer 9", "TimerTicks Integer 0", "SpecialView Integer 0",
                                   "Pref3DSound Boolean 1", "PrefVeyrance Boolean 1", "PrefAutoRewind Boolean 0",
                                   "PrefClosedCaptioning Boolean 0", "PrefRolloverText Boolean 1",
                                   "PrefSaveGameOnExit Character 65", "PrefSkipClips Boolean 0",
                                   "PrefSkipIntro Boolean 0", "PrefSmoothText Boolean 0",
                                   "PrefSubliminalMessages Boolean 0", "PrefTransitions Boolean 1",
                                   "PrefTranslucency Boolean 0", "PrefActionSceneDifficulty Character 83",
                                   "PrefAutoSetDepth Character 78", "PrefFlashlightBeam Character 77",
                                   "PrefFlashlightBrightness Character 66", "PrefInventory Character 72",
                                   "PrefVolumeDialog Integer 80", "PrefVolumeEffect Integer 70",
                                   "PrefVolumeGame Integer 60", "PrefVolumeMusic Integer 40",
                                   "PrefAutoSetResolution Character 78", "PrefHighQualityVideo Boolean 1",
                                   "PrefLiveEnvironments Boolean 0", "LogbookDay Integer 13", "LogbookTime Integer 930",
                                   "LogbookWithTime Boolean 1", "Goon1Down Boolean 1", "Goon2Down Boolean 1",
                                   "Goon3Down Boolean 1", "FlashlightValue Integer 8", "InHand Integer 0",
                                   "InHandDefault Integer 0", "GunValue Integer 9", "PutAwayValue Integer 1",
                                   "ClerkClicks Integer 0"));
    });
}

}  // namespace

namespace KESTRO_UNITY_ID {

// The elements' ids of an id list, in order.
std::vector<int32_t> Ids(ObjectRefListBase& list) {
    // Reads the ids from the list itself without making references to the elements, so it suits
    // checks that ask only which objects are listed and in what order.
    std::vector<int32_t> ids;
    list.CollectIds(ids);
    return ids;
}

// Both files as the dump reads them: every engine class has an object there,
// and every record of every class decodes field by field.
TEST_F(TestTitleFilesTest, TheTestTitleHoldsAnObjectOfEveryStoredClass) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(kTestTitleDescription, fFolder / "out", message, WrittenTestTitle()), 0) << message;
    std::vector<DatabaseSummary> files;
    // The classes are spread over the two files, some in the content and some in the state, so a
    // class counts as present when either of them holds an object of it.
    for (const char* name : {kTestTitleContentFile, kTestTitleStateFile}) {
        int32_t failure = -1;
        files.push_back(SummarizeBytes(Bytes(name), failure));
        ASSERT_EQ(failure, 0) << name;
    }
    // The names of classes without an object are gathered and checked at the end, so one run names
    // the whole set and does not stop at the first.
    std::vector<std::string> missing;
    for (const EngineClass& row : EngineClassTable()) {
        size_t objects = 0;
        for (const DatabaseSummary& file : files) {
            const DumpClass* dumped = FindClass(file, row.fClassId);
            if (dumped == nullptr) continue;
            for (const DumpObject& object : dumped->fObjects) {
                ++objects;
                // Zero here means that nothing in the object was left undecoded. The next line
                // compares the number of decoded fields with the class's record description, which
                // catches an object whose decoding ended early.
                EXPECT_EQ(object.fUnreadable, 0) << row.fName << " " << object.fID;
                EXPECT_EQ(object.fFields.size(), row.fRecord().Fields().size()) << row.fName << " " << object.fID;
            }
        }
        if (objects == 0) missing.push_back(row.fName);
    }
    EXPECT_THAT(missing, ::testing::IsEmpty());
}

// The dump shows each action's record as the file holds it, multi-byte fields
// high byte first: the bytes of the data block that the action's record names
// (position and length behind the 6-byte prefix).
TEST_F(TestTitleFilesTest, TheDumpShowsEveryActionRecordAsTheFileHoldsIt) {
    std::string message;
    ASSERT_EQ(MakeTestTitle(kTestTitleDescription, fFolder / "out", message, WrittenTestTitle()), 0) << message;
    const std::vector<uint8_t> bytes = Bytes(kTestTitleContentFile);
    int32_t failure = -1;
    const DatabaseSummary content = SummarizeBytes(bytes, failure);
    ASSERT_EQ(failure, 0);
    const DumpClass* actions = FindClass(content, KVAction::kClassId);
    ASSERT_NE(actions, nullptr);
    // Puts four bytes together with the highest first, so 00 00 14 D6 gives 5334. Each byte is
    // widened to uint32_t before the shift, because a shift of 24 on a plain int could reach its
    // sign bit. at() throws when the position lies past the end of the file.
    const auto get32 = [&](size_t at) {
        return (uint32_t{bytes.at(at)} << 24) | (uint32_t{bytes.at(at + 1)} << 16) | (uint32_t{bytes.at(at + 2)} << 8) |
               uint32_t{bytes.at(at + 3)};
    };
    size_t withRecord = 0;
    for (const DumpObject& action : actions->fObjects) {
        ASSERT_FALSE(action.fFields.empty()) << action.fID;
        // The rest of the loop reads the file at places that belong to the first field, so the
        // name is asserted before the offsets are used.
        const DumpField& record = action.fFields[0];
        ASSERT_EQ(record.fName, "fRecord");
        // fMark is where the action's record starts in the file. Behind the 6-byte prefix come the
        // block's position at +6 and its length at +10, four bytes each. The record's bytes
        // themselves lie elsewhere, at the position read here.
        const uint32_t block = get32(action.fMark + 6);
        const uint32_t length = get32(action.fMark + 10);
        // The sum is formed in 64 bits, so a large position plus a large length cannot wrap round
        // to a small number and pass. Only after this is the range cut out of the file.
        ASSERT_LE(uint64_t{block} + length, bytes.size()) << action.fID;
        const std::vector<uint8_t> stored(bytes.begin() + block, bytes.begin() + block + length);
        EXPECT_EQ(record.fBytes, stored) << action.fID;
        if (length != 0) ++withRecord;
    }
    // An action without a record compares an empty block with empty bytes and passes. This makes
    // sure that at least eight comparisons had bytes to look at.
    EXPECT_GE(withRecord, 8u);
}

// Nothing of the clock or of the run reaches the files, the databases'
// headers included: two runs, seconds apart, write the same bytes.
TEST_F(TestTitleFilesTest, TheTestTitleIsWrittenTheSameEachTime) {
    std::string message;
    // Takes a picture of the folder at the moment it is called, with the contents in memory. That
    // is needed because the second run writes into the same folder and replaces the files of the
    // first.
    const auto written = [this] {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(fFolder / "out")) {
            const std::string name = entry.path().filename().string();
            files[name] = Bytes(name.c_str());
        }
        return files;
    };
    // No media folder is given in either run, so the pictures and movies are made twice as well
    // and have to come out alike. The bytes are compared whole, with no database id blanked out.
    ASSERT_EQ(MakeTestTitle(kTestTitleDescription, fFolder / "out", message), 0) << message;
    const auto first = written();
    ASSERT_EQ(MakeTestTitle(kTestTitleDescription, fFolder / "out", message), 0) << message;
    const auto second = written();
    // Equal counts, and each name of the first run found in the second, together mean that the two
    // runs wrote the same set of files.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        const auto again = second.find(name);
        ASSERT_NE(again, second.end()) << name;
        // The comparison stands inside EXPECT_TRUE so that a difference reports the file's name
        // and does not print two whole files of bytes.
        EXPECT_TRUE(again->second == bytes) << name;
    }
}

// Links, hot spots, the character view and what it offers, the explorable,
// icons, cursors, the notebook's item and the standard actions: every id
// they hold leads to an object of the class it names.
TEST_F(TestTitleFilesTest, TheTestTitlesIdsLeadToObjectsOfTheirClasses) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVView> pierNorth;
        ObjectRef<KVView> lighthouse;
        ObjectRef<KVView> chairWest;
        // The three views the test starts from are picked out by marks the description gives them:
        // north is direction 1, west is direction 7 and the lighthouse has a stored name.
        for (const ObjectRef<KVView>& view : AllOf<KVView>(database)) {
            if (view->GetDirection() == 1) pierNorth = view;
            if (view->GetDirection() == 7) chairWest = view;
            if (Text(view->GetName()) == "Lighthouse") lighthouse = view;
        }
        ASSERT_FALSE(pierNorth.IsNull() || lighthouse.IsNull() || chairWest.IsNull());

        // The ways: each view's one link leads on, over its named hot spot;
        // the two ways back share the standard hot spot.
        struct Way {
            // Plain pointers suffice here, as the three references above keep the views alive for
            // as long as the table is used.
            KVView* from;
            KVView* to;
            const char* hotSpot;
        };
        const Way ways[] = {{pierNorth.Get(), lighthouse.Get(), "Lighthouse door"},
                            {lighthouse.Get(), pierNorth.Get(), "Way back"},
                            {chairWest.Get(), pierNorth.Get(), "Way back"}};
        ObjectRef<KVStdHotSpotList> standardHotSpots = FirstOf<KVStdHotSpotList>(database);
        ASSERT_FALSE(standardHotSpots.IsNull());
        for (const Way& way : ways) {
            ObjectRef<KVNav_List> navs = way.from->GetNavList(&database);
            ASSERT_FALSE(navs.IsNull()) << way.hotSpot;
            const std::vector<ObjectRef<KVNav>> links = Elements<KVNav>(navs->Items());
            ASSERT_EQ(links.size(), 1u);
            // Compares the objects themselves and not their ids: the link has to lead to the very
            // view that was found above.
            EXPECT_EQ(links[0]->GetDestView(&database).Get(), way.to);
            ObjectRef<KVHotSpot> hotSpot = links[0]->GetHotSpot(&database);
            ASSERT_FALSE(hotSpot.IsNull());
            EXPECT_EQ(Text(hotSpot->GetName()), way.hotSpot);
            EXPECT_FALSE(hotSpot->FindCursor(&database).IsNull()) << way.hotSpot;
            // hotSpot is a char pointer, so it is wrapped in a string; comparing it with the
            // literal directly would compare addresses. Both ways back must be the single entry of
            // the standard list, which is how the test knows that they share one hot spot.
            if (std::string(way.hotSpot) == "Way back") {
                EXPECT_THAT(Ids(standardHotSpots->Items()), ::testing::ElementsAre(hotSpot->fID));
            }
        }
        ObjectRef<KVDefaultHotSpots> defaultHotSpots = FirstOf<KVDefaultHotSpots>(database);
        ASSERT_FALSE(defaultHotSpots.IsNull());
        // Covers the slots from 0 to kSlotCount - 1. A slot that names no hot spot, or one that is
        // not there, shows as null, and the message gives its number.
        for (int32_t slot = 0; slot < KVDefaultHotSpots::kSlotCount; ++slot) {
            EXPECT_FALSE(defaultHotSpots->FindHotSpot(slot, &database).IsNull()) << slot;
        }

        // The harbour master at the pier, what can be raised with him, and
        // the bollard.
        const std::vector<ObjectRef<KVCharView>> charViews =
            Elements<KVCharView>(pierNorth->GetCharViewList(&database)->Items());
        ASSERT_EQ(charViews.size(), 1u);
        const KVCharView& master = *charViews[0].Get();
        EXPECT_EQ(Text(master.FindCharacter(&database)->GetName()), "Harbour master");
        EXPECT_FALSE(master.GetFirstAsset(&database).IsNull());
        ObjectRef<KVConversationList> conversations = master.FindConversationList(&database);
        ASSERT_FALSE(conversations.IsNull());
        const std::vector<ObjectRef<KVConversation>> topics = Elements<KVConversation>(conversations->Items());
        // The topics are addressed by place from here on: 0 is the lamp, 2 the tide. The list's
        // order therefore belongs to what the description promises.
        ASSERT_EQ(topics.size(), 3u);
        EXPECT_EQ(Text(topics[0]->GetName()), "The lamp");
        EXPECT_EQ(Text(topics[2]->GetName()), "Ask about the tide");
        EXPECT_TRUE(topics[0]->IsCounted());
        EXPECT_FALSE(topics[0]->GetFirstListAsset(&database).IsNull());
        EXPECT_FALSE(topics[0]->GetSecondListAsset(&database).IsNull());
        EXPECT_FALSE(topics[1]->IsCounted());
        // Two topics share one clip: the fourth asset of the second topic is the same object as
        // the second asset of the first one.
        EXPECT_EQ(topics[1]->GetFourthListAsset(&database).Get(), topics[0]->GetSecondListAsset(&database).Get());
        // The idea maps are looked up by the character view they belong to. The single one found
        // must point back to the lamp topic, and its icon carries the same name as that topic.
        ObjectRef<KVIdeaMapList> ideaMaps = FindIdeaMapListOf(&master, &database);
        ASSERT_FALSE(ideaMaps.IsNull());
        const std::vector<ObjectRef<KVIdeaMap>> ideas = Elements<KVIdeaMap>(ideaMaps->Items());
        ASSERT_EQ(ideas.size(), 1u);
        EXPECT_EQ(ideas[0]->GetConversation(&database).Get(), topics[0].Get());
        ASSERT_FALSE(ideas[0]->GetIdeaIcon(&database).IsNull());
        EXPECT_EQ(Text(ideas[0]->GetIdeaIcon(&database)->GetName()), "The lamp");

        ObjectRef<KVIFaceLayout> notebook;
        const std::vector<ObjectRef<KVExplorable>> explorables =
            Elements<KVExplorable>(pierNorth->GetExplorableList(&database)->Items());
        ASSERT_EQ(explorables.size(), 1u);
        ObjectRef<KVTriggerList> bollardTriggers = explorables[0]->GetTriggerList(&database);
        ASSERT_FALSE(bollardTriggers.IsNull());
        const std::vector<ObjectRef<KVTrigger>> bollardClicks = Elements<KVTrigger>(bollardTriggers->Items());
        ASSERT_EQ(bollardClicks.size(), 1u);
        const std::vector<ObjectRef<KVAction>> shows =
            Elements<KVAction>(bollardClicks[0]->GetActionList()->Items());
        // The bollard's click does two things in this order: it shows the notebook, which is kept
        // for the checks further down, and then turns to the lighthouse.
        ASSERT_EQ(shows.size(), 2u);
        notebook = shows[0]->GetInterfaceLayout(&database);
        ASSERT_FALSE(notebook.IsNull());
        // Then the turn to the lighthouse, with its owners.
        ASSERT_EQ(shows[1]->GetActionKind(), KVAction::kSetView);
        EXPECT_EQ(shows[1]->GetViewId(), lighthouse->fID);
        // The owners are looked up from the view upwards, each step starting from the id the
        // action gave for the one before: view point, then location, then node. If one id were out
        // of line, the next step would start from it and show the break.
        EXPECT_EQ(shows[1]->GetViewPointId(), ParentViewPointId(&database, KVView::kClassId, lighthouse->fID));
        EXPECT_EQ(shows[1]->GetLocationId(),
                  ParentLocationId(&database, KVViewPoint::kClassId, shows[1]->GetViewPointId()));
        EXPECT_EQ(shows[1]->GetNodeId(), ParentNodeId(&database, KVLocaton::kClassId, shows[1]->GetLocationId()));

        // The title opens the game on the pier facing north, counts each
        // expiry of timer 7 into a variable, and holds the preferences'
        // callout under a trigger that never fires.
        ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
        ObjectRef<KVTitle> title(dynamic_cast<KVTitle*>(titles.NextObject()), kAdoptRef);
        ASSERT_FALSE(title.IsNull());
        ObjectRef<KVTriggerList> titleTriggers = title->GetTriggerList(&database);
        ASSERT_FALSE(titleTriggers.IsNull());
        const std::vector<ObjectRef<KVTrigger>> titleEvents = Elements<KVTrigger>(titleTriggers->Items());
        // The three triggers are addressed by place below: 0 for the activation that opens the
        // game, 1 for the timer and 2 for the click that holds the preferences.
        ASSERT_EQ(titleEvents.size(), 3u);
        EXPECT_EQ(titleEvents[2]->GetEventType(), KVTrigger::kMouseClick);
        const std::vector<ObjectRef<KVAction>> preferences =
            Elements<KVAction>(titleEvents[2]->GetActionList()->Items());
        ASSERT_EQ(preferences.size(), 1u);
        EXPECT_EQ(Text(preferences[0]->GetFunctionName()), "RegPreferences");
        EXPECT_EQ(preferences[0]->GetArgumentCount(), 24);
        EXPECT_EQ(titleEvents[0]->GetEventType(), KVTrigger::kObjectActivation);
        const std::vector<ObjectRef<KVAction>> opens = Elements<KVAction>(titleEvents[0]->GetActionList()->Items());
        ASSERT_EQ(opens.size(), 1u);
        // The opening starts the game at the pier through the start-view
        // callout: node, location, view point and view, each a number.
        ASSERT_EQ(opens[0]->GetActionKind(), KVAction::kCallout);
        EXPECT_EQ(Text(opens[0]->GetFunctionName()), "SetStartView");
        ASSERT_EQ(opens[0]->GetArgumentCount(), 4);
        const std::vector<int32_t> start = {opens[0]->GetArgument(0).fData, opens[0]->GetArgument(1).fData,
                                            opens[0]->GetArgument(2).fData, opens[0]->GetArgument(3).fData};
        // The start-view callout counts from the outside in: node, location, view point, view. A
        // set-view record starts with the view instead. The first three can be taken from the
        // bollard's action because the pier's north view and the lighthouse stand in the same view
        // point; only the view differs.
        EXPECT_EQ(start, (std::vector<int32_t>{shows[1]->GetNodeId(), shows[1]->GetLocationId(),
                                               shows[1]->GetViewPointId(), pierNorth->fID}));
        // A variable's id and a plain number look alike in fData, so the kind is checked too. The
        // callout has to be given the ids themselves and not variables to read them from.
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(opens[0]->GetArgument(i).fKind, Operand::kInteger);
        EXPECT_EQ(titleEvents[1]->GetEventType(), KVTrigger::kTimerExpiration);
        const std::vector<ObjectRef<KVAction>> ticks = Elements<KVAction>(titleEvents[1]->GetActionList()->Items());
        ASSERT_EQ(ticks.size(), 1u);
        ASSERT_TRUE(ticks[0]->HasCondition());
        // The condition sets the event's parameter against the plain number 7. That ties the
        // counting to timer 7, the timer the pier's click starts, although the trigger itself
        // answers to timer events in general.
        EXPECT_EQ(ticks[0]->GetConditionLeft().GetKind(), Operand::kEventParam);
        EXPECT_EQ(ticks[0]->GetConditionRight().GetKind(), Operand::kInteger);
        EXPECT_EQ(ticks[0]->GetConditionRight().GetData(), 7);

        // The notebook's page, and its caption strip over the page's foot, in
        // front of it.
        const std::vector<ObjectRef<KVInterfaceItem>> items = Elements<KVInterfaceItem>(notebook->Items());
        ASSERT_EQ(items.size(), 2u);
        // A smaller depth lies nearer to the front, so the caption at 4 is drawn over the page at
        // 16.
        EXPECT_EQ(items[0]->GetDepth().Value(), 16u);
        EXPECT_EQ(items[0]->GetFlag(), 1);
        EXPECT_EQ(items[0]->GetNumber(), 3);
        EXPECT_FALSE(items[0]->GetFirstAsset(&database).IsNull());
        ASSERT_FALSE(items[0]->GetTriggerList(&database).IsNull());
        EXPECT_EQ(items[1]->GetDepth().Value(), 4u);
        EXPECT_EQ(items[1]->GetFlag(), 0);
        EXPECT_EQ(items[1]->GetTriggerList(&database).IsNull(), true);
        ObjectRef<KVAssetRef> caption = items[1]->GetFirstAsset(&database);
        ASSERT_FALSE(caption.IsNull());
        EXPECT_EQ(caption->GetKind(), 4);
        // Tests that the caption's top left corner lies within the page. Its other corners are not
        // looked at here.
        EXPECT_TRUE(Rect(items[0]->Bounds().Bounds()).Contains(Rect(items[1]->Bounds().Bounds()).TopLeft()));

        // One icon of each class, with its pictures and cursors.
        for (const int32_t classId : {KVActionIcon::kClassId, KVEmotionIcon::kClassId, KVEvidenceIcon::kClassId,
                                      KVIdeaIcon::kClassId, KVInventory::kClassId}) {
            // The five icon classes are read through their common base, so the class id has to be
            // passed to say which of them is wanted. The loop can then put the same questions to
            // each.
            ObjectRef<ContentIcon> icon = FirstOf<ContentIcon>(database, classId);
            ASSERT_FALSE(icon.IsNull()) << classId;
            EXPECT_FALSE(Text(icon->GetName(&database)).empty()) << classId;
            EXPECT_FALSE(icon->GetFirstListAsset(&database).IsNull()) << classId;
            EXPECT_FALSE(icon->GetSecondListAsset(&database).IsNull()) << classId;
            EXPECT_FALSE(icon->GetThirdListAsset(&database).IsNull()) << classId;
            EXPECT_FALSE(icon->FindFirstCursor(&database).IsNull()) << classId;
            EXPECT_FALSE(icon->FindSecondCursor(&database).IsNull()) << classId;
        }
        // The inventory item that rebuilds the row, under its fixed id.
        ObjectRef<KVInventory> resetItem = FindContent<KVInventory>(17451, &database);
        ASSERT_FALSE(resetItem.IsNull());
        EXPECT_EQ(Text(resetItem->GetName(&database)), "Every item");
        EXPECT_FALSE(resetItem->FindFirstCursor(&database).IsNull());
        ObjectRef<KVDefaultCursors> defaultCursors = FirstOf<KVDefaultCursors>(database);
        ASSERT_FALSE(defaultCursors.IsNull());
        std::vector<std::string> cursors;
        for (int32_t slot = 0; slot < KVDefaultCursors::kSlotCount; ++slot) {
            ObjectRef<KVCursor> cursor = defaultCursors->FindCursor(slot, &database);
            // Asserted before the name is read on the next line. The names are gathered in slot
            // order, so the comparison below also settles which cursor stands in which slot.
            ASSERT_FALSE(cursor.IsNull()) << slot;
            cursors.push_back(Text(cursor->GetName()));
        }
        EXPECT_THAT(cursors, ::testing::ElementsAre("Arrow", "Hand", "Magnifier"));

        // The standard actions stand for actions of the pier's click.
        ObjectRef<KVStdActionList> standardActions = FirstOf<KVStdActionList>(database);
        ASSERT_FALSE(standardActions.IsNull());
        std::vector<std::string> named;
        for (const ObjectRef<KVStdAction>& action : Elements<KVStdAction>(standardActions->Items())) {
            ASSERT_FALSE(action.IsNull());
            ObjectRef<KVAction> stands = action->GetAction(&database);
            ASSERT_FALSE(stands.IsNull());
            // The name and the kind of the action it stands for go into one string, so a standard
            // action that pointed to the wrong action would show: 4 is a set-view and 5 shows a
            // layout.
            named.push_back(Text(action->GetName()) + ": kind " + std::to_string(stands->GetActionKind()));
        }
        EXPECT_THAT(named, ::testing::ElementsAre("Go to the lighthouse: kind 4", "Show the notebook: kind 5"));
    });
}

// The new-game template's game state names no place, so that a new game
// starts where the title's opening puts it.
TEST_F(TestTitleFilesTest, TheNewGameTemplateNamesNoPlace) {
    // No saved game is named here, in contrast to the next test, so the game state read is the
    // template's. An id of 0 is how the record says that it names no place.
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVGameState> state = FirstOf<KVGameState>(database);
        ASSERT_FALSE(state.IsNull());
        EXPECT_EQ(state->GetNodeId(), 0);
        EXPECT_EQ(state->GetLocationId(), 0);
        EXPECT_EQ(state->GetViewPointId(), 0);
        EXPECT_EQ(state->GetViewId(), 0);
    });
}

// The saved game: the game state names the place, the open character view
// and layout, its id records and its arrays' objects; the id records'
// little-endian ids come back as the objects named; every enable record
// targets an object of the class it says.
TEST_F(TestTitleFilesTest, TheTestTitlesSavedStateNamesItsObjects) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVGameState> state = FirstOf<KVGameState>(database);
        ASSERT_FALSE(state.IsNull());
        // The view is found through the game state's own id. The checks that follow go outward
        // from it, so the four stored ids are shown to lead to the right objects one level at a
        // time.
        ObjectRef<CNeoPersist> view = state->GetView(&database);
        ASSERT_FALSE(view.IsNull());
        EXPECT_EQ(dynamic_cast<KVView*>(view.Get())->GetDirection(), 1);
        EXPECT_EQ(Text(dynamic_cast<KVViewPoint*>(state->GetViewPoint(&database).Get())->GetName()), "Pier end");
        EXPECT_EQ(Text(dynamic_cast<KVLocaton*>(state->GetLocation(&database).Get())->GetName()), "Pier");
        EXPECT_EQ(Text(dynamic_cast<KVNode*>(state->GetNode(&database).Get())->GetName()), "Harbour");
        ObjectRef<KVCharView> master = FindContent<KVCharView>(state->GetOpenCharViewId(), &database);
        ASSERT_FALSE(master.IsNull());
        ObjectRef<KVIFaceLayout> notebook = FindContent<KVIFaceLayout>(state->GetOpenLayoutId(), &database);
        ASSERT_FALSE(notebook.IsNull());
        EXPECT_EQ(Text(notebook->GetName()), "Notebook");
        ObjectRef<KVAssetRef> movie = FindContent<KVAssetRef>(state->GetViewMovieId(), &database);
        ASSERT_FALSE(movie.IsNull());
        EXPECT_EQ(Text(movie->GetName()), "Harbour film");
        EXPECT_EQ(state->GetViewMovieTime(), 1500u);
        // Every activation fires its Object Activation triggers.
        EXPECT_EQ(state->GetActivationMode(), 0);
        // The hint list, its glow, the caption typing and the tint.
        ObjectRef<KVTrigger> hintTrigger = FindContent<KVTrigger>(state->GetRunTriggerId(), &database);
        ObjectRef<KVActionList> hints = FindContent<KVActionList>(state->GetRunActionListId(), &database);
        ASSERT_FALSE(hintTrigger.IsNull());
        ASSERT_FALSE(hints.IsNull());
        // The state keeps the running trigger and its action list as two separate ids. They belong
        // together, so the list the trigger names has to be the one the state names.
        EXPECT_EQ(hintTrigger->GetActionListId(), hints->fID);
        EXPECT_EQ(state->GetFocusHighlight(), 2);
        EXPECT_EQ(state->GetTypistValue(), 2u);
        const KVGameState::Flags& flags = state->GetFlags();
        EXPECT_EQ(flags.fTintOn, 1);
        // The tint's three components are copied into a vector of int, so that gtest can compare
        // them at once and print them as numbers if they differ.
        EXPECT_EQ(std::vector<int>(std::begin(flags.fTint), std::end(flags.fTint)), (std::vector<int>{10, 20, 30}));

        List<TimedEntry> playing;
        state->LoadPlayingAssets(playing);
        // Counted before RefAtIndex(0) is used. The id in the entry is then looked up as an asset,
        // which shows that it was read in the right byte order: an id turned round would hardly
        // lead to the gull's sound.
        ASSERT_EQ(playing.Count(), 1u);
        ObjectRef<KVAssetRef> gull = FindContent<KVAssetRef>(playing.RefAtIndex(0)->fId, &database);
        ASSERT_FALSE(gull.IsNull());
        EXPECT_EQ(Text(gull->GetFileName()), "gull.wav");
        EXPECT_EQ(playing.RefAtIndex(0)->fMilliseconds, 1000u);
        List<TimedEntry> timers;
        state->LoadTimers(timers);
        ASSERT_EQ(timers.Count(), 1u);
        // Timer 7 with 5000 milliseconds, the same number and length that the pier's click gives
        // it, so the saved timer fits the script that starts it.
        EXPECT_EQ(timers.RefAtIndex(0)->fId, 7);
        EXPECT_EQ(timers.RefAtIndex(0)->fMilliseconds, 5000u);
        IdList inventory;
        state->LoadInventoryIds(inventory);
        ASSERT_EQ(inventory.Count(), 1u);
        ObjectRef<KVInventory> key = FindContent<KVInventory>(*inventory.RefAtIndex(0), &database);
        ASSERT_FALSE(key.IsNull());
        EXPECT_EQ(Text(key->GetName(&database)), "Key");
        List<FlaggedEntry> evidence;
        state->LoadEvidenceEntries(evidence);
        IdList evidenceIds;
        state->LoadEvidenceIds(evidenceIds);
        ASSERT_EQ(evidence.Count(), 1u);
        ASSERT_EQ(evidenceIds.Count(), 1u);
        // The evidence is loaded in two forms, once with flags and once as bare ids. Both have to
        // give the same object, so a reader that steps wrongly over the flags fails here.
        EXPECT_EQ(evidence.RefAtIndex(0)->fId, *evidenceIds.RefAtIndex(0));
        ObjectRef<KVEvidenceIcon> logbook = FindContent<KVEvidenceIcon>(*evidenceIds.RefAtIndex(0), &database);
        ASSERT_FALSE(logbook.IsNull());
        EXPECT_EQ(Text(logbook->GetName(&database)), "Logbook");

        // The conversations heard are the master's first two, each visited
        // once; the tide is still to be raised.
        ObjectRef<KVConversationHistory> history = state->GetConversationHistory(&database);
        ASSERT_FALSE(history.IsNull());
        ObjectRef<KVConversationList> topics = master->FindConversationList(&database);
        ASSERT_FALSE(topics.IsNull());
        std::vector<int32_t> heard;
        // The history is walked by positions: FirstPosition starts, NextPosition moves on, and
        // EndPosition is the mark behind the last entry and is not read itself.
        for (Position p = history->Items().FirstPosition(); p != history->Items().EndPosition();
             p = history->Items().NextPosition(p)) {
            heard.push_back(history->Items().RefAtPosition(p)->GetConversationId());
            EXPECT_EQ(history->Items().RefAtPosition(p)->GetVisits(), 1u);
        }
        std::vector<int32_t> offered = Ids(topics->Items());
        ASSERT_EQ(offered.size(), 3u);
        // The tide is the last of the three topics offered. With it taken off, the two that remain
        // must equal the history in their order as well.
        offered.pop_back();
        EXPECT_EQ(heard, offered);

        // Notes and e-mail: texts, each record its own.
        const auto texts = [&](IdList& ids) {
            std::vector<std::string> found;
            for (Position p = ids.FirstPosition(); p != ids.EndPosition(); p = ids.NextPosition(p)) {
                ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(*ids.RefAtPosition(p), &database);
                SafeString text;
                AssetColor color;
                AssetRect rect;
                // An id that leads to no asset leaves the text empty, but an entry is still added.
                // The list keeps its length and places, and the comparison shows an empty string
                // where the lost one should have been.
                if (!asset.IsNull()) asset->GetTextContent(text, color, rect);
                found.push_back(Text(text));
            }
            return found;
        };
        ASSERT_FALSE(state->GetPDANotes(&database).IsNull());
        ASSERT_FALSE(state->GetEmail(&database).IsNull());
        ASSERT_FALSE(state->GetEmailRead(&database).IsNull());
        ASSERT_FALSE(state->GetEmailPending(&database).IsNull());
        EXPECT_THAT(texts(state->GetPDANotes(&database)->Items()), ::testing::ElementsAre("Lamp lit at six"));
        // The three e-mail lists differ in what they hold: two messages have arrived, the first of
        // them has been read, and a third is still pending and is not among those that arrived.
        EXPECT_THAT(texts(state->GetEmail(&database)->Items()),
                    ::testing::ElementsAre("Welcome to the harbour", "Tide at noon"));
        EXPECT_THAT(texts(state->GetEmailRead(&database)->Items()), ::testing::ElementsAre("Welcome to the harbour"));
        EXPECT_THAT(texts(state->GetEmailPending(&database)->Items()), ::testing::ElementsAre("Storm warning"));

        // Enable records: each target is there, of its class, and the
        // classes are the sixteen the enable table indexes.
        std::set<int32_t> classes;
        for (const ObjectRef<KVEnabled>& record : AllOf<KVEnabled>(database)) {
            // GetTarget resolves the record's target by its class and id. The object found is then
            // asked for its own class, so a record that names the wrong class fails even if some
            // object answers to the id.
            ObjectRef<CNeoPersist> target = record->GetTarget(&database);
            ASSERT_FALSE(target.IsNull()) << record->fID;
            EXPECT_EQ(target->ClassId(), record->GetTargetClass());
            classes.insert(record->GetTargetClass());
        }
        // A std::set holds each class once and in rising order, so the sixteen ids can be compared
        // as one list however the records are ordered in the file.
        EXPECT_THAT(classes, ::testing::ElementsAre(39, 40, 41, 42, 43, 45, 49, 51, 53, 55, 71, 72, 73, 74, 75, 79));
    }, kTestTitleSavedGameFile);
}

// The login layout lists the items the text entry names by their ids, in
// the order the description gives; the expected name and password and the
// login variables are there under theirs.
TEST_F(TestTitleFilesTest, TheLoginLayoutHoldsTheTextEntrysItems) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVIFaceLayout> login;
        for (const ObjectRef<KVIFaceLayout>& layout : AllOf<KVIFaceLayout>(database)) {
            if (Text(layout->GetName()) == "Login") login = layout;
        }
        ASSERT_FALSE(login.IsNull());
        std::vector<int32_t> ids;
        for (const ObjectRef<KVInterfaceItem>& item : Elements<KVInterfaceItem>(login->Items())) {
            ids.push_back(item->fID);
        }
        // The ids are not in rising order: 64485 stands before 50747. What is compared is the
        // order of the layout's list, so sorting the description by id would break this.
        EXPECT_THAT(ids, ::testing::ElementsAre(50811, 50828, 64485, 50747, 50748));
        ObjectRef<KVInterfaceItem> caret = FindContent<KVInterfaceItem>(64485, &database);
        ASSERT_FALSE(caret.IsNull());
        EXPECT_EQ(caret->Bounds().Bounds().left, 260);
        EXPECT_EQ(caret->Bounds().Bounds().top, 227);
        for (const int32_t asset : {57905, 68915}) {
            EXPECT_FALSE(FindContent<KVAssetRef>(asset, &database).IsNull()) << asset;
        }
        for (const int32_t variable : {4946, 5327}) {
            EXPECT_FALSE(FindContent<KVVariable>(variable, &database).IsNull()) << variable;
        }
    });
}

// The save and load screens list their background first, then their items
// by the ids the screen names, and last the keys item, which takes the focus
// and sets the screen up when activated, once the items before it are up,
// and hands the screen the key of every key press. The background, the caret
// and the markers show their pictures, the background beneath the slot texts
// and those beneath the caret and the marker.
TEST_F(TestTitleFilesTest, TheSaveAndLoadScreensHoldTheirItemsAndCallouts) {
    // One row per screen. The marker's id is repeated because it is also the last entry of the
    // items; the row names it apart so that it can be fetched and measured by itself.
    struct ScreenRow {
        int32_t layout;
        const char* background;      // its picture file
        std::vector<int32_t> items;  // between the background and the keys item
        int32_t marker;
    };
    const ScreenRow rows[] = {{82537, "save-screen.pic", {82556, 82557, 82558, 82561, 83314}, 83314},
                              {82634, "load-screen.pic", {82826, 82827, 82828, 83320}, 83320}};
    // Returns the item's picture file, and an empty string unless the item has exactly one asset.
    // An item with a second picture therefore fails the comparison just as one without a picture
    // does.
    const auto pictureOf = [](GameDatabase& database, const KVInterfaceItem& item) {
        ObjectRef<KVAssetRefList> art = item.GetAssetRefList(&database);
        if (art.IsNull()) return std::string();
        const std::vector<ObjectRef<KVAssetRef>> assets = Elements<KVAssetRef>(art->Items());
        return assets.size() == 1 ? Text(assets[0]->FindVersion(0)) : std::string();
    };
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        for (const ScreenRow& row : rows) {
            ObjectRef<KVIFaceLayout> layout = FindContent<KVIFaceLayout>(row.layout, &database);
            ASSERT_FALSE(layout.IsNull()) << row.layout;
            const std::vector<ObjectRef<KVInterfaceItem>> items = Elements<KVInterfaceItem>(layout->Items());
            // Two more than the row lists, for the background in front and the keys item at the
            // end. The save screen has 5 + 2 = 7 items and the load screen 4 + 2 = 6.
            ASSERT_EQ(items.size(), row.items.size() + 2) << row.layout;
            std::vector<int32_t> ids;
            // Leaves out the first and the last item. The condition adds 1 to i and does not
            // subtract from size(), which would wrap round for an empty list.
            for (size_t i = 1; i + 1 < items.size(); ++i) ids.push_back(items[i]->fID);
            EXPECT_EQ(ids, row.items) << row.layout;
            const KVInterfaceItem& background = *items.front().Get();
            EXPECT_EQ(pictureOf(database, background), row.background);
            const KVInterfaceItem& slot = *items[1].Get();
            // Depth falls towards the viewer. The background must have a greater value than the
            // first slot and the marker a smaller one, or the texts would vanish behind the
            // picture or cover the marker.
            EXPECT_GT(background.GetDepth().Value(), slot.GetDepth().Value()) << "the background lies deeper";
            ObjectRef<KVInterfaceItem> marker = FindContent<KVInterfaceItem>(row.marker, &database);
            ASSERT_FALSE(marker.IsNull());
            EXPECT_EQ(pictureOf(database, *marker.Get()), "slot-marker.pic");
            EXPECT_LT(marker->GetDepth().Value(), slot.GetDepth().Value()) << "the marker lies above";
            // The keys item is taken from the end of the list because it has no id in the row. It
            // has to come last, as its activation sets up the items before it.
            ObjectRef<KVTriggerList> triggers = items.back()->GetTriggerList(&database);
            ASSERT_FALSE(triggers.IsNull()) << row.layout;
            // Each action is put down as the event that runs it and the function it calls, trigger
            // by trigger and in each trigger's own order. The comparison below thus fixes that the
            // focus is set before the screen is initialised.
            std::vector<std::pair<int32_t, std::string>> calls;
            for (const ObjectRef<KVTrigger>& trigger : Elements<KVTrigger>(triggers->Items())) {
                ObjectRef<KVActionList> actions = trigger->GetActionList();
                ASSERT_FALSE(actions.IsNull());
                for (const ObjectRef<KVAction>& action : Elements<KVAction>(actions->Items())) {
                    calls.emplace_back(trigger->GetEventType(), Text(action->GetFunctionName()));
                }
            }
            using Call = std::pair<int32_t, std::string>;
            EXPECT_THAT(calls, ::testing::ElementsAre(Call{KVTrigger::kObjectActivation, "SetIItemFocus"},
                                                      Call{KVTrigger::kObjectActivation, "SaveLoadInit"},
                                                      Call{KVTrigger::kKeyPress, "SaveKeyPress"}));
        }
        ObjectRef<KVInterfaceItem> caret = FindContent<KVInterfaceItem>(82561, &database);
        ASSERT_FALSE(caret.IsNull());
        EXPECT_EQ(pictureOf(database, *caret.Get()), kCaretPictureName);
        EXPECT_FALSE(FindContent<KVAssetRef>(67518, &database).IsNull());
        // The layouts a saved game remembers as open, given after objects the
        // title writer numbers from a fixed id below them.
        for (const int32_t remembered : {57082, 58553, 72504, 84328, 84370})
            EXPECT_FALSE(FindContent<KVIFaceLayout>(remembered, &database).IsNull()) << remembered;
    });
    // The pictures are written at the sizes of their items.
    struct Picture {
        std::string file;
        int32_t width;
        int32_t height;
    };
    // The expected sizes come from the constants for the items' areas and pictures, so a change to
    // one of those has to reach the picture writer as well.
    const Picture pictures[] = {{"save-screen.pic", kSlotScreenArea.Width(), kSlotScreenArea.Height()},
                                {"load-screen.pic", kSlotScreenArea.Width(), kSlotScreenArea.Height()},
                                {kCaretPictureName, kCaretPictureWidth, kCaretPictureHeight},
                                {kMarkerPictureName, kMarkerPictureWidth, kMarkerPictureHeight}};
    for (const Picture& picture : pictures) {
        PictureConversion conversion;
        ASSERT_EQ(conversion.Read(Bytes(picture.file.c_str())), std::nullopt) << picture.file;
        EXPECT_EQ(conversion.Canvas()->Width(), picture.width) << picture.file;
        EXPECT_EQ(conversion.Canvas()->Height(), picture.height) << picture.file;
    }
}

// The options layout holds the volume sliders' level items, row by row at
// the ids the sliders show, each with an enable record that starts off; the
// options click sound is there.
TEST_F(TestTitleFilesTest, TheOptionsLayoutHoldsTheSliderItems) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVIFaceLayout> options;
        for (const ObjectRef<KVIFaceLayout>& layout : AllOf<KVIFaceLayout>(database)) {
            if (Text(layout->GetName()) == "Options") options = layout;
        }
        ASSERT_FALSE(options.IsNull());
        std::vector<int32_t> ids;
        for (const ObjectRef<KVInterfaceItem>& item : Elements<KVInterfaceItem>(options->Items())) {
            ids.push_back(item->fID);
        }
        // The ids go up by two, with 60194 left out of the row. The loop adds the 38 ids from
        // 60196 to 60270, which with the first two makes 40 items.
        std::vector<int32_t> expected = {60190, 60192};
        for (int32_t id = 60196; id <= 60270; id += 2) expected.push_back(id);
        EXPECT_EQ(ids, expected);
        std::set<int32_t> switchedOff;
        for (const ObjectRef<KVEnabled>& record : AllOf<KVEnabled>(database)) {
            // Enable records exist for objects of many classes, so only those for interface items
            // that are switched off are gathered. Other items may be in the set too; the loop
            // below asks only that the sliders' are.
            if (record->GetTargetClass() == KVInterfaceItem::kClassId && !record->IsEnabled()) {
                switchedOff.insert(record->GetTargetId());
            }
        }
        // An item without an enable record is missing from the set and fails in the same way as
        // one whose record says on.
        for (const int32_t id : expected) EXPECT_TRUE(switchedOff.count(id) != 0) << id;
        EXPECT_FALSE(FindContent<KVAssetRef>(67518, &database).IsNull());
    });
}

// The phone's layout holds its display and its book under their fixed ids;
// each name of the book ends in its ten-digit number. The first item of the
// terminal's e-mail selection holds the saved state's e-mail texts.
TEST_F(TestTitleFilesTest, ThePhoneAndTheEmailAnswersHaveTheirFixedIds) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        const auto textOf = [](KVAssetRef& asset) {
            SafeString text;
            AssetColor color;
            AssetRect rect;
            asset.GetTextContent(text, color, rect);
            return Text(text);
        };
        ObjectRef<KVIFaceLayout> phone;
        for (const ObjectRef<KVIFaceLayout>& layout : AllOf<KVIFaceLayout>(database)) {
            if (Text(layout->GetName()) == "Phone") phone = layout;
        }
        ASSERT_FALSE(phone.IsNull());
        std::vector<int32_t> items;
        for (const ObjectRef<KVInterfaceItem>& item : Elements<KVInterfaceItem>(phone->Items())) items.push_back(item->fID);
        EXPECT_THAT(items, ::testing::ElementsAre(39513, 45309));

        ObjectRef<KVInterfaceItem> book = FindContent<KVInterfaceItem>(45309, &database);
        ASSERT_FALSE(book.IsNull());
        std::vector<std::string> numbers;
        for (const ObjectRef<KVAssetRef>& name : Elements<KVAssetRef>(book->GetAssetRefList(&database)->Items())) {
            const std::string text = textOf(*name.Get());
            // Keeps size() - 10 on the next line from wrapping round when a text is shorter than a
            // number. The name in front of the number may have any length.
            ASSERT_GE(text.size(), 10u);
            numbers.push_back(text.substr(text.size() - 10));
        }
        EXPECT_THAT(numbers, ::testing::ElementsAre("2065550101", "2065550177", "2065550123"));

        ObjectRef<KVInterfaceItem> answers = FindContent<KVInterfaceItem>(63706, &database);
        ASSERT_FALSE(answers.IsNull());
        std::vector<std::string> emails;
        for (const ObjectRef<KVAssetRef>& email : Elements<KVAssetRef>(answers->GetAssetRefList(&database)->Items())) {
            emails.push_back(textOf(*email.Get()));
        }
        // The answers item lists the two messages that have arrived and then the pending one, so
        // the storm warning has its text here before the saved state counts it as received.
        EXPECT_THAT(emails, ::testing::ElementsAre("Welcome to the harbour", "Tide at noon", "Storm warning"));
    });
}

// One table for three kinds of media, told apart by the zeros: a picture has neither size nor
// time, a sound has a time but no size, and a movie has both. The loops below choose their checks
// by these zeros.
struct MenuAssetCase {
    int32_t id;
    const char* file;
    int32_t width;         // a movie's picture size; 0 for a sound or picture
    int32_t height;
    int32_t milliseconds;  // the least a movie or sound runs
};

// The main menu finds its media by fixed asset ids; each names its file in
// the install folder, and the movies fit the menu's areas and run past the
// menu's times (the button movie past the last highlight, the centre picture
// past its intro).
TEST_F(TestTitleFilesTest, TheMenuAssetsHaveTheirIdsFilesAndTimes) {
    // The times are lower limits and not exact lengths. The button movie, for instance, may be
    // longer than 11500 milliseconds but not shorter, while its size of 168 by 480 has to be met
    // exactly.
    const std::vector<MenuAssetCase> cases = {
        {49583, "menu-left.pic", 0, 0, 0},          {49585, "menu-centre.mov", 388, 310, 7066},
        {49587, "menu-buttons.mov", 168, 480, 11500}, {49589, "menu-title.mov", 352, 60, 1000},
        {72895, "menu-resume.pic", 0, 0, 0},         {94320, "menu-sound.amv", 0, 0, 1000},
        {67518, "menu-click.amv", 0, 0, 100},
    };
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        for (const MenuAssetCase& c : cases) {
            ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(c.id, &database);
            ASSERT_FALSE(asset.IsNull()) << c.id;
            EXPECT_EQ(Text(asset->FindVersion(0)), c.file);
            // The sounds play as audio.
            if (c.width == 0 && c.milliseconds != 0) {
                EXPECT_EQ(asset->GetFormat(), AssetFormat::kQuickTimeAudio) << c.file;
            }
        }
    });
    for (const MenuAssetCase& c : cases) {
        // For a picture this is the last check, as the next line goes on to the next case when no
        // time is given.
        EXPECT_TRUE(std::filesystem::exists(fFolder / "out" / c.file)) << c.file;
        if (c.milliseconds == 0) continue;
        std::string error;
        std::unique_ptr<kestro::host::MovieSource> movie =
            kestro::host::OpenMovieSource(fFolder / "out" / c.file, &error);
        ASSERT_NE(movie, nullptr) << c.file << ": " << error;
        EXPECT_GE(movie->Duration() * 1000 / movie->TimeScale(), c.milliseconds) << c.file;
        // Sounds end here, since they have no picture track whose size could be compared.
        if (c.width == 0) continue;
        ASSERT_FALSE(movie->Tracks().empty()) << c.file;
        EXPECT_EQ(movie->Tracks()[0].width, c.width) << c.file;
        EXPECT_EQ(movie->Tracks()[0].height, c.height) << c.file;
    }
}

struct PanelAssetCase {
    int32_t id;
    const char* file;
    int32_t width;
    int32_t height;
};

// The panels laid over the view find their pictures by the ids start-up
// registers; each names its picture file in the install folder, at its size.
TEST_F(TestTitleFilesTest, ThePanelAssetsHaveTheirIdsAndPictures) {
    // Written as a table although it has a single row, so a further panel needs just its id, file
    // and size to go through both loops.
    const std::vector<PanelAssetCase> cases = {
        {34745, "flashlight.pic", kFlashlightPictureWidth, kFlashlightPictureHeight},
    };
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        for (const PanelAssetCase& c : cases) {
            ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(c.id, &database);
            ASSERT_FALSE(asset.IsNull()) << c.id;
            EXPECT_EQ(Text(asset->FindVersion(0)), c.file);
            EXPECT_EQ(asset->GetFormat(), AssetFormat::kPict) << c.file;
        }
    });
    for (const PanelAssetCase& c : cases) {
        PictureConversion conversion;
        // The picture is read from the folder after the database part is done. A file that is
        // missing gives no bytes, which should then show as a failed read with the file's name.
        ASSERT_EQ(conversion.Read(Bytes(c.file)), std::nullopt) << c.file;
        EXPECT_EQ(conversion.Canvas()->Width(), c.width) << c.file;
        EXPECT_EQ(conversion.Canvas()->Height(), c.height) << c.file;
    }
}

// One link of the office's arrow-key ways: the view it leaves, the direction
// cursor its hot spot shows with the hot spot's rectangle, and the view it
// leads to.
struct OfficeWay {
    // The comparison is generated field by field, so two links are equal only if view, cursor,
    // rectangle and destination all agree. EXPECT_EQ on the two vectors at the end of the test
    // needs it.
    std::string from;
    uint32_t cursor;
    Rect area;
    std::string to;
    bool operator==(const OfficeWay&) const = default;
};

// gtest finds this function by the argument's type, so it has to stay in the same namespace as
// OfficeWay. Without it a failure would show raw bytes. The first expected way prints as "Desk 284
// (0,120,80,360) West".
void PrintTo(const OfficeWay& way, std::ostream* out) {
    *out << way.from << " " << way.cursor << " (" << way.area.left << "," << way.area.top << "," << way.area.right
         << "," << way.area.bottom << ") " << way.to;
}

// Each way of the desk and the window shows one of the direction cursors
// 284 to 287 (cursors of the title, named for their direction) in its own
// place and stays in the chair's view point; the desk has no way back.
TEST_F(TestTitleFilesTest, TheOfficesWaysShowTheDirectionCursors) {
    // Stands in the order in which the links are met: the desk's three in their list order, then
    // the window's one. Two of the desk's ways lead to the window, by different cursors and from
    // different places.
    const std::vector<OfficeWay> expected = {
        {"Desk", 284, Rect(0, 120, 80, 360), "West"},
        {"Desk", 285, Rect(560, 120, 640, 360), "Window"},
        {"Desk", 286, Rect(240, 60, 400, 200), "Window"},
        {"Window", 287, Rect(120, 400, 520, 480), "Desk"},
    };
    std::vector<OfficeWay> ways;
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        std::map<std::string, ObjectRef<KVView>> views;
        // Views are keyed by name, so views of one name overwrite each other, as the eleven called
        // East do. Only the three names asserted below are used.
        for (const ObjectRef<KVView>& view : AllOf<KVView>(database)) views[Text(view->GetName(&database))] = view;
        // operator[] on a map would add an empty reference for a missing name, and the code below
        // follows the references straight away. The names are therefore asserted to be there
        // first.
        ASSERT_TRUE(views.contains("West") && views.contains("Desk") && views.contains("Window"));
        // West is the chair's own view, so its view point serves as the standard that the desk and
        // the window are held against.
        const ObjectRef<KVViewPoint> chair = FindViewPointOfView(&database, views["West"].Get());
        ASSERT_FALSE(chair.IsNull());
        const std::vector<std::pair<uint32_t, std::string>> directions = {
            {284, "Left"}, {285, "Right"}, {286, "Forward"}, {287, "Back"}};
        for (const auto& [id, name] : directions) {
            ObjectRef<KVCursor> cursor = FindContent<KVCursor>(id, &database);
            ASSERT_FALSE(cursor.IsNull()) << id;
            EXPECT_EQ(Text(cursor->GetName(&database)), name) << id;
        }
        for (const char* from : {"Desk", "Window"}) {
            KVView& view = *views[from].Get();
            EXPECT_EQ(FindViewPointOfView(&database, &view).Get(), chair.Get()) << from;
            ObjectRef<KVNav_List> navs = view.GetNavList(&database);
            ASSERT_FALSE(navs.IsNull()) << from;
            for (const ObjectRef<KVNav>& link : Elements<KVNav>(navs->Items())) {
                ObjectRef<KVHotSpot> hotSpot = link->GetHotSpot(&database);
                ObjectRef<KVView> to = link->GetDestView(&database);
                ASSERT_FALSE(hotSpot.IsNull() || to.IsNull()) << from;
                ways.push_back({from, hotSpot->Bounds().CursorId(), Rect(hotSpot->Bounds().Bounds()),
                                Text(to->GetName(&database))});
            }
        }
    });
    EXPECT_EQ(ways, expected);
}

// The beep the arrow keys give is at the id start-up registers it by, and
// names a short sound written beside the title.
TEST_F(TestTitleFilesTest, TheNavigationBeepIsAShortSoundAtItsFixedId) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVAssetRef> beep = FindContent<KVAssetRef>(62422, &database);
        ASSERT_FALSE(beep.IsNull());
        EXPECT_EQ(Text(beep->FindVersion(0)), kNavBeepName);
        EXPECT_EQ(beep->GetFormat(), AssetFormat::kQuickTimeAudio);
    });
    std::string error;
    std::unique_ptr<kestro::host::MovieSource> sound =
        kestro::host::OpenMovieSource(fFolder / "out" / kNavBeepName, &error);
    ASSERT_NE(sound, nullptr) << error;
    // Formed before the checks because both limits use it. The sound has to have some length and
    // stay under one second.
    const int64_t milliseconds = sound->Duration() * 1000 / sound->TimeScale();
    EXPECT_GT(milliseconds, 0);
    EXPECT_LT(milliseconds, 1000);
}

// The hint icon is at the id start-up registers it by, with the icons'
// pictures and cursors; the hints are a statement, then the way to the
// lighthouse, evaluated for their own trigger.
TEST_F(TestTitleFilesTest, TheHintIconAndTheHintsAreThere) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVEvidenceIcon> icon = FindContent<KVEvidenceIcon>(56185, &database);
        ASSERT_FALSE(icon.IsNull());
        EXPECT_EQ(Text(icon->GetName(&database)), "Hint");
        EXPECT_FALSE(icon->GetFirstListAsset(&database).IsNull());
        EXPECT_FALSE(icon->GetSecondListAsset(&database).IsNull());
        EXPECT_FALSE(icon->GetThirdListAsset(&database).IsNull());
        EXPECT_FALSE(icon->FindFirstCursor(&database).IsNull());
        EXPECT_FALSE(icon->FindSecondCursor(&database).IsNull());

        // The hints are not looked up by an id. Instead, the kinds of each trigger's two actions
        // are gathered, and the right pair is sought among them.
        std::vector<std::vector<uint8_t>> hintLists;
        for (const ObjectRef<KVTrigger>& trigger : AllOf<KVTrigger>(database)) {
            ObjectRef<KVActionList> list = trigger->GetActionList(&database);
            if (list.IsNull()) continue;
            std::vector<uint8_t> kinds;
            for (const ObjectRef<KVAction>& action : Elements<KVAction>(list->Items())) {
                // A missing action is noted as 0xFF, which is neither of the two kinds sought. It
                // keeps its place, so a list with a gap is not mistaken for a shorter one.
                kinds.push_back(action.IsNull() ? 0xFF : action->GetActionKind());
            }
            if (kinds.size() == 2) hintLists.push_back(kinds);
        }
        // Contains and not ElementsAre, because other triggers hold two actions as well: the
        // bollard's click, for example, shows a layout and then sets the view.
        EXPECT_THAT(hintLists, ::testing::Contains(std::vector<uint8_t>{KVAction::kStatement, KVAction::kSetView}));
    });
}

// The tide topic's trigger holds a "FixJumpCut" callout with two numbers.
TEST_F(TestTitleFilesTest, TheTideTopicFixesItsJumpCut) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        std::vector<std::vector<int32_t>> fixes;
        for (const ObjectRef<KVConversation>& topic : AllOf<KVConversation>(database)) {
            if (Text(topic->GetName()) != "Ask about the tide") continue;
            EXPECT_FALSE(topic->GetFirstListAsset(&database).IsNull());
            EXPECT_FALSE(topic->GetSecondListAsset(&database).IsNull());
            EXPECT_FALSE(topic->GetFourthListAsset(&database).IsNull());
            ObjectRef<KVTriggerList> triggers = topic->GetTriggerList(&database);
            ASSERT_FALSE(triggers.IsNull());
            for (const ObjectRef<KVTrigger>& trigger : Elements<KVTrigger>(triggers->Items())) {
                ObjectRef<KVActionList> actions = trigger->GetActionList(&database);
                ASSERT_FALSE(actions.IsNull());
                for (const ObjectRef<KVAction>& action : Elements<KVAction>(actions->Items())) {
                    if (action->GetActionKind() != KVAction::kCallout) continue;
                    if (Text(action->GetFunctionName()) != "FixJumpCut") continue;
                    std::vector<int32_t> fix;
                    // The arguments are laid out flat as kind and datum in turn, so two arguments
                    // give four numbers. The kind is kept because a datum of 1 alone would not say
                    // whether a number or a variable is meant.
                    for (uint32_t index = 0; index < action->GetArgumentCount(); ++index) {
                        fix.push_back(action->GetArgument(index).GetKind());
                        fix.push_back(action->GetArgument(index).GetData());
                    }
                    fixes.push_back(fix);
                }
            }
        }
        // The outer list must have exactly one entry, so a second "FixJumpCut" callout on the
        // topic would fail as well as a missing one.
        EXPECT_THAT(fixes, ::testing::ElementsAre(std::vector<int32_t>{Operand::kInteger, 1, Operand::kInteger, 1}));
    });
}

// The callout list at id 230 names its callouts with their arguments (kind
// and datum, a variable by its id), and the lists its DoActionList actions
// run hold one callout each.
TEST_F(TestTitleFilesTest, TheCalloutListNamesItsCalloutsWithTheirArguments) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        using Call = std::pair<std::string, std::vector<int32_t>>;
        const auto calls = [&](int32_t listId) {
            std::vector<Call> found;
            ObjectRef<KVActionList> list = FindContent<KVActionList>(listId, &database);
            // An EXPECT with an early return, because the lambda gives back a vector and an ASSERT
            // can stand only where nothing is returned. A missing list comes out empty, and the
            // comparison fails too.
            EXPECT_FALSE(list.IsNull()) << listId;
            if (list.IsNull()) return found;
            for (const ObjectRef<KVAction>& action : Elements<KVAction>(list->Items())) {
                EXPECT_EQ(action->GetActionKind(), KVAction::kCallout);
                std::vector<int32_t> arguments;
                for (uint32_t index = 0; index < action->GetArgumentCount(); ++index) {
                    arguments.push_back(action->GetArgument(index).GetKind());
                    arguments.push_back(action->GetArgument(index).GetData());
                }
                found.emplace_back(Text(action->GetFunctionName()), arguments);
            }
            return found;
        };
        constexpr int32_t kVariable = Operand::kVariable;
        constexpr int32_t kInteger = Operand::kInteger;
        // The two DoActionList calls name their trigger and list in opposite orders. The first
        // gives trigger 233 and then list 232, the second list 234 and then trigger 235. The lines
        // below load 232 and 234 as action lists and 233 and 235 as triggers, which bears this
        // out.
        EXPECT_THAT(calls(230),
                    ::testing::ElementsAre(Call{"RandGen", {kVariable, 240, kInteger, 0}},
                                           Call{"RandGenRange", {kVariable, 241, kInteger, 7, kInteger, 7}},
                                           Call{"DoActionList", {kInteger, 233, kInteger, 232}},
                                           Call{"DoActionList", {kInteger, 234, kInteger, 235}},
                                           Call{"RegCurrNode", {kVariable, 244}},
                                           Call{"RegNode2Vars", {kVariable, 245, kVariable, 246, kVariable, 247}},
                                           Call{"SetIsNode2Done", {}}));
        EXPECT_THAT(calls(232), ::testing::ElementsAre(Call{"RandGenRange", {kVariable, 242, kInteger, 3, kInteger, 3}}));
        EXPECT_THAT(calls(234), ::testing::ElementsAre(Call{"RandGenRange", {kVariable, 243, kInteger, 4, kInteger, 4}}));
        for (const int32_t trigger : {231, 233, 235}) EXPECT_FALSE(FindContent<KVTrigger>(trigger, &database).IsNull());
    });
}

// A picture of the binoculars or the gallery: its asset's id and file, the
// size and stripes the picture reader draws, and whether an enable record
// switches it off.
struct PanelPictureCase {
    // The stripes are a vector so that pictures with different numbers of them share the type. The
    // last member says whether the asset counts as switched on, which an asset without an enable
    // record does.
    int32_t id;
    const char* file;
    int32_t width;
    int32_t height;
    std::vector<kestro::host::Quad> stripes;
    bool enabled;
};

// The picture reader draws the file at the case's size, each stripe in its
// colour at its corners.
void ExpectStripedPicture(const std::vector<uint8_t>& bytes, const PanelPictureCase& c) {
    PictureConversion conversion;
    // An ASSERT here ends only this function, so the caller goes on to its next picture after one
    // that cannot be read.
    ASSERT_EQ(conversion.Read(bytes), std::nullopt) << c.file;
    const kestro::host::PixelBuffer& canvas = *conversion.Canvas();
    ASSERT_EQ(canvas.Width(), c.width) << c.file;
    ASSERT_EQ(canvas.Height(), c.height) << c.file;
    // The stripes share the width evenly. A picture 80 wide with four stripes gives 20 each, so
    // stripe 2 is sampled at columns 40 and 59. The division needs at least one stripe, and
    // columns left over by it at the right are not examined.
    const int32_t stripe = c.width / static_cast<int32_t>(c.stripes.size());
    for (size_t i = 0; i < c.stripes.size(); ++i) {
        const int32_t left = static_cast<int32_t>(i) * stripe;
        for (const int32_t x : {left, left + stripe - 1}) {
            for (const int32_t y : {0, c.height - 1}) {
                EXPECT_EQ(canvas.GetColor(x, y) & 0xFFFFFFu, c.stripes[i] & 0xFFFFFFu)
                    << c.file << " at " << x << "," << y;
            }
        }
    }
}

// The binoculars' picture and the gallery's twins are at the ids the panel
// and the special-view switch know them by, each naming its picture beside
// the title; the gallery shows the far twin first, the close-up starts
// switched off, and the special-view variable starts at 0.
TEST_F(TestTitleFilesTest, TheBinocularsAndTheGalleryTwinsAreAtTheirIds) {
    // The far twin is switched on and the close-up off, so the gallery shows one of its two
    // pictures at the start. The stripes are copied from the tables the pictures are drawn from.
    const std::vector<PanelPictureCase> cases = {
        {34753, kBinocularsPictureName, kBinocularsPictureWidth, kBinocularsPictureHeight,
         {kBinocularsStripes.begin(), kBinocularsStripes.end()}, true},
        {19684, kTwinViewPictures[0].fName, kViewPictureWidth, kViewPictureHeight,
         {kTwinViewPictures[0].fStripes.begin(), kTwinViewPictures[0].fStripes.end()}, true},
        {70712, kTwinViewPictures[1].fName, kViewPictureWidth, kViewPictureHeight,
         {kTwinViewPictures[1].fStripes.begin(), kTwinViewPictures[1].fStripes.end()}, false},
    };
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        // Maps an asset's id to what its enable record says. Records for other classes are passed
        // over, as the pictures are assets.
        std::map<int32_t, bool> enabled;
        for (const ObjectRef<KVEnabled>& record : AllOf<KVEnabled>(database)) {
            if (record->GetTargetClass() == KVAssetRef::kClassId) {
                enabled[record->GetTarget(&database)->fID] = record->IsEnabled();
            }
        }
        for (const PanelPictureCase& c : cases) {
            ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(c.id, &database);
            ASSERT_FALSE(asset.IsNull()) << c.id;
            EXPECT_EQ(Text(asset->FindVersion(0)), c.file);
            // An asset without a record counts as switched on. The || stops before operator[] in
            // that case, so no entry is made by asking. The close-up passes only if it has a
            // record and that record says off.
            EXPECT_EQ(!enabled.contains(c.id) || enabled[c.id], c.enabled) << c.id;
        }
        std::vector<int32_t> gallery;
        for (const ObjectRef<KVView>& view : AllOf<KVView>(database)) {
            if (Text(view->GetName(&database)) != "Gallery") continue;
            for (const ObjectRef<KVAssetRef>& asset : Elements<KVAssetRef>(view->GetAssetList(&database)->Items())) {
                gallery.push_back(asset->fID);
            }
        }
        // Order matters as much as content: the view lists the far twin before the close-up.
        EXPECT_THAT(gallery, ::testing::ElementsAre(19684, 70712));
        std::vector<int32_t> specialViews;
        for (const ObjectRef<KVVariable>& variable : AllOf<KVVariable>(database)) {
            if (Text(variable->GetName()) == "SpecialView") specialViews.push_back(variable->GetInteger());
        }
        EXPECT_THAT(specialViews, ::testing::ElementsAre(0));
    });
    for (const PanelPictureCase& c : cases) ExpectStripedPicture(Bytes(c.file), c);
}

// The conversation box's seven dialog graphics are at the ids start-up loads
// them by, each a picture beside the title; the box's background is wide
// enough for its close button and scroll bar, and the two backgrounds are of
// one size and read with their alpha: solid on their edge, see-through
// inside.
TEST_F(TestTitleFilesTest, TheDialogGraphicsAreAtTheIdsStartUpLoads) {
    std::vector<int32_t> ids;
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        for (const DialogPicture& picture : kDialogPictures) {
            ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(picture.fAssetId, &database);
            ASSERT_FALSE(asset.IsNull()) << picture.fAssetId;
            EXPECT_EQ(Text(asset->FindVersion(0)), picture.fName);
            EXPECT_EQ(asset->GetFormat(), AssetFormat::kPict) << picture.fName;
            ids.push_back(picture.fAssetId);
        }
    });
    // Fixes the order of kDialogPictures itself. The checks at the end of the test take entries 0,
    // 1 and 2 by place and would measure the wrong pictures if the table were rearranged.
    EXPECT_THAT(ids, ::testing::ElementsAre(34761, 34760, 34762, 34763, 34759, 34764, 85383));
    for (const DialogPicture& picture : kDialogPictures) {
        // Wraps the picture in the type the stripe check expects. The last value is not read by
        // ExpectStripedPicture and is there only to complete the structure.
        const PanelPictureCase c{picture.fAssetId, picture.fName, picture.fWidth, picture.fHeight,
                                 {picture.fStripes.begin(), picture.fStripes.end()}, true};
        ExpectStripedPicture(Bytes(picture.fName), c);
        // The stripe check leaves the alpha out, so the pictures that carry one are read a second
        // time for it. For the others the work ends here.
        if (!picture.fTranslucent) continue;
        PictureConversion conversion;
        ASSERT_EQ(conversion.Read(Bytes(picture.fName)), std::nullopt) << picture.fName;
        const kestro::host::PixelBuffer& canvas = *conversion.Canvas();
        const int32_t right = picture.fWidth - 1;
        const int32_t bottom = picture.fHeight - 1;
        // The points lie on the border: the first pixel, the last column of the left edge, the
        // bottom right corner and the bottom row. kDialogEdge - 1 is the innermost column that
        // still belongs to the edge.
        for (const Point& edge : {Point(0, 0), Point(kDialogEdge - 1, 60), Point(right, bottom), Point(90, bottom)}) {
            EXPECT_EQ(kestro::host::QuadExtra(canvas.GetColor(edge.x, edge.y)), kDialogEdgeAlpha)
                << picture.fName << " at " << edge.x << "," << edge.y;
        }
        // The counterpart from within: the first pixel past the edge, the middle, and the last one
        // before the edge begins again. With a width of 100 and an edge of 4, right is 99, columns
        // 96 to 99 are edge, and 95 is the last one inside.
        for (const Point& inside : {Point(kDialogEdge, kDialogEdge), Point(right / 2, bottom / 2),
                                    Point(right - kDialogEdge, bottom - kDialogEdge)}) {
            EXPECT_EQ(kestro::host::QuadExtra(canvas.GetColor(inside.x, inside.y)), kDialogInsideAlpha)
                << picture.fName << " at " << inside.x << "," << inside.y;
        }
    }
    const DialogPicture& background = kDialogPictures[0];
    const DialogPicture& track = kDialogPictures[2];
    // The picture is the limit for what is placed on it. The close button must end within its
    // width, the scroll track must fit beside the text's starting point, and its height must reach
    // the bottom of the box.
    EXPECT_GE(background.fWidth, kBoxCloseArea.right);
    EXPECT_GE(background.fWidth, kBoxTextPoint.x + track.fWidth);
    EXPECT_GE(background.fHeight, kBoxArea.bottom);
    // The second background can stand in for the first without moving anything, because both sizes
    // agree.
    EXPECT_EQ(kDialogPictures[1].fWidth, background.fWidth);
    EXPECT_EQ(kDialogPictures[1].fHeight, background.fHeight);
}

// The harbour master offers the tide topic, whose line is a text and whose
// clips name sounds written beside the title, each as long as its clip's
// range at least.
TEST_F(TestTitleFilesTest, TheHarbourMasterOffersTheTideTopicWithItsLineAndClips) {
    std::vector<std::string> offered;
    std::vector<std::pair<std::string, uint32_t>> clips;
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        // Goes through the character views in general rather than picking out one. Those without a
        // conversation list are passed over, and the topics of the others are gathered together.
        for (const ObjectRef<KVCharView>& charView : AllOf<KVCharView>(database)) {
            ObjectRef<KVConversationList> list = charView->FindConversationList(&database);
            if (list.IsNull()) continue;
            for (const ObjectRef<KVConversation>& topic : Elements<KVConversation>(list->Items())) {
                offered.push_back(Text(topic->GetName()));
                if (Text(topic->GetName()) != "Ask about the tide") continue;
                ObjectRef<KVAssetRef> line = topic->GetThirdListAsset(&database);
                ASSERT_FALSE(line.IsNull());
                EXPECT_EQ(line->GetFormat(), AssetFormat::kText);
                SafeString text;
                AssetColor colour;
                AssetRect rect;
                line->GetTextContent(text, colour, rect);
                EXPECT_EQ(Text(text), "Ask about the tide");
                // The topic's third asset is the line shown as text and is handled above. The
                // first, second and fourth are the clips, so the loop leaves the third out.
                for (const ObjectRef<KVAssetRef>& clip :
                     {topic->GetFirstListAsset(&database), topic->GetSecondListAsset(&database),
                      topic->GetFourthListAsset(&database)}) {
                    ASSERT_FALSE(clip.IsNull());
                    uint32_t start = 0;
                    uint32_t end = 0;
                    // GetFileName writes the range while the arguments are being worked out.
                    // emplace_back takes end by reference and reads it only inside the call, when
                    // that is done, so the value stored is the one just written and not the 0
                    // above.
                    clips.emplace_back(Text(clip->GetFileName(&start, &end)), end);
                    EXPECT_LT(start, end) << clips.back().first;
                }
            }
        }
    });
    EXPECT_THAT(offered, ::testing::Contains("Ask about the tide"));
    // Three clips mean that the topic was met once. A second character view offering the same
    // topic would bring the number to six.
    ASSERT_EQ(clips.size(), 3u);
    for (const auto& [file, end] : clips) {
        std::string error;
        std::unique_ptr<kestro::host::MovieSource> sound = kestro::host::OpenMovieSource(fFolder / "out" / file, &error);
        ASSERT_NE(sound, nullptr) << file << ": " << error;
        // The end of the range is in milliseconds from the start of the sound, so the sound must
        // run at least that far for the clip to be played whole.
        EXPECT_GE(sound->Duration() * 1000 / sound->TimeScale(), static_cast<int64_t>(end)) << file;
    }
}

// The book's layout holds its page items and buttons at the book viewer's
// ids, the pages item lists three text pages, and the flow actions show the
// book, open and turn it, draw with bounds the wrong way round and fade the
// items back in.
TEST_F(TestTitleFilesTest, TheBookAndTheFlowActionsAreAtTheirIds) {
    WithTestTitle(fFolder / "out", [&](GameDatabase& database) {
        ObjectRef<KVIFaceLayout> book = FindContent<KVIFaceLayout>(60518, &database);
        ASSERT_FALSE(book.IsNull());
        EXPECT_THAT(Ids(book->Items()), ::testing::ElementsAre(80868, 80869, 80870, 80871));
        // The pages item is not one of the four the layout lists, so it is fetched by its own id.
        ObjectRef<KVInterfaceItem> pages = FindContent<KVInterfaceItem>(80907, &database);
        ASSERT_FALSE(pages.IsNull());
        // The item holds the id of its list and not the list itself. The cast only fits the id to
        // the signed type the lookup takes.
        ObjectRef<KVAssetRefList> list =
            FindContent<KVAssetRefList>(static_cast<int32_t>(pages->GetAssetListId()), &database);
        ASSERT_FALSE(list.IsNull());
        std::vector<std::string> texts;
        for (const ObjectRef<KVAssetRef>& page : Elements<KVAssetRef>(list->Items())) {
            EXPECT_EQ(page->GetFormat(), AssetFormat::kText);
            SafeString text;
            AssetColor colour;
            AssetRect rect;
            page->GetTextContent(text, colour, rect);
            texts.push_back(Text(text));
        }
        EXPECT_THAT(texts, ::testing::ElementsAre("The first page.", "The second page.", "The third page."));

        ObjectRef<KVActionList> flow = FindContent<KVActionList>(212, &database);
        ASSERT_FALSE(flow.IsNull());
        std::vector<std::string> steps;
        for (const ObjectRef<KVAction>& action : Elements<KVAction>(flow->Items())) {
            // A callout is written as its function's name and other actions as "kind" with the
            // number. The data of the arguments follow, without their kinds, so in "RandGen 214
            // -1" the first looks like any other number although it stands for an id.
            std::string step = action->GetActionKind() == KVAction::kCallout ? Text(action->GetFunctionName())
                                                                               : "kind " + std::to_string(action->GetActionKind());
            for (uint32_t index = 0; index < action->GetArgumentCount(); ++index) {
                step += " " + std::to_string(action->GetArgument(index).GetData());
            }
            steps.push_back(step);
        }
        // "RandGenRange 215 9 1" gives the upper bound before the lower one on purpose of the
        // test, which needs the pair stored as the description has it and not put in order on the
        // way.
        EXPECT_THAT(steps, ::testing::ElementsAre("kind 5", "BibleInit", "BibleFlip 0", "RandGen 214 -1",
                                                  "RandGenRange 215 9 1", "FadeBack 216"));
        // Just the presence of the trigger with the id next to the flow list's is checked; its
        // event and actions are not looked at here.
        EXPECT_FALSE(FindContent<KVTrigger>(213, &database).IsNull());
    });
}

}  // namespace
