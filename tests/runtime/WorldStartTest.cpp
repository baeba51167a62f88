// Starting a game at its view, new and resumed, and restarting play after a
// disc change: the objects filed with the pending disc request, what a
// resumed game brings back from its state record, and the transition codes.

#include "runtime/WorldStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "app/GameFlow.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVIFaceLayout.h"
#include "content/KVTrigger.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "content/KVNode.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "media/AssetPlaying.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/FlashlightPanel.h"
#include "runtime/GadgetServices.h"
#include "runtime/GameStateHolder.h"
#include "runtime/HintState.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind4Object.h"
#include "screens/EnabledTable.h"
#include "screens/ScreenManager.h"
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
    bool CaptureGameState(EventQueue& queue) override
    {
        if (fVariable != nullptr) fVariable->SetInteger(99);
        return RecordingSession::CaptureGameState(queue);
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
        DropDiscRequest();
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
    EXPECT_EQ(gPendingDiscRequest->fDiscNumber, 1) << "no record and no disc in use: the first disc";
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

// The disc a start asks for is always a game disc: the record's (which holds
// only game discs), else the one in use, else the first.
struct StartDiscCase {
    const char* name;
    bool record;
    uint32_t recordDisc;
    int32_t inUse;
    int32_t asked;
};

void PrintTo(const StartDiscCase& c, std::ostream* out) { *out << c.name; }

class StartDiscTest : public WorldStartTest, public testing::WithParamInterface<StartDiscCase> {
protected:
    ~StartDiscTest() override
    {
        fHolder.SetDefinition(nullptr, 0);
        fWorld.fContext.fMediaSettings = nullptr;
    }
    ObjectRef<KVGameState> fState{new KVGameState(), kAdoptRef};
    MediaSettings fSettings;
};

TEST_P(StartDiscTest, AsksForAGameDisc)
{
    const StartDiscCase& c = GetParam();
    if (c.record) {
        fState->SetDisc(c.recordDisc);
        fState->SetActivationMode(2);
        fHolder.SetDefinition(fState.Get(), 0);
    }
    fSettings.fDiscNumber = c.inUse;
    fWorld.fContext.fMediaSettings = &fSettings;
    StartAtView(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, fWorld.fQueue);
    ASSERT_NE(gPendingDiscRequest, nullptr);
    EXPECT_EQ(gPendingDiscRequest->fDiscNumber, c.asked);
}

INSTANTIATE_TEST_SUITE_P(Starts, StartDiscTest,
                         testing::Values(StartDiscCase{"RecordsDisc", true, 7, 2, 7},
                                         StartDiscCase{"NoRecordTakesTheDiscInUse", false, 0, 5, 5},
                                         StartDiscCase{"NoDiscInUse", false, 0, 0, 1},
                                         StartDiscCase{"NoGameDiscInUse", false, 0, 8, 1}),
                         [](const testing::TestParamInfo<StartDiscCase>& info) { return std::string(info.param.name); });

// The objects a saved game names and its state record, held by the holder:
// a place other than the start arguments, a looping player, a periodic timer,
// the disabled inventory icon, three evidence icons, the hint list, the
// flashlight and backdrop, a layout and a character view with a
// conversation list.
class ResumedStartTest : public WorldStartTest {
protected:
    ResumedStartTest() : fStageBounds(ViewStage().GetBounds()), fStageFill(ViewStage().GetFill())
    {
        fWorld.fContext.fScreenManager = &fScreen;
        fWorld.fContext.fConversationParts.fBox = [this](KVConversationList& list, const Rect& anchor) {
            fBoxAnchor = anchor;
            return static_cast<RuntimeObject*>(fWorld.Make(kConversationBoxKind, list.fID));
        };
        Disable({{KVInventory::kClassId, fHiddenIcon->fID}, {KVActionIcon::kClassId, fHiddenAction->fID}});
        fConversations = Add(new KVConversationList());
        fCharView = Add(new KVCharView());
        fCharView->SetConversationListId(static_cast<uint32_t>(fConversations->fID));
        fCharView->SetBounds(IdRect(Rect(100, 200, 140, 260), 0));

        fState->SetNodeId(fSavedNode->fID);
        fState->SetLocationId(fSavedLocation->fID);
        fState->SetViewPointId(fSavedViewPoint->fID);
        fState->SetViewId(fSavedView->fID);
        fState->SetDisc(3);
        fState->SetActivationMode(2);
        fState->SetViewMovie(fMusic->fID, 4200, 1);
        fState->SetRunTriggerId(fHintTrigger->fID);
        fState->SetRunActionListId(fHintList->fID);
        fState->SetFocusHighlight(4);
        fState->SetOpenLayoutId(fLayout->fID);
        fState->SetOpenCharViewId(fCharView->fID);
        List<int32_t> inventory;
        inventory.Add(fHiddenIcon->fID);
        fState->StoreInventoryIds(inventory);
        List<TimedEntry> players;
        players.Add(TimedEntry{fMusic->fID, 2500, 1});
        fState->StorePlayingAssets(players);
        List<TimedEntry> timers;
        timers.Add(TimedEntry{7, 1500, 1});
        fState->StoreTimers(timers);
        List<FlaggedEntry> evidence;
        evidence.Add(FlaggedEntry{fShownEvidence->fID, 1});
        evidence.Add(FlaggedEntry{fKeptEvidence->fID, 0});
        fState->StoreEvidenceEntries(evidence);
        List<int32_t> detail;
        detail.Add(fDetailEvidence->fID);
        fState->StoreEvidenceIds(detail);
        fState->SetFlags(KVGameState::Flags{{2, 1, 5}, 1, {10, 20, 30}});
        fHolder.SetDefinition(fState.Get(), 0);
    }
    ~ResumedStartTest() override
    {
        DropDiscRequest();
        fWorld.fContext.fScreenManager = nullptr;
        // The view stage is the program's one: it is left as it was found.
        ViewStage().SetBounds(fStageBounds);
        ViewStage().SetFill(fStageFill);
    }

    void Start() { StartAtView(fNode->fID, fLocation->fID, fViewPoint->fID, fView->fID, fWorld.fQueue); }

    const Rect fStageBounds;
    const Paint fStageFill;
    ScreenManager fScreen;
    Rect fBoxAnchor;
    ObjectRef<KVNode> fSavedNode = Add(new KVNode());
    ObjectRef<KVLocaton> fSavedLocation = Add(new KVLocaton());
    ObjectRef<KVViewPoint> fSavedViewPoint = Add(new KVViewPoint());
    ObjectRef<KVView> fSavedView = Add(new KVView());
    ObjectRef<KVAssetRef> fMusic = Add(new KVAssetRef());
    ObjectRef<KVEvidenceIcon> fShownEvidence = Add(new KVEvidenceIcon());
    ObjectRef<KVEvidenceIcon> fKeptEvidence = Add(new KVEvidenceIcon());
    ObjectRef<KVEvidenceIcon> fDetailEvidence = Add(new KVEvidenceIcon());
    ObjectRef<KVIFaceLayout> fLayout = Add(new KVIFaceLayout());
    ObjectRef<KVTrigger> fHintTrigger = Add(new KVTrigger());
    ObjectRef<KVActionList> fHintList = Add(new KVActionList());
    ObjectRef<KVConversationList> fConversations;
    ObjectRef<KVCharView> fCharView;
    ObjectRef<KVGameState> fState{new KVGameState(), kAdoptRef};
};

// The saved place replaces the arguments; the request asks for the disc the
// record was saved on, whatever its activation mode; the view starts its
// movie at the saved time.
TEST_F(ResumedStartTest, TheSavedPlaceIsFiledForTheRecordsDisc)
{
    Start();

    ASSERT_EQ(fWorld.fQueue.Count(), 1u);
    ASSERT_EQ(fWorld.fQueue.EventAt(0)->GetKind(), kHoldEvent);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<HoldEvent*>(fWorld.fQueue.EventAt(0))->HeldObject()), 1u);
    ASSERT_NE(gPendingDiscRequest, nullptr);
    EXPECT_EQ(gPendingDiscRequest->fDiscNumber, 3);
    EXPECT_EQ(gPendingDiscRequest->fReloadSource, nullptr);
    for (const int32_t id : gPendingDiscRequest->fStates) EXPECT_EQ(id, 0);
    const std::vector<Filed> filed = FiledEvents();
    ASSERT_GE(filed.size(), 4u);
    EXPECT_EQ(std::vector<Filed>(filed.begin(), filed.begin() + 4),
              PlaceEvents(fSavedNode->fID, fSavedLocation->fID, fSavedViewPoint->fID, fSavedView->fID));
    const auto* const view = dynamic_cast<Kind4Object*>(FiledObject(kViewKind));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->HasResumeTime());
    EXPECT_EQ(view->ResumeTime().Value(), 4200u);
}

