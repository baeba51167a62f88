// The write sessions of the write fuzz program: a whole file stays whole
// through one, and the damaged files that the fuzz program found end theirs
// with a failure code or go through, without a sanitizer finding.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "tests/TempFolder.h"
#include "tools/kestro-db-src/SampleDatabase.h"
#include "tools/kestro-db-src/WriteExercise.h"

namespace KESTRO_UNITY_ID {

std::vector<uint8_t> ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WriteExerciseTest : public ::testing::Test {
protected:
    void SetUp() override {
        fApplication = std::make_unique<NeoApp>();
        RegisterSampleClasses();
    }
    void TearDown() override {
        SetDatabaseFileSystem(fPrevious);
        fApplication.reset();
    }

    // The sample database's bytes.
    std::vector<uint8_t> Sample() {
        const TempFolder temp("write-exercise");
        const std::filesystem::path path = temp / "sample.hdb";
        std::string message;
        EXPECT_EQ(WriteSampleDatabase(path.string(), message), 0) << message;
        SetDatabaseFileSystem(&fFiles);
        return ReadHostFile(path);
    }

    std::unique_ptr<NeoApp> fApplication;
    MemoryFileSystem fFiles;
    kestro::host::FileSystem* fPrevious = SetDatabaseFileSystem(&fFiles);
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

// The sample's last bytes choose the steps: they add, change and remove
// objects and commit, and the file is left whole.
TEST_F(WriteExerciseTest, WholeFileStaysWholeThroughASession) {
    const std::vector<uint8_t> sample = Sample();
    const WriteExerciseResult result = ExerciseDatabaseWrites(fFiles, sample);
    EXPECT_TRUE(result.fHeldBefore);
    EXPECT_TRUE(result.fOpened);
    EXPECT_EQ(result.fFailure, 0) << CNeoFailure::LastMessage();
    EXPECT_GE(result.fCommits, 2);
    EXPECT_TRUE(result.fViolationsAfter.empty()) << Lines(result.fViolationsAfter);
    EXPECT_NE(fFiles.Find("C:\\WRITE.HDB")->fBytes, sample);
}

// Files the write fuzz program found, each with the failure that must end
// its session (0: it goes through).
struct FoundFile {
    const char* name;
    int32_t failure;
};

class FoundFileTest : public WriteExerciseTest, public ::testing::WithParamInterface<FoundFile> {};

TEST_P(FoundFileTest, SessionEndsCleanly) {
    const std::vector<uint8_t> bytes =
        ReadHostFile(std::filesystem::path(KESTRO_SOURCE_DIR) / "tests/objectdb/fixtures" / GetParam().name);
    ASSERT_FALSE(bytes.empty());
    const WriteExerciseResult result = ExerciseDatabaseWrites(fFiles, bytes);
    EXPECT_EQ(result.fFailure, GetParam().failure) << CNeoFailure::LastMessage();
    if (result.fHeldBefore && result.fFailure == 0) {
        EXPECT_TRUE(result.fViolationsAfter.empty()) << Lines(result.fViolationsAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FoundFileTest,
    ::testing::Values(
        // An ID index whose stored root lacks its root bit: a full leaf split
        // and hung the new sibling under the class-index node that holds the
        // tree, where it was lost.
        FoundFile{"write-root-bit-cleared.hdb", CNeoFailure::kBadData},
        // A note of a damaged file is removed: taking it out of the file
        // fails after its index entry has let go of it, which leaked it.
        FoundFile{"write-remove-unreadable-block.hdb", CNeoFailure::kBadData},
        // An ID index leaf of a damaged file splits and its parent fails to
        // take the new sibling in, which leaked it.
        FoundFile{"write-split-parent-fails.hdb", CNeoFailure::kBadData},
        // A whole file, which alone goes through (see the test below).
        FoundFile{"write-id-list-order.hdb", 0}),
    [](const ::testing::TestParamInfo<FoundFile>& info) {
        std::string name = info.param.name;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// A file in the older layout 0x400 (a header that fails to open) made the
// application write that layout; the whole file of the next session was then
// converted down, and its persistent list, which only the newer layout marks
// as kept in the order given, was checked as out of key order.
TEST_F(WriteExerciseTest, AWholeFileStaysWholeAfterASessionOnAnOlderLayout) {
    const std::filesystem::path fixtures = std::filesystem::path(KESTRO_SOURCE_DIR) / "tests/objectdb/fixtures";
    const WriteExerciseResult older =
        ExerciseDatabaseWrites(fFiles, ReadHostFile(fixtures / "write-older-layout-header.hdb"));
    EXPECT_NE(older.fFailure, 0);
    const WriteExerciseResult result = ExerciseDatabaseWrites(fFiles, ReadHostFile(fixtures / "write-id-list-order.hdb"));
    EXPECT_TRUE(result.fHeldBefore);
    EXPECT_EQ(result.fFailure, 0) << CNeoFailure::LastMessage();
    EXPECT_TRUE(result.fViolationsAfter.empty()) << Lines(result.fViolationsAfter);
}

}  // namespace
