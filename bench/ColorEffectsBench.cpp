// The colour, emboss, gradient and texture effects on shape caches of a 127 mm shape at 300 dpi (2.25 MP) and
// of one with the largest shadow margins (5.3 MP), each beside the libvips operation nearest to it on the
// same pixels. Goals: a colour effect or the emboss re-renders after a setter in at most 50 ms at 2.25 MP on
// one or two cores (run under taskset; the shared pool takes the cores it may use); every gradient direction
// at most 10 ms per megapixel and a texture at most 20 (resampling included) on one core.
// bench/peers/effects_vips.sh prints the ratios.

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "engine/Units.h"
#include "engine/effects/dtpColorEffects.h"
#include "engine/effects/dtpEmbossEffects.h"
#include "engine/effects/dtpGradientEffects.h"
#include "engine/effects/dtpTextureEffects.h"

namespace {

struct TSize {
    int W, H;
};
constexpr TSize kSizes[] = {{1500, 1500}, {2300, 2300}};
constexpr float kScale = 11.811f;  // 300 dpi in dots per mm

// A shape cache: colours that change from pixel to pixel (no two neighbours alike, the worst case for the
// colour memo), antialiased-looking partial alpha at block edges and transparent blocks between them.
TBitmap32 Cache(TSize s)
{
    TBitmap32 b(s.W, s.H);
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x) {
            const bool inside = ((x / 96 + y / 96) % 3) != 0;
            const int edge = std::min(x % 96, y % 96);
            const uint32_t a = !inside ? 0 : edge < 4 ? 64 * edge + 3 : 255;
            b.Pixel(x, y) = Color32(static_cast<uint8_t>(x * 255 / s.W), static_cast<uint8_t>(y * 255 / s.H),
                                    static_cast<uint8_t>(x + y), static_cast<uint8_t>(a));
        }
    return b;
}