// Every object the saved game names is filed, in the restore's order: the
// layout, the player and the timer first, the box last.
TEST_F(ResumedStartTest, EverySavedObjectIsFiledInOrder)
{
    Start();

    std::vector<Filed> expected =
        PlaceEvents(fSavedNode->fID, fSavedLocation->fID, fSavedViewPoint->fID, fSavedView->fID);
    expected.push_back({kActivationEvent, kInterfaceLayoutKind, fLayout->fID, 0});
    expected.push_back({kActivationEvent, kAssetPlayerKind, 0, 0});
    expected.push_back({kActivationEvent, kActionRunnerKind, 0, 0});
    const std::vector<Filed> icons = IconEvents(fHiddenIcon->fID);
    expected.insert(expected.end(), icons.begin(), icons.end());
    expected.push_back({kActivationEvent, kEvidenceIconKind, fShownEvidence->fID, 0});
    expected.push_back({kCommandEvent, kEvidenceIconKind, fShownEvidence->fID, 1});
    expected.push_back({kActivationEvent, kEvidenceIconKind, fKeptEvidence->fID, 0});
    expected.push_back({kActivationEvent, kEvidenceIconKind, fDetailEvidence->fID, 0});
    expected.push_back({kActivationEvent, kConversationBoxKind, fConversations->fID, 0});
    EXPECT_EQ(FiledEvents(), expected);
}

