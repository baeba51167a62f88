#include "objectdb/file/Pager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "host/MountedFileSystem.h"
#include "objectdb/file/MemoryFile.h"
#include "tests/TempFolder.h"

namespace KESTRO_UNITY_ID {

using kestro::host::FileError;

constexpr const char* kPath = "C:\\Game.db";
constexpr uint32_t kPage = Pager::kPageSize;

std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

// A pager over C:\Game.db in a memory file system, which starts as more
// pages of a pattern than the pager keeps in memory, and half a page.
class PagerTest : public testing::Test {
protected:
    static constexpr uint64_t kFileLength = (Pager::kCachePages + 40) * kPage + kPage / 2;

    void SetUp() override { fFiles.Add(kPath, Pattern(kFileLength, 1)); }

    std::vector<uint8_t>& FileBytes() { return fFiles.Find(kPath)->fBytes; }
    std::shared_ptr<MemoryFileData> Journal() const { return fFiles.Find(Pager::JournalPath(kPath)); }

    // What the disk would hold after a crash now, every write having reached it.
    MemoryFileSystem CrashImage() const {
        MemoryFileSystem image;
        image.Add(kPath, fFiles.Find(kPath)->fBytes);
        if (Journal() != nullptr) image.Add(Pager::JournalPath(kPath), Journal()->fBytes);
        return image;
    }

    static std::vector<uint8_t> ReadAll(Pager& pager) {
        std::vector<uint8_t> bytes(pager.Length());
        EXPECT_TRUE(pager.Read(0, bytes.data(), bytes.size()));
        return bytes;
    }

    MemoryFileSystem fFiles;
};

// Changes made to a pager and to a byte array alike.
struct ChangeCase {
    const char* name;
    std::function<void(Pager&, std::vector<uint8_t>&)> change;
};

// Equal byte arrays, or where they first differ.
testing::AssertionResult Same(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    const size_t common = std::min(actual.size(), expected.size());
    const size_t at = static_cast<size_t>(
        std::mismatch(actual.begin(), actual.begin() + static_cast<ptrdiff_t>(common), expected.begin()).first -
        actual.begin());
    if (at == common && actual.size() == expected.size()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at;
}

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

void WriteBoth(Pager& pager, std::vector<uint8_t>& model, uint64_t at, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(pager.Write(at, bytes.data(), bytes.size()));
    if (model.size() < at + bytes.size()) model.resize(at + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<ptrdiff_t>(at));
}

void CutBoth(Pager& pager, std::vector<uint8_t>& model, uint64_t length) {
    ASSERT_TRUE(pager.SetLength(length));
    model.resize(length, 0);
}

const ChangeCase kChanges[] = {
    {"OverwriteInsideAPage", [](Pager& p, std::vector<uint8_t>& m) { WriteBoth(p, m, 100, Pattern(50, 9)); }},
    {"OverwriteAcrossPages", [](Pager& p, std::vector<uint8_t>& m) { WriteBoth(p, m, kPage - 3, Pattern(9000, 9)); }},
    {"OverwriteTheLastPartialPageAndAppend",
     [](Pager& p, std::vector<uint8_t>& m) { WriteBoth(p, m, m.size() - 100, Pattern(kPage, 9)); }},
    {"AppendOnly", [](Pager& p, std::vector<uint8_t>& m) { WriteBoth(p, m, m.size(), Pattern(300, 9)); }},
    {"Cut", [](Pager& p, std::vector<uint8_t>& m) { CutBoth(p, m, kPage + 17); }},
    {"CutInsideTheFirstPage", [](Pager& p, std::vector<uint8_t>& m) { CutBoth(p, m, 100); }},
    {"CutInsideTheFirstPageThenWriteThere",
     [](Pager& p, std::vector<uint8_t>& m) {
         CutBoth(p, m, 100);
         WriteBoth(p, m, 50, Pattern(200, 9));
     }},
    {"CutThenGrowAndWrite",
     [](Pager& p, std::vector<uint8_t>& m) {
         CutBoth(p, m, 100);
         WriteBoth(p, m, 2 * kPage, Pattern(20, 9));
         WriteBoth(p, m, 50, Pattern(20, 3));
     }},
    {"Grow", [](Pager& p, std::vector<uint8_t>& m) { CutBoth(p, m, m.size() + 2 * kPage); }},
    {"ManyPagesSpillOnTheWay",
     [](Pager& p, std::vector<uint8_t>& m) {
         for (uint64_t page = 0; page < Pager::kCachePages + 30; ++page) {
             WriteBoth(p, m, page * kPage + 1, Pattern(3, static_cast<uint8_t>(page)));
         }
         WriteBoth(p, m, 5, Pattern(3, 77));
     }},
    // More than the pager holds at once, out of order and a few bytes apart,
    // from below the end to past it, and one write over others made last.
    {"HeldWritesOutOfOrderWithGaps",
     [](Pager& p, std::vector<uint8_t>& m) {
         p.OrderWrites();
         constexpr uint64_t kCount = 450;
         constexpr uint64_t kStride = 737;
         const uint64_t first = m.size() - 150 * 1024;
         for (uint64_t i = 0; i < kCount; ++i) {
             const uint64_t record = i * 7 % kCount;
             WriteBoth(p, m, first + record * kStride, Pattern(700, static_cast<uint8_t>(record)));
         }
         WriteBoth(p, m, first + 3000, Pattern(70000, 201));
     }},
};

class PagerChangeTest : public PagerTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(PagerChangeTest, ReadsSeeTheChangesAndACommitKeepsThem) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    std::vector<uint8_t> model = FileBytes();
    GetParam().change(pager, model);
    EXPECT_TRUE(Same(ReadAll(pager), model));
    ASSERT_TRUE(pager.Commit());
    EXPECT_TRUE(Same(FileBytes(), model));
    EXPECT_EQ(Journal(), nullptr);
    EXPECT_EQ(pager.CommittedLength(), model.size());
}

TEST_P(PagerChangeTest, ARollbackLeavesTheLastCommit) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const std::vector<uint8_t> committed = FileBytes();
    std::vector<uint8_t> model = committed;
    GetParam().change(pager, model);
    ASSERT_TRUE(pager.Sync());
    ASSERT_TRUE(pager.Rollback());
    EXPECT_TRUE(Same(FileBytes(), committed));
    EXPECT_TRUE(Same(ReadAll(pager), committed));
    EXPECT_EQ(Journal(), nullptr);
}

