// The ids the script's and the saved game's records keep, turned into
// objects through the game database: each class's lookups find what the id
// names, in the store that holds its class, and nothing for 0 or a stale id.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/KVPhoto.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVStdAction.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "tests/content/GameDatabaseFixture.h"

namespace KESTRO_UNITY_ID {

// Content: an action list of two actions, the trigger that runs it, a
// standard action for the second action. Saved state: a text value, an
// e-mail record, a variable holding the text and owned by the trigger, an
// enable record of the trigger and the game state naming the e-mail record.
class ScriptLookupTest : public GameDatabaseFixture {
protected:
    // Builds the two store files one after the other, closes each, and opens fDatabase over them
    // last. The objects are released when their lambda ends, so each id a test needs is copied
    // into a member first. Content has to come before the saved state, because the saved records
    // refer to the trigger by the id it got there.
    void SetUp() override {
        // A failed ASSERT here returns from SetUp, and gtest then skips the test body, so no test
        // runs on half-built stores.
        ASSERT_TRUE(RegisterPersistentClasses());
        {
            // The inner block ends the current-database scope and the store's life before the
            // second store is created, so the two are not open together.
            GameStore content(kContentPath);
            ASSERT_EQ(content.Create(), 0);
            ASSERT_EQ(content.OpenOrCreate(kGenericRead | kGenericWrite), 0);
            CurrentDatabaseScope scope(&content);
            // Try answers 0 when the lambda ran through. Comparing the result makes a failure
            // raised while adding or committing stop SetUp here.
            ASSERT_EQ(CNeoFailure::Try([&] {
                          ObjectRef<KVActionList> list(new KVActionList(), kAdoptRef);
                          content.AddObject(list.Get(), 1, 0);
                          for (int i = 0; i < 2; ++i) {
                              ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
                              content.AddObject(action.Get(), 1, 0);
                              // The action enters the list after AddObject, when it already has
                              // its id. The order of the loop is the list order the tests rely on:
                              // fActionIds[0] is the first entry.
                              list->Items().Add(*action.Get());
                              fActionIds[i] = action->fID;
                          }
                          ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
                          // The list was added before this, so its id is already set when the
                          // trigger takes it, and the trigger is stored with the link in place.
                          trigger->SetActionListId(list->fID);
                          content.AddObject(trigger.Get(), 1, 0);
                          ObjectRef<KVStdAction> standard(new KVStdAction(), kAdoptRef);
                          // Points to the second action, not the one the trigger starts with, so a
                          // lookup that simply took the first action would fail the test.
                          standard->SetActionId(fActionIds[1]);
                          content.AddObject(standard.Get(), 1, 0);
                          fListId = list->fID;
                          fTriggerId = trigger->fID;
                          fStandardId = standard->fID;
                          content.Commit(false);
                      }),
                      0);
            content.Close(false);
        }
        {
            GameStore state(kStatePath);
            ASSERT_EQ(state.Create(), 0);
            ASSERT_EQ(state.OpenOrCreate(kGenericRead | kGenericWrite), 0);
            CurrentDatabaseScope scope(&state);
            ASSERT_EQ(CNeoFailure::Try([&] {
                          // A stand-alone trigger that is not added to this store. SetOwner and
                          // SetTarget take just its class and id, so giving it the id of the
                          // content trigger is enough to link both records to that one.
                          KVTrigger owner;
                          owner.fID = fTriggerId;
                          ObjectRef<KVString> text(new KVString("Hi"), kAdoptRef);
                          state.AddObject(text.Get(), 1, 0);
                          ObjectRef<KVEmail> email(new KVEmail(), kAdoptRef);
                          state.AddObject(email.Get(), 1, 0);
                          ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
                          variable->SetType(KVVariable::kString);
                          variable->SetValueId(text->fID);
                          variable->SetOwner(&owner);
                          state.AddObject(variable.Get(), 1, 0);
                          ObjectRef<KVEnabled> enabled(new KVEnabled(), kAdoptRef);
                          enabled->SetTarget(&owner);
                          state.AddObject(enabled.Get(), 1, 0);
                          ObjectRef<KVGameState> game(new KVGameState(), kAdoptRef);
                          game->SetEmailId(email->fID);
                          // SetUp gives no object this id, so it plays the stale link: GetPDANotes
                          // must answer null for it. The game state's remaining ids are left unset
                          // and cover the case of 0.
                          game->SetNotesId(0x7FFF);
                          state.AddObject(game.Get(), 1, 0);
                          fEmailId = email->fID;
                          fVariableId = variable->fID;
                          fEnabledId = enabled->fID;
                          fGameId = game->fID;
                          state.Commit(false);
                      }),
                      0);
            state.Close(false);
        }
        // Opened once both files are written and closed. No CurrentDatabaseScope is made for it,
        // so a test must pass &fDatabase to a lookup that should find something.
        ASSERT_TRUE(fDatabase.Open(GameDatabase::kModeReadWrite));
    }

