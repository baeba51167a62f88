// The saved game's records tied to the saved-state store and the game state:
// attaching and detaching each id record, linking an existing one, adding and
// removing entries through the helpers, and the game state's own place in
// the store.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "objectdb/base/FailureFrame.h"
#include "tests/content/GameDatabaseFixture.h"

namespace KESTRO_UNITY_ID {

// A stand-in for a content object the records name by id.
class Named : public KVTrigger {
public:
    // The id is set by hand, so the object can be named in a record without being added to a
    // store.
    explicit Named(int32_t id) { fID = id; }
};

// Both files empty, open for reading and writing, the database current.
class SavedStateLinksFixture : public GameDatabaseFixture {
protected:
    void SetUp() override {
        // The classes are registered and both files made before the database is opened on them. A
        // failed ASSERT ends the set-up at that step.
        ASSERT_TRUE(RegisterPersistentClasses());
        MakeFile(kContentPath);
        MakeFile(kStatePath);
        ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeReadWrite));
        fDatabase.MakeCurrent();
    }

    // Commits both stores, closes and opens again.
    void Reopen() {
        // The commit comes first because the tests look for their changes in the files after the
        // second Open. Callers keep their object references inside the lambda given to Try, so
        // these are released before the database closes.
        ASSERT_EQ(CNeoFailure::Try([&] { fDatabase.Commit(); }), 0);
        ASSERT_TRUE(fDatabase.Close());
        ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeReadWrite));
    }

    // A new game state added to the saved-state store.
    ObjectRef<KVGameState> NewGameState() {
        ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
        // This is an EXPECT because the function returns a value, and a googletest ASSERT can be
        // used only where the function returns void.
        EXPECT_TRUE(AddGameState(&fDatabase, state.Get()));
        return state;
    }

    GameDatabase fDatabase{Path(String(kContentPath))};
};

// One row per record class, each operation through the class's own
// instantiation, and what the game state's field and lookup answer.
struct LinkCase {
    const char* fName;
    std::function<CNeoPersist*()> fMake;
    std::function<bool(GameDatabase*, CNeoPersist*, KVGameState*)> fAttach;
    std::function<void(GameDatabase*, CNeoPersist*, KVGameState*)> fDetach;
    // There is no database argument, as linking only writes the record's id into the game state.
    // The rows pass a null database to LinkRecord.
    std::function<bool(CNeoPersist*, KVGameState*)> fLink;
    // There is no record argument either. The record class fixed in the row decides which field of
    // the game state is cleared.
    std::function<void(bool, KVGameState*)> fUnlink;
    std::function<int32_t(const KVGameState&)> fField;
    // The answer is given as the base type, so rows for different record classes can share one
    // signature.
    std::function<ObjectRef<CNeoPersist>(const KVGameState&, GameDatabase*)> fLookup;
};

// Builds the row for record class R. The lambdas cast the base pointer to R without a check, so a
// row's operations may be given only records from that same row's fMake. The two member pointers
// are captured by value and stay valid for as long as the row does.
template <class R>
LinkCase Linked(const char* name, int32_t (KVGameState::*field)() const,
                ObjectRef<R> (KVGameState::*lookup)(GameDatabase*) const) {
    return LinkCase{
        name,
        [] { return new R(); },
        [](GameDatabase* d, CNeoPersist* r, KVGameState* s) { return AttachRecord(d, static_cast<R*>(r), s); },
        [](GameDatabase* d, CNeoPersist* r, KVGameState* s) { DetachRecord(d, static_cast<R*>(r), s); },
        [](CNeoPersist* r, KVGameState* s) { return LinkRecord(nullptr, static_cast<R*>(r), s); },
        [](bool flag, KVGameState* s) { UnlinkRecord<R>(flag, s); },
        [field](const KVGameState& s) { return (s.*field)(); },
        [lookup](const KVGameState& s, GameDatabase* d) { return ObjectRef<CNeoPersist>((s.*lookup)(d).Get()); }};
}

class SavedStateLinkTest : public SavedStateLinksFixture, public testing::WithParamInterface<LinkCase> {};