// A crash once every change is written in place: the journal left behind
// brings the last commit back at the next open to write. An open to read
// before it is refused and writes nothing, the journal staying for the writer.
TEST_P(PagerChangeTest, ACrashBeforeTheCommitPointRollsBackAtTheNextOpen) {
    const std::vector<uint8_t> committed = FileBytes();
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    std::vector<uint8_t> model = committed;
    GetParam().change(pager, model);
    ASSERT_TRUE(pager.Sync());
    MemoryFileSystem image = CrashImage();
    ASSERT_NE(image.Find(Pager::JournalPath(kPath)), nullptr);
    const std::vector<uint8_t> written = image.Find(kPath)->fBytes;
    const std::vector<uint8_t> journal = image.Find(Pager::JournalPath(kPath))->fBytes;

    Pager reader;
    EXPECT_EQ(reader.Open(image, kPath, false), FileError::AccessDenied);
    EXPECT_TRUE(reader.RecoveryFailed());
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(Same(image.Find(kPath)->fBytes, written));
    ASSERT_NE(image.Find(Pager::JournalPath(kPath)), nullptr);
    EXPECT_EQ(image.Find(Pager::JournalPath(kPath))->fBytes, journal);
    EXPECT_EQ(image.Find(kPath)->Count(MemoryFileData::Operation::Write), 0u);
    EXPECT_EQ(image.Find(kPath)->Count(MemoryFileData::Operation::SetLength), 0u);

    Pager reopened;
    ASSERT_EQ(reopened.Open(image, kPath, true), FileError::None);
    EXPECT_EQ(reopened.Recovered(), Pager::Recovery::kRolledBack);
    EXPECT_TRUE(Same(image.Find(kPath)->fBytes, committed));
    EXPECT_EQ(image.Find(Pager::JournalPath(kPath)), nullptr);
    EXPECT_TRUE(Same(ReadAll(reopened), committed));
}

