// The pixel kernels behind shadows, glows and picture shrinking, at the sizes of a screen page (2.25 MP), a
// print page (5.3 MP) and a large export (56 MP). Goals: GaussBlurPlane at least 4 times as fast as libvips'
// approximate gaussblur of the same variance at window 12 and 8 times at window 59 (a 5 mm blur at 300 dpi),
// on one and two threads; MergeUnder and BoxDownsample close to the speed of a copy on the same threads.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "imaging/BoxBlur.h"
#include "imaging/dtpStretch.h"
#include "imaging/dtpUtil.h"
#include "platform/ThreadPool.h"

namespace {

struct TSize {
    int W, H;
};
constexpr TSize kSizes[] = {{1500, 1500}, {2820, 1880}, {8640, 6480}};

// The blur's plane: coverage blocks and noise. SC_BENCH_PLANE_<W>x<H> may name a file of little-endian
// 32-bit words to blur instead.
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

void SetWorkingSet(benchmark::State& state, int64_t bytes)
{
    state.counters["threads"] = SharedThreadPool().ThreadCount();
    state.counters["working_set_MB"] = static_cast<double>(bytes) / 1e6;
    const long cache = ::sysconf(_SC_LEVEL3_CACHE_SIZE);
    state.counters["beyond_cache"] = cache > 0 && bytes > cache ? 1 : 0;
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
    ->ArgsProduct({{0, 1, 2}, {1, 2}, {12, 59}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- GaussBlurPlane against libvips in the same process ----

void CheckVips(int result, const char* what)
{
    if (result) vips_error_exit("%s", what);
}

void StartVips()
{
    static const bool started = [] {
        if (VIPS_INIT("bench_imaging")) vips_error_exit("VIPS_INIT");
        // No operation cache: every repetition must compute its blur.
        vips_cache_set_max(0);
        return true;
    }();
    (void)started;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The same plane in memory, blurred by GaussBlurPlane on a pool of `threads` and by libvips' gaussblur with
// approximate precision on the same number of threads (vips_concurrency_set), at the sigma of four stacked
// boxes of the window, sqrt((r r - 1) / 3). libvips reads the plane as one band of 32-bit unsigned words
// without a copy and writes its result into a memory image, as our blur writes into its plane. The two run
// alternately in each repetition (which goes first alternates too), so that both see the same machine; the
// counters report the median of each and speedup = vips / ours. The benchmark's own time is ours.
void BM_GaussBlurVsVips(benchmark::State& state)
{
    StartVips();
    const TSize s = kSizes[state.range(0)];
    const int threads = static_cast<int>(state.range(1));
    const int radius = static_cast<int>(state.range(2));
    TThreadPool pool(static_cast<unsigned>(threads));
    vips_concurrency_set(threads);
    const TBitmap32 source = Plane(s);
    TBitmap32 plane(source);
    const double sigma = std::sqrt((double(radius) * radius - 1) / 3);
    std::vector<double> ours, theirs, oursCpu, theirsCpu;
    using TClock = std::chrono::steady_clock;
    // CPU time of the whole process as well: on a machine shared with other work the wall clock measures the
    // neighbours, while the processor time each blur consumes on all its threads does not.
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const auto runOurs = [&] {
        std::copy(source.Pixels().begin(), source.Pixels().end(), plane.Bits());
        const double cpu = cpuSeconds();
        const auto start = TClock::now();
        GaussBlurPlane(plane, static_cast<float>(radius), pool);
        benchmark::DoNotOptimize(plane.Bits());
        ours.push_back(std::chrono::duration<double>(TClock::now() - start).count());
        oursCpu.push_back(cpuSeconds() - cpu);
    };
    const auto runVips = [&] {
        const double cpu = cpuSeconds();
        const auto start = TClock::now();
        VipsImage* in = vips_image_new_from_memory(
            source.Bits(), static_cast<size_t>(source.PixelCount()) * 4, s.W, s.H, 1, VIPS_FORMAT_UINT);
        if (!in) vips_error_exit("new_from_memory");
        VipsImage* blurred = nullptr;
        CheckVips(vips_gaussblur(in, &blurred, sigma, "precision", VIPS_PRECISION_APPROXIMATE, nullptr),
                  "gaussblur");
        VipsImage* out = vips_image_new_memory();
        CheckVips(vips_image_write(blurred, out), "vips_image_write");
        benchmark::DoNotOptimize(VIPS_IMAGE_ADDR(out, 0, 0));
        g_object_unref(out);
        g_object_unref(blurred);
        g_object_unref(in);
        theirs.push_back(std::chrono::duration<double>(TClock::now() - start).count());
        theirsCpu.push_back(cpuSeconds() - cpu);
    };
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            runOurs();
            runVips();
        } else {
            runVips();
            runOurs();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(ours.back());
    }
    const double oursMs = Median(ours) * 1e3, vipsMs = Median(theirs) * 1e3;
    state.counters["ours_ms"] = oursMs;
    state.counters["vips_ms"] = vipsMs;
    state.counters["speedup"] = vipsMs / oursMs;
    state.counters["ours_cpu_ms"] = Median(oursCpu) * 1e3;
    state.counters["vips_cpu_ms"] = Median(theirsCpu) * 1e3;
    state.counters["cpu_speedup"] = Median(theirsCpu) / Median(oursCpu);
    state.counters["goal"] = radius >= 59 ? 8 : 4;
    state.counters["MP"] = double(s.W) * s.H / 1e6;
}
BENCHMARK(BM_GaussBlurVsVips)
    ->ArgNames({"size", "threads", "radius"})
    ->ArgsProduct({{0, 1, 2}, {1, 2}, {12, 59}})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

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
    SetWorkingSet(state, int64_t{s.W} * s.H * 12);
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
    SetWorkingSet(state, int64_t{s.W} * s.H * 4 + int64_t{dst.Width()} * dst.Height() * 4);
    SetMegapixels(state, s);
}
BENCHMARK(BM_BoxDownsample)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory-speed peer of the two routines above: a copy on the same pool, cut into as many chunks as they
// cut their work, reading and writing the bytes MergeUnder moves (two planes read, one written). Compare
// bytes_per_second. The working_set_MB and beyond_cache counters say which sizes no longer fit the last-level
// cache reported by the system, where all three are bound by memory rather than by arithmetic.
void BM_MemoryCopy(benchmark::State& state)
{
    const TSize s = kSizes[state.range(0)];
    const TBitmap32 a = Picture(s, 4);
    const TBitmap32 b = Picture(s, 5);
    TBitmap32 dst(s.W, s.H);
    const int64_t n = dst.PixelCount();
    TThreadPool& pool = SharedThreadPool();
    const size_t chunks = n < (int64_t{1} << 17) ? 1 : std::min<size_t>(pool.ThreadCount(), n >> 16);
    for (auto _ : state) {
        pool.ParallelFor(
            static_cast<size_t>(n),
            [&](size_t begin, size_t end) {
                const TColor32* pa = a.Bits();
                const TColor32* pb = b.Bits();
                TColor32* pd = dst.Bits();
                for (size_t i = begin; i < end; ++i) pd[i] = pa[i] | pb[i];
            },
            chunks);
        benchmark::DoNotOptimize(dst.Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n * 12);
    SetWorkingSet(state, n * 12);
    SetMegapixels(state, s);
}
BENCHMARK(BM_MemoryCopy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
