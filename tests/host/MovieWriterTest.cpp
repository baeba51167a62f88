/*
 * Writes short movies with MovieWriter into folders under the fixture directory, then checks them
 * by reading them back through OpenMovieSource or by looking at the names and bytes left on disk.
 * The order is Create, then pictures, sound and captions, then Finish, and the path is opened as a
 * movie after that. WriteMovie and Written give the round-trip, replacement and cut-short tests
 * the same content, and Written keeps the values for comparison. Times count in units of the scale
 * given to Create. Folder listings show whether a temporary was left beside the movie.
 */
#include "host/MovieWriter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <iterator>
#include <tuple>

#include "host/MovieSource.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;
namespace fs = std::filesystem;

// A folder of its own for each test, emptied first.
fs::path Folder(const std::string& name) {
    const fs::path folder = fs::path(KESTRO_HOST_FIXTURE_DIR) / "written" / name;
    // A folder that is not there yet is no error for remove_all, so the first run works like later
    // ones. Asking twice for one name empties it again, so a test keeps the returned path.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Lists files and folders alike, without going into subfolders. A directory iterator gives no
// fixed order, so the names are sorted to compare with a literal list.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads in binary so the bytes compare exactly. A file that cannot be opened reads as an empty
// string, which still differs from the "old" the tests expect.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// At 600 units a second, one unit is 36.75 sound frames, so sound times do not always fall on a
// whole frame.
constexpr int32_t kWidth = 64, kHeight = 48, kRate = 22050;

PixelBuffer Solid(uint32_t layout, Quad colour) {
    PixelBuffer frame;
    // EXPECT is used because ASSERT returns without a value, which a function returning a buffer
    // cannot do.
    EXPECT_TRUE(frame.Allocate(kWidth, kHeight, layout));
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) frame.SetColor(x, y, colour);
    }
    return frame;
}

// Every pixel different from its neighbours, so runs of the encoder are short.
PixelBuffer Pattern() {
    PixelBuffer frame;
    EXPECT_TRUE(frame.Allocate(kWidth, kHeight, 17));
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // No channel wraps at this size: the largest values are 63 * 4 = 252, 47 * 5 = 235 and
            // 63. The first channel alone tells columns apart, the second rows.
            frame.SetColor(x, y, MakeQuad(uint8_t(x * 4), uint8_t(y * 5), uint8_t(x ^ y)));
        }
    }
    return frame;
}

// Frame k: both channels run through every value in steps of 37.
std::vector<int16_t> Sound(size_t frames) {
    std::vector<int16_t> sound;
    for (size_t k = 0; k < frames; ++k) {
        // The cast through uint16_t wraps before the sign is applied: frame 886 gives 32782,
        // stored as -32754.
        sound.push_back(int16_t(uint16_t(k * 37)));
        // The second channel is the complement of the first, so frame 1 holds 37 and -38. The two
        // differ in every frame, and swapped channels would show.
        sound.push_back(int16_t(uint16_t(~(k * 37))));
    }
    return sound;
}

// The movie every round-trip test writes: at 600 a second, three pictures of
// 100, 250 and 50 (one a pattern, one given in 24-bit layout), 400/600 s of
// sound added in uneven pieces, two captions on one text track and one on
// another.
struct Written {
    Quad first = MakeQuad(255, 0, 0);
    PixelBuffer pattern = Pattern();
    Quad last = MakeQuad(10, 200, 30);
    // 14700 frames at 22050 a second last 400/600 s, the same as the three pictures, so picture
    // and sound tracks end together. Two channels make it 29400 values.
    std::vector<int16_t> sound = Sound(14700);
};