INSTANTIATE_TEST_SUITE_P(Changes, PagerChangeTest, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A cut at the edge of the bytes a file is known by (its first page, or the
// whole of a file shorter than that): one that takes even one of them away
// leaves its mark in the journal, so that after a crash the journal still
// knows the file and puts it back; one that keeps them all needs none.
struct IdentityCutCase {
    const char* name;
    uint64_t fileLength;
    uint64_t length;
};

void PrintTo(const IdentityCutCase& c, std::ostream* os) { *os << c.name; }

class PagerIdentityCutTest : public PagerTest, public testing::WithParamInterface<IdentityCutCase> {};

TEST_P(PagerIdentityCutTest, ACrashAfterTheCutRollsBackAndACommitKeepsIt) {
    fFiles.Add(kPath, Pattern(GetParam().fileLength, 1));
    const std::vector<uint8_t> committed = FileBytes();
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    ASSERT_TRUE(pager.SetLength(GetParam().length));
    ASSERT_TRUE(pager.Sync());
    MemoryFileSystem image = CrashImage();

    Pager reopened;
    ASSERT_EQ(reopened.Open(image, kPath, true), FileError::None);
    EXPECT_EQ(reopened.Recovered(), Pager::Recovery::kRolledBack);
    EXPECT_TRUE(Same(image.Find(kPath)->fBytes, committed));
    EXPECT_EQ(image.Find(Pager::SetAsidePath(kPath)), nullptr);

    ASSERT_TRUE(pager.Commit());
    const std::vector<uint8_t> cut(committed.begin(), committed.begin() + static_cast<ptrdiff_t>(GetParam().length));
    EXPECT_TRUE(Same(FileBytes(), cut));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, PagerIdentityCutTest,
    testing::Values(IdentityCutCase{"ToAPageLessOneByte", 3 * kPage + 5, kPage - 1},
                    IdentityCutCase{"APageToAPageLessOneByte", kPage, kPage - 1},
                    IdentityCutCase{"AFileUnderAPageByOneByte", kPage / 2 + 1, kPage / 2},
                    IdentityCutCase{"ToAWholePage", 3 * kPage + 5, kPage}),
    [](const testing::TestParamInfo<IdentityCutCase>& info) { return std::string(info.param.name); });

TEST_F(PagerTest, ChangesBelowTheCommittedLengthWaitInMemoryUntilTheJournalHoldsThem) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const std::vector<uint8_t> committed = FileBytes();
    const std::vector<uint8_t> bytes = Pattern(10, 200);
    ASSERT_TRUE(pager.Write(kPage + 5, bytes.data(), bytes.size()));
    EXPECT_TRUE(Same(FileBytes(), committed));
    EXPECT_EQ(Journal(), nullptr);
    ASSERT_TRUE(pager.Sync());
    ASSERT_NE(Journal(), nullptr);
    EXPECT_NE(FileBytes(), committed);
}

// The commit's work follows the bytes it changes: two small changes in a
// large file journal two pages and write two pages.
TEST_F(PagerTest, TheJournalHoldsOnlyThePagesChanged) {
    fFiles.Add(kPath, Pattern(300 * kPage, 1));
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const uint64_t writesBefore = fFiles.Find(kPath)->Count(MemoryFileData::Operation::Write);
    const std::vector<uint8_t> bytes = Pattern(10, 200);
    ASSERT_TRUE(pager.Write(7 * kPage + 3, bytes.data(), bytes.size()));
    ASSERT_TRUE(pager.Write(250 * kPage + 3, bytes.data(), bytes.size()));
    ASSERT_TRUE(pager.Sync());
    EXPECT_EQ(Journal()->fBytes.size(), 32u + 2 * (kPage + 8));
    EXPECT_EQ(fFiles.Find(kPath)->Count(MemoryFileData::Operation::Write) - writesBefore, 2u);
    ASSERT_TRUE(pager.Commit());
}

// A writer deletes it; a reader leaves it where it is.
TEST_F(PagerTest, AJournalWithATornHeaderIsDeletedAndTheFileKept) {
    const std::vector<uint8_t> committed = FileBytes();
    Pager writer;
    ASSERT_EQ(writer.Open(fFiles, kPath, true), FileError::None);
    ASSERT_TRUE(writer.SetLength(kPage));
    const std::vector<uint8_t> header(Journal()->fBytes.begin(), Journal()->fBytes.begin() + 32);
    // The bytes of the header kept, and the one damaged (none: -1); a damaged
    // original length still names a length the file could have had.
    const struct {
        size_t kept;
        int damaged;
    } kTorn[] = {{0, -1}, {12, -1}, {32, 20}, {32, 17}};
    for (const auto& torn : kTorn) {
        SCOPED_TRACE(testing::Message() << torn.kept << " bytes, byte " << torn.damaged << " damaged");
        MemoryFileSystem image;
        image.Add(kPath, committed);
        std::vector<uint8_t> journal(header.begin(), header.begin() + static_cast<ptrdiff_t>(torn.kept));
        if (torn.damaged >= 0) journal[static_cast<size_t>(torn.damaged)] ^= 2;
        image.Add(Pager::JournalPath(kPath), journal);
        {
            Pager reader;
            ASSERT_EQ(reader.Open(image, kPath, false), FileError::None);
            EXPECT_TRUE(Same(ReadAll(reader), committed));
            ASSERT_NE(image.Find(Pager::JournalPath(kPath)), nullptr);
            EXPECT_EQ(image.Find(Pager::JournalPath(kPath))->fBytes, journal);
        }
        Pager pager;
        ASSERT_EQ(pager.Open(image, kPath, true), FileError::None);
        EXPECT_EQ(pager.Recovered(), Pager::Recovery::kTornRemoved);
        EXPECT_TRUE(Same(image.Find(kPath)->fBytes, committed));
        EXPECT_EQ(image.Find(Pager::JournalPath(kPath)), nullptr);
    }
}

TEST_F(PagerTest, RecordsFromTheFirstTornOneOnAreNotReplayed) {
    const std::vector<uint8_t> committed = FileBytes();
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const std::vector<uint8_t> bytes = Pattern(10, 200);
    ASSERT_TRUE(pager.Write(5, bytes.data(), bytes.size()));
    ASSERT_TRUE(pager.Sync());
    ASSERT_TRUE(pager.Write(2 * kPage + 5, bytes.data(), bytes.size()));
    ASSERT_TRUE(pager.Sync());
    MemoryFileSystem image = CrashImage();
    std::vector<uint8_t>& journal = image.Find(Pager::JournalPath(kPath))->fBytes;
    // The first page's record and the mark of what it became, then the third page's record.
    ASSERT_EQ(journal.size(), 32u + 3 * (kPage + 8));
    journal.back() ^= 0x40;
    const std::vector<uint8_t> written = image.Find(kPath)->fBytes;

    Pager reopened;
    ASSERT_EQ(reopened.Open(image, kPath, true), FileError::None);
    std::vector<uint8_t> expected = written;
    std::copy(committed.begin(), committed.begin() + kPage, expected.begin());
    EXPECT_TRUE(Same(image.Find(kPath)->fBytes, expected));
}

TEST_F(PagerTest, AReadOnlyOpenThatMayNotWriteRefusesAHotJournalAndChangesNothing) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    ASSERT_TRUE(pager.SetLength(10));
    MemoryFileSystem image = CrashImage();
    image.Find(kPath)->fReadOnly = true;
    const std::vector<uint8_t> journal = image.Find(Pager::JournalPath(kPath))->fBytes;

    Pager reader;
    EXPECT_EQ(reader.Open(image, kPath, false), FileError::AccessDenied);
    EXPECT_TRUE(reader.RecoveryFailed());
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(image.Find(kPath)->fBytes.size(), 10u);
    ASSERT_NE(image.Find(Pager::JournalPath(kPath)), nullptr);
    EXPECT_EQ(image.Find(Pager::JournalPath(kPath))->fBytes, journal);

    // Writable again, it is still a writer's to roll back.
    image.Find(kPath)->fReadOnly = false;
    EXPECT_EQ(reader.Open(image, kPath, false), FileError::AccessDenied);
    {
        Pager writer;
        ASSERT_EQ(writer.Open(image, kPath, true), FileError::None);
    }
    ASSERT_EQ(reader.Open(image, kPath, false), FileError::None);
    EXPECT_EQ(reader.Length(), kFileLength);
}

