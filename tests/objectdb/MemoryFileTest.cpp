/*
 * Checks the in-memory files and file system: planned faults, growth and cutting, opening modes
 * and path matching. The bytes, the operation counts and the planned faults sit in a
 * MemoryFileData held by shared pointer, so a test can plan a fault or inspect the bytes while one
 * or more MemoryFile objects work on the same data. MemoryFileSystem keeps such data by path and
 * hands out files on it. A failed call answers false, or null for Open, and the reason is read
 * separately from LastError or the error argument.
 */
#include "objectdb/file/MemoryFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace KESTRO_UNITY_ID {

using kestro::host::FileError;
using kestro::host::FileMode;
using Operation = MemoryFileData::Operation;

// Returns count bytes even when the read fails, so callers that care must pass complete. Bytes the
// read did not reach keep the filler 0xEE, which none of the tests store.
std::vector<uint8_t> Read(MemoryFile& file, uint64_t at, size_t count, bool* complete = nullptr) {
    std::vector<uint8_t> bytes(count, 0xEE);
    const bool done = file.ReadAt(at, bytes.data(), count);
    if (complete != nullptr) *complete = done;
    return bytes;
}

TEST(MemoryFileTest, APlannedFaultStrikesTheNthOperationFromNowOnly) {
    auto data = std::make_shared<MemoryFileData>();
    MemoryFile file(data);
    const uint8_t byte = 1;
    ASSERT_TRUE(file.WriteAt(0, &byte, 1));
    // Counting starts here, so the write already made is left out: the write at 1 is the first,
    // the one at 2 is the second and fails, and the one at 3 goes through because the fault is
    // spent.
    data->FailWrite(2, FileError::IoError);
    EXPECT_TRUE(file.WriteAt(1, &byte, 1));
    EXPECT_FALSE(file.WriteAt(2, &byte, 1));
    EXPECT_EQ(file.LastError(), FileError::IoError);
    EXPECT_TRUE(file.WriteAt(3, &byte, 1));
    // The write that failed is counted as well: one before the plan and three after it.
    EXPECT_EQ(data->Count(Operation::Write), 4u);
    // The failed write moved nothing; the 0 at offset 2 is the gap filled in when the write at 3
    // grew the file.
    EXPECT_EQ(data->fBytes, (std::vector<uint8_t>{1, 1, 0, 1}));
}