// After the first refused Add the && chain skips the remaining ones, but Finish is still called.
// The result is true only when all the Adds and Finish succeeded.
bool WriteMovie(const fs::path& path, const Written& w, std::string* error) {
    auto writer = MovieWriter::Create(path, {600, kWidth, kHeight, kRate, 2}, error);
    if (writer == nullptr) return false;
    // The pictures join end to end: 0 to 100, 100 to 350, 350 to 400.
    bool ok = writer->AddFrame(0, 100, Solid(17, w.first)) && writer->AddFrame(100, 250, w.pattern) &&
              writer->AddFrame(350, 50, Solid(14, w.last));
    std::span<const int16_t> sound(w.sound);
    // Sizes count values, two to a frame, so they must be even: 1000, 5, 4096 and 0 frames. The
    // empty piece must be accepted too, and the remaining 9599 frames follow after the loop.
    for (size_t piece : {2000u, 10u, 8192u, 0u}) {
        ok = ok && writer->AddSound(sound.first(piece));
        sound = sound.subspan(piece);
    }
    ok = ok && writer->AddSound(sound);
    // Captions go to the two tracks in turn, since order matters only within a track. Track 0 has
    // gaps before 50 and from 150 to 200, and ends at 300; the other caption has letters outside
    // ASCII.
    ok = ok && writer->AddText(0, 50, 100, "Hello") && writer->AddText(1, 0, 400, "Grüße") &&
         writer->AddText(0, 200, 100, "World");
    // Finish also tells why an Add failed.
    return writer->Finish(error) && ok;
}

// Writes and opens the movie afresh for each test. A failed ASSERT in SetUp keeps the test body
// from running, so the bodies may use source_ without checking it for null.
class MovieWriterRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder, so one round-trip test does not empty the
        // folder of another.
        path_ = Folder(std::string("round-trip-") + testing::UnitTest::GetInstance()->current_test_info()->name()) /
                "movie.mov";
        std::string error;
        ASSERT_TRUE(WriteMovie(path_, written_, &error)) << error;
        source_ = OpenMovieSource(path_, &error);
        ASSERT_NE(source_, nullptr) << error;
    }

    fs::path path_;
    Written written_;
    std::unique_ptr<MovieSource> source_;
};

TEST_F(MovieWriterRoundTrip, OpensWithTheScaleDurationAndTracksWritten) {
    EXPECT_EQ(source_->TimeScale(), 600);
    EXPECT_EQ(source_->Duration(), 400);
    EXPECT_EQ(source_->Width(), kWidth);
    EXPECT_EQ(source_->Height(), kHeight);
    using K = MovieTrackKind;
    using Track = std::tuple<K, std::string, int32_t, int32_t, int32_t, int32_t, int64_t, bool>;
    std::vector<Track> tracks;
    for (const MovieTrack& t : source_->Tracks()) {
        // Tuples let the whole track list be compared at once, order included. Fields that do not
        // apply to a kind of track are expected to be 0, and the first text track lasts 300, where
        // its last caption ends.
        tracks.emplace_back(t.kind, t.codec, t.width, t.height, t.sampleRate, t.channels, t.duration, t.enabled);
    }
    EXPECT_EQ(tracks, (std::vector<Track>{{K::Video, "qtrle", kWidth, kHeight, 0, 0, 400, true},
                                          {K::Sound, "pcm_s16be", 0, 0, kRate, 2, 400, true},
                                          {K::Text, "mov_text", 0, 0, 0, 0, 300, true},
                                          {K::Text, "mov_text", 0, 0, 0, 0, 400, true}}));
    // A name beside the movie was used while writing; none is left.
    EXPECT_EQ(Names(path_.parent_path()), std::vector<std::string>{"movie.mov"});
}

