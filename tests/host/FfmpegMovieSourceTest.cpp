#include "host/FfmpegMovieSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <fstream>
#include <iterator>

#include "host/MovieSource.h"
#include "host/headless/ClockAudioSink.h"
#include "host/headless/ManualClock.h"
#include "tests/host/MovieFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace kestro::host;
using movie_test::kPictures;
using movie_test::kTwoColours;
using movie_test::MakeMovie;

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path CaptionFile() {
    const auto path = std::filesystem::path(KESTRO_HOST_FIXTURE_DIR) / "captions.srt";
    std::ofstream(path) << "1\n00:00:00,200 --> 00:00:00,600\nHello\n\n"
                           "2\n00:00:00,700 --> 00:00:00,900\nBye\n";
    return path;
}

struct TrackCase {
    MovieTrackKind kind;
    const char* codec;
    int32_t width;
    int32_t height;
    int32_t sampleRate;
};

struct MovieCase {
    const char* name;
    std::string arguments;  // inputs and options
    int32_t timeScale;
    int64_t duration;
    std::vector<TrackCase> tracks;
    int tolerance;  // per colour component, for the lossy codecs
    Quad secondColour = MakeQuad(0, 0, 255);
};

std::string Sine(int rate) { return " -f lavfi -i sine=f=440:r=" + std::to_string(rate) + ":d=1"; }

std::vector<MovieCase> Movies() {
    using K = MovieTrackKind;
    return {
        {"qtrle-ima4.mov", kTwoColours + Sine(22050) + kPictures + "-map 0:a -c:v qtrle -c:a adpcm_ima_qt -movie_timescale 600",
         600, 601, {{K::Video, "qtrle", 64, 48, 0}, {K::Sound, "adpcm_ima_qt", 0, 0, 22050}}, 0},
        {"cinepak-ima4.mov", kTwoColours + Sine(22050) + kPictures + "-map 0:a -c:v cinepak -c:a adpcm_ima_qt", 1000, 1002,
         {{K::Video, "cinepak", 64, 48, 0}, {K::Sound, "adpcm_ima_qt", 0, 0, 22050}}, 24},
        // The encoder keeps the first frame's palette only: one colour all through.
        {"smc.mov", std::string("-filter_complex color=c=red:s=64x48:r=10:d=1[v]") + kPictures + "-c:v smc -pix_fmt pal8",
         1000, 1000, {{K::Video, "smc", 64, 48, 0}}, 3, MakeQuad(255, 0, 0)},
        {"svq1-pcm.mov", kTwoColours + Sine(11025) + kPictures + "-map 0:a -c:v svq1 -c:a pcm_s16be -movie_timescale 600", 600,
         600, {{K::Video, "svq1", 64, 48, 0}, {K::Sound, "pcm_s16be", 0, 0, 11025}}, 32},
        {"qtrle-text.mov", kTwoColours + std::string(" -i \"") + CaptionFile().string() + "\"" + kPictures + "-map 0:s -c:v qtrle -c:s mov_text",
         1000, 1000, {{K::Video, "qtrle", 64, 48, 0}, {K::Text, "mov_text", 0, 0, 0}}, 0},
    };
}

class MovieSourceTest : public testing::TestWithParam<MovieCase> {
protected:
    std::unique_ptr<MovieSource> OpenCase(bool fromMemory = false) {
        const MovieCase& c = GetParam();
        const auto path = MakeMovie(c.name, c.arguments);
        std::string error;
        auto source = fromMemory ? OpenMovieSource(ReadAll(path), &error) : OpenMovieSource(path, &error);
        EXPECT_NE(source, nullptr) << error;
        return source;
    }
};

TEST_P(MovieSourceTest, ReportsTheMoviesTimeScaleDurationAndTracks) {
    const MovieCase& c = GetParam();
    auto source = OpenCase();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->TimeScale(), c.timeScale);
    EXPECT_EQ(source->Duration(), c.duration);
    EXPECT_EQ(source->Width(), 64);
    EXPECT_EQ(source->Height(), 48);
    ASSERT_EQ(source->Tracks().size(), c.tracks.size());
    for (size_t i = 0; i < c.tracks.size(); ++i) {
        const MovieTrack& track = source->Tracks()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(track.kind, c.tracks[i].kind);
        EXPECT_EQ(track.codec, c.tracks[i].codec);
        EXPECT_EQ(track.width, c.tracks[i].width);
        EXPECT_EQ(track.height, c.tracks[i].height);
        EXPECT_EQ(track.sampleRate, c.tracks[i].sampleRate);
        EXPECT_TRUE(track.enabled);
    }
}

