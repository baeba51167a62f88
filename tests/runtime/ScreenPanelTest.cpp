// The panels that play one asset over the view: the screen panel base with
// its running media, command answers and frame; the asset and gadget overlay
// panels; the viewfinder panel base; and the kept picture that scaled copies
// are made from.

#include "runtime/ScreenPanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/LayoutConstants.h"
#include "runtime/GadgetOverlayPanel.h"
#include "runtime/PanelPicture.h"
#include "runtime/ViewfinderPanelBase.h"
#include "tests/runtime/PanelFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace panel_fixtures;

// A screen panel whose asset the test chooses; its refreshes are counted.
class TestPanel : public ScreenPanel {
public:
    // An owner value of 0 makes a panel that starts no media when shown, so tests that want the
    // asset to run pass 1.
    TestPanel(int32_t ownerValue, int32_t asset) : ScreenPanel(ownerValue), fAsset(asset) {}
    int32_t HitMode() const override { return 2; }
    int32_t PanelAsset() const override { return fAsset; }
    int32_t Refresh() override
    {
        // Counted before the base runs, so a refresh counts whatever the base answers.
        ++fRefreshes;
        return ScreenPanel::Refresh();
    }
    void AddToLayer(ElementList&) override {}
    void RemoveFromLayer(ElementList&) override {}

    // Open to the tests and read afresh by PanelAsset, so a test can swap the asset between two
    // shows of one panel.
    int32_t fAsset;
    int32_t fRefreshes = 0;
};

class ScreenPanelTest : public PanelTest {
protected:
    TestPanel* Shown(int32_t ownerValue, int32_t asset)
    {
        return Live(new TestPanel(ownerValue, asset));
    }
    // Asks the panel directly instead of posting the command, because the returned answer is what
    // the tests check. The event is a local and ends with the call.
    int32_t Answer(ScreenPanel& panel, int32_t value)
    {
        CommandEvent command(value, &panel);
        return panel.CommandAnswer(command);
    }
};

TEST_F(ScreenPanelTest, ShowingStartsTheAssetAndHoldsOneCountOfItsMedia)
{
    TestPanel* const panel = Shown(1, StoredAsset("beam.pic"));
    ClipObject* const first = panel->RunningMedia();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->RefCount(), 1u);
    EXPECT_NE(panel->MediaElement(), nullptr) << "the panel's play request built the element";
    EXPECT_EQ(panel->MediaElement(), first->Element());

    // The panel holds one count and this makes two. Without it the second show would drop the last
    // count, and the checks on the first media below would read an object that is gone.
    first->AddRef();
    panel->fAsset = StoredAsset("other.pic");
    Post(new ShowEvent(panel));
    ClipObject* const second = panel->RunningMedia();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->RefCount(), 1u);
    EXPECT_EQ(first->RefCount(), 1u) << "the panel let go of the first; only the test's count is left";
    EXPECT_EQ(first->PlayCount(), 0) << "and undid its play request";
    // Given back only after the last look at the first media, since this is the final count.
    first->Release();
}

TEST_F(ScreenPanelTest, APanelWithoutOwnerValueStartsNothingAndOnlyPreparesItsFrame)
{
    TestPanel* const panel = Shown(0, StoredAsset("beam.pic"));
    EXPECT_EQ(panel->RunningMedia(), nullptr);
    EXPECT_TRUE(panel->IsShown());

    // The answer is 0 because there is no picture to follow, yet the call still enters the frame
    // in the stage, at the inset's top left corner.
    EXPECT_EQ(panel->Refresh(), 0);
    const ElementEntry* const entry = panel->MediaMember()->EntryAt(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fElement, &panel->FramedElement());
    EXPECT_EQ(entry->fPosition, kLayoutInset.TopLeft());
    EXPECT_EQ(panel->MediaMember()->EnabledWord(), 1);
}