// Each picture is shown exactly as given, from its time to the next one's,
// asked in an order that makes the reader seek back.
TEST_F(MovieWriterRoundTrip, ShowsEachPicturePixelForPixelAtItsTimes) {
    // The last picture was written in layout 14 but is compared with one in layout 17: the colours
    // must survive, not the layout.
    const PixelBuffer first = Solid(17, written_.first), last = Solid(17, written_.last);
    // The times sit on both sides of each change, 99 and 100, 349 and 350. Time 5000 lies far past
    // the end at 400 and must still give the last picture.
    const std::vector<std::pair<int64_t, const PixelBuffer*>> checks = {
        {0, &first},   {99, &first},  {100, &written_.pattern}, {349, &written_.pattern}, {350, &last},
        {399, &last},  {5000, &last}, {120, &written_.pattern}, {10, &first}};
    for (const auto& [time, expected] : checks) {
        SCOPED_TRACE(time);
        PixelBuffer frame;
        ASSERT_TRUE(source_->FrameAt(time, frame));
        ASSERT_EQ(frame.Width(), kWidth);
        ASSERT_EQ(frame.Height(), kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                // The mask leaves the top byte out of the comparison. ASSERT ends the test at the
                // first wrong pixel instead of reporting up to 3072 of them.
                ASSERT_EQ(frame.GetColor(x, y) & 0xffffff, expected->GetColor(x, y) & 0xffffff) << x << "," << y;
            }
        }
    }
    // The answer lies strictly after the time asked: a picture and a caption start at 0 itself,
    // yet 50 is expected.
    EXPECT_EQ(source_->NextInterestingTime(0), 50);    // a caption starts
    EXPECT_EQ(source_->NextInterestingTime(300), 350);  // the last picture
}

TEST_F(MovieWriterRoundTrip, GivesTheSoundBackSampleForSample) {
    std::vector<int16_t> sound;
    ASSERT_TRUE(source_->ReadSound(0, 400, kRate, sound));
    EXPECT_EQ(sound, written_.sound);
    // From a start inside the second piece: 150/600 s is frame 5512.5, so 5513.
    std::vector<int16_t> middle;
    ASSERT_TRUE(source_->ReadSound(150, 60, kRate, middle));
    // 60/600 s at 22050 a second is 2205 frames, of two values each.
    ASSERT_EQ(middle.size(), 2u * 2205);
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), written_.sound.begin() + 2 * 5513));
}

TEST_F(MovieWriterRoundTrip, GivesTheCaptionsBackAtTheirTimes) {
    using T = std::tuple<int64_t, int64_t, std::string>;
    // Skips samples with empty text, which stand for the gaps between captions. Tracks are
    // numbered over the whole movie: pictures 0, sound 1, so the captions are 2 and 3.
    auto shown = [&](size_t track) {
        std::vector<T> captions;
        for (const MovieTextSample& s : source_->TextSamples(track)) {
            if (!s.text.empty()) captions.emplace_back(s.start, s.duration, s.text);
        }
        return captions;
    };
    EXPECT_EQ(shown(2), (std::vector<T>{T{50, 100, "Hello"}, T{200, 100, "World"}}));
    EXPECT_EQ(shown(3), (std::vector<T>{T{0, 400, "Grüße"}}));
}

// A late first frame starts where it was put; a gap between two frames is
// filled by the one before; a caption after a gap keeps its times.
TEST(MovieWriterTimesTest, FramesLastUntilTheNextStarts) {
    const fs::path path = Folder("gaps") / "movie.mov";
    // A sound rate of 0 asks for no sound track, which makes the captions track 1 below.
    auto writer = MovieWriter::Create(path, {600, kWidth, kHeight, 0, 1});
    ASSERT_NE(writer, nullptr);
    const Quad red = MakeQuad(255, 0, 0), green = MakeQuad(0, 255, 0);
    // This picture is given until 200 and the next starts at 300, so the check at 299 falls in the
    // gap and expects red.
    ASSERT_TRUE(writer->AddFrame(100, 100, Solid(17, red)));
    ASSERT_TRUE(writer->AddFrame(300, 100, Solid(17, green)));
    ASSERT_TRUE(writer->AddText(0, 150, 100, "late"));
    std::string error;
    ASSERT_TRUE(writer->Finish(&error)) << error;
    auto source = OpenMovieSource(path, &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Duration(), 400);
    EXPECT_EQ(source->NextInterestingTime(0), 100);
    for (auto [time, colour] : std::vector<std::pair<int64_t, Quad>>{
             {100, red}, {199, red}, {299, red}, {300, green}, {399, green}}) {
        PixelBuffer frame;
        ASSERT_TRUE(source->FrameAt(time, frame));
        EXPECT_EQ(frame.GetColor(1, 1) & 0xffffff, colour) << time;
    }
    using T = std::tuple<int64_t, int64_t, std::string>;
    std::vector<T> samples;
    // Empty samples are kept here, to show that the time before the caption comes back as one of
    // 150 units.
    for (const MovieTextSample& s : source->TextSamples(1)) samples.emplace_back(s.start, s.duration, s.text);
    EXPECT_EQ(samples, (std::vector<T>{T{0, 150, ""}, T{150, 100, "late"}}));
}

