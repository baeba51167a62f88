// The movie service against the ffmpeg command on one 640 by 480 Cinepak
// movie (four seconds at 25 frames a second, made here by that command): the
// service opens the movie and asks for the frame at every frame's start, each
// decoded and converted to the screen's 32-bit pixels, as playback does; the
// command decodes the same file alone (`-f null -`), one thread each. The run
// reports vs_ffmpeg: the service's CPU time per movie over the command's,
// which the command measures itself (-benchmark, user plus system time, so
// that its start-up is not counted), the least of five runs.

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

double FfmpegCpuSeconds() {
    static const double seconds = [] {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            const std::string command = "ffmpeg -nostdin -benchmark -threads 1 -i \"" + MoviePath().string() +
                                        "\" -f null - 2>&1 | grep '^bench:'";
            FILE* pipe = popen(command.c_str(), "r");
            if (pipe == nullptr) std::abort();
            double user = 0, system = 0, real = 0;
            if (std::fscanf(pipe, "bench: utime=%lfs stime=%lfs rtime=%lfs", &user, &system, &real) != 3) std::abort();
            pclose(pipe);
            best = std::min(best, user + system);
        }
        return best;
    }();
    return seconds;
}

double CpuNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_ServiceDecodesAndPresents(benchmark::State& state) {
    FfmpegCpuSeconds();
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = CpuNow();
        auto movie = OpenMovieSource(MoviePath());
        if (movie == nullptr) std::abort();
        PixelBuffer frame;
        int64_t time = 0;
        while (time < movie->Duration()) {
            if (!movie->FrameAt(time, frame)) std::abort();
            benchmark::DoNotOptimize(frame.Bytes());
            ++frames;
            time = movie->NextInterestingTime(time);
        }
        cpu += CpuNow() - start;
    }
    state.counters["frames_per_movie"] = double(frames) / double(state.iterations());
    state.counters["vs_ffmpeg"] = cpu / double(state.iterations()) / FfmpegCpuSeconds();
    state.counters["ffmpeg_cpu_ms"] = FfmpegCpuSeconds() * 1000;
}
BENCHMARK(BM_ServiceDecodesAndPresents)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