TEST_F(PagerTest, AFileMadeReadOnlyRefusesTheCommitAndStaysAsItWas) {
    const std::vector<uint8_t> committed = FileBytes();
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const std::vector<uint8_t> bytes = Pattern(10, 200);
    ASSERT_TRUE(pager.Write(5, bytes.data(), bytes.size()));
    ASSERT_EQ(fFiles.SetReadOnly(kPath, true), FileError::None);
    EXPECT_FALSE(pager.Commit());
    EXPECT_EQ(pager.LastError(), FileError::AccessDenied);
    EXPECT_TRUE(Same(FileBytes(), committed));
    EXPECT_TRUE(fFiles.Find(kPath)->fReadOnly);
    EXPECT_EQ(Journal(), nullptr);
}

// A failure on the way rolls back at once; the file then holds the last commit.
struct FaultCase {
    const char* name;
    std::function<void(MemoryFileSystem&)> plan;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class PagerFaultTest : public PagerTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(PagerFaultTest, AFailedCommitLeavesTheLastCommit) {
    const std::vector<uint8_t> committed = FileBytes();
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const std::vector<uint8_t> bytes = Pattern(2 * kPage, 200);
    ASSERT_TRUE(pager.Write(kPage, bytes.data(), bytes.size()));
    GetParam().plan(fFiles);
    const bool appended = pager.Write(pager.Length(), bytes.data(), bytes.size());
    EXPECT_FALSE(appended && pager.Commit());
    EXPECT_NE(pager.LastError(), FileError::None);
    ASSERT_TRUE(pager.Rollback());
    EXPECT_TRUE(Same(FileBytes(), committed));
    EXPECT_TRUE(Same(ReadAll(pager), committed));
    EXPECT_EQ(Journal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PagerFaultTest,
    testing::Values(
        FaultCase{"JournalCreation", [](MemoryFileSystem& f) { f.FailNextOpen(FileError::NoSpace); }},
        FaultCase{"Append", [](MemoryFileSystem& f) { f.Find(kPath)->FailWrite(1, FileError::NoSpace, 100); }},
        FaultCase{"InPlaceWrite", [](MemoryFileSystem& f) { f.Find(kPath)->FailWrite(2, FileError::NoSpace, 7); }},
        FaultCase{"FileSync", [](MemoryFileSystem& f) { f.Find(kPath)->FailFlush(1); }},
        FaultCase{"ReadingTheOriginals", [](MemoryFileSystem& f) { f.Find(kPath)->FailRead(1); }}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// --- One writer or readers -------------------------------------------------

struct SecondOpenCase {
    const char* name;
    bool firstWrites;
    bool midCommit;  // the first has its changes in place and its journal hot
    bool secondWrites;
    FileError answer;
};

void PrintTo(const SecondOpenCase& c, std::ostream* os) { *os << c.name; }

class PagerSecondOpenTest : public PagerTest, public testing::WithParamInterface<SecondOpenCase> {};

// A refused open changes nothing, not even a journal that a reader would
// otherwise roll back; the first goes on and commits.
TEST_P(PagerSecondOpenTest, IsRefusedInUseOrSharesAndTheFirstGoesOn) {
    const SecondOpenCase& c = GetParam();
    Pager first;
    ASSERT_EQ(first.Open(fFiles, kPath, c.firstWrites), FileError::None);
    std::vector<uint8_t> model = FileBytes();
    if (c.midCommit) {
        WriteBoth(first, model, kPage - 3, Pattern(9000, 9));
        ASSERT_TRUE(first.Sync());
        ASSERT_NE(Journal(), nullptr);
    }
    const std::vector<uint8_t> file = FileBytes();
    const std::vector<uint8_t> journal = Journal() != nullptr ? Journal()->fBytes : std::vector<uint8_t>{};

    Pager second;
    EXPECT_EQ(second.Open(fFiles, kPath, c.secondWrites), c.answer);
    EXPECT_EQ(second.IsOpen(), c.answer == FileError::None);
    EXPECT_FALSE(second.RecoveryFailed());
    EXPECT_TRUE(Same(FileBytes(), file));
    EXPECT_EQ(Journal() != nullptr ? Journal()->fBytes : std::vector<uint8_t>{}, journal);

    if (c.firstWrites) {
        ASSERT_TRUE(first.Commit());
        EXPECT_TRUE(Same(FileBytes(), model));
    }
    first.Close();
    EXPECT_EQ(second.Open(fFiles, kPath, c.secondWrites), FileError::None);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, PagerSecondOpenTest,
    testing::Values(SecondOpenCase{"ReadersShare", false, false, false, FileError::None},
                    SecondOpenCase{"AReaderKeepsAWriterOut", false, false, true, FileError::InUse},
                    SecondOpenCase{"AWriterKeepsAReaderOut", true, false, false, FileError::InUse},
                    SecondOpenCase{"AWriterKeepsAWriterOut", true, false, true, FileError::InUse},
                    SecondOpenCase{"AReaderStaysOffAJournalInUse", true, true, false, FileError::InUse},
                    SecondOpenCase{"AWriterStaysOffAJournalInUse", true, true, true, FileError::InUse}),
    [](const testing::TestParamInfo<SecondOpenCase>& info) { return std::string(info.param.name); });

// A reader refused beside a journal left behind holds no lock: a writer
// rolls the journal back, and once it has closed, readers share the file and
// keep a writer out.
TEST_F(PagerTest, AReaderLeavesAJournalLeftBehindToAWriter) {
    const std::vector<uint8_t> committed = FileBytes();
    MemoryFileSystem crashed;
    crashed.Add(kPath, committed);
    Pager crashing;
    ASSERT_EQ(crashing.Open(crashed, kPath, true), FileError::None);
    ASSERT_TRUE(crashing.SetLength(10));
    fFiles.Add(kPath, crashed.Find(kPath)->fBytes);
    fFiles.Add(Pager::JournalPath(kPath), crashed.Find(Pager::JournalPath(kPath))->fBytes);
    Pager reader;
    EXPECT_EQ(reader.Open(fFiles, kPath, false), FileError::AccessDenied);
    EXPECT_EQ(FileBytes().size(), 10u);
    ASSERT_NE(Journal(), nullptr);
    {
        Pager writer;
        ASSERT_EQ(writer.Open(fFiles, kPath, true), FileError::None);
        EXPECT_EQ(writer.Recovered(), Pager::Recovery::kRolledBack);
    }
    EXPECT_TRUE(Same(FileBytes(), committed));
    EXPECT_EQ(Journal(), nullptr);
    ASSERT_EQ(reader.Open(fFiles, kPath, false), FileError::None);
    EXPECT_FALSE(reader.Write(0, "x", 1));
    Pager other;
    EXPECT_EQ(other.Open(fFiles, kPath, false), FileError::None);
    Pager writer;
    EXPECT_EQ(writer.Open(fFiles, kPath, true), FileError::InUse);
}

// A journal that is there when a transaction begins is not this pager's: it
// is never written over, and the changes wait until it has gone.
TEST_F(PagerTest, ATransactionNeverBeginsOverAJournalThatIsThere) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const std::vector<uint8_t> committed = FileBytes();
    const std::vector<uint8_t> other = Pattern(100, 42);
    fFiles.Add(Pager::JournalPath(kPath), other);
    std::vector<uint8_t> model = committed;
    WriteBoth(pager, model, 5, Pattern(10, 200));
    EXPECT_FALSE(pager.Commit());
    EXPECT_EQ(pager.LastError(), FileError::Exists);
    EXPECT_TRUE(Same(FileBytes(), committed));
    EXPECT_EQ(Journal()->fBytes, other);
    ASSERT_EQ(fFiles.Delete(Pager::JournalPath(kPath)), FileError::None);
    model = committed;
    WriteBoth(pager, model, 5, Pattern(10, 200));
    ASSERT_TRUE(pager.Commit());
    EXPECT_TRUE(Same(FileBytes(), model));
}

// The journal is read back through the handle the pager wrote it with, not
// found again by its name, which may have come to name another file.
TEST_F(PagerTest, ARollbackReadsTheJournalItWroteWhateverItsNameNowHolds) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    const std::vector<uint8_t> committed = FileBytes();
    std::vector<uint8_t> model = committed;
    WriteBoth(pager, model, kPage - 3, Pattern(9000, 9));
    ASSERT_TRUE(pager.Sync());
    ASSERT_EQ(fFiles.Rename(Pager::JournalPath(kPath), "C:\Elsewhere"), FileError::None);
    ASSERT_TRUE(pager.Rollback());
    EXPECT_TRUE(Same(FileBytes(), committed));
    EXPECT_TRUE(Same(ReadAll(pager), committed));
}

// --- A journal and the file it was written for -----------------------------

// The journal that a commit cut short leaves beside file once every change is
// in place: the first page and a later one changed, and the file grown.
std::vector<uint8_t> JournalOfACrash(const std::vector<uint8_t>& file, std::vector<uint8_t>* written = nullptr) {
    MemoryFileSystem files;
    files.Add(kPath, file);
    Pager pager;
    EXPECT_EQ(pager.Open(files, kPath, true), FileError::None);
    std::vector<uint8_t> model = file;
    WriteBoth(pager, model, 10, Pattern(30, 99));
    WriteBoth(pager, model, 3 * kPage, Pattern(kPage, 98));
    WriteBoth(pager, model, model.size(), Pattern(2 * kPage, 97));
    EXPECT_TRUE(pager.Sync());
    if (written != nullptr) *written = files.Find(kPath)->fBytes;
    return files.Find(Pager::JournalPath(kPath))->fBytes;
}

struct ForeignJournalCase {
    const char* name;
    bool cutAfterItsHeader;
    bool writable;
};

void PrintTo(const ForeignJournalCase& c, std::ostream* os) { *os << c.name; }

class PagerForeignJournalTest : public PagerTest, public testing::WithParamInterface<ForeignJournalCase> {};

// A journal left by a crash of the file that used to have this name (a game's
// working copy, since copied afresh from the same template) is never rolled
// back into the new one: a writer sets it aside, a reader leaves it where it
// is, and the file opens as it is.
TEST_P(PagerForeignJournalTest, IsSetAsideAndTheFileOpensAsItIs) {
    const std::vector<uint8_t> fresh = FileBytes();
    std::vector<uint8_t> played = fresh;
    played[20] ^= 0x5A;
    played.resize(played.size() + kPage + 264, 7);
    std::vector<uint8_t> journal = JournalOfACrash(played);
    if (GetParam().cutAfterItsHeader) journal.resize(Journal::kHeaderSize);
    fFiles.Add(Pager::JournalPath(kPath), journal);

    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, GetParam().writable), FileError::None);
    EXPECT_TRUE(Same(FileBytes(), fresh));
    EXPECT_TRUE(Same(ReadAll(pager), fresh));
    if (!GetParam().writable) {
        EXPECT_EQ(pager.Recovered(), Pager::Recovery::kNone);
        ASSERT_NE(Journal(), nullptr);
        EXPECT_EQ(Journal()->fBytes, journal);
        EXPECT_EQ(fFiles.Find(Pager::SetAsidePath(kPath)), nullptr);
        return;
    }
    EXPECT_EQ(pager.Recovered(), Pager::Recovery::kForeignSetAside);
    EXPECT_EQ(Journal(), nullptr);
    ASSERT_NE(fFiles.Find(Pager::SetAsidePath(kPath)), nullptr);
    EXPECT_EQ(fFiles.Find(Pager::SetAsidePath(kPath))->fBytes, journal);
    // With the journal gone the file's own commits go on.
    std::vector<uint8_t> model = fresh;
    WriteBoth(pager, model, 5, Pattern(10, 200));
    ASSERT_TRUE(pager.Commit());
    EXPECT_TRUE(Same(FileBytes(), model));
}