// The frame shown changes exactly where the blue half second starts, and
// stays on the last frame past the end; asked in an order that makes the
// decoder both go on and seek back.
TEST_P(MovieSourceTest, ShowsTheFrameOfEachMovieTimeInAnyOrder) {
    const MovieCase& c = GetParam();
    auto source = OpenCase();
    ASSERT_NE(source, nullptr);
    const int64_t s = c.timeScale;
    const Quad red = MakeQuad(255, 0, 0), blue = c.secondColour;
    const std::vector<std::pair<int64_t, Quad>> checks = {
        {0, red}, {s * 3 / 10, red}, {s / 2 - 1, red}, {s / 2, blue}, {s * 99 / 100, blue},
        {s * 5, blue}, {s / 10, red}, {s * 7 / 10, blue}, {0, red}};
    // Each frame into a new buffer, and into one buffer taken again and
    // again, as a player asking frame after frame does.
    PixelBuffer reused;
    for (const auto& [time, colour] : checks) {
        SCOPED_TRACE(time);
        PixelBuffer fresh;
        for (PixelBuffer* frame : {&fresh, &reused}) {
            SCOPED_TRACE(frame == &fresh ? "new buffer" : "buffer taken again");
            ASSERT_TRUE(source->FrameAt(time, *frame));
            ASSERT_EQ(frame->Width(), 64);
            ASSERT_EQ(frame->Height(), 48);
            EXPECT_EQ(frame->Layout(), 17u);
            for (auto [x, y] : {std::pair{0, 0}, {32, 24}, {63, 47}}) {
                const Quad got = frame->GetColor(x, y);
                EXPECT_NEAR(QuadRed(got), QuadRed(colour), c.tolerance) << x << "," << y;
                EXPECT_NEAR(QuadGreen(got), QuadGreen(colour), c.tolerance) << x << "," << y;
                EXPECT_NEAR(QuadBlue(got), QuadBlue(colour), c.tolerance) << x << "," << y;
            }
        }
    }
}

TEST_P(MovieSourceTest, ReadsTheSameFromMemoryAsFromTheFile) {
    auto fromFile = OpenCase(false);
    auto fromMemory = OpenCase(true);
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->TimeScale(), fromFile->TimeScale());
    EXPECT_EQ(fromMemory->Duration(), fromFile->Duration());
    EXPECT_EQ(fromMemory->Tracks().size(), fromFile->Tracks().size());
    PixelBuffer a, b;
    ASSERT_TRUE(fromFile->FrameAt(GetParam().timeScale * 6 / 10, a));
    ASSERT_TRUE(fromMemory->FrameAt(GetParam().timeScale * 6 / 10, b));
    ASSERT_EQ(a.ByteCount(), b.ByteCount());
    EXPECT_EQ(0, std::memcmp(a.Bytes(), b.Bytes(), a.ByteCount()));
}

