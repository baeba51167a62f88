// Starting a game at its view, new and resumed, and restarting play after a
// disc change: the objects filed with the pending disc request, what a
// resumed game brings back from its state record, and the transition codes.

#include "runtime/WorldStart.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/GameFlow.h"
#include "app/Preferences.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "content/KVNode.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/GadgetServices.h"
#include "runtime/GameStateHolder.h"
#include "runtime/HintState.h"
#include "runtime/InventoryObjects.h"
#include "screens/EnabledTable.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RecordingSession.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// One event of the request as the tests compare it: its kind, the target's
// kind and id, and the event's value.
struct Filed {
    int32_t fKind;
    int32_t fTargetKind;
    int32_t fTargetId;
    int32_t fValue;
    bool operator==(const Filed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Filed& filed)
{
    return out << "{" << filed.fKind << ", " << filed.fTargetKind << ", " << filed.fTargetId << ", " << filed.fValue
               << "}";
}

// A session whose capture changes the transition variable, as a capture that
// writes the running game's values back may.
class CapturingSession final : public game_control_fixtures::RecordingSession {
public:
    void CaptureGameState(EventQueue& queue) override
    {
        RecordingSession::CaptureGameState(queue);
        if (fVariable != nullptr) fVariable->SetInteger(99);
    }
    KVVariable* fVariable = nullptr;
};

// Preferences that answer the inventory mode the test sets.
class WorldPreferences final : public DefaultPreferences {
public:
    char InventoryMode() const override { return fMode; }
    char fMode = 'H';
};

// Gadget services that note each show of the held objects.
class HeldObjectGadgets final : public GadgetServices {
public:
    void ShowHeldObjects(RuntimeObject& inventory, bool shown, EventQueue&) override
    {
        fShown.push_back({inventory.GetKind(), shown});
    }
    std::vector<std::pair<int32_t, bool>> fShown;
};

class WorldStartTest : public WorldFixture {
protected:
    WorldStartTest()
        : fPreviousSession(InstallGameSession(&fSession)), fPreviousGadgets(InstallGadgetServices(&fGadgets))
    {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fWorld.fContext.fPreferences = &fPreferences;
        fWorld.fContext.fEnabledTable = &fEnabled;
        fWorld.fContext.fGameStateHolder = &fHolder;
        fNode = Add(new KVNode());
        fLocation = Add(new KVLocaton());
        fViewPoint = Add(new KVViewPoint());
        fView = Add(new KVView());
        fShownIcon = Add(new KVInventory());
        fHiddenIcon = Add(new KVInventory());
        fEmotion = Add(new KVEmotionIcon());
        fAction = Add(new KVActionIcon());
        fHiddenAction = Add(new KVActionIcon());
    }
    ~WorldStartTest() override
    {
        DropRequest();
        fHolder.Release();
        fEnabled.Unload();
        ResetHints();
        SetEvidenceDetailOpen(0);
        InstallGameSession(fPreviousSession);
        InstallGadgetServices(fPreviousGadgets);
    }

    // Loads enable records that switch the objects off.
    void Disable(const std::vector<std::pair<int32_t, int32_t>>& objects)
    {
        for (const auto& [classId, id] : objects) {
            auto* const record = new KVEnabled();
            record->fTargetClass = static_cast<uint8_t>(classId);
            record->fTargetId = id;
            record->SetEnabled(false);
            ObjectRef<KVEnabled> held(record, kAdoptRef);
            fDatabase->StateStore().AddObject(record, 1, 0);
        }
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }

    // The events of the pending request, first to last.
    static std::vector<Filed> FiledEvents()
    {
        std::vector<Filed> filed;
        if (gPendingDiscRequest == nullptr) return filed;
        for (ScreenEvent* const event : gPendingDiscRequest->fHeldEvents) {
            RuntimeObject* const target = event->GetTarget();
            filed.push_back({event->GetKind(), target != nullptr ? target->GetKind() : -1,
                             target != nullptr ? target->GetObjectId() : 0, event->Value()});
        }
        return filed;
    }
    // The activated object of the request of kind, the index-th of them.
    static RuntimeObject* FiledObject(int32_t kind, size_t index = 0)
    {
        if (gPendingDiscRequest == nullptr) return nullptr;
        for (ScreenEvent* const event : gPendingDiscRequest->fHeldEvents) {
            RuntimeObject* const target = event->GetTarget();
            if (event->GetKind() != kActivationEvent || target == nullptr || target->GetKind() != kind) continue;
            if (index-- == 0) return target;
        }
        return nullptr;
    }
    // Ends the objects the request would have brought to life, then the
    // request.
    static void DropRequest()
    {
        if (gPendingDiscRequest == nullptr) return;
        std::set<RuntimeObject*> made;
        for (ScreenEvent* const event : gPendingDiscRequest->fHeldEvents) {
            if (event->GetKind() == kActivationEvent && event->GetTarget() != nullptr) made.insert(event->GetTarget());
        }
        ClearDiscRequest();
        for (RuntimeObject* const object : made) object->Destroy();
    }