TEST(MovieWriterFileTest, ReplacesAnExistingFileKeepingItsPermissions) {
    const fs::path path = Folder("replace") / "movie.mov";
    // The unnamed stream closes at the end of the statement, so the file is complete before its
    // permissions change.
    std::ofstream(path) << "old";
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(WriteMovie(path, Written{}, &error)) << error;
    auto source = OpenMovieSource(path, &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Duration(), 400);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"movie.mov"});

    // Through a link, the file it names is replaced and the link stays.
    const fs::path link = Folder("replace-link") / "link.mov";
    fs::create_symlink(path, link);
    // The movie from the first write is overwritten with text, so the path can open as a movie
    // again only if the write through the link reached it.
    std::ofstream(path, std::ios::trunc) << "old";
    ASSERT_TRUE(WriteMovie(link, Written{}, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(OpenMovieSource(path), nullptr);
    EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"movie.mov"});
}

// Unfinished, or finished after an Add failed: the path holds what it held
// before, and no temporary is left.
TEST(MovieWriterFileTest, AnUnfinishedMovieLeavesThePathAsItWas) {
    const fs::path folder = Folder("unfinished");
    const fs::path old = folder / "old.mov", fresh = folder / "new.mov";
    std::ofstream(old) << "old";
    // The writer goes out of scope unfinished at the end of each pass, which must remove its
    // temporary. The count of 2 in the second pass depends on that: the old movie and the new
    // temporary, with none left from the first.
    for (const fs::path& path : {old, fresh}) {
        auto writer = MovieWriter::Create(path, {600, kWidth, kHeight, kRate, 1});
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->AddFrame(0, 60, Pattern()));
        ASSERT_TRUE(writer->AddSound(Sound(5000)));
        EXPECT_EQ(Names(folder).size(), 2u);  // the old movie and the temporary
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"old.mov"});
    EXPECT_EQ(ReadText(old), "old");
}

// Writes cut short by a file size limit at every 4 KiB: each attempt fails
// cleanly, leaving the old file and no temporary, until one succeeds with
// the whole movie.
TEST(MovieWriterFileTest, AWriteThatFailsLeavesTheOldFile) {
    const fs::path path = Folder("cut-short") / "movie.mov";
    const Written w;
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    bool done = false;
    // The sound alone takes 58800 bytes as 16-bit samples, so the limits from 0 to 57344 are too
    // small for the movie. The upper bound of 1 MiB keeps the loop from running on if no write
    // succeeds.
    for (rlim_t limit = 0; !done && limit < (rlim_t(1) << 20); limit += 4096) {
        SCOPED_TRACE(limit);
        // The old content is put back before the limit drops, since even these three bytes could
        // not be written under a limit of 0.
        std::ofstream(path, std::ios::trunc) << "old";
        struct rlimit cut = saved;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again.
        cut.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
        std::string error;
        done = WriteMovie(path, w, &error);
        // The limit is lifted before the checks, so it cuts short only the movie's own writing.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"movie.mov"});
        if (!done) {
            EXPECT_EQ(ReadText(path), "old");
            EXPECT_FALSE(error.empty());
        }
    }
    std::signal(SIGXFSZ, oldSignal);
    // Tells a loop that ended in success from one that ran out of limits.
    ASSERT_TRUE(done);
    auto source = OpenMovieSource(path);
    ASSERT_NE(source, nullptr);
    std::vector<int16_t> sound;
    ASSERT_TRUE(source->ReadSound(0, 400, kRate, sound));
    // Reading all the sound back shows that the first write reported as a success was whole.
    EXPECT_EQ(sound, w.sound);
}

