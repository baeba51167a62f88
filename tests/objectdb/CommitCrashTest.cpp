// A commit is all-or-nothing whatever stops it: every change it makes to the
// file system fails in turn (a failed write, sync, length change, creation,
// deletion or folder sync), a power cut drops every unsynced write after each
// fault and at the moment of each (or every unsynced write but the file's,
// which a disk may write back early), and a committing process is killed at
// random moments. After each,
// the file, once an open has rolled back what was left behind, holds the last
// commit or the one that was under way, and nothing else. The same holds for
// the commit made after a failed one and a Revert, wherever the first failed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/MountedFileSystem.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/file/Pager.h"
#include "tests/TempFolder.h"
#include "tests/objectdb/CrashFileSystem.h"
#include "tests/objectdb/FileCheckSupport.h"
#include "tests/objectdb/ObjectTestSupport.h"
#include "tests/objectdb/StreamTestSupport.h"

namespace KESTRO_UNITY_ID {

constexpr const char* kPath = "C:\\Data\\Game.db";

class CommitCrashTest : public ObjectsFixture {
protected:
    // The file after the rollback an open performs on what image holds.
    static std::vector<uint8_t> Recovered(MemoryFileSystem image) {
        Pager pager;
        EXPECT_EQ(pager.Open(image, kPath, true), kestro::host::FileError::None);
        pager.Close();
        EXPECT_EQ(image.Find(Pager::JournalPath(kPath)), nullptr);
        std::shared_ptr<MemoryFileData> data = image.Find(kPath);
        return data != nullptr ? data->fBytes : std::vector<uint8_t>{};
    }

    // Opens the database in files, changes it as every run of the sweep does,
    // then commits with the nth change failing (0: none). Answers whether the
    // commit succeeded.
    bool ChangeAndCommit(CrashFileSystem& files, uint64_t nth) {
        const DatabaseFilesScope filesScope(&files);
        bool done = false;
        {
            std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
            EXPECT_EQ(store->Open(kReadWrite, false), 0);
            for (int32_t i = 0; i < 30; ++i) Add(store.get(), 5000 + i);
            for (int32_t id : {fBase, fBase + 7, fBase + 33}) {
                ObjectRef<CNeoPersist> found = Find(store.get(), Thing::kClassId, id);
                EXPECT_NE(found.Get(), nullptr);
                static_cast<Thing*>(found.Get())->fValue = -id;
                found->ApplyStateEvent(CNeoPersist::kEventModified);
            }
            files.FailAt(nth);
            done = CNeoFailure::Try([&] { store->Commit(false); }) == 0;
            files.FailAt(0);
            store->Close(false);
        }
        return done;
    }

    // The Things of store: (ID, value) of each, in ID order.
    using Things = std::vector<std::pair<int32_t, int32_t>>;
    static Things ThingsOf(CNeoObjectStore& store) {
        Things things;
        CNeoCursor* cursor = store.NewClassIterator(Thing::kClassId, nullptr, false, 1, 0);
        ClassIteratorHolder holder(cursor);
        for (CNeoPersist* object = cursor != nullptr ? cursor->CurrentObject() : nullptr; object != nullptr;
             object = cursor->NextObject()) {
            things.emplace_back(object->fID, static_cast<Thing*>(object)->fValue);
        }
        std::sort(things.begin(), things.end());
        return things;
    }

    // The Things of the file that image holds once an open has rolled back
    // what was left behind, with the raw check of its bytes; a file that does
    // not open fails the test.
    Things RecoveredThings(MemoryFileSystem image, const std::string& where) {
        const std::vector<uint8_t> bytes = Recovered(std::move(image));
        const CheckResult check = CheckFileBytes(bytes);
        EXPECT_TRUE(check.fViolations.empty()) << where << "\n" << check.Text();
        MemoryFileSystem files;
        files.Add(kPath, bytes);
        const DatabaseFilesScope filesScope(&files);
        Things things;
        const int32_t failed = CNeoFailure::Try([&] {
            std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
            if (store->Open(kGenericRead, false) != 0) CNeoFailure::FailBadData();
            things = ThingsOf(*store);
            store->Close(false);
        });
        EXPECT_EQ(failed, 0) << where << ": the file does not open";
        return things;
    }

    // The first change: 30 Things added, three changed.
    void FirstChange(CNeoObjectStore* store) {
        for (int32_t i = 0; i < 30; ++i) Add(store, 5000 + i);
        for (int32_t id : {fBase, fBase + 7, fBase + 33}) {
            ObjectRef<CNeoPersist> found = Find(store, Thing::kClassId, id);
            ASSERT_NE(found.Get(), nullptr);
            static_cast<Thing*>(found.Get())->fValue = -id;
            found->ApplyStateEvent(CNeoPersist::kEventModified);
        }
    }

