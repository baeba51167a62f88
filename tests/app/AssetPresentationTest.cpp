// How the application presents assets, on the test title with media written
// by the tests into the install folder: the status of every format's
// builder, a flic whose frames cannot be held, the flic movies shared through
// the movie cache, the movie's volume, placing and range, the translucent
// paint, the text file limit, the third place to look for media, the
// captions of ringing and knocking, the intro movies and the game window's
// class.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AssetPresentation.h"
#include "app/DefaultPreferences.h"
#include "app/GameWindow.h"
#include "app/IntroMovies.h"
#include "content/KVAssetRef.h"
#include "host/MovableMemory.h"
#include "media/MediaFileCache.h"
#include "media/MovieCache.h"
#include "media/MovieElement.h"
#include "program/ScriptPlayer.h"
#include "runtime/ClipObject.h"
#include "runtime/CursorAssetIds.h"
#include "runtime/PreferenceEffects.h"
#include "tests/app/AppFixture.h"
#include "tests/app/InstalledMedia.h"
#include "tests/media/FakeMovie.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::FakeMovies;
using media_test::FakeMovieSpec;

// Starts the application on the test title, puts fake movies and written files where its media
// lookup will ask for them, and checks what the presentation functions make of them. GamePath is
// the link between the two sides: it asks the same locator for an asset's path, and AddMovie and
// WriteFlic place their media under that path. Derived fixtures change the title through
// TitleEdits, which is read before the application starts. The movie cache and the media file
// cache are shared by the whole process, so TearDown finishes the application first and then
// expects both to be empty. Who owns an element depends on the format: the cache keeps flic
// movies, while other elements belong to the test.
class AssetPresentationTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install(TitleEdits());
        Start();
        ASSERT_TRUE(StartUntil("OpenDatabases"));
    }
    void TearDown() override
    {
        Finish();
        // The release step leaves no movie and no media file behind.
        EXPECT_EQ(TheMovieCache().Count(), 0u);
        EXPECT_EQ(TheMediaFileCache().Count(), 0u);
        AppFixture::TearDown();
    }
    // Called from SetUp before Start, so an override can add records that the databases then hold
    // when they open.
    virtual Edits TitleEdits() const { return {}; }

    const MediaSettings& Settings() const { return *fApplication->MediaSettings(); }

    // Where the asset's media lies, as the movie opener is asked for it.
    std::string GamePath(const KVAssetRef& asset) const
    {
        Path path;
        // The function returns a value, so only a non-fatal check is possible here; a test goes on
        // even when the asset was not located.
        EXPECT_TRUE(MediaLocator::TryLocate(Settings(), &asset, path));
        return path.Text().Text();
    }
    void AddMovie(const KVAssetRef& asset, int32_t width, int32_t height)
    {
        FakeMovieSpec spec;
        spec.width = width;
        spec.height = height;
        spec.scale = 600;
        // 1200 units at 600 to the second make each of these movies two seconds long, which the
        // range and intro tests count on.
        spec.duration = 1200;
        fMovies.Add(GamePath(asset), spec);
    }
    // The assertion leaves only this helper; after a failed write the calling test still runs on.
    void WriteFlic(const KVAssetRef& asset, size_t frames) { ASSERT_TRUE(WriteFlicFile(GamePath(asset), frames)); }
    void WriteHostFile(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk when
        // the helper returns. Binary mode keeps the line ends as given, which the text tests need.
        std::ofstream(Installed() / name, std::ios::binary) << bytes;
    }

    DisplayElement* Played(const KVAssetRef& asset, int32_t& status)
    {
        const ScaledTime zero(1000, 0);
        return PlayAsset(Settings(), fApplication->Players(), &asset, zero, zero, &status, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
    }
    // A movie element as the builder gives it; the cache keeps flic movies.
    MovieElement* PlayedMovie(const KVAssetRef& asset)
    {
        int32_t status = -1;
        // The cast gives null for an element of another class, and also when nothing was built, so
        // callers assert on the result.
        auto* const movie = dynamic_cast<MovieElement*>(Played(asset, status));
        EXPECT_EQ(status, kBuiltMovie);
        return movie;
    }

    // A fixture's members outlive TearDown, so the fake movies are still there while Finish lets
    // go of the application's elements.
    FakeMovies fMovies;
};

// --- Every format's builder and the status it reports.