// Ten frames a second: each tenth of the scale starts a frame; after the
// last frame's start only the end is left.
TEST_P(MovieSourceTest, NextInterestingTimeIsTheNextFrameStart) {
    const MovieCase& c = GetParam();
    auto source = OpenCase();
    ASSERT_NE(source, nullptr);
    const int64_t tenth = c.timeScale / 10;
    bool captions = c.tracks.back().kind == MovieTrackKind::Text;
    for (auto [time, next] : std::vector<std::pair<int64_t, int64_t>>{
             {0, tenth}, {tenth - 1, tenth}, {tenth, 2 * tenth}, {5 * tenth - 1, 5 * tenth}}) {
        if (captions) break;  // caption times fall between frames there
        EXPECT_EQ(source->NextInterestingTime(time), next) << time;
    }
    EXPECT_EQ(source->NextInterestingTime(9 * tenth), c.duration);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieSourceTest, testing::ValuesIn(Movies()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

std::unique_ptr<MovieSource> OpenNamed(const char* name) {
    for (const MovieCase& c : Movies()) {
        if (std::string(c.name) != name) continue;
        return OpenMovieSource(MakeMovie(c.name, c.arguments));
    }
    return nullptr;
}

TEST(MovieCaptionsTest, TextTrackHoldsEachCaptionWithItsTimes) {
    auto source = OpenNamed("qtrle-text.mov");
    ASSERT_NE(source, nullptr);
    const auto& samples = source->TextSamples(1);
    std::vector<std::tuple<int64_t, int64_t, std::string>> shown;
    for (const MovieTextSample& s : samples) {
        if (!s.text.empty()) shown.emplace_back(s.start, s.duration, s.text);
    }
    using T = std::tuple<int64_t, int64_t, std::string>;
    EXPECT_EQ(shown, (std::vector<T>{T{200, 400, "Hello"}, T{700, 200, "Bye"}}));
    EXPECT_TRUE(source->TextSamples(0).empty());  // the picture track
    EXPECT_TRUE(source->TextSamples(7).empty());
    // Captions starting and ending are interesting times too.
    EXPECT_EQ(source->NextInterestingTime(150), 200);
    EXPECT_EQ(source->NextInterestingTime(550), 600);
}

TEST(MovieCaptionsTest, DisabledPicturesAreNotShown) {
    auto source = OpenNamed("smc.mov");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->SetTrackEnabled(0, false));
    PixelBuffer frame;
    EXPECT_FALSE(source->FrameAt(0, frame));
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_FALSE(source->SetTrackEnabled(1, true));
    ASSERT_TRUE(source->SetTrackEnabled(0, true));
    EXPECT_TRUE(source->FrameAt(0, frame));
}

// Sound is taken by the headless sink at the pace of the clock the test
// moves, in steps as a main loop would; the mixer runs at 44.1 kHz.
struct AudioCase {
    const char* movie;
    int64_t startTime;       // in the movie's scale (600 for both)
    uint64_t expectedFrames;  // all the sound from the start, at 44.1 kHz
};

class MovieAudioTest : public testing::TestWithParam<AudioCase> {};

TEST_P(MovieAudioTest, SinkTakesEverySampleFromTheStartAtTheClocksPace) {
    const AudioCase& c = GetParam();
    auto source = OpenNamed(c.movie);
    ASSERT_NE(source, nullptr);
    ManualClock clock;
    ClockAudioSink sink(clock);
    auto channel = sink.OpenChannel();
    ASSERT_TRUE(source->StartAudio(c.startTime, sink, channel));
    EXPECT_EQ(source->AudioTime(), c.startTime);
    uint64_t ms = 0;
    for (int step = 0; step < 10; ++step) {
        ms += 50;
        clock.SetMicroseconds(ms * 1000);
        source->ServiceAudio();
    }
    // Half a second heard: exactly that many frames, and the movie time moved as far.
    EXPECT_EQ(channel->FramesPlayed(), 22050u);
    EXPECT_EQ(source->AudioTime(), c.startTime + 300);
    while (ms < 3000) {
        ms += 50;
        clock.SetMicroseconds(ms * 1000);
        source->ServiceAudio();
    }
    EXPECT_TRUE(source->AudioFinished());
    EXPECT_EQ(channel->FramesPlayed(), c.expectedFrames);
    EXPECT_EQ(sink.FramesTaken(), 3u * 44100u);
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieAudioTest,
                         testing::Values(AudioCase{"svq1-pcm.mov", 0, 44100}, AudioCase{"svq1-pcm.mov", 240, 26460},
                                         AudioCase{"qtrle-ima4.mov", 0, 44160}));

TEST(MovieAudioTest, StoppingFlushesTheChannelAndAMovieWithoutSoundRefusesToStart) {
    ManualClock clock;
    ClockAudioSink sink(clock);
    auto channel = sink.OpenChannel();
    auto silent = OpenNamed("smc.mov");
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->StartAudio(0, sink, channel));
    EXPECT_EQ(silent->AudioTime(), -1);

    auto source = OpenNamed("svq1-pcm.mov");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->StartAudio(0, sink, channel));
    EXPECT_GT(channel->Queued(), 0u);
    source->StopAudio();
    EXPECT_EQ(channel->Queued(), 0u);
    EXPECT_EQ(source->AudioTime(), -1);
    ASSERT_TRUE(source->SetTrackEnabled(1, false));
    EXPECT_FALSE(source->StartAudio(0, sink, channel));
}

// Files that are not playable movies each give one line of error.
struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;  // written to a file; "missing" writes nothing
};

class BadMovieTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadMovieTest, RefusesWithAnError) {
    const BadCase& c = GetParam();
    const auto path = std::filesystem::path(KESTRO_HOST_FIXTURE_DIR) / (std::string("bad-") + c.name);
    std::filesystem::remove(path);
    std::vector<uint8_t> bytes = c.bytes;
    if (std::string(c.name) == "cut") {
        // The start of a real movie: its header atom comes last.
        auto whole = ReadAll(MakeMovie("svq1-cut-source.mov", std::string(kTwoColours) + kPictures + "-c:v svq1"));
        bytes.assign(whole.begin(), whole.begin() + std::ptrdiff_t(std::min<size_t>(whole.size(), 100)));
    }
    if (std::string(c.name) != "missing") {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    std::string error;
    EXPECT_EQ(OpenMovieSource(path, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
    if (std::string(c.name) != "missing") {
        error.clear();
        EXPECT_EQ(OpenMovieSource(bytes, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadMovieTest,
    testing::Values(BadCase{"missing", {}}, BadCase{"empty", {}}, BadCase{"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
                    BadCase{"zeros", std::vector<uint8_t>(4096, 0)}, BadCase{"cut", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The header atom read by hand: scale and duration of both versions; atoms
// that do not fit are refused.
TEST(MovieHeaderTest, ReadsBothVersionsAndRefusesAtomsThatDoNotFit) {
    auto atom = [](const char* type, std::vector<uint8_t> body) {
        const uint32_t size = uint32_t(body.size() + 8);
        std::vector<uint8_t> out = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
                                    uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3])};
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    std::vector<uint8_t> v0(100, 0);
    v0[14] = 0x02, v0[15] = 0x58;  // scale 600
    v0[18] = 0x12, v0[19] = 0x34;  // duration 0x1234
    std::vector<uint8_t> v1(112, 0);
    v1[0] = 1;
    v1[20] = 0x00, v1[21] = 0x01, v1[22] = 0x00, v1[23] = 0x00;  // scale 65536
    v1[27] = 0x01;                                                // duration 2^32 + 5
    v1[31] = 0x05;
    auto file = [&](std::vector<uint8_t> mvhd) {
        auto free = atom("free", {1, 2, 3});
        auto moov = atom("moov", atom("mvhd", std::move(mvhd)));
        free.insert(free.end(), moov.begin(), moov.end());
        return free;
    };
    auto h0 = ReadMovieHeader(file(v0));
    ASSERT_TRUE(h0);
    EXPECT_EQ(h0->timeScale, 600u);
    EXPECT_EQ(h0->duration, 0x1234u);
    auto h1 = ReadMovieHeader(file(v1));
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->timeScale, 65536u);
    EXPECT_EQ(h1->duration, (uint64_t(1) << 32) + 5);

    auto cut = file(v0);
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(ReadMovieHeader(cut));
    std::vector<uint8_t> shortBody(10, 0);
    EXPECT_FALSE(ReadMovieHeader(file(shortBody)));
    std::vector<uint8_t> noScale = v0;
    noScale[14] = noScale[15] = 0;
    EXPECT_FALSE(ReadMovieHeader(file(noScale)));
}


// ---- reading sound --------------------------------------------------------

// A stereo saw tooth at 22050 Hz for one second, as exact 16-bit values: left
// frame n is (n % 64) * 256, right its negation.
std::filesystem::path SawMovie() {
    return MakeMovie("saw-stereo.mov",
                     "-f lavfi -i \"aevalsrc=exprs=mod(n\\,64)/128|-mod(n\\,64)/128:s=22050:d=1\" "
                     "-c:a pcm_s16be -movie_timescale 600");
}

int16_t SawLeft(int64_t frame) { return int16_t((frame % 64) * 256); }

struct ReadSoundCase {
    const char* name;
    int64_t start;     // at 600 a second
    int64_t duration;
    int32_t rate;
    size_t frames;     // expected
    int64_t firstFrame;  // of the source that the first read frame is
    size_t silentFrom;   // frames from here on are padding
};

class ReadSoundTest : public testing::TestWithParam<ReadSoundCase> {};

// At the movie's own rate the samples come back exactly, from exactly the
// start; past the track's end the answer is padded with silence.
TEST_P(ReadSoundTest, GivesTheSamplesFromTheStartPaddedToTheLength) {
    const ReadSoundCase& c = GetParam();
    auto source = OpenMovieSource(SawMovie());
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->TimeScale(), 600);
    std::vector<int16_t> out = {7, -7};  // kept in front of what is appended
    ASSERT_TRUE(source->ReadSound(c.start, c.duration, c.rate, out));
    ASSERT_EQ(out.size(), 2 + 2 * c.frames);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], -7);
    for (size_t k = 0; k < c.frames; ++k) {
        const int16_t left = k < c.silentFrom ? SawLeft(c.firstFrame + int64_t(k)) : 0;
        ASSERT_EQ(out[2 + 2 * k], left) << "frame " << k;
        ASSERT_EQ(out[3 + 2 * k], int16_t(-left)) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ReadSoundTest,
    testing::Values(ReadSoundCase{"Whole", 0, 600, 22050, 22050, 0, 22050},
                    ReadSoundCase{"FromTheMiddle", 300, 120, 22050, 4410, 11025, 4410},
                    // 1/600 s is 36.75 frames: the start falls inside a frame.
                    ReadSoundCase{"OddStart", 7, 3, 22050, 110, 257, 110},
                    ReadSoundCase{"OverTheEnd", 540, 120, 22050, 4410, 19845, 2205},
                    ReadSoundCase{"PastTheEnd", 700, 60, 22050, 2205, 0, 0},
                    ReadSoundCase{"Nothing", 100, 0, 22050, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Another rate: the count follows the rate and the wave is where it should
// be in time. The movie holds a 440 Hz sine of amplitude 4096 at 11025 Hz,
// mono; mono reaches both sides at -3 dB, as it does when it plays.
TEST(ReadSoundConversionTest, ResampledSoundKeepsItsTimeAndLength) {
    auto source = OpenNamed("svq1-pcm.mov");
    ASSERT_NE(source, nullptr);
    auto sine = [](double seconds) { return 4096 * std::sqrt(0.5) * std::sin(2 * M_PI * 440 * seconds); };
    // 0.5 s is between two source samples; 61 / 600 s is 4483.5 frames, rounded up.
    std::vector<int16_t> out;
    ASSERT_TRUE(source->ReadSound(300, 61, 44100, out));
    ASSERT_EQ(out.size(), 2u * 4484);
    std::vector<int16_t> whole;
    ASSERT_TRUE(source->ReadSound(0, 600, 44100, whole));
    ASSERT_EQ(whole.size(), 2u * 44100);
    // Past the first few frames, where the resampler has no history yet.
    for (size_t k = 32; k < 4484; ++k) {
        ASSERT_NEAR(out[2 * k], sine(0.5 + double(k) / 44100), 8) << k;
        ASSERT_EQ(out[2 * k], out[2 * k + 1]) << k;
        ASSERT_NEAR(whole[2 * (22050 + k)], out[2 * k], 8) << k;
    }
}

TEST(ReadSoundConversionTest, RefusesBadArgumentsAndMoviesWithoutSound) {
    auto source = OpenMovieSource(SawMovie());
    ASSERT_NE(source, nullptr);
    const std::vector<int16_t> before = {1, 2};
    struct Bad {
        int64_t start, duration;
        int32_t rate;
    };
    for (const Bad& bad : {Bad{0, 600, 0}, Bad{0, 600, -44100}, Bad{0, 600, 192001}, Bad{-1, 600, 22050},
                           Bad{0, -1, 22050}, Bad{0, INT64_MAX, 22050}, Bad{0, 600LL * 3601, 48000},
                           Bad{INT64_MAX, INT64_MAX, 192000}}) {
        std::vector<int16_t> out = before;
        EXPECT_FALSE(source->ReadSound(bad.start, bad.duration, bad.rate, out))
            << bad.start << " " << bad.duration << " " << bad.rate;
        EXPECT_EQ(out, before);
    }
    std::vector<int16_t> out;
    EXPECT_TRUE(source->ReadSound(0, 6, 192000, out));
    EXPECT_EQ(out.size(), 2u * 1920);

    auto silent = OpenNamed("smc.mov");
    ASSERT_NE(silent, nullptr);
    std::vector<int16_t> none = before;
    EXPECT_FALSE(silent->ReadSound(0, 600, 22050, none));
    EXPECT_EQ(none, before);
    ASSERT_TRUE(source->SetTrackEnabled(0, false));
    EXPECT_FALSE(source->ReadSound(0, 600, 22050, none));
}

// Reading sound while it plays leaves what is heard as it was.
TEST(ReadSoundConversionTest, ReadingWhilePlayingDoesNotDisturbPlayback) {
    auto mixes = [](bool readBetween) {
        auto source = OpenMovieSource(SawMovie());
        ManualClock clock;
        ClockAudioSink sink(clock);
        auto channel = sink.OpenChannel();
        std::vector<std::vector<int16_t>> heard;
        if (source == nullptr || !source->StartAudio(120, sink, channel)) return heard;
        for (uint64_t ms = 20; ms <= 1000; ms += 20) {
            clock.SetMicroseconds(ms * 1000);
            source->ServiceAudio();
            heard.push_back(sink.LastMix());
            std::vector<int16_t> read;
            if (readBetween && ms % 200 == 0) {
                EXPECT_TRUE(source->ReadSound(int64_t(ms) % 500, 300, 44100, read));
            }
        }
        EXPECT_TRUE(source->AudioFinished());
        return heard;
    };
    const auto alone = mixes(false);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(mixes(true), alone);
}

// ---- pictures of every width ----

// The first frame as the ffmpeg command decodes and converts it itself, with
// its own options: rows of layout 17 pixels, without padding.
std::vector<uint8_t> FfmpegFirstFrame(const std::filesystem::path& movie, const std::string& options) {
    const std::string command = std::string(KESTRO_FFMPEG) + " -v error -nostdin -i \"" + movie.string() +
                                "\" -frames:v 1 -f rawvideo -pix_fmt bgr0 " + options + " -";
    std::vector<uint8_t> bytes;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    pclose(pipe);
    return bytes;
}

struct WidthCase {
    const char* name;
    int32_t width;
    const char* codec;  // encoder options
    const char* convert = "";  // the command's conversion options
};

class FrameWidthTest : public testing::TestWithParam<WidthCase> {};

// Widths a little past a multiple of 8 or 16 are those where the converter's
// blocks of pixels do not fit the row: columns left black, or bytes written
// past the picture. Every pixel, the rightmost column above all, is the one
// ffmpeg's own conversion gives (with the same filter), within rounding.
TEST_P(FrameWidthTest, EveryColumnMatchesFfmpegsOwnDecode) {
    const WidthCase& c = GetParam();
    constexpr int32_t kHeight = 36;
    const auto path = MakeMovie(std::string("width-") + c.name + ".mov",
                                "-f lavfi -i testsrc=s=" + std::to_string(c.width) + "x" +
                                    std::to_string(kHeight) + ":r=10:d=0.3 " + c.codec);
    std::string error;
    auto source = OpenMovieSource(path, &error);
    ASSERT_NE(source, nullptr) << error;
    PixelBuffer frame;
    ASSERT_TRUE(source->FrameAt(0, frame));
    ASSERT_EQ(frame.Width(), c.width);
    ASSERT_EQ(frame.Height(), kHeight);
    const std::vector<uint8_t> expected = FfmpegFirstFrame(path, c.convert);
    ASSERT_EQ(expected.size(), size_t(c.width) * kHeight * 4);
    int worstRight = 0, worst = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        const uint8_t* ours = frame.Row(y);
        const uint8_t* theirs = expected.data() + size_t(y) * size_t(c.width) * 4;
        for (int32_t x = 0; x < c.width; ++x) {
            for (int i = 0; i < 3; ++i) {
                const int difference = std::abs(int(ours[4 * x + i]) - int(theirs[4 * x + i]));
                worst = std::max(worst, difference);
                if (x == c.width - 1) worstRight = std::max(worstRight, difference);
            }
        }
    }
    EXPECT_LE(worstRight, 2) << "rightmost column";
    EXPECT_LE(worst, 2) << "whole picture";
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FrameWidthTest,
    testing::Values(WidthCase{"h264_160", 160, "-c:v libx264 -pix_fmt yuv420p"},
                    WidthCase{"h264_162", 162, "-c:v libx264 -pix_fmt yuv420p"},
                    WidthCase{"h264_168", 168, "-c:v libx264 -pix_fmt yuv420p"},
                    WidthCase{"h264_184", 184, "-c:v libx264 -pix_fmt yuv420p"},
                    WidthCase{"h264_200", 200, "-c:v libx264 -pix_fmt yuv420p"},
                    WidthCase{"h264_422_170", 170, "-c:v libx264 -pix_fmt yuv422p"},
                    WidthCase{"mjpeg_161", 161, "-c:v mjpeg -pix_fmt yuvj420p"},
                    // Red, green, blue frames (converted without the
                    // library's converter) and indexed ones.
                    WidthCase{"cinepak_68", 68, "-c:v cinepak"}, WidthCase{"qtrle_50", 50, "-c:v qtrle"},
                    WidthCase{"smc_62", 62, "-c:v smc -pix_fmt pal8"},
                    // Chroma a quarter of the width, repeated (see Present).
                    WidthCase{"svq1_162", 162, "-c:v svq1", "-sws_flags neighbor"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- frames converted straight into a surface ----

constexpr int32_t kIntoHeight = 20;

struct IntoCase {
    const char* name;
    int32_t width;
    const char* codec;  // encoder options

    // Three frames of the test pattern, width x kIntoHeight.
    std::filesystem::path Movie() const {
        return MakeMovie(std::string("into-") + name + ".mov", "-f lavfi -i testsrc=s=" + std::to_string(width) +
                                                                   "x" + std::to_string(kIntoHeight) +
                                                                   ":r=10:d=0.3 " + codec);
    }
};

// Where the frame goes in a surface wider and taller than it: the surface's
// row length in pixels (odd ones too) and the frame's top left corner.
struct Placement {
    int32_t extraColumns;
    int32_t extraRows;
    int32_t left;
    int32_t top;
};

class FrameIntoTest : public testing::TestWithParam<IntoCase> {};

uint8_t PatternByte(size_t i) { return uint8_t(i * 7 + 3); }

// Surface bytes filled with the pattern, so that every byte a draw leaves alone is known.
std::vector<uint8_t> PatternBytes(int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(size_t(width) * 4 * size_t(height));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = PatternByte(i);
    return bytes;
}

// The bytes of a width x height surface over the pattern, after the part of a
// frame was drawn with the frame's corner at (left, top), that differ from the
// frame decoded alone (spare byte cleared) inside the part, and from the
// pattern outside it.
size_t WrongBytes(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t left, int32_t top,
                  const PixelRect& part, const PixelBuffer& alone) {
    size_t wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t fx = x - left;
            const int32_t fy = y - top;
            const bool inPart = fx >= part.left && fx < part.right && fy >= part.top && fy < part.bottom;
            for (int i = 0; i < 4; ++i) {
                const size_t offset = size_t(y) * size_t(width) * 4 + size_t(x) * 4 + size_t(i);
                const uint8_t expected = !inPart ? PatternByte(offset) : i == 3 ? 0 : alone.Row(fy)[4 * fx + i];
                if (bytes[offset] != expected) ++wrong;
            }
        }
    }
    return wrong;
}

// Every frame, in order, again and out of order, drawn at each placement: the
// box holds the frame exactly as FrameAt gives it with the spare byte cleared
// (the old way of drawing it), and not one byte around the box changes.
TEST_P(FrameIntoTest, EqualsTheFrameCopiedTheOldWayAndLeavesTheRestAlone) {
    const IntoCase& c = GetParam();
    std::string error;
    auto source = OpenMovieSource(c.Movie(), &error);
    ASSERT_NE(source, nullptr) << error;
    std::vector<int64_t> times{0};
    while (times.back() < source->Duration()) times.push_back(source->NextInterestingTime(times.back()));
    times.pop_back();
    ASSERT_GE(times.size(), 3u);
    times.push_back(times[1]);
    times.push_back(times[1]);
    times.push_back(times[0]);

    const Placement placements[] = {{0, 0, 0, 0}, {7, 5, 5, 3}, {4, 2, 4, 2}, {1, 1, 1, 1}, {3, 0, 3, 0}};
    for (const Placement& at : placements) {
        for (const int64_t time : times) {
            SCOPED_TRACE(testing::Message() << "left " << at.left << " top " << at.top << " time " << time);
            PixelBuffer old;
            ASSERT_TRUE(source->FrameAt(time, old));
            const int32_t width = c.width + at.extraColumns;
            const int32_t height = kIntoHeight + at.extraRows;
            std::vector<uint8_t> bytes = PatternBytes(width, height);
            PixelBuffer surface;
            surface.Borrow(bytes.data(), width, height, width * 4, 17);
            ASSERT_TRUE(source->FrameInto(time, surface, at.left, at.top));
            EXPECT_EQ(WrongBytes(bytes, width, height, at.left, at.top, PixelRect{0, 0, c.width, kIntoHeight}, old), 0u);
        }
    }
}

// Targets the frame cannot go into straight are refused and left untouched.
TEST_P(FrameIntoTest, RefusesTargetsItCannotFillAsAWhole) {
    const IntoCase& c = GetParam();
    std::string error;
    auto source = OpenMovieSource(c.Movie(), &error);
    ASSERT_NE(source, nullptr) << error;
    struct Refused {
        const char* why;
        uint32_t layout;
        bool bottomUp;
        int32_t left;
        int32_t top;
    };
    const Refused cases[] = {{"another layout", 18, false, 0, 0},
                             {"bottom-up rows", 17, true, 0, 0},
                             {"past the right edge", 17, false, 3, 0},
                             {"past the bottom", 17, false, 0, 2},
                             {"left of the surface", 17, false, -1, 0},
                             {"above the surface", 17, false, 0, -1}};
    for (const Refused& r : cases) {
        SCOPED_TRACE(r.why);
        const int32_t width = c.width + 2;
        const int32_t height = kIntoHeight + 1;
        std::vector<uint8_t> bytes = PatternBytes(width, height);
        const std::vector<uint8_t> before = bytes;
        PixelBuffer surface;
        surface.Borrow(bytes.data(), width, height, width * 4, r.layout, r.bottomUp);
        EXPECT_FALSE(source->FrameInto(0, surface, r.left, r.top));
        EXPECT_EQ(bytes, before);
    }
}

// A part of the frame, in the frame's coordinates: right and bottom counted
// back from the frame's right and bottom edges.
struct PartCase {
    const char* what;
    int32_t left;
    int32_t top;
    int32_t fromRight;
    int32_t fromBottom;

    PixelRect In(int32_t width, int32_t height) const { return {left, top, width - fromRight, height - fromBottom}; }
};

// Each part of each frame, drawn at places in surfaces of odd and even row
// lengths and in a surface of the part's own size (the rest of the frame
// would fall outside it): the part's place holds the part exactly as FrameAt
// gives it with the spare byte cleared, and not one byte elsewhere changes.
TEST_P(FrameIntoTest, APartLandsAtItsPlaceAndNothingElseIsWritten) {
    const IntoCase& c = GetParam();
    std::string error;
    auto source = OpenMovieSource(c.Movie(), &error);
    ASSERT_NE(source, nullptr) << error;
    std::vector<int64_t> times{0};
    while (times.back() < source->Duration()) times.push_back(source->NextInterestingTime(times.back()));
    times.pop_back();
    times.push_back(times[0]);

    const PartCase parts[] = {{"one pixel at odd places", 3, 5, c.width - 4, kIntoHeight - 6},
                              {"a rectangle at odd places", 1, 3, 5, 3},
                              // Rows whole in every chroma plane, and rows cutting chroma rows.
                              {"a band across on chroma rows", 0, 4, 0, 4},
                              {"a band across at odd rows", 0, 3, 0, 9},
                              {"the last column", c.width - 1, 0, 0, 0},
                              {"the bottom row", 0, kIntoHeight - 1, 0, 0}};
    // Even row lengths and 16-byte places let the converter write into the
    // surface itself; the others go through its own rows.
    const Placement placements[] = {{0, 0, 0, 0}, {4, 2, 4, 2}, {7, 5, 5, 3}};
    for (const PartCase& p : parts) {
        const PixelRect part = p.In(c.width, kIntoHeight);
        for (size_t at = 0; at <= std::size(placements); ++at) {
            // The last placement: a surface the size of the part, the frame's
            // top left corner outside it.
            const bool fitted = at == std::size(placements);
            const Placement place = fitted ? Placement{0, 0, -part.left, -part.top} : placements[at];
            const int32_t width = fitted ? part.Width() : c.width + place.extraColumns;
            const int32_t height = fitted ? part.Height() : kIntoHeight + place.extraRows;
            for (const int64_t time : times) {
                SCOPED_TRACE(testing::Message() << p.what << ", left " << place.left << " top " << place.top
                                                << (fitted ? " (fitted)" : "") << " time " << time);
                PixelBuffer alone;
                ASSERT_TRUE(source->FrameAt(time, alone));
                std::vector<uint8_t> bytes = PatternBytes(width, height);
                PixelBuffer surface;
                surface.Borrow(bytes.data(), width, height, width * 4, 17);
                ASSERT_TRUE(source->FrameInto(time, surface, place.left, place.top, part));
                EXPECT_EQ(WrongBytes(bytes, width, height, place.left, place.top, part, alone), 0u);
            }
        }
    }
}

// Parts that are empty, reach outside the frame, or whose place is outside
// the target are refused and leave the target untouched.
TEST_P(FrameIntoTest, RefusesPartsOutsideTheFrameOrTheTarget) {
    const IntoCase& c = GetParam();
    std::string error;
    auto source = OpenMovieSource(c.Movie(), &error);
    ASSERT_NE(source, nullptr) << error;
    struct Refused {
        const char* why;
        PixelRect part;
        int32_t left;
        int32_t top;
    };
    const Refused cases[] = {{"an empty part", {2, 2, 2, 6}, 0, 0},
                             {"left of the frame", {-1, 0, 4, 4}, 1, 0},
                             {"above the frame", {0, -1, 4, 4}, 0, 1},
                             {"past the frame's right edge", {c.width - 2, 0, c.width + 1, 4}, 0, 0},
                             {"past the frame's bottom", {0, kIntoHeight - 2, 4, kIntoHeight + 1}, 0, 0},
                             {"its place left of the surface", {2, 0, 6, 4}, -3, 0},
                             {"its place past the surface's bottom", {0, 2, 4, kIntoHeight}, 0, 2}};
    for (const Refused& r : cases) {
        SCOPED_TRACE(r.why);
        const int32_t width = c.width + 2;
        const int32_t height = kIntoHeight + 1;
        std::vector<uint8_t> bytes = PatternBytes(width, height);
        const std::vector<uint8_t> before = bytes;
        PixelBuffer surface;
        surface.Borrow(bytes.data(), width, height, width * 4, 17);
        EXPECT_FALSE(source->FrameInto(0, surface, r.left, r.top, r.part));
        EXPECT_EQ(bytes, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, FrameIntoTest,
    // Red, green, blue frames (cinepak, qtrle), indexed ones (smc) and YUV
    // ones with a quarter or half of the chroma (svq1, h264), at widths of
    // whole 16-pixel blocks and past them.
    testing::Values(IntoCase{"cinepak_64", 64, "-c:v cinepak"}, IntoCase{"cinepak_68", 68, "-c:v cinepak"},
                    IntoCase{"qtrle_48", 48, "-c:v qtrle"}, IntoCase{"smc_64", 64, "-c:v smc -pix_fmt pal8"},
                    IntoCase{"svq1_64", 64, "-c:v svq1"}, IntoCase{"svq1_162", 162, "-c:v svq1"},
                    IntoCase{"h264_160", 160, "-c:v libx264 -pix_fmt yuv420p"},
                    IntoCase{"h264_162", 162, "-c:v libx264 -pix_fmt yuv420p"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
