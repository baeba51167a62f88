// The movie service against the ffmpeg command on one 640 by 480 Cinepak
// movie (four seconds at 25 frames a second, made here by that command): the
// service opens the movie and asks for the frame at every frame's start, each
// decoded and converted to the screen's 32-bit pixels, handed out as a picture
// (FrameAt) or converted straight into a surface's rows as playback does
// (FrameInto); the command decodes the same file, one thread each, in two
// ways: alone (`-f null -`), and converted to the same 32-bit pixels
// (`-pix_fmt bgr0`), the same work as the service's. The run reports the service's CPU time per
// movie over each of the command's: vs_ffmpeg_decode and vs_ffmpeg_bgr0. The
// command measures its own time (-benchmark, user plus system time, so that
// its start-up is not counted), the least of five runs.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchFolder.h"
#include "host/MovieSource.h"

namespace {

using namespace kestro::host;

// The movie, made on first use in a folder that goes at exit.
std::filesystem::path MoviePath() {
    static const BenchFolder folder("movie-bench");
    static const std::filesystem::path path = [] {
        const auto file = folder / "bench.mov";
        const std::string command =
            "ffmpeg -v error -y -nostdin -f lavfi -i testsrc=s=640x480:r=25:d=4 -c:v cinepak \"" +
            file.string() + "\"";
        if (std::system(command.c_str()) != 0) std::abort();
        return file;
    }();
    return path;
}

// The command's CPU seconds for the movie with these output options.
double FfmpegCpuSeconds(const std::string& output) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const std::string command = "ffmpeg -nostdin -benchmark -threads 1 -i \"" + MoviePath().string() + "\" " +
                                    output + " -f null - 2>&1 | grep '^bench:'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) std::abort();
        double user = 0, system = 0, real = 0;
        if (std::fscanf(pipe, "bench: utime=%lfs stime=%lfs rtime=%lfs", &user, &system, &real) != 3) std::abort();
        pclose(pipe);
        best = std::min(best, user + system);
    }
    return best;
}

double DecodeOnlySeconds() {
    static const double seconds = FfmpegCpuSeconds("");
    return seconds;
}

double DecodeToBgr0Seconds() {
    static const double seconds = FfmpegCpuSeconds("-pix_fmt bgr0");
    return seconds;
}

double CpuNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plays the movie through once a benchmark iteration, show(movie, time)
// taking each frame, and reports the CPU time per movie over the command's.
template <class Show>
void PlayMovie(benchmark::State& state, Show&& show) {
    DecodeOnlySeconds();
    DecodeToBgr0Seconds();
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = CpuNow();
        auto movie = OpenMovieSource(MoviePath());
        if (movie == nullptr) std::abort();
        int64_t time = 0;
        while (time < movie->Duration()) {
            if (!show(*movie, time)) std::abort();
            ++frames;
            time = movie->NextInterestingTime(time);
        }
        cpu += CpuNow() - start;
    }
    state.counters["frames_per_movie"] = double(frames) / double(state.iterations());
    const double perMovie = cpu / double(state.iterations());
    state.counters["vs_ffmpeg_decode"] = perMovie / DecodeOnlySeconds();
    state.counters["vs_ffmpeg_bgr0"] = perMovie / DecodeToBgr0Seconds();
    state.counters["ffmpeg_decode_ms"] = DecodeOnlySeconds() * 1000;
    state.counters["ffmpeg_bgr0_ms"] = DecodeToBgr0Seconds() * 1000;
}

// Each frame handed out as a picture of its own (FrameAt).
void BM_ServiceDecodesAndPresents(benchmark::State& state) {
    PixelBuffer frame;
    PlayMovie(state, [&](MovieSource& movie, int64_t time) {
        const bool shown = movie.FrameAt(time, frame);
        benchmark::DoNotOptimize(frame.Bytes());
        return shown;
    });
}
BENCHMARK(BM_ServiceDecodesAndPresents)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Each frame converted straight into the rows of a 32-bit screen-sized
// surface (FrameInto), as playback draws it.
void BM_ServiceDrawsIntoSurface(benchmark::State& state) {
    PixelBuffer surface;
    if (!surface.Allocate(640, 480, 17)) std::abort();
    PlayMovie(state, [&](MovieSource& movie, int64_t time) {
        const bool shown = movie.FrameInto(time, surface, 0, 0);
        benchmark::DoNotOptimize(surface.Bytes());
        return shown;
    });
}
BENCHMARK(BM_ServiceDrawsIntoSurface)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
