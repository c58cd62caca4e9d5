// Hostile projects of under 1 MB (tests/peers/hostile_projects.py writes them, and the project's own fuzz
// seed of thousands of missing pages): each opened and its first page shown as the view shows it, at the
// screen's 96 dpi and zoomed in four times. Every one should show within 2 s on one core. Then the fuzz
// target's work on the seed of thousands of missing pages (open, save, open again), which should take well
// under a second even under the sanitizers, and an export of 16384 x 16384 pixels rendered band by band as
// the wizard hands the bands to a writer. Then the writers that keep the bands aside or take only some of
// them (GIF, interlaced PNG, icon) and the metafiles, each writing an export of 8192 x 8192 pixels band by
// band: the time, the file's size and how far the process's peak grew (peak_MiB; the picture alone would
// be 256 MiB).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/models/ExportModel.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "imaging/PictureBands.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/GlyphOutlines.h"
#include "platform/Streams.h"
#include "tests/ShapeGridScene.h"

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "sc-bench-hostile-XXXXXX").string();
        std::filesystem::path made = ::mkdtemp(pattern.data());
        const std::string command = "/usr/bin/python3 '" SC_SOURCE_DIR "/tests/peers/hostile_projects.py' '" +
                                    made.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        std::filesystem::copy_file(SC_SOURCE_DIR "/tests/fuzz/corpus/project_open/many-pages.mkw",
                                   made / "many-pages.mkw");
        return made;
    }();
    return folder;
}

void OpenAndShow(const std::string& file)
{
    TdtpDocument document;
    document.OnShowMessage = [](TdtpDocument*, const std::string&) {};
    document.LoadFromFile(file);
    TdtpPage* page = document.CurrentPage();
    if (!page) return;
    page->EnsureLoaded();
    for (const float scale : {3.78f, 15.12f}) {
        TBitmap32 bitmap(1200, 800);
        TdtpRenderInfo info;
        info.Device = dtScreen;
        info.Scale = scale;
        page->Paint(bitmap, {0, 0, 1200 / scale, 800 / scale}, true, info);
    }
    document.TellBrokenFiles();
}

void BM_OpenAndShow(benchmark::State& state, const char* name)
{
    InitializeUnits();
    SetGlyphFontConfigFile(SC_SOURCE_DIR "/tests/fixtures/fonts/fonts.conf");
    const std::string file = (Folder() / name).string();
    for (auto _ : state) OpenAndShow(file);
}

void BM_SaveAndReopen(benchmark::State& state, const char* name)
{
    InitializeUnits();
    const std::string file = (Folder() / name).string();
    for (auto _ : state) {
        TdtpDocument document;
        document.LoadFromFile(file);
        TMemoryStream saved;
        document.SaveToStream(saved);
        saved.SetPosition(0);
        TdtpDocument reloaded;
        reloaded.LoadFromStream(saved);
        benchmark::DoNotOptimize(reloaded.PageCount());
    }
}

void BM_ExportInBands(benchmark::State& state)
{
    InitializeUnits();
    TdtpDocument document;
    BuildExportScene(document, 20);
    constexpr int kSide = 16384, kRows = 256;
    TBitmap32 band(kSide, kRows);
    for (auto _ : state)
        for (int top = 0; top < kSide; top += kRows) {
            band.Clear(0);
            RenderPageBand(*document.CurrentPage(), kSide, kSide, top, band, dtPrinter, [] {});
        }
}

// The process's peak resident size in MiB, started again from the current size first when reset.
double PeakMiB(bool reset)
{
    if (reset) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

void BM_WriteInBands(benchmark::State& state, const char* extension, TImageWriterOptions options)
{
    InitializeUnits();
    TdtpDocument document;
    BuildExportScene(document, 20);
    constexpr int kSide = 8192;
    const std::string file = (Folder() / (std::string("export.") + extension)).string();
    double grown = 0;
    for (auto _ : state) {
        const double before = PeakMiB(true);
        std::unique_ptr<TdtpRaster> writer = TdtpImageFiler::FindSaveFormat(std::string(".") + extension)->Create();
        ConfigureWriter(*writer, options);
        // Bands of 4 M pixels, as the wizard cuts them.
        TPictureBands bands(kSide, kSide, (1 << 22) / kSide, [&](int top, TBitmap32& band) {
            RenderPageBand(*document.CurrentPage(), kSide, kSide, top, band, dtPrinter, [] {});
        });
        writer->SaveBandsToFile(file, bands);
        grown = PeakMiB(false) - before;
    }
    state.counters["peak_MiB"] = grown;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}

TImageWriterOptions Interlaced()
{
    TImageWriterOptions options;
    options.PngInterlace = true;
    return options;
}

TImageWriterOptions Icon()
{
    TImageWriterOptions options;
    options.IconWidth = options.IconHeight = 128;
    return options;
}

}  // namespace

BENCHMARK_CAPTURE(BM_WriteInBands, gif, "gif", TImageWriterOptions{})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WriteInBands, interlaced_png, "png", Interlaced())->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WriteInBands, icon, "ico", Icon())->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WriteInBands, emf, "emf", TImageWriterOptions{})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WriteInBands, wmf, "wmf", TImageWriterOptions{})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SaveAndReopen, many_pages, "many-pages.mkw")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ExportInBands)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, many_pages, "many-pages.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, plaintext, "plaintext.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, accents, "accents.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, polytext, "polytext.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, polytexts, "polytexts.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, glyphs, "glyphs.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, longtext, "longtext.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, freehand, "freehand.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, outline, "outline.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, framed16, "framed16.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, ellipses4, "ellipses4.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_OpenAndShow, polytext63, "polytext63.mkw")->Unit(benchmark::kMillisecond)->Iterations(1);
