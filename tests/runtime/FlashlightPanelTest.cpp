// The flashlight panel: shade levels and beam factors, the shading and
// scaling of the beam picture by pixels (always from the untouched picture),
// the shade effect it owns, its place in the panel layer, and the
// flashlight's properties.

#include "runtime/FlashlightPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "core/LayoutConstants.h"
#include "runtime/GadgetServices.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RegisteredAssets.h"
#include "tests/runtime/PanelFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace panel_fixtures;

struct ShadeLevelCase {
    char fBrightness;
    int32_t fShade;
    int32_t fLevel;
};

TEST(FlashlightShadeLevel, FollowsBrightnessAndShade)
{
    // Brightness sets a base of 0 for B, 1 for M and 2 for D, and a shade of 0 to 2 is added, so D
    // with shade 1 gives 3. The last two rows leave that range: B with 3 and D with -1 both give
    // 2, not the sums 3 and 1.
    const ShadeLevelCase cases[] = {
        {'B', 0, 0}, {'B', 1, 1}, {'B', 2, 2}, {'D', 0, 2}, {'D', 1, 3}, {'D', 2, 4},
        {'M', 0, 1}, {'M', 1, 2}, {'M', 2, 3}, {'B', 3, 2}, {'D', -1, 2},
    };
    for (const ShadeLevelCase& row : cases) {
        EXPECT_EQ(FlashlightPanel::ShadeLevel(row.fBrightness, row.fShade), row.fLevel)
            << row.fBrightness << " shade " << row.fShade;
    }
}

struct BeamFactorCase {
    char fBeam;
    int32_t fLampOn;
    double fFactor;
};

TEST(FlashlightBeamFactor, DependsOnTheLamp)
{
    // The lamp changes only M and W, which both drop to 0.6 when it is on. S stays at 0.45 either
    // way, and a letter that names no beam gives 1.0, which means no scaling.
    const BeamFactorCase cases[] = {
        {'M', 0, 0.72}, {'S', 0, 0.45}, {'W', 0, 1.0}, {'X', 0, 1.0},
        {'M', 1, 0.6},  {'W', 1, 0.6},  {'S', 1, 0.45}, {'X', 1, 1.0},
    };
    for (const BeamFactorCase& row : cases) {
        EXPECT_DOUBLE_EQ(FlashlightPanel::BeamFactor(row.fBeam, row.fLampOn), row.fFactor)
            << row.fBeam << " lamp " << row.fLampOn;
    }
}

// Records the inventory selections the properties ask for.
class SelectionRecorder : public GadgetServices {
public:
    // The queue goes unused: the recorder only notes the icon id and the flag, so a test can
    // compare the calls in order.
    void SelectInv(int32_t iconId, EventQueue&, int32_t flag) override { fSelected.push_back({iconId, flag}); }
    std::vector<std::pair<int32_t, int32_t>> fSelected;
};

class FlashlightPanelTest : public PanelTest {
protected:
    FlashlightPanelTest()
    {
        // The asset id and the flashlight's properties outlive a single test, so the old id is
        // kept here and put back by the destructor.
        fPrevious = RegisteredAssets().fFlashlightAsset;
        fPlayers.fSize = Size(40, 20);
        fPlayers.fColour = Color(255, 255, 255);
        RegisteredAssets().fFlashlightAsset = StoredAsset("beam.pic");
    }
    ~FlashlightPanelTest() override
    {
        fWorld->fQueue.DeleteAll();
        // Setting the properties can post events. The scratch queue takes them, so the world's
        // queue stays empty after the line above cleared it.
        EventQueue scratch;
        SetFlashlightProps(0, 0, 0, scratch);
        RegisteredAssets().fFlashlightAsset = fPrevious;
    }

    // A live panel, shown, with the flashlight's properties set first.
    FlashlightPanel* Shown(int32_t beamMode, int32_t lampOn, int32_t shade)
    {
        SetFlashlightProps(beamMode, lampOn, shade, fWorld->fQueue);
        return Live(new FlashlightPanel());
    }
    static Color At(FillElement& element, const Point& point)
    {
        return media_test::PixelAt(*element.SurfaceOf(), point);
    }