struct BuildCase {
    const char* label;
    // A function rather than a ready asset: the parameters are made before any fixture exists, and
    // the files can be written only once the install folder is there.
    std::function<std::unique_ptr<KVAssetRef>(AssetPresentationTest&)> make;
    int32_t status;
};

// The makers in the case table are plain lambdas, which may not call the fixture's protected
// helpers. The using declarations make these public, and the makers cast down to this class to
// reach them; the cast holds because the running test derives from it.
class BuildStatusTest : public AssetPresentationTest, public testing::WithParamInterface<BuildCase> {
public:
    using AssetPresentationTest::AddMovie;
    using AssetPresentationTest::WriteFlic;
    using AssetPresentationTest::WriteHostFile;
};

// Needs no file, since the asset consists of its colour and rectangle alone. A rectangle whose
// left and right edges are both 10 has no width, and the table expects nothing to be built from
// it.
std::unique_ptr<KVAssetRef> ColourAsset(const AssetRect& rect)
{
    auto asset = std::make_unique<KVAssetRef>();
    asset->SetColorRect(AssetColor{255, 200, 0, 0}, rect);
    return asset;
}

TEST_P(BuildStatusTest, ReportsWhatWasBuilt)
{
    std::unique_ptr<KVAssetRef> asset = GetParam().make(*this);
    ASSERT_NE(asset, nullptr);
    int32_t status = -1;
    DisplayElement* const element = Played(*asset, status);
    EXPECT_EQ(status, GetParam().status);
    // Status and pointer have to agree: an element comes back exactly when the status is something
    // other than kBuiltNothing.
    EXPECT_EQ(element != nullptr, GetParam().status != kBuiltNothing);
    if (element != nullptr && element->IsPlaying()) element->Stop();
    // Deleting is right only because no case uses a flic movie, which would belong to the cache.
    // Deleting null does nothing, which covers the cases that build nothing.
    delete element;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BuildStatusTest,
    testing::Values(
        BuildCase{"movie",
                  [](AssetPresentationTest& test) {
                      auto asset = InstalledAsset("clip.mov");
                      static_cast<BuildStatusTest&>(test).AddMovie(*asset, 64, 48);
                      return asset;
                  },
                  kBuiltMovie},
        BuildCase{"colour", [](AssetPresentationTest&) { return ColourAsset(AssetRect{10, 10, 50, 40}); },
                  kBuiltPicture},
        BuildCase{"empty colour", [](AssetPresentationTest&) { return ColourAsset(AssetRect{10, 10, 10, 40}); },
                  kBuiltNothing},
        BuildCase{"picture", [](AssetPresentationTest&) { return InstalledAsset("pier-north.pic"); }, kBuiltPicture},
        BuildCase{"flic of one frame",
                  [](AssetPresentationTest& test) {
                      auto asset = InstalledAsset("one.pff");
                      // The frame count decides the status: a single frame is reported as a
                      // picture, while the two frames of the next case make an animation.
                      static_cast<BuildStatusTest&>(test).WriteFlic(*asset, 1);
                      return asset;
                  },
                  kBuiltPicture},
        BuildCase{"flic of two frames",
                  [](AssetPresentationTest& test) {
                      auto asset = InstalledAsset("two.pff");
                      static_cast<BuildStatusTest&>(test).WriteFlic(*asset, 2);
                      return asset;
                  },
                  kBuiltAnimation},
        BuildCase{"text",
                  [](AssetPresentationTest& test) {
                      static_cast<BuildStatusTest&>(test).WriteHostFile("note.txt", "a note");
                      return InstalledAsset("note.txt");
                  },
                  kBuiltText},
        BuildCase{"missing movie", [](AssetPresentationTest&) { return InstalledAsset("gone.mov"); }, kBuiltNothing},
        BuildCase{"missing flic", [](AssetPresentationTest&) { return InstalledAsset("gone.pff"); }, kBuiltNothing}),
    [](const testing::TestParamInfo<BuildCase>& info) {
        // Test names may hold only letters, digits and underscores, so "flic of one frame" becomes
        // "flic_of_one_frame".
        std::string name = info.param.label;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

TEST_F(AssetPresentationTest, AFlicFileIsOpenedOnceUntilTheNextGame)
{
    auto asset = InstalledAsset("kept.pff");
    WriteFlic(*asset, 2);
    // Each turn deletes its element, so the one entry counted afterwards is held by the cache
    // itself and not by something still playing.
    for (int play = 0; play < 2; ++play) {
        int32_t status = -1;
        std::unique_ptr<DisplayElement> element(Played(*asset, status));
        EXPECT_EQ(status, kBuiltAnimation);
    }
    EXPECT_EQ(TheMediaFileCache().Count(), 1u);
    // Clearing is what drops the file; deleting the elements was not enough.
    ClearMediaFileCache();
    EXPECT_EQ(TheMediaFileCache().Count(), 0u);
}

// The builder's frames come from media handles: when they cannot be had the
// flic builds nothing and leaves no handle behind, and plays once they can.
TEST_F(AssetPresentationTest, AFlicWhoseFramesCannotBeHeldBuildsNothing)
{
    auto asset = InstalledAsset("held.pff");
    WriteFlic(*asset, 2);
    // Counted after the file is written and before the limit applies, so the later comparison
    // covers just the failed build.
    const size_t handles = kestro::host::MediaHandleCount();
    {
        // The limit lasts as long as this block. The second play, after it, runs without the limit
        // and shows that the failure was not remembered.
        const media_test::MediaHandleLimit limit(8);
        int32_t status = -1;
        std::unique_ptr<DisplayElement> element(Played(*asset, status));
        EXPECT_EQ(element, nullptr);
        EXPECT_EQ(status, kBuiltNothing);
    }
    EXPECT_EQ(kestro::host::MediaHandleCount(), handles);
    int32_t status = -1;
    std::unique_ptr<DisplayElement> element(Played(*asset, status));
    EXPECT_EQ(status, kBuiltAnimation);
}

// --- Flic movies of one file share one element.

TEST_F(AssetPresentationTest, TwoFlicAssetsOfOneFileShareOneMovie)
{
    auto first = InstalledAsset("shared.nmv");
    // A second asset object with the same file name: the movie is shared by file, not by asset.
    auto second = InstalledAsset("shared.nmv");
    AddMovie(*first, 64, 48);
    MovieElement* const one = PlayedMovie(*first);
    MovieElement* const other = PlayedMovie(*second);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one, other);
    // Each play adds a use, though both were given the same element.
    EXPECT_EQ(TheMovieCache().UseCount(one), 2);

    // The players give it back; the entry stays for the run.
    TheMovieCache().Release(one);
    TheMovieCache().Release(one);
    // One release more than there were plays: the count stays at 0 and does not go negative.
    TheMovieCache().Release(one);
    EXPECT_EQ(TheMovieCache().UseCount(one), 0);
    // The same pointer comes back after the count fell to 0, so the entry outlived its last user;
    // the new play counts from 0 to 1.
    EXPECT_EQ(PlayedMovie(*first), one);
    EXPECT_EQ(TheMovieCache().UseCount(one), 1);
    TheMovieCache().Release(one);
}

TEST_F(AssetPresentationTest, MoviesOfOtherFormatsAreEachTheirOwn)
{
    auto first = InstalledAsset("own.mov");
    AddMovie(*first, 64, 48);
    // Each play of this format hands over an element of its own, so both are owned and deleted
    // here. Doing the same to a flic movie would delete what the cache still holds.
    std::unique_ptr<MovieElement> one(PlayedMovie(*first));
    std::unique_ptr<MovieElement> other(PlayedMovie(*first));
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one, other);
    EXPECT_FALSE(TheMovieCache().Contains(one.get()));
}

