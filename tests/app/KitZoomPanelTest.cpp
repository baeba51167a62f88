// The evidence kit's zoom panel on the test title, headless: shown, it holds
// the frames of its flic at its rectangle in the timed layer and leaves once
// their time is up; a pause steps a shown panel's frames and only a running
// panel is paused; the redraw keeps a running stage at its start; a show
// that finds the stage stopped fills it afresh; a hide leaves the stage
// listing none of the frames its media deletes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/KVAssetRef.h"
#include "media/StageElement.h"
#include "runtime/KitZoomPanel.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/InstalledMedia.h"

namespace KESTRO_UNITY_ID {

const Rect kZoomArea(200, 100, 300, 200);

class KitZoomPanelTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("AttachScreenManager"));
        fAsset = InstalledAsset("zoom.pff");
        Path path;
        ASSERT_TRUE(MediaLocator::TryLocate(*fApplication->MediaSettings(), fAsset.get(), path));
        ASSERT_TRUE(WriteFlicFile(path.Text().Text(), 3));
    }
    void TearDown() override
    {
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    // A panel over the flic, attached and shown.
    KitZoomPanel* ShowPanel()
    {
        auto* const panel = new KitZoomPanel(fAsset.get(), nullptr, 0, 0, std::nullopt, kZoomArea);
        fApplication->RunQueue()->PostAttach(panel);
        fApplication->ProcessEventQueue();
        return panel;
    }
    bool IsLive(const RuntimeObject* object)
    {
        for (RuntimeObject* live : fApplication->RuntimeObjects()->Snapshot(kKitZoomPanelKind)) {
            if (live == object) return true;
        }
        return false;
    }
    ElementList& TimedLayer() { return fApplication->ScreenManager()->LayerOf(ScreenManager::Layer::kTimed); }
    void Suspend(int32_t flag)
    {
        SuspendRuntimeObjects(*fApplication->RuntimeObjects(), flag, *fApplication->RunQueue());
        fApplication->ProcessEventQueue();
    }

    std::unique_ptr<KVAssetRef> fAsset;
};

TEST_F(KitZoomPanelTest, ShowsTheFlicsFramesAtItsRectangleUntilTheirTimeIsUp)
{
    KitZoomPanel* const panel = ShowPanel();
    ASSERT_TRUE(IsLive(panel));
    EXPECT_EQ(panel->GetKind(), 37);
    StageElement& stage = panel->Element();
    ASSERT_EQ(stage.Count(), 3);
    for (int32_t index = 0; index < 3; ++index) EXPECT_EQ(stage.DurationAt(index), 100u) << index;
    EXPECT_EQ(stage.Position(), kZoomArea.TopLeft());
    EXPECT_EQ(stage.EnabledWord(), 0);
    EXPECT_TRUE(TimedLayer().Contains(&stage));
    EXPECT_EQ(panel->GetState(), 1);
    EXPECT_TRUE(panel->IsRunning());

    fApplication->OnIdle();
    EXPECT_TRUE(IsLive(panel));
    fApplication->WaitFor(300);
    fApplication->OnIdle();
    EXPECT_FALSE(TimedLayer().Contains(&stage));
    EXPECT_FALSE(IsLive(panel)) << "the frames' time is up: the panel ends";
}

TEST_F(KitZoomPanelTest, APauseStepsAShownPanelForwardAndTheResumeBack)
{
    KitZoomPanel* const panel = ShowPanel();
    StageElement& stage = panel->Element();
    stage.ToIndex(1);
    Suspend(1);
    EXPECT_TRUE(panel->IsSuspended()) << "a running panel is paused around a dialog";
    EXPECT_EQ(stage.CurrentIndex(), 2);
    Suspend(0);
    EXPECT_FALSE(panel->IsSuspended());
    EXPECT_EQ(stage.CurrentIndex(), 1);

    stage.Stop();
    Suspend(1);
    EXPECT_FALSE(panel->IsSuspended()) << "a stopped panel is left alone";
    EXPECT_EQ(stage.CurrentIndex(), 1);
}

TEST_F(KitZoomPanelTest, TheRewindKeepsOnlyARunningStageAtItsStart)
{
    KitZoomPanel* const panel = ShowPanel();
    StageElement& stage = panel->Element();
    stage.ToIndex(2);
    panel->Prepare();
    EXPECT_EQ(stage.CurrentIndex(), 0);
    stage.ToIndex(2);
    stage.Stop();
    panel->Prepare();
    EXPECT_EQ(stage.CurrentIndex(), 2);
}

TEST_F(KitZoomPanelTest, AShowThatFindsTheStageStoppedFillsItAfresh)
{
    KitZoomPanel* const panel = ShowPanel();
    panel->Element().Stop();
    fApplication->RunQueue()->PostShowState(1, panel);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(panel->Element().Count(), 3) << "no frame is listed twice";
}

TEST_F(KitZoomPanelTest, AHideLeavesTheStageListingNoFrameOfTheMedia)
{
    KitZoomPanel* const panel = ShowPanel();
    ASSERT_NE(panel->Media(), nullptr);
    fApplication->RunQueue()->PostHide(panel);
    fApplication->ProcessEventQueue();
    ASSERT_TRUE(IsLive(panel));
    EXPECT_EQ(panel->Media(), nullptr) << "the panel let go of its media";
    EXPECT_EQ(panel->Element().Count(), 0);
    EXPECT_FALSE(panel->IsRunning());
}

}  // namespace