    // The second change, made on whatever the first left: 12 Things added,
    // one changed.
    void SecondChange(CNeoObjectStore* store) {
        for (int32_t i = 0; i < 12; ++i) Add(store, 7000 + i);
        ObjectRef<CNeoPersist> found = Find(store, Thing::kClassId, fBase + 1);
        ASSERT_NE(found.Get(), nullptr);
        static_cast<Thing*>(found.Get())->fValue = 4242;
        found->ApplyStateEvent(CNeoPersist::kEventModified);
    }

    struct Session {
        bool fFirstDone = false;
        bool fSecondDone = false;
        bool fSecondStruck = false;
        Things fAfterFirst;  // what the store showed after the first commit (and the Revert of a failed one)
        Things fAfterSecond;
    };

    // Commits the first change with its nth file change failing (0: none),
    // reverts when that failed, then commits the second change with its mth
    // file change failing.
    Session FailAndCommitAgain(CrashFileSystem& files, uint64_t nth, uint64_t mth) {
        const DatabaseFilesScope filesScope(&files);
        Session session;
        {
            std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
            EXPECT_EQ(store->Open(kReadWrite, false), 0);
            FirstChange(store.get());
            files.FailAt(nth);
            session.fFirstDone = CNeoFailure::Try([&] { store->Commit(false); }) == 0;
            files.FailAt(0);
            // What the failure asks for before the store is used again.
            if (!session.fFirstDone) {
                EXPECT_EQ(CNeoFailure::Try([&] { store->Revert(); }), 0);
            }
            session.fAfterFirst = ThingsOf(*store);
            SecondChange(store.get());
            session.fAfterSecond = ThingsOf(*store);
            const uint64_t changesBefore = files.Changes();
            files.FailAt(mth);
            session.fSecondDone = CNeoFailure::Try([&] { store->Commit(false); }) == 0;
            session.fSecondStruck = files.Changes() - changesBefore >= mth;
            files.FailAt(0);
            store->Close(false);
        }
        return session;
    }

    int32_t fBase = 0;
};

TEST_F(CommitCrashTest, EveryFaultOnTheWayLeavesTheOldCommitOrTheNew) {
    {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 7);
        fBase = store->fNextID;
        for (int32_t i = 0; i < 60; ++i) Add(store.get(), 1000 + i);
        store->Commit(false);
        store->Close(false);
    }
    MemoryFileSystem base;
    base.Add(kPath, Bytes(kPath));
    const std::vector<uint8_t> before = Bytes(kPath);
    CrashFileSystem clean(base);
    ASSERT_TRUE(ChangeAndCommit(clean, 0));
    const std::vector<uint8_t> after = clean.Live().Find(kPath)->fBytes;
    ASSERT_NE(after, before);
    ExpectFileHolds(before);
    ExpectFileHolds(after);

    uint64_t nth = 1;
    for (;; ++nth) {
        ASSERT_LT(nth, 1000u) << "the commit never succeeds";
        CrashFileSystem files(base);
        const bool done = ChangeAndCommit(files, nth);
        ASSERT_TRUE(done || files.Struck()) << "fault at change " << nth;
        const std::vector<uint8_t> left = Recovered(files.Image());
        ASSERT_TRUE(left == before || left == after) << "fault at change " << nth;
        if (done) {
            EXPECT_TRUE(left == after) << "fault at change " << nth;
        }
        if (files.Struck()) {
            const std::vector<uint8_t> cut = Recovered(files.CrashImageAtFault());
            ASSERT_TRUE(cut == before || cut == after) << "power cut at change " << nth;
            const std::vector<uint8_t> early = Recovered(files.CrashImageAtFaultKeeping(kPath));
            ASSERT_TRUE(early == before || early == after)
                << "power cut at change " << nth << ", the file's writes on the disk early";
        }
        const std::vector<uint8_t> cut = Recovered(files.CrashImage());
        ASSERT_TRUE(cut == before || cut == after) << "power cut after a fault at change " << nth;
        const std::vector<uint8_t> early = Recovered(files.CrashImageKeeping(kPath));
        ASSERT_TRUE(early == before || early == after)
            << "power cut after a fault at change " << nth << ", the file's writes on the disk early";
        if (done) {
            EXPECT_TRUE(cut == after) << "fault at change " << nth;
        }
        if (done && !files.Struck()) break;
    }
    EXPECT_GT(nth, 5u);
}

