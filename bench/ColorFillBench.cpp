// One step of the gradient bar's alpha slider and one gradient colour picked, on the real main window: the
// command on one selected 127 mm rectangle whose render cache at 300 dpi is 2.25 MP (the view zoomed to
// 11.8 pixels a millimetre), the gradient effect over that cache, the repaint of a 1600 x 1000 view and the
// panel synchronisation that follows. Goal: <= 60 ms a change on two cores (run under taskset -c 0,1).

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <memory>

#include "WindowBench.h"
#include "editor/commands/ColorFill.h"
#include "editor/commands/PanelSync.h"
#include "editor/panels/ColorButton.h"

namespace {

using TBenchWindow = TShapeBenchWindow;

void BM_GradientAlphaStep(benchmark::State& state)
{
    BenchApplication();
    TBenchWindow bench;
    auto& slider = bench.Control<QAbstractSlider>(ctl::XTBgradientAlpha1);
    for (auto _ : state) {
        slider.triggerAction(slider.value() > 128 ? QAbstractSlider::SliderSingleStepSub
                                                  : QAbstractSlider::SliderSingleStepAdd);
        bench.Paint();
    }
    state.counters["dpm"] = bench.Window.FDocument().ScreenDpm();
    state.counters["cache_MP"] = bench.Shape->DocWidth() * bench.Shape->DocHeight() *
                                 bench.Window.FDocument().ScreenDpm() * bench.Window.FDocument().ScreenDpm() /
                                 1e6;
}
BENCHMARK(BM_GradientAlphaStep)->Unit(benchmark::kMillisecond);

void BM_GradientColorPicked(benchmark::State& state)
{
    BenchApplication();
    TBenchWindow bench;
    auto& button = bench.Control<TColorButton>(ctl::CcbGradientColor1);
    bool red = false;
    for (auto _ : state) {
        red = !red;
        emit button.ColorPicked(red ? QColor(255, 0, 0) : QColor(0, 160, 0));
        bench.Paint();
    }
}
BENCHMARK(BM_GradientColorPicked)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