INSTANTIATE_TEST_SUITE_P(
    Journals, PagerForeignJournalTest,
    testing::Values(ForeignJournalCase{"Whole", false, true}, ForeignJournalCase{"WholeToAReader", false, false},
                    ForeignJournalCase{"CutAfterItsHeader", true, true},
                    ForeignJournalCase{"CutAfterItsHeaderToAReader", true, false}),
    [](const testing::TestParamInfo<ForeignJournalCase>& info) { return std::string(info.param.name); });

// Its own journal puts the file back, also when the first page, which the
// file is known by, was written in place. One in the older form names no
// file: nothing shows it is this file's, and it is never rolled back, but set
// aside, the file opening as it stands.
TEST_F(PagerTest, AJournalOfTheFileItselfRollsItBackAndOneNamingNoFileNever) {
    const std::vector<uint8_t> committed = FileBytes();
    for (bool namesFile : {true, false}) {
        SCOPED_TRACE(namesFile ? "naming its file" : "older, naming none");
        std::vector<uint8_t> written;
        std::vector<uint8_t> journal = JournalOfACrash(committed, &written);
        ASSERT_NE(written, committed);
        MemoryFile journalFile(std::make_shared<MemoryFileData>(journal), false);
        Journal::Header header;
        ASSERT_EQ(Journal::ReadHeader(journalFile, header), Journal::HeaderState::kValid);
        ASSERT_TRUE(header.fNamesFile);
        header.fNamesFile = namesFile;
        Journal::WriteHeader(journal.data(), header);
        MemoryFileSystem image;
        image.Add(kPath, written);
        image.Add(Pager::JournalPath(kPath), journal);

        Pager pager;
        ASSERT_EQ(pager.Open(image, kPath, true), FileError::None);
        EXPECT_EQ(image.Find(Pager::JournalPath(kPath)), nullptr);
        if (namesFile) {
            EXPECT_EQ(pager.Recovered(), Pager::Recovery::kRolledBack);
            EXPECT_TRUE(Same(image.Find(kPath)->fBytes, committed));
            continue;
        }
        EXPECT_EQ(pager.Recovered(), Pager::Recovery::kForeignSetAside);
        EXPECT_TRUE(Same(image.Find(kPath)->fBytes, written));
        ASSERT_NE(image.Find(Pager::SetAsidePath(kPath)), nullptr);
        EXPECT_EQ(image.Find(Pager::SetAsidePath(kPath))->fBytes, journal);
    }
}

