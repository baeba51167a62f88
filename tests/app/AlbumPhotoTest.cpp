// The test title's album photo on screen: drawn from its own picture with
// the application's photo imaging, it enters the photo layer at its
// position, shows on the window, and leaves again; the album opened on the
// test title shows it in its first slot.

#include <gtest/gtest.h>

#include "content/KVPhoto.h"
#include "core/LayoutConstants.h"
#include "gadgets/PhotoAlbum.h"
#include "media/FillElement.h"
#include "runtime/PhotoObject.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

// Both tests run on an application started only as far as the AttachScreenManager step and drive
// it by hand. A test posts to the run queue, ProcessEventQueue carries the posts out, and DrawArea
// paints the screen that ShownAt then reads. Layer membership and pixels are checked separately,
// so a pixel check needs a fresh DrawArea after each change.
class AlbumPhotoTest : public AppFixture {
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
        // googletest calls TearDown even after a fatal failure in SetUp, so either pointer may
        // still be null here, and DestroyLiveObjects dereferences both.
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            // Released by hand while the application is still up; left to the fixture's
            // destructor, the reference would outlast Finish and the application itself.
            fPhoto = ObjectRef<KVPhoto>();
            Finish();
        }
        AppFixture::TearDown();
    }

    uint32_t ShownAt(const Point& game)
    {
        // Keeps the low 24 bits, so that inside >> 16 in the tests is a single byte and the top
        // byte cannot make equal colours differ.
        return fHost->Screen().GetFrame().At(game.x, game.y) & 0xFFFFFF;
    }
    void Show(PhotoObject* photo, int32_t value)
    {
        fApplication->RunQueue()->PostShowState(value, photo);
        fApplication->ProcessEventQueue();
        fApplication->ScreenManager()->DrawArea(kLayoutScreen, kLayoutScreen, false);
    }

    ObjectRef<KVPhoto> fPhoto;
};

TEST_F(AlbumPhotoTest, TheAlbumPhotoEntersThePhotoLayerAndShows)
{
    ObjectSelection photos = SelectClass(KVPhoto::kClassId, fApplication->Database());
    fPhoto = ObjectRef<KVPhoto>(static_cast<KVPhoto*>(photos.NextObject()), kAdoptRef);
    ASSERT_FALSE(fPhoto.IsNull());
    EXPECT_EQ(fPhoto->InAlbum(), 1);
    const SurfaceRef picture = DrawPhotoPicture(*fPhoto.Get(), Rect(0, 0, 80, 60));
    ASSERT_TRUE(picture.IsValid());

    auto* const photo = new PhotoObject(FillElement(picture), fPhoto.Get(), BitFlags(0x80500));
    photo->SetPosition(Point(100, 120));
    fApplication->RunQueue()->PostAttach(photo);
    fApplication->ProcessEventQueue();
    ElementList& layer = fApplication->ScreenManager()->LayerOf(::ScreenManager::Layer::kPhoto);
    EXPECT_TRUE(layer.Contains(&photo->Picture()));
    fApplication->ScreenManager()->DrawArea(kLayoutScreen, kLayoutScreen, false);
    // The 80 by 60 picture at (100, 120) has its centre at (140, 150); (99, 150) lies one pixel
    // left of its edge.
    const uint32_t inside = ShownAt(Point(140, 150));
    // Bounds instead of an exact colour: 0xC02010 would pass, with 0xC0 above 0x80 and 0x20 below
    // 0x40.
    EXPECT_GT(inside >> 16, 0x80u);
    EXPECT_LT((inside >> 8) & 0xFF, 0x40u);
    EXPECT_NE(ShownAt(Point(99, 150)), inside);

    Show(photo, 0);
    EXPECT_FALSE(layer.Contains(&photo->Picture()));
    EXPECT_NE(ShownAt(Point(140, 150)), inside);
}

TEST_F(AlbumPhotoTest, TheOpenedAlbumShowsThePhotoInTheFirstSlotsFrame)
{
    PhotoAlbum::Open(*fApplication->RunQueue());
    fApplication->ProcessEventQueue();
    // Fatal, because an empty page would make the index below read out of range.
    ASSERT_EQ(PhotoAlbum::Page().size(), 1u);
    PhotoObject* const thumbnail = PhotoAlbum::Page()[0];
    ASSERT_NE(thumbnail, nullptr);
    // The first slot's frame lies at (180, 100).
    EXPECT_EQ(thumbnail->Position(), Point(180, 100));
    ElementList& layer = fApplication->ScreenManager()->LayerOf(::ScreenManager::Layer::kPhoto);
    EXPECT_TRUE(layer.Contains(&thumbnail->Picture()));
    fApplication->ScreenManager()->DrawArea(kLayoutScreen, kLayoutScreen, false);
    // 40 right and 30 down from the slot's corner, the same offset as in the first test; (175,
    // 130) is 5 pixels left of the frame.
    const uint32_t inside = ShownAt(Point(220, 130));
    EXPECT_GT(inside >> 16, 0x80u);
    EXPECT_LT((inside >> 8) & 0xFF, 0x40u);
    EXPECT_NE(ShownAt(Point(175, 130)), inside);

    PhotoAlbum::Close(*fApplication->RunQueue());
    fApplication->ProcessEventQueue();
    EXPECT_TRUE(PhotoAlbum::Page().empty());
    // Closing must also take the thumbnails out of the runtime table, beyond emptying the page, so
    // thumbnail is not used after Close.
    EXPECT_TRUE(fApplication->RuntimeObjects()->Snapshot(kPhotoKind).empty());
}

}  // namespace