TEST_F(ScreenPanelTest, HidingEndsTheRunningMediaOnlyWhenThereIsOne)
{
    TestPanel* const panel = Shown(1, StoredAsset("beam.pic"));
    ClipObject* const media = panel->RunningMedia();
    ASSERT_NE(media, nullptr);
    // Called directly rather than posted, so the events it queues stay there to be looked at until
    // Pump delivers them.
    panel->Hide(*std::make_unique<HideEvent>(panel), fWorld->fQueue);
    EXPECT_EQ(fWorld->QueuedKinds(), (std::vector<int32_t>{kDeactivationEvent, kHideEvent}));
    EXPECT_EQ(fWorld->fQueue.EventAt(0)->GetTarget(), media);
    // Nothing has been delivered yet, so the panel forgets its media while hiding and does not
    // wait for the deactivation to arrive.
    EXPECT_EQ(panel->RunningMedia(), nullptr);
    EXPECT_FALSE(panel->IsShown());
    // Empties the queue, so that the check after the second Hide sees only what that call posted.
    fWorld->Pump();

    panel->Hide(*std::make_unique<HideEvent>(panel), fWorld->fQueue);
    EXPECT_TRUE(fWorld->QueuedKinds().empty()) << "nothing to end";
}

TEST_F(ScreenPanelTest, ACommandRefreshesOnlyWithAValueAndWhileNoStageElementRuns)
{
    TestPanel* const panel = Shown(1, StoredAsset("beam.pic"));
    EXPECT_EQ(Answer(*panel, 0), 0);
    EXPECT_EQ(panel->fRefreshes, 0);

    EXPECT_EQ(Answer(*panel, 1), 1) << "the picture was followed";
    EXPECT_EQ(panel->fRefreshes, 1);

    PlayingElement running;
    running.Play(1);
    panel->MediaMember()->AddElement(&running, 0, Point());
    // The answer is 1 with or without a refresh, so only the counter on the next line shows that
    // the panel was left alone.
    EXPECT_EQ(Answer(*panel, 1), 1);
    EXPECT_EQ(panel->fRefreshes, 1) << "a running stage element keeps the panel as it is";
    // The element is a local of this test, so the stage must drop its pointer before the element
    // goes out of scope.
    panel->MediaMember()->RemoveElement(&running);
}

TEST_F(ScreenPanelTest, FollowingThePictureFramesItAndCentresTheStageOnIt)
{
    // Set before the panel is shown, because showing already builds the element.
    fPlayers.fSize = Size(60, 30);
    TestPanel* const panel = Shown(1, StoredAsset("beam.pic"));
    EXPECT_EQ(panel->Refresh(), 1);
    EXPECT_EQ(panel->FramedElement().GetFill().Kind(), Paint::kUnpreparedPattern);
    // Half of the 60 by 30 picture is (30, 15); moved by (20, 90) this puts the stage at (50,
    // 105).
    EXPECT_EQ(panel->MediaMember()->Position(), Point(30 + 20, 15 + 90));
    panel->Refresh();
    EXPECT_EQ(panel->MediaMember()->Count(), 1) << "the frame is held once";
}

TEST_F(ScreenPanelTest, MediaWithoutAPictureLeavesFrameAndStageAlone)
{
    TestPanel* const panel = Shown(1, StoredAsset("harbour.mov"));
    ASSERT_NE(panel->RunningMedia(), nullptr);
    // A known starting point, so that an unwanted move by FollowMedia would show.
    panel->SetStagePoint(Point(5, 6));
    EXPECT_EQ(panel->ActiveElement(), nullptr);
    EXPECT_EQ(panel->FollowMedia(), 0);
    EXPECT_EQ(panel->MediaMember()->Position(), Point(5, 6));
}

// --- The gadget overlay panel.

class GadgetOverlayPanelTest : public PanelTest {
protected:
    // The overlay id is set outside any panel and outlives it, so it goes back to 0 or the next
    // test would inherit it.
    ~GadgetOverlayPanelTest() override { SetOverlayAssetId(0); }
};

