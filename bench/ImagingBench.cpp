// The pixel kernels behind shadows, glows and picture shrinking, at the sizes of a screen page (2.25 MP), a
// print page (5.3 MP) and a large export (56 MP). Goals: GaussBlurPlane at most 15 ms per megapixel on one
// thread and 9 on two; MergeUnder and BoxDownsample close to memory speed.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "imaging/dtpStretch.h"
#include "imaging/dtpUtil.h"
#include "platform/ThreadPool.h"

namespace {

struct TSize {
    int W, H;
};
constexpr TSize kSizes[] = {{1500, 1500}, {2820, 1880}, {8640, 6480}};

// The blur's plane; bench/peers hands the same plane to libvips through SC_BENCH_PLANE_<W>x<H> (a file of
// little-endian 32-bit words) so that both blur the same data.
TBitmap32 Plane(TSize s)
{
    TBitmap32 b(s.W, s.H);
    const std::string variable = "SC_BENCH_PLANE_" + std::to_string(s.W) + "x" + std::to_string(s.H);
    if (const char* file = std::getenv(variable.c_str())) {
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(b.Bits()), static_cast<std::streamsize>(b.PixelCount() * 4));
        if (in) return b;
    }
    std::mt19937 random(1);
    for (int y = 0; y < s.H; ++y)
        for (int x = 0; x < s.W; ++x) b.Pixel(x, y) = ((x / 64 + y / 64) % 2) ? 65280 : (random() % 65281);
    return b;
}

TBitmap32 Picture(TSize s, uint32_t seed)
{
    TBitmap32 b(s.W, s.H);
    std::mt19937 random(seed);
    for (TColor32& p : b.Pixels()) p = random();
    return b;
}

void SetMegapixels(benchmark::State& state, TSize s)
{
    const double mp = double(s.W) * s.H / 1e6;
    state.counters["MP"] = mp;
    state.counters["ms_per_MP"] = benchmark::Counter(
        mp * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GaussBlurPlane(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    TThreadPool pool(static_cast<unsigned>(state.range(1)));
    const TBitmap32 source = Plane(s);
    TBitmap32 plane(source);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(source.Pixels().begin(), source.Pixels().end(), plane.Bits());
        state.ResumeTiming();
        GaussBlurPlane(plane, static_cast<float>(state.range(2)), pool);
        benchmark::DoNotOptimize(plane.Bits());
    }
    SetMegapixels(state, s);
}
BENCHMARK(BM_GaussBlurPlane)
    ->ArgNames({"size", "threads", "radius"})
    ->ArgsProduct({{0, 1, 2}, {1, 2}, {12}})
    ->Args({1, 1, 60})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MergeUnder(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    TBitmap32 source = Picture(s, 1);
    for (size_t i = 0; i < source.Pixels().size(); i += 2) source.Bits()[i] |= 0xFF000000;
    const TBitmap32 under = Picture(s, 2);
    TBitmap32 top(source);
    for (auto _ : state) {
        // Every merge starts from the same half-opaque picture: merged in place over and over, the picture
        // would turn opaque and the benchmark would time a pass that finds nothing to do.
        state.PauseTiming();
        std::copy(source.Pixels().begin(), source.Pixels().end(), top.Bits());
        state.ResumeTiming();
        MergeUnder(top, under, 255);
        benchmark::DoNotOptimize(top.Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.W * s.H * 12);
    SetMegapixels(state, s);
}
BENCHMARK(BM_MergeUnder)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoxDownsample(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 src = Picture(s, 3);
    TBitmap32 dst(s.W * 2 / 5, s.H * 2 / 5);
    for (auto _ : state) {
        BoxDownsample(dst, dst.BoundsRect(), src, src.BoundsRect());
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.W * s.H * 4);
    SetMegapixels(state, s);
}
BENCHMARK(BM_BoxDownsample)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading and writing the same bytes once: the memory speed the two routines above are measured against.
void BM_MemoryCopy(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 src = Picture(s, 4);
    TBitmap32 dst(s.W, s.H);
    for (auto _ : state) {
        std::copy(src.Pixels().begin(), src.Pixels().end(), dst.Bits());
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.W * s.H * 8);
}
BENCHMARK(BM_MemoryCopy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