TEST_F(AssetPresentationTest, AClipGivesASharedMovieBackToTheCache)
{
    auto asset = InstalledAsset("clip.nmv");
    AddMovie(*asset, 64, 48);
    {
        ClipObject clip(asset.get(), nullptr);
        ActivationEvent event(&clip);
        // A queue of the test's own, so what Play and Stop may post is never delivered to the
        // application; DeleteAll discards it while the clip still exists.
        EventQueue queue;
        clip.Play(event, queue);
        ASSERT_NE(clip.Element(), nullptr);
        auto* const movie = dynamic_cast<MovieElement*>(clip.Element());
        EXPECT_EQ(TheMovieCache().UseCount(movie), 1);
        clip.Stop(event, queue);
        // The pointer may still be used after Stop, because the cache keeps a shared movie whose
        // count has dropped to 0.
        EXPECT_EQ(TheMovieCache().UseCount(movie), 0);
        queue.DeleteAll();
    }
}

// --- Setting up, placing and starting a movie.

struct VolumeCase {
    const char* name;
    int32_t volume;
};

TEST_F(AssetPresentationTest, TheVolumeFollowsTheFormatsPreference)
{
    DefaultPreferences preferences;
    preferences.SetEffectVolume(SoundVolume(20));
    preferences.SetDialogVolume(SoundVolume(40));
    preferences.SetMusicVolume(SoundVolume(60));
    // Dialogue and film sound share one preference, so .dmv and .mov both expect 40. The flic
    // movie follows none of the three and is expected at 100.
    const VolumeCase cases[] = {{"effect.amv", 20}, {"dialog.dmv", 40}, {"film.mov", 40}, {"music.mus", 60},
                                {"flic.nmv", 100}};
    for (const VolumeCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto asset = InstalledAsset(entry.name);
        AddMovie(*asset, 0, 0);
        // Opened directly instead of through PlayAsset, so that ConfigureMovieElement is the only
        // step between the known volume and the check.
        MovieElement movie;
        ASSERT_TRUE(movie.Open(String(GamePath(*asset).c_str())));
        // Starts every movie at 100, a level none of the three preferences has, so a volume that
        // was not applied shows up as 100.
        movie.SetVolume(SoundVolume(100));
        ConfigureMovieElement(movie, GetAssetFormat(Settings(), asset.get()), &preferences, 32);
        EXPECT_EQ(movie.GetVolume().Level(), entry.volume);
    }
}

