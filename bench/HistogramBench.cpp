// A shape's histogram, one core (run the binary under taskset -c N). Goals: counting a 24 MP bitmap at most
// 40 ms; the Histogram window of a 150 x 100 mm picture shape holding a 6000 x 4000 photo (rendering,
// counting and filling the four series) ready in at most 150 ms, on the offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "editor/models/Histogram.h"
#include "editor/dialogs/unitHistogram.h"
#include "engine/Units.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "platform/Bitmap32.h"
#include "platform/ThreadPool.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photograph-like picture: smooth gradients with some texture, so every bin of every channel is used.
std::unique_ptr<TBitmap32> Photo()
{
    auto picture = std::make_unique<TBitmap32>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        TColor32* row = picture->ScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / kWidth);
            const uint32_t g = static_cast<uint32_t>(y * 255 / kHeight);
            const uint32_t b = static_cast<uint32_t>(((x / 7) ^ (y / 5)) & 127) + 64;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return picture;
}

void SetCounters(benchmark::State& state)
{
    state.counters["threads"] = SharedThreadPool().ThreadCount();
}

void BM_CountHistogram24MP(benchmark::State& state)
{
    const auto photo = Photo();
    for (auto _ : state) {
        const THistogramCounts counts = CountHistogram(*photo);
        benchmark::DoNotOptimize(counts.Gray.data());
    }
    state.counters["pixels"] = static_cast<double>(photo->PixelCount());
}
BENCHMARK(BM_CountHistogram24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click to a window ready to show: the picture is in memory as the document holds it, its shape is
// drawn afresh (nothing of an earlier rendering is kept), counted and the series filled.
void BM_HistogramWindowOfAPhoto(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_histogram";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    InitializeUnits();
    TdtpBitmapShape shape;
    const auto photo = Photo();
    shape.Image().SetBitmap(photo.get());
    shape.SetDocBounds(0, 0, 150, 100);
    for (auto _ : state) {
        shape.InvalidateRender();
        TfmHistogram window;
        window.showHistogram(shape);
        benchmark::DoNotOptimize(window.Histogram().Counts().Gray.data());
    }
    SetCounters(state);
}
BENCHMARK(BM_HistogramWindowOfAPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
