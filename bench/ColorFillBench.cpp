// One step of the gradient bar's alpha slider and one gradient colour picked, on the real main window: the
// command on one selected 127 mm rectangle whose render cache at 300 dpi is 2.25 MP (the view zoomed to
// 11.8 pixels a millimetre), the gradient effect over that cache, the repaint of a 1600 x 1000 view and the
// panel synchronisation that follows. Goal: <= 60 ms a change on two cores (run under taskset -c 0,1).

#include <benchmark/benchmark.h>

#include <QAbstractSlider>
#include <QApplication>
#include <memory>

#include "../tests/editor/PanelStandIns.h"
#include "editor/QtServices.h"
#include "editor/commands/ColorFill.h"
#include "editor/commands/PanelSync.h"
#include "editor/panels/ColorButton.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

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
    static char name[] = "bench_color_fill";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the windows' last events must still find it.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

constexpr float kShapeMm = 127;
constexpr double kCacheDpm = 1500 / kShapeMm;

struct TBenchWindow {
    TBenchServices Services;
    TfrmMain Window{Services, {}};
    TdtpRectangleShape* Shape = nullptr;

    TBenchWindow()
    {
        InitializeUnits();
        Window.resize(1600, 1000);
        Window.show();
        TdtpDocument& document = Window.FDocument();
        auto shape = std::make_unique<TdtpRectangleShape>();
        Shape = shape.get();
        GiveEffectStack(*Shape);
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
};

void BM_GradientAlphaStep(benchmark::State& state)
{
    Application();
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
    Application();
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
