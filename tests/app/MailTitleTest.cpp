// The address book and the mail header list on the test title: the book
// lists item 45311's recipients in recipient order and draws them into the
// address layout's live row, taking the layout down releases the book, and
// the header list drops the mail that is never listed from a saved game's
// received mail and splits the title's mail texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "gadgets/AddressView.h"
#include "gadgets/EmailHeaders.h"
#include "objectdb/base/FailureFrame.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceItemOperations.h"
#include "tests/app/GameLogicTitleFixture.h"
#include "tests/app/TitleTexts.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

constexpr int32_t kFirstTRow = 40423;

class MailTitleTest : public GameLogicTitleFixture {
protected:
    void TearDown() override
    {
        AddressView::ReleaseAll();
        AddressView::ReleaseFont();
        GameLogicTitleFixture::TearDown();
    }

    EventQueue& Queue() { return *fApplication->RunQueue(); }

    // A saved game other than the new-game copy, so that a game state is
    // bound.
    void OpenOtherGame()
    {
        GameDatabase& database = *fApplication->Database();
        ASSERT_EQ(CNeoFailure::Try([&] { database.StateStore().Close(false); }), 0);
        fs::copy_file(User() / "Kestro.gam", User() / "Other.gam");
        ASSERT_TRUE(fApplication->OpenSavedGame(Path(String("U:\\Other.gam"))));
        ASSERT_NE(fApplication->GameStateHolder()->Definition(), nullptr);
    }

    void Layout(int32_t layoutId, int32_t verb)
    {
        auto* const runner = new ActionRunner();
        runner->SetInterfaceAction(layoutId, verb);
        Queue().PostAttach(runner);
        fApplication->ProcessEventQueue();
    }

};

TEST_F(MailTitleTest, TheBookListsTheRecipientsAndTheAddressLayoutsClosingReleasesIt)
{
    AddressView::InitForMail('T', Queue(), nullptr);
    std::vector<int32_t> ids;
    for (const AddressEntry& entry : AddressView::Master()) ids.push_back(entry.fAsset->fID);
    EXPECT_EQ(ids, std::vector<int32_t>(AddressView::kRecipientTable.begin(), AddressView::kRecipientTable.end()));

    Layout(GameLogicSession::kAddressLayout, 0);
    AddressView::Display('T', Queue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(ItemShownText(kFirstTRow), "Harbour master");

    Layout(GameLogicSession::kAddressLayout, 1);
    EXPECT_TRUE(AddressView::Master().empty());
}

TEST_F(MailTitleTest, TheHeaderListDropsTheNeverListedMailFromTheReceivedMail)
{
    OpenOtherGame();
    GameStateHolder& holder = *fApplication->GameStateHolder();
    ASSERT_EQ(holder.AddEmail(EmailHeaders::kHiddenMail), 1);
    AddressView::InitForMail('T', Queue(), nullptr);
    EmailHeaders::ShowAt(0, Queue());
    fApplication->ProcessEventQueue();

    std::vector<int32_t> listed;
    for (const EmailHeader& header : EmailHeaders::Headers()) listed.push_back(header.fId);
    ObjectRef<KVEmail> received = holder.Definition()->GetEmail();
    ASSERT_FALSE(received.IsNull());
    std::vector<int32_t> kept;
    for (uint32_t i = 0; i < received->Items().Count(); ++i) kept.push_back(*received->Items().RefAtIndex(i));
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed, kept);

    SafeString line1;
    SafeString line2;
    SafeString rest;
    SplitMailText(EmailHeaders::kHiddenMail, line1, line2, rest);
    EXPECT_EQ(std::string(line1.CharPtr(0)), "From: nobody\n");
    EXPECT_EQ(std::string(line2.CharPtr(0)), "Subject: never listed\n");
    EXPECT_EQ(std::string(rest.CharPtr(0)), "This mail is never listed.");
}

}  // namespace
