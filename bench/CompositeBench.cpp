// A full redraw of the composed screen against memcpy of one 640 by 480 frame
// of 32-bit pixels: ten overlapping 200 by 150 pictures in two layers over the
// background, every third one with a key colour, the whole screen invalidated
// and composed each time. The redraw reports vs_memcpy, its time per frame in
// memcpy frames (bench/MemcpyBaseline.h). A second run redraws a picture
// view: one 600 by 240 picture in the view layer at (20, 90), the rest of the
// screen background, as the screen shows a still view.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/MemcpyBaseline.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "media/CompositeElement.h"
#include "media/FillElement.h"
#include "screens/ElementList.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int kElements = 10;

const Color kKey(0, 0, 255);

SurfaceRef MakePicture(const Rect& bounds, const Color& color)
{
    SurfaceRef picture;
    picture.DrawWithMode(bounds, 1, PixelDepth(32), PixelFormat(), 0, 0);
    picture.FillAll(color);
    return picture;
}

struct Stage {
    CompositeElement screen;
    ElementList lower, upper;
    std::vector<std::unique_ptr<FillElement>> elements;

    Stage()
    {
        InstallGraphicsSurfaceKinds();
        screen.CreateSurface(Rect(0, 0, kWidth, kHeight), 1, Color(0, 0, 0), PixelDepth(32), 0);
        for (int i = 0; i < kElements; ++i) {
            SurfaceRef picture =
                MakePicture(Rect(0, 0, 200, 150), Color(uint8_t(25 * i), uint8_t(200 - 15 * i), uint8_t(40 + 20 * i)));
            Paint fill;
            if (i % 3 == 0) {
                picture.FillRect(kKey, Rect(40, 30, 160, 120), RegionHolder());
                fill = Paint(kKey);
            }
            elements.push_back(std::make_unique<FillElement>(picture, fill));
            (i < kElements / 2 ? lower : upper).Add(elements.back().get(), Point(44 * i, 33 * i));
        }
        // The larger key lies lower.
        screen.AddLayer(&lower, 2);
        screen.AddLayer(&upper, 1);
    }
};

// The view layer's key and the view area's top-left corner on the screen.
constexpr uint32_t kViewLayerKey = 0x81003;
const Point kViewOrigin(20, 90);

struct PictureView {
    // The surface kinds are installed before the picture is made.
    bool kindsInstalled = (InstallGraphicsSurfaceKinds(), true);
    CompositeElement screen;
    ElementList view;
    FillElement picture;

    PictureView() : picture(MakePicture(Rect(0, 0, 600, 240), Color(90, 120, 150)))
    {
        screen.CreateSurface(Rect(0, 0, kWidth, kHeight), 1, Color(0, 0, 0), PixelDepth(32), 0);
        view.Add(&picture, kViewOrigin);
        screen.AddLayer(&view, kViewLayerKey);
    }
};

Stage& SharedStage()
{
    static Stage stage;
    return stage;
}

struct Frames {
    std::vector<uint32_t> source = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0x00406080);
    std::vector<uint32_t> destination = std::vector<uint32_t>(size_t(kWidth) * kHeight);
    size_t ByteCount() const { return source.size() * sizeof(uint32_t); }
};

Frames& SharedFrames()
{
    static Frames frames;
    return frames;
}

void BM_ComposeFullRedraw(benchmark::State& state)
{
    Stage& stage = SharedStage();
    for (auto _ : state) {
        stage.screen.Invalidate();
        benchmark::DoNotOptimize(stage.screen.Compose());
        stage.screen.ClearDirty();
        benchmark::ClobberMemory();
    }
    ReportRatio(state);
}
BENCHMARK(BM_ComposeFullRedraw)->MeasureProcessCPUTime();

void BM_PictureViewFullRedraw(benchmark::State& state)
{
    static PictureView view;
    for (auto _ : state) {
        view.screen.Invalidate();
        benchmark::DoNotOptimize(view.screen.Compose());
        view.screen.ClearDirty();
        benchmark::ClobberMemory();
    }
    ReportRatio(state);
}
BENCHMARK(BM_PictureViewFullRedraw)->MeasureProcessCPUTime();

}  // namespace

BaselineBytes BaselineFrame()
{
    Frames& f = SharedFrames();
    return {f.destination.data(), f.source.data(), f.ByteCount()};
}
