// kestro-db beside a journal: check and dump judge the file as rolling the
// journal back would leave it, say that a journal is there, and write
// nothing; recover rolls it back. All three keep out of a file that a writer
// in another process holds in the middle of a commit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/Journal.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/file/Pager.h"
#include "objectdb/store/ObjectStore.h"
#include "tests/objectdb/CrashFileSystem.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/objectdb/StoppedWriter.h"
#include "tools/kestro-db-src/CheckCommand.h"
#include "tools/kestro-db-src/DatabaseDump.h"
#include "tools/kestro-db-src/DatabaseSnapshot.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace KESTRO_UNITY_ID {

// The sample's name as the tools open it: the journal beside it is named after it.
constexpr const char* kWindowsPath = "C:\\sample.hdb";

class HotJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        fApplication = std::make_unique<NeoApp>();
        RegisterSampleClasses();
        std::string pattern = testing::TempDir() + "kestro-hot-journal-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        fPath = (fFolder / "sample.hdb").string();
        fJournalPath = fPath + "-journal";
        std::string message;
        ASSERT_EQ(WriteSampleDatabase(fPath, message), 0) << message;
        fSample = Read(fPath);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
        fApplication.reset();
    }

    static std::vector<uint8_t> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The dump's JSON of the file at path, and what it said of a journal.
    static std::string DumpOf(const std::string& path, JournalBeside& journal) {
        DatabaseSummary summary;
        std::string message;
        EXPECT_EQ(SummarizeDatabaseFile(path, summary, message, &journal), 0) << message;
        return SummaryJson(summary);
    }

    static void AddItems(ClosingObjectStore& store, int count) {
        for (int i = 0; i < count; ++i) {
            ObjectRef<SampleItem> item(new SampleItem(), kAdoptRef);
            item->SetName("Added " + std::to_string(i));
            store.AddObject(item.Get(), 0, 0);
        }
    }

    // The sample once a commit has added count items to it.
    std::vector<uint8_t> SampleWithItems(int count) {
        MemoryFileSystem files;
        files.Add(kWindowsPath, fSample);
        kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
        const int32_t failure = CNeoFailure::Try([&] {
            ClosingObjectStore store;
            store.SetFileName(kWindowsPath);
            if (store.Open(kGenericRead | kGenericWrite, false) != 0) return;
            AddItems(store, count);
            store.Commit(false);
            store.Close(false);
        });
        SetDatabaseFileSystem(previous);
        EXPECT_EQ(failure, 0);
        return files.Find(kWindowsPath)->fBytes;
    }

    // What killing the process leaves at each change of a commit that adds
    // items to the sample: the files, in the order of the changes, of the
    // kills that leave a journal beside the file.
    std::vector<MemoryFileSystem> CrashesMidCommit() {
        MemoryFileSystem base;
        base.Add(kWindowsPath, fSample);
        std::vector<MemoryFileSystem> images;
        for (uint64_t nth = 1; nth < 1000; ++nth) {
            CrashFileSystem files(base);
            kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
            bool done = false;
            CNeoFailure::Try([&] {
                ClosingObjectStore store;
                store.SetFileName(kWindowsPath);
                if (store.Open(kGenericRead | kGenericWrite, false) != 0) return;
                AddItems(store, 30);
                files.FailAt(nth);
                done = CNeoFailure::Try([&] { store.Commit(false); }) == 0;
                files.FailAt(0);
                store.Close(false);
            });
            SetDatabaseFileSystem(previous);
            const MemoryFileSystem& image = files.ImageAtFault();
            if (files.Struck() && image.Find(Pager::JournalPath(kWindowsPath)) != nullptr) images.push_back(image);
            if (done && !files.Struck()) break;
        }
        return images;
    }

    void Place(const MemoryFileSystem& image) {
        Write(fPath, image.Find(kWindowsPath)->fBytes);
        Write(fJournalPath, image.Find(Pager::JournalPath(kWindowsPath))->fBytes);
    }

    std::unique_ptr<NeoApp> fApplication;
    std::filesystem::path fFolder;
    std::string fPath;
    std::string fJournalPath;
    std::vector<uint8_t> fSample;
};

