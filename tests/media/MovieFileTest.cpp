// Movie files made by the ffmpeg command, decoded by the host's movie service
// and played by the element on the test clock: red for the first half second,
// blue for the second.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/headless/ClockAudioSink.h"
#include "media/FillElement.h"
#include "media/MovieElement.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

// Encodes a fixture the first time its name is asked for in a run and returns its path; later
// calls return the path without running the command. Only the name is remembered, so a second call
// with other arguments for the same name gets the first file back.
std::string MakeMovie(const std::string& name, const std::string& arguments)
{
    static std::set<std::string> made;
    const std::filesystem::path path = std::filesystem::path(KESTRO_MEDIA_FIXTURE_DIR) / name;
    // The name goes into the set before the command runs, so an encode that fails is not tried
    // again in this process.
    if (made.insert(name).second) {
        const std::string command =
            std::string(KESTRO_FFMPEG) + " -v error -y -nostdin " + arguments + " \"" + path.string() + "\"";
        // With the -y option the target may be a file from an earlier run, or half written.
        // Removing it after a failure makes the caller's Open fail instead of playing stale
        // pictures.
        if (std::system(command.c_str()) != 0) std::filesystem::remove(path);
    }
    return path.string();
}

// Five red frames and five blue ones at ten frames a second. The tone is the only real input, the
// colours being made inside the filter graph, which is why the sound is mapped as 0:a. The string
// ends in a space so that the codec options can be appended directly.
const std::string kTwoColours =
    "-filter_complex \"color=c=red:s=64x48:r=10:d=0.5[a];color=c=blue:s=64x48:r=10:d=0.5[b];"
    "[a][b]concat=n=2:v=1:a=0[v]\" -f lavfi -i sine=f=440:r=22050:d=1 -map \"[v]\" -map 0:a ";

struct FileCase {
    const char* name;
    const char* file;
    std::string codecs;
    int tolerance;  // per colour component, for the lossy codecs
};

// Runs each test once per codec case, with the host's opener and a sink on the test clock put in
// place of whatever was in use before.
class MovieFileTest : public media_test::MediaTest, public testing::WithParamInterface<FileCase> {
protected:
    MovieFileTest() : fSink(fEnvironment.Manual())
    {
        // Both calls return what they replace; the destructor needs those values to leave the
        // process-wide settings as it found them.
        fPreviousOpener = UseMovieOpener(&OpenHostMovie);
        fPreviousMixer = UseMovieAudio(&fSink);
    }
    // The body runs before the members are destroyed, so the mixer setting no longer points at
    // fSink by the time fSink goes away.
    ~MovieFileTest() override
    {
        UseMovieOpener(fPreviousOpener);
        UseMovieAudio(fPreviousMixer);
    }

    // Sets the clock to an absolute time and gives the movie one turn. Task is handed zero each
    // time, so any progress has to come from the clock and not from the argument.
    void At(MovieElement& movie, uint64_t ms)
    {
        fEnvironment.Manual().SetMicroseconds(ms * 1000);
        movie.Task(Milliseconds(0));
    }

    // Whether the movie's picture, drawn into a world, is all near the colour.
    ::testing::AssertionResult Shows(MovieElement& movie, Color expected, int tolerance)
    {
        // The world starts green, a colour neither half of the movie has. A pixel that Draw left
        // alone is off by 255 in green and fails at any tolerance used here.
        SurfaceRef world = media_test::MakeWorld(Rect(0, 0, 64, 48), Color(0, 255, 0));
        if (!movie.Draw(world, Rect(), Rect(), RegionHolder())) return testing::AssertionFailure() << "nothing drawn";
        // The four corners and the centre are enough to catch a picture that is shifted, too small
        // or only partly drawn.
        for (const Point& p : {Point(0, 0), Point(63, 0), Point(32, 24), Point(0, 47), Point(63, 47)}) {
            const Color c = media_test::PixelAt(world, p);
            if (std::abs(c.red - expected.red) > tolerance || std::abs(c.green - expected.green) > tolerance ||
                std::abs(c.blue - expected.blue) > tolerance) {
                return testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "): " << int(c.red) << ","
                                                   << int(c.green) << "," << int(c.blue);
            }
        }
        return testing::AssertionSuccess();
    }

