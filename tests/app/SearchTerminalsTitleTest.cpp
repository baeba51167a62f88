// The search terminals on the test title through the game's own services:
// the media search finds a record by a keyword of any case and forwards its
// text; the ING terminal finds a person by name and attaches the record's
// attachments to the open game's pending mail, and takes a code typed with
// punctuation.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "gadgets/MediaSearchScreen.h"
#include "gadgets/TextEntryForm.h"
#include "objectdb/base/FailureFrame.h"
#include "runtime/GameStateHolder.h"
#include "runtime/PendingEmailQueue.h"
#include "tests/app/AppFixture.h"
#include "tests/app/TitleTexts.h"

namespace KESTRO_UNITY_ID {

// Type stores each character under this key and the tests hand the same key to KeyPress, so both
// sides must use the one constant.
const EventParamRef kKeyArgument(1);

class SearchTerminalsTitleTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("PlayIntro"));
        fHost->Script().SetQuitWhenEmpty(false);
        fApplication->ProcessEventQueue();
        // A saved game other than the new-game copy, so that a game state is
        // bound.
        GameDatabase& database = *fApplication->Database();
        // The store is closed before the copy is made and before another saved game is opened. Try
        // turns a failure raised inside Close into a code, and 0 means there was none.
        ASSERT_EQ(CNeoFailure::Try([&] { database.StateStore().Close(false); }), 0);
        std::filesystem::copy_file(User() / "Kestro.gam", User() / "Other.gam");
        ASSERT_TRUE(fApplication->OpenSavedGame(Path(String("U:\\Other.gam"))));
        // Set last, because a failed ASSERT above returns from SetUp early while gtest still calls
        // TearDown, which then skips the queue, the live objects and Finish.
        fStarted = true;
    }
    void TearDown() override
    {
        // The screens' typed text and results are static and outlive the fixture, so they are
        // cleared even after a failed start, or the next test in the process would begin with
        // them.
        TextEntryForm::ResetKeptState();
        MediaSearchScreen::ResetKeptState();
        SetCurrentForwardedObject(0);
        if (fStarted) {
            // The enable runners the screens posted run and go.
            fApplication->ProcessEventQueue();
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    EventQueue& Queue() { return *fApplication->RunQueue(); }

    // Each character through the screen's key operation.
    template <class KeyPress>
    void Type(const std::string& text, KeyPress&& press)
    {
        ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        // The action is linked to the trigger once; each round only replaces the trigger's
        // arguments, and KeyPress reaches the character through the action it is given.
        action->SetTrigger(trigger.Get());
        for (const char c : text) {
            EventArgs args;
            // The cast keeps a character above 127 positive where char is signed: byte 0xE9 goes
            // in as 233, not -23.
            args.Set(kKeyArgument, static_cast<unsigned char>(c));
            trigger->SetEventArgs(args);
            press(action.Get());
        }
        action->SetTrigger(nullptr);
    }


    bool fStarted = false;
};

TEST_F(SearchTerminalsTitleTest, AKeywordInAnyCaseFindsTheFirstMediaRecordFiledUnderIt)
{
    for (const std::string& word : {std::string("Tide"), std::string("LIGHTHOUSE")}) {
        // Without this reset the second word could pass on the record that the first one
        // forwarded.
        SetCurrentForwardedObject(0);
        Type(word, [&](KVAction* action) { MediaSearchScreen::KeyPress(kKeyArgument, action, Queue()); });
        MediaSearchScreen::Search(Queue());
        EXPECT_EQ(AssetTextOf(CurrentForwardedObject()), "Lighthouse log, 1921") << word;
    }
    // The forwarded object is left as the loop set it, so the 0 expected below also shows that a
    // search without a hit clears the earlier result.
    Type("lighthouse log, 1921", [&](KVAction* action) { MediaSearchScreen::KeyPress(kKeyArgument, action, Queue()); });
    MediaSearchScreen::Search(Queue());
    EXPECT_EQ(CurrentForwardedObject(), 0) << "the record's own text is no keyword";
}

TEST_F(SearchTerminalsTitleTest, APersonFoundByNameForwardsTheRecordsAttachments)
{
    // Taken before the search, so the test holds whatever mail is already pending: the two new
    // texts must follow it, in this order.
    const std::vector<std::string> before = PendingEmailTexts(*fApplication);
    Type("The Harbourmaster", [&](KVAction* action) { TextEntryForm::KeyPress(kKeyArgument, action, Queue()); });
    char mode = 'N';
    char letter = 'P';
    TextEntryForm::Search(mode, letter, Queue());
    EXPECT_EQ(TextEntryForm::RecordAsset(), 37564);
    EXPECT_TRUE(TextEntryForm::Entry().IsEmpty());

    TextEntryForm::AttachRecordAssets({5}, &Queue());
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), {"Ledger page", "Crew list"});
    EXPECT_EQ(PendingEmailTexts(*fApplication), expected) << "every attachment, whichever recipients were chosen";
}

TEST_F(SearchTerminalsTitleTest, TheCodeSearchComparesTheCodeWithoutPunctuationOrCase)
{
    Type("GX-41", [&](KVAction* action) { TextEntryForm::KeyPress(kKeyArgument, action, Queue()); });
    char mode = 'L';
    char letter = 'Z';
    TextEntryForm::Search(mode, letter, Queue());
    // A miss keeps the entry as typed, hyphen included, so the second search runs on the same text
    // with only the letter changed.
    EXPECT_STREQ(TextEntryForm::Entry().Text(), "GX-41") << "the other code's letter";
    letter = 'G';
    TextEntryForm::Search(mode, letter, Queue());
    EXPECT_TRUE(TextEntryForm::Entry().IsEmpty());
    // A hit by code names no record, unlike the search by name; what it leaves behind is the
    // variable checked next, set to 1.
    EXPECT_EQ(TextEntryForm::RecordAsset(), 0);
    ObjectRef<KVVariable> found = FindContent<KVVariable>(TextEntryForm::kFirstCodeVariable);
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(found->GetBoolean(), 1);
}

}  // namespace