    int32_t fPrevious = 0;
};

// Blending black in at grey 200 leaves 56 of white's 255, at grey 238 18.
struct BeamShadeCase {
    const char* name;
    char fBrightness;
    int32_t fShade;
    // The red, green and blue value expected at a point in the beam, where the untouched picture
    // is white.
    uint8_t fInside;
    // The beam's transparent pixel: shaded only by a whole-picture shade.
    bool fKeyShaded;
};

class FlashlightBeamShadeTest : public FlashlightPanelTest, public testing::WithParamInterface<BeamShadeCase> {};

TEST_P(FlashlightBeamShadeTest, ShadesTheBeamOrThePictureByLevel)
{
    const BeamShadeCase& row = GetParam();
    fPreferences.SetFlashlightBrightness(row.fBrightness);
    // With a key colour the picture has a transparent pixel at its corner, which tells a shade
    // limited to the beam from one laid over the whole picture.
    fPlayers.fKeyed = true;
    fPlayers.fKey = Color(0, 0, 255);
    FlashlightPanel* const panel = Shown(1, 0, row.fShade);
    Post(new CommandEvent(1, panel));
    // The pointer is used again after the second command, so a refresh has to keep this element
    // and redraw its picture.
    FillElement* const picture = panel->ActiveElement();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(At(*picture, Point(10, 10)), Color(row.fInside, row.fInside, row.fInside));
    const Color key = At(*picture, Point(0, 0));
    if (row.fKeyShaded) {
        // Only a change is asked for here; the exact shaded blue is not pinned down.
        EXPECT_NE(key, Color(0, 0, 255));
    } else {
        EXPECT_EQ(key, Color(0, 0, 255)) << "outside the beam";
    }
    EXPECT_EQ(panel->ShadeEffect(), nullptr) << "beam mode makes no shade effect";

    // Shading the shaded picture again would show here: at level 1 the 56 would fall to about 12.
    Post(new CommandEvent(1, panel));
    EXPECT_EQ(At(*picture, Point(10, 10)), Color(row.fInside, row.fInside, row.fInside))
        << "a second refresh shades the untouched picture again, not the shaded one";
}

// Levels 0 and 1 darken the beam only, level 2 changes nothing, and levels 3 and 4 darken the
// whole picture. The strong grey belongs to the two ends, 0 and 4.
INSTANTIATE_TEST_SUITE_P(
    Runtime, FlashlightBeamShadeTest,
    testing::Values(BeamShadeCase{"Level0ShadesTheBeamStrongly", 'B', 0, 18, false},
                    BeamShadeCase{"Level1ShadesTheBeamLightly", 'B', 1, 56, false},
                    BeamShadeCase{"Level2LeavesItAlone", 'M', 1, 255, false},
                    BeamShadeCase{"Level3ShadesThePictureLightly", 'D', 1, 56, true},
                    BeamShadeCase{"Level4ShadesThePictureStrongly", 'D', 2, 18, true}),
    [](const testing::TestParamInfo<BeamShadeCase>& info) { return info.param.name; });

struct BeamScaleCase {
    const char* name;
    char fBeam;
    int32_t fLampOn;
    Size fSize;
    Size fScaled;
};

class FlashlightScaleTest : public FlashlightPanelTest, public testing::WithParamInterface<BeamScaleCase> {};

TEST_P(FlashlightScaleTest, ScalesTheUntouchedPictureOnce)
{
    const BeamScaleCase& row = GetParam();
    fPreferences.SetFlashlightBeam(row.fBeam);
    // M with shade 1 is level 2, which leaves the pixels alone, so these cases exercise scaling by
    // itself.
    fPreferences.SetFlashlightBrightness('M');
    fPlayers.fSize = row.fSize;
    FlashlightPanel* const panel = Shown(1, row.fLampOn, 1);
    // The second pass catches scaling that builds up: a width of 200 at 0.6 must stay 120 and not
    // shrink on to 72.
    for (int32_t refresh = 0; refresh < 2; ++refresh) {
        Post(new CommandEvent(1, panel));
        ASSERT_NE(panel->ActiveElement(), nullptr);
        EXPECT_EQ(panel->ActiveElement()->GetBounds(), Rect(0, 0, row.fScaled.width, row.fScaled.height))
            << "refresh " << refresh;
    }
}

