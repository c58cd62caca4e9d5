// The layers grid on the real main window (offscreen) over a page of 500 shapes: a refresh after a change
// that leaves the rows as they were, a refresh that finds every row changed, and one step of the Layers
// dock's opacity slider on one selected shape, which must rewrite that shape's row alone. Goal: <= 5 ms a
// refresh on one core.

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <QApplication>

#include "WindowBench.h"
#include "editor/commands/CommandStates.h"
#include "editor/commands/LayerNames.h"
#include "editor/panels/LayersPanel.h"

namespace {

constexpr int kShapes = 500;

struct TLayersBenchWindow {
    TWindowBenchServices Services;
    TfrmMain Window{Services, {}};
    TLayerGrid* Grid = nullptr;

    TLayersBenchWindow()
    {
        InitializeUnits();
        Window.resize(1600, 1000);
        Window.show();
        TdtpDocument& document = Window.FDocument();
        for (int i = 0; i < kShapes; ++i) {
            auto shape = std::make_unique<TdtpRectangleShape>();
            TdtpShape* placed = shape.get();
            GiveEffectStack(*placed);
            document.AddShape(std::move(shape));
            placed->SetDocBounds(static_cast<float>(i % 20) * 5, static_cast<float>(i / 20) * 5, 4, 4);
            SetDefaultLayerName(Window.Context(), placed);
        }
        document.GetShape(kShapes / 2)->SetSelected(true);
        Window.Controller().FDocumentSelectionChanged();
        QApplication::processEvents();
        Grid = Window.findChild<TLayerGrid*>(QString::fromLatin1(ctl::grdlayerOptions.data()));
    }
};

void BM_RefreshLayerGridOf500Shapes(benchmark::State& state)
{
    BenchApplication();
    TLayersBenchWindow bench;
    for (auto _ : state) refreshLayerGrid(bench.Window.Context());
    state.counters["rows rewritten"] = bench.Grid->RowsRewritten();
}
BENCHMARK(BM_RefreshLayerGridOf500Shapes)->Unit(benchmark::kMillisecond);

// The worst case of a refresh: every row differs from the one shown (another page of 500 shapes).
void BM_RewriteEvery500Rows(benchmark::State& state)
{
    BenchApplication();
    TLayersBenchWindow bench;
    std::vector<TLayerRow> rows = LayerRowsOf(bench.Window.FDocument());
    const QVariantList first = LayerRowsValue(rows).toList();
    for (TLayerRow& row : rows) row.Opacity = "50%";
    const QVariantList second = LayerRowsValue(rows).toList();
    bool which = false;
    for (auto _ : state) {
        bench.Grid->SetRows(which ? first : second);
        which = !which;
    }
    state.counters["rows rewritten"] = bench.Grid->RowsRewritten();
}
BENCHMARK(BM_RewriteEvery500Rows)->Unit(benchmark::kMillisecond);

void BM_LayersOpacityStepOnOneOf500(benchmark::State& state)
{
    BenchApplication();
    TLayersBenchWindow bench;
    auto& slider =
        *bench.Window.findChild<QAbstractSlider*>(QString::fromLatin1(ctl::tbarOpacityCommon.data()));
    int rewritten = 0;
    for (auto _ : state) {
        slider.triggerAction(slider.value() > 100 ? QAbstractSlider::SliderSingleStepSub
                                                  : QAbstractSlider::SliderSingleStepAdd);
        rewritten = std::max(rewritten, bench.Grid->RowsRewritten());
        QApplication::processEvents();
    }
    state.counters["rows rewritten"] = rewritten;
}
BENCHMARK(BM_LayersOpacityStepOnOneOf500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