    // Looks an object up by class and id in the test's own database. It serves the saved records
    // as well as the content ones, since the class decides which store is asked. The answer is
    // null when nothing is found, so callers assert on it before use.
    template <class C>
    ObjectRef<C> Find(int32_t id) {
        return FindContent<C>(id, &fDatabase);
    }

    // Members are built before SetUp writes the files, so the constructor gets just the path and
    // opening is left to the end of SetUp.
    GameDatabase fDatabase{Path(String(kContentPath))};
    // The ids start at 0, which names no object: one that SetUp failed to fill in would show up as
    // a null lookup.
    int32_t fActionIds[2] = {};
    int32_t fListId = 0;
    int32_t fTriggerId = 0;
    int32_t fStandardId = 0;
    int32_t fEmailId = 0;
    int32_t fVariableId = 0;
    int32_t fEnabledId = 0;
    int32_t fGameId = 0;
};

// The first action comes with the list's position left where it was: on its
// second entry when a walk stood there, and with no cursor when none was open.
TEST_F(ScriptLookupTest, TriggerFindsItsListAndFirstAction) {
    ObjectRef<KVTrigger> trigger = Find<KVTrigger>(fTriggerId);
    ASSERT_FALSE(trigger.IsNull());
    ObjectRef<KVActionList> list = trigger->GetActionList(&fDatabase);
    ASSERT_FALSE(list.IsNull());
    EXPECT_EQ(list->fID, fListId);

    ObjectRef<KVAction> first = trigger->GetFirstAction(&fDatabase);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->fID, fActionIds[0]);
    // GetFirstAction has to read the list without leaving a cursor behind. The check tells
    // something only while list and the trigger's own lookup reach the same loaded object, which
    // is why list is held across the call.
    EXPECT_EQ(list->fItems.fCursor, nullptr);

    // Opens a cursor that lasts to the end of the test. Indices count from 0, so index 1 is the
    // second action; GetFirstAction must still answer entry 0 and then leave the walk at 1.
    RefListCursorScope walk(&list->fItems);
    list->fItems.ToObjectIndex(1);
    first = trigger->GetFirstAction(&fDatabase);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->fID, fActionIds[0]);
    EXPECT_EQ(list->fItems.CurrentObjectIndex(), 1);

    // A new trigger names no list, so GetFirstAction also has to cope with a null list and pass
    // the null on.
    KVTrigger unbound;
    EXPECT_TRUE(unbound.GetActionList(&fDatabase).IsNull());
    EXPECT_TRUE(unbound.GetFirstAction(&fDatabase).IsNull());
}

// An action listed twice is walked twice, in list order.
TEST_F(ScriptLookupTest, ActionListedTwiceIsWalkedTwice) {
    ObjectRef<KVTrigger> trigger = Find<KVTrigger>(fTriggerId);
    ASSERT_FALSE(trigger.IsNull());
    ObjectRef<KVActionList> list = trigger->GetActionList(&fDatabase);
    ASSERT_FALSE(list.IsNull());
    ObjectRef<KVAction> first = Find<KVAction>(fActionIds[0]);
    ASSERT_FALSE(first.IsNull());
    // Add must accept an action that is already listed. The entries are then first, second, first.
    ASSERT_TRUE(list->Items().Add(*first.Get()));

    std::vector<int32_t> walked;
    {
        // The cursor scope covers just the walk, so GetFirstAction below runs with no cursor open.
        // ObjectCount is 3 here, and i runs from 0 to 2.
        RefListCursorScope walk(&list->fItems);
        for (int32_t i = 0; i < list->fItems.ObjectCount(); ++i) walked.push_back(list->fItems.PeekObject(i)->fID);
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{fActionIds[0], fActionIds[1], fActionIds[0]}));
    ObjectRef<KVAction> again = trigger->GetFirstAction(&fDatabase);
    ASSERT_FALSE(again.IsNull());
    EXPECT_EQ(again->fID, fActionIds[0]);
}

