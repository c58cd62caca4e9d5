// One tick of the screen colour picker's timer on an X display: the grab of the pixels around the pointer,
// their mean and the magnifier's repaint, for the 3 x 3 and 5 x 5 methods. Goal: <= 2 ms a tick on a
// 1920 x 1080 screen. Run it on X11 (xvfb-run -s '-screen 0 1920x1080x24' bench_color_picker); without a
// display it says so and measures nothing.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "WindowBench.h"
#include "editor/QtServices.h"
#include "editor/commands/ColorPicker.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/frame/unitLib.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "platform/SettingsStore.h"

namespace {

// The real services without the start page and the prompts, reading the X display.
class TBenchServices : public TWindowBenchServices {
public:
    TScreenSource& Screen() override { return *Source; }
    std::unique_ptr<TScreenSource> Source = MakeX11ScreenSource();
};

QApplication* Application()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The pick reads its method from the settings; a bench keeps them away from the user's own.
    static const std::string config = (std::filesystem::temp_directory_path() / "sc-bench-picker").string();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "bench_color_picker";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the window's last events must still find it.
    static auto* application = new QApplication(argc, argv);
    return application;
}

void PickerTick(benchmark::State& state)
{
    if (Application() == nullptr) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    InitializeUnits();
    TSettingsStore().WriteString(ColorPickerKey, ColorPickerMethodValue, std::to_string(state.range(0)));
    TBenchServices services;
    TfrmMain window(services, {});
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    TEditorContext& ctx = window.Context();
    // The magnifier paints only where it is seen.
    ctx.Frames.SetValue(frames::AdvToolBarPager, 1);
    ColorPicker1Click(ctx);
    QApplication::processEvents();
    bColorPickerClick(ctx);
    auto* magnifier = window.findChild<QWidget*>(QString::fromLatin1(ctl::MagBox.data()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PickTimerTick(ctx, kColorPickerBar));
        magnifier->repaint();
    }
    EndPick(ctx);
}
BENCHMARK(PickerTick)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
