// kestro-movie info FILE: prints the movie's time scale, duration and tracks
// as JSON, as the engine's movie service reads them.
// kestro-movie frame FILE MS OUT.png: writes the frame shown MS milliseconds
// into the movie as a PNG.
// A file that does not open gives one line on stderr and exit status 1; wrong
// arguments 2.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/MovieSource.h"
#include "host/PngFile.h"

using namespace kestro::host;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: kestro-movie info FILE\n       kestro-movie frame FILE MS OUT.png\n");
    return 2;
}

const char* KindName(MovieTrackKind kind) {
    switch (kind) {
    case MovieTrackKind::Video: return "video";
    case MovieTrackKind::Sound: return "sound";
    case MovieTrackKind::Text: return "text";
    case MovieTrackKind::Other: break;
    }
    return "other";
}

// Codec names are FFmpeg's short names, letters, digits and underscores; anything
// else is escaped all the same.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

int Info(const MovieSource& movie) {
    std::printf("{\"timeScale\": %d, \"duration\": %lld, \"tracks\": [", movie.TimeScale(),
                static_cast<long long>(movie.Duration()));
    const char* separator = "";
    for (const MovieTrack& track : movie.Tracks()) {
        std::printf("%s{\"kind\": \"%s\", \"codec\": %s", separator, KindName(track.kind), Quoted(track.codec).c_str());
        if (track.kind == MovieTrackKind::Video) std::printf(", \"width\": %d, \"height\": %d", track.width, track.height);
        if (track.kind == MovieTrackKind::Sound) {
            std::printf(", \"sampleRate\": %d, \"channels\": %d", track.sampleRate, track.channels);
        }
        std::printf(", \"enabled\": %s}", track.enabled ? "true" : "false");
        separator = ", ";
    }
    std::printf("]}\n");
    return 0;
}

int WriteFrame(MovieSource& movie, const char* file, const std::string& msText, const char* out) {
    char* end = nullptr;
    const long long ms = std::strtoll(msText.c_str(), &end, 10);
    if (msText.empty() || *end != '\0' || ms < 0) return Usage();
    const int64_t time = static_cast<int64_t>(ms) * movie.TimeScale() / 1000;
    PixelBuffer frame;
    if (!movie.FrameAt(time, frame)) {
        std::fprintf(stderr, "kestro-movie: %s: no picture at %lld ms\n", file, ms);
        return 1;
    }
    std::string error;
    if (!WritePng(out, frame, &error)) {
        std::fprintf(stderr, "kestro-movie: %s: %s\n", out, error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool info = args.size() == 2 && args[0] == "info";
    const bool frame = args.size() == 4 && args[0] == "frame";
    if (!info && !frame) return Usage();
    std::string error;
    auto movie = OpenMovieSource(args[1], &error);
    if (movie == nullptr) {
        std::fprintf(stderr, "kestro-movie: %s: %s\n", args[1].c_str(), error.c_str());
        return 1;
    }
    return info ? Info(*movie) : WriteFrame(*movie, args[1].c_str(), args[2], args[3].c_str());
}