TEST_F(GadgetOverlayPanelTest, PlaysTheOverlayAssetAndShowsItsPictureOverTheColourBackdrop)
{
    const int32_t overlay = StoredAsset("night.pic");
    // Comes before the panel is made: the constructor takes no asset, and the media starts while
    // the panel goes live.
    SetOverlayAssetId(overlay);
    auto* const panel = Live(new GadgetOverlayPanel());
    ASSERT_NE(panel->RunningMedia(), nullptr);
    EXPECT_EQ(panel->RunningMedia()->GetObjectId(), overlay);
    FillElement* const picture = panel->PlayerElement();
    ASSERT_NE(picture, nullptr);

    Post(new CommandEvent(1, panel));
    EXPECT_EQ(PanelLayer().ElementOrigin(picture), kLayoutInset.TopLeft());
    EXPECT_EQ(panel->GetState(), 1);
    Post(new CommandEvent(0, panel));
    EXPECT_FALSE(PanelLayer().Contains(picture));

    // Puts the picture back first. After the command with 0 the layer is already empty, and hiding
    // would have nothing to take out.
    Post(new CommandEvent(1, panel));
    Post(new HideEvent(panel));
    EXPECT_EQ(panel->GetState(), 0) << "hidden while shown: the screen lets go of the picture first";
    EXPECT_EQ(PanelLayer().ElementCount(), 0u);
    EXPECT_EQ(panel->RunningMedia(), nullptr);
}

TEST_F(GadgetOverlayPanelTest, AnOverlayWithoutAPictureAddsAndRemovesNothing)
{
    SetOverlayAssetId(StoredAsset("harbour.mov"));
    auto* const panel = Live(new GadgetOverlayPanel());
    ASSERT_NE(panel->RunningMedia(), nullptr);
    // An unrelated element keeps the layer at a count of 1, so a wrong add would give 2 and a
    // wrong removal 0.
    FillElement other;
    PanelLayer().Add(&other, Point(1, 1));
    panel->AddToPanel(PanelLayer());
    EXPECT_EQ(PanelLayer().ElementCount(), 1u);
    panel->RemoveFromPanel(PanelLayer());
    EXPECT_EQ(PanelLayer().ElementCount(), 1u);
    PanelLayer().RemoveElement(&other);
}

// --- The viewfinder panel base.

class TestViewfinder : public ViewfinderPanelBase {
public:
    explicit TestViewfinder(int32_t asset) : fAsset(asset) {}
    int32_t HitMode() const override { return 2; }
    int32_t PanelAsset() const override { return fAsset; }
    int32_t fAsset;
};

using ViewfinderPanelTest = PanelTest;

TEST_F(ViewfinderPanelTest, ACommandPutsThePictureIntoTheStageHeldToTheViewBand)
{
    fPlayers.fSize = Size(100, 50);
    auto* const panel = Live(new TestViewfinder(StoredAsset("finder.pic")));
    ASSERT_NE(panel->RunningMedia(), nullptr);

    Post(new CommandEvent(0, panel));
    EXPECT_EQ(panel->Stage()->Count(), 0) << "value 0 never moves the stage";

    Post(new CommandEvent(1, panel));
    ASSERT_EQ(panel->Stage()->Count(), 1);
    EXPECT_EQ(panel->Stage()->EntryAt(0)->fElement, panel->MediaElement());
    EXPECT_EQ(panel->Stage()->EntryAt(0)->fPosition, Point(0, 0));
    EXPECT_EQ(panel->Stage()->ClipRect(), kLayoutInset);
    // Half of 100 by 50, with no further offset, unlike the stage of the screen panel above.
    EXPECT_EQ(panel->Stage()->Position(), Point(50, 25));

    Post(new HideEvent(panel));
    EXPECT_EQ(panel->Stage()->Count(), 0) << "the stage lets go of the element that hiding deletes";
}

TEST_F(ViewfinderPanelTest, WhileAStageElementRunsCommandsChangeNothing)
{
    auto* const panel = Live(new TestViewfinder(StoredAsset("finder.pic")));
    PlayingElement running;
    running.Play(1);
    // This element is the single entry counted below. A command that got through would add the
    // picture as a second one and set the clip, which here stays empty.
    panel->Stage()->AddElement(&running, 0, Point());
    Post(new CommandEvent(1, panel));
    EXPECT_EQ(panel->Stage()->Count(), 1);
    EXPECT_TRUE(panel->Stage()->ClipRect().IsEmpty());
    panel->Stage()->RemoveElement(&running);
}