TEST_F(ScriptLookupTest, StandardActionAndEnableRecordFindTheirObjects) {
    ObjectRef<KVStdAction> standard = Find<KVStdAction>(fStandardId);
    ASSERT_FALSE(standard.IsNull());
    ObjectRef<KVAction> action = standard->GetAction(&fDatabase);
    ASSERT_FALSE(action.IsNull());
    EXPECT_EQ(action->fID, fActionIds[1]);
    // A default record has no action id, which must give null and not some arbitrary action.
    EXPECT_TRUE(KVStdAction().GetAction(&fDatabase).IsNull());

    ObjectRef<KVEnabled> enabled = Find<KVEnabled>(fEnabledId);
    ASSERT_FALSE(enabled.IsNull());
    // The record names its target by class and id, so the answer comes as the common base type,
    // and the class is checked separately below. The enable record is in the saved state while its
    // trigger is in the content store.
    ObjectRef<CNeoPersist> target = enabled->GetTarget(&fDatabase);
    ASSERT_FALSE(target.IsNull());
    EXPECT_EQ(target->ClassId(), KVTrigger::kClassId);
    EXPECT_EQ(target->fID, fTriggerId);
    EXPECT_TRUE(KVEnabled().GetTarget(&fDatabase).IsNull());
}

// The value id is looked up under the class asked for: the text's id names
// no blob and no list.
TEST_F(ScriptLookupTest, VariableFindsItsValueAndOwner) {
    ObjectRef<KVVariable> variable = Find<KVVariable>(fVariableId);
    ASSERT_FALSE(variable.IsNull());
    ObjectRef<KVString> text = variable->GetStringObject(&fDatabase);
    ASSERT_FALSE(text.IsNull());
    // Filled beforehand, so text left over from the caller cannot pass for the looked-up one.
    SafeString out("old");
    EXPECT_STREQ(variable->GetString(out, &fDatabase).Text(), "Hi");
    // The text object carries the changed mark by now, so looking a text up and reading it through
    // the variable is not free of marks.
    EXPECT_EQ(text->Dirty(), CNeoPersist::kChanged);
    EXPECT_TRUE(variable->GetBlobObject(&fDatabase).IsNull());
    EXPECT_TRUE(variable->GetListObject(&fDatabase).IsNull());
    // The variable comes from the saved state and its owner from the content, so this link crosses
    // the two stores.
    ObjectRef<CNeoPersist> owner = variable->GetOwnerObject(&fDatabase);
    ASSERT_FALSE(owner.IsNull());
    EXPECT_EQ(owner->fID, fTriggerId);

    KVVariable empty;
    // The variable has no value, and out was used for "Hi" just before: the answer must be an
    // empty text, not the earlier one.
    EXPECT_STREQ(empty.GetString(out, &fDatabase).Text(), "");
    EXPECT_TRUE(empty.GetOwnerObject(&fDatabase).IsNull());
}

TEST_F(ScriptLookupTest, GameStateFindsItsRecords) {
    ObjectRef<KVGameState> game = Find<KVGameState>(fGameId);
    ASSERT_FALSE(game.IsNull());
    ObjectRef<KVEmail> email = game->GetEmail(&fDatabase);
    ASSERT_FALSE(email.IsNull());
    EXPECT_EQ(email->fID, fEmailId);
    // The notes id is the stale 0x7FFF; the lookups after it go through ids that were not set.
    EXPECT_TRUE(game->GetPDANotes(&fDatabase).IsNull());
    EXPECT_TRUE(game->GetEmailRead(&fDatabase).IsNull());
    EXPECT_TRUE(game->GetConversationHistory(&fDatabase).IsNull());
    EXPECT_TRUE(game->GetNode(&fDatabase).IsNull());
    EXPECT_TRUE(game->GetView(&fDatabase).IsNull());
    EXPECT_TRUE(KVPhoto().GetAsset(&fDatabase).IsNull());
}

// With no database given and none current every lookup answers null.
TEST_F(ScriptLookupTest, WithoutADatabaseNothingIsFound) {
    // Precondition of the test: fDatabase is open but not current. Find still works because it
    // passes the database itself, while the calls without an argument have nothing to fall back
    // on.
    ASSERT_EQ(CurrentGameDatabase(), nullptr);
    ObjectRef<KVGameState> game = Find<KVGameState>(fGameId);
    ASSERT_FALSE(game.IsNull());
    // The same record's e-mail is found when &fDatabase is passed, so the null here comes from the
    // missing database and not from a bad id.
    EXPECT_TRUE(game->GetEmail().IsNull());
    ObjectRef<KVVariable> variable = Find<KVVariable>(fVariableId);
    ASSERT_FALSE(variable.IsNull());
    SafeString out("old");
    // Without a database the caller's "old" must not come back as the variable's text.
    EXPECT_STREQ(variable->GetString(out).Text(), "");
    EXPECT_TRUE(variable->GetOwnerObject().IsNull());
    ObjectRef<KVTrigger> trigger = Find<KVTrigger>(fTriggerId);
    ASSERT_FALSE(trigger.IsNull());
    EXPECT_TRUE(trigger->GetFirstAction().IsNull());
}

}  // namespace
