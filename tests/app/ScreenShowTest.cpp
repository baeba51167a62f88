// The screen manager's show operations inside the running application: a
// flashed text holds the main thread through the host's wait, a text object
// comes and goes through the run queue, and a timed element's hide and end
// come back through the idle turn once its time is up.

#include <gtest/gtest.h>

#include <optional>

#include "media/FillElement.h"
#include "runtime/TextObject.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

// A picture that lasts 40 ms.
class ShortPicture : public FillElement {
public:
    ScaledTime Duration() override { return ScaledTime(1000, 40); }
};

// A timed element that owns its picture.
class TimedObject : public RuntimeObject {
public:
    int32_t GetKind() const override { return kKitZoomPanelKind; }
    DisplayElement* GetElementOwner() override { return &fPicture; }
    std::optional<Point> Position() const override { return Point(50, 60); }
    void OnCommand(ScreenEvent& event, EventQueue&) override
    {
        CurrentRuntimeContext().fScreenManager->ShowTimedElement(*this, event.Value());
    }

    ShortPicture fPicture;
};

class ScreenShowTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("AttachScreenManager"));
    }
    void TearDown() override
    {
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }
    bool IsLive(RuntimeObject* object, int32_t kind)
    {
        for (RuntimeObject* live : fApplication->RuntimeObjects()->Snapshot(kind)) {
            if (live == object) return true;
        }
        return false;
    }
};

// The flash text is attached and flashes: the host's clock moves by half
// the preferences' flash time while the text stands in the flash layer, and
// the object is gone once the queue is empty.
TEST_F(ScreenShowTest, AFlashTextHoldsTheHostForHalfTheFlashTimeAndEnds)
{
    auto* const flash = new FlashText();
    flash->Text().SetText(String("Now"));
    flash->SetTextPosition(Point(100, 100));
    const uint64_t before = fHost->GetClock().Milliseconds();
    fApplication->RunQueue()->PostAttach(flash);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(fHost->GetClock().Milliseconds(), before + 5);
    EXPECT_TRUE(fApplication->RuntimeObjects()->Snapshot(kFlashTextKind).empty());
}

// A text object attached through the run queue stands in the text layer; its
// command event with 0 takes it out.
TEST_F(ScreenShowTest, ATextObjectComesAndGoesThroughTheRunQueue)
{
    auto* const text = new TextObject();
    text->Text().SetText(String("Here"));
    fApplication->RunQueue()->PostAttach(text);
    fApplication->ProcessEventQueue();
    ElementList& layer = fApplication->ScreenManager()->LayerOf(ScreenManager::Layer::kText);
    EXPECT_TRUE(layer.Contains(&text->Text()));
    fApplication->RunQueue()->PostShowState(0, text);
    fApplication->ProcessEventQueue();
    EXPECT_FALSE(layer.Contains(&text->Text()));
}

// A timed element stays through the turns before its time is up; the turn
// after it takes the element off the screen and ends the object.
TEST_F(ScreenShowTest, ATimedElementLeavesThroughTheIdleTurnWhenItsTimeIsUp)
{
    auto* const timed = new TimedObject();
    fApplication->RunQueue()->PostAttach(timed);
    fApplication->RunQueue()->PostShowState(1, timed);
    fApplication->ProcessEventQueue();
    ElementList& layer = fApplication->ScreenManager()->LayerOf(ScreenManager::Layer::kTimed);
    DisplayElement* const picture = &timed->fPicture;
    EXPECT_TRUE(layer.Contains(picture));
    fApplication->OnIdle();
    EXPECT_TRUE(IsLive(timed, kKitZoomPanelKind));
    fApplication->WaitFor(40);
    fApplication->OnIdle();
    EXPECT_FALSE(layer.Contains(picture));
    EXPECT_FALSE(IsLive(timed, kKitZoomPanelKind));
}

}  // namespace