    // The activations of the four levels of the place whose ids are given.
    static std::vector<Filed> PlaceEvents(int32_t node, int32_t location, int32_t viewPoint, int32_t view)
    {
        return {{kActivationEvent, kNodeKind, node, 0},
                {kActivationEvent, kLocationKind, location, 0},
                {kActivationEvent, kViewPointKind, viewPoint, 0},
                {kActivationEvent, kViewKind, view, 0}};
    }
    // The icons every start makes: the shown inventory icon given, the
    // emotion icon and the enabled action icon, each shown.
    std::vector<Filed> IconEvents(int32_t inventoryId) const
    {
        return {{kActivationEvent, kInventoryItemKind, inventoryId, 0},
                {kActivationEvent, kEmotionIconKind, fEmotion->fID, 0},
                {kCommandEvent, kEmotionIconKind, fEmotion->fID, 1},
                {kActivationEvent, kActionIconKind, fAction->fID, 0},
                {kCommandEvent, kActionIconKind, fAction->fID, 1}};
    }

    RuntimeWorld fWorld;
    WorldPreferences fPreferences;
    EnabledTable fEnabled;
    GameStateHolder fHolder;
    CapturingSession fSession;
    GameSession* fPreviousSession;
    HeldObjectGadgets fGadgets;
    GadgetServices* fPreviousGadgets;
    ObjectRef<KVNode> fNode;
    ObjectRef<KVLocaton> fLocation;
    ObjectRef<KVViewPoint> fViewPoint;
    ObjectRef<KVView> fView;
    ObjectRef<KVInventory> fShownIcon;
    ObjectRef<KVInventory> fHiddenIcon;
    ObjectRef<KVEmotionIcon> fEmotion;
    ObjectRef<KVActionIcon> fAction;
    ObjectRef<KVActionIcon> fHiddenAction;
};

TEST_F(WorldStartTest, NewGameFilesItsPlaceAndTheIconsTheEnableTableAllows)
{
    Disable({{KVInventory::kClassId, fHiddenIcon->fID}, {KVActionIcon::kClassId, fHiddenAction->fID}});
    StartAtView(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, fWorld.fQueue);

    EXPECT_TRUE(fWorld.fQueue.IsEmpty()) << "no resumed step posts anything";
    ASSERT_NE(gPendingDiscRequest, nullptr);
    EXPECT_EQ(gPendingDiscRequest->fDiscNumber, 0);
    EXPECT_EQ(gPendingDiscRequest->fReloadSource, nullptr);
    for (const int32_t id : gPendingDiscRequest->fStates) EXPECT_EQ(id, 0);
    std::vector<Filed> expected = PlaceEvents(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID);
    const std::vector<Filed> icons = IconEvents(fShownIcon->fID);
    expected.insert(expected.end(), icons.begin(), icons.end());
    EXPECT_EQ(FiledEvents(), expected);
    EXPECT_FALSE(IsEvidenceDetailOpen());
}

TEST_F(WorldStartTest, IdsThatFindNothingLeaveTheirLevelEmpty)
{
    StartAtView(0, fLocation->fID, 0, fView->fID, fWorld.fQueue);
    const std::vector<Filed> filed = FiledEvents();
    ASSERT_GE(filed.size(), 2u);
    EXPECT_EQ(filed[0], (Filed{kActivationEvent, kLocationKind, fLocation->fID, 0}));
    EXPECT_EQ(filed[1], (Filed{kActivationEvent, kViewKind, fView->fID, 0}));
}

// A saved game names its own place, a different one from the arguments.
TEST_F(WorldStartTest, ResumedGameRestoresEachSavedPiece)
{
    Disable({{KVInventory::kClassId, fHiddenIcon->fID}, {KVActionIcon::kClassId, fHiddenAction->fID}});
    ObjectRef<KVNode> node = Add(new KVNode());
    ObjectRef<KVLocaton> location = Add(new KVLocaton());
    ObjectRef<KVViewPoint> viewPoint = Add(new KVViewPoint());
    ObjectRef<KVView> view = Add(new KVView());
    ObjectRef<KVAssetRef> music = Add(new KVAssetRef());
    ObjectRef<KVEvidenceIcon> shownEvidence = Add(new KVEvidenceIcon());
    ObjectRef<KVEvidenceIcon> keptEvidence = Add(new KVEvidenceIcon());
    ObjectRef<KVEvidenceIcon> detailEvidence = Add(new KVEvidenceIcon());

    ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
    state->SetNodeId(node->fID);
    state->SetLocationId(location->fID);
    state->SetViewPointId(viewPoint->fID);
    state->SetViewId(view->fID);
    state->SetDisc(3);
    state->SetFocusHighlight(4);
    List<int32_t> inventory;
    inventory.Add(fHiddenIcon->fID);
    state->StoreInventoryIds(inventory);
    List<TimedEntry> players;
    players.Add(TimedEntry{music->fID, 2500, 1});
    state->StorePlayingAssets(players);
    List<TimedEntry> timers;
    timers.Add(TimedEntry{7, 1500, 1});
    state->StoreTimers(timers);
    List<FlaggedEntry> evidence;
    evidence.Add(FlaggedEntry{shownEvidence->fID, 1});
    evidence.Add(FlaggedEntry{keptEvidence->fID, 0});
    state->StoreEvidenceEntries(evidence);
    List<int32_t> detail;
    detail.Add(detailEvidence->fID);
    state->StoreEvidenceIds(detail);
    KVGameState::Flags flags{{2, 1, 5}, 0, {10, 20, 30}};
    state->SetFlags(flags);
    fHolder.SetDefinition(state.Get(), 0);

    StartAtView(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, fWorld.fQueue);

    ASSERT_EQ(fWorld.fQueue.Count(), 1u);
    ASSERT_EQ(fWorld.fQueue.EventAt(0)->GetKind(), kHoldEvent);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<HoldEvent*>(fWorld.fQueue.EventAt(0))->HeldObject()), 1u);
    ASSERT_NE(gPendingDiscRequest, nullptr);
    EXPECT_EQ(gPendingDiscRequest->fDiscNumber, 3);

    std::vector<Filed> expected = PlaceEvents(node->fID, location->fID, viewPoint->fID, view->fID);
    expected.push_back({kActivationEvent, kAssetPlayerKind, 0, 0});
    expected.push_back({kActivationEvent, kActionRunnerKind, 0, 0});
    const std::vector<Filed> icons = IconEvents(fHiddenIcon->fID);
    expected.insert(expected.end(), icons.begin(), icons.end());
    expected.push_back({kActivationEvent, kEvidenceIconKind, shownEvidence->fID, 0});
    expected.push_back({kCommandEvent, kEvidenceIconKind, shownEvidence->fID, 1});
    expected.push_back({kActivationEvent, kEvidenceIconKind, keptEvidence->fID, 0});
    expected.push_back({kActivationEvent, kEvidenceIconKind, detailEvidence->fID, 0});
    EXPECT_EQ(FiledEvents(), expected);

    const auto* const player = dynamic_cast<AssetPlayerObject*>(FiledObject(kAssetPlayerKind));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Asset(), music.Get());
    EXPECT_EQ(player->LoopFlag(), 1);
    EXPECT_EQ(player->ResumeTime().Value(), 2500u);
    const auto* const runner = dynamic_cast<ActionRunner*>(FiledObject(kActionRunnerKind));
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(runner->GetAction(), nullptr);
    EXPECT_EQ(runner->GetAction()->GetTimerId(), 7);
    EXPECT_EQ(runner->GetAction()->GetTimerVerb(), 0) << "a saved timer starts again";
    EXPECT_EQ(runner->GetAction()->GetTimerDuration().Value(), 1500u);
    const int32_t modes[] = {0, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        const auto* const icon = dynamic_cast<EvidenceIconObject*>(FiledObject(kEvidenceIconKind, i));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetMode(), modes[i]) << "evidence " << i;
    }
    EXPECT_TRUE(IsEvidenceDetailOpen());
    List<FlaggedEntry> left;
    state->LoadEvidenceEntries(left);
    EXPECT_EQ(left.Count(), 0u) << "the shown evidence list is emptied";
    EXPECT_EQ(HintCounter(), 4);
    int32_t beam = -1;
    int32_t lamp = -1;
    int32_t shade = -1;
    GetFlashlightProps(&beam, &lamp, &shade);
    EXPECT_EQ(beam, 2);
    EXPECT_EQ(lamp, 1);
    EXPECT_EQ(shade, 5);
}