// Attaching stores the record and names it in its own field of the game
// state, which finds it again after a reopen; detaching clears the field
// and takes the record out of the store.
TEST_P(SavedStateLinkTest, AttachedRecordIsFoundThroughTheGameStateUntilDetached) {
    const LinkCase& c = GetParam();
    int32_t stateId = 0;
    int32_t recordId = 0;
    // An ASSERT that fails in here leaves the lambda, not the test. The ids are therefore declared
    // outside, where the second half can still read them.
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<KVGameState> state = NewGameState();
                  ObjectRef<CNeoPersist> record(c.fMake(), kAdoptRef);
                  // The game state is set clean first, so the kChanged seen after attaching can
                  // come only from the attach.
                  state->SetDirty(CNeoPersist::kClean);
                  EXPECT_TRUE(c.fAttach(&fDatabase, record.Get(), state.Get()));
                  EXPECT_EQ(state->Dirty(), CNeoPersist::kChanged);
                  // The record was made without an id of its own choosing, so a nonzero value here
                  // shows that attaching gave it one. The game state's field must hold that same
                  // number.
                  recordId = record->fID;
                  ASSERT_NE(recordId, 0);
                  EXPECT_EQ(c.fField(*state.Get()), recordId);
                  stateId = state->fID;
              }),
              0);
    Reopen();
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<KVGameState> state = FindContent<KVGameState>(stateId, &fDatabase);
                  ASSERT_FALSE(state.IsNull());
                  // The lookup starts from the id stored in the reloaded game state, so it
                  // succeeds only if both the field and the record reached the file.
                  ObjectRef<CNeoPersist> record = c.fLookup(*state.Get(), &fDatabase);
                  ASSERT_FALSE(record.IsNull());
                  EXPECT_EQ(record->fID, recordId);
                  const int32_t classId = record->ClassId();
                  EXPECT_EQ(fDatabase.CountObjects(classId, false), 1);

                  // After the detach the record is looked for in two ways, by counting its class
                  // and by its old id, so a leftover in either place is noticed.
                  c.fDetach(&fDatabase, record.Get(), state.Get());
                  EXPECT_EQ(c.fField(*state.Get()), 0);
                  EXPECT_EQ(fDatabase.CountObjects(classId, false), 0);
                  EXPECT_TRUE(FindContentObject(classId, recordId, &fDatabase).IsNull());
              }),
              0);
}

// Linking names a record that already has its id; unlinking clears the
// field only when asked; null arguments change nothing.
TEST_P(SavedStateLinkTest, LinkNamesTheRecordAndUnlinkClearsOnlyWhenAsked) {
    const LinkCase& c = GetParam();
    // The game state lives on the stack and belongs to no store, so what follows rests on its
    // fields in memory alone.
    KVGameState state;
    ObjectRef<CNeoPersist> record(c.fMake(), kAdoptRef);
    record->fID = 0x1234;
    // Link and attach are each tried with one argument missing at a time. All four calls must
    // return false, and the field checked afterwards must still be 0.
    EXPECT_FALSE(c.fLink(nullptr, &state));
    EXPECT_FALSE(c.fLink(record.Get(), nullptr));
    EXPECT_FALSE(c.fAttach(&fDatabase, nullptr, &state));
    EXPECT_FALSE(c.fAttach(&fDatabase, record.Get(), nullptr));
    EXPECT_EQ(c.fField(state), 0);

    EXPECT_TRUE(c.fLink(record.Get(), &state));
    EXPECT_EQ(c.fField(state), 0x1234);
    c.fUnlink(false, &state);
    EXPECT_EQ(c.fField(state), 0x1234);
    // A null game state must be accepted even when clearing is asked for. The next call does the
    // real clearing, taking the field from 0x1234 to 0.
    c.fUnlink(true, nullptr);
    c.fUnlink(true, &state);
    EXPECT_EQ(c.fField(state), 0);
    // Nothing is compared after this call. Detaching a null record simply has to return.
    c.fDetach(&fDatabase, nullptr, &state);
}

