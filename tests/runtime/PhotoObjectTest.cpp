// The photo object: its picture enters the photo layer once however often it
// is shown, leaves it on hide, and the photo layer stays in the compositor
// while a picture is in it; and the picture a photo is drawn with comes from
// the running game's photo imaging, by the disc in use.

#include "runtime/PhotoObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/KVPhoto.h"
#include "media/AssetPlaying.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

constexpr uint32_t kAlbumKey = 0x80500;

class PhotoObjectTest : public testing::Test {
protected:
    PhotoObjectTest() { fWorld.fContext.fScreenManager = &fScreen; }
    ~PhotoObjectTest() override { fWorld.fContext.fScreenManager = nullptr; }

    ElementList& PhotoLayer() { return fScreen.LayerOf(ScreenManager::Layer::kPhoto); }
    bool LayerShown() { return fScreen.RootElement().HasLayer(&PhotoLayer()); }

    RuntimeWorld fWorld;
    ScreenManager fScreen;
    KVPhoto fPhoto;
};

// Showing twice puts the picture into the layer once, at the position, and
// the layer under the photo's key; hiding takes both out again.
TEST_F(PhotoObjectTest, APhotoEntersThePhotoLayerOnceAndLeavesItOnHide)
{
    auto* const photo = new PhotoObject(FillElement(), &fPhoto, BitFlags(kAlbumKey));
    photo->SetPosition(Point(40, 50));
    EXPECT_EQ(photo->GetKind(), kPhotoKind);
    EXPECT_EQ(photo->Photo(), &fPhoto);
    fWorld.fQueue.PostAttach(photo);
    for (int shows = 0; shows < 2; ++shows) {
        fWorld.fQueue.PostShow(photo);
        fWorld.Pump();
    }
    EXPECT_EQ(PhotoLayer().ElementCount(), 1u);
    EXPECT_TRUE(PhotoLayer().Contains(&photo->Picture()));
    EXPECT_TRUE(LayerShown());
    EXPECT_EQ(photo->LayerWord(), 1);

    fWorld.fQueue.PostHide(photo);
    fWorld.Pump();
    EXPECT_EQ(PhotoLayer().ElementCount(), 0u);
    EXPECT_FALSE(LayerShown());
    EXPECT_EQ(photo->LayerWord(), 0);
}

// Hiding a photo that was never shown leaves the other photo where it is.
TEST_F(PhotoObjectTest, HidingAPhotoNeverShownLeavesTheLayerAlone)
{
    auto* const shown = new PhotoObject(FillElement(), &fPhoto, BitFlags(kAlbumKey));
    auto* const never = new PhotoObject(FillElement(), &fPhoto, BitFlags(kAlbumKey));
    fWorld.fQueue.PostAttach(shown);
    fWorld.fQueue.PostShow(shown);
    fWorld.fQueue.PostAttach(never);
    fWorld.Pump();
    fWorld.fQueue.PostHide(never);
    fWorld.Pump();
    EXPECT_EQ(PhotoLayer().ElementCount(), 1u);
    EXPECT_TRUE(PhotoLayer().Contains(&shown->Picture()));
    EXPECT_TRUE(LayerShown());
}

// Photo imaging that records what it was asked and draws nothing.
class RecordingImaging final : public PhotoImaging {
public:
    SurfaceRef TakePicture(const Path& assetPath, uint32_t, uint32_t) override
    {
        fCalls.push_back("take " + std::string(assetPath.Text().CharPtr(0)));
        return SurfaceRef();
    }
    SurfaceRef DrawCropped(const SurfaceRef&, const Rect&, const Rect&) override { return SurfaceRef(); }
    SurfaceRef DrawStored(std::span<const uint8_t> picture, const Rect&) override
    {
        fCalls.push_back("stored " + std::to_string(picture.size()));
        return SurfaceRef();
    }
    std::vector<uint8_t> Compress(const SurfaceRef&, uint32_t, int32_t) override { return {}; }

    std::vector<std::string> fCalls;
};

struct DrawCase {
    const char* name;
    bool imaging;
    int32_t discInUse;
    std::vector<std::string> calls;
};

class PhotoPictureTest : public testing::TestWithParam<DrawCase> {};

// A photo of disc 1 with a stored picture too small to be complete: with
// disc 1 in use, or no disc known, it is drawn afresh from its asset; with
// another disc, from its stored picture; without photo imaging not at all.
TEST_P(PhotoPictureTest, APhotoIsDrawnFromItsAssetOrItsStoredPictureByTheDiscInUse)
{
    const DrawCase& c = GetParam();
    RuntimeWorld world;
    RecordingImaging imaging;
    MediaSettings settings;
    settings.fDiscNumber = c.discInUse;
    world.fContext.fMediaSettings = &settings;
    if (c.imaging) world.fContext.fPhotoImaging = &imaging;
    KVPhoto photo;
    photo.fAssetPath = Path(String("C:\\harbour.pic"));
    photo.fDisc = 1;
    photo.fCrop = PackedRect(0, 0, 160, 120);
    const uint8_t picture[] = {0, 4, 1, 2};
    photo.fPicture.SetData(picture, sizeof picture);
    EXPECT_FALSE(DrawPhotoPicture(photo, Rect(0, 0, 80, 60)).IsValid());
    EXPECT_EQ(imaging.fCalls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Discs, PhotoPictureTest,
                         testing::Values(DrawCase{"SameDisc", true, 1, {"take C:\\harbour.pic"}},
                                         DrawCase{"NoDiscKnown", true, 0, {"take C:\\harbour.pic"}},
                                         DrawCase{"OtherDisc", true, 2, {"stored 4"}},
                                         DrawCase{"NoImaging", false, 1, {}}),
                         [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

}  // namespace
