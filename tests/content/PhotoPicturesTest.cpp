// Photos get pictures of their own before a save: only those without one,
// drawn at 80 by 60 from their asset's path.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVPhoto.h"
#include "content/PhotoPictures.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/core/FakeSurface.h"

namespace KESTRO_UNITY_ID {

// Draws every asset but the one at kUnreadable, and records the sizes drawn.
class SizedImaging final : public PhotoImaging {
public:
    static constexpr const char* kUnreadable = "C:\\GONE.pic";

    // The path goes into fTaken before the outcome is chosen, so a failed attempt is logged just
    // like a successful one. A null SurfaceRef is how the failure is reported.
    SurfaceRef TakePicture(const Path& assetPath, uint32_t, uint32_t) override {
        const std::string path = assetPath.Text().Text();
        fTaken.push_back(path);
        return path == kUnreadable ? SurfaceRef() : SurfaceRef(new FakeSurface);
    }
    SurfaceRef DrawCropped(const SurfaceRef&, const Rect&, const Rect& destination) override {
        fSizes.push_back(std::to_string(destination.Width()) + "x" + std::to_string(destination.Height()));
        return SurfaceRef(new FakeSurface);
    }
    SurfaceRef DrawStored(std::span<const uint8_t>, const Rect&) override { return SurfaceRef(new FakeSurface); }
    // These ten bytes hold a picture whose frame, big-endian from byte 2, is top 0, left 0, bottom
    // 60, right 80. The test recognises the result by its size of 10.
    std::vector<uint8_t> Compress(const SurfaceRef&, uint32_t, int32_t) override { return {0, 10, 0, 0, 0, 0, 0, 60, 0, 80}; }

    std::vector<std::string> fTaken;
    std::vector<std::string> fSizes;
};

class PhotoPicturesTest : public WorldFixture {
protected:
    PhotoPicturesTest() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }

    ObjectRef<KVPhoto> Photo(const char* path, bool withPicture) {
        ObjectRef<KVPhoto> photo(new KVPhoto(), kAdoptRef);
        photo->fAssetPath = Path(String(path));
        // The crop is 160 by 120, twice the expected 80 by 60 in both directions, so a drawing
        // made at the crop's own size would show up in fSizes.
        photo->fCrop = PackedRect(0, 0, 160, 120);
        if (withPicture) {
            const uint8_t picture[] = {0, 4, 1, 2};
            photo->fPicture.SetData(picture, sizeof picture);
        }
        fDatabase->StateStore().AddObject(photo.Get(), 1, 0);
        // The mark is cleared after the photo has joined the store, so a nonzero Dirty() later on
        // comes from MakeMissingPhotoImages and not from this set-up.
        photo->SetDirty(0);
        return photo;
    }
};

TEST_F(PhotoPicturesTest, OnlyPhotosWithoutAPictureAreDrawnAndOnlyThoseDrawnChange) {
    const ObjectRef<KVPhoto> kept = Photo("C:\\KEPT.pic", true);
    const ObjectRef<KVPhoto> drawn = Photo("C:\\PIER.pic", false);
    const ObjectRef<KVPhoto> unreadable = Photo(SizedImaging::kUnreadable, false);
    SizedImaging imaging;
    MakeMissingPhotoImages(*fDatabase, imaging);
    // The paths come in the order the photos were added, without KEPT.pic. The unreadable asset is
    // asked for here but adds no size below, because a null surface must not be drawn.
    EXPECT_EQ(imaging.fTaken, (std::vector<std::string>{"C:\\PIER.pic", SizedImaging::kUnreadable}));
    EXPECT_EQ(imaging.fSizes, (std::vector<std::string>{"80x60"}));
    EXPECT_EQ(kept->fPicture.GetSize(), 4u);
    EXPECT_EQ(kept->Dirty(), 0u);
    EXPECT_EQ(drawn->fPicture.GetSize(), 10u);
    EXPECT_NE(drawn->Dirty(), 0u);
    EXPECT_FALSE(unreadable->HasPicture());
    EXPECT_EQ(unreadable->Dirty(), 0u);
}

}  // namespace
