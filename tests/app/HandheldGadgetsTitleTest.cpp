// The hand-held gadgets on the test title, headless: the viewfinder over the
// gallery takes photos of what the view shows while the camera has room,
// counting the exposures left down to 0 and then playing the full sound; an
// unarmed viewfinder takes none; the script's photo of an asset; where a
// frame lands in the view band; and the binoculars over the gallery while the
// special view names it, switching the view to its close-up and back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVPhoto.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "gadgets/HandheldGadgets.h"
#include "gadgets/ViewfinderPanel.h"
#include "runtime/ClipObject.h"
#include "runtime/GameStateHolder.h"
#include "runtime/InventoryObjects.h"
#include "runtime/Kind4Object.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/BinocularPanel.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/TitleViews.h"

namespace KESTRO_UNITY_ID {

// Fixture that starts the application, fills in what the gadgets depend on and then drives them
// through the event queue. SetUp may stop early at a failed ASSERT, so TearDown must cope with a
// start that was not reached and with references that are still null.
class HandheldTitleTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        // Set only once the start has succeeded. GoogleTest runs TearDown even after a fatal
        // failure in SetUp, and this flag keeps it from touching an application that did not get
        // that far.
        fStarted = true;
        GameStateHolder& holder = *fApplication->GameStateHolder();
        // A definition is looked up only when the holder has none. Otherwise fState stays null,
        // and TearDown takes that as the sign to leave the holder alone.
        if (holder.Definition() == nullptr) {
            ObjectSelection states = SelectClass(KVGameState::kClassId, fApplication->Database());
            CNeoPersist* const found = states.NextObject();
            ASSERT_NE(found, nullptr);
            fState = ObjectRef<KVGameState>(static_cast<KVGameState*>(found), kAdoptRef);
            holder.SetDefinition(fState.Get(), 0);
        }
        ObjectSelection variables = SelectClass(KVVariable::kClassId, fApplication->Database());
        // Wrapping every found object in a reference lets those with other names go at the end of
        // their pass. If two variables had the name, the later one would be kept.
        while (CNeoPersist* const found = variables.NextObject()) {
            ObjectRef<KVVariable> variable(static_cast<KVVariable*>(found), kAdoptRef);
            if (std::string(variable->GetName().Text()) == "SpecialView") fSpecialView = variable;
        }
        ASSERT_FALSE(fSpecialView.IsNull());
        fApplication->ScreenManager()->RegisterSpecialViewVariable(fSpecialView.Get());
        // This variable is made here, not read from the database, and starts at 0, so the 2 and 5
        // expected in the binocular test can only come from the gadget clicks.
        fInventory = ObjectRef<KVVariable>(new KVVariable(), kAdoptRef);
        fInventory->SetInteger(0);
        RegisterCurrentInventoryVariable(fInventory.Get());
    }
    void TearDown() override
    {
        if (fStarted) {
            // Events still waiting are handled while their target objects are alive; after the
            // next line they could refer to destroyed ones.
            fApplication->ProcessEventQueue();
            DestroyLiveObjects();
            if (!fState.IsNull()) fApplication->GameStateHolder()->Release();
            ReleaseInventoryStatics();
            // Both variable registrations are cleared before the fixture drops its references
            // below, so that no slot goes on naming a variable the fixture has let go. The
            // references in turn go before Finish.
            RegisterCurrentInventoryVariable(nullptr);
            TheRegisteredVariables().Hold(RegisteredVariables::kSpecialView, nullptr);
            fSpecialView = ObjectRef<KVVariable>();
            fInventory = ObjectRef<KVVariable>();
            fState = ObjectRef<KVGameState>();
            fView = ObjectRef<KVView>();
            Finish();
        }
        AppFixture::TearDown();
    }

    // Posts through the callable and processes the queue at once, so a test can check the effects
    // as soon as this returns.
    template <class Post>
    void Run(const Post& post)
    {
        post(*fApplication->RunQueue());
        fApplication->ProcessEventQueue();
    }

    void EnterGallery()
    {
        fView = FindViewShowing(fApplication->Database(), "gallery-far.pic");
        ASSERT_FALSE(fView.IsNull());
        // The raw pointer goes to the queue and is not kept here; tests that need the live view
        // look it up by kind.
        auto* const view = new Kind4Object(fView.Get(), nullptr, Rect(), Point());
        Run([view](EventQueue& queue) { queue.PostAttach(view); });
    }
    // The returned pointer is borrowed: the fixture does not delete the panel, and it must not be
    // used after TearDown destroys the live objects. The panel is already attached on return.
    ViewfinderPanel* OpenViewfinder(int32_t armed)
    {
        auto* const panel = new ViewfinderPanel(armed);
        Run([panel](EventQueue& queue) { queue.PostAttach(panel); });
        return panel;
    }
    // The event names the panel as its target, so the fixed point is not what selects it.
    void Click(ViewfinderPanel* panel)
    {
        Run([panel](EventQueue& queue) { queue.PostMouseDown(Point(320, 200), panel); });
    }
    uint32_t PhotoCount() { return fApplication->GameStateHolder()->GetPhotoCount(); }
    void SetPhotoCount(uint32_t count) { fApplication->GameStateHolder()->SetPhotoCount(count); }

    // The photos of the saved state that are not in the album, in store order.
    std::vector<ObjectRef<KVPhoto>> CameraPhotos()
    {
        std::vector<ObjectRef<KVPhoto>> photos;
        ObjectSelection found = SelectClass(KVPhoto::kClassId, fApplication->Database());
        while (CNeoPersist* const object = found.NextObject()) {
            // The reference is taken before the album test, so a photo that is skipped is still
            // released.
            ObjectRef<KVPhoto> photo(static_cast<KVPhoto*>(object), kAdoptRef);
            if (photo->InAlbum() == 0) photos.push_back(photo);
        }
        return photos;
    }

    bool fStarted = false;
    ObjectRef<KVGameState> fState;
    ObjectRef<KVVariable> fSpecialView;
    ObjectRef<KVVariable> fInventory;
    ObjectRef<KVView> fView;
};