TEST_F(ViewfinderPanelTest, ASecondShowReleasesTheFirstMedia)
{
    auto* const panel = Live(new TestViewfinder(StoredAsset("finder.pic")));
    ClipObject* const first = panel->RunningMedia();
    ASSERT_NE(first, nullptr);
    first->AddRef();
    panel->fAsset = StoredAsset("other.pic");
    Post(new ShowEvent(panel));
    EXPECT_EQ(first->RefCount(), 1u) << "only the test's own count is left";
    first->Release();
}

// --- The kept picture.

struct ScaledSizeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Size fSize;
    double fFactor;
    Size fExpected;
};

class PanelPictureSizeTest : public testing::TestWithParam<ScaledSizeCase> {};

TEST_P(PanelPictureSizeTest, TruncatesAndMakesOddWidthsEven)
{
    // Both sides are multiplied and cut to whole numbers; if the width is then odd, width and
    // height each grow by one. An odd height alone stays, as 225 does in the first case.
    EXPECT_EQ(PanelPicture::ScaledSize(GetParam().fSize, GetParam().fFactor), GetParam().fExpected);
}

// For example, 402 by 300 at 0.75 gives 301.5 and 225, cut to 301 and 225; 301 is odd, so the
// result is 302 by 226.
INSTANTIATE_TEST_SUITE_P(
    Runtime, PanelPictureSizeTest,
    testing::Values(ScaledSizeCase{"EvenWidthKept", Size(400, 300), 0.75, Size(300, 225)},
                    ScaledSizeCase{"TruncatedDown", Size(401, 301), 0.75, Size(300, 225)},
                    ScaledSizeCase{"OddWidthGrowsWithItsHeight", Size(402, 300), 0.75, Size(302, 226)},
                    ScaledSizeCase{"SmallFactor", Size(600, 240), 0.53, Size(318, 127)},
                    ScaledSizeCase{"OddAfterTruncation", Size(669, 200), 0.45, Size(302, 91)}),
    [](const testing::TestParamInfo<ScaledSizeCase>& info) { return info.param.name; });

class PanelPictureTest : public media_test::MediaTest {};

TEST_F(PanelPictureTest, EveryRenewalStartsFromTheKeptPictureAndRestoreGivesItBack)
{
    const Color green(0, 200, 0);
    FillElement element(media_test::MakeWorld(Rect(0, 0, 40, 20), green));
    SurfaceRef* const untouched = element.SurfaceOf();
    const SurfaceRef original = *untouched;
    PanelPicture picture;
    ASSERT_TRUE(picture.Renew(element, 0.5));
    EXPECT_EQ(element.GetBounds(), Rect(0, 0, 20, 10));
    // Scaling the current 20 by 10 copy again would give 10 by 5; the unchanged size shows that
    // the kept 40 by 20 picture was the source.
    ASSERT_TRUE(picture.Renew(element, 0.5));
    EXPECT_EQ(element.GetBounds(), Rect(0, 0, 20, 10)) << "not halved twice";
    // The last pixel of the 20 by 10 copy, so the scaled picture reaches the far corner.
    EXPECT_EQ(media_test::PixelAt(*element.SurfaceOf(), Point(19, 9)), green);

    // Paints over the scaled copy only. The next renewal, at full size, must come out green again,
    // which it could not if the kept picture shared these pixels.
    Element::FillColor(element, Color(9, 9, 9));
    ASSERT_TRUE(picture.Renew(element, 1.0));
    EXPECT_EQ(element.GetBounds(), Rect(0, 0, 40, 20));
    EXPECT_EQ(media_test::PixelAt(*element.SurfaceOf(), Point(3, 3)), green) << "what was drawn in is gone";

    picture.Restore();
    EXPECT_EQ(element.GetBounds(), Rect(0, 0, 40, 20));
    EXPECT_EQ(media_test::PixelAt(*element.SurfaceOf(), Point(39, 19)), green);
    EXPECT_EQ(picture.OriginalFrame(), Rect()) << "nothing is kept after the restore";
}

}  // namespace
