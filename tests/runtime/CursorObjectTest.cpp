// The drawn pointer's live object over stored cursors: the object without
// definition gives the system pointer back, a second drawn pointer replaces
// the first, an animation's frames keep their times, the stage follows the
// pointer by the cursor's hot point, hiding lets the media go, and the
// lookup that finds, makes or hides the object of a cursor id.

#include "runtime/CursorObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVAssetRefList.h"
#include "content/KVCursor.h"
#include "host/headless/HeadlessMachine.h"
#include "media/FillElement.h"
#include "media/PictureSequenceElement.h"
#include "platform/Cursor.h"
#include "platform/PlatformHost.h"
#include "core/Color.h"
#include "core/Paint.h"
#include "runtime/ClipObject.h"
#include "runtime/CursorAssetIds.h"
#include "runtime/PreferenceEffects.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HeadlessMachine;
using namespace runtime_fixtures;

// One frame of an animated pointer: its time and its place in the animation.
struct Frame {
    uint32_t time;
    Point position;
};
const std::vector<Frame> kFrames{{100, Point(0, 0)}, {250, Point(2, 1)}, {40, Point(0, 3)}};

// Pictures are empty fill elements; an animation holds one per frame of
// kFrames, at the frame's place and time.
class PointerPlayers final : public AssetPlayers {
public:
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return new FillElement(); }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override
    {
        auto* const frames = new PictureSequenceElement();
        for (const Frame& frame : kFrames) frames->AddElement(new FillElement(), frame.time, frame.position);
        // The builder leaves the animation on its last frame.
        return frames;
    }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return new FillElement(); }
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        return nullptr;
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }
};

class CursorObjectTest : public WorldFixture {
protected:
    CursorObjectTest() : fPreviousHost(SetPlatformHost(PlatformHost{nullptr, &fMachine, nullptr}))
    {
        fMachine.AddProgramCursor(kStandardPointerId);
        fMachine.AddProgramCursor(kAlternatePointerId);
        fScreen = std::make_unique<ScreenManager>();
        ScreenManagerHooks hooks;
        hooks.fApplicationCursor = &fApplicationCursor;
        fScreen->SetHooks(std::move(hooks));
        fWorld = std::make_unique<RuntimeWorld>();
        fWorld->fContext.fMediaSettings = &fSettings;
        fWorld->fContext.fAssetPlayers = &fPlayers;
        fWorld->fContext.fScreenManager = fScreen.get();
    }
    ~CursorObjectTest() override
    {
        // The objects leave the cursor layer as they end: the screen outlives them.
        fWorld.reset();
        fScreen.reset();
        ShowMouseCursor(true);
        SetPlatformHost(fPreviousHost);
    }

    // A stored cursor whose list holds one asset of the file.
    ObjectRef<KVCursor> StoredCursor(const char* file, const Point& hot = Point(3, 2))
    {
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetFile(String(file));
        ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
        list->Items().Add(*asset.Get());
        ObjectRef<KVCursor> cursor = Add(new KVCursor());
        cursor->SetAssetListId(static_cast<uint32_t>(list->fID));
        cursor->SetHotPoint(hot);
        return cursor;
    }
    // The live object of the cursor, shown with a command as the game does.
    CursorObject* Shown(int32_t cursorId)
    {
        ShowCursorObject(1, cursorId, fWorld->fQueue);
        fWorld->Pump();
        for (RuntimeObject* const object : fWorld->fTable.Snapshot(kCursorObjectKind)) {
            if (object->GetObjectId() == cursorId) return static_cast<CursorObject*>(object);
        }
        return nullptr;
    }
    // The object without definition, live.
    CursorObject* NoDrawnPointer()
    {
        auto* const none = new CursorObject();
        fWorld->fQueue.PostAttach(none);
        fWorld->Pump();
        return none;
    }
    ElementList& CursorLayer() { return fScreen->LayerOf(ScreenManager::Layer::kCursor); }

    HeadlessMachine fMachine;
    PlatformHost fPreviousHost;
    ::Cursor fApplicationCursor;
    MediaSettings fSettings;
    PointerPlayers fPlayers;
    std::unique_ptr<ScreenManager> fScreen;
    std::unique_ptr<RuntimeWorld> fWorld;
};