TEST_F(HandheldTitleTest, TheTwentyFourthPhotoShowsZeroAndTheNextPlaysTheFullSound)
{
    EnterGallery();
    // Sets the number without storing any photos, which is why CameraPhotos finds one photo, not
    // 24, after the first click. It comes before the panel opens because the counter is read
    // straight after: 24 - 23 = "1".
    SetPhotoCount(23);
    ViewfinderPanel* const panel = OpenViewfinder(1);
    ASSERT_NE(panel->ShutterPlayer(), nullptr);
    ASSERT_NE(panel->FullPlayer(), nullptr);
    EXPECT_EQ(std::string(panel->CounterText().GetText().Text()), "1");

    Click(panel);
    EXPECT_EQ(PhotoCount(), 24u);
    EXPECT_EQ(std::string(panel->CounterText().GetText().Text()), "0");
    EXPECT_EQ(panel->ShutterPlayer()->PlayCount(), 1);
    EXPECT_EQ(panel->FullPlayer()->PlayCount(), 0);
    const std::vector<ObjectRef<KVPhoto>> photos = CameraPhotos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]->GetAssetId(), 19684) << "the gallery's far picture is what the view shows";
    const PackedRect& crop = photos[0]->GetCrop();
    // The stored crop is the panel's frame converted to band coordinates, not its screen position;
    // PhotoFrameTest below checks that conversion with numbers.
    EXPECT_EQ(Rect(crop), PhotoFrameInBand(panel->Frame()));

    // The count is now at the limit of 24, so this click must change neither the count nor the
    // store.
    Click(panel);
    EXPECT_EQ(PhotoCount(), 24u);
    EXPECT_EQ(CameraPhotos().size(), 1u) << "a full camera takes no photo";
    EXPECT_EQ(panel->FullPlayer()->PlayCount(), 1);
}

TEST_F(HandheldTitleTest, AnUnarmedViewfinderShowsTheCameraButTakesNoPhoto)
{
    EnterGallery();
    ViewfinderPanel* const panel = OpenViewfinder(0);
    EXPECT_NE(panel->RunningMedia(), nullptr) << "the camera's picture plays";
    EXPECT_EQ(panel->ShutterPlayer(), nullptr);
    Click(panel);
    EXPECT_EQ(PhotoCount(), 0u);
    EXPECT_TRUE(CameraPhotos().empty());
}

