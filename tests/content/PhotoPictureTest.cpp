/*
 * Checks when a photo draws its stored picture and when it draws afresh from its asset, and how it
 * makes the picture it stores. A fake imaging object stands in for the real one: it turns each
 * request into a line of text and hands back a fake surface, so the tests compare the order and
 * arguments of the requests, not pixels. The drawing cases run from a table over one filled photo;
 * two further tests cover making a picture, once with success and once with failure at either end
 * of the work.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/KVPhoto.h"
#include "tests/core/FakeSurface.h"

namespace KESTRO_UNITY_ID {

// Records what the photo asks for; each answer can be made to fail.
class FakeImaging final : public PhotoImaging {
public:
    SurfaceRef TakePicture(const Path& assetPath, uint32_t format, uint32_t position) override {
        calls.push_back("take " + std::string(assetPath.Text().Text()) + " " + std::to_string(format) + " " +
                        std::to_string(position));
        // The invalid surface stands for a failed take. Passing it on to the crop would trip the
        // validity check there.
        return takeFails ? SurfaceRef() : SurfaceRef(new FakeSurface);
    }
    SurfaceRef DrawCropped(const SurfaceRef& picture, const Rect& crop, const Rect& destination) override {
        calls.push_back("crop " + std::to_string(crop.left) + "," + std::to_string(crop.top) + "," +
                        std::to_string(crop.right) + "," + std::to_string(crop.bottom) + " into " +
                        std::to_string(destination.Width()) + "x" + std::to_string(destination.Height()));
        EXPECT_TRUE(picture.IsValid());
        return SurfaceRef(new FakeSurface);
    }
    SurfaceRef DrawStored(std::span<const uint8_t> picture, const Rect& destination) override {
        calls.push_back("stored " + std::to_string(picture.size()) + " into " +
                        std::to_string(destination.Width()) + "x" + std::to_string(destination.Height()));
        return SurfaceRef(new FakeSurface);
    }
    std::vector<uint8_t> Compress(const SurfaceRef& surface, uint32_t codecType, int32_t quality) override {
        EXPECT_TRUE(surface.IsValid());
        calls.push_back("compress " + std::to_string(codecType) + " " + std::to_string(quality));
        return compressed;
    }

    bool takeFails = false;
    // The first ten bytes equal kFullPicture, so the photo counts as complete once it stores them;
    // emptying the vector makes compression fail.
    std::vector<uint8_t> compressed = {0, 10, 0, 0, 0, 0, 0, 240, 1, 44, 0x11};
    std::vector<std::string> calls;
};

const std::vector<uint8_t> kFullPicture = {0, 10, 0, 0, 0, 0, 0, 240, 1, 44};
const std::vector<uint8_t> kSmallPicture = {0, 10, 0, 0, 0, 0, 0, 20, 0, 30};

Path P(const char* text) { return Path(String(text)); }

// The crop is 300 by 240, and disc 2 is what each case's current disc is compared with. The asset
// path stays unset, so a test that needs the photo's own path sets it afterwards.
void Fill(KVPhoto& photo, const std::vector<uint8_t>& picture) {
    photo.fDisc = 2;
    photo.fPosition = 7;
    photo.fCrop = Rect(10, 20, 310, 260);
    if (!picture.empty()) photo.fPicture.SetData(picture.data(), static_cast<uint32_t>(picture.size()));
}

// An empty list of calls means that nothing can be drawn, and the result must then be an invalid
// surface.
struct DrawCase {
    const char* name;
    std::vector<uint8_t> picture;
    uint8_t currentDisc;
    const char* assetPath;
    std::vector<std::string> calls;
};

class PhotoDrawTest : public testing::TestWithParam<DrawCase> {};

TEST_P(PhotoDrawTest, DrawsTheStoredPictureOrTheAssetsCrop) {
    const DrawCase& c = GetParam();
    KVPhoto photo;
    Fill(photo, c.picture);
    FakeImaging imaging;
    const SurfaceRef drawn = photo.Draw(imaging, Rect(0, 0, 150, 120), P(c.assetPath), c.currentDisc);
    EXPECT_EQ(imaging.calls, c.calls);
    EXPECT_EQ(drawn.IsValid(), !c.calls.empty());
}

// The 7 is the position set by Fill, and 150x120 is the destination given to Draw, half the crop
// in each direction.
const std::vector<std::string> kFromAsset = {"take C:\\A.PFF 18 7", "crop 10,20,310,260 into 150x120"};

// A complete picture is used even with its disc present. A small one gives way to the asset only
// if there is a path and the current disc is 2 or 0, where 0 means unknown; on disc 5 it is still
// better than nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhotoDrawTest,
    testing::Values(DrawCase{"CompleteIsStored", kFullPicture, 2, "C:\\A.PFF", {"stored 10 into 150x120"}},
                    DrawCase{"SmallOnItsDiscIsDrawnAfresh", kSmallPicture, 2, "C:\\A.PFF", kFromAsset},
                    DrawCase{"SmallOnAnotherDiscIsStored", kSmallPicture, 5, "C:\\A.PFF", {"stored 10 into 150x120"}},
                    DrawCase{"SmallWithoutAPathIsStored", kSmallPicture, 2, "", {"stored 10 into 150x120"}},
                    DrawCase{"DiscUnknownIsDrawnAfresh", kSmallPicture, 0, "C:\\A.PFF", kFromAsset},
                    DrawCase{"NoPictureOnAnotherDiscIsNothing", {}, 5, "C:\\A.PFF", {}},
                    DrawCase{"MovieTakesItsTime", {}, 2, "C:\\clip.mov",
                             {"take C:\\clip.mov 23 7", "crop 10,20,310,260 into 150x120"}}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST(PhotoPictureTest, MakePictureStoresTheCropCompressedAsJpegAtQuality768) {
    KVPhoto photo(nullptr, P("C:\\B.PCT"), Rect(0, 0, 300, 240), 0, 3);
    FakeImaging imaging;
    ASSERT_TRUE(photo.MakePicture(imaging, Rect(0, 0, 300, 240)));
    EXPECT_EQ(imaging.calls, (std::vector<std::string>{"take C:\\B.PCT 19 0", "crop 0,0,300,240 into 300x240",
                                                       "compress " + std::to_string(0x6A706567) + " 768"}));
    ASSERT_EQ(photo.fPicture.GetSize(), imaging.compressed.size());
    const auto* bytes = static_cast<const uint8_t*>(photo.fPicture.GetDataPtr());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + photo.fPicture.GetSize()), imaging.compressed);
    EXPECT_TRUE(photo.PictureIsComplete());
    EXPECT_TRUE(photo.SetInAlbum(1));
}

// The first round fails at the take; the second takes and crops, then gets no bytes from
// compression. In both, the old bytes must survive, so the stored picture may be replaced only
// after compression has delivered.
TEST(PhotoPictureTest, AFailedMakePictureKeepsTheOldPicture) {
    for (const bool takeFails : {true, false}) {
        KVPhoto photo;
        Fill(photo, kSmallPicture);
        photo.fAssetPath = P("C:\\A.PFF");
        FakeImaging imaging;
        imaging.takeFails = takeFails;
        imaging.compressed.clear();
        EXPECT_FALSE(photo.MakePicture(imaging, Rect(0, 0, 300, 240))) << takeFails;
        // The size must match before the bytes are read, since the copy below takes its length
        // from kSmallPicture.
        ASSERT_EQ(photo.fPicture.GetSize(), kSmallPicture.size()) << takeFails;
        const auto* bytes = static_cast<const uint8_t*>(photo.fPicture.GetDataPtr());
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kSmallPicture.size()), kSmallPicture) << takeFails;
    }
}

}  // namespace