// The player resumes the saved asset at its time and loops; the timer starts
// again with the time it had left and stays periodic.
TEST_F(ResumedStartTest, PlayersAndTimersGoOnFromTheirSavedTimes)
{
    Start();

    const auto* const player = dynamic_cast<AssetPlayerObject*>(FiledObject(kAssetPlayerKind));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Asset(), fMusic.Get());
    EXPECT_EQ(player->LoopFlag(), 1);
    EXPECT_EQ(player->ResumeTime().Value(), 2500u);
    const auto* const runner = dynamic_cast<ActionRunner*>(FiledObject(kActionRunnerKind));
    ASSERT_NE(runner, nullptr);
    ASSERT_NE(runner->GetAction(), nullptr);
    EXPECT_EQ(runner->GetAction()->GetTimerId(), 7);
    EXPECT_EQ(runner->GetAction()->GetTimerVerb(), 0) << "a saved timer starts again";
    EXPECT_TRUE(runner->GetAction()->IsTimerPeriodic());
    EXPECT_EQ(runner->GetAction()->GetTimerDuration().Value(), 1500u);
}

// The evidence icons come back in their modes, the detail open for the shown
// one, and the shown list is emptied.
TEST_F(ResumedStartTest, EvidenceComesBackInItsModes)
{
    Start();

    const int32_t modes[] = {0, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        const auto* const icon = dynamic_cast<EvidenceIconObject*>(FiledObject(kEvidenceIconKind, i));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetMode(), modes[i]) << "evidence " << i;
    }
    EXPECT_TRUE(IsEvidenceDetailOpen());
    List<FlaggedEntry> left;
    fState->LoadEvidenceEntries(left);
    EXPECT_EQ(left.Count(), 0u) << "the shown evidence list is emptied";
}