TEST_F(HandheldTitleTest, WithNothingInViewNoPhotoIsTakenAndTheCountStays)
{
    // The panel is armed but EnterGallery was not called, so the missing view is the one thing
    // that stops the photo.
    ViewfinderPanel* const panel = OpenViewfinder(1);
    Click(panel);
    EXPECT_EQ(PhotoCount(), 0u);
    EXPECT_TRUE(CameraPhotos().empty());
}

TEST_F(HandheldTitleTest, TheScriptsPhotoOfAnAssetTakesItWholeUntilTheCameraIsFull)
{
    // Neither a view nor a viewfinder is open here: the asset's id is enough.
    TakePhotoOfAsset(19684);
    TakePhotoOfAsset(999999);
    EXPECT_EQ(PhotoCount(), 1u) << "an unknown asset takes no photo";
    std::vector<ObjectRef<KVPhoto>> photos = CameraPhotos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]->GetAssetId(), 19684);
    EXPECT_EQ(Rect(photos[0]->GetCrop()), Rect(0, 0, 300, 240));
    EXPECT_EQ(photos[0]->GetPosition(), 0u) << "only a PicFlic photo keeps its file position";

    // Fills the camera by number alone, so the one photo from above must remain the only one.
    SetPhotoCount(24);
    TakePhotoOfAsset(19684);
    EXPECT_EQ(CameraPhotos().size(), 1u);
}

TEST_F(HandheldTitleTest, BinocularsOverTheGalleryShowItsCloseUpAtTheSamePlace)
{
    EnterGallery();
    // Must name the gallery's asset before the click, since the binoculars switch the view only
    // while the special view matches it.
    fSpecialView->SetInteger(19684);

    Run([](EventQueue& queue) { GadgetClick(Gadget::kBinoculars, 2, queue); });

    RuntimeObjectTable& objects = *fApplication->RuntimeObjects();
    auto* const live = dynamic_cast<Kind4Object*>(objects.FirstOfKind(kViewKind));
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->SwitchedAsset(), nullptr);
    EXPECT_EQ(live->SwitchedAsset()->fID, 70712);
    auto* const panel = dynamic_cast<BinocularPanel*>(objects.FirstOfKind(kRectangleKind));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Style(), BinocularPanel::kSwitched);
    EXPECT_EQ(GetCurrentInventoryValue(), 2);

    // Choosing another gadget is what closes the binoculars; its second argument, 5, then becomes
    // the inventory value, as 2 did before.
    Run([](EventQueue& queue) { GadgetClick(Gadget::kGun, 5, queue); });
    // Looked up afresh, so the check does not rely on the earlier object having survived the
    // switch.
    auto* const back = dynamic_cast<Kind4Object*>(objects.FirstOfKind(kViewKind));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->SwitchedAsset(), nullptr);
    EXPECT_EQ(back->SwitchedAsset()->fID, 19684) << "closing the binoculars switches the view back";
    EXPECT_EQ(dynamic_cast<BinocularPanel*>(objects.FirstOfKind(kRectangleKind)), nullptr);
    EXPECT_EQ(GetCurrentInventoryValue(), 5);
}

// A frame on the screen and the crop expected for it, both as left, top, right, bottom.
struct BandCase {
    const char* name;
    Rect screenFrame;
    Rect stored;
};

class PhotoFrameTest : public testing::TestWithParam<BandCase> {};

TEST_P(PhotoFrameTest, TheFrameIsShiftedIntoTheBandKeepingItsWidth)
{
    EXPECT_EQ(PhotoFrameInBand(GetParam().screenFrame), GetParam().stored);
}

// The left edge moves by 20 and the frame is then pushed back inside 0 to 600. So 120 gives 100;
// 340 gives 320, whose right end of 620 is 20 too far, hence 300; and 10 gives -10, hence 0. Top
// and bottom become 0 and 240 whatever the frame's height: 100, 240 and 200 here. The names become
// part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Frames, PhotoFrameTest,
    testing::Values(BandCase{"Inside", Rect(120, 150, 420, 250), Rect(100, 0, 400, 240)},
                    BandCase{"TwentyPastTheRightEnd", Rect(340, 90, 640, 330), Rect(300, 0, 600, 240)},
                    BandCase{"LeftOfTheBand", Rect(10, 100, 310, 300), Rect(0, 0, 300, 240)}),
    [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

}  // namespace KESTRO_UNITY_ID