TEST_F(AssetPresentationTest, AFullScreenMovieIsCentredInTheFrameAndASmallOneGetsABackdrop)
{
    auto full = InstalledAsset("full.mov");
    auto small = InstalledAsset("small.mov");
    AddMovie(*full, 600, 400);
    AddMovie(*small, 320, 240);

    MovieElement fullMovie;
    ASSERT_TRUE(fullMovie.Open(String(GamePath(*full).c_str())));
    DisplayElement* backdrop = nullptr;
    bool owned = false;
    PlaceMovie(fullMovie, false, &backdrop, &owned);
    // The margins are equal in a frame of 640 by 480: (640 - 600) / 2 = 20 at the left and (480 -
    // 400) / 2 = 40 at the top.
    EXPECT_EQ(fullMovie.GetBounds(), Rect(20, 40, 620, 440));
    EXPECT_EQ(backdrop, nullptr);

    MovieElement smallMovie;
    ASSERT_TRUE(smallMovie.Open(String(GamePath(*small).c_str())));
    // The small movie is not centred: it stays at the origin, and the backdrop takes the same
    // bounds.
    PlaceMovie(smallMovie, false, &backdrop, &owned);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(owned);
    EXPECT_EQ(backdrop->GetBounds(), smallMovie.GetBounds());
    EXPECT_EQ(smallMovie.GetBounds(), Rect(0, 0, 320, 240));
    // The owned flag came back true, so the backdrop is the test's to delete.
    delete backdrop;

    // With the range flag even a full-screen movie stays where it is.
    backdrop = nullptr;
    MovieElement ranged;
    ASSERT_TRUE(ranged.Open(String(GamePath(*full).c_str())));
    // Null is accepted for both results when the caller wants no backdrop.
    PlaceMovie(ranged, true, nullptr, nullptr);
    EXPECT_EQ(ranged.GetBounds(), Rect(0, 0, 600, 400));
}

TEST_F(AssetPresentationTest, ARangeThatStartsWhereItEndsPlaysOneUnit)
{
    // Start and end are both 500 milliseconds, which is 500 * 600 / 1000 = 300 units. As they are
    // equal, the end moves on by one unit to 301, so the selection is not empty.
    auto asset = InstalledAsset("moment.dmv", 500, 500);
    asset->SetFlag6(true);
    AddMovie(*asset, 64, 48);
    std::unique_ptr<MovieElement> movie(PlayedMovie(*asset));
    ASSERT_NE(movie, nullptr);
    // Made with a scale of 600 so that the counts can be compared in the movie's own units.
    ScaledTime start(600, 0);
    ScaledTime end(600, 0);
    ASSERT_TRUE(movie->GetSelection(start, end));
    EXPECT_EQ(start.Count(), 300u);
    EXPECT_EQ(end.Count(), 301u);
    movie->Stop();
}

