// The test title's saved game loaded and started at its view: each piece the
// saved game holds comes back, checked against its state record.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/GameFlow.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVGameState.h"
#include "collections/List.h"
#include "core/Color.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CaptionText.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/GameControl.h"
#include "runtime/GameStateHolder.h"
#include "runtime/HintState.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/Kind4Object.h"
#include "runtime/WorldStart.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LiveFakes.h"
#include "tests/runtime/RuntimeFixtures.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

class ResumedGameTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("PlayIntro"));
        fHost->Script().SetQuitWhenEmpty(false);
        fApplication->SetGameFlowHooks(FakeTitleAndMenuHooks(fTrace));

        // The player loads the saved game, as the load screen would have it.
        std::filesystem::copy_file(Installed() / kTestTitleSavedGameFile, User() / kTestTitleSavedGameFile);
        SetCurrentGameAndRequestLoad(Path(Application::UserFolder() + kTestTitleSavedGameFile),
                                     *fApplication->RunQueue());
        for (int turn = 0; turn < 8 && gPendingFlowRequest != nullptr; ++turn) fApplication->OnIdle();
        ASSERT_EQ(gPendingFlowRequest, nullptr);
        fState = fApplication->GameStateHolder()->Definition();
        ASSERT_NE(fState, nullptr);
        fApplication->RunQueue()->DeleteAll();
        // The start empties the shown evidence list.
        List<FlaggedEntry> evidence;
        fState->LoadEvidenceEntries(evidence);
        for (uint32_t i = 0; i < evidence.Count(); ++i) fShownEvidence.push_back(*evidence.RefAtIndex(i));

        StartAtView(0, 0, 0, 0, *fApplication->RunQueue());
        ASSERT_NE(gPendingDiscRequest, nullptr);
    }
    void TearDown() override {
        DropDiscRequest();
        ClearFlowRequest();
        ResetHints();
        SetEvidenceDetailOpen(0);
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    // The definition ids of the objects of kind the request activates.
    static std::vector<int32_t> FiledIds(int32_t kind) {
        std::vector<int32_t> ids;
        for (size_t i = 0; RuntimeObject* const object = FiledObject(kind, i); ++i) ids.push_back(object->GetObjectId());
        return ids;
    }

    Trace fTrace;
    KVGameState* fState = nullptr;
    std::vector<FlaggedEntry> fShownEvidence;
};

// The place of the saved game is filed with a hold on the queue, for the disc
// the game was saved on, and the view's movie to start at its saved time.
TEST_F(ResumedGameTest, ThePlaceComesBackWithTheViewMovieTime) {
    EventQueue& queue = *fApplication->RunQueue();
    ASSERT_GE(queue.Count(), 1u);
    EXPECT_EQ(queue.EventAt(0)->GetKind(), kHoldEvent);
    EXPECT_EQ(gPendingDiscRequest->fDiscNumber, static_cast<int32_t>(fState->GetDisc()));
    EXPECT_EQ(FiledIds(kNodeKind), std::vector<int32_t>{fState->GetNodeId()});
    EXPECT_EQ(FiledIds(kLocationKind), std::vector<int32_t>{fState->GetLocationId()});
    EXPECT_EQ(FiledIds(kViewPointKind), std::vector<int32_t>{fState->GetViewPointId()});
    EXPECT_EQ(FiledIds(kViewKind), std::vector<int32_t>{fState->GetViewId()});
    const auto* const view = dynamic_cast<Kind4Object*>(FiledObject(kViewKind));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ResumeTime().Value(), fState->GetViewMovieTime());
}

// Players resume at their saved times with their loop flags; timers start
// again with the time they had left.
TEST_F(ResumedGameTest, PlayersAndTimersGoOnWhereTheyStood) {
    List<TimedEntry> players;
    fState->LoadPlayingAssets(players);
    ASSERT_EQ(players.Count(), 1u);
    const auto* const player = dynamic_cast<AssetPlayerObject*>(FiledObject(kAssetPlayerKind));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->Asset(), nullptr);
    EXPECT_EQ(player->Asset()->fID, players.RefAtIndex(0)->fId);
    EXPECT_EQ(player->ResumeTime().Value(), players.RefAtIndex(0)->fMilliseconds);
    EXPECT_EQ(player->LoopFlag(), players.RefAtIndex(0)->fFlag);

    List<TimedEntry> timers;
    fState->LoadTimers(timers);
    ASSERT_EQ(timers.Count(), 1u);
    const auto* const runner = dynamic_cast<ActionRunner*>(FiledObject(kActionRunnerKind));
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(runner->GetAction(), nullptr);
    EXPECT_EQ(runner->GetAction()->GetTimerId(), timers.RefAtIndex(0)->fId);
    EXPECT_EQ(runner->GetAction()->GetTimerVerb(), 0);
    EXPECT_EQ(runner->GetAction()->GetTimerDuration().Value(), timers.RefAtIndex(0)->fMilliseconds);
    EXPECT_EQ(runner->GetAction()->IsTimerPeriodic(), timers.RefAtIndex(0)->fFlag != 0);
}

