// The pixel blend blitter against memcpy on one 640 by 480 frame of 32-bit
// pixels (blue, green, red, extra, the screen's layout): a copy through the
// blitter (constant weight 255), a blend through an 8-bit mask of every
// weight, and a plain memcpy of the same bytes. Each blitter run reports
// vs_memcpy: its time per frame over memcpy's, measured once before the runs
// as the median of 101 copies.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/BlendPixelsBlit.h"
#include "host/raster/PixelBuffer.h"

namespace {

using kestro::host::MakeQuad;
using kestro::host::PixelBuffer;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr uint32_t kLayout = 17;

struct Frames {
    PixelBuffer source, destination, mask;

    Frames() {
        source.Allocate(kWidth, kHeight, kLayout);
        destination.Allocate(kWidth, kHeight, kLayout);
        mask.Allocate(kWidth, kHeight, 8);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                source.SetColor(x, y, MakeQuad(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
                destination.SetColor(x, y, MakeQuad(uint8_t(y), uint8_t(x), 40));
                mask.SetRaw(x, y, uint32_t(x + y) & 255);
            }
        }
    }
};

Frames& SharedFrames() {
    static Frames frames;
    return frames;
}

QDRect Whole() {
    QDRect r;
    r.right = kWidth;
    r.bottom = kHeight;
    return r;
}

double MemcpySeconds() {
    static const double seconds = [] {
        Frames& f = SharedFrames();
        std::vector<double> times;
        for (int i = 0; i < 101; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(f.destination.Bytes(), f.source.Bytes(), f.source.ByteCount());
            benchmark::ClobberMemory();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(times.begin(), times.begin() + 50, times.end());
        return times[50];
    }();
    return seconds;
}

// seconds / (iterations * memcpy seconds): time per frame in memcpy frames.
void ReportRatio(benchmark::State& state) {
    state.counters["vs_memcpy"] = benchmark::Counter(
        MemcpySeconds(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SharedFrames().source.ByteCount()));
}

void BM_Memcpy(benchmark::State& state) {
    Frames& f = SharedFrames();
    for (auto _ : state) {
        std::memcpy(f.destination.Bytes(), f.source.Bytes(), f.source.ByteCount());
        benchmark::ClobberMemory();
    }
    ReportRatio(state);
}
BENCHMARK(BM_Memcpy);

void BM_BlitCopy(benchmark::State& state) {
    Frames& f = SharedFrames();
    MemcpySeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BlendPixelsBlit(f.source, f.destination, Whole(), Whole(), {}, nullptr, nullptr, 255));
        benchmark::ClobberMemory();
    }
    ReportRatio(state);
}
BENCHMARK(BM_BlitCopy);

void BM_BlitMaskedBlend(benchmark::State& state) {
    Frames& f = SharedFrames();
    MemcpySeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BlendPixelsBlit(f.source, f.destination, Whole(), Whole(), Whole(), nullptr, &f.mask, 0));
        benchmark::ClobberMemory();
    }
    ReportRatio(state);
}
BENCHMARK(BM_BlitMaskedBlend);

}  // namespace