// For the odd width, 669 times 0.45 is cut to 301 and grows to 302, and the height grows with it
// from 18 to 19. The unscaled 31 by 9 picture keeps its odd width.
INSTANTIATE_TEST_SUITE_P(
    Runtime, FlashlightScaleTest,
    testing::Values(BeamScaleCase{"WideLampOn", 'W', 1, Size(200, 100), Size(120, 60)},
                    BeamScaleCase{"WideLampOffUnscaled", 'W', 0, Size(200, 100), Size(200, 100)},
                    BeamScaleCase{"MediumLampOff", 'M', 0, Size(200, 100), Size(144, 72)},
                    BeamScaleCase{"SmallOddWidthGrows", 'S', 0, Size(669, 40), Size(302, 19)},
                    BeamScaleCase{"NoPreferenceUnscaled", 'X', 1, Size(31, 9), Size(31, 9)}),
    [](const testing::TestParamInfo<BeamScaleCase>& info) { return info.param.name; });

TEST_F(FlashlightPanelTest, PictureModeShadesThePictureAndDrawsTheStageThroughOneShadeEffect)
{
    fPreferences.SetFlashlightBrightness('D');
    FlashlightPanel* const panel = Shown(0, 1, 2);
    EXPECT_EQ(fWorld->fTable.FirstOfKind24(), panel);
    ASSERT_EQ(panel->GetState(), 1) << "the activation asks for the panel to be shown";
    FillElement* const picture = panel->ActiveElement();
    ASSERT_NE(picture, nullptr);
    // The picture itself gets the lighter shade, 56, in this mode. The level shows in the blend
    // colour of the shade effect instead.
    EXPECT_EQ(At(*picture, Point(5, 5)), Color(56, 56, 56));
    ASSERT_NE(panel->ShadeEffect(), nullptr);
    EXPECT_EQ(panel->ShadeEffect()->Blend().BlendColor(), Color(220, 220, 220)) << "level 4";
    EXPECT_EQ(PanelLayer().PresenterOf(panel->MediaMember()), panel->ShadeEffect());
    EXPECT_EQ(panel->MediaMember()->Position(), Point(20 + 20, 10 + 90));

    // B with the shade still at 2 lowers the level from 4 to 2. The next command must pick up the
    // new preference and replace the effect.
    fPreferences.SetFlashlightBrightness('B');
    Post(new CommandEvent(1, panel));
    EXPECT_EQ(At(*picture, Point(5, 5)), Color(56, 56, 56)) << "shaded once, from the untouched picture";
    ASSERT_NE(panel->ShadeEffect(), nullptr);
    EXPECT_EQ(panel->ShadeEffect()->Blend().BlendColor(), Color(160, 160, 160)) << "level 2";
    EXPECT_EQ(PanelLayer().PresenterOf(panel->MediaMember()), panel->ShadeEffect())
        << "the layer draws through the new effect, never the freed one";
    // A refresh must not add the picture to the layer a second time.
    EXPECT_EQ(PanelLayer().ElementCount(), 1u);

    Post(new CommandEvent(0, panel));
    EXPECT_FALSE(PanelLayer().Contains(panel->MediaMember()));
    EXPECT_EQ(panel->GetState(), 0);
}

