// What a person waits for in the real main window (offscreen) on the 25-page project of WindowProject.h:
// a click on a page never shown, a click back on a page already seen, a click on a shape, the Color tab,
// the window's creation with the project, Save after every page was changed, and the current page's export
// to PNG at 300 dpi (1500 x 1500). Each row reports the CPU time of all the program's threads. Goals: a page
// switch at most 100 ms, a click on a shape and the Color tab at most 50 ms, the start at most 0.5 s, the
// save at most 0.5 s on one core (`taskset -c 0 build/release/bench/bench_window`), the export at most
// 0.25 s on two. Then hostile projects of tests/peers/hostile_projects.py named on the window's command
// line, as a person opens a mailed file, up to the window shown and what it left out told, beside a start
// with no file: each should take at most 2 s more than the blank start on one core, and grow the process's
// peak by at most 512 MiB (peak_MiB).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/PeakMemory.h"
#include "WindowBench.h"
#include "bench/WindowProject.h"
#include "editor/models/ExportModel.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/PageCommands.h"
#include "editor/panels/Ribbon.h"
#include "engine/dtpPage.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "platform/GlyphOutlines.h"

namespace fs = std::filesystem;

namespace {

// The project's folder, made once and removed at the end of the run.
class TBenchFolder {
public:
    TBenchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "sc-bench-window-XXXXXX").string();
        FPath = ::mkdtemp(pattern.data());
        InitializeUnits();
        FProject = WriteWindowProject(FPath);
    }
    ~TBenchFolder()
    {
        std::error_code error;
        fs::remove_all(FPath, error);
    }
    const std::string& Path() const { return FPath; }
    const std::string& Project() const { return FProject; }

private:
    std::string FPath;
    std::string FProject;
};

const TBenchFolder& Folder()
{
    static const TBenchFolder folder;
    return folder;
}

// The window with the project opened from its command line, shown and painted.
struct TProjectWindow {
    TWindowBenchServices Services;
    TfrmMain Window;

    TProjectWindow() : Window(Services, {Folder().Project()})
    {
        Window.resize(1600, 1000);
        Window.show();
        Settle();
    }

    // The events a person's action posted, and the paints they asked for, all run.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    TDocumentView& View()
    {
        return *Window.DocumentFrame()->View();
    }
    QListView& Pages()
    {
        return *Window.findChild<QListView*>(QString::fromLatin1(ctl::lvThumbs.data()));
    }

    void ClickPage(int index)
    {
        QListView& list = Pages();
        const QModelIndex item = list.model()->index(index, 0);
        list.scrollTo(item);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(item).center());
        Settle();
    }

    void ClickShape(int index)
    {
        TdtpDocument& document = Window.FDocument();
        const TdtpPage& page = *document.CurrentPage();
        const TFloatRect r = page.GetShape(index)->GetDocBoundingRect(false);
        const TFloatPoint at = document.DocToClient(
            {page.DocLeft() + (r.Left + r.Right) / 2, page.DocTop() + (r.Top + r.Bottom) / 2});
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {},
                          QPoint(static_cast<int>(at.X), static_cast<int>(at.Y)));
        Settle();
    }

    void ClickTab(int index)
    {
        QTabBar& tabs = *Window.findChild<TRibbonPager*>(QString::fromLatin1(frames::AdvToolBarPager.data()))
                             ->Tabs();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
        Settle();
    }
};