TEST_F(AssetPresentationTest, AMoviesRangeComesFromItsFileName)
{
    // The range is 200 to 1000 milliseconds, which at 600 units to the second gives 120 and 600.
    // The test passes only zero times to PlayAsset, so these values can come only from the asset.
    auto asset = InstalledAsset("part.mov", 200, 1000);
    AddMovie(*asset, 64, 48);
    std::unique_ptr<MovieElement> movie(PlayedMovie(*asset));
    ASSERT_NE(movie, nullptr);
    ScaledTime start(600, 0);
    ScaledTime end(600, 0);
    ASSERT_TRUE(movie->GetSelection(start, end));
    EXPECT_EQ(start.Count(), 120u);
    EXPECT_EQ(end.Count(), 600u);
    EXPECT_TRUE(movie->IsPlaying());
    movie->Stop();
}

// A captioned movie already playing takes the Smooth Text preference when
// the preferences are applied with closed captions on; with them off its
// captions keep the smoothing they have.
TEST_F(AssetPresentationTest, ApplyingThePreferencesReachesTheCaptionsOfAPlayingMovie)
{
    auto asset = InstalledAsset("spoken.mov");
    FakeMovieSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.captions = {{0, "Who goes there"}};
    fMovies.Add(GamePath(*asset), spec);
    Preferences& preferences = *fApplication->Settings();
    preferences.SetClosedCaptioning(true);
    // Smoothing has to be off before the movie is built; otherwise the first change to
    // kQualityBest would prove nothing.
    preferences.SetSmoothText(false);
    EventQueue& queue = *fApplication->RunQueue();
    ClipObject* const clip = GetMediaObject(asset.get(), queue, nullptr);
    ASSERT_NE(clip, nullptr);
    // Works off the queue before the clip is played, so that nothing from GetMediaObject is still
    // waiting when Play runs.
    fApplication->ProcessEventQueue();
    ActivationEvent play(clip);
    clip->Play(play, queue);
    auto* const movie = dynamic_cast<MovieElement*>(clip->Element());
    ASSERT_NE(movie, nullptr);
    // Stays -1 when the movie has no text track, which the assertion after the loop catches before
    // the index is used. Were there several, the last would be taken.
    int32_t captions = -1;
    for (int32_t i = 0; i < movie->TrackCount(); ++i) {
        if (movie->TrackKind(i) == kTrackText) captions = i;
    }
    ASSERT_GE(captions, 0);
    ASSERT_EQ(movie->TrackQuality(captions), kQualityNormal) << "built with the smoothing off";

    preferences.SetSmoothText(true);
    ApplyPreferences(preferences, queue);
    EXPECT_EQ(movie->TrackQuality(captions), kQualityBest);
    preferences.SetSmoothText(false);
    ApplyPreferences(preferences, queue);
    EXPECT_EQ(movie->TrackQuality(captions), kQualityNormal);
    // Captions go off and smoothing on in the same step, so a quality that stays normal shows that
    // the smoothing was held back and not merely unchanged.
    preferences.SetClosedCaptioning(false);
    preferences.SetSmoothText(true);
    ApplyPreferences(preferences, queue);
    EXPECT_EQ(movie->TrackQuality(captions), kQualityNormal) << "captions off leave the smoothing as it was";

    clip->Stop(play, queue);
    // The queued events refer to the clip, so they are delivered first and the reference from
    // GetMediaObject is given up last.
    queue.PostDetachAndHide(clip);
    fApplication->ProcessEventQueue();
    clip->Release();
}

// --- Paint, texts and the third place.

TEST_F(AssetPresentationTest, TranslucentAssetsFollowThePreference)
{
    auto asset = InstalledAsset("glass.pic");
    asset->fID = 4242;
    DefaultPreferences preferences;
    // Until its id is on the cursor list, the asset gets the default paint; the same asset and id
    // give another result once AddCursorAssetId has run.
    EXPECT_TRUE(AssetPaint(*asset, &preferences).Equals(Paint()));
    AddCursorAssetId(4242);
    preferences.SetTranslucency(true);
    EXPECT_TRUE(AssetPaint(*asset, &preferences).Equals(Paint(true)));
    preferences.SetTranslucency(false);
    Paint solid;
    // With translucency off, a listed asset does not fall back to the default paint but is filled
    // with this solid colour.
    solid.SetSolidColor(Color::FromStandard(3));
    EXPECT_TRUE(AssetPaint(*asset, &preferences).Equals(solid));
    // The id list is shared by the whole process, so an id left behind would change the paint in
    // later tests.
    ClearCursorAssetIds();
}