void SetMegapixels(benchmark::State& state, TSize s)
{
    const double mp = double(s.W) * s.H / 1e6;
    state.counters["MP"] = mp;
    state.counters["ms_per_MP"] = benchmark::Counter(
        mp * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each iteration: a parameter changes (rebuilding what the effect derives from it), then the effect runs over
// a fresh copy of the cache.
template <class TSetup>
void RunEffect(benchmark::State& state, TdtpEffect& effect, TSetup&& change)
{
    InitializeUnits();
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 source = Cache(s);
    TBitmap32 bitmap(source);
    TdtpRenderInfo info;
    info.Scale = kScale;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(source.Pixels().begin(), source.Pixels().end(), bitmap.Bits());
        state.ResumeTiming();
        change(++step & 1);
        effect.Apply(bitmap, info);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    SetMegapixels(state, s);
}

void BM_BrightContr(benchmark::State& state)
{
    TdtpBrightContrEffect effect;
    RunEffect(state, effect, [&](bool odd) { effect.SetBrightness(odd ? 20.0f : -15.0f); });
}
void BM_HSLAdjust(benchmark::State& state)
{
    TdtpHSLAdjustEffect effect;
    effect.SetSaturation(0.1f);
    RunEffect(state, effect, [&](bool odd) { effect.SetHue(odd ? 0.25f : 0.4f); });
}
void BM_Sepia(benchmark::State& state)
{
    TdtpSepiaEffect effect;
    RunEffect(state, effect, [&](bool odd) { effect.SetDepth(odd ? 30 : 40); });
}
void BM_Emboss(benchmark::State& state)
{
    TdtpEmbossEffect effect;
    RunEffect(state, effect, [&](bool odd) { effect.SetEmboss(odd ? 2 : 3); });
}
BENCHMARK(BM_BrightContr)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HSLAdjust)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sepia)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Emboss)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Gradient(benchmark::State& state)
{
    TdtpGradientEffect effect;
    effect.SetColor2(0xFF2040C0);
    effect.SetDirection(static_cast<TdtpGradientDirection>(state.range(1)));
    RunEffect(state, effect, [&](bool odd) { effect.SetFillMethod(odd ? gfmCol1ToCol2 : gfmCol1Col2Col1); });
}
BENCHMARK(BM_Gradient)
    ->ArgNames({"size", "direction"})
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, 8, 1)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 300-pixel picture tiled at half the render resolution (each tile resampled to twice its size), or
// stretched over the whole box.
void BM_Texture(benchmark::State& state)
{
    InitializeUnits();
    const TSize s = kSizes[state.range(0)];
    const bool tiled = state.range(1) != 0;
    TdtpEffectShape shape;
    shape.SetDocBounds(0, 0, s.W / kScale, s.H / kScale);
    auto owned = std::make_unique<TdtpTextureEffect>();
    TdtpTextureEffect& effect = *owned;
    shape.AddEffect(std::move(owned));
    const TBitmap32 picture = Cache({300, 300});
    effect.Texture().SetBitmap(&picture);
    effect.SetRenderDpm(kScale / 2);
    effect.SetTiled(tiled);
    RunEffect(state, effect, [&](bool odd) { effect.SetOffsetX(odd ? 1.0f : 2.5f); });
}
BENCHMARK(BM_Texture)
    ->ArgNames({"size", "tiled"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- libvips on the same pixels (VIPS_CONCURRENCY sets its threads) ---------------------------------------

struct TVipsImage {
    VipsImage* Image = nullptr;
    ~TVipsImage()
    {
        if (Image) g_object_unref(Image);
    }
};

template <class TOperation>
void RunVips(benchmark::State& state, TOperation&& operation)
{
    static std::once_flag once;
    std::call_once(once, [] {
        VIPS_INIT("bench_effects");
        // Every run must compute: libvips would otherwise hand back the cached result of the same operation.
        vips_cache_set_max(0);
    });
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 source = Cache(s);
    TVipsImage in;
    in.Image = vips_image_new_from_memory(source.Bits(), static_cast<size_t>(source.PixelCount()) * 4, s.W,
                                          s.H, 4, VIPS_FORMAT_UCHAR);
    for (auto _ : state) {
        TVipsImage out;
        if (!operation(in.Image, &out.Image)) {
            state.SkipWithError(vips_error_buffer());
            return;
        }
        size_t size = 0;
        void* pixels = vips_image_write_to_memory(out.Image, &size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
    }
    SetMegapixels(state, s);
}

void BM_VipsMaplut(benchmark::State& state)
{
    TVipsImage lut;
    vips_identity(&lut.Image, nullptr);
    RunVips(state,
            [&](VipsImage* in, VipsImage** out) { return vips_maplut(in, out, lut.Image, nullptr) == 0; });
}
void BM_VipsHSV(benchmark::State& state)
{
    RunVips(state, [](VipsImage* in, VipsImage** out) {
        TVipsImage hsv;
        return vips_sRGB2HSV(in, &hsv.Image, nullptr) == 0 && vips_HSV2sRGB(hsv.Image, out, nullptr) == 0;
    });
}
void BM_VipsRecomb(benchmark::State& state)
{
    TVipsImage matrix;
    matrix.Image = vips_image_new_matrixv(4, 3, 0.238, 0.68, 0.082, 0.0, 0.238, 0.68, 0.082, 0.0, 0.238, 0.68,
                                          0.082, 0.0);
    RunVips(state, [&](VipsImage* in, VipsImage** out) {
        TVipsImage mixed;
        return vips_recomb(in, &mixed.Image, matrix.Image, nullptr) == 0 &&
               vips_cast(mixed.Image, out, VIPS_FORMAT_UCHAR, nullptr) == 0;
    });
}
void BM_VipsConv(benchmark::State& state)
{
    TVipsImage mask;
    mask.Image = vips_image_new_matrixv(3, 3, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, -1.0);
    vips_image_set_double(mask.Image, "scale", 2);
    vips_image_set_double(mask.Image, "offset", 128);
    RunVips(state, [&](VipsImage* in, VipsImage** out) {
        return vips_conv(in, out, mask.Image, "precision", VIPS_PRECISION_INTEGER, nullptr) == 0;
    });
}
BENCHMARK(BM_VipsMaplut)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsHSV)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsRecomb)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsConv)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