// A file with another name is never opened to write, not even to roll back
// its own journal: the other name would see every change, the journal none.
// Read, it opens as any file does.
TEST_F(PagerTest, AFileWithAnotherNameIsNeverWritten) {
    const std::vector<uint8_t> committed = FileBytes();
    for (bool withJournal : {false, true}) {
        SCOPED_TRACE(withJournal ? "a journal beside it" : "no journal");
        MemoryFileSystem image;
        std::vector<uint8_t> written = committed;
        if (withJournal) image.Add(Pager::JournalPath(kPath), JournalOfACrash(committed, &written));
        image.Add(kPath, written)->fLinks = 2;

        Pager writer;
        EXPECT_EQ(writer.Open(image, kPath, true), FileError::AccessDenied);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_TRUE(Same(image.Find(kPath)->fBytes, written));
        EXPECT_EQ(image.Find(kPath)->Count(MemoryFileData::Operation::Write), 0u);
        EXPECT_EQ(image.Find(Pager::JournalPath(kPath)) != nullptr, withJournal);
        EXPECT_EQ(image.Find(Pager::SetAsidePath(kPath)), nullptr);
        if (withJournal) continue;
        Pager reader;
        ASSERT_EQ(reader.Open(image, kPath, false), FileError::None);
        EXPECT_TRUE(Same(ReadAll(reader), committed));
    }
}

// --- Buffered transfers at a mark ----------------------------------------