    // Declared before fSink because the sink is constructed from this environment's manual clock,
    // and members are initialised in the order of declaration.
    FakeCoreEnvironment fEnvironment;
    kestro::host::ClockAudioSink fSink;
    MovieOpener fPreviousOpener = nullptr;
    kestro::host::AudioMixer* fPreviousMixer = nullptr;
};

// The callback's user value carries the address of the counter to raise.
void CountCall(uintptr_t user) { ++*reinterpret_cast<int*>(user); }

TEST_P(MovieFileTest, PlaysItsPicturesInTimeAndEndsOnce)
{
    const FileCase& c = GetParam();
    MovieElement movie;
    ASSERT_TRUE(movie.Open(MakeMovie(c.file, kTwoColours + c.codecs).c_str()));
    EXPECT_EQ(movie.GetBounds(), Rect(0, 0, 64, 48));
    int doneCalls = 0;
    movie.SetDoneCallback(&CountCall, reinterpret_cast<uintptr_t>(&doneCalls));
    movie.Play(1);
    // Stops at 250 ms, the middle of the red half, well away from the change at 500 ms.
    for (uint64_t ms = 0; ms <= 250; ms += 50) At(movie, ms);
    EXPECT_TRUE(Shows(movie, Color(255, 0, 0), c.tolerance));
    // Crosses the change of colour and stops at 800 ms, 200 ms short of the end, so the movie must
    // show blue and not yet be done.
    for (uint64_t ms = 300; ms <= 800; ms += 50) At(movie, ms);
    EXPECT_TRUE(Shows(movie, Color(0, 0, 255), c.tolerance));
    EXPECT_FALSE(movie.IsDone());
    // Goes on for half a second past the end. The turns after the end are what show that the done
    // callback is not called again.
    for (uint64_t ms = 850; ms <= 1500; ms += 50) At(movie, ms);
    EXPECT_TRUE(movie.IsDone());
    EXPECT_EQ(movie.CurrentTime(), movie.Duration());
    EXPECT_EQ(doneCalls, 1);
}

TEST_P(MovieFileTest, SeekingShowsThePictureOfTheTime)
{
    const FileCase& c = GetParam();
    MovieElement movie;
    ASSERT_TRUE(movie.Open(MakeMovie(c.file, kTwoColours + c.codecs).c_str()));
    // SetTime takes the movie's own units, so milliseconds are converted with its scale: at 600
    // units a second, 700 ms would be 420. Play is not called in this test, so the picture has to
    // follow from SetTime and one Task.
    movie.SetTime(ScaledTime(Milliseconds(700), static_cast<uint32_t>(movie.TimeScale())));
    movie.Task(Milliseconds(0));
    EXPECT_TRUE(Shows(movie, Color(0, 0, 255), c.tolerance));
    movie.GoToStart();
    movie.Task(Milliseconds(0));
    EXPECT_TRUE(Shows(movie, Color(255, 0, 0), c.tolerance));
}

