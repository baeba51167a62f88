#pragma once

// The yardstick the screen benchmarks share: memcpy of one frame, timed once as
// the median of 101 copies, and BM_Memcpy, which copies it in a loop. Each run
// that calls ReportRatio reports vs_memcpy: its wall-clock time per frame over
// memcpy's (the library prints the ratio with a seconds suffix; it is a plain
// number). A program that includes this header defines BaselineFrame, the
// frame whose bytes are copied.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct BaselineBytes {
    void* destination;
    const void* source;
    size_t count;
};

BaselineBytes BaselineFrame();

inline void CopyFrame(const BaselineBytes& frame) {
    std::memcpy(frame.destination, frame.source, frame.count);
    benchmark::ClobberMemory();
}

inline double MemcpySeconds() {
    static const double seconds = [] {
        const BaselineBytes frame = BaselineFrame();
        std::vector<double> times;
        for (int i = 0; i < 101; ++i) {
            const auto start = std::chrono::steady_clock::now();
            CopyFrame(frame);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(times.begin(), times.begin() + 50, times.end());
        return times[50];
    }();
    return seconds;
}

// seconds / (iterations * memcpy seconds): time per frame in memcpy frames.
inline void ReportRatio(benchmark::State& state) {
    state.counters["vs_memcpy"] = benchmark::Counter(
        MemcpySeconds(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BaselineFrame().count));
}

inline void BM_Memcpy(benchmark::State& state) {
    const BaselineBytes frame = BaselineFrame();
    for (auto _ : state) CopyFrame(frame);
    ReportRatio(state);
}
BENCHMARK(BM_Memcpy)->UseRealTime();
