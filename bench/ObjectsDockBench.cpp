// The Objects dock filled from one category of 1,000 thumbnails of 200 x 200 (PNG, written by Qt) on the real
// main window: each thumbnail's top 32 rows decoded into its white 32 x 32 icon and listed with its caption
// and its red or black look. Goal: one fill in at most 250 ms on one core (run the binary under taskset -c
// 0).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QImage>
#include <QListWidget>
#include <filesystem>
#include <fstream>

#include "WindowBench.h"
#include "editor/models/ObjectLibrary.h"
#include "editor/frame/unitLib.h"

namespace fs = std::filesystem;

namespace {

constexpr int kThumbnails = 1000;
constexpr int kSide = 200;

// The window's folders under a fresh temporary home, so that the dock lists only the bench's category.
void UseTemporaryHome()
{
    std::string pattern = (fs::temp_directory_path() / "sc-objects-bench-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
}

// Thumbnails with a gradient each, so that every file decodes to its own pixels; every other object is on
// the machine.
void MakeCategory()
{
    const fs::path thumbnails = fs::path(ContentFolder) / "Thumbnails" / "Objects" / "Bench";
    const fs::path objects = fs::path(ContentFolder) / "Objects" / "Bench";
    fs::create_directories(thumbnails);
    fs::create_directories(objects);
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    for (int i = 0; i < kThumbnails; ++i) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                image.setPixel(x, y, qRgba((x + i) & 255, (y * 3) & 255, i & 255, 128 + (x & 127)));
        const std::string name = "Object" + std::to_string(i);
        image.save(QString::fromStdString((thumbnails / ("TB_" + name + ".png")).string()), "PNG");
        if (i % 2 == 0) std::ofstream(objects / (name + ".png")) << "x";
    }
}

void BM_FillObjectsDock1000(benchmark::State& state)
{
    BenchApplication();
    UseTemporaryHome();
    InitializeUnits();
    TWindowBenchServices services;
    TfrmMain window(services, {});
    MakeCategory();
    BuildObjectLibrary(window.Context());
    TObjectLibrary& library = *ObjectLibraryOf(window.State());
    auto* list = window.findChild<QListWidget*>(QString::fromLatin1(ctl::ListViewObjectView.data()));
    for (auto _ : state) {
        loadObjectThumbnails(window.Context(), library);
        benchmark::DoNotOptimize(list->count());
    }
    if (list->count() != kThumbnails) state.SkipWithError("the dock did not list every thumbnail");
}
BENCHMARK(BM_FillObjectsDock1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
