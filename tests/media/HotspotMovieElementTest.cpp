#include "media/HotspotMovieElement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CoreEnvironment.h"
#include "host/MovieSource.h"
#include "media/FillElement.h"
#include "tests/core/TempDrives.h"
#include "tests/media/FakeMovie.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

// What the owner's call-backs saw: "+id" when a hotspot began, "-id" when it
// ended, with the movie time (ms) at which the call-back ran.
struct Seen {
    std::string what;
    uint32_t movieMs;
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& seen, std::ostream* out) { *out << seen.what << "@" << seen.movieMs; }

using Log = std::vector<Seen>;

void Note(HotspotEntry* entry, uintptr_t context, char sign) {
    auto* log = reinterpret_cast<Log*>(context);
    const uint32_t ms = uint32_t(uint64_t(entry->element->CurrentTime().Count()) * 1000 / 600);
    log->push_back({sign + std::to_string(entry->Record()->Id()), ms});
}
void Began(HotspotEntry* entry) { Note(entry, entry->element->BeginContext(), '+'); }
void Ended(HotspotEntry* entry) { Note(entry, entry->element->EndContext(), '-'); }

HotspotRecord Hotspot(int32_t id, uint32_t start, uint32_t end) {
    return HotspotRecord(id, Rect(10 * id, 0, 10 * id + 8, 8), Milliseconds(start), Milliseconds(end));
}

class HotspotMovieTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        c = drives.Mount('C');
        ASSERT_FALSE(c.empty());
        media_test::FakeMovieSpec spec;
        spec.duration = 1200;  // 2 s at 600 a second
        movies.Add("C:\\CLIP.MOV", spec);
        movies.Add("C:\\OTHER.MOV", spec);
        movies.Add("C:\\PLAIN.MOV", spec);
    }

    // The hotspot file beside the movie, written by our writer.
    void WriteHotspots(const char* path, const std::vector<HotspotRecord>& records) {
        HotspotFile file;
        ASSERT_TRUE(file.OpenPath(Path(String(path)), FileAccess::kCreate));
        for (const HotspotRecord& record : records) file.HotspotsIfOpen()->AddTail(record);
        ASSERT_TRUE(file.Write());
    }

    void Watch(HotspotMovieElement& movie) {
        movie.SetBeginContext(reinterpret_cast<uintptr_t>(&log));
        movie.SetEndContext(reinterpret_cast<uintptr_t>(&log));
        movie.SetOnBegin(&Began);
        movie.SetOnEnd(&Ended);
    }

    // Moves the test clock to ms and gives the movie its turn.
    void At(HotspotMovieElement& movie, uint64_t ms) {
        drives.Manual().SetMicroseconds(ms * 1000);
        movie.Task(Milliseconds(0));
    }

    TempDrives drives;
    std::filesystem::path c;
    media_test::FakeMovies movies;
    Log log;
};

// The played range and hotspots of one case, and what the call-backs report
// after the clock has moved through each stop.
struct RangeCase {
    const char* name;
    uint32_t selectionStart;  // in the movie's scale; both 0: no selection
    uint32_t selectionEnd;
    std::vector<uint64_t> stops;
    std::vector<Log> expected;
};