// When the first commit fails at any change it makes (the deletion of the
// journal, its commit point, among them) and the store is reverted, the
// second commit starts from a file that holds a commit, and a power cut at
// any change of that commit leaves a file that opens, holds together and
// holds a commit: the one before, the one the Revert showed, or the second.
TEST_F(CommitCrashTest, ACommitAfterAFailedOneAndARevertIsAllOrNothingToo) {
    {
        std::unique_ptr<CNeoObjectStore> store = OpenDatabase(kPath, 7);
        fBase = store->fNextID;
        for (int32_t i = 0; i < 60; ++i) Add(store.get(), 1000 + i);
        store->Commit(false);
        store->Close(false);
    }
    MemoryFileSystem base;
    base.Add(kPath, Bytes(kPath));
    const Things before = RecoveredThings(base, "the first file");

    uint64_t firstFaults = 0;
    for (uint64_t nth = 1;; ++nth) {
        ASSERT_LT(nth, 1000u) << "the first commit never succeeds";
        bool firstDone = false;
        for (uint64_t mth = 1;; ++mth) {
            ASSERT_LT(mth, 1000u) << "the second commit never succeeds";
            const std::string where = "fault at change " + std::to_string(nth) + " of the first commit, " +
                                      std::to_string(mth) + " of the second";
            CrashFileSystem files(base);
            const Session session = FailAndCommitAgain(files, nth, mth);
            firstDone = session.fFirstDone;
            // A failed commit shows the last one after the Revert; one that
            // failed past its commit point may show itself.
            ASSERT_TRUE(session.fAfterFirst == before || session.fAfterFirst.size() == before.size() + 30) << where;
            std::vector<Things> allowed = {before, session.fAfterFirst, session.fAfterSecond};
            auto allowedHas = [&](const Things& things) {
                return std::find(allowed.begin(), allowed.end(), things) != allowed.end();
            };
            if (files.Struck()) {
                ASSERT_TRUE(allowedHas(RecoveredThings(files.CrashImageAtFault(), "power cut at the " + where)))
                    << "power cut at the " << where;
            }
            const Things left = RecoveredThings(files.CrashImage(), "power cut after the " + where);
            ASSERT_TRUE(allowedHas(left)) << "power cut after the " << where;
            if (session.fSecondDone) {
                EXPECT_EQ(left, session.fAfterSecond) << where;
            }
            if (session.fSecondDone && !session.fSecondStruck) break;
        }
        if (firstDone) break;
        ++firstFaults;
    }
    EXPECT_GT(firstFaults, 5u);
}

// A child process commits again and again into a real folder, reporting each
// commit through a pipe, and is killed at a random moment. The file must open,
// hold together, and hold the last commit reported or the next one.
TEST_F(CommitCrashTest, AKilledCommitLeavesTheLastCommitOrTheNext) {
    const TempFolder root("kill");
    std::filesystem::create_directories(root / "Data");
    kestro::host::MountedFileSystem disk;
    ASSERT_TRUE(disk.Mount({'C', kestro::host::DriveType::Fixed, "DATA", root.Path()}));
    const DatabaseFilesScope filesScope(&disk);
    {
        std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
        ASSERT_EQ(store->Create(), 0);
        ASSERT_EQ(store->Open(kReadWrite, true), 0);
        store->Commit(false);
        store->Close(false);
    }

    std::mt19937 random(20240611);
    int32_t committed = 0;
    for (int kill = 0; kill < 50; ++kill) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
            if (CNeoFailure::Try([&] { store->Open(kReadWrite, false); }) != 0) ::_exit(2);
            const int32_t opened = -1;
            if (::write(report[1], &opened, sizeof opened) != sizeof opened) ::_exit(4);
            for (int32_t round = committed + 1;; ++round) {
                for (int32_t i = 0; i < 1 + round % 5; ++i) Add(store.get(), round);
                if (CNeoFailure::Try([&] { store->Commit(false); }) != 0) ::_exit(3);
                if (::write(report[1], &round, sizeof round) != sizeof round) ::_exit(4);
            }
        }
        ::close(report[1]);
        // The kill falls somewhere in the first few commits after the open.
        int32_t round = 0;
        ASSERT_EQ(::read(report[0], &round, sizeof round), static_cast<ssize_t>(sizeof round));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
        while (::read(report[0], &round, sizeof round) == sizeof round) committed = round;
        ::close(report[0]);

        std::unique_ptr<CNeoObjectStore> store = NewStore(kPath);
        ASSERT_EQ(CNeoFailure::Try([&] { store->Open(kReadWrite, false); }), 0) << "kill " << kill;
        const int32_t count = store->CountObjects(Thing::kClassId, 0);
        store->Close(false);
        int32_t expected = 0;
        int32_t next = 0;
        for (int32_t r = 1; r <= committed; ++r) expected += 1 + r % 5;
        next = expected + 1 + (committed + 1) % 5;
        ASSERT_TRUE(count == expected || count == next)
            << "kill " << kill << ": " << count << " objects after commit " << committed;
        if (count == next) ++committed;
        std::ifstream in(root / "Data" / "Game.db", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const CheckResult check = CheckFileBytes(bytes);
        ASSERT_TRUE(check.fViolations.empty()) << "kill " << kill << ": " << check.Text();
    }
}

}  // namespace