// A state record without a whole place resumes nothing: the arguments stand.
TEST_F(WorldStartTest, StateWithoutAWholePlaceStartsAtTheArguments)
{
    ObjectRef<KVGameState> state(new KVGameState(), kAdoptRef);
    state->SetNodeId(fNode->fID);
    fHolder.SetDefinition(state.Get(), 0);
    StartAtView(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, fWorld.fQueue);
    EXPECT_TRUE(fWorld.fQueue.IsEmpty());
    const std::vector<Filed> filed = FiledEvents();
    ASSERT_GE(filed.size(), 4u);
    const std::vector<Filed> place(filed.begin(), filed.begin() + 4);
    EXPECT_EQ(place, PlaceEvents(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID));
}

struct TransitionCase {
    int32_t fValue;
    int32_t fCode;
};

class DiscTransitionTest : public testing::TestWithParam<TransitionCase> {};

TEST_P(DiscTransitionTest, MapsTheVariableValue)
{
    EXPECT_EQ(DiscTransitionCode(GetParam().fValue), GetParam().fCode);
}

INSTANTIATE_TEST_SUITE_P(Values, DiscTransitionTest,
                         testing::Values(TransitionCase{12, 4}, TransitionCase{10, 7}, TransitionCase{0, 0},
                                         TransitionCase{1, 1}, TransitionCase{5, 4}, TransitionCase{6, 5},
                                         TransitionCase{7, 6}, TransitionCase{8, 7}, TransitionCase{11, 2},
                                         TransitionCase{13, 5}, TransitionCase{14, 5}, TransitionCase{15, 7},
                                         TransitionCase{16, 0}, TransitionCase{-3, 0}));

