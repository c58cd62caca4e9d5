// Each mask re-rendering the alpha of a 2.25 MP render cache (1500 x 1500, the box 1400 x 1400 inside it),
// the whole effect from reading the alpha to writing it back. Goal: at most 50 ms per mask with one or two
// threads. The threads are the cores the process may use (bench/peers/masks_vips.sh runs the binary under
// taskset with one and with two). Beside them, libvips in the same run and on as many threads: gaussblur
// for the feather, resize with the linear kernel for the picture mask.

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

#include "engine/Units.h"
#include "engine/effects/dtpMaskEffects.h"
#include "platform/Raster2D.h"
#include "platform/ThreadPool.h"

namespace {

constexpr int kSide = 1500;
constexpr int kBox = 1400;
constexpr int kPictureSide = 600;

// A shape rendered into the cache: an ellipse filling the box, anti-aliased.
TBitmap32 Cache()
{
    TBitmap32 bitmap(kSide, kSide);
    TArrayOfDoublePoint ellipse;
    for (int i = 0; i < 720; ++i) {
        const double t = i * 2 * 3.141592653589793 / 720;
        ellipse.push_back({kSide / 2.0 + kBox / 2.0 * std::cos(t), kSide / 2.0 + kBox / 2.0 * std::sin(t)});
    }
    PolyPolygonFS(bitmap, {ellipse}, 0xFF3060C0, TPolyFillMode::pfAlternate);
    return bitmap;
}

TBitmap32 Picture()
{
    TBitmap32 picture(kPictureSide, kPictureSide);
    std::mt19937 random(7);
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x) {
            const uint32_t v = static_cast<uint32_t>((x * 255 / kPictureSide + random() % 32) & 0xFF);
            picture.Pixel(x, y) = 0xFF000000u | v << 16 | (255 - v) << 8 | ((x ^ y) & 0xFF);
        }
    return picture;
}

void SetCounters(benchmark::State& state)
{
    state.counters["threads"] = SharedThreadPool().ThreadCount();
    state.counters["MP"] = kSide * double(kSide) / 1e6;
}

// The effect runs in a shape whose render transform puts the box at (50, 50) of the cache.
struct TMaskedShape {
    TMaskedShape()
    {
        InitializeUnits();
        shape.SetDocBounds(0, 0, kBox / 10.0f, kBox / 10.0f);
        shape.SetTransform(TAffineMatrix{10, 0, 0, 10, (kSide - kBox) / 2.0, (kSide - kBox) / 2.0});
        auto owned = std::make_unique<TdtpMaskEffect>();
        effect = owned.get();
        shape.AddEffect(std::move(owned));
    }
    TdtpEffectShape shape;
    TdtpMaskEffect* effect = nullptr;
};

void RunEffect(benchmark::State& state, TMaskedShape& masked)
{
    const TBitmap32 source = Cache();
    TBitmap32 bitmap(source);
    const TdtpRenderInfo info;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(source.Pixels().begin(), source.Pixels().end(), bitmap.Bits());
        state.ResumeTiming();
        masked.effect->Apply(bitmap, info);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    SetCounters(state);
}

void BM_FeatherMask(benchmark::State& state)
{
    TMaskedShape masked;
    auto mask = std::make_unique<TdtpFeatherMask>();
    mask->SetFeather(0.01f * static_cast<float>(state.range(0)));
    masked.effect->AddMask(std::move(mask));
    RunEffect(state, masked);
}
BENCHMARK(BM_FeatherMask)->ArgName("percent")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BitmapMask(benchmark::State& state)
{
    TMaskedShape masked;
    auto mask = std::make_unique<TdtpBitmapMask>();
    const TBitmap32 picture = Picture();
    mask->Image().SetBitmap(&picture);
    mask->SetRotation(static_cast<uint8_t>(state.range(0)));
    masked.effect->AddMask(std::move(mask));
    RunEffect(state, masked);
}
BENCHMARK(BM_BitmapMask)->ArgName("rotation")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PolygonMask(benchmark::State& state)
{
    TMaskedShape masked;
    auto mask = std::make_unique<TdtpPolygonMask>();
    mask->SetShape(static_cast<uint8_t>(state.range(0)));
    masked.effect->AddMask(std::move(mask));
    RunEffect(state, masked);
}
BENCHMARK(BM_PolygonMask)
    ->ArgName("shape")
    ->DenseRange(msEllipse, msStar)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- libvips on the same data and threads ----

void StartVips()
{
    static const bool started = [] {
        if (VIPS_INIT("bench_masks") != 0) return false;
        vips_concurrency_set(static_cast<int>(SharedThreadPool().ThreadCount()));
        vips_cache_set_max(0);  // every run computes anew
        return true;
    }();
    if (!started) throw std::runtime_error("libvips does not start");
}

// The feather's blur: one box of window r per axis has the variance of a Gaussian of sigma sqrt((r^2 - 1)
// / 12). On the alpha plane as one band of bytes.
void BM_VipsGaussblur(benchmark::State& state)
{
    StartVips();
    const TBitmap32 cache = Cache();
    TByteMap alpha;
    alpha.ReadFrom(cache, TConversionType::ctAlpha);
    int window = static_cast<int>(std::lround(0.01 * static_cast<double>(state.range(0)) * kBox));
    if (window % 2 == 0) ++window;
    const double sigma = std::sqrt((window * window - 1) / 12.0);
    VipsImage* in =
        vips_image_new_from_memory(alpha.Bits(), size_t{kSide} * kSide, kSide, kSide, 1, VIPS_FORMAT_UCHAR);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        uint8_t* data = nullptr;
        size_t size = 0;
        if (vips_gaussblur(in, &out, sigma, "precision", VIPS_PRECISION_APPROXIMATE, nullptr) == 0) {
            data = static_cast<uint8_t*>(vips_image_write_to_memory(out, &size));
            benchmark::DoNotOptimize(data);
        }
        g_free(data);
        if (out) g_object_unref(out);
    }
    g_object_unref(in);
    SetCounters(state);
}
BENCHMARK(BM_VipsGaussblur)->ArgName("percent")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture mask's stretch: the picture enlarged into the box with the linear kernel, four bands.
void BM_VipsResizeLinear(benchmark::State& state)
{
    StartVips();
    const TBitmap32 picture = Picture();
    VipsImage* in = vips_image_new_from_memory(picture.Bits(), size_t(picture.PixelCount()) * 4, kPictureSide,
                                               kPictureSide, 4, VIPS_FORMAT_UCHAR);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        uint8_t* data = nullptr;
        size_t size = 0;
        if (vips_resize(in, &out, double(kBox) / kPictureSide, "kernel", VIPS_KERNEL_LINEAR, nullptr) == 0) {
            data = static_cast<uint8_t*>(vips_image_write_to_memory(out, &size));
            benchmark::DoNotOptimize(data);
        }
        g_free(data);
        if (out) g_object_unref(out);
    }
    g_object_unref(in);
    SetCounters(state);
}
BENCHMARK(BM_VipsResizeLinear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