TEST_F(FlashlightPanelTest, HidingFreesTheShadeEffectAndGivesThePictureBack)
{
    // Mode 0 is needed here, since beam mode makes no shade effect to free.
    FlashlightPanel* const panel = Shown(0, 0, 0);
    ClipObject* const media = panel->RunningMedia();
    ASSERT_NE(media, nullptr);
    // The extra reference keeps the clip alive once the panel has let go of it; the Release at the
    // end gives it back.
    media->AddRef();
    ASSERT_NE(panel->ShadeEffect(), nullptr);
    Post(new HideEvent(panel));
    EXPECT_EQ(panel->ShadeEffect(), nullptr);
    // The layer must drop its presenter too, or it would go on drawing through the freed effect.
    EXPECT_EQ(PanelLayer().PresenterOf(panel->MediaMember()), nullptr);
    EXPECT_EQ(panel->RunningMedia(), nullptr);
    media->Release();
}

TEST_F(FlashlightPanelTest, TheHitTestNeverTakesThePanel)
{
    FlashlightPanel* const panel = Shown(1, 0, 0);
    // The bounds cover the tested point, so a miss comes from the panel refusing the hit and not
    // from its position.
    panel->SetBounds(Rect(0, 0, 640, 480));
    EXPECT_NE(fWorld->fTable.HitTest(Point(100, 100), kMouseDownEvent), panel);
}

struct PropsCase {
    int32_t fMode;
    char fLamp;
    char fShade;
    FlashlightProps fProps;
};

TEST_F(FlashlightPanelTest, TheCalloutMapsItsArgumentsToTheProperties)
{
    // Only mode 2 turns the beam on and only a capital O the lamp. B, M and D become 0, 1 and 2.
    // The last row follows one that left lamp 1 and shade 2, so it shows that unknown letters set
    // 0 and 1 and do not keep the old values.
    const PropsCase cases[] = {
        {2, 'O', 'B', {1, 1, 0}},
        {1, 'F', 'D', {0, 0, 2}},
        {0, 'o', 'M', {0, 0, 1}},
        {2, 'O', 'D', {1, 1, 2}},
        {0, 'Q', 'Z', {0, 0, 1}},
    };
    for (const PropsCase& row : cases) {
        SetFLightProps(row.fMode, row.fLamp, row.fShade, fWorld->fQueue);
        FlashlightProps props;
        GetFlashlightProps(&props.fBeamMode, &props.fLampOn, &props.fShade);
        EXPECT_EQ(props.fBeamMode, row.fProps.fBeamMode) << row.fMode;
        EXPECT_EQ(props.fLampOn, row.fProps.fLampOn) << row.fLamp;
        EXPECT_EQ(props.fShade, row.fProps.fShade) << row.fShade;
    }
}

TEST_F(FlashlightPanelTest, NewPropertiesSelectTheHeldFlashlightAgain)
{
    SelectionRecorder recorder;
    GadgetServices* const previous = InstallGadgetServices(&recorder);
    ObjectRef<KVVariable> inventory = Add(new KVVariable());
    // With 8 in this variable the flashlight counts as the item in use; the 7 set further down
    // stands for another item.
    inventory->SetInteger(8);
    RegisterCurrentInventoryVariable(inventory.Get());
    ObjectRef<KVInventory> flashlight = Add(new KVInventory());

    SetFlashlightProps(1, 1, 1, fWorld->fQueue);
    EXPECT_TRUE(recorder.fSelected.empty()) << "no icon held";
    SetHeldIcon(flashlight.Get(), fWorld->fQueue);
    SetFlashlightProps(1, 1, 2, fWorld->fQueue);
    // Exactly one entry also shows that holding the icon selected nothing by itself.
    EXPECT_EQ(recorder.fSelected, (std::vector<std::pair<int32_t, int32_t>>{{flashlight->fID, 0}}));
    inventory->SetInteger(7);
    // The beam mode does change here, so the missing selection is due to the item in use and not
    // to unchanged properties.
    SetFlashlightProps(0, 1, 2, fWorld->fQueue);
    EXPECT_EQ(recorder.fSelected.size(), 1u) << "another item in use";

    ReleaseInventoryStatics();
    // The recorder lives on this test's stack, so the earlier services must be back before it
    // ends. The checks above are EXPECTs for that reason: a failing ASSERT would return early and
    // skip this.
    InstallGadgetServices(previous);
}

}  // namespace
