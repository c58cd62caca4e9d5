// The shadow, blur and frame effects at print resolution (300 dpi), with libvips doing the same work on the
// same pixels in memory with the same number of threads, so that bench/peers/effects_vips.sh can print the
// ratio from one run.
//
// Goals: the shadow at most 30 ms per megapixel on one thread (2.25 and 5.3 MP); the re-render of a shape
// after a setter (its drawing plus the effect) at most 50 ms on a 2.25 MP cache with one or two threads, the
// blurs at 15 mm.
//
// The effects run on the program's shared thread pool, which takes as many threads as the process may use:
// SC_BENCH_THREADS=n restricts the process to n cores before the pool starts (libvips gets the same count).

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "engine/Units.h"
#include "engine/effects/dtpBlurEffects.h"
#include "engine/effects/dtpFrameEffects.h"
#include "engine/effects/dtpShadowEffects.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/Raster2D.h"
#include "platform/ThreadPool.h"

#if defined(SC_HAVE_VIPS)
#include <vips/vips.h>
#endif

namespace {

constexpr float kDotsPerMm = 300 / 25.4f;

struct TSize {
    int W, H;
};
constexpr TSize kSizes[] = {{1500, 1500}, {2300, 2300}};

void SetMegapixels(benchmark::State& state, TSize s)
{
    const double mp = double(s.W) * s.H / 1e6;
    state.counters["MP"] = mp;
    state.counters["threads"] = SharedThreadPool().ThreadCount();
    state.counters["ms_per_MP"] = benchmark::Counter(
        mp * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A shape's render cache as the effects find it: an anti-aliased star filling the box, with the margins of a
// shadow of 1.5 mm blur (18 pixels) left transparent around it.
TBitmap32 ShapeCache(TSize s)
{
    TBitmap32 b(s.W, s.H);
    b.SetCombineMode(TCombineMode::cmMerge);
    const double margin = 2.25 * kDotsPerMm + 24;
    const double cx = s.W / 2.0, cy = s.H / 2.0, r = std::min(s.W, s.H) / 2.0 - margin;
    TArrayOfDoublePoint star;
    for (int i = 0; i < 10; ++i) {
        const double a = i * std::numbers::pi / 5, radius = i % 2 ? r * 0.45 : r;
        star.push_back({cx + radius * std::sin(a), cy - radius * std::cos(a)});
    }
    PolyPolygonFS(b, {star}, 0xFF3366CC, TPolyFillMode::pfAlternate);
    return b;
}

TdtpRenderInfo PrintInfo()
{
    TdtpRenderInfo info;
    info.Device = dtPrinter;
    info.Scale = kDotsPerMm;
    return info;
}

// Each iteration filters a fresh copy of the cache, as every render does; the copy is not timed.
template <class Effect>
void RunEffect(benchmark::State& state, Effect& effect)
{
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 cache = ShapeCache(s);
    const TdtpRenderInfo info = PrintInfo();
    TBitmap32 work;
    for (auto _ : state) {
        state.PauseTiming();
        work = cache;
        state.ResumeTiming();
        effect.Apply(work, info);
        benchmark::DoNotOptimize(work.Bits());
    }
    SetMegapixels(state, s);
}

void BM_Shadow(benchmark::State& state)
{
    TdtpShadowEffect shadow;
    RunEffect(state, shadow);
}
BENCHMARK(BM_Shadow)->ArgName("size")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Blur(benchmark::State& state)
{
    TdtpBlurEffect glow;
    glow.SetOBlur(1.5f);
    RunEffect(state, glow);
}
BENCHMARK(BM_Blur)->ArgName("size")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame needs its owner's box and render transform.
void BM_Frame(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    TdtpPolygonShape owner;
    const float margin = 3.5f;
    owner.SetDocBounds(0, 0, s.W / kDotsPerMm - 2 * margin, s.H / kDotsPerMm - 2 * margin);
    owner.SetTransform({kDotsPerMm, 0, 0, kDotsPerMm, margin * kDotsPerMm, margin * kDotsPerMm});
    auto frame = std::make_unique<TdtpFrameEffect>();
    TdtpFrameEffect& effect = *frame;
    owner.AddEffect(std::move(frame));
    RunEffect(state, effect);
}
BENCHMARK(BM_Frame)->ArgName("size")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- re-render after a setter ----

// A star whose render cache, with the margins of its one effect, is 1500 x 1500 pixels (2.25 MP).
struct TRerender {
    std::unique_ptr<TdtpStarShape> Shape = std::make_unique<TdtpStarShape>();
    TBitmap32 Dest{8, 8};

    explicit TRerender(std::unique_ptr<TdtpEffect> effect)
    {
        InitializeUnits();
        Shape->SetFillColor(RGB(20, 150, 140));
        Shape->SetOutlineWidth(0.5f);
        Shape->AddEffect(std::move(effect));
        Shape->SetDocBounds(0, 0, 10, 10);
        const float side = 1500 / kDotsPerMm - 0.02f;
        Shape->SetDocBounds(0, 0, side - Shape->RenderMarginLeft() - Shape->RenderMarginRight(),
                            side - Shape->RenderMarginTop() - Shape->RenderMarginBottom());
    }
    // Renders the cache anew, as a repaint after the setter does.
    void Render() { Shape->Paint(Dest, Shape->GetOuterRect(), true, PrintInfo()); }
    double CacheMegapixels() const
    {
        return double(Shape->RenderCache()->Width()) * Shape->RenderCache()->Height() / 1e6;
    }
};

template <class Setter>
void RunRerender(benchmark::State& state, std::unique_ptr<TdtpEffect> effect, Setter set)
{
    TRerender r(std::move(effect));
    r.Render();
    TdtpEffect* e = r.Shape->GetEffect(0);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        set(*e, flip);
        r.Render();
    }
    state.counters["cache_MP"] = r.CacheMegapixels();
    state.counters["threads"] = SharedThreadPool().ThreadCount();
}

void BM_RerenderShadow(benchmark::State& state)
{
    auto shadow = std::make_unique<TdtpShadowEffect>();
    shadow->SetBlur(15);
    RunRerender(state, std::move(shadow), [](TdtpEffect& e, bool flip) {
        static_cast<TdtpShadowEffect&>(e).SetIntensity(flip ? 0.8f : 0.7f);
    });
}
BENCHMARK(BM_RerenderShadow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RerenderBlur(benchmark::State& state)
{
    auto glow = std::make_unique<TdtpBlurEffect>();
    glow->SetOBlur(15);
    RunRerender(state, std::move(glow), [](TdtpEffect& e, bool flip) {
        static_cast<TdtpBlurEffect&>(e).SetOColor(flip ? clRed : clBlue);
    });
}
BENCHMARK(BM_RerenderBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RerenderFrame(benchmark::State& state)
{
    RunRerender(state, std::make_unique<TdtpFrameEffect>(), [](TdtpEffect& e, bool flip) {
        static_cast<TdtpFrameEffect&>(e).SetFrameColor(flip ? clRed : clBlack);
    });
}
BENCHMARK(BM_RerenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- libvips on the same pixels ----

#if defined(SC_HAVE_VIPS)

// Stops the run with libvips' message when one of its operations fails.
void Check(int result, const char* what)
{
    if (result) vips_error_exit("%s", what);
}

// The image marked as sRGB with alpha, which composite2 needs to know how to blend; takes over the reference.
VipsImage* AsSrgb(VipsImage* image)
{
    VipsImage* marked;
    Check(vips_copy(image, &marked, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), "copy");
    g_object_unref(image);
    return marked;
}

// The cache's bytes as a 4-band image in memory (B, G, R, A in each pixel) without a copy.
VipsImage* WrapCache(const TBitmap32& cache)
{
    VipsImage* image = vips_image_new_from_memory(cache.Bits(), static_cast<size_t>(cache.PixelCount()) * 4,
                                                  cache.Width(), cache.Height(), 4, VIPS_FORMAT_UCHAR);
    if (!image) vips_error_exit("new_from_memory");
    return AsSrgb(image);
}

// Evaluates the pipeline into a memory image, which is what the effects produce.
void Materialise(VipsImage* image)
{
    VipsImage* out = vips_image_new_memory();
    Check(vips_image_write(image, out), "vips_image_write");
    g_object_unref(out);
}

// Four stacked boxes of the effect's window have this sigma.
double SigmaOf(float radiusMm)
{
    const double r = std::nearbyint(radiusMm * double{kDotsPerMm});
    return std::sqrt((r * r - 1) / 3);
}

void BM_VipsShadow(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 cache = ShapeCache(s);
    const int dx = static_cast<int>(std::nearbyint(2.0 * kDotsPerMm));
    const int dy = static_cast<int>(std::nearbyint(1.0 * kDotsPerMm));
    for (auto _ : state) {
        VipsImage* in = WrapCache(cache);
        VipsImage *alpha, *blurred, *moved, *ink, *shadow, *merged;
        Check(vips_extract_band(in, &alpha, 3, nullptr), "extract_band");
        Check(
            vips_gaussblur(alpha, &blurred, SigmaOf(1.5f), "precision", VIPS_PRECISION_APPROXIMATE, nullptr),
            "gaussblur");
        Check(vips_embed(blurred, &moved, dx, dy, s.W, s.H, nullptr), "embed");
        Check(vips_black(&ink, s.W, s.H, "bands", 3, nullptr), "black");
        Check(vips_bandjoin2(ink, moved, &shadow, nullptr), "bandjoin2");
        shadow = AsSrgb(shadow);
        Check(vips_composite2(shadow, in, &merged, VIPS_BLEND_MODE_OVER, nullptr), "composite2");
        Materialise(merged);
        for (VipsImage* i : {in, alpha, blurred, moved, ink, shadow, merged}) g_object_unref(i);
    }
    SetMegapixels(state, s);
}
BENCHMARK(BM_VipsShadow)->ArgName("size")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsBlur(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 cache = ShapeCache(s);
    for (auto _ : state) {
        VipsImage* in = WrapCache(cache);
        VipsImage *alpha, *blurred;
        Check(vips_extract_band(in, &alpha, 3, nullptr), "extract_band");
        Check(
            vips_gaussblur(alpha, &blurred, SigmaOf(1.5f), "precision", VIPS_PRECISION_APPROXIMATE, nullptr),
            "gaussblur");
        Materialise(blurred);
        for (VipsImage* i : {in, alpha, blurred}) g_object_unref(i);
    }
    SetMegapixels(state, s);
}
BENCHMARK(BM_VipsBlur)->ArgName("size")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsFrame(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 cache = ShapeCache(s);
    // The plate is ready-made: what is timed is its composite under the shape.
    TBitmap32 plateBits(s.W, s.H);
    plateBits.Clear(0xFFFFFFFFu);
    for (auto _ : state) {
        VipsImage* in = WrapCache(cache);
        VipsImage* plate = WrapCache(plateBits);
        VipsImage* merged;
        Check(vips_composite2(plate, in, &merged, VIPS_BLEND_MODE_OVER, nullptr), "composite2");
        Materialise(merged);
        for (VipsImage* i : {in, plate, merged}) g_object_unref(i);
    }
    SetMegapixels(state, s);
}
BENCHMARK(BM_VipsFrame)->ArgName("size")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

// Keeps the process, and so the shared pool, to the first n cores it may use.
void RestrictThreads()
{
    const char* text = std::getenv("SC_BENCH_THREADS");
    const int wanted = text ? std::atoi(text) : 0;
    if (wanted <= 0) return;
    cpu_set_t allowed, chosen;
    CPU_ZERO(&chosen);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    sched_setaffinity(0, sizeof chosen, &chosen);
}

}  // namespace

int main(int argc, char** argv)
{
    RestrictThreads();
#if defined(SC_HAVE_VIPS)
    if (VIPS_INIT(argv[0])) vips_error_exit("VIPS_INIT");
    vips_concurrency_set(static_cast<int>(SharedThreadPool().ThreadCount()));
    vips_cache_set_max(0);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