// Swaps the two halves by cut and paste, then checks that the saved and the flattened file carry
// the edit. Each colour check on the reopened movie would fail on the unedited one, where 250 ms
// is red and 750 ms is blue.
TEST_P(MovieFileTest, AnEditedMovieIsSavedWholeAndOpensAgain)
{
    const FileCase& c = GetParam();
    MovieElement movie;
    MovieElement clipboard;
    ASSERT_TRUE(movie.Open(MakeMovie(c.file, kTwoColours + c.codecs).c_str()));
    const uint32_t scale = static_cast<uint32_t>(movie.TimeScale());
    // Taken before the edit: cutting half a second and pasting it back must give exactly this
    // length again.
    const uint32_t length = movie.Duration().Count();
    const ScaledTime half(Milliseconds(500), scale);
    // Red goes after blue.
    ASSERT_TRUE(movie.SetSelection(ScaledTime(scale, 0), half));
    // Takes the first 500 ms, the red, into the clipboard and leaves the blue alone in the movie.
    ASSERT_TRUE(movie.CutSelection(clipboard));
    // An empty selection at the end is the place to insert. Duration is read again here because
    // the cut has shortened the movie.
    ASSERT_TRUE(movie.SetSelection(movie.Duration(), movie.Duration()));
    ASSERT_TRUE(movie.PasteFrom(clipboard));
    ASSERT_TRUE(movie.IsModified());

    const std::filesystem::path folder = std::filesystem::path(KESTRO_MEDIA_FIXTURE_DIR) / "saved";
    std::filesystem::create_directories(folder);
    const std::string saved = (folder / (std::string(c.name) + ".mov")).string();
    // The folder "missing" is not created, so this save has to fail, and a failed save must leave
    // the movie marked as modified.
    EXPECT_FALSE(movie.SaveAs((folder / "missing" / "x.mov").string().c_str()));
    EXPECT_TRUE(movie.IsModified());
    ASSERT_TRUE(movie.SaveAs(saved.c_str()));
    EXPECT_FALSE(movie.IsModified());

    MovieElement reopened;
    ASSERT_TRUE(reopened.Open(saved.c_str()));
    EXPECT_EQ(reopened.TimeScale(), movie.TimeScale());
    EXPECT_EQ(reopened.Duration().Count(), length);
    reopened.SetTime(ScaledTime(Milliseconds(250), scale));
    reopened.Task(Milliseconds(0));
    EXPECT_TRUE(Shows(reopened, Color(0, 0, 255), c.tolerance));
    reopened.SetTime(ScaledTime(Milliseconds(750), scale));
    reopened.Task(Milliseconds(0));
    EXPECT_TRUE(Shows(reopened, Color(255, 0, 0), c.tolerance));

    // The sound comes out as the edit put it together, sample for sample.
    std::vector<int16_t> expected;
    std::vector<int16_t> heard;
    // The range is in the movie's units, while 22050 is the sample rate asked for, the same rate
    // the tone was made at.
    ASSERT_TRUE(movie.Movie()->Data().ReadSound(0, length, 22050, expected));
    ASSERT_TRUE(reopened.Movie()->Data().ReadSound(0, length, 22050, heard));
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected);

    // Flattening writes the same movie.
    ASSERT_TRUE(movie.PasteFrom(clipboard));
    const std::string flat = (folder / (std::string(c.name) + "-flat.mov")).string();
    // The clipboard has been pasted a second time by now, so the flattened file is measured
    // against the movie's present duration and not against length.
    ASSERT_TRUE(movie.Flatten(flat.c_str(), true));
    EXPECT_FALSE(movie.IsModified());
    MovieElement flattened;
    ASSERT_TRUE(flattened.Open(flat.c_str()));
    EXPECT_EQ(flattened.Duration().Count(), movie.Duration().Count());
}