// The inventory holds the saved items, and the evidence comes back in its two
// modes.
TEST_F(ResumedGameTest, InventoryAndEvidenceAreTheSavedOnes) {
    List<int32_t> inventory;
    fState->LoadInventoryIds(inventory);
    std::vector<int32_t> saved;
    for (uint32_t i = 0; i < inventory.Count(); ++i) saved.push_back(*inventory.RefAtIndex(i));
    EXPECT_EQ(FiledIds(kInventoryItemKind), saved);

    // The shown list's icons in mode 0, then the kit's in mode 1.
    List<int32_t> kitIds;
    fState->LoadEvidenceIds(kitIds);
    ASSERT_EQ(fShownEvidence.size(), 1u);
    ASSERT_EQ(kitIds.Count(), 1u);
    const auto* const shown = dynamic_cast<EvidenceIconObject*>(FiledObject(kEvidenceIconKind, 0));
    const auto* const kit = dynamic_cast<EvidenceIconObject*>(FiledObject(kEvidenceIconKind, 1));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(shown->GetObjectId(), fShownEvidence[0].fId);
    EXPECT_EQ(shown->GetMode(), 0);
    EXPECT_EQ(kit->GetObjectId(), *kitIds.RefAtIndex(0));
    EXPECT_EQ(kit->GetMode(), 1);
    EXPECT_EQ(IsEvidenceDetailOpen(), fShownEvidence[0].fFlag == 1);
    List<FlaggedEntry> left;
    fState->LoadEvidenceEntries(left);
    EXPECT_EQ(left.Count(), 0u);
}

// Hints, the typing caption, the flashlight and the backdrop take the saved
// values.
TEST_F(ResumedGameTest, HintsCaptionsFlashlightAndBackdropTakeTheSavedValues) {
    EXPECT_EQ(HintTriggerId(), fState->GetRunTriggerId());
    EXPECT_EQ(HintActionListId(), fState->GetRunActionListId());
    EXPECT_EQ(HintCounter(), fState->GetFocusHighlight());

    auto& captions = static_cast<TypingCaptions&>(*fApplication->GetCaptionText());
    EXPECT_NE(captions.IsArmed(), 0);
    EXPECT_EQ(captions.StartId(), static_cast<int32_t>(fState->GetTypistValue()));
    EXPECT_TRUE(captions.IsShowing());

    const KVGameState::Flags& flags = fState->GetFlags();
    int32_t props[3] = {-1, -1, -1};
    GetFlashlightProps(&props[0], &props[1], &props[2]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(props[i], flags.fFlowModes[i]) << "flashlight " << i;
    ScreenManager& screen = *fApplication->ScreenManager();
    ASSERT_TRUE(screen.HasBackdrop());
    EXPECT_EQ(screen.BackdropColour(), Color(flags.fTint[0], flags.fTint[1], flags.fTint[2]));
}

// The saved layout is the view's layout again, and the conversation box of
// the harbour master at the pier is open over the master.
TEST_F(ResumedGameTest, TheLayoutAndTheMastersConversationAreOpenAgain) {
    const auto* const layout = dynamic_cast<InterfaceLayoutObject*>(FiledObject(kInterfaceLayoutKind));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetObjectId(), fState->GetOpenLayoutId());
    EXPECT_EQ(layout->FixedKey(), 1u);

    ObjectRef<KVCharView> master = FindContent<KVCharView>(fState->GetOpenCharViewId());
    ASSERT_FALSE(master.IsNull());
    ObjectRef<KVConversationList> topics = master->FindConversationList();
    ASSERT_FALSE(topics.IsNull());
    RuntimeObject* const box = FiledObject(kConversationBoxKind);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetDefinition(), topics.Get());
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