// Each row pairs a record class with the id getter and the lookup of the same field; mixing two
// fields would make the checks read the wrong one. The names become test name suffixes, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Records, SavedStateLinkTest,
    testing::Values(
        Linked<KVConversationHistory>("History", &KVGameState::GetHistoryId, &KVGameState::GetConversationHistory),
        Linked<KVPDANotes>("Notes", &KVGameState::GetNotesId, &KVGameState::GetPDANotes),
        Linked<KVEmail>("Email", &KVGameState::GetEmailId, &KVGameState::GetEmail),
        Linked<KVEmailRead>("EmailRead", &KVGameState::GetEmailReadId, &KVGameState::GetEmailRead),
        Linked<KVEmailPending>("EmailPending", &KVGameState::GetEmailPendingId, &KVGameState::GetEmailPending)),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.fName); });

class SavedStateEntriesTest : public SavedStateLinksFixture {};

// A stored record filled through the helpers keeps its ids across a reopen;
// the helpers refuse null objects and records.
TEST_F(SavedStateEntriesTest, EntriesAddedThroughTheHelpersAreStored) {
    int32_t stateId = 0;
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<KVGameState> state = NewGameState();
                  ObjectRef<KVEmail> email(new KVEmail(), kAdoptRef);
                  ObjectRef<KVConversationHistory> history(new KVConversationHistory(), kAdoptRef);
                  ASSERT_TRUE(AttachRecord(&fDatabase, email.Get(), state.Get()));
                  ASSERT_TRUE(AttachRecord(&fDatabase, history.Get(), state.Get()));
                  const Named one(1);
                  const Named two(2);
                  const Named three(3);
                  // The ids go in as 3, 1, 2, an order that is neither ascending nor descending.
                  // With 1 taken out again the list must read 3, 2, which shows that e-mail
                  // entries keep the order of adding.
                  for (const Named* object : {&three, &one, &two}) {
                      EXPECT_TRUE(AddRecordEntry(&fDatabase, object, email.Get()));
                  }
                  EXPECT_TRUE(RemoveRecordEntry(&fDatabase, &one, email.Get()));
                  EXPECT_FALSE(AddRecordEntry(&fDatabase, nullptr, email.Get()));
                  // The cast gives the null pointer a record type, which the helper needs in order
                  // to know whose entry list is meant.
                  EXPECT_FALSE(RemoveRecordEntry(&fDatabase, &one, static_cast<KVEmail*>(nullptr)));

                  // The visits are added as 9, 7, 5 and 7 is removed, so the stored list must come
                  // back sorted as 5, 9. The count of 4 on conversation 9 is there to show what
                  // happens to counts in the file.
                  const ConversationVisit later(9, 4);
                  const ConversationVisit earlier(5, 1);
                  const ConversationVisit gone(7, 1);
                  EXPECT_TRUE(AddRecordEntry(&fDatabase, &later, history.Get()));
                  EXPECT_TRUE(AddRecordEntry(&fDatabase, &gone, history.Get()));
                  EXPECT_TRUE(AddRecordEntry(&fDatabase, &earlier, history.Get()));
                  EXPECT_TRUE(RemoveRecordEntry(&fDatabase, &gone, history.Get()));
                  EXPECT_FALSE(AddRecordEntry(&fDatabase, static_cast<const ConversationVisit*>(nullptr),
                                              history.Get()));
                  EXPECT_FALSE(RemoveRecordEntry(&fDatabase, &gone, nullptr));
                  stateId = state->fID;
              }),
              0);
    Reopen();
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<KVGameState> state = FindContent<KVGameState>(stateId, &fDatabase);
                  ASSERT_FALSE(state.IsNull());
                  ObjectRef<KVEmail> email = state->GetEmail(&fDatabase);
                  ASSERT_FALSE(email.IsNull());
                  ASSERT_EQ(email->Items().Count(), 2u);
                  EXPECT_EQ(*email->Items().RefAtIndex(0), 3);
                  EXPECT_EQ(*email->Items().RefAtIndex(1), 2);

                  ObjectRef<KVConversationHistory> history = state->GetConversationHistory(&fDatabase);
                  ASSERT_FALSE(history.IsNull());
                  ASSERT_EQ(history->Items().Count(), 2u);
                  EXPECT_EQ(history->Items().RefAtIndex(0)->GetConversationId(), 5);
                  EXPECT_EQ(history->Items().RefAtIndex(1)->GetConversationId(), 9);
                  // Conversation 9 was added with 4 visits but comes back with 1, because the body
                  // holds ids without counts and reading gives each entry a single visit.
                  EXPECT_EQ(history->Items().RefAtIndex(1)->GetVisits(), 1u);
              }),
              0);
}