// Applying the translucency preference repaints a shown pointer's picture
// as its asset is painted when built: a pointer asset blended with the
// preference on, drawn with standard colour 3 see-through with it off; the
// picture of an asset that is no pointer asset stays plain.
TEST_F(CursorObjectTest, TranslucencyRepaintsTheShownPointersPictures)
{
    CursorObject* const pointer = Shown(StoredCursor("arrow.pic")->fID);
    CursorObject* const other = Shown(StoredCursor("hand.pic")->fID);
    ASSERT_TRUE(pointer != nullptr && other != nullptr);
    ASSERT_TRUE(pointer->Media() != nullptr && other->Media() != nullptr);
    AddCursorAssetId(static_cast<int32_t>(pointer->Media()->Asset()->fID));
    DefaultPreferences preferences;
    Paint seeThrough;
    seeThrough.SetSolidColor(Color::FromStandard(3));
    for (const bool on : {false, true}) {
        preferences.SetTranslucency(on);
        ApplyTranslucency(preferences);
        EXPECT_TRUE(pointer->Media()->Element()->GetFill().Equals(on ? Paint(true) : seeThrough)) << on;
        EXPECT_TRUE(other->Media()->Element()->GetFill().Equals(Paint())) << on;
    }
    ClearCursorAssetIds();
}

struct SystemPointerCase {
    const char* name;
    bool alternate;
    int32_t resource;
};

class CursorSystemPointerTest : public CursorObjectTest, public testing::WithParamInterface<SystemPointerCase> {};

TEST_P(CursorSystemPointerTest, ShowingNoDrawnPointerEmptiesTheLayerAndBringsTheSystemPointerBack)
{
    const SystemPointerCase& c = GetParam();
    fScreen->SetUseAlternatePointer(c.alternate);
    NoDrawnPointer();
    CursorObject* const drawn = Shown(StoredCursor("arrow.pic")->fID);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(CursorLayer().Contains(&drawn->Stage()));
    EXPECT_FALSE(CursorShown()) << "a drawn pointer hides the system one";

    ShowCursorObject(1, 0, fWorld->fQueue);
    fWorld->Pump();
    EXPECT_EQ(CursorLayer().ElementCount(), 0u);
    const uintptr_t expected = HeadlessMachine::kProgramCursorBase + static_cast<uintptr_t>(c.resource);
    EXPECT_EQ(fApplicationCursor.Handle(), expected);
    EXPECT_EQ(fMachine.Cursors().CurrentCursor(), expected);
}

INSTANTIATE_TEST_SUITE_P(Resources, CursorSystemPointerTest,
                         testing::Values(SystemPointerCase{"Standard", false, 129},
                                         SystemPointerCase{"Alternate", true, 132}),
                         [](const testing::TestParamInfo<SystemPointerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CursorObjectTest, ASecondDrawnPointerReplacesTheFirst)
{
    CursorObject* const first = Shown(StoredCursor("arrow.pic")->fID);
    CursorObject* const second = Shown(StoredCursor("hand.pic")->fID);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CursorLayer().ElementCount(), 1u);
    EXPECT_TRUE(CursorLayer().Contains(&second->Stage()));
    EXPECT_FALSE(CursorLayer().Contains(&first->Stage()));
    EXPECT_EQ(second->Stage().EnabledWord(), 1);
    EXPECT_EQ(second->GetState(), 1);
}

TEST_F(CursorObjectTest, AnAnimatedPointerKeepsTheTimesOfItsFrames)
{
    CursorObject* const spinning = Shown(StoredCursor("spin.pff")->fID);
    ASSERT_NE(spinning, nullptr);
    ASSERT_NE(spinning->Media(), nullptr);
    auto* const frames = dynamic_cast<ElementGroup*>(spinning->Media()->Element());
    ASSERT_NE(frames, nullptr);
    const StageElement& stage = spinning->Stage();
    ASSERT_EQ(stage.Count(), static_cast<int32_t>(kFrames.size()));
    for (int32_t i = 0; i < stage.Count(); ++i) {
        EXPECT_EQ(stage.DurationAt(i), kFrames[static_cast<size_t>(i)].time) << "frame " << i;
        EXPECT_EQ(stage.EntryAt(i)->fPosition, kFrames[static_cast<size_t>(i)].position) << "frame " << i;
        EXPECT_EQ(stage.EntryAt(i)->fElement, frames->EntryAt(i)->fElement) << "frame " << i;
    }
    EXPECT_EQ(stage.CurrentIndex(), 0) << "the stage starts on its first frame";
    EXPECT_TRUE(spinning->Stage().IsPlaying());
}

