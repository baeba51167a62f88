// One writer or any number of readers per database file: the locks of the
// host files and of the memory files that stand in for them agree, a second
// writer or a reader is refused while a writer holds the file, and a writer in
// another process stopped in the middle of a commit loses nothing to them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/MountedFileSystem.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/file/Pager.h"
#include "tests/objectdb/StoppedWriter.h"

namespace KESTRO_UNITY_ID {

using kestro::host::File;
using kestro::host::FileError;
using kestro::host::FileLock;
using kestro::host::FileMode;

constexpr const char* kPath = "C:\\Game.db";

// A folder of its own under the test's temporary folder, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = testing::TempDir() + "kestro-lock-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(fRoot, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Root() const { return fRoot; }
    std::string Read(const std::string& name) const {
        std::ifstream in(fRoot / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(fRoot / name); }

private:
    std::filesystem::path fRoot;
};

// --- The locks of one file, host and memory alike -----------------------

// Two openings of one file: the first takes its lock, then the second asks.
struct LockCase {
    const char* name;
    FileMode firstMode;
    FileLock first;
    FileMode secondMode;
    FileLock second;
    FileError answer;
};

const LockCase kLockCases[] = {
    {"ReadersShare", FileMode::Read, FileLock::Shared, FileMode::Read, FileLock::Shared, FileError::None},
    {"AReaderKeepsAWriterOut", FileMode::Read, FileLock::Shared, FileMode::ReadWrite, FileLock::Exclusive,
     FileError::InUse},
    {"AWriterKeepsAReaderOut", FileMode::ReadWrite, FileLock::Exclusive, FileMode::Read, FileLock::Shared,
     FileError::InUse},
    {"AWriterKeepsAWriterOut", FileMode::ReadWrite, FileLock::Exclusive, FileMode::ReadWrite,
     FileLock::Exclusive, FileError::InUse},
    {"AnOpeningWithoutALockKeepsNobodyOut", FileMode::ReadWrite, FileLock::None, FileMode::ReadWrite,
     FileLock::Exclusive, FileError::None},
    {"AReadOnlyOpeningTakesNoExclusiveLock", FileMode::Read, FileLock::None, FileMode::Read, FileLock::Exclusive,
     FileError::AccessDenied},
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

// C:\Game.db on the host's files or on the memory files of the tests.
class EitherFileSystem {
protected:
    void Prepare(bool onDisk) {
        fOnDisk = onDisk;
        if (fOnDisk) {
            std::ofstream(fFolder.Root() / "Game.db", std::ios::binary) << "database";
            ASSERT_TRUE(fDisk.Mount({'C', kestro::host::DriveType::Fixed, "DATA", fFolder.Root()}));
        } else {
            fMemory.Add(kPath, {'d', 'b'});
        }
    }
    kestro::host::FileSystem& Files() { return fOnDisk ? static_cast<kestro::host::FileSystem&>(fDisk) : fMemory; }
    std::unique_ptr<File> OpenFile(FileMode mode) {
        FileError error = FileError::None;
        std::unique_ptr<File> file = Files().Open(kPath, mode, &error);
        EXPECT_NE(file, nullptr) << kestro::host::FileErrorText(error);
        return file;
    }

    bool fOnDisk = false;
    TemporaryFolder fFolder;
    kestro::host::MountedFileSystem fDisk;
    MemoryFileSystem fMemory;
};

class FileLockTest : public testing::TestWithParam<std::tuple<bool, LockCase>>, protected EitherFileSystem {
protected:
    void SetUp() override { Prepare(std::get<0>(GetParam())); }
};

TEST_P(FileLockTest, ASecondOpeningGetsItsLockOrInUseAndTheFirstKeepsItsOwn) {
    const LockCase& c = std::get<1>(GetParam());
    std::unique_ptr<File> first = OpenFile(c.firstMode);
    std::unique_ptr<File> second = OpenFile(c.secondMode);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->Lock(c.first), FileError::None);
    EXPECT_EQ(second->Lock(c.second), c.answer);
    if (c.answer == FileError::InUse) {
        // The refused one holds nothing: once the first lets go, it gets its lock.
        EXPECT_EQ(first->Lock(c.first), FileError::None);
        first.reset();
        EXPECT_EQ(second->Lock(c.second), FileError::None);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileLockTest, testing::Combine(testing::Bool(), testing::ValuesIn(kLockCases)),
                         [](const testing::TestParamInfo<std::tuple<bool, LockCase>>& info) {
                             return std::string(std::get<0>(info.param) ? "Disk" : "Memory") + "_" +
                                    std::get<1>(info.param).name;
                         });

class LockChangeTest : public testing::TestWithParam<bool>, protected EitherFileSystem {
protected:
    void SetUp() override { Prepare(GetParam()); }
};

TEST_P(LockChangeTest, AReaderAloneBecomesTheWriterInOneStepAndBackAgain) {
    std::unique_ptr<File> file = OpenFile(FileMode::ReadWrite);
    std::unique_ptr<File> other = OpenFile(FileMode::Read);
    ASSERT_TRUE(file && other);
    ASSERT_EQ(file->Lock(FileLock::Shared), FileError::None);
    ASSERT_EQ(file->Lock(FileLock::Exclusive), FileError::None);
    EXPECT_EQ(other->Lock(FileLock::Shared), FileError::InUse);
    ASSERT_EQ(file->Lock(FileLock::Shared), FileError::None);
    EXPECT_EQ(other->Lock(FileLock::Shared), FileError::None);
    // With another reader there, the change to exclusive is refused and the
    // shared lock stays: a writer still can't come in.
    EXPECT_EQ(file->Lock(FileLock::Exclusive), FileError::InUse);
    other.reset();
    std::unique_ptr<File> writer = OpenFile(FileMode::ReadWrite);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Lock(FileLock::Exclusive), FileError::InUse);
    // Closing lets go.
    file.reset();
    EXPECT_EQ(writer->Lock(FileLock::Exclusive), FileError::None);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LockChangeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Disk" : "Memory"; });

// --- Two processes --------------------------------------------------------

TEST(TwoProcessTest, AWriterStoppedMidCommitKeepsOthersOutAndLosesNothing) {
    TemporaryFolder folder;
    const std::string original(3 * Pager::kPageSize, 'a');
    std::ofstream(folder.Root() / "Game.db", std::ios::binary) << original;
    StoppedWriter writer(folder.Root(), kPath);
    ASSERT_TRUE(writer.Stopped());
    const std::string midCommit = folder.Read("Game.db");
    const std::string journal = folder.Read("Game.db-journal");
    ASSERT_NE(midCommit, original);
    ASSERT_FALSE(journal.empty());

    kestro::host::MountedFileSystem files;
    ASSERT_TRUE(files.Mount({'C', kestro::host::DriveType::Fixed, "DATA", folder.Root()}));
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a second writer" : "a reader");
        Pager pager;
        EXPECT_EQ(pager.Open(files, kPath, writable), FileError::InUse);
        EXPECT_FALSE(pager.IsOpen());
        EXPECT_FALSE(pager.RecoveryFailed());
        EXPECT_EQ(folder.Read("Game.db"), midCommit);
        EXPECT_EQ(folder.Read("Game.db-journal"), journal);
    }

    ASSERT_EQ(writer.Finish(), 0);
    EXPECT_FALSE(folder.Has("Game.db-journal"));
    std::string committed = original;
    committed.replace(0, Pager::kPageSize, std::string(Pager::kPageSize, 'w'));
    committed += "end";
    EXPECT_EQ(folder.Read("Game.db"), committed);
    Pager reader;
    EXPECT_EQ(reader.Open(files, kPath, false), FileError::None);
    EXPECT_EQ(reader.Length(), committed.size());
}

}  // namespace
