// ZPK against PNG (libpng at compression level 6) on the same pixels: a 2.25-megapixel logo (flat colours,
// soft edges, a transparent background) and a photograph-like picture (smooth shading with sensor noise).
// Each benchmark reports the encoded size as the counter "bytes".

#include <benchmark/benchmark.h>
#include <png.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "imaging/dtpRasterZpk.h"

namespace {

// 1500 x 1500 pixels gives the 2.25 megapixels of each test picture.
constexpr int kSide = 1500;

TBitmap32 LogoPicture()
{
    TBitmap32 b(kSide, kSide);
    b.Clear(0x00FFFFFF);
    const double c = kSide / 2.0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - c, y - c);
            // A ring with a one-pixel soft edge, a filled square and a stripe of text-like bars.
            double cover = std::clamp(std::min(d - 500, 600 - d) + 0.5, 0.0, 1.0);
            // The ring lies between radii 500 and 600, with half-pixel softening: d = 500 gives
            // cover 0.5, d = 501 gives 1 and d = 499.5 gives 0.
            TColor32 colour = 0x1F4E9A;
            // A 440 x 440 square at the centre, opaque. Its corners are about 311 from the centre,
            // so it never meets the ring.
            if (std::abs(x - c) < 220 && std::abs(y - c) < 220) {
                cover = 1;
                colour = 0xE8A317;
            }
            // Bars from y 1301 to 1379 and x 201 to 1299, alternating in 37-pixel columns: x = 230
            // gives 6 (a bar), x = 260 gives 7 (a gap). They override the ring where the two
            // cross.
            if (y > 1300 && y < 1380 && (x / 37) % 2 == 0 && x > 200 && x < 1300) {
                cover = 1;
                colour = 0x202020;
            }
            // Alpha goes into the top byte over an unpremultiplied colour; cover 0.5 gives 127
            // because the cast truncates. Pixels with cover 0 keep the transparent clear value.
            if (cover > 0) b.Pixel(x, y) = static_cast<TColor32>(cover * 255) << 24 | colour;
        }
    }
    return b;
}

TBitmap32 PhotoPicture()
{
    TBitmap32 b(kSide, kSide);
    // A fixed seed, so every run encodes the same noise.
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Each call draws a fresh noise sample, so the three channels of a pixel get
            // independent noise, clamped into 0..255.
            auto channel = [&](double base) {
                return static_cast<TColor32>(std::clamp(base + noise(random), 0.0, 255.0));
            };
            const double r = 128 + 90 * std::sin(x / 170.0) * std::cos(y / 230.0);
            const double g = 110 + 80 * std::sin((x + y) / 300.0);
            const double bl = 90 + 60 * std::cos(std::hypot(x - 600, y - 900) / 120.0);
            b.Pixel(x, y) = 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(bl);
        }
    }
    return b;
}

// Both pictures are built on the first call, which each benchmark makes before its timed loop. An
// argument of 0 selects the logo, and any other value the photograph.
const TBitmap32& Picture(int which)
{
    static const TBitmap32 logo = LogoPicture();
    static const TBitmap32 photo = PhotoPicture();
    return which == 0 ? logo : photo;
}

std::vector<uint8_t> ZpkEncode(const TBitmap32& picture)
{
    TMemoryStream stream;
    TZpkImage image;
    // SaveToStream takes a non-const bitmap; the picture is shared by every benchmark.
    image.SaveToStream(stream, const_cast<TBitmap32&>(picture));
    return stream.Data();
}

// libpng's write callback. The io pointer is the vector that png_set_write_fn registers below.
void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> PngEncode(const TBitmap32& picture)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a write error by longjmp back here, with a nonzero result; the structs are
    // freed and the error becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png write failed");
    }
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, picture.Width(), picture.Height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Set after png_write_info so it applies to the rows. It swaps B and R in each row and leaves
    // alpha last, which produces the RGBA the header declares.
    png_set_bgr(png);  // the pixels are B, G, R, A in memory
    for (int y = 0; y < picture.Height(); ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(picture.ScanLine(y)));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void PngDecode(const std::vector<uint8_t>& bytes, TBitmap32& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(image.message);
    // Asks for BGRA, which is the bitmap's memory order, so rows decode straight into Bits() with
    // no conversion.
    image.format = PNG_FORMAT_BGRA;
    picture.SetSize(static_cast<int>(image.width), static_cast<int>(image.height));
    // A row stride of 0 lets libpng compute it from the width and format; the bitmap was sized to
    // the image just above.
    if (!png_image_finish_read(&image, nullptr, picture.Bits(), 0, nullptr))
        throw std::runtime_error(image.message);
}

void BM_ZpkEncode(benchmark::State& state)
{
    const TBitmap32& picture = Picture(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) size = ZpkEncode(picture).size();
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_ZpkDecode(benchmark::State& state)
{
    // Encoded once, outside the loop, so only decoding is timed; the same holds for the PNG decode
    // row.
    const std::vector<uint8_t> file = ZpkEncode(Picture(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TMemoryStream stream(file);
        TZpkImage image;
        TBitmap32 bitmap;
        TPoint noLimit{0, 0};
        image.LoadFromStream(stream, bitmap, noLimit, 0);
        // Keeps the decoded pixels alive so the decode cannot be optimised away.
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}

void BM_PngEncode(benchmark::State& state)
{
    const TBitmap32& picture = Picture(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) size = PngEncode(picture).size();
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_PngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> file = PngEncode(Picture(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TBitmap32 bitmap;
        PngDecode(file, bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}

// The two decoders alternately on the same picture, each timed on its own (CPU time of this thread), so that
// both see the same machine; the counters give the medians and ratio = zpk / png, the goal being at most 1.5
// for the photograph.
void BM_ZpkVsPngDecode(benchmark::State& state)
{
    const TBitmap32& picture = Picture(static_cast<int>(state.range(0)));
    const std::vector<uint8_t> zpk = ZpkEncode(picture);
    const std::vector<uint8_t> png = PngEncode(picture);
    std::vector<double> zpkTimes, pngTimes;
    const auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    // Each iteration runs one ZPK decode and then one PNG decode, so drift in machine load reaches
    // both sides equally.
    for (auto _ : state) {
        double start = threadSeconds();
        {
            TMemoryStream stream(zpk);
            TZpkImage image;
            TBitmap32 bitmap;
            TPoint noLimit{0, 0};
            image.LoadFromStream(stream, bitmap, noLimit, 0);
            benchmark::DoNotOptimize(bitmap.Bits());
        }
        zpkTimes.push_back(threadSeconds() - start);
        start = threadSeconds();
        {
            TBitmap32 bitmap;
            PngDecode(png, bitmap);
            benchmark::DoNotOptimize(bitmap.Bits());
        }
        pngTimes.push_back(threadSeconds() - start);
    }
    // Takes a copy so each list can be sorted on its own. With the 15 iterations set below, index
    // 7 is the true middle.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["zpk_ms"] = median(zpkTimes) * 1e3;
    state.counters["png_ms"] = median(pngTimes) * 1e3;
    // Above 1 means ZPK decoded slower than PNG; for example 18 ms against 12 ms gives 1.5.
    state.counters["ratio"] = median(zpkTimes) / median(pngTimes);
}

// Argument 0 is the logo, 1 the photograph.
BENCHMARK(BM_ZpkEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZpkDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// A fixed, odd count of iterations, so each median is a single sample.
BENCHMARK(BM_ZpkVsPngDecode)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