// Where a pager's buffered transfers report their failures.
struct FailureLog : Pager::Failures {
    void TransferFailed(bool writing) override { fReports.push_back(writing); }
    std::vector<bool> fReports;
};

TEST_F(PagerTest, BufferedWritesReachThePagesOnlyWhenWrittenOutAndThenCommit) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    uint32_t mark = 0;
    FailureLog log;
    pager.Serve(&mark, &log);
    const std::vector<uint8_t> before = ReadAll(pager);
    const std::vector<uint8_t> bytes = Pattern(100, 90);
    pager.SetMark(kPage - 50);
    pager.WriteBuffered(bytes.data(), bytes.size());
    EXPECT_EQ(mark, kPage + 50);
    EXPECT_TRUE(pager.IsWriting());
    EXPECT_EQ(ReadAll(pager), before) << "the bytes left the write buffer early";
    // Back inside the buffered bytes: the buffer stays, and a read writes it out first.
    pager.SetMark(kPage - 10);
    EXPECT_TRUE(pager.IsWriting());
    std::vector<uint8_t> read(20);
    pager.ReadBuffered(read.data(), read.size());
    EXPECT_FALSE(pager.IsWriting());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin() + 40));
    EXPECT_EQ(mark, kPage + 10);
    ASSERT_TRUE(pager.Commit());
    std::vector<uint8_t> expected = before;
    std::copy(bytes.begin(), bytes.end(), expected.begin() + (kPage - 50));
    EXPECT_TRUE(Same(FileBytes(), expected));
    EXPECT_TRUE(log.fReports.empty());
    pager.DiscardBuffers();
}

TEST_F(PagerTest, AReadWindowServesFieldsWithoutGoingBackToTheFile) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, false), FileError::None);
    uint32_t mark = 0;
    pager.Serve(&mark, nullptr);
    pager.Prefetch(1000, 0, static_cast<uint32_t>(kFileLength));
    ASSERT_NE(pager.ReadWindow(), nullptr);
    EXPECT_EQ(pager.ReadWindow()->fLoadedCount, 4096u - 1000u % 1024);
    const uint64_t readsBefore = fFiles.Find(kPath)->Count(MemoryFileData::Operation::Read);
    std::vector<uint8_t> read(300);
    pager.SetMark(1500);
    pager.ReadBuffered(read.data(), read.size());
    EXPECT_EQ(fFiles.Find(kPath)->Count(MemoryFileData::Operation::Read), readsBefore);
    const std::vector<uint8_t> all = Pattern(kFileLength, 1);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), all.begin() + 1500));
    EXPECT_EQ(mark, 1800u);
    pager.DiscardBuffers();
}

struct BufferedFaultCase {
    const char* name;
    bool open;
    std::function<void(Pager&)> act;
    std::vector<bool> reports;
};

void PrintTo(const BufferedFaultCase& c, std::ostream* os) { *os << c.name; }

class PagerBufferedFaultTest : public PagerTest, public testing::WithParamInterface<BufferedFaultCase> {};

// Every failed transfer is reported once, as a read or a write; a write that
// fails lets go of its buffer when the report comes back, and a read that
// fails hands on zeros.
TEST_P(PagerBufferedFaultTest, ReportsTheFailedTransferAndGoesOn) {
    const BufferedFaultCase& c = GetParam();
    Pager pager;
    if (c.open) {
        ASSERT_EQ(pager.Open(fFiles, kPath, false), FileError::None);
    }
    uint32_t mark = 0;
    FailureLog log;
    pager.Serve(&mark, &log);
    c.act(pager);
    EXPECT_EQ(log.fReports, c.reports);
    EXPECT_FALSE(pager.IsWriting());
    pager.DiscardBuffers();
    for (int i = 0; i < IoBuffer::kCount; ++i) EXPECT_EQ(IoBuffer::Pool(i)->fInUse, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PagerBufferedFaultTest,
    testing::Values(
        BufferedFaultCase{"WriteOutWithoutAFile", false,
                          [](Pager& p) {
                              const uint8_t bytes[4] = {1, 2, 3, 4};
                              p.WriteBuffered(bytes, 4);
                              p.FlushBuffers();
                          },
                          {true}},
        BufferedFaultCase{"LargeWriteToAReadOnlyFile", true,
                          [](Pager& p) {
                              const std::vector<uint8_t> bytes(5000, 7);
                              p.WriteBuffered(bytes.data(), 10);
                              p.WriteBuffered(bytes.data(), 5000);
                          },
                          {true, true}},
        BufferedFaultCase{"ReadWithoutAFile", false,
                          [](Pager& p) {
                              uint8_t bytes[4] = {9, 9, 9, 9};
                              p.ReadBuffered(bytes, 4);
                              EXPECT_EQ(std::count(bytes, bytes + 4, 0), 4);
                          },
                          {false}},
        BufferedFaultCase{"ReadPastTheEnd", true,
                          [](Pager& p) {
                              uint8_t bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
                              p.SetMark(static_cast<uint32_t>(p.Length()) - 4);
                              p.ReadBuffered(bytes, 8);
                              EXPECT_EQ(std::count(bytes, bytes + 8, 0), 8);
                          },
                          {false}}),
    [](const testing::TestParamInfo<BufferedFaultCase>& info) { return std::string(info.param.name); });

// On a real folder: the file is changed in place, keeping its inode and mode,
// and a file made read-only refuses the commit.
class PagerOnDiskTest : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream(fRoot / "Game.db", std::ios::binary) << std::string(3 * kPage, 'a');
        ASSERT_TRUE(fFiles.Mount({'C', kestro::host::DriveType::Fixed, "DATA", fRoot.Path()}));
    }
    struct stat Info() const {
        struct stat info {};
        EXPECT_EQ(::stat((fRoot / "Game.db").c_str(), &info), 0);
        return info;
    }
    std::string Content() const {
        std::ifstream in(fRoot / "Game.db", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempFolder fRoot{"pager"};
    kestro::host::MountedFileSystem fFiles;
};

TEST_F(PagerOnDiskTest, ACommitChangesTheFileInPlace) {
    ASSERT_EQ(::chmod((fRoot / "Game.db").c_str(), 0640), 0);
    const struct stat before = Info();
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    ASSERT_TRUE(pager.Write(kPage, "bb", 2));
    ASSERT_TRUE(pager.Write(3 * kPage, "cc", 2));
    ASSERT_TRUE(pager.Commit());
    const struct stat after = Info();
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Content(), std::string(kPage, 'a') + "bb" + std::string(2 * kPage - 2, 'a') + "cc");
    EXPECT_FALSE(std::filesystem::exists(fRoot / "Game.db-journal"));
}

