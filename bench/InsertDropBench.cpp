// Ten 12-megapixel JPEGs (4000 x 3000) dropped on a 1600 x 1000 view, one core: the drop reads each file
// once, adds its picture frame and the view paints the page with all ten, against the raster registry
// decoding the same ten files and nothing else, in the same run. Goal: the drop and its paint <= 1.3 x the
// decoding alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "imaging/dtpRasterFormats.h"
#include "tests/NullDocumentHost.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFiles = 10;

// Photograph-like pictures, each a little different, so that each decodes on its own; they go when the
// program ends.
struct TJpegFiles {
    TJpegFiles()
    {
        InitializeUnits();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("sc_bench_drop_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Folder = folder.string();
        TBitmap32 picture(kWidth, kHeight);
        for (int i = 0; i < kFiles; ++i) {
            for (int y = 0; y < kHeight; ++y) {
                TColor32* row = picture.ScanLine(y);
                for (int x = 0; x < kWidth; ++x) {
                    const uint32_t r = static_cast<uint32_t>((x * 255 / kWidth + 20 * i) & 255);
                    const uint32_t g = static_cast<uint32_t>(y * 255 / kHeight);
                    const uint32_t b = static_cast<uint32_t>(((x / 7) ^ (y / 5)) & 63) + 96;
                    row[x] = 0xFF000000u | r << 16 | g << 8 | b;
                }
            }
            Paths.push_back((folder / ("photo" + std::to_string(i) + ".jpg")).string());
            TdtpImageFiler filer;
            filer.SetFileName(Paths.back());
            filer.Save(&picture);
        }
    }
    ~TJpegFiles() { std::filesystem::remove_all(Folder); }

    std::string Folder;
    std::vector<std::string> Paths;
};

const std::vector<std::string>& JpegFiles()
{
    static const TJpegFiles files;
    return files.Paths;
}

void BM_DecodeTenJpegs(benchmark::State& state)
{
    const auto& files = JpegFiles();
    for (auto _ : state) {
        for (const std::string& file : files) {
            TBitmap32 bitmap;
            TdtpImageFiler filer;
            filer.SetFileName(file);
            filer.Load(&bitmap);
            benchmark::DoNotOptimize(bitmap.Pixel(0, 0));
        }
    }
}
BENCHMARK(BM_DecodeTenJpegs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DropTenJpegsAndPaint(benchmark::State& state)
{
    const auto& files = JpegFiles();
    TBitmap32 client(1600, 1000);
    for (auto _ : state) {
        state.PauseTiming();
        {
            TNullDocumentHost host(1600, 1000);
            TdtpDocument document;
            document.SetHost(&host);
            document.ZoomToPage();
            state.ResumeTiming();
            std::vector<const TdtpShape*> dropped;
            int offset = 0;
            TPoint point{300, 200};
            for (const std::string& file : files) {
                point.X += offset;
                point.Y += offset;
                offset += 10;
                dropped.push_back(document.DropImageFile(file, point, dropped));
            }
            document.PaintPage(client, {0, 0, 1600, 1000}, 1);
            benchmark::DoNotOptimize(client.Pixel(800, 500));
            state.PauseTiming();
            if (document.ShapeCount() != kFiles) state.SkipWithError("a picture did not land");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropTenJpegsAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