TEST_F(AssetPresentationTest, ATextFileIsReadNormalisedUpToItsLimit)
{
    WriteHostFile("lines.txt", "one\r\ntwo\tthree");
    auto lines = InstalledAsset("lines.txt");
    // The last argument governs line ends only: 1 turns CR LF into LF and 0 leaves it. A tab
    // becomes four spaces in both cases.
    EXPECT_STREQ(ReadTextFileAsset(Settings(), *lines, 1).Text(), "one\ntwo    three");
    EXPECT_STREQ(ReadTextFileAsset(Settings(), *lines, 0).Text(), "one\r\ntwo    three");

    WriteHostFile("limit.txt", std::string(kMaxTextAssetBytes, 'a'));
    // One byte over the limit gives an empty text, not a shortened one, while a file of exactly
    // the limit is read whole. A missing file gives the same empty result, so callers cannot tell
    // the two apart.
    WriteHostFile("large.txt", std::string(kMaxTextAssetBytes + 1, 'a'));
    EXPECT_EQ(ReadTextFileAsset(Settings(), *InstalledAsset("limit.txt"), 1).Length(), kMaxTextAssetBytes);
    EXPECT_TRUE(ReadTextFileAsset(Settings(), *InstalledAsset("large.txt"), 1).IsEmpty());
    EXPECT_TRUE(ReadTextFileAsset(Settings(), *InstalledAsset("none.txt"), 1).IsEmpty());
}

struct ByNameCase {
    const char* name;
    bool found;
};

TEST_F(AssetPresentationTest, TheThirdPlaceTakesOnlyNamesThatStayInTheFolder)
{
    WriteHostFile("here.txt", "x");
    // The folder is made with host paths, while the case names it as the game does, with a
    // backslash; finding deep.txt shows that the separator is translated.
    std::filesystem::create_directories(Installed() / "sub");
    std::ofstream(Installed() / "sub" / "deep.txt") << "x";
    // A name may lead down into a subfolder. One that climbs with "..", names a drive or begins at
    // the root is refused for its form, even if the rest of it names a file that exists.
    const ByNameCase cases[] = {{"here.txt", true},        {"sub\\deep.txt", true}, {"missing.txt", false},
                                {"..\\install\\here.txt", false}, {"C:\\here.txt", false}, {"\\here.txt", false}};
    for (const ByNameCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // An asset the first two places do not find: on no disc, not installed.
        KVAssetRef asset;
        asset.SetFile(String(entry.name));
        Path path;
        EXPECT_EQ(MediaLocator::TryLocateByName(Settings(), &asset, path), entry.found);
        // A refused or missing name must leave the path empty, so a caller that looks only at the
        // path is not misled.
        EXPECT_EQ(path.IsEmpty(), !entry.found);
        // The file search ends at the same place.
        EXPECT_TRUE(LocateAssetFile(Settings(), &asset, nullptr, nullptr).Equals(path));
    }
}

// --- Captions of ringing and knocking.

TEST_F(AssetPresentationTest, RingingAndKnockingHaveCaptions)
{
    // The last id is the neighbour of the first, so its empty caption shows that ids are matched
    // one by one and not as a range.
    const std::pair<int32_t, const char*> cases[] = {{52289, "(Phone ringing)"},
                                                     {67043, "(Phone ringing)"},
                                                     {58626, "(Cell phone ringing)"},
                                                     {75407, "(Knocking)"},
                                                     {52290, ""}};
    for (const auto& [id, caption] : cases) {
        SCOPED_TRACE(id);
        EXPECT_STREQ(SoundCaptionText(id).Text(), caption);
        // Both functions have to agree: an id has a caption exactly when its text is not empty.
        EXPECT_EQ(HasSoundCaption(id), *caption != '\0');
        KVAssetRef asset;
        asset.fID = static_cast<decltype(asset.fID)>(id);
        // The clip is given no caption, so its text can come only from the asset's id.
        ClipObject clip(&asset, nullptr);
        EXPECT_STREQ(clip.CaptionText().Text(), caption);
    }
}

// --- The game window's class.

TEST_F(AssetPresentationTest, TheGameWindowsClassLeavesThePointerToTheGame)
{
    const GameWindowClassParams params{SafeString("Game")};
    // Windows sets a class's cursor again as the pointer moves over the window; with none in the
    // class, the shape stays whatever the program last set.
    EXPECT_EQ(params.fClass.cursor, 0u);
    EXPECT_EQ(params.fClass.style, 0x2028u);
    EXPECT_EQ(params.fClass.background, 7u);
    EXPECT_EQ(params.fClass.icon, AppWindowClass(SafeString("Main")).fClass.icon);
}

