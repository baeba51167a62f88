// The binoculars on the test title, headless: the panel shown and hidden in
// its three styles, its picture scaled by the Flashlight Beam preference,
// its hit area, its deactivation, and the special-view switch in the gallery
// (the view with a close-up twin) and with live asset players.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "content/KVAssetRef.h"
#include "graphics/PixelReader.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/CaptionText.h"
#include "runtime/ClipObject.h"
#include "runtime/Kind4Object.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ElementList.h"
#include "screens/BinocularPanel.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/TitleViews.h"
#include "tools/make-test-title-src/TestTitleBinocularMedia.h"

namespace KESTRO_UNITY_ID {

// A live asset player that only tells which asset it plays.
class PlayerStandIn : public TriggeredObject {
public:
    explicit PlayerStandIn(int32_t assetId) : fAssetId(assetId) {}
    int32_t GetKind() const override { return kAssetPlayerKind; }
    int32_t AssetId() const override { return fAssetId; }

private:
    int32_t fAssetId;
};

// The recording preferences with a Flashlight Beam value.
class BeamPreferences : public RecordingPreferences {
public:
    BeamPreferences(Record& record, const char& beam) : RecordingPreferences(record), fBeam(beam) {}
    char FlashlightBeam() const override { return fBeam; }

private:
    const char& fBeam;
};

class BinocularTitleTest : public AppFixture {
protected:
    void TearDown() override
    {
        if (fStarted) {
            fApplication->ProcessEventQueue();
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    // Starts the title and registers its special-view variable unless told.
    void StartTitle(const Edits& edits = {}, bool registerVariable = true)
    {
        Install(edits);
        Start();
        fApplication->SetPreferencesFactory(
            [this] { return std::make_unique<BeamPreferences>(fPreferences, fBeam); });
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fSpecialView = FindVariable("SpecialView");
        ASSERT_NE(fSpecialView, nullptr);
        if (registerVariable) Screen().RegisterSpecialViewVariable(fSpecialView);
    }

    ::ScreenManager& Screen() { return *fApplication->ScreenManager(); }

    KVVariable* FindVariable(const std::string& name)
    {
        ObjectSelection variables = SelectClass(KVVariable::kClassId, fApplication->Database());
        while (CNeoPersist* const found = variables.NextObject()) {
            ObjectRef<KVVariable> variable(static_cast<KVVariable*>(found), kAdoptRef);
            if (name == variable->GetName().Text()) {
                fHeld.push_back(variable);
                return variable.Get();
            }
        }
        return nullptr;
    }

    // The title's view whose first asset has the file.
    KVView* ViewShowing(const char* file)
    {
        ObjectRef<KVView> view = FindViewShowing(fApplication->Database(), file);
        if (view.IsNull()) ADD_FAILURE() << "no view shows " << file;
        fViews.push_back(view);
        return view.Get();
    }

    // Activates the gallery's view object through the run queue.
    Kind4Object* EnterGallery()
    {
        auto* const view = new Kind4Object(ViewShowing("gallery-far.pic"), nullptr, Rect(), Point());
        Run([view](EventQueue& queue) { queue.PostAttach(view); });
        return view;
    }
    RuntimeObject* Attach(RuntimeObject* object)
    {
        Run([object](EventQueue& queue) { queue.PostAttach(object); });
        return object;
    }
    template <class Post>
    void Run(const Post& post)
    {
        post(*fApplication->RunQueue());
        fApplication->ProcessEventQueue();
    }

    // A panel of the style, activated (which shows it); its media then runs.
    BinocularPanel* ShowPanel(int32_t style)
    {
        auto* const panel = new BinocularPanel(style);
        Attach(panel);
        return panel;
    }
    void Command(BinocularPanel* panel, int32_t value)
    {
        Run([panel, value](EventQueue& queue) { queue.PostShowState(value, panel); });
    }
    ElementList& PanelLayer() { return Screen().LayerOf(ScreenManager::Layer::kPanel); }

    bool fStarted = false;
    char fBeam = 'W';
    KVVariable* fSpecialView = nullptr;
    std::vector<ObjectRef<KVVariable>> fHeld;
    std::vector<ObjectRef<KVView>> fViews;
};

// --- The panel.

// How each style shows: an overlay panel puts its stage into the panel layer
// through its effect, a plain one without, and a switched one neither plays
// its asset nor shows anything; both showing styles lay the backdrop colour
// behind the view. A command of 0 takes the stage out again, and hiding ends
// the media.
struct StyleCase {
    const char* name;
    int32_t style;
    bool plays;
    bool inLayer;
    bool effect;
};

class BinocularStyleTest : public BinocularTitleTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(BinocularStyleTest, TheStyleDecidesWhatShows)
{
    const StyleCase& c = GetParam();
    StartTitle();
    BinocularPanel* const panel = ShowPanel(c.style);
    EXPECT_EQ(panel->RunningMedia() != nullptr, c.plays);
    EXPECT_EQ(panel->ActiveElement() != nullptr, c.plays);
    Command(panel, 1);
    EXPECT_EQ(PanelLayer().Contains(panel->MediaMember()), c.inLayer);
    EXPECT_EQ(panel->GetEffect() != nullptr, c.effect);
    if (c.inLayer) {
        EXPECT_EQ(PanelLayer().PresenterOf(panel->MediaMember()), panel->GetEffect());
        const Paint backdrop = Screen().BackdropPaint(2);
        const Paint colour18(Color::FromStandard(18));
        EXPECT_EQ(backdrop.Kind(), colour18.Kind());
        EXPECT_EQ(backdrop.SolidColor(), colour18.SolidColor());
    }
    EXPECT_EQ(panel->GetState(), c.style == BinocularPanel::kSwitched ? 0 : 1);

    Command(panel, 0);
    EXPECT_FALSE(PanelLayer().Contains(panel->MediaMember()));
    ClipObject* const media = panel->RunningMedia();
    Run([panel](EventQueue& queue) { queue.PostHide(panel); });
    EXPECT_EQ(panel->RunningMedia(), nullptr);
    if (media != nullptr) {
        EXPECT_FALSE(fApplication->RuntimeObjects()->Contains(media));
    }
    Run([panel](EventQueue& queue) { queue.PostDetach(panel); });
}

INSTANTIATE_TEST_SUITE_P(Styles, BinocularStyleTest,
                         testing::Values(StyleCase{"Overlay", BinocularPanel::kOverlay, true, true, true},
                                         StyleCase{"Plain", BinocularPanel::kPlain, true, true, false},
                                         StyleCase{"Switched", BinocularPanel::kSwitched, false, false, false}),
                         [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// An overlay panel without running media (its registered asset is not in
// the title) makes no effect, and its command does not show it.
TEST_F(BinocularTitleTest, AnOverlayWithoutARunningPlayerIsNotShown)
{
    StartTitle();
    RegisteredAssets().fBinocularAsset = 34754;
    BinocularPanel* const panel = ShowPanel(BinocularPanel::kOverlay);
    EXPECT_EQ(panel->RunningMedia(), nullptr);
    Command(panel, 1);
    EXPECT_EQ(panel->GetEffect(), nullptr);
    EXPECT_FALSE(PanelLayer().Contains(panel->MediaMember()));
    EXPECT_EQ(panel->GetState(), 0);
    Run([panel](EventQueue& queue) { queue.PostDetach(panel); });
}

// The binoculars' picture shrinks by the Flashlight Beam value: 'M' to three
// quarters, 'S' to 0.53, any other value not at all; an odd scaled width
// grows by one, the height with it. Every refresh starts from the picture as
// the media made it, so refreshing again changes nothing, and the lenses
// still meet at the middle.
// Which lens of the binoculars' picture a pixel shows (0 left, 1 right), or
// -1 for neither (within a little, for a 16-bit screen).
int32_t LensAt(const Color& pixel)
{
    for (size_t lens = 0; lens < kBinocularsStripes.size(); ++lens) {
        const kestro::host::Quad q = kBinocularsStripes[lens];
        if (std::abs(int(pixel.red) - int(kestro::host::QuadRed(q))) <= 8 &&
            std::abs(int(pixel.green) - int(kestro::host::QuadGreen(q))) <= 8 &&
            std::abs(int(pixel.blue) - int(kestro::host::QuadBlue(q))) <= 8) {
            return static_cast<int32_t>(lens);
        }
    }
    return -1;
}

struct BeamCase {
    char beam;
    int32_t width;
    int32_t height;
};

class BinocularBeamTest : public BinocularTitleTest, public testing::WithParamInterface<BeamCase> {};

TEST_P(BinocularBeamTest, ThePictureIsScaledFromTheOriginal)
{
    const BeamCase& c = GetParam();
    fBeam = c.beam;
    StartTitle();
    BinocularPanel* const panel = ShowPanel(BinocularPanel::kOverlay);
    FillElement* const element = panel->ActiveElement();
    ASSERT_NE(element, nullptr);
    for (int pass = 0; pass < 3; ++pass) {
        Command(panel, 1);
        const Rect frame = element->GetBounds();
        EXPECT_EQ(frame.Width(), c.width) << pass;
        EXPECT_EQ(frame.Height(), c.height) << pass;
        EXPECT_EQ(panel->FramedElement().GetBounds(), frame) << pass;
        PixelReader pixels(*element->SurfaceOf());
        const int32_t y = frame.top + c.height / 2;
        const int32_t middle = frame.left + c.width / 2;
        for (const auto& [x, stripe] : {std::pair{frame.left + 1, 0}, std::pair{middle - 3, 0},
                                        std::pair{middle + 3, 1}, std::pair{frame.right - 2, 1}}) {
            EXPECT_EQ(LensAt(pixels.GetPixel(Point(x, y))), stripe) << "pass " << pass << " at " << x;
        }
    }
    Run([panel](EventQueue& queue) { queue.PostHide(panel); });
    Run([panel](EventQueue& queue) { queue.PostDetach(panel); });
}

INSTANTIATE_TEST_SUITE_P(Beams, BinocularBeamTest,
                         testing::Values(BeamCase{'M', 188, 113}, BeamCase{'S', 132, 79},
                                         BeamCase{'W', kBinocularsPictureWidth, kBinocularsPictureHeight}),
                         [](const testing::TestParamInfo<BeamCase>& info) { return std::string(1, info.param.beam); });

// The panel covers the view band with hit mode 1, except while the special
// view is 7878: then its area is empty and the hit test passes it by.
TEST_F(BinocularTitleTest, TheAreaIsEmptyWhileTheSpecialViewIs7878)
{
    StartTitle();
    auto* const panel = new BinocularPanel(BinocularPanel::kPlain);
    Attach(panel);
    EXPECT_EQ(panel->HitMode(), 1);
    for (const auto& [value, area] : {std::pair{0, BinocularPanel::kBounds}, std::pair{7879, BinocularPanel::kBounds},
                                      std::pair{7878, Rect()}}) {
        fSpecialView->SetInteger(value);
        EXPECT_EQ(panel->HitArea(), std::optional<Rect>(area)) << value;
        const RuntimeObject* const hit = fApplication->RuntimeObjects()->HitTest(Point(320, 200), kMouseDownEvent);
        EXPECT_EQ(hit == panel, !area.IsEmpty()) << value;
    }
    Run([panel](EventQueue& queue) { queue.PostDetach(panel); });
}

// Taking the panel away switches a special view back down: from the
// gallery's close-up to its far picture.
TEST_F(BinocularTitleTest, DeactivatingSwitchesTheCloseUpBack)
{
    StartTitle();
    Kind4Object* const view = EnterGallery();
    ASSERT_NE(view->MediaObject(), nullptr);
    fSpecialView->SetInteger(70712);
    auto* const panel = new BinocularPanel(BinocularPanel::kSwitched);
    Attach(panel);
    EXPECT_EQ(view->SwitchedAsset(), nullptr);
    Run([panel](EventQueue& queue) { queue.PostDetach(panel); });
    ASSERT_NE(view->SwitchedAsset(), nullptr);
    EXPECT_EQ(view->SwitchedAsset()->fID, 19684);
}

// While the panel is up the caption text stops typing, and it types again
// once the panel is gone.
TEST_F(BinocularTitleTest, TheCaptionTextPausesWhileThePanelIsUp)
{
    StartTitle();
    CaptionText& caption = *fApplication->GetCaptionText();
    caption.SetActive(1);
    ASSERT_TRUE(caption.TickTimer().IsRunning());
    BinocularPanel* const panel = ShowPanel(BinocularPanel::kPlain);
    EXPECT_FALSE(caption.TickTimer().IsRunning());
    EXPECT_TRUE(caption.IsShowing());
    Run([panel](EventQueue& queue) { queue.PostDetach(panel); });
    EXPECT_TRUE(caption.TickTimer().IsRunning());
    caption.SetActive(0);
}

// --- The special-view switch.

// What one value does: the answer and result code, and the switch it makes:
// the view's asset switched to switchedTo, or the live player of playerFrom
// replaced (0: no such switch). The gallery's two assets take the ids of
// twins (both 0: the title's own, 19684 and 70712).
struct SwitchCase {
    const char* name;
    int32_t value;
    bool upwards;
    bool answer;
    int32_t code;
    int32_t switchedTo;
    int32_t playerFrom;
    std::pair<int32_t, int32_t> twins;
};

class SpecialViewSwitchTest : public BinocularTitleTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SpecialViewSwitchTest, TheValueChoosesTheSwitch)
{
    const SwitchCase& c = GetParam();
    Edits edits;
    if (c.twins.first != 0) {
        edits = {{"fID = 19684", "fID = " + std::to_string(c.twins.first)},
                 {"fID = 70712", "fID = " + std::to_string(c.twins.second)}};
    }
    StartTitle(edits);
    Kind4Object* const view = EnterGallery();
    ASSERT_NE(view->MediaObject(), nullptr);
    auto* const lower = Attach(new PlayerStandIn(23486));
    auto* const upper = Attach(new PlayerStandIn(70706));
    fSpecialView->SetInteger(c.value);

    EventQueue queue;
    int32_t code = -1;
    EXPECT_EQ(SpecialViewSwitch(c.upwards, queue, &code), c.answer);
    EXPECT_EQ(code, c.code);

    std::vector<std::pair<int32_t, RuntimeObject*>> posted;
    for (int32_t i = 0; i < static_cast<int32_t>(queue.Count()); ++i) {
        posted.emplace_back(queue.EventAt(i)->GetKind(), queue.EventAt(i)->GetTarget());
    }
    if (c.switchedTo != 0) {
        ASSERT_NE(view->SwitchedAsset(), nullptr);
        EXPECT_EQ(view->SwitchedAsset()->fID, c.switchedTo);
        // The disabling and the enabling runner.
        EXPECT_EQ(posted.size(), 2u);
    } else {
        EXPECT_EQ(view->SwitchedAsset(), nullptr);
    }
    if (c.playerFrom != 0) {
        RuntimeObject* const from = c.playerFrom == 23486 ? lower : upper;
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].first, kActivationEvent);
        EXPECT_NE(dynamic_cast<AssetPlayerObject*>(posted[0].second), nullptr);
        EXPECT_EQ(posted[1], std::make_pair(static_cast<int32_t>(kDeactivationEvent), from));
    }
    if (c.switchedTo == 0 && c.playerFrom == 0) {
        EXPECT_TRUE(posted.empty());
    }
    for (const auto& [kind, target] : posted) {
        if (kind == kActivationEvent) target->Destroy();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, SpecialViewSwitchTest,
    testing::Values(
        SwitchCase{"PlainView1228", 1228, true, true, 1, 0, 0, {}},
        SwitchCase{"PlainView1236Downwards", 1236, false, true, 1, 0, 0, {}},
        SwitchCase{"PlainView84307", 84307, true, true, 1, 0, 0, {}},
        SwitchCase{"ValueOneShowsNothing", 1, true, true, 2, 0, 0, {}},
        SwitchCase{"NoSpecialView", 0, true, false, 0, 0, 0, {}},
        SwitchCase{"NextToATwin", 19685, true, false, 0, 0, 0, {}},
        SwitchCase{"GalleryUpToItsCloseUp", 19684, true, true, 2, 70712, 0, {}},
        SwitchCase{"GalleryCloseUpDownToTheFar", 70712, false, true, 2, 19684, 0, {}},
        SwitchCase{"GalleryFarDownStaysFar", 19684, false, true, 2, 19684, 0, {}},
        SwitchCase{"StairsUp", 7879, true, true, 2, 7878, 0, {7878, 7879}},
        SwitchCase{"StairsDown", 7878, false, true, 2, 7879, 0, {7878, 7879}},
        SwitchCase{"SecondPairUp", 19688, true, true, 2, 70710, 0, {19688, 70710}},
        SwitchCase{"SecondPairDown", 70710, false, true, 2, 19688, 0, {19688, 70710}},
        SwitchCase{"ThirdPairUp", 19692, true, true, 2, 71914, 0, {19692, 71914}},
        SwitchCase{"ThirdPairDown", 71914, false, true, 2, 19692, 0, {19692, 71914}},
        SwitchCase{"PlayerUp", 23486, true, true, 2, 0, 23486, {}},
        SwitchCase{"PlayerDown", 70706, false, true, 2, 0, 70706, {}},
        SwitchCase{"PlayerDownNamedByTheLower", 23486, false, true, 2, 0, 70706, {}}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Without a registered special-view variable the value is 0, nothing
// special; once registered, the answer needs no place for the result code.
TEST_F(BinocularTitleTest, NoVariableIsNoSpecialViewAndTheResultCodeIsOptional)
{
    StartTitle({}, false);
    EventQueue queue;
    fSpecialView->SetInteger(1236);
    int32_t code = -1;
    EXPECT_FALSE(SpecialViewSwitch(true, queue, &code));
    EXPECT_EQ(code, 0);
    Screen().RegisterSpecialViewVariable(fSpecialView);
    EXPECT_TRUE(SpecialViewSwitch(true, queue));
    EXPECT_EQ(queue.Count(), 0u);
}

}  // namespace
