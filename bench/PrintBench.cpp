// Printing three A4 pages of 20 polygon shapes each (drop shadows and frames) at the medium print quality
// (300 dpi) into a PDF through QPrinter, against RenderToBitmap of the same pages at 300 dpi in the same run.
// Goal: the print job takes at most 1.5 times the renders (the "ratio" counter of BM_PrintAgainstRender).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpDocumentPrint.h"
#include "engine/dtpPage.h"
#include "engine/widgets/QtPrinter.h"
#include "tests/ShapeGridScene.h"

namespace {

constexpr int kPages = 3;
constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

QGuiApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_print";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

struct TPrintScene {
    TdtpDocument Document;
    TPrintScene()
    {
        static const bool units = (InitializeUnits(), true);
        (void)units;
        Document.NewDocument();
        Document.SetDefaultPageWidth(210);
        Document.SetDefaultPageHeight(297);
        Document.SetPrintQuality(pqMedium);
        Document.SetPageCount(kPages);
        for (int p = 0; p < kPages; ++p) {
            TdtpPage& page = *Document.GetPage(p);
            page.SetPageColor(MakeTColor(0xFFFFFF));
            AddFramedScene(page, 210, 297, 20, p);
        }
    }
    void Render()
    {
        for (int p = 0; p < kPages; ++p) {
            Document.GetPage(p)->FreeRenderCaches();
            auto picture = Document.GetPage(p)->RenderToBitmap(kWidth, kHeight, dtPrinter, 0);
            benchmark::DoNotOptimize(picture->Bits());
        }
    }
    void Print()
    {
        for (int p = 0; p < kPages; ++p) Document.GetPage(p)->FreeRenderCaches();
        static const std::string file =
            (std::filesystem::temp_directory_path() / "sc-bench-print.pdf").string();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        TQtPrinter target(printer);
        PrintAll(Document, target);
    }
};

void BM_PrintRenderPages(benchmark::State& state)
{
    TPrintScene scene;
    for (auto _ : state) scene.Render();
}
BENCHMARK(BM_PrintRenderPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintToPdf(benchmark::State& state)
{
    Application();
    TPrintScene scene;
    for (auto _ : state) scene.Print();
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one loop, so that the ratio compares them under the same load.
void BM_PrintAgainstRender(benchmark::State& state)
{
    Application();
    TPrintScene scene;
    double render = 0, print = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.Render();
        const auto t1 = std::chrono::steady_clock::now();
        scene.Print();
        const auto t2 = std::chrono::steady_clock::now();
        render += std::chrono::duration<double>(t1 - t0).count();
        print += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = render > 0 ? print / render : 0;
}
BENCHMARK(BM_PrintAgainstRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
