// kestro-movie info FILE: prints the movie's time scale, duration and tracks
// as JSON, as the engine's movie service reads them.
// kestro-movie frame FILE MS OUT.png: writes the frame shown MS milliseconds
// into the movie as a PNG.
// Exit codes and messages as every program's (host/CommandLine.h).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/CommandLine.h"
#include "host/MovieSource.h"
#include "host/PathProblems.h"
#include "host/PngFile.h"
#include "tools/common/JsonWriter.h"

using namespace kestro::host;

namespace {

constexpr const char* kUsage =
    "usage: kestro-movie info FILE            the time scale, duration and tracks as JSON\n"
    "       kestro-movie frame FILE MS OUT.png  the frame shown at MS milliseconds as PNG\n"
    "       kestro-movie --help | --version\n";

// Without a default label a compiler can warn when a new kind is not handled; a value outside the
// enum also comes out as "other".
const char* KindName(MovieTrackKind kind) {
    switch (kind) {
    case MovieTrackKind::Video: return "video";
    case MovieTrackKind::Sound: return "sound";
    case MovieTrackKind::Text: return "text";
    case MovieTrackKind::Other: break;
    }
    return "other";
}

// The keys of a track depend on its kind: a sound track has kind, codec, sampleRate, channels and
// enabled, a text track just kind, codec and enabled. The object opened at the top of the loop is
// closed after "enabled", so fields for another kind belong between the two.
int Info(const MovieSource& movie) {
    JsonWriter json;
    json.BeginObject().Key("timeScale").Number(movie.TimeScale()).Key("duration").Number(movie.Duration());
    json.Key("tracks").BeginArray();
    for (const MovieTrack& track : movie.Tracks()) {
        json.BeginObject().Key("kind").String(KindName(track.kind)).Key("codec").String(track.codec);
        if (track.kind == MovieTrackKind::Video) {
            json.Key("width").Number(track.width).Key("height").Number(track.height);
        }
        if (track.kind == MovieTrackKind::Sound) {
            json.Key("sampleRate").Number(track.sampleRate).Key("channels").Number(track.channels);
        }
        json.Key("enabled").Bool(track.enabled).EndObject();
    }
    json.EndArray().EndObject();
    std::fputs(json.Text().c_str(), stdout);
    return kExitDone;
}

int WriteFrame(const CommandLine& line, MovieSource& movie, const std::string& file, int64_t ms,
               const std::string& out) {
    // At least 1, because the overflow test below divides by it. With a scale of 600, 2500 ms
    // becomes 2500 * 600 / 1000 = 1500; fractions are cut off, so 1 ms becomes 0.
    const int64_t scale = std::max(movie.TimeScale(), 1);
    // A time past any movie's end stays one.
    const int64_t time = ms > INT64_MAX / scale ? INT64_MAX : ms * scale / 1000;
    PixelBuffer frame;
    if (!movie.FrameAt(time, frame)) return line.Failure(file, "no picture at " + std::to_string(ms) + " ms");
    std::string error;
    // The error names the file.
    if (!WritePng(out, frame, &error)) return line.Failure(error);
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line("kestro-movie", kUsage, {});
    if (!line.Read(argc, argv)) return line.ExitCode();
    const auto& args = line.Operands();
    const bool info = args.size() == 2 && args[0] == "info";
    const bool frame = args.size() == 4 && args[0] == "frame";
    if (!info && !frame) return line.UsageError("needs info FILE or frame FILE MS OUT.png");
    int64_t ms = 0;
    if (frame) {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE
        // would be taken for this call's.
        errno = 0;
        const long long parsed = std::strtoll(args[2].c_str(), &end, 10);
        // An empty text has to be tested by itself, since its end pointer already stands on the
        // terminating zero. "12x" fails because parsing stops at the x.
        if (args[2].empty() || *end != '\0' || parsed < 0 || errno == ERANGE) {
            return line.UsageError("MS is a number of milliseconds, not " + args[2]);
        }
        ms = parsed;
    }
    std::string error;
    auto movie = OpenMovieSource(args[1], &error);
    if (movie == nullptr) return line.Failure(args[1], error);
    if (frame) {
        // Asked before any frame is decoded, so an unusable output path ends the run early.
        if (const auto problem = OutputFileProblem(args[3])) return line.Failure(args[3], *problem);
    }
    // Only the chosen side is evaluated, which matters because args[3] does not exist for info.
    return info ? Info(*movie) : WriteFrame(line, *movie, args[1], ms, args[3]);
}
