// One step of an effect slider on the real main window, to the repainted view: the command on one selected
// 127 mm rectangle whose render cache at 300 dpi is 2.25 MP (the view zoomed to 11.8 pixels a millimetre),
// the effect over that cache, the repaint of a 1600 x 1000 view and the panel synchronisation that follows.
// The shadow's opacity slider, and the blur slider next to its 15 mm end. Goal: <= 50 ms a step, on one
// thread and on two (SC_BENCH_THREADS=1, then 2). Twenty steps before one paint render the shape once: the
// "renders" counter of the last case says how often the chain ran.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <QAbstractSlider>
#include <cstdlib>
#include <memory>

#include "WindowBench.h"
#include "editor/commands/EffectCommands.h"
#include "editor/commands/PanelSync.h"
#include "platform/ThreadPool.h"

namespace {

// Counts how often the shape's effect chain ran: each run of the chain renders the shape anew.
class TCountingEffect : public TdtpEffect {
public:
    explicit TCountingEffect(int& runs) : FRuns(runs) {}
    void Apply(TBitmap32&, const TdtpRenderInfo&) override { ++FRuns; }

private:
    int& FRuns;
};

struct TRenderCount {
    int Renders = 0;
};

// The rectangle with a counter of its renders after its fixed effects; the counter is made first, as a base.
struct TBenchWindow : TRenderCount, TShapeBenchWindow {
    TBenchWindow() : TShapeBenchWindow(std::make_unique<TCountingEffect>(Renders)) {}

    // One step of the user's, back and forth between low and high.
    void Step(QAbstractSlider& slider, int low, int high)
    {
        if (slider.value() >= high) Up = false;
        if (slider.value() <= low) Up = true;
        slider.triggerAction(Up ? QAbstractSlider::SliderSingleStepAdd
                                : QAbstractSlider::SliderSingleStepSub);
    }
    bool Up = true;

    void Count(benchmark::State& state)
    {
        state.counters["threads"] = SharedThreadPool().ThreadCount();
        state.counters["cache_MP"] = Shape->DocWidth() * Shape->DocHeight() * Window.FDocument().ScreenDpm() *
                                     Window.FDocument().ScreenDpm() / 1e6;
    }
};

void BM_ShadowOpacityStep(benchmark::State& state)
{
    BenchApplication();
    TBenchWindow bench;
    auto& slider = bench.Control<QAbstractSlider>(ctl::XTBShadowOpacity2);
    slider.setValue(500);
    for (auto _ : state) {
        bench.Step(slider, 400, 600);
        bench.Paint();
    }
    bench.Count(state);
}
BENCHMARK(BM_ShadowOpacityStep)->Unit(benchmark::kMillisecond);

void BM_BlurStepAt15mm(benchmark::State& state)
{
    BenchApplication();
    TBenchWindow bench;
    auto& slider = bench.Control<QAbstractSlider>(ctl::XiTrackBarBlurRadius);
    slider.setValue(990);
    for (auto _ : state) {
        bench.Step(slider, 990, 1000);
        bench.Paint();
    }
    bench.Count(state);
}
BENCHMARK(BM_BlurStepAt15mm)->Unit(benchmark::kMillisecond);

void BM_TwentyShadowStepsOnePaint(benchmark::State& state)
{
    BenchApplication();
    TBenchWindow bench;
    auto& slider = bench.Control<QAbstractSlider>(ctl::XTBShadowOpacity2);
    slider.setValue(500);
    bench.Paint();
    int rendersPerPaint = 0;
    for (auto _ : state) {
        const int before = bench.Renders;
        for (int i = 0; i < 20; ++i) bench.Step(slider, 400, 600);
        bench.Paint();
        rendersPerPaint = bench.Renders - before;
    }
    state.counters["renders"] = rendersPerPaint;
    bench.Count(state);
}
BENCHMARK(BM_TwentyShadowStepsOnePaint)->Unit(benchmark::kMillisecond);

// Keeps the process, and so the shared pool, to the first n cores it may use.
void RestrictThreads()
{
    const char* text = std::getenv("SC_BENCH_THREADS");
    const int wanted = text ? std::atoi(text) : 0;
    if (wanted <= 0) return;
    cpu_set_t allowed, chosen;
    CPU_ZERO(&chosen);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &chosen);
            ++taken;
        }
    sched_setaffinity(0, sizeof chosen, &chosen);
}

}  // namespace

int main(int argc, char** argv)
{
    RestrictThreads();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
