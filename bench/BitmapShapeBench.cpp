// A 6000 x 4000 opaque JPEG in a picture shape of 203.2 x 135.5 mm. Goals, one thread (run the binary under
// taskset -c N): decoding through the resource at most 1.3 x djpeg on the same file in the same run; the
// shape's 300 dpi cache (2400 x 1600) at most 20 ms with the linear and draft filters and 150 ms with the
// others; drawn straight into a 1920 x 1080 view showing a quarter of it at most 10 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Units.h"
#include "engine/shapes/dtpBitmapShape.h"
#include "imaging/dtpRasterFormats.h"
#include "platform/ThreadPool.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr float kShapeWidth = 203.2f;
constexpr float kShapeHeight = 135.5f;

// A photograph-like picture: smooth gradients with some texture, so the JPEG is of a usual size. The file
// goes when the program ends.
struct TJpegFile {
    TJpegFile()
    {
        TBitmap32 picture(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            TColor32* row = picture.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t r = static_cast<uint32_t>(x * 255 / kWidth);
                const uint32_t g = static_cast<uint32_t>(y * 255 / kHeight);
                const uint32_t b = static_cast<uint32_t>(((x / 7) ^ (y / 5)) & 63) + 96;
                row[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
        TdtpImageFiler filer;
        filer.SetFileName(Path);
        filer.Save(&picture);
    }
    ~TJpegFile() { std::filesystem::remove(Path); }

    std::string Path =
        (std::filesystem::temp_directory_path() / ("sc_bench_picture_" + std::to_string(::getpid()) + ".jpg"))
            .string();
};

const std::string& JpegFile()
{
    static const TJpegFile file;
    return file.Path;
}

struct TPictureShape {
    TPictureShape()
    {
        InitializeUnits();
        Shape.Image().LoadFromFile(JpegFile());
        Shape.SetDocBounds(0, 0, kShapeWidth, kShapeHeight);
    }
    TdtpBitmapShape Shape;
};

TPictureShape& PictureShape()
{
    static TPictureShape shape;
    return shape;
}

void SetCounters(benchmark::State& state)
{
    state.counters["threads"] = SharedThreadPool().ThreadCount();
}

void BM_DecodeThroughResource(benchmark::State& state)
{
    TdtpBitmapResource& image = PictureShape().Shape.Image();
    for (auto _ : state) {
        state.PauseTiming();
        image.ReleaseMemory();
        state.ResumeTiming();
        const auto picture = image.Bitmap();
        benchmark::DoNotOptimize(picture->Bits());
    }
    SetCounters(state);
}
BENCHMARK(BM_DecodeThroughResource)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: libjpeg's own command-line decoder on the same file (its start-up included).
void BM_Djpeg(benchmark::State& state)
{
    const std::string command = "djpeg -outfile /dev/null " + JpegFile();
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("djpeg is missing (libjpeg-turbo-progs)");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
}
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 300 dpi render cache of the shape: the whole picture stretched into 2400 x 1600 pixels.
void BM_Cache300Dpi(benchmark::State& state)
{
    const auto filter = static_cast<TStretchFilter>(state.range(0));
    TdtpBitmapShape& shape = PictureShape().Shape;
    TBitmap32 cache(2400, 1600);
    TdtpRenderInfo info;
    info.Scale = 300 / 25.4f;
    info.Quality = filter;
    for (auto _ : state) shape.Paint(cache, {0, 0, kShapeWidth, kShapeHeight}, true, info);
    SetCounters(state);
}
BENCHMARK(BM_Cache300Dpi)
    ->ArgName("filter")
    ->DenseRange(static_cast<int>(TStretchFilter::sfNearest), static_cast<int>(TStretchFilter::sfMitchell))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 1920 x 1080 view whose width shows half the picture's width: the view holds about a quarter of it.
void BM_ViewOfAQuarter(benchmark::State& state)
{
    TdtpBitmapShape& shape = PictureShape().Shape;
    TBitmap32 view(1920, 1080);
    const double scale = 1920 / (kShapeWidth / 2.0);
    TdtpRenderInfo info;
    info.Scale = static_cast<float>(scale);
    info.Quality = TStretchFilter::sfLinear;
    for (auto _ : state)
        shape.PaintView(view, {kShapeWidth / 4.0, kShapeHeight / 4.0, scale, scale}, true, info);
    SetCounters(state);
}
BENCHMARK(BM_ViewOfAQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