// The processor time of the calling thread, in milliseconds.
double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// What a page switch cost the interface thread alone (the rest ran on the pool), per click.
void CountInterfaceThread(benchmark::State& state, double ms)
{
    state.counters["ui_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
}

void BM_PageSwitchFirstVisit(benchmark::State& state)
{
    BenchApplication();
    TProjectWindow bench;
    int page = 0;
    const double started = ThreadMs();
    for (auto _ : state) bench.ClickPage(++page);
    CountInterfaceThread(state, ThreadMs() - started);
    state.counters["page"] = bench.Window.FDocument().CurrentPageIndex();
}
BENCHMARK(BM_PageSwitchFirstVisit)
    ->Iterations(kWindowProjectPages - 1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_PageSwitchBack(benchmark::State& state)
{
    BenchApplication();
    TProjectWindow bench;
    bench.ClickPage(1);
    int page = 1;
    const double started = ThreadMs();
    for (auto _ : state) bench.ClickPage(page = 1 - page);
    CountInterfaceThread(state, ThreadMs() - started);
}
BENCHMARK(BM_PageSwitchBack)->Iterations(20)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SelectShape(benchmark::State& state)
{
    BenchApplication();
    TProjectWindow bench;
    // Shapes of the first row by turns, none of them under another.
    int shape = 0;
    for (auto _ : state) bench.ClickShape(shape = (shape + 1) % 8);
    state.counters["selected"] = bench.Window.FDocument().SelectedCount();
}
BENCHMARK(BM_SelectShape)->Iterations(20)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_ColorTab(benchmark::State& state)
{
    BenchApplication();
    TProjectWindow bench;
    bench.ClickShape(0);
    for (auto _ : state) {
        bench.ClickTab(1);
        state.PauseTiming();
        bench.ClickTab(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColorTab)->Iterations(20)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_StartWithProject(benchmark::State& state)
{
    BenchApplication();
    Folder();
    for (auto _ : state) {
        auto bench = std::make_unique<TProjectWindow>();
        state.PauseTiming();
        bench.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithProject)->Iterations(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SaveAllPages(benchmark::State& state)
{
    BenchApplication();
    // Saved to a copy: the other rows open the project as the generator wrote it.
    const std::string copy = Folder().Path() + "/saved.mkw";
    fs::copy_file(Folder().Project(), copy, fs::copy_options::overwrite_existing);
    TWindowBenchServices services;
    TfrmMain window(services, {copy});
    window.resize(1600, 1000);
    window.show();
    TProjectWindow::Settle();
    TdtpDocument& document = window.FDocument();
    float nudge = 0.1f;
    for (auto _ : state) {
        state.PauseTiming();
        // Every page changed: one shape of each moved a little.
        for (int p = 0; p < document.PageCount(); ++p) {
            TdtpPage& page = *document.GetPage(p);
            page.EnsureLoaded();
            TdtpShape& shape = *page.GetShape(p % kWindowProjectShapes);
            shape.SetDocBounds(shape.DocLeft() + nudge, shape.DocTop(), shape.DocWidth(), shape.DocHeight());
            page.SetModified(true);
        }
        nudge = -nudge;
        document.SetModified(true);
        TProjectWindow::Settle();
        state.ResumeTiming();
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        TProjectWindow::Settle();
    }
    state.counters["modified after"] = document.Modified() ? 1 : 0;
}
BENCHMARK(BM_SaveAllPages)->Iterations(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// As the export wizard's last stage runs it, into the bench's folder: PNG at the document's 300 dpi.
void BM_ExportPng300(benchmark::State& state)
{
    BenchApplication();
    TProjectWindow bench;
    TExportModel model(bench.Window.Context(), bench.Services.QuickExport(), kExportModeFullColor);
    model.FormCreate();
    TdtpPage& page = *bench.Window.FDocument().CurrentPage();
    const double dpi = bench.Window.FDocument().RenderDPI();
    model.ExportWidth = static_cast<float>(std::lround(dpi * page.PageWidth() / 25.4));
    model.ExportHeight = static_cast<float>(std::lround(dpi * page.PageHeight() / 25.4));
    model.ExportFolder = Folder().Path();
    model.ExportFileName = "export";
    model.ExportExtension = "png";
    for (auto _ : state) model.procExport();
    state.counters["width"] = model.ExportWidth;
    state.counters["bytes"] = static_cast<double>(fs::file_size(model.TargetFileName()));
}
BENCHMARK(BM_ExportPng300)->Iterations(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The hostile projects, written once into the bench's folder.
const std::string& HostileFolder()
{
    static const std::string folder = [] {
        const std::string made = Folder().Path() + "/hostile";
        const std::string command =
            "/usr/bin/python3 '" SC_SOURCE_DIR "/tests/peers/hostile_projects.py' '" + made + "' >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        return made;
    }();
    return folder;
}

// Runs the window's events until it rests: the pages' thumbnails are drawn, and messages raised, on its timer
// after the first paint, so it is done when 300 ms pass with no more work than its idle timers do.
void SettleUntilIdle()
{
    const auto processMs = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
    };
    for (double last = processMs();;) {
        QTest::qWait(300);
        const double now = processMs();
        if (now - last < 40) return;
        last = now;
    }
}

// The window started with name on its command line (none: a blank start), shown with its page painted; the
// messages it raises are closed as they come, as a person reads and closes them.
void BM_OpenFromCommandLine(benchmark::State& state, const char* name)
{
    BenchApplication();
    InitializeUnits();
    SetGlyphFontConfigFile(SC_SOURCE_DIR "/tests/fixtures/fonts/fonts.conf");
    std::vector<std::string> arguments;
    if (name) arguments.push_back(HostileFolder() + "/" + name);
    int told = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&told] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                ++told;
                box->close();
            }
    });
    closer.start(1);
    double grown = 0;
    for (auto _ : state) {
        peak_memory::ResetPeak();
        const int64_t before = peak_memory::PeakResidentKiB();
        {
            TWindowBenchServices services;
            TfrmMain window(services, arguments);
            window.resize(1600, 1000);
            window.show();
            SettleUntilIdle();
            state.PauseTiming();
            told += services.Told;
        }
        grown = static_cast<double>(peak_memory::PeakResidentKiB() - before) / 1024;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["told"] = told;
    state.counters["peak_MiB"] = grown;
}
BENCHMARK_CAPTURE(BM_OpenFromCommandLine, blank, nullptr)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenFromCommandLine, framed16, "framed16.mkw")
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenFromCommandLine, ellipses4, "ellipses4.mkw")
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenFromCommandLine, polytext63, "polytext63.mkw")
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