class HotspotRangeTest : public HotspotMovieTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(HotspotRangeTest, BeginsAndEndsFireAsPlayPassesTheirClampedTimes) {
    const RangeCase& range = GetParam();
    WriteHotspots("C:\\CLIP.HOT", {Hotspot(1, 200, 600),      // inside the movie
                                   Hotspot(2, 0, 5000),       // ends after the movie
                                   Hotspot(3, 3000, 4000)});  // wholly after the movie
    HotspotMovieElement movie;
    Watch(movie);
    ASSERT_TRUE(movie.Open("C:\\CLIP.MOV"));
    ASSERT_EQ(movie.Hotspots()->Count(), 3u);
    if (range.selectionEnd != 0) {
        ASSERT_TRUE(movie.SetSelection(ScaledTime(600, range.selectionStart), ScaledTime(600, range.selectionEnd)));
        movie.RescheduleHotspots();
    }
    movie.Play(1);
    for (size_t i = 0; i < range.stops.size(); ++i) {
        At(movie, range.stops[i]);
        EXPECT_EQ(log, range.expected[i]) << "at " << range.stops[i] << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, HotspotRangeTest,
    testing::Values(
        // Hotspot 3's begin lies after the end: play never reaches it.
        RangeCase{"WholeMovie", 0, 0, {100, 300, 700, 2500},
                  {{{"+2", 0}},
                   {{"+2", 0}, {"+1", 300}},
                   {{"+2", 0}, {"+1", 300}, {"-1", 700}},
                   {{"+2", 0}, {"+1", 300}, {"-1", 700}, {"-2", 2000}, {"-3", 2000}}}},
        // 400..1000 ms: hotspots starting before it begin as play starts there.
        RangeCase{"Selection", 240, 600, {100, 700},
                  {{{"+1", 400}, {"+2", 400}},
                   {{"+1", 400}, {"+2", 400}, {"-1", 1000}, {"-2", 1000}, {"-3", 1000}}}}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(HotspotMovieTest, ASecondOpenStartsFromTheNewMoviesHotspotsAlone) {
    WriteHotspots("C:\\CLIP.HOT", {Hotspot(1, 100, 300), Hotspot(2, 400, 500)});
    WriteHotspots("C:\\OTHER.HOT", {Hotspot(7, 100, 200)});
    // The element the second movie plays on outlives it.
    FillElement screen(media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0)));
    HotspotMovieElement movie;
    Watch(movie);
    ASSERT_TRUE(movie.Open("C:\\CLIP.MOV"));
    EXPECT_EQ(movie.Hotspots()->Count(), 2u);

    ASSERT_TRUE(movie.OpenOnElement("C:\\OTHER.MOV", &screen));
    ASSERT_EQ(movie.Hotspots()->Count(), 1u);
    ASSERT_EQ(movie.Entries().size(), 1u);
    EXPECT_EQ(movie.Entries()[0].Record()->Id(), 7);
    movie.Play(1);
    At(movie, 150);
    At(movie, 250);
    At(movie, 600);
    EXPECT_EQ(log, (Log{{"+7", 150}, {"-7", 250}}));

    // A movie with no hotspot file beside it plays as a plain movie.
    log.clear();
    ASSERT_TRUE(movie.Open("C:\\PLAIN.MOV"));
    EXPECT_EQ(movie.Hotspots()->Count(), 0u);
    EXPECT_TRUE(movie.Entries().empty());
    movie.Play(1);
    At(movie, 5000);
    EXPECT_TRUE(log.empty());
    // A foreign file beside it likewise.
    TempDrives::Write(c / "PLAIN.HOT", "RIFF");
    EXPECT_FALSE(movie.LoadHotspots("C:\\PLAIN.MOV"));
    EXPECT_EQ(movie.Hotspots()->Count(), 0u);
}

TEST_F(HotspotMovieTest, WithoutCallBacksTheTimesPassUnnoticedAndClearingForgetsTheContexts) {
    WriteHotspots("C:\\CLIP.HOT", {Hotspot(1, 100, 300)});
    HotspotMovieElement movie;
    EXPECT_EQ(movie.BeginContext(), 0u);
    Watch(movie);
    movie.ClearOnBegin();
    ASSERT_TRUE(movie.Open("C:\\CLIP.MOV"));
    movie.Play(1);
    At(movie, 1000);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, "-1");
    movie.ClearCallbacks();
    EXPECT_EQ(movie.BeginContext(), 0u);
    EXPECT_EQ(movie.EndContext(), 0u);
}

// Movies decoded by the host's movie service from the files the Windows path
// names inside the test's drives.
std::unique_ptr<MovieData> OpenDecoded(const std::string& path) {
    const std::filesystem::path file = GetCoreEnvironment().Files().Resolve(path, true);
    if (file.empty()) return nullptr;
    auto source = kestro::host::OpenMovieSource(file);
    return source != nullptr ? MovieDataFromSource(std::move(source)) : nullptr;
}

TEST_F(HotspotMovieTest, AMovieTheFfmpegCommandMadeFiresItsHotspotsAsItPlays) {
    // Two seconds of 64 x 48 pictures, in the movie scale of the game's movies.
    const std::string command = "ffmpeg -v error -y -nostdin -f lavfi -i color=c=red:s=64x48:r=10:d=2 "
                                "-c:v qtrle -movie_timescale 600 \"" + (c / "DECODED.MOV").string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    WriteHotspots("C:\\DECODED.HOT", {Hotspot(1, 200, 600), Hotspot(2, 0, 5000)});
    const MovieOpener previous = UseMovieOpener(&OpenDecoded);
    {
        HotspotMovieElement movie;
        Watch(movie);
        ASSERT_TRUE(movie.Open("C:\\DECODED.MOV"));
        EXPECT_EQ(movie.Duration().Count(), 1200u);
        movie.Play(1);
        At(movie, 300);
        EXPECT_EQ(log, (Log{{"+2", 0}, {"+1", 300}}));
        At(movie, 2500);
        EXPECT_EQ(log, (Log{{"+2", 0}, {"+1", 300}, {"-1", 2000}, {"-2", 2000}}));
    }
    UseMovieOpener(previous);
}

}  // namespace