// Wherever a kill stops the commit, check and dump see the sample as it
// was; the raw bytes of some of those files do not hold together, which is
// what a check of the bytes alone would have reported.
TEST_F(HotJournalTest, CheckAndDumpJudgeTheFileAsTheRollbackWouldLeaveItAndWriteNothing) {
    JournalBeside none = JournalBeside::kTorn;
    const std::string sampleDump = DumpOf(fPath, none);
    EXPECT_EQ(none, JournalBeside::kNone);
    const std::vector<MemoryFileSystem> crashes = CrashesMidCommit();
    ASSERT_FALSE(crashes.empty());
    size_t hot = 0;
    size_t brokenRaw = 0;
    for (size_t i = 0; i < crashes.size(); ++i) {
        SCOPED_TRACE("crash " + std::to_string(i));
        Place(crashes[i]);
        const std::vector<uint8_t> file = Read(fPath);
        const std::vector<uint8_t> journal = Read(fJournalPath);
        std::vector<uint8_t> restored = file;
        const bool isHot = Journal::RollBackInMemory(restored, journal) == Journal::HeaderState::kValid;
        hot += isHot ? 1 : 0;
        if (!CheckFileBytes(file, &SampleRecordLayout).fViolations.empty()) ++brokenRaw;

        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCheckCommand(fPath, out, err), kToolDone) << out.str() << err.str();
        EXPECT_EQ(out.str(), "");
        const std::string note = isHot ? "note: a journal lies beside " : "note: a torn journal lies beside ";
        EXPECT_EQ(err.str().find(note + fPath), 0u) << err.str();

        JournalBeside seen = JournalBeside::kNone;
        EXPECT_EQ(DumpOf(fPath, seen), sampleDump);
        EXPECT_EQ(seen, isHot ? JournalBeside::kHot : JournalBeside::kTorn);
        EXPECT_EQ(Read(fPath), file);
        EXPECT_EQ(Read(fJournalPath), journal);
    }
    EXPECT_GT(hot, 0u);
    EXPECT_GT(brokenRaw, 0u);
}

TEST_F(HotJournalTest, RecoverRollsBackAndRemovesTheJournal) {
    const std::vector<MemoryFileSystem> crashes = CrashesMidCommit();
    ASSERT_FALSE(crashes.empty());
    // The last kill finds every change in place, and only the journal says otherwise.
    Place(crashes.back());
    ASSERT_NE(Read(fPath), fSample);
    std::ostringstream err;
    EXPECT_EQ(RunRecoverCommand(fPath, err), kToolDone);
    EXPECT_EQ(err.str(), fPath + ": rolled back the commit that was cut short\n");
    EXPECT_EQ(Read(fPath), fSample);
    EXPECT_FALSE(std::filesystem::exists(fJournalPath));

    std::ostringstream again;
    EXPECT_EQ(RunRecoverCommand(fPath, again), kToolDone);
    EXPECT_EQ(again.str(), fPath + ": no journal beside it, nothing to roll back\n");
    EXPECT_EQ(Read(fPath), fSample);
}

TEST_F(HotJournalTest, RecoverRemovesATornJournalAndKeepsTheFile) {
    Write(fJournalPath, {'K', 'J', 'O', 'U', 'R'});
    std::ostringstream err;
    EXPECT_EQ(RunRecoverCommand(fPath, err), kToolDone);
    EXPECT_EQ(err.str(), fPath + ": removed a torn journal, which held nothing\n");
    EXPECT_EQ(Read(fPath), fSample);
    EXPECT_FALSE(std::filesystem::exists(fJournalPath));
}

// A journal whose header holds but that asks for more than the file and
// it could ever restore is damaged: nothing judges the file through it.
TEST_F(HotJournalTest, ADamagedJournalIsReportedAndNothingIsJudged) {
    const std::vector<MemoryFileSystem> crashes = CrashesMidCommit();
    ASSERT_FALSE(crashes.empty());
    Place(crashes.back());
    std::vector<uint8_t> journal = Read(fJournalPath);
    Journal::Header header;
    MemoryFile journalFile(std::make_shared<MemoryFileData>(journal), false);
    ASSERT_EQ(Journal::ReadHeader(journalFile, header), Journal::HeaderState::kValid);
    header.fOriginal = uint64_t{Read(fPath).size()} + journal.size() + 1;
    Journal::WriteHeader(journal.data(), header);
    Write(fJournalPath, journal);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCheckCommand(fPath, out, err), kToolFailed);
    EXPECT_EQ(err.str(), "kestro-db: " + fPath + ": the journal beside it is damaged\n");
    EXPECT_EQ(out.str(), "");
}