TEST(MemoryFileTest, AFaultForLaterOperationsStrikesEveryOne) {
    auto data = std::make_shared<MemoryFileData>(std::vector<uint8_t>{1, 2, 3});
    MemoryFile file(data);
    // The last argument makes the fault lasting: the first read passes, and the second and later
    // ones fail until ClearFaults.
    data->FailRead(2, FileError::IoError, true);
    bool complete = false;
    EXPECT_EQ(Read(file, 0, 3, &complete), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(complete);
    for (int i = 0; i < 3; ++i) {
        Read(file, 0, 1, &complete);
        EXPECT_FALSE(complete);
    }
    data->ClearFaults();
    Read(file, 0, 1, &complete);
    EXPECT_TRUE(complete);
}

TEST(MemoryFileTest, AShortWriteMovesOnlyItsBytesAndReportsAFullDisk) {
    auto data = std::make_shared<MemoryFileData>();
    MemoryFile file(data);
    // The next write moves 2 of its 4 bytes and then fails, so a failed write may still have
    // changed the file.
    data->ShortWrite(1, 2);
    const uint8_t bytes[4] = {9, 8, 7, 6};
    EXPECT_FALSE(file.WriteAt(0, bytes, 4));
    EXPECT_EQ(file.LastError(), FileError::NoSpace);
    EXPECT_EQ(data->fBytes, (std::vector<uint8_t>{9, 8}));
}

TEST(MemoryFileTest, AReadPastTheEndMovesWhatIsThereAndFails) {
    MemoryFile file(std::make_shared<MemoryFileData>(std::vector<uint8_t>{1, 2}));
    bool complete = true;
    const std::vector<uint8_t> read = Read(file, 1, 3, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(read[0], 2);
    // Reaching the end is no error: one of the three bytes exists, ReadAt answers false and
    // LastError stays None. That pair is how a caller tells the end of the file from a fault.
    EXPECT_EQ(file.LastError(), FileError::None);
}

TEST(MemoryFileTest, WritesGrowTheFileWithZerosAndSetLengthCutsIt) {
    auto data = std::make_shared<MemoryFileData>();
    MemoryFile file(data);
    const uint8_t byte = 5;
    ASSERT_TRUE(file.WriteAt(3, &byte, 1));
    EXPECT_EQ(data->fBytes, (std::vector<uint8_t>{0, 0, 0, 5}));
    ASSERT_TRUE(file.SetLength(2));
    EXPECT_EQ(file.Length(), 2u);
    data->FailSetLength(1);
    EXPECT_FALSE(file.SetLength(10));
    // A refused SetLength leaves the old length in place.
    EXPECT_EQ(file.Length(), 2u);
    // A capacity of 8 leaves room for offsets 0 to 7, so one byte at 8 would need a ninth and is
    // refused as a full disk.
    data->fCapacity = 8;
    EXPECT_FALSE(file.WriteAt(8, &byte, 1));
    EXPECT_EQ(file.LastError(), FileError::NoSpace);
}

TEST(MemoryFileTest, AFileOpenedForReadingRefusesChanges) {
    auto data = std::make_shared<MemoryFileData>(std::vector<uint8_t>{1});
    MemoryFile file(data, false);
    const uint8_t byte = 2;
    EXPECT_FALSE(file.WriteAt(0, &byte, 1));
    EXPECT_EQ(file.LastError(), FileError::AccessDenied);
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_EQ(data->fBytes, (std::vector<uint8_t>{1}));
}

// One way of opening a file. readOnly is applied only when the file exists, and lengthAfter is
// compared only when the open succeeds, so the 0 in the failing cases means nothing.
struct OpenCase {
    const char* name;
    bool exists;
    bool readOnly;
    FileMode mode;
    FileError error;
    size_t lengthAfter;
};

// GoogleTest calls this to show the parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class MemoryFileSystemOpenTest : public testing::TestWithParam<OpenCase> {};

TEST_P(MemoryFileSystemOpenTest, OpensAsTheModeSays) {
    const OpenCase& c = GetParam();
    MemoryFileSystem files;
    if (c.exists) {
        files.Add("C:\\Games\\Kestro.hdb", {1, 2, 3});
        // The same file as the one just added, though case and slashes differ; the Open below uses
        // a third spelling.
        files.SetReadOnly("c:/games/KESTRO.HDB", c.readOnly);
    }
    // Starts as an error so that a successful Open has to write None itself to pass.
    FileError error = FileError::IoError;
    std::unique_ptr<kestro::host::File> file = files.Open("c:/GAMES/kestro.HDB", c.mode, &error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(file != nullptr, c.error == FileError::None);
    if (file != nullptr) {
        EXPECT_EQ(file->Length(), c.lengthAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MemoryFileSystemOpenTest,
    testing::Values(OpenCase{"ReadExisting", true, false, FileMode::Read, FileError::None, 3},
                    OpenCase{"ReadMissing", false, false, FileMode::Read, FileError::NotFound, 0},
                    OpenCase{"ReadWriteMissing", false, false, FileMode::ReadWrite, FileError::NotFound, 0},
                    OpenCase{"ReadWriteReadOnly", true, true, FileMode::ReadWrite, FileError::AccessDenied, 0},
                    OpenCase{"ReadReadOnly", true, true, FileMode::Read, FileError::None, 3},
                    OpenCase{"CreateNewExisting", true, false, FileMode::CreateNew, FileError::Exists, 0},
                    OpenCase{"CreateNewMissing", false, false, FileMode::CreateNew, FileError::None, 0},
                    OpenCase{"CreateAlwaysEmpties", true, false, FileMode::CreateAlways, FileError::None, 0},
                    OpenCase{"OpenAlwaysKeeps", true, false, FileMode::OpenAlways, FileError::None, 3},
                    OpenCase{"OpenAlwaysCreates", false, false, FileMode::OpenAlways, FileError::None, 0}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST(MemoryFileSystemTest, FilesCanBeListedRenamedAndDeleted) {
    MemoryFileSystem files;
    files.Add("C:\\SAVES\\one.gam", {1});
    files.Add("C:\\SAVES\\two.gam", {1, 2});
    files.Add("C:\\SAVES\\note.txt");
    files.Add("C:\\Kestro.hdb");
    std::vector<std::string> names;
    // The pattern matches whatever the case, and the names come back in upper case. The text file
    // and the file in the root directory must stay out of the list.
    for (const auto& entry : files.List("C:\\SAVES", "*.GAM")) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ONE.GAM", "TWO.GAM"}));
    // Renaming onto an existing file is refused and leaves the source in place, as the next rename
    // shows.
    EXPECT_EQ(files.Rename("C:\\SAVES\\one.gam", "C:\\SAVES\\two.gam"), FileError::Exists);
    EXPECT_EQ(files.Rename("C:\\SAVES\\one.gam", "C:\\SAVES\\three.gam"), FileError::None);
    EXPECT_TRUE(files.Exists("c:\\saves\\THREE.GAM"));
    EXPECT_EQ(files.Delete("C:\\SAVES\\three.gam"), FileError::None);
    EXPECT_EQ(files.Delete("C:\\SAVES\\three.gam"), FileError::NotFound);
    // A bare name finds the file in the root of C:.
    EXPECT_TRUE(files.Exists("Kestro.hdb"));
    files.FailNextOpen(FileError::AccessDenied);
    FileError error = FileError::None;
    EXPECT_EQ(files.Open("C:\\Kestro.hdb", FileMode::Read, &error), nullptr);
    EXPECT_EQ(error, FileError::AccessDenied);
    // The planned failure was used up by the Open before, so this one succeeds.
    EXPECT_NE(files.Open("C:\\Kestro.hdb", FileMode::Read, &error), nullptr);
}

TEST(MemoryFileSystemTest, OpeningsShareTheBytesAndTheFaults) {
    MemoryFileSystem files;
    std::shared_ptr<MemoryFileData> data = files.Add("C:\\T.DB");
    auto writer = files.Open("C:\\T.DB", FileMode::ReadWrite);
    auto reader = files.Open("C:\\T.DB", FileMode::Read);
    const uint8_t byte = 7;
    ASSERT_TRUE(writer->WriteAt(0, &byte, 1));
    uint8_t read = 0;
    EXPECT_TRUE(reader->ReadAt(0, &read, 1));
    EXPECT_EQ(read, 7);
    // Planned on the shared data after the reader was opened, the fault still strikes the reader's
    // next read.
    data->FailRead(1);
    EXPECT_FALSE(reader->ReadAt(0, &read, 1));
}

}  // namespace
