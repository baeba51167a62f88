// The pixel blend blitter against memcpy on one 640 by 480 frame of 32-bit
// pixels (blue, green, red, extra, the screen's layout): a copy through the
// blitter (constant weight 255), a blend at constant weight 128, a blend
// through an 8-bit mask of every weight, and a plain memcpy of the same
// bytes. Each blitter run reports vs_memcpy, its time per frame in memcpy
// frames (bench/MemcpyBaseline.h). The runs whose names end in General take
// the blitter's general per-pixel path (fast paths switched off).

#include <benchmark/benchmark.h>

#include "bench/MemcpyBaseline.h"
#include "graphics/BlendPixelsBlit.h"
#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelFastPaths.h"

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

void RunBlit(benchmark::State& state, uint8_t constantWeight, bool masked, bool fast) {
    Frames& f = SharedFrames();
    kestro::host::SetPixelFastPathsEnabled(fast);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BlendPixelsBlit(f.source, f.destination, Whole(), Whole(), Whole(), nullptr,
                                                 masked ? &f.mask : nullptr, constantWeight));
        benchmark::ClobberMemory();
    }
    kestro::host::SetPixelFastPathsEnabled(true);
    ReportRatio(state);
}

void BM_BlitCopy(benchmark::State& state) { RunBlit(state, 255, false, true); }
BENCHMARK(BM_BlitCopy)->MeasureProcessCPUTime();
void BM_BlitCopyGeneral(benchmark::State& state) { RunBlit(state, 255, false, false); }
BENCHMARK(BM_BlitCopyGeneral)->MeasureProcessCPUTime();

void BM_BlitWeightedBlend(benchmark::State& state) { RunBlit(state, 128, false, true); }
BENCHMARK(BM_BlitWeightedBlend)->MeasureProcessCPUTime();
void BM_BlitWeightedBlendGeneral(benchmark::State& state) { RunBlit(state, 128, false, false); }
BENCHMARK(BM_BlitWeightedBlendGeneral)->MeasureProcessCPUTime();

void BM_BlitMaskedBlend(benchmark::State& state) { RunBlit(state, 0, true, true); }
BENCHMARK(BM_BlitMaskedBlend)->MeasureProcessCPUTime();
void BM_BlitMaskedBlendGeneral(benchmark::State& state) { RunBlit(state, 0, true, false); }
BENCHMARK(BM_BlitMaskedBlendGeneral)->MeasureProcessCPUTime();

}  // namespace

BaselineBytes BaselineFrame() {
    Frames& f = SharedFrames();
    return {f.destination.Bytes(), f.source.Bytes(), f.source.ByteCount()};
}