TEST_F(WorldStartTest, SwapDiscRestartsAtTheIdsAndKeepsTheVariable)
{
    FakeObject* const oldNode = fWorld.Live(kNodeKind, 501);
    FakeObject* const oldView = fWorld.Live(kViewKind, 504);
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    variable->SetInteger(12);
    fSession.fVariable = variable.Get();

    SwapDisc(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, variable.Get(), fWorld.fQueue);

    EXPECT_EQ(fSession.fCalls, std::vector<std::string>{"capture"});
    EXPECT_EQ(variable->GetInteger(), 12) << "the value the capture wrote is undone";
    ASSERT_NE(gPendingDiscRequest, nullptr);
    EXPECT_EQ(gPendingDiscRequest->fDiscNumber, 4);
    EXPECT_NE(gPendingDiscRequest->fReloadSource, nullptr);
    const int32_t ids[] = {fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gPendingDiscRequest->fStates[i], ids[i]) << "level " << i;
    EXPECT_EQ(FiledEvents(), PlaceEvents(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID));

    // The old view goes before the old node.
    std::vector<RuntimeObject*> detached;
    for (uint32_t i = 0; i < fWorld.fQueue.Count(); ++i) {
        ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(i));
        if (event->GetKind() == kDeactivationEvent) detached.push_back(event->GetTarget());
    }
    EXPECT_EQ(detached, (std::vector<RuntimeObject*>{oldView, oldNode}));
}

// The hint icon is hidden during either change; with the inventory kept in
// view the inventory panel and its held objects are shown again.
TEST_F(WorldStartTest, ChangesHideTheHintIconAndShowAnInventoryInView)
{
    fPreferences.fMode = 'V';
    FakeObject* const hints = fWorld.Live(kHintIconKind, 601);
    FakeObject* const panel = fWorld.Live(kLowerGadgetPanelKind, 602);
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    SwapDisc(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, variable.Get(), fWorld.fQueue);

    bool hintHidden = false;
    for (uint32_t i = 0; i < fWorld.fQueue.Count(); ++i) {
        ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(i));
        if (event->GetKind() == kCommandEvent && event->GetTarget() == hints) hintHidden = event->Value() == 0;
    }
    EXPECT_TRUE(hintHidden);
    std::vector<Filed> expected = PlaceEvents(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID);
    expected.push_back({kCommandEvent, kLowerGadgetPanelKind, 602, 1});
    EXPECT_EQ(FiledEvents(), expected);
    EXPECT_EQ(fGadgets.fShown, (std::vector<std::pair<int32_t, bool>>{{kLowerGadgetPanelKind, true}}));
    DropRequest();
    fWorld.fQueue.DeleteAll();

    StartAtView(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, fWorld.fQueue);
    ASSERT_EQ(fWorld.fQueue.Count(), 1u);
    EXPECT_EQ(fWorld.fQueue.EventAt(0)->GetKind(), kCommandEvent);
    EXPECT_EQ(fWorld.fQueue.EventAt(0)->GetTarget(), hints);
    EXPECT_EQ(fWorld.fQueue.EventAt(0)->Value(), 0);
    const std::vector<Filed> filed = FiledEvents();
    ASSERT_GE(filed.size(), 5u);
    EXPECT_EQ(filed[4], (Filed{kCommandEvent, kLowerGadgetPanelKind, panel->GetObjectId(), 1}));
}

TEST_F(WorldStartTest, SwapDiscWithoutAVariableDoesNothing)
{
    fWorld.Live(kNodeKind, 501);
    SwapDisc(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, nullptr, fWorld.fQueue);
    EXPECT_TRUE(fSession.fCalls.empty());
    EXPECT_EQ(gPendingDiscRequest, nullptr);
    EXPECT_TRUE(fWorld.fQueue.IsEmpty());
}

}  // namespace
