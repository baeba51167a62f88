// The program as kestro assembles it, headless on the test title: a click on
// the lighthouse's beacon plays a movie smaller than the view over the
// lighthouse's picture; a disc change gives a photo taken before it its own
// picture; going back to the main menu empties the clear layer and the media
// caches.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/GameFlow.h"
#include "content/GameDatabase.h"
#include "content/KVPhoto.h"
#include "core/LayoutConstants.h"
#include "gadgets/ViewfinderPanel.h"
#include "host/MovieSource.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "host/quickdraw/PictReader.h"
#include "host/raster/PixelBuffer.h"
#include "media/MediaFileCache.h"
#include "media/MovieCache.h"
#include "media/MovieElement.h"
#include "media/PicFlicFile.h"
#include "media/TextElement.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "runtime/GameControl.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PicturesAlone.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::HeadlessHost;

// Start-up's wait, then New game on the main menu: the game opens on the pier.
constexpr const char* kNewGame = "wait 3000\nmove 500 95\npress\nrelease\nwait 500\n";
// The bollard turns the player to the lighthouse (and shows the notebook,
// whose page a click takes down); a click on the beacon then plays its movie.
constexpr const char* kToTheBeacon =
    "move 450 320\npress\nrelease\nwait 300\nmove 110 160\npress\nrelease\nwait 200\npress\nrelease\nwait 500\n";
// The gallery's far picture, installed with the title.
constexpr int32_t kGalleryFarAsset = 19684;

using kestro::test::MovieFrameAlone;
using kestro::test::PictFileAlone;
using kestro::test::PictureAlone;

// How many pixels of the frame's area differ from the picture drawn alone
// there, the picture's point (dx, dy) at the area's top-left corner.
int64_t AreaDifferences(const kestro::host::Frame& frame, const Rect& area, const PictureAlone& alone, int32_t dx,
                        int32_t dy)
{
    int64_t differences = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            if ((frame.At(x, y) & 0xFFFFFF) != alone(x - area.left + dx, y - area.top + dy)) ++differences;
        }
    }
    return differences;
}

class PlayedMediaTitleTest : public AppFixture {
protected:
    // Runs the program on the title: plays the script, then hands the
    // application and its host to during, then lets the program end.
    void RunProgram(const std::string& script, const std::function<void(Application&, HeadlessHost&)>& during,
                    const std::function<void()>& afterInstall = {})
    {
        Install();
        if (afterInstall) afterInstall();
        fs::create_directories(Desktop());
        kestro::host::HostPaths paths;
        paths.installFolder = Installed();
        paths.userDataFolder = User();
        paths.desktopFolder = Desktop();
        HeadlessRun run;
        run.reportBoxes = false;
        bool reached = false;
        run.beforeLoop = [&](Application& application, HeadlessHost& host) {
            std::string error;
            const auto steps = kestro::host::InputScript::Parse(script, &error);
            if (!steps.has_value()) {
                ADD_FAILURE() << error;
                return false;
            }
            ScriptPlayer player(application, host, fRoot / "shots");
            if (!player.Play(*steps, &error)) {
                ADD_FAILURE() << error;
                return false;
            }
            reached = true;
            during(application, host);
            return true;
        };
        std::string error;
        EXPECT_EQ(RunHeadless(paths, run, &error), 0) << error;
        EXPECT_TRUE(reached);
    }

    // Plays more input into the running program.
    static void Play(Application& application, HeadlessHost& host, const std::string& script)
    {
        std::string error;
        const auto steps = kestro::host::InputScript::Parse(script, &error);
        ASSERT_TRUE(steps.has_value()) << error;
        ScriptPlayer player(application, host, fs::path());
        ASSERT_TRUE(player.Play(*steps, &error)) << error;
    }
};

TEST_F(PlayedMediaTitleTest, TheBeaconsMovieShowsOverTheLighthousesPictureWhileItPlays)
{
    RunProgram(std::string(kNewGame) + kToTheBeacon, [this](Application&, HeadlessHost& host) {
        const kestro::host::Frame& frame = host.Screen().GetFrame();
        // The movie stands at the view's corner; the lighthouse's picture
        // fills the rest of the view band.
        const Rect movie(kViewCorner.x, kViewCorner.y, kViewCorner.x + kBeaconMovieWidth,
                         kViewCorner.y + kBeaconMovieHeight);
        const Rect rest(movie.right, kViewCorner.y, kViewCorner.x + kViewPictureWidth,
                        kViewCorner.y + kViewPictureHeight);
        EXPECT_EQ(AreaDifferences(frame, movie, MovieFrameAlone(Installed() / kBeaconMovieName, 500), 0, 0), 0);
        const std::string lighthouse = ReadHostFile(Installed() / "lighthouse.pic");
        ASSERT_FALSE(lighthouse.empty());
        EXPECT_EQ(AreaDifferences(frame, rest, PictFileAlone(lighthouse, kViewPictureWidth, kViewPictureHeight),
                                  kBeaconMovieWidth, 0),
                  0);
    });
}