TEST_F(CursorObjectTest, TheStageFollowsThePointerByTheCursorsHotPoint)
{
    CursorObject* const drawn = Shown(StoredCursor("arrow.pic", Point(5, 7))->fID);
    ASSERT_NE(drawn, nullptr);
    StageElement& stage = drawn->Stage();
    EXPECT_EQ(stage.Position(), Point(5, 7)) << "placed before the first frame";
    EXPECT_TRUE(stage.FollowsPointer());
    EXPECT_EQ(stage.HotSpot(), Point(5, 7));
    EXPECT_TRUE(stage.Follow(Milliseconds(0), Point(200, 150)));
    EXPECT_EQ(stage.Position(), Point(195, 143));
}

TEST_F(CursorObjectTest, HidingLetsTheMediaGoAndEmptiesTheStage)
{
    CursorObject* const drawn = Shown(StoredCursor("arrow.pic")->fID);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->Media(), nullptr);
    EXPECT_EQ(fWorld->fTable.Snapshot(kMediaObjectKind).size(), 1u);

    fWorld->fQueue.PostHide(drawn);
    fWorld->Pump();
    EXPECT_EQ(drawn->Media(), nullptr);
    EXPECT_EQ(drawn->Stage().Count(), 0);
    EXPECT_EQ(CursorLayer().ElementCount(), 0u) << "no stage of pictures let go stays on the screen";
    EXPECT_TRUE(fWorld->fTable.Snapshot(kMediaObjectKind).empty()) << "the media ended";
}

// --- Finding, making and hiding by cursor id.

struct LookupCase {
    const char* name;
    int32_t show;
    // Which id is asked for: a stored cursor, a stored one already live, an id
    // no cursor has, or 0 with the object without definition live.
    enum Which { kStored, kLive, kUnknown, kNone } which;
    std::vector<int32_t> posted;
    // Whether the command goes to the object found (or made), else to none.
    bool commandHasTarget;
};

class ShowCursorObjectTest : public CursorObjectTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(ShowCursorObjectTest, FindsOrMakesTheObjectAndPostsItsCommand)
{
    const LookupCase& c = GetParam();
    ObjectRef<KVCursor> cursor = StoredCursor("arrow.pic");
    RuntimeObject* live = nullptr;
    int32_t id = cursor->fID;
    switch (c.which) {
    case LookupCase::kStored:
        break;
    case LookupCase::kLive:
        live = Shown(id);
        break;
    case LookupCase::kUnknown:
        id = cursor->fID + 1000;
        break;
    case LookupCase::kNone:
        live = NoDrawnPointer();
        id = 0;
        break;
    }
    ShowCursorObject(c.show, id, fWorld->fQueue);
    EXPECT_EQ(fWorld->QueuedKinds(), c.posted);
    if (c.posted.empty()) return;
    ScreenEvent* const command = fWorld->fQueue.EventAt(static_cast<int32_t>(c.posted.size()) - 1);
    EXPECT_EQ(command->Value(), c.show);
    EXPECT_EQ(command->GetTarget() != nullptr, c.commandHasTarget);
    if (live != nullptr) {
        EXPECT_EQ(command->GetTarget(), live);
    }
    if (c.posted.size() == 2) {
        auto* const made = dynamic_cast<CursorObject*>(fWorld->fQueue.EventAt(0)->GetTarget());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(command->GetTarget(), made);
        EXPECT_EQ(made->GetObjectId(), id);
        EXPECT_EQ(made->KeepFlag(), 0);
    }
    fWorld->Pump();
}

INSTANTIATE_TEST_SUITE_P(
    Ids, ShowCursorObjectTest,
    testing::Values(LookupCase{"ShowMakesAnObjectForAStoredCursor", 1, LookupCase::kStored,
                               {kActivationEvent, kCommandEvent}, true},
                    LookupCase{"ShowFindsTheLiveObject", 1, LookupCase::kLive, {kCommandEvent}, true},
                    LookupCase{"ShowOfAnUnknownIdCommandsNone", 1, LookupCase::kUnknown, {kCommandEvent}, false},
                    LookupCase{"ShowOfNoneFindsTheObjectWithoutDefinition", 1, LookupCase::kNone,
                               {kCommandEvent}, true},
                    LookupCase{"HideTellsTheLiveObject", 0, LookupCase::kLive, {kCommandEvent}, true},
                    LookupCase{"HideOfNoLiveObjectPostsNothing", 0, LookupCase::kStored, {}, false}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

}  // namespace
