/*
 * Deletes an e-mail from a saved game and checks what remains in its received and read records.
 * SetUp writes two stores, one with the assets and one with the game and its records, and closes
 * both. The test then opens them through GameDatabase, deletes, commits, and opens them again for
 * reading, so the comparison is with written data and not with objects still in memory. Cases name
 * assets by index, since the real ids are known only once the assets have been added.
 */
#include "platform/DatabaseHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "tests/content/GameDatabaseFixture.h"

namespace KESTRO_UNITY_ID {

// Asset 0 and 1 are e-mails of the content; the records list them by index.
struct DeleteEmailCase {
    const char* name;
    // Order and repeats matter: the ids are added in this order and the lists are compared element
    // by element.
    std::vector<int> received;
    std::vector<int> read;
    // When false, no read record is made, and read and readAfter are not looked at.
    bool hasReadRecord;
    int deleted;  // an index, or -1 for an id that names no asset
    std::vector<int> receivedAfter;
    std::vector<int> readAfter;
};

class DeleteEmailTest : public GameDatabaseFixture, public testing::WithParamInterface<DeleteEmailCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterPersistentClasses());
        const DeleteEmailCase& c = GetParam();
        {
            GameStore content(kContentPath);
            ASSERT_EQ(content.Create(), 0);
            ASSERT_EQ(content.OpenOrCreate(kGenericRead | kGenericWrite), 0);
            // Makes this store the current database while its objects are added; the state store
            // gets a scope of its own below.
            CurrentDatabaseScope scope(&content);
            // Try hands back a failure as a number, with 0 for a body that ran through, so a
            // failing store ends the set-up here.
            ASSERT_EQ(CNeoFailure::Try([&] {
                          for (int32_t& id : fAssetIds) {
                              ObjectRef<KVAssetRef> asset(new KVAssetRef(), kAdoptRef);
                              content.AddObject(asset.Get(), 1, 0);
                              // Read after AddObject, then kept so that Asset and Indexes can
                              // translate between case indexes and ids.
                              id = asset->fID;
                          }
                          content.Commit(false);
                      }),
                      0);
            content.Close(false);
        }
        GameStore state(kStatePath);
        ASSERT_EQ(state.Create(), 0);
        ASSERT_EQ(state.OpenOrCreate(kGenericRead | kGenericWrite), 0);
        CurrentDatabaseScope scope(&state);
        ASSERT_EQ(CNeoFailure::Try([&] {
                      ObjectRef<KVGameState> game(new KVGameState(), kAdoptRef);
                      ObjectRef<KVEmail> email(new KVEmail(), kAdoptRef);
                      // The record is added before its id is put into the game: the game refers to
                      // its records by id, not by pointer.
                      state.AddObject(email.Get(), 1, 0);
                      for (int index : c.received) email->Add(Asset(index).Get());
                      game->SetEmailId(email->fID);
                      if (c.hasReadRecord) {
                          ObjectRef<KVEmailRead> read(new KVEmailRead(), kAdoptRef);
                          state.AddObject(read.Get(), 1, 0);
                          for (int index : c.read) read->Add(Asset(index).Get());
                          game->SetEmailReadId(read->fID);
                      }
                      // Added last, when the ids of its records are already set.
                      state.AddObject(game.Get(), 1, 0);
                      fGameId = game->fID;
                      state.Commit(false);
                  }),
                  0);
        state.Close(false);
    }

    // A stand-in carrying the asset's id, enough for the records.
    ObjectRef<KVAssetRef> Asset(int index) {
        ObjectRef<KVAssetRef> asset(new KVAssetRef(), kAdoptRef);
        asset->fID = fAssetIds[index];
        return asset;
    }

    // Turns stored ids back into case indexes. An id of neither asset becomes -1, which no
    // expected list contains, so a stray entry shows up as a mismatch.
    std::vector<int> Indexes(IdList& items) {
        std::vector<int> indexes;
        for (int32_t i = 0; i < static_cast<int32_t>(items.Count()); ++i) {
            const int32_t id = *items.SeekValue(i);
            indexes.push_back(id == fAssetIds[0] ? 0 : id == fAssetIds[1] ? 1 : -1);
        }
        return indexes;
    }

    int32_t fAssetIds[2] = {};
    int32_t fGameId = 0;
};