// A movie as large as the screen, with no range flag, is centred on the
// screen; it must still be seen where the view band shows it.
TEST_F(PlayedMediaTitleTest, AFullScreenMovieIsSeenInTheViewBand)
{
    RunProgram(
        std::string(kNewGame) + kToTheBeacon,
        [this](Application&, HeadlessHost& host) {
            const kestro::host::Frame& frame = host.Screen().GetFrame();
            const Rect band(kViewCorner.x, kViewCorner.y, kViewCorner.x + kViewPictureWidth,
                            kViewCorner.y + kViewPictureHeight);
            EXPECT_EQ(AreaDifferences(frame, band, MovieFrameAlone(Installed() / kBeaconMovieName, 500),
                                      kViewCorner.x, kViewCorner.y),
                      0);
        },
        [this] {
            const std::string command = "ffmpeg -y -loglevel error -f lavfi -i color=c=0x2060C0:size=640x480:rate=10:"
                                        "duration=3 -c:v qtrle -f mov '" +
                                        (Installed() / kBeaconMovieName).string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        });
}

// A movie whose every frame differs: each look at the screen finds one of its
// frames whole in the movie's area, and a later one once time has passed.
TEST_F(PlayedMediaTitleTest, APlayingMovieShowsEachFrameWholeAndMovesOnWithTime)
{
    RunProgram(
        std::string(kNewGame) + kToTheBeacon,
        [this](Application& application, HeadlessHost& host) {
            const Rect movie(kViewCorner.x, kViewCorner.y, kViewCorner.x + kBeaconMovieWidth,
                             kViewCorner.y + kBeaconMovieHeight);
            // Frame i shows from 100 i ms on.
            std::vector<PictureAlone> frames;
            for (uint32_t ms = 50; ms < 3000; ms += 100) {
                frames.push_back(MovieFrameAlone(Installed() / kBeaconMovieName, ms));
            }
            auto shown = [&] {
                for (size_t i = 0; i < frames.size(); ++i) {
                    if (AreaDifferences(host.Screen().GetFrame(), movie, frames[i], 0, 0) == 0) {
                        return static_cast<int>(i);
                    }
                }
                return -1;
            };
            const int first = shown();
            EXPECT_GE(first, 0) << "no frame of the movie is shown whole";
            int last = first;
            for (int look = 0; look < 3; ++look) {
                Play(application, host, "wait 350\n");
                const int now = shown();
                EXPECT_GT(now, last) << "look " << look;
                last = now;
            }
        },
        [this] {
            const std::string command = "ffmpeg -y -loglevel error -f lavfi -i testsrc=size=" +
                                        std::to_string(kBeaconMovieWidth) + "x" + std::to_string(kBeaconMovieHeight) +
                                        ":rate=10:duration=3 -c:v qtrle -f mov '" +
                                        (Installed() / kBeaconMovieName).string() + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        });
}

TEST_F(PlayedMediaTitleTest, APhotoTakenBeforeADiscChangeHasItsOwnPictureAfterIt)
{
    RunProgram(kNewGame, [](Application& application, HeadlessHost& host) {
        TakePhotoOfAsset(kGalleryFarAsset);
        ObjectSelection photos = SelectClass(KVPhoto::kClassId, application.Database());
        ObjectRef<KVPhoto> taken;
        for (;;) {
            ObjectRef<CNeoPersist> next(photos.NextObject(), kAdoptRef);
            if (next.IsNull()) break;
            auto* const photo = dynamic_cast<KVPhoto*>(next.Get());
            if (photo != nullptr && photo->GetAssetId() == kGalleryFarAsset) taken = ObjectRef<KVPhoto>(photo);
        }
        ASSERT_FALSE(taken.IsNull());
        ASSERT_FALSE(taken->HasPicture()) << "a photo is taken without its picture";

        SetDiscRequest(application.MediaSettings()->CurrentDisc(), nullptr, {}, 0, 0, 0, 0);
        Play(application, host, "wait 300\n");
        EXPECT_EQ(gPendingDiscRequest, nullptr) << "the disc change is done";
        EXPECT_TRUE(taken->HasPicture());
        EXPECT_EQ(taken->PictureFrame(), Rect(0, 0, 80, 60));
    });
}

TEST_F(PlayedMediaTitleTest, BackToTheMainMenuEmptiesTheClearLayerAndTheMediaCaches)
{
    // What a game leaves behind: a caption in the clear layer, a flic movie
    // no one plays any more and an open picture-flic file.
    TextElement caption;
    caption.SetText(String("(Knocking)"));
    RunProgram(kNewGame, [&caption](Application& application, HeadlessHost& host) {
        ElementList& clear = application.ScreenManager()->LayerOf(::ScreenManager::Layer::kClear);
        clear.Add(&caption, Point(300, 80));
        auto* const flic = new MovieElement();
        TheMovieCache().Add(Path(String("C:\\flic.nmv")), flic, 600);
        TheMovieCache().Release(flic);
        TheMediaFileCache().Add(Path(String("C:\\pictures.pff")), std::make_unique<PicFlicFile>());

        SetPendingRequestFromValue(*application.RunQueue(), GameRequest::kMainMenu);
        Play(application, host, "wait 500\n");
        EXPECT_EQ(gPendingFlowRequest, nullptr) << "the request is carried out";
        EXPECT_EQ(clear.ElementCount(), 0u);
        EXPECT_EQ(TheMovieCache().Count(), 0u);
        EXPECT_EQ(TheMediaFileCache().Count(), 0u);
    });
}

}  // namespace KESTRO_UNITY_ID