TEST(MovieWriterFileTest, FinishesOnceAndTakesNothingAfter) {
    const fs::path path = Folder("twice") / "movie.mov";
    auto writer = MovieWriter::Create(path, {600, kWidth, kHeight, kRate, 1});
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->AddFrame(0, 600, Pattern()));
    std::string error;
    ASSERT_TRUE(writer->Finish(&error)) << error;
    const std::string bytes = ReadText(path);
    EXPECT_FALSE(writer->Finish(&error));
    EXPECT_FALSE(error.empty());
    // The arguments would fit an open movie: this picture starts where the last ended, the sound
    // is whole frames and text track 0 exists. Only the earlier Finish gives a reason to refuse
    // them.
    EXPECT_FALSE(writer->AddFrame(600, 600, Pattern()));
    EXPECT_FALSE(writer->AddSound(Sound(10)));
    EXPECT_FALSE(writer->AddText(0, 0, 10, "late"));
    // The writer is destroyed before the file is read again, so its clean-up is covered by the
    // comparison too.
    writer.reset();
    EXPECT_EQ(ReadText(path), bytes);
    EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"movie.mov"});
}

// A spec or a place that cannot be written gives one line of error.
struct RefusedCase {
    // Becomes the end of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    MovieWriterSpec spec;
    const char* file;  // under the test's folder
};

class MovieWriterRefusal : public testing::TestWithParam<RefusedCase> {};

TEST_P(MovieWriterRefusal, GivesAnErrorAndWritesNothing) {
    const RefusedCase& c = GetParam();
    const fs::path folder = Folder("refused");
    // A plain file and an empty folder stand ready for the cases that use them as a wrong place;
    // the other cases must leave them alone as well.
    std::ofstream(folder / "plain") << "a file, not a folder";
    fs::create_directory(folder / "sub");
    std::string error;
    EXPECT_EQ(MovieWriter::Create(folder / c.file, c.spec, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"plain", "sub"}));
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

// The spec for the cases where only the path is at fault.
const MovieWriterSpec kGood{600, kWidth, kHeight, kRate, 1};

