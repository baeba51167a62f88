// Hotspot buttons on the test title: the view movie, given a hotspot file
// written by our writer, is built by the application; as it plays, its
// hotspot coming into view makes a live hotspot button with the area of the
// player's difficulty, which the hit test finds, and its going away ends the
// button.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "media/AssetPlaying.h"
#include "media/HotspotFile.h"
#include "media/HotspotMovieElement.h"
#include "platform/FileAccess.h"
#include "platform/QuickTimeMovies.h"
#include "runtime/HotspotButton.h"
#include "tests/app/AppFixture.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace KESTRO_UNITY_ID {

constexpr int32_t kHotspotNumber = 201;
const Rect kHotspotArea(10, 10, 110, 50);

struct DifficultyCase {
    const char* name;
    char difficulty;
    Rect area;
};

class HotspotButtonsTest : public AppFixture, public testing::WithParamInterface<DifficultyCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        fPreviousOpener = UseMovieOpener(&OpenGameMovie);
        Install();
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
    }
    void TearDown() override
    {
        if (fStarted) Finish();
        UseMovieOpener(fPreviousOpener);
        AppFixture::TearDown();
    }

    // The view movie as an asset with hotspots, whose hotspot file holds the
    // records, written beside the movie.
    void WriteHotspots(KVAssetRef& asset, const std::vector<HotspotRecord>& records)
    {
        asset.SetFile(String(kViewMovieName));
        asset.AddVersion(0, String(kViewMovieName), 0, 0);
        asset.SetCommonVersion(true);
        asset.SetHasHotspots(true);
        Path movie;
        ASSERT_TRUE(MediaLocator::TryLocate(*fApplication->MediaSettings(), &asset, movie));
        HotspotFile file;
        ASSERT_TRUE(file.OpenPath(HotspotFile::PathForMovie(movie), FileAccess::kCreate));
        for (const HotspotRecord& record : records) file.HotspotsIfOpen()->AddTail(record);
        ASSERT_TRUE(file.Write());
    }

    // Moves the clock to ms from the movie's start, gives the movie its turn
    // and the hotspot changes theirs.
    void At(DisplayElement& movie, uint64_t ms)
    {
        fHost->Advance(ms - fNow);
        fNow = ms;
        movie.Task(Milliseconds(0));
        fApplication->ProcessHotspotChanges();
    }

    std::vector<HotspotButton*> Buttons()
    {
        std::vector<HotspotButton*> buttons;
        for (RuntimeObject* const object : fApplication->RuntimeObjects()->Snapshot(kHotspotButtonKind)) {
            buttons.push_back(dynamic_cast<HotspotButton*>(object));
        }
        return buttons;
    }

    MovieOpener fPreviousOpener = nullptr;
    bool fStarted = false;
    uint64_t fNow = 0;
};

TEST_P(HotspotButtonsTest, AHotspotInViewIsALiveButtonWithTheAreaOfTheDifficulty)
{
    const DifficultyCase& c = GetParam();
    fPreferences.difficulty = c.difficulty;
    KVAssetRef asset;
    WriteHotspots(asset, {HotspotRecord(kHotspotNumber, kHotspotArea, Milliseconds(200), Milliseconds(600))});
    if (HasFatalFailure()) return;
    const ScaledTime zero(1000, 0);
    int32_t status = -1;
    std::unique_ptr<DisplayElement> movie(PlayAsset(*fApplication->MediaSettings(), fApplication->Players(),
                                                    &asset, zero, zero, &status, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr));
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(dynamic_cast<HotspotMovieElement*>(movie.get()), nullptr);

    At(*movie, 100);
    EXPECT_TRUE(Buttons().empty());
    At(*movie, 300);
    const std::vector<HotspotButton*> live = Buttons();
    ASSERT_EQ(live.size(), 1u);
    ASSERT_NE(live[0], nullptr);
    EXPECT_EQ(live[0]->Hotspot().Id(), kHotspotNumber);
    EXPECT_EQ(live[0]->HitArea(), c.area);
    const Point inside(c.area.left + 20 + 1, c.area.top + 90 + 1);
    EXPECT_EQ(fApplication->RuntimeObjects()->HitTest(inside, kMouseDownEvent), live[0]);
    EXPECT_TRUE(fApplication->HotspotChanges().empty());

    At(*movie, 700);
    EXPECT_TRUE(Buttons().empty()) << "the hotspot went away";
    EXPECT_TRUE(fApplication->HotspotChanges().empty());
    movie->Stop();
    fApplication->RemoveHotspotChanges(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Difficulties, HotspotButtonsTest,
    testing::Values(DifficultyCase{"EasyGrowsAndIsClippedToTheStage", 'E', Rect(0, 4, 125, 56)},
                    DifficultyCase{"HardShrinks", 'H', Rect(22, 15, 98, 45)},
                    DifficultyCase{"NormalKeepsTheHotspot", 'N', kHotspotArea}),
    [](const testing::TestParamInfo<DifficultyCase>& info) { return std::string(info.param.name); });

}  // namespace