// Runs without the fixture, so no title is installed and no application started; the class then
// has to fall back on the system's icon.
TEST(GameWindowClassParamsTest, WithoutAnIconResourceTheSystemsIconIsTaken)
{
    EXPECT_EQ(GameWindowClassParams(SafeString("Game")).fClass.icon, kSystemApplicationIcon);
}

// --- The intro movies.

class IntroMoviesTest : public AssetPresentationTest {
protected:
    Edits TitleEdits() const override
    {
        std::string assets;
        const char* const names[] = {"intro-a", "intro-b", "intro-c", "intro-d"};
        // The loop runs over the ids but also indexes the names, so there must be at least as many
        // names as ids.
        for (size_t i = 0; i < IntroMovies::kMovieAssets.size(); ++i) {
            const std::string file = std::string(names[i]) + ".mov";
            // A name in the descriptor is preceded by its length, and the length by its own number
            // of digits: "intro-a.mov" has 11 characters, so \x02 and 11 go before it. The name is
            // written twice in each record.
            const std::string length = std::to_string(file.size());
            assets += "[KVAssetRef " + std::string(names[i]) + "]\nfID = " + std::to_string(IntroMovies::kMovieAssets[i]) +
                      "\nfDescriptor = \"\\x0" + std::to_string(length.size()) + length + file + "\\x010\\x010\\x0" +
                      std::to_string(length.size()) + length + file + "\\x010\\x010\"\n" +
                      "fTriggersAndLocales = 0x80000000\nfFlags = 1\n\n";
        }
        // The edit replaces the list's heading with the new records followed by the same heading,
        // which inserts them before the list and leaves the list as it was.
        return {{"[KVAssetRefList pier-north-assets]", assets + "[KVAssetRefList pier-north-assets]"}};
    }

    // Makes the movies of the first count intro assets.
    void AddIntroMovies(size_t count)
    {
        // The title holds a record for every intro asset in any case; those past count have no
        // movie behind them and so cannot be opened.
        for (size_t i = 0; i < count; ++i) {
            ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(IntroMovies::kMovieAssets[i]);
            ASSERT_FALSE(asset.IsNull());
            AddMovie(*asset.Get(), 64, 48);
        }
    }

    // Plays the sequence with a player that answers abortAt's play with 0.
    bool PlayCounted(int abortAt)
    {
        IntroMovies intro([this, abortAt](Application&, MovieElement& movie) {
            ++fPlays;
            EXPECT_TRUE(movie.IsOpen());
            // The count is raised before the comparison, so the first play is 1, and an abortAt of
            // 0 never matches and lets the sequence run through.
            return fPlays == abortAt ? 0 : 1;
        });
        return intro.Play(*fApplication);
    }

    int fPlays = 0;
};

TEST_F(IntroMoviesTest, PlayOneAfterTheOtherUntilAnAbort)
{
    AddIntroMovies(4);
    EXPECT_TRUE(PlayCounted(0));
    EXPECT_EQ(fPlays, 4);
    // PlayCounted adds to the count and does not reset it; without this the second run would begin
    // at 5 and never reach its abort at 3.
    fPlays = 0;
    EXPECT_FALSE(PlayCounted(3));
    EXPECT_EQ(fPlays, 3);
}

TEST_F(IntroMoviesTest, AMovieThatDoesNotOpenCountsAsPlayed)
{
    AddIntroMovies(2);
    EXPECT_TRUE(PlayCounted(0));
    // The last two assets have no movie, so the player is not called for them, yet the sequence
    // still reports that it ran through.
    EXPECT_EQ(fPlays, 2);
}

TEST_F(IntroMoviesTest, NothingPlaysWhenTheIntroIsSkipped)
{
    AddIntroMovies(4);
    // Set after the application has started, so the sequence has to look at the preference when it
    // plays.
    fPreferences.skipIntro = true;
    // An abort at the first play would give false, so true together with no plays shows that the
    // player was not called.
    EXPECT_TRUE(PlayCounted(1));
    EXPECT_EQ(fPlays, 0);
}