// The specs give scale, width, height, sound rate and number of text tracks. Width and height must
// both be set or both be 0, which means no pictures; a spec with neither pictures, sound nor text
// is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovieWriterRefusal,
    testing::Values(RefusedCase{"ScaleZero", {0, kWidth, kHeight, 0, 0}, "m.mov"},
                    RefusedCase{"ScaleNegative", {-600, kWidth, kHeight, 0, 0}, "m.mov"},
                    RefusedCase{"WidthNegative", {600, -64, kHeight, 0, 0}, "m.mov"},
                    RefusedCase{"HeightOnly", {600, 0, kHeight, 0, 0}, "m.mov"},
                    RefusedCase{"WidthOnly", {600, kWidth, 0, 0, 0}, "m.mov"},
                    RefusedCase{"TooWide", {600, 8193, 16, 0, 0}, "m.mov"},
                    RefusedCase{"RateNegative", {600, 0, 0, -1, 0}, "m.mov"},
                    RefusedCase{"RateTooHigh", {600, 0, 0, 192001, 0}, "m.mov"},
                    RefusedCase{"TooManyTexts", {600, 0, 0, 0, 65}, "m.mov"},
                    RefusedCase{"NoTracks", {600, 0, 0, 0, 0}, "m.mov"},
                    RefusedCase{"FolderMissing", kGood, "missing/m.mov"},
                    RefusedCase{"FolderIsAFile", kGood, "plain/m.mov"},
                    RefusedCase{"PathIsAFolder", kGood, "sub"}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds that break the rules are refused and write nothing: the movie still
// finishes and holds only what was taken.
TEST(MovieWriterAddTest, RefusesWhatBreaksTheRulesAndKeepsTheRest) {
    const fs::path path = Folder("adds") / "movie.mov";
    auto writer = MovieWriter::Create(path, {600, kWidth, kHeight, kRate, 1});
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->AddFrame(0, 100, Solid(17, MakeQuad(0, 0, 255))));
    PixelBuffer small;
    // 62 pixels wide where the movie has 64: a picture must match the size given to Create.
    ASSERT_TRUE(small.Allocate(kWidth - 2, kHeight, 17));
    EXPECT_FALSE(writer->AddFrame(100, 100, small));
    EXPECT_FALSE(writer->AddFrame(100, 100, PixelBuffer()));
    EXPECT_FALSE(writer->AddFrame(0, 100, Pattern()));    // not after the last
    EXPECT_FALSE(writer->AddFrame(100, 0, Pattern()));    // no duration
    EXPECT_FALSE(writer->AddSound(std::vector<int16_t>{1, 2, 3}));  // half a frame
    EXPECT_FALSE(writer->AddText(1, 0, 10, "no such track"));
    ASSERT_TRUE(writer->AddText(0, 20, 10, "one"));
    EXPECT_FALSE(writer->AddText(0, 20, 10, "same start"));
    EXPECT_FALSE(writer->AddText(0, 30, -5, "backwards"));
    // The start and duration would do; the length is at fault. A mov_text sample keeps its text
    // length in 16 bits, so 65535 bytes is the most it can state.
    EXPECT_FALSE(writer->AddText(0, 40, 10, std::string(65536, 'x')));
    // Succeeds at time 100 although refused pictures named the same start: a refused Add must not
    // move the writer's position.
    ASSERT_TRUE(writer->AddFrame(100, 100, Solid(17, MakeQuad(0, 255, 0))));
    std::string error;
    ASSERT_TRUE(writer->Finish(&error)) << error;

    auto source = OpenMovieSource(path, &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Duration(), 200);
    PixelBuffer frame;
    ASSERT_TRUE(source->FrameAt(150, frame));
    EXPECT_EQ(frame.GetColor(5, 5) & 0xffffff, MakeQuad(0, 255, 0));
    // The sound track was given nothing, so the file has none.
    ASSERT_EQ(source->Tracks().size(), 2u);
    // With no sound track in the file, the captions move up to index 1, right after the pictures.
    EXPECT_EQ(source->Tracks()[1].kind, MovieTrackKind::Text);
    std::vector<int16_t> sound;
    EXPECT_FALSE(source->ReadSound(0, 200, kRate, sound));
}

// Movies without some kinds of track refuse what they have no track for.
TEST(MovieWriterAddTest, AMovieTakesOnlyTheKindsItHas) {
    const fs::path folder = Folder("kinds");
    auto soundOnly = MovieWriter::Create(folder / "sound.mov", {600, 0, 0, kRate, 0});
    ASSERT_NE(soundOnly, nullptr);
    EXPECT_FALSE(soundOnly->AddFrame(0, 10, Pattern()));
    EXPECT_FALSE(soundOnly->AddText(0, 0, 10, "none"));
    // 11025 frames are half a second, which is the duration of 300 expected below.
    ASSERT_TRUE(soundOnly->AddSound(Sound(kRate / 2)));
    std::string error;
    ASSERT_TRUE(soundOnly->Finish(&error)) << error;
    auto source = OpenMovieSource(folder / "sound.mov", &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Duration(), 300);
    EXPECT_EQ(source->Width(), 0);

    // A scale other than 600, so the reader must take it from the file: 1500 units here are one
    // and a half seconds.
    auto pictures = MovieWriter::Create(folder / "pictures.mov", {1000, kWidth, kHeight, 0, 0});
    ASSERT_NE(pictures, nullptr);
    EXPECT_FALSE(pictures->AddSound(Sound(10)));
    ASSERT_TRUE(pictures->AddFrame(0, 1500, Pattern()));
    ASSERT_TRUE(pictures->Finish(&error)) << error;
    source = OpenMovieSource(folder / "pictures.mov", &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->TimeScale(), 1000);
    EXPECT_EQ(source->Duration(), 1500);
    std::vector<int16_t> sound;
    EXPECT_FALSE(source->ReadSound(0, 100, kRate, sound));
}

}  // namespace
