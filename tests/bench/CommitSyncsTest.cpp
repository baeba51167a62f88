#include "bench/CommitSyncs.h"

#include <gtest/gtest.h>

#include <memory>

#include "bench/BenchRecord.h"
#include "objectdb/base/NeoApp.h"
#include "tests/TempFolder.h"

namespace KESTRO_UNITY_ID {

using Record = BenchRecordOf<60>;

class CommitSyncsTest : public testing::TestWithParam<CommitShape> {
protected:
    void SetUp() override {
        fApplication = std::make_unique<NeoApp>();
        RegisterDatabaseClasses();
        new CNeoMetaClass(Record().ClassId(), 1, "SyncRecord", &Record::New, nullptr, kNeoNullTag);
    }
    void TearDown() override { fApplication.reset(); }

    std::unique_ptr<NeoApp> fApplication;
    TempFolder fFolder{"bench-syncs"};
};

// The benchmarks time SQLite at the setting whose commit syncs as often as
// ours: neither side's time is bought with a guarantee the other keeps.
TEST_P(CommitSyncsTest, SqliteSyncsAsOftenAsOurCommitAtTheBenchmarksSetting) {
    const char* synchronous = SqliteSynchronous(GetParam());
    const SyncCounts counts = CountCommitSyncs<Record>(fFolder.Path(), GetParam(), synchronous);
    EXPECT_GT(counts.fOurs, 0);
    EXPECT_EQ(counts.fSqlite, counts.fOurs) << "SQLite at synchronous=" << synchronous;
}

// The count sees SQLite's folder syncs: EXTRA syncs the folder once more,
// after the journal is deleted.
TEST_P(CommitSyncsTest, CountsTheFolderSyncThatExtraAdds) {
    const SyncCounts full = CountCommitSyncs<Record>(fFolder.Path(), GetParam(), "FULL");
    const SyncCounts extra = CountCommitSyncs<Record>(fFolder.Path(), GetParam(), "EXTRA");
    EXPECT_EQ(extra.fSqlite, full.fSqlite + 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CommitSyncsTest, testing::Values(CommitShape::ChangeOne, CommitShape::AddMany),
                         [](const testing::TestParamInfo<CommitShape>& info) {
                             return info.param == CommitShape::ChangeOne ? std::string("ChangeOne")
                                                                         : std::string("AddMany");
                         });

}  // namespace KESTRO_UNITY_ID