// Uses the base fixture, whose title has no intro records at all. The player would answer 0 and so
// abort, which means a true result can come only from not calling it.
TEST_F(AssetPresentationTest, NothingPlaysWithoutTheFirstIntroMovie)
{
    int plays = 0;
    IntroMovies intro([&plays](Application&, MovieElement&) { return ++plays, 0; });
    EXPECT_TRUE(intro.Play(*fApplication));
    EXPECT_EQ(plays, 0);
}

TEST_F(IntroMoviesTest, AnIntroMovieRunsToItsEndUnlessStopped)
{
    AddIntroMovies(1);
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(IntroMovies::kMovieAssets[0]);
    const String path(GamePath(*asset.Get()).c_str());
    // Keeps the host from ending the run when its input script is empty, as it is while the first
    // movie plays to its end.
    fHost->Script().SetQuitWhenEmpty(false);

    MovieElement whole;
    ASSERT_TRUE(whole.Open(path));
    EXPECT_EQ(fApplication->PlayIntroMovie(whole), 1);
    // PlayIntroMovie closes the movie it has played, so the caller cannot go on using it.
    EXPECT_FALSE(whole.IsOpen());

    kestro::host::HostEvent press;
    press.type = kestro::host::HostEventType::MouseDown;
    press.button = kestro::host::MouseButton::Left;
    press.x = 100;
    press.y = 100;
    fHost->Script().Push(press);
    MovieElement clicked;
    ASSERT_TRUE(clicked.Open(path));
    // A click gives the same answer as playing to the end, so the sequence would go on with the
    // next movie; only the Alt+X below gives 0.
    EXPECT_EQ(fApplication->PlayIntroMovie(clicked), 1);

    kestro::host::HostEvent altX;
    altX.type = kestro::host::HostEventType::KeyDown;
    altX.virtualKey = 'X';
    altX.modifiers = kestro::host::kModAlt;
    fHost->Script().Push(altX);
    MovieElement aborted;
    ASSERT_TRUE(aborted.Open(path));
    EXPECT_EQ(fApplication->PlayIntroMovie(aborted), 0);

    MovieElement closed;
    // A movie that was never opened counts as played and does not stop the sequence.
    EXPECT_EQ(fApplication->PlayIntroMovie(closed), 1);
}

// Alt+X, or a close of the window, during the third movie (each runs 2 s)
// ends the intro there; a close stays for the game loop, which ends on it.
struct IntroStop {
    const char* name;
    kestro::host::InputStep::Kind kind;
};

class ScriptedIntroStopTest : public IntroMoviesTest, public testing::WithParamInterface<IntroStop> {};

TEST_P(ScriptedIntroStopTest, AScriptedRunStopsTheIntroWhereItsInputSays)
{
    using kestro::host::InputStep;
    AddIntroMovies(4);
    fHost->Script().SetQuitWhenEmpty(false);
    std::vector<InputStep> steps(3);
    steps[0].kind = InputStep::Kind::Wait;
    // The third movie runs from 4000 to 6000 milliseconds, so an input at 4500 falls inside it,
    // and the play count has to be 3.
    steps[0].milliseconds = 4500;
    steps[1].kind = GetParam().kind;
    steps[1].virtualKey = 'X';
    steps[1].alt = true;
    steps[2].kind = InputStep::Kind::Wait;
    steps[2].milliseconds = 20;
    ScriptPlayer player(*fApplication, *fHost, Installed());
    player.Begin(steps);
    // PlayIntroMovie does not return until its movie is over, so the script can advance only from
    // inside that wait; the hook passes each wait on to the script player.
    fApplication->SetModalWait([&player](uint32_t milliseconds) { return player.ModalWait(milliseconds); });
    int plays = 0;
    IntroMovies intro([&plays](Application& application, MovieElement& movie) {
        ++plays;
        return application.PlayIntroMovie(movie);
    });
    EXPECT_FALSE(intro.Play(*fApplication));
    EXPECT_EQ(plays, 3);
    // Alt+X ends just the intro, while a close also leaves the request to end standing.
    EXPECT_EQ(fApplication->EndRequested(), GetParam().kind == InputStep::Kind::Close);
    // The hook refers to the local script player, so it is removed before that object goes and
    // before TearDown finishes the application.
    fApplication->SetModalWait(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stops, ScriptedIntroStopTest,
                         testing::Values(IntroStop{"AltX", kestro::host::InputStep::Kind::Key},
                                         IntroStop{"Close", kestro::host::InputStep::Kind::Close}),
                         [](const testing::TestParamInfo<IntroStop>& info) { return std::string(info.param.name); });

}  // namespace