// The hint list holds the saved trigger and action list, the glow value comes
// back, and the flashlight takes the first three screen bytes.
TEST_F(ResumedStartTest, HintsAndFlashlightTakeTheSavedValues)
{
    Start();

    EXPECT_EQ(HintTriggerId(), fHintTrigger->fID);
    EXPECT_EQ(HintActionListId(), fHintList->fID);
    EXPECT_EQ(HintCounter(), 4);
    int32_t beam = -1;
    int32_t lamp = -1;
    int32_t shade = -1;
    GetFlashlightProps(&beam, &lamp, &shade);
    EXPECT_EQ(beam, 2);
    EXPECT_EQ(lamp, 1);
    EXPECT_EQ(shade, 5);
}

struct BackdropCase {
    uint8_t fTintOn;
    bool fBackdrop;
};

class ResumedBackdropTest : public ResumedStartTest, public testing::WithParamInterface<BackdropCase> {};

// The fourth screen byte decides between the saved colour and no backdrop,
// whatever backdrop the screen had before.
TEST_P(ResumedBackdropTest, TheFourthScreenByteChoosesTheBackdrop)
{
    fScreen.SetBackdropColour(Color(1, 2, 3));
    KVGameState::Flags flags = fState->GetFlags();
    flags.fTintOn = GetParam().fTintOn;
    fState->SetFlags(flags);
    Start();

    EXPECT_EQ(fScreen.HasBackdrop(), GetParam().fBackdrop);
    if (GetParam().fBackdrop) {
        EXPECT_EQ(fScreen.BackdropColour(), Color(10, 20, 30));
    }
}

INSTANTIATE_TEST_SUITE_P(TintFlags, ResumedBackdropTest,
                         testing::Values(BackdropCase{1, true}, BackdropCase{7, true}, BackdropCase{0, false}));

// The saved layout comes back as the view's layout, and the box opens over
// the character view whose conversation was open.
TEST_F(ResumedStartTest, TheLayoutAndTheOpenConversationComeBack)
{
    Start();

    const auto* const layout = dynamic_cast<InterfaceLayoutObject*>(FiledObject(kInterfaceLayoutKind));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetDefinition(), fLayout.Get());
    EXPECT_EQ(layout->FixedKey(), 1u);
    EXPECT_EQ(layout->BaseKey(), InterfaceItem::kViewLayerKey);
    ASSERT_NE(FiledObject(kConversationBoxKind), nullptr);
    EXPECT_EQ(fBoxAnchor, Rect(100, 200, 140, 260));
}

// A saved character view without a conversation list, or none at all, opens
// no box; the rest is restored as before.
TEST_F(ResumedStartTest, NoBoxWithoutASavedConversation)
{
    ObjectRef<KVCharView> silent = Add(new KVCharView());
    for (const int32_t id : {silent->fID, 0}) {
        fState->SetOpenCharViewId(id);
        Start();
        EXPECT_EQ(FiledObject(kConversationBoxKind), nullptr) << "char view " << id;
        EXPECT_NE(FiledObject(kInterfaceLayoutKind), nullptr) << "char view " << id;
        DropDiscRequest();
        fWorld.fQueue.DeleteAll();
    }
}

class StartPreferencesTest : public ResumedStartTest, public testing::WithParamInterface<bool> {};

// Both a new and a resumed start apply the preferences: the screen is laid
// out for captions on or off, as the evidence strip's height shows (422 with
// captions, 418 without).
TEST_P(StartPreferencesTest, EitherStartAppliesTheCaptioningPreference)
{
    const bool captions = GetParam();
    for (const bool resumed : {true, false}) {
        if (!resumed) fHolder.Release();
        fScreen.ApplyCaptionSetting(!captions, fWorld.fQueue);
        fWorld.fQueue.DeleteAll();
        fPreferences.SetClosedCaptioning(captions);
        Start();
        EXPECT_EQ(fScreen.Strip(5).fOrigin.y, captions ? 422 : 418) << "resumed " << resumed;
        DropDiscRequest();
        fWorld.fQueue.DeleteAll();
    }
}

INSTANTIATE_TEST_SUITE_P(Captioning, StartPreferencesTest, testing::Bool());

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
    DropDiscRequest();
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
