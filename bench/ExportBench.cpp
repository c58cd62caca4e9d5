// The export of a 127 mm page at 300 dpi (1500 x 1500 pixels) with 20 polygon shapes carrying drop shadows
// and frames, to PNG as the export wizard writes it (the PNG writer's highest compression): the render and
// the encoding apart, then both together. The wizard's own waits (500 and 200 ms for its progress display)
// are not part of the work measured. Run on two cores: `taskset -c 0,1 build/release/bench/bench_export`.
// Goal: render and encoding together at most 1 s on 2 cores.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "editor/models/ExportModel.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "imaging/dtpRasterFormats.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/ThreadPool.h"
#include "tests/ShapeGridScene.h"

namespace {

constexpr int kSide = 1500;

struct TExportScene {
    TdtpDocument Document;
    TExportScene()
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
        BuildExportScene(Document, 20);
    }
    // As an export finds the page: the caches of the screen's scale do not fit the export's.
    std::unique_ptr<TBitmap32> Render()
    {
        Document.CurrentPage()->FreeRenderCaches();
        return RenderPageForExport(*Document.CurrentPage(), kSide, kSide, dtPrinter, [] {});
    }
};

const std::string& OutputFile()
{
    static const std::string file = (std::filesystem::temp_directory_path() / "sc-bench-export.png").string();
    return file;
}

void WritePng(TBitmap32& picture)
{
    std::unique_ptr<TdtpRaster> raster = TdtpImageFiler::FindSaveFormat(".png")->Create();
    ConfigureWriter(*raster, TImageWriterOptions{});
    raster->SaveToFile(OutputFile(), picture);
}

void BM_ExportRender(benchmark::State& state)
{
    TExportScene scene;
    for (auto _ : state) {
        auto picture = scene.Render();
        benchmark::DoNotOptimize(picture->Bits());
    }
    state.counters["threads"] = SharedThreadPool().ThreadCount();
}
BENCHMARK(BM_ExportRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportEncodePng(benchmark::State& state)
{
    TExportScene scene;
    auto picture = scene.Render();
    for (auto _ : state) WritePng(*picture);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(OutputFile()));
}
BENCHMARK(BM_ExportEncodePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportToPng(benchmark::State& state)
{
    TExportScene scene;
    for (auto _ : state) {
        auto picture = scene.Render();
        WritePng(*picture);
    }
    state.counters["threads"] = SharedThreadPool().ThreadCount();
}
BENCHMARK(BM_ExportToPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
