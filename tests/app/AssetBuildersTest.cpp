// The application's element builders on the test title, headless: the
// views' pictures and movie open by their game paths in the install folder,
// and a coloured rectangle is an image of its rectangle's size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/KVAssetRef.h"
#include "media/FillElement.h"
#include "media/MovieElement.h"
#include "media/PaintedFillElement.h"
#include "platform/QuickTimeMovies.h"
#include "tests/app/AppFixture.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace KESTRO_UNITY_ID {

// Brings the application up as far as its open databases, finds assets there by file name and
// hands them to PlayAsset with the game's own movie opener in place. The tests then look at the
// class, bounds and play state of the element that comes back, and at the status reported beside
// it. PlayAsset returns raw pointers that the tests must own, and a movie comes back already
// playing, so it is stopped before it is deleted. The opener is state shared by the whole process:
// it is switched before the application starts and put back only after the application has
// finished.
class AssetBuildersTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        fPreviousOpener = UseMovieOpener(&OpenGameMovie);
        Install();
        Start();
        // AssetOfFile searches the application's database, so start-up has to get this far before
        // a test body runs.
        ASSERT_TRUE(StartUntil("OpenDatabases"));
    }
    void TearDown() override
    {
        Finish();
        UseMovieOpener(fPreviousOpener);
        AppFixture::TearDown();
    }

    // The title's asset whose file has the name.
    ObjectRef<KVAssetRef> AssetOfFile(const char* name)
    {
        ObjectSelection assets = SelectClass(KVAssetRef::kClassId, fApplication->Database());
        while (CNeoPersist* const found = assets.NextObject()) {
            // kAdoptRef makes the ObjectRef take over the reference NextObject hands out, so an
            // asset that does not match is given up at the end of its turn.
            ObjectRef<KVAssetRef> asset(static_cast<KVAssetRef*>(found), kAdoptRef);
            if (asset->IsFileBased() && std::string(asset->GetFileName().Text()) == name) return asset;
        }
        // ASSERT macros need a void function, so a miss is recorded as a non-fatal failure and a
        // null reference goes back; callers check it before use.
        ADD_FAILURE() << "no asset of " << name;
        return {};
    }

    DisplayElement* Played(const KVAssetRef& asset, int32_t& status)
    {
        const ScaledTime zero(1000, 0);
        return PlayAsset(*fApplication->MediaSettings(), fApplication->Players(), &asset, zero, zero, &status,
                         nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    MovieOpener fPreviousOpener = nullptr;
};

TEST_F(AssetBuildersTest, TheViewPicturesOpenFromTheInstallFolder)
{
    for (const ViewPicture& picture : kViewPictures) {
        ObjectRef<KVAssetRef> asset = AssetOfFile(picture.fName);
        ASSERT_FALSE(asset.IsNull());
        // Set beforehand so that a status PlayAsset left unwritten would show up as -1.
        int32_t status = -1;
        std::unique_ptr<DisplayElement> element(Played(*asset.Get(), status));
        ASSERT_NE(element, nullptr) << picture.fName;
        EXPECT_NE(dynamic_cast<PaintedFillElement*>(element.get()), nullptr);
        EXPECT_EQ(status, kBuiltPicture);
        EXPECT_TRUE(element->IsOpen());
        EXPECT_EQ(element->GetBounds(), Rect(0, 0, kViewPictureWidth, kViewPictureHeight)) << picture.fName;
    }
}

TEST_F(AssetBuildersTest, TheViewMovieOpensAndPlaysFromTheInstallFolder)
{
    ObjectRef<KVAssetRef> asset = AssetOfFile(kViewMovieName);
    ASSERT_FALSE(asset.IsNull());
    int32_t status = -1;
    std::unique_ptr<DisplayElement> element(Played(*asset.Get(), status));
    ASSERT_NE(element, nullptr);
    EXPECT_NE(dynamic_cast<MovieElement*>(element.get()), nullptr);
    EXPECT_EQ(status, kBuiltMovie);
    EXPECT_TRUE(element->IsPlaying());
    EXPECT_EQ(element->GetBounds(), Rect(0, 0, kViewPictureWidth, kViewPictureHeight));
    EXPECT_EQ(element->Duration().ToMilliseconds().Value(), static_cast<uint32_t>(kViewMovieMilliseconds));
    element->Stop();
}

TEST_F(AssetBuildersTest, AMovieSmallerThanTheScreenGetsABackdropOfItsSizeWhenItHasNone)
{
    ObjectRef<KVAssetRef> asset = AssetOfFile(kBeaconMovieName);
    ASSERT_FALSE(asset.IsNull());
    const ScaledTime zero(1000, 0);
    DisplayElement* backdrop = nullptr;
    bool owned = false;
    std::unique_ptr<DisplayElement> element(PlayAsset(*fApplication->MediaSettings(), fApplication->Players(),
                                                      asset.Get(), zero, zero, nullptr, nullptr, nullptr, nullptr,
                                                      &backdrop, &owned));
    ASSERT_NE(element, nullptr);
    // The owned flag says that the backdrop is the caller's to delete, so it gets an owner of its
    // own beside the movie.
    const std::unique_ptr<DisplayElement> made(backdrop);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(owned);
    EXPECT_EQ(made->GetBounds(), Rect(0, 0, kBeaconMovieWidth, kBeaconMovieHeight));
    element->Stop();
    // Locals die in reverse order, which would delete the backdrop first; the reset makes the
    // movie go before it.
    element.reset();
}

TEST_F(AssetBuildersTest, AMissingFileBuildsNothing)
{
    for (const char* name : {"gone.pic", "gone.mov"}) {
        KVAssetRef asset;
        asset.SetFile(String(name));
        asset.AddVersion(0, String(name), 0, 0);
        asset.SetCommonVersion(true);
        int32_t status = -1;
        EXPECT_EQ(Played(asset, status), nullptr) << name;
        EXPECT_EQ(status, kBuiltNothing) << name;
    }
}

TEST_F(AssetBuildersTest, AColouredRectangleIsAnImageOfItsRectanglesSize)
{
    KVAssetRef asset;
    // The rectangle is given by its edges, not by a size: 340 - 300 and 80 - 40 make it 40 by 40.
    asset.SetColorRect(AssetColor{255, 200, 0, 0}, AssetRect{300, 40, 340, 80});
    int32_t status = -1;
    std::unique_ptr<DisplayElement> element(Played(asset, status));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(status, kBuiltPicture);
    EXPECT_EQ(element->GetBounds().Width(), 40u);
    EXPECT_EQ(element->GetBounds().Height(), 40u);
}

}  // namespace