TEST_P(DeleteEmailTest, RemovesTheEmailFromBothRecordsOrChangesNothing) {
    const DeleteEmailCase& c = GetParam();
    {
        // Only the content path is given, yet the game, an object of the state store, is found
        // through this database.
        GameDatabase database{Path(String(kContentPath))};
        ASSERT_TRUE(database.Open(GameDatabase::kModeReadWrite));
        ObjectRef<KVGameState> game = FindContent<KVGameState>(fGameId, &database);
        ASSERT_FALSE(game.IsNull());
        // An unknown id is tried with 0x7FFF0000, which is meant to match neither asset.
        const int32_t id = c.deleted >= 0 ? fAssetIds[c.deleted] : 0x7FFF0000;
        DeleteEmailByRef(&id, game.Get(), &database);
        // The id is passed by address, so this makes sure that the call left it alone.
        EXPECT_EQ(id, c.deleted >= 0 ? fAssetIds[c.deleted] : 0x7FFF0000);
        // Lets go of the test's reference to the game, so none is held here during the commit.
        game = ObjectRef<KVGameState>();
        ASSERT_EQ(CNeoFailure::Try([&] { database.Commit(); }), 0);
    }
    // What the saved game holds once written and read again.
    GameDatabase database{Path(String(kContentPath))};
    ASSERT_TRUE(database.Open(GameDatabase::kModeRead));
    ObjectRef<KVGameState> game = FindContent<KVGameState>(fGameId, &database);
    ASSERT_FALSE(game.IsNull());
    ObjectRef<KVEmail> email = game->GetEmail(&database);
    ASSERT_FALSE(email.IsNull());
    EXPECT_EQ(Indexes(email->Items()), c.receivedAfter);
    // The body holds 4 bytes per id: one e-mail left gives 4, none left gives 0.
    EXPECT_EQ(email->fBody.GetSize(), c.receivedAfter.size() * 4);
    ObjectRef<KVEmailRead> read = game->GetEmailRead(&database);
    // A deletion neither creates nor removes the read record, even when its list becomes empty.
    ASSERT_EQ(read.IsNull(), !c.hasReadRecord);
    if (!read.IsNull()) {
        EXPECT_EQ(Indexes(read->Items()), c.readAfter);
        EXPECT_EQ(read->fBody.GetSize(), c.readAfter.size() * 4);
    }
}

// One entry goes per call: {0, 1, 0} without asset 0 is {1, 0}. An e-mail missing from the read
// list is still taken out of the received one, but when the game has no read record at all the
// received list stays whole too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteEmailTest,
    testing::Values(DeleteEmailCase{"ReceivedAndRead", {0, 1}, {1, 0}, true, 0, {1}, {1}},
                    DeleteEmailCase{"ReceivedButNotRead", {0, 1}, {1}, true, 0, {1}, {1}},
                    DeleteEmailCase{"TheOnlyEmailLeavesNoData", {1}, {1}, true, 1, {}, {}},
                    DeleteEmailCase{"OnlyTheFirstOfTwoEntries", {0, 1, 0}, {0}, true, 0, {1, 0}, {}},
                    DeleteEmailCase{"NoReadRecordChangesNothing", {0, 1}, {}, false, 0, {0, 1}, {}},
                    DeleteEmailCase{"UnknownIdChangesNothing", {0, 1}, {0}, true, -1, {0, 1}, {0}}),
    [](const testing::TestParamInfo<DeleteEmailCase>& info) { return std::string(info.param.name); });

}  // namespace