TEST_F(PagerOnDiskTest, AFileMadeReadOnlyWhileOpenRefusesTheCommitAndStaysAsItWas) {
    Pager pager;
    ASSERT_EQ(pager.Open(fFiles, kPath, true), FileError::None);
    ASSERT_TRUE(pager.Write(3 * kPage, "cc", 2));
    ASSERT_TRUE(pager.Write(0, "bb", 2));
    ASSERT_EQ(fFiles.SetReadOnly(kPath, true), FileError::None);
    const struct stat before = Info();
    EXPECT_FALSE(pager.Commit());
    EXPECT_EQ(pager.LastError(), FileError::AccessDenied);
    EXPECT_EQ(Content(), std::string(3 * kPage, 'a'));
    EXPECT_EQ(Info().st_mode, before.st_mode);
    EXPECT_EQ(Info().st_ino, before.st_ino);
    EXPECT_FALSE(std::filesystem::exists(fRoot / "Game.db-journal"));
    // It stays refused, and a later commit, once writable again, goes through.
    ASSERT_TRUE(pager.Write(0, "bb", 2));
    EXPECT_FALSE(pager.Commit());
    ASSERT_EQ(fFiles.SetReadOnly(kPath, false), FileError::None);
    ASSERT_TRUE(pager.Write(0, "bb", 2));
    ASSERT_TRUE(pager.Commit());
    EXPECT_EQ(Content(), "bb" + std::string(3 * kPage - 2, 'a'));
}

// A hard link to the file keeps a writer out until it is gone; a reader opens.
TEST_F(PagerOnDiskTest, AFileWithAHardLinkIsNotOpenedToWrite) {
    std::filesystem::create_hard_link(fRoot / "Game.db", fRoot / "Other.db");
    Pager writer;
    EXPECT_EQ(writer.Open(fFiles, kPath, true), FileError::AccessDenied);
    EXPECT_FALSE(writer.IsOpen());
    {
        Pager reader;
        EXPECT_EQ(reader.Open(fFiles, kPath, false), FileError::None);
    }
    std::filesystem::remove(fRoot / "Other.db");
    ASSERT_EQ(writer.Open(fFiles, kPath, true), FileError::None);
    EXPECT_EQ(Content(), std::string(3 * kPage, 'a'));
}

// A journal of another file that can't be moved out of the way (a folder
// holds the name it would take): a reader reads the file as it is, a writer
// is refused, as it could never begin a journal of its own; neither changes
// the file. Once the way is clear, the journal moves and the writer opens.
TEST_F(PagerOnDiskTest, AForeignJournalThatCanNotBeSetAsideIsNeverRolledBack) {
    std::vector<uint8_t> other(3 * kPage, 'a');
    other[0] = 'b';
    const std::vector<uint8_t> journal = JournalOfACrash(other);
    std::ofstream(fRoot / "Game.db-journal", std::ios::binary)
        .write(reinterpret_cast<const char*>(journal.data()), static_cast<std::streamsize>(journal.size()));
    const std::filesystem::path aside = fRoot / "Game.db-journal.foreign";
    std::filesystem::create_directory(aside);
    {
        Pager reader;
        ASSERT_EQ(reader.Open(fFiles, kPath, false), FileError::None);
        std::string bytes(reader.Length(), '\0');
        EXPECT_TRUE(reader.Read(0, bytes.data(), bytes.size()));
        EXPECT_EQ(bytes, std::string(3 * kPage, 'a'));
    }
    Pager writer;
    EXPECT_NE(writer.Open(fFiles, kPath, true), FileError::None);
    EXPECT_EQ(Content(), std::string(3 * kPage, 'a'));
    EXPECT_EQ(std::filesystem::file_size(fRoot / "Game.db-journal"), journal.size());

    std::filesystem::remove(aside);
    ASSERT_EQ(writer.Open(fFiles, kPath, true), FileError::None);
    EXPECT_EQ(writer.Recovered(), Pager::Recovery::kForeignSetAside);
    EXPECT_EQ(Content(), std::string(3 * kPage, 'a'));
    EXPECT_FALSE(std::filesystem::exists(fRoot / "Game.db-journal"));
    EXPECT_EQ(std::filesystem::file_size(aside), journal.size());
}

}  // namespace
