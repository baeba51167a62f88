#pragma once

// The yardstick the screen benchmarks share: memcpy of one frame, and
// BM_Memcpy, which copies it in a loop. Each run that calls ReportRatio
// reports vs_memcpy: the process's CPU time per frame of its loop over the
// CPU time of one copy of the frame, taken in the same run right after the
// loop, as the mean of a loop of copies (the library prints the ratio with a
// seconds suffix; it is a plain number). Both are CPU time, so that other
// programs running beside it change neither; the benchmarks that report it
// measure the process's CPU time (MeasureProcessCPUTime), which the library's
// rate counters then divide by. A program that includes this header defines
// BaselineFrame, the frame whose bytes are copied.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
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

inline double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's CPU seconds of one copy of the frame: the mean of a loop of
// copies, after one that brings the frame's pages in.
inline double MemcpySeconds() {
    constexpr int kCopies = 1000;
    const BaselineBytes frame = BaselineFrame();
    CopyFrame(frame);
    const double start = ProcessCpuSeconds();
    for (int i = 0; i < kCopies; ++i) CopyFrame(frame);
    return (ProcessCpuSeconds() - start) / kCopies;
}

// CPU seconds / (iterations * memcpy CPU seconds): time per frame in memcpy frames.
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
BENCHMARK(BM_Memcpy)->MeasureProcessCPUTime();
