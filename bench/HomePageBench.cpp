// The start page's template list filled from one category of 500 thumbnails of 80 x 60 (PNG, written by Qt):
// each read through the raster registry, stretched onto its white 80 x 80 picture and listed. Goal: one fill
// in at most 250 ms on one core (run the binary under taskset -c 0).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <filesystem>

#include "content/ui/UnitHomepage.h"
#include "engine/Units.h"
#include "tests/QuietHomePageHost.h"

namespace fs = std::filesystem;

namespace {

QApplication& Application()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_homepage";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// 500 thumbnails with a gradient each, so that every file decodes to its own pixels.
std::string MakeContent()
{
    std::string pattern = (fs::temp_directory_path() / "sc-homepage-bench-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    const fs::path folder = root / "Thumbnails" / "Templates" / "Bench";
    fs::create_directories(folder);
    for (int i = 0; i < 500; ++i) {
        QImage image(80, 60, QImage::Format_RGB32);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                image.setPixel(x, y, qRgb((x * 3 + i) & 255, (y * 4) & 255, i & 255));
        image.save(QString::fromStdString((folder / ("Template" + std::to_string(i) + ".png")).string()),
                   "PNG");
    }
    return root.string();
}

void BM_FillTemplateList500(benchmark::State& state)
{
    Application();
    InitializeUnits();
    static const std::string content = MakeContent();
    TQuietHomePageHost host;
    THomePageEnvironment environment;
    environment.ContentFolder = content;
    TfrmHomePage page(host, environment);
    for (auto _ : state) {
        std::vector<std::string> files =
            page.FillTemplateList(*page.AdvHomeTemplatePack, *page.LvTemplateView, page.ilTemplates, content);
        if (files.size() != 500) state.SkipWithError("the category does not list 500 thumbnails");
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_FillTemplateList500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