// The commands of a file that a writer in another process holds in the
// middle of its commit: each is refused, "in use", and nothing changes; the
// writer's commit then goes through.
TEST_F(HotJournalTest, EveryCommandKeepsOutOfAFileAWriterHolds) {
    StoppedWriter writer(fFolder, kWindowsPath);
    ASSERT_TRUE(writer.Stopped());
    const std::vector<uint8_t> file = Read(fPath);
    const std::vector<uint8_t> journal = Read(fJournalPath);
    ASSERT_FALSE(journal.empty());
    const std::string inUse = "is in use by another program";

    std::ostringstream checkOut;
    std::ostringstream checkErr;
    EXPECT_EQ(RunCheckCommand(fPath, checkOut, checkErr), kToolFailed);
    EXPECT_EQ(checkErr.str().find("kestro-db: " + fPath + ": " + inUse), 0u) << checkErr.str();
    DatabaseSummary summary;
    std::string message;
    EXPECT_NE(SummarizeDatabaseFile(fPath, summary, message), 0);
    EXPECT_EQ(message.find(inUse), 0u) << message;
    std::ostringstream recoverErr;
    EXPECT_EQ(RunRecoverCommand(fPath, recoverErr), kToolFailed);
    EXPECT_EQ(recoverErr.str().find("kestro-db: " + fPath + ": " + inUse), 0u) << recoverErr.str();
    EXPECT_EQ(Read(fPath), file);
    EXPECT_EQ(Read(fJournalPath), journal);

    ASSERT_EQ(writer.Finish(), 0);
    EXPECT_FALSE(std::filesystem::exists(fJournalPath));
    std::vector<uint8_t> committed = fSample;
    if (committed.size() < Pager::kPageSize) committed.resize(Pager::kPageSize);
    std::fill(committed.begin(), committed.begin() + Pager::kPageSize, 'w');
    committed.insert(committed.end(), {'e', 'n', 'd'});
    EXPECT_EQ(Read(fPath), committed);
}

// The journal of a commit cut short on the sample, beside another file of
// that name (the sample with other items added): check and dump judge the
// file as it is and say why; recover sets the journal aside.
TEST_F(HotJournalTest, AJournalOfAnotherFileIsNeverRolledBack) {
    const std::vector<MemoryFileSystem> crashes = CrashesMidCommit();
    ASSERT_FALSE(crashes.empty());
    const std::vector<uint8_t> journal = crashes.back().Find(Pager::JournalPath(kWindowsPath))->fBytes;
    const std::vector<uint8_t> other = SampleWithItems(5);
    ASSERT_NE(other, fSample);
    Write(fPath, other);
    JournalBeside none = JournalBeside::kTorn;
    const std::string otherDump = DumpOf(fPath, none);
    Write(fJournalPath, journal);

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCheckCommand(fPath, out, err), kToolDone) << out.str() << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().find("note: a journal written for another file lies beside " + fPath), 0u) << err.str();
    JournalBeside seen = JournalBeside::kNone;
    EXPECT_EQ(DumpOf(fPath, seen), otherDump);
    EXPECT_EQ(seen, JournalBeside::kForeign);
    EXPECT_EQ(Read(fPath), other);
    EXPECT_EQ(Read(fJournalPath), journal);

    std::ostringstream recovered;
    EXPECT_EQ(RunRecoverCommand(fPath, recovered), kToolDone);
    EXPECT_EQ(recovered.str(),
              fPath + ": set aside a journal written for another file, as " + fJournalPath + ".foreign\n");
    EXPECT_EQ(Read(fPath), other);
    EXPECT_FALSE(std::filesystem::exists(fJournalPath));
    EXPECT_EQ(Read(fJournalPath + ".foreign"), journal);
}

}  // namespace
