// One step of an effect slider on the real main window, to the repainted view: the command on one selected
// 127 mm rectangle whose render cache at 300 dpi is 2.25 MP (the view zoomed to 11.8 pixels a millimetre),
// the effect over that cache, the repaint of a 1600 x 1000 view and the panel synchronisation that follows.
// The shadow's opacity slider, and the blur slider next to its 15 mm end. Goal: <= 50 ms a step, on one
// thread and on two (SC_BENCH_THREADS=1, then 2). Twenty steps before one paint render the shape once: the
// "renders" counter of the last case says how often the chain ran.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <QAbstractSlider>
#include <QApplication>
#include <cstdlib>
#include <memory>

#include "../tests/editor/PanelStandIns.h"
#include "editor/QtServices.h"
#include "editor/commands/EffectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "platform/ThreadPool.h"

namespace {

// The real services, whose waits run on the clock, without the start page and the prompts, which would wait
// for a user.
class TBenchServices : public TQtServices {
public:
    void RunStartPage(THomePageHost&) override {}
    TModalResult MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
};

QApplication& Application()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_effect_panels";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the windows' last events must still find it.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// Counts how often the shape's effect chain ran: each run of the chain renders the shape anew.
class TCountingEffect : public TdtpEffect {
public:
    explicit TCountingEffect(int& runs) : FRuns(runs) {}
    void Apply(TBitmap32&, const TdtpRenderInfo&) override { ++FRuns; }

private:
    int& FRuns;
};

constexpr float kShapeMm = 127;
constexpr double kCacheDpm = 1500 / kShapeMm;

struct TBenchWindow {
    TBenchServices Services;
    TfrmMain Window{Services, {}};
    TdtpRectangleShape* Shape = nullptr;
    int Renders = 0;

    TBenchWindow()
    {
        InitializeUnits();
        Window.resize(1600, 1000);
        Window.show();
        TdtpDocument& document = Window.FDocument();
        auto shape = std::make_unique<TdtpRectangleShape>();
        Shape = shape.get();
        GiveEffectStack(*Shape);
        Shape->AddEffect(std::make_unique<TCountingEffect>(Renders));
        document.AddShape(std::move(shape));
        Shape->SetDocBounds(0, 0, kShapeMm, kShapeMm);
        Shape->SetSelected(true);
        document.SetFocusedShape(Shape);
        Window.Controller().FDocumentSelectionChanged();
        // After the window's first zoom to the page.
        Paint();
        document.SetZoomPercent(
            static_cast<float>(document.ZoomPercent() * kCacheDpm / document.ScreenDpm()));
        Paint();
    }

    template <class T>
    T& Control(std::string_view name)
    {
        return *Window.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }

    void Paint()
    {
        QApplication::processEvents();
        Window.repaint();
    }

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
    Application();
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
    Application();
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
    Application();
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