class GameStateStoreTest : public SavedStateLinksFixture {};

// Removing the history alone keeps the game state; removing the game state
// takes its history with it and leaves the other records in the store.
TEST_F(GameStateStoreTest, RemovingTheGameStateTakesItsHistory) {
    ASSERT_EQ(CNeoFailure::Try([&] {
                  ObjectRef<KVGameState> state = NewGameState();
                  EXPECT_EQ(fDatabase.CountObjects(KVGameState::kClassId, false), 1);
                  ObjectRef<KVConversationHistory> history(new KVConversationHistory(), kAdoptRef);
                  ObjectRef<KVEmail> email(new KVEmail(), kAdoptRef);
                  ASSERT_TRUE(AttachRecord(&fDatabase, history.Get(), state.Get()));
                  // The e-mail record is attached so that something besides the history hangs on
                  // the game state when it is removed.
                  ASSERT_TRUE(AttachRecord(&fDatabase, email.Get(), state.Get()));

                  // Afterwards the field is 0 as well as the record gone, so the game state is not
                  // left naming an object that no longer exists.
                  RemoveGameStateHistory(&fDatabase, state.Get());
                  EXPECT_EQ(state->GetHistoryId(), 0);
                  EXPECT_EQ(fDatabase.CountObjects(KVConversationHistory::kClassId, false), 0);
                  EXPECT_EQ(fDatabase.CountObjects(KVGameState::kClassId, false), 1);

                  // The first history has just been removed, so a second one is needed to see the
                  // game state take its history along.
                  ObjectRef<KVConversationHistory> second(new KVConversationHistory(), kAdoptRef);
                  ASSERT_TRUE(AttachRecord(&fDatabase, second.Get(), state.Get()));
                  RemoveGameState(&fDatabase, state.Get());
                  EXPECT_EQ(fDatabase.CountObjects(KVConversationHistory::kClassId, false), 0);
                  EXPECT_EQ(fDatabase.CountObjects(KVGameState::kClassId, false), 0);
                  // The e-mail record outlives the game state that named it. Code that wants it
                  // gone has to detach or remove it separately.
                  EXPECT_EQ(fDatabase.CountObjects(KVEmail::kClassId, false), 1);

                  // A game state without a history goes alone.
                  ObjectRef<KVGameState> bare = NewGameState();
                  RemoveGameState(&fDatabase, bare.Get());
                  EXPECT_EQ(fDatabase.CountObjects(KVGameState::kClassId, false), 0);
                  RemoveGameState(&fDatabase, nullptr);
              }),
              0);
}

// Without an open saved-state store nothing is added.
TEST_F(GameStateStoreTest, NothingIsAddedWithoutAnOpenStore) {
    // The store is still open here, so this refusal is due to the null game state alone.
    EXPECT_FALSE(AddGameState(&fDatabase, nullptr));
    ASSERT_TRUE(fDatabase.Close());
    ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
    ObjectRef<KVEmail> email(new KVEmail(), kAdoptRef);
    EXPECT_FALSE(AddGameState(&fDatabase, state.Get()));
    EXPECT_FALSE(AttachRecord(&fDatabase, email.Get(), state.Get()));
    // The refused calls must leave no trace: neither object gets an id, and the game state does
    // not name a record that was never stored.
    EXPECT_EQ(state->fID, 0);
    EXPECT_EQ(email->fID, 0);
    EXPECT_EQ(state->GetEmailId(), 0);
}

}  // namespace
