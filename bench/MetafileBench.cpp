// Metafile playback of hostile 1 MB files into a 1000 x 1000 bitmap: each must finish within a second (the
// player's work budget stops it), and an ordinary clip-art file for comparison.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Metafile.h"

// fontconfig keeps what it parsed from the system's configuration without freeing it; that is not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr size_t kFileBytes = 1 << 20;

class TEmf {
public:
    void Record(uint32_t type, const std::vector<uint32_t>& words)
    {
        Put(type);
        Put(static_cast<uint32_t>(8 + 4 * words.size()));
        for (uint32_t w : words) Put(w);
        ++FCount;
    }
    size_t Size() const { return FBody.size() + 128; }
    // 1000 x 1000 pixels on a 96 dpi reference device, logical units = pixels.
    std::vector<uint8_t> Data() const
    {
        std::vector<uint8_t> out;
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        const uint32_t frame = 26458;  // 1000 pixels in hundredths of a millimetre
        const uint32_t total = static_cast<uint32_t>(108 + FBody.size() + 20);
        for (uint32_t v : {1u, 108u, 0u, 0u, 999u, 999u, 0u, 0u, frame - 1, frame - 1, 0x464D4520u, 0x10000u,
                           total, uint32_t(FCount + 2)})
            put(v);
        put(16);
        for (uint32_t v : {0u, 0u, 0u, 960u, 960u, 254u, 254u, 0u, 0u, 0u, 254000u, 254000u}) put(v);
        out.insert(out.end(), FBody.begin(), FBody.end());
        for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) put(v);
        return out;
    }

private:
    void Put(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) FBody.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> FBody;
    int FCount = 0;
};

// Fills a file to 1 MB with repeats of one step.
std::vector<uint8_t> Filled(const std::function<void(TEmf&, int)>& prologue,
                            const std::function<void(TEmf&, int)>& step)
{
    TEmf emf;
    prologue(emf, 0);
    for (int i = 0; emf.Size() < kFileBytes - 4096; ++i) step(emf, i);
    return emf.Data();
}

void NoPrologue(TEmf&, int) {}

std::vector<uint8_t> FullRectangles()
{
    return Filled(NoPrologue, [](TEmf& e, int) { e.Record(43, {0, 0, 1000, 1000}); });
}

std::vector<uint8_t> XorRectangles()
{
    return Filled([](TEmf& e, int) { e.Record(20, {7}); },  // R2_XORPEN
                  [](TEmf& e, int i) {
                      e.Record(43, {uint32_t(i % 7), 0, 1000, 1000});
                  });
}

std::vector<uint8_t> OneHugePolygon()
{
    TEmf emf;
    std::vector<uint32_t> words{0, 0, 1000, 1000};
    const uint32_t count = (kFileBytes - 4096) / 4;
    words.push_back(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A zigzag across the whole picture: every edge crosses it.
        const uint16_t x = static_cast<uint16_t>((i * 7919) % 1000),
                       y = static_cast<uint16_t>((i * 104729) % 1000);
        words.push_back(x | (uint32_t{y} << 16));
    }
    emf.Record(86, words);  // POLYGON16
    return emf.Data();
}

std::vector<uint8_t> WidePenLines()
{
    return Filled(
        [](TEmf& e, int) {
            e.Record(38, {1, 0, 400, 0, 0x0000FF});  // a 400-pixel pen
            e.Record(37, {1});
        },
        [](TEmf& e, int i) {
            e.Record(27, {uint32_t(i % 1000), 0});
            e.Record(54, {uint32_t(999 - i % 1000), 999});
        });
}

std::vector<uint8_t> ClipChurn()
{
    return Filled(NoPrologue, [](TEmf& e, int i) {
        const uint32_t x = static_cast<uint32_t>((i * 37) % 990), y = static_cast<uint32_t>((i * 91) % 990);
        e.Record(29, {x, y, x + 5, y + 5});  // EXCLUDECLIPRECT: the clip gains a hole each time
        if (i % 64 == 63) e.Record(43, {0, 0, 1000, 1000});
    });
}

std::vector<uint8_t> BigText()
{
    return Filled(
        [](TEmf& e, int) {
            std::vector<uint32_t> font(1 + 23, 0);
            font[0] = 1;
            font[1] = static_cast<uint32_t>(-900);  // a 900-pixel em
            font[5] = 400;
            e.Record(82, font);
            e.Record(37, {1});
        },
        [](TEmf& e, int) {
            std::vector<uint32_t> words{0, 0, 1000, 1000, 1, 0, 0, 0, 900, 64, 76, 0, 0, 0, 0, 0, 204};
            for (int k = 0; k < 32; ++k) words.push_back(0x00570057u);  // "WW"
            for (int k = 0; k < 64; ++k) words.push_back(20);           // advances
            e.Record(84, words);
        });
}

std::vector<uint8_t> StretchedBitmaps()
{
    return Filled(NoPrologue, [](TEmf& e, int) {
        std::vector<uint32_t> words{0, 0,  1000, 1000, 0,  0, 0,          0,    2,
                                    2, 80, 40,   120,  16, 0, 0x00660046, 1000, 1000};
        // A 2 x 2 24-bit bitmap stretched over the whole picture with SRCINVERT.
        for (uint32_t v : {40u, 2u, 2u, 0x00180001u, 0u, 16u, 0u, 0u, 0u, 0u}) words.push_back(v);
        for (int k = 0; k < 4; ++k) words.push_back(0x00FF00FFu);
        e.Record(81, words);
    });
}

// Ordinary clip art: a thousand small filled and outlined polygons.
std::vector<uint8_t> ClipArt()
{
    TEmf emf;
    emf.Record(39, {1, 0, 0x2080C0, 0});
    emf.Record(38, {2, 0, 2, 0, 0x000000});
    emf.Record(37, {1});
    emf.Record(37, {2});
    for (int i = 0; i < 1000; ++i) {
        const uint32_t x = static_cast<uint32_t>((i * 37) % 950), y = static_cast<uint32_t>((i * 53) % 950);
        emf.Record(86, {x, y, x + 50, y + 50, 4, x | (y << 16), (x + 50) | (y << 16),
                        (x + 40) | ((y + 50) << 16), x | ((y + 30) << 16)});
    }
    return emf.Data();
}

void Play(benchmark::State& state, std::vector<uint8_t> (*make)())
{
    const std::vector<uint8_t> bytes = make();
    const TMetafile metafile(bytes);
    TBitmap32 bitmap(1000, 1000);
    for (auto _ : state) {
        PlayMetafile(metafile, bitmap, {0, 0, 1000, 1000});
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK_CAPTURE(Play, FullRectangles, FullRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Play, XorRectangles, XorRectangles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Play, OneHugePolygon, OneHugePolygon)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Play, WidePenLines, WidePenLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Play, ClipChurn, ClipChurn)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Play, BigText, BigText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Play, StretchedBitmaps, StretchedBitmaps)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Play, ClipArt, ClipArt)->Unit(benchmark::kMillisecond);