// A movie drawn one pixel to one on an element, at an odd place in a surface
// its box hangs out of, behind a clip: inside the clip and the surface each
// pixel is the frame's as it is decoded alone, and every other pixel is as
// it was.
TEST_P(MovieFileTest, AClippedMovieShowsTheFrameInsideTheClipAndLeavesTheRestAlone)
{
    const FileCase& c = GetParam();
    // The prefix gives the pattern a file of its own; under the plain name MakeMovie would return
    // the two-colour file. A test pattern is used because a frame of one colour would hide a shift
    // of a few pixels.
    const std::string file = MakeMovie(std::string("pattern-") + c.file, "-f lavfi -i testsrc=s=64x48:r=10:d=1 " + c.codecs);
    // The box is 64 by 48, the size of the movie, so nothing is scaled. The surface is 69 by 50,
    // which cuts off the last two columns and the last three rows of the box.
    const Rect box(7, 5, 71, 53);
    const Color ground(1, 254, 3);
    struct ClipCase {
        const char* what;
        std::vector<Rect> rects;  // none: no clip
    };
    const std::vector<ClipCase> clips = {{"no clip", {}},
                                         {"a rectangle at odd places", {Rect(10, 9, 43, 30)}},
                                         {"a band across the box", {Rect(0, 9, 80, 41)}},
                                         {"a rectangle past the surface's edges", {Rect(60, 40, 90, 90)}},
                                         {"two rectangles", {Rect(10, 9, 20, 20), Rect(30, 25, 50, 45)}}};
    for (const ClipCase& clipCase : clips) {
        SCOPED_TRACE(clipCase.what);
        // Declared before the movie, which is given its address, so that the element outlives the
        // movie in each round.
        FillElement screen(media_test::MakeWorld(Rect(0, 0, 69, 50), ground));
        MovieElement movie;
        ASSERT_TRUE(movie.OpenOnElement(file.c_str(), &screen));
        ASSERT_TRUE(movie.SetBounds(box));
        const Region clip(clipCase.rects);
        // Without rectangles no clip is set at all, rather than an empty region, and the check
        // below then goes by the box alone.
        if (!clipCase.rects.empty()) movie.SetDisplayClip(clip);
        movie.SetTime(ScaledTime(Milliseconds(700), static_cast<uint32_t>(movie.TimeScale())));
        movie.Task(Milliseconds(0));
        std::vector<uint32_t> alone;
        // The frame is decoded again at the movie's current time, apart from any drawing, as one
        // word a pixel in rows of 64. Both sides come from the same decoder, so colours are
        // compared exactly even for the lossy codecs.
        ASSERT_TRUE(movie.Movie()->Data().FrameAt(movie.CurrentTime().Count(), alone));
        ASSERT_EQ(alone.size(), size_t{64} * 48);
        SurfaceRef& world = *screen.SurfaceOf();
        size_t wrong = 0;
        for (int32_t y = 0; y < 50; ++y) {
            for (int32_t x = 0; x < 69; ++x) {
                const Point p(x, y);
                const bool shown = box.Contains(p) && (clipCase.rects.empty() || clip.ContainsPoint(p) != 0);
                // Moves the point into the frame: (10, 9) on the surface is column 3 of row 4,
                // word 4 * 64 + 3 = 259. Red is in bits 16 to 23, green in 8 to 15 and blue in 0
                // to 7.
                const uint32_t word = shown ? alone[size_t(y - box.top) * 64 + size_t(x - box.left)] : 0;
                const Color expected = shown ? Color(static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                                                     static_cast<uint8_t>(word))
                                             : ground;
                // Wrong pixels are counted, so a bad clip gives one failure with a total instead
                // of thousands of messages.
                if (media_test::PixelAt(world, p) != expected) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// The run-length codec keeps pixels exactly and gets a tolerance of 0; the other two are lossy.
// The case name also names the saved files, so it must be unique and usable as a file name.
INSTANTIATE_TEST_SUITE_P(
    Codecs, MovieFileTest,
    testing::Values(FileCase{"QuickTimeRleWithIma4", "element-qtrle.mov", "-c:v qtrle -c:a adpcm_ima_qt", 0},
                    FileCase{"CinepakWithIma4", "element-cinepak.mov", "-c:v cinepak -c:a adpcm_ima_qt", 24},
                    FileCase{"Svq1WithBigEndianPcm", "element-svq1.mov", "-c:v svq1 -c:a pcm_s16be", 32}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST(MovieFileRefusalTest, AFileThatIsNoMovieLeavesTheElementClosed)
{
    FakeCoreEnvironment environment;
    const MovieOpener previous = UseMovieOpener(&OpenHostMovie);
    const std::filesystem::path path = std::filesystem::path(KESTRO_MEDIA_FIXTURE_DIR) / "not-a-movie.mov";
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is no movie", file);
    std::fclose(file);
    MovieElement movie;
    // The file exists and can be read, so the refusal has to come from its contents.
    EXPECT_FALSE(movie.Open(path.string().c_str()));
    EXPECT_FALSE(movie.IsOpen());
    UseMovieOpener(previous);
}

}  // namespace
