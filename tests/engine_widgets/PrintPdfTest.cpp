// Printing through QPrinter: to a PDF file on A4 with 10 mm margins, read back with pdfinfo and pdftoppm, and
// one job through a CUPS-PDF print queue when the machine has one.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "../TestHome.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpDocumentPrint.h"
#include "engine/dtpPage.h"
#include "engine/shapes/dtpPolygonShape.h"
#include "engine/widgets/QtPrinter.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The page count pdfinfo reads.
std::string Pages(const fs::path& pdf)
{
    return Shell("pdfinfo '" + pdf.string() + "' | awk '/^Pages:/{print $2}'");
}

struct TRgb {
    int R = 0, G = 0, B = 0;
};
// The colours of the rendered PDF pages at points given in points from each page's top-left corner.
std::vector<std::vector<TRgb>> Colours(const fs::path& pdf,
                                       const std::vector<std::pair<double, double>>& points, int dpi = 36)
{
    std::string arguments;
    for (const auto& [x, y] : points)
        arguments += " " + std::to_string(x / 595.276) + "," + std::to_string(y / 841.89);
    std::istringstream lines(Shell(std::string("/usr/bin/python3 ") + SC_PEERS +
                                   "/output_checks.py colours '" + pdf.string() + "' " + std::to_string(dpi) +
                                   arguments));
    std::vector<std::vector<TRgb>> pages;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<TRgb> page;
        for (std::string word; words >> word;) {
            TRgb c;
            std::sscanf(word.c_str(), "%d,%d,%d", &c.R, &c.G, &c.B);
            page.push_back(c);
        }
        pages.push_back(page);
    }
    return pages;
}

bool IsRed(TRgb c)
{
    return c.R > 180 && c.G < 80 && c.B < 80;
}
bool IsBlue(TRgb c)
{
    return c.B > 180 && c.R < 80 && c.G < 80;
}
bool IsGreen(TRgb c)
{
    return c.G > 180 && c.R < 80 && c.B < 80;
}

class PrintPdfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    PrintPdfTest()
    {
        document.SetViewStyle(vsNormal);
        document.SetShowMargins(false);
        document.SetPrintQuality(pqLow);
    }

    // A page of width x height mm in the colour, with a red 10 mm square in its top-left corner.
    void AddPage(float width, float height, TColor colour)
    {
        if (pages++ > 0) document.AddPage();
        TdtpPage& page = *document.GetPage(document.PageCount() - 1);
        page.SetDocBounds(0, 0, width, height);
        page.SetPageColor(colour);
        auto mark = std::make_unique<TdtpRectangleShape>();
        mark->SetDocBounds(0, 0, 10, 10);
        mark->SetFillColor(clRed);
        mark->SetUseFill(true);
        mark->SetUseOutline(false);
        page.AddShape(std::move(mark));
    }

    // Prints the pages to a PDF on A4 portrait with 10 mm margins.
    fs::path PrintToPdf(const std::function<void(TdtpPrinter&)>& job)
    {
        const fs::path pdf = home.Root() / ("job" + std::to_string(++jobs) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        TQtPrinter target(printer);
        job(target);
        return pdf;
    }

    TTestHome home;
    TdtpDocument document;
    int pages = 0;
    int jobs = 0;
};

TEST_F(PrintPdfTest, AWidePageIsTurnedToFillTheSheetWithItsTopLeftAtTheBottomLeft)
{
    AddPage(100, 50, clBlue);
    const fs::path pdf = PrintToPdf([&](TdtpPrinter& printer) { PrintAll(document, printer); });
    EXPECT_EQ(Pages(pdf), "1");
    EXPECT_EQ(Shell("pdfinfo '" + pdf.string() + "' | awk '/^Page size:/{print $3, $5}'"), "595 842");
    // Full height, 148.5 mm (420.9 pt) wide, centred: from 87.2 to 508.1 pt across.
    double left = 0, top = 0, right = 0, bottom = 0;
    const std::string box = Shell(std::string("/usr/bin/python3 ") + SC_PEERS +
                                  "/output_checks.py mark-box '" + pdf.string() + "' 72");
    ASSERT_EQ(std::sscanf(box.c_str(), "%lf %lf %lf %lf", &left, &top, &right, &bottom), 4) << box;
    EXPECT_NEAR(left, 87.2, 2);
    EXPECT_NEAR(right, 508.1, 2);
    EXPECT_NEAR(top, 0, 2);
    EXPECT_NEAR(bottom, 841.9, 2);
    // The red mark of the page's top-left corner sits at the sheet's bottom-left; the other corners are blue.
    const auto colours = Colours(pdf, {{100, 830}, {100, 12}, {495, 12}, {495, 830}});
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_TRUE(IsRed(colours[0][0]));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(IsBlue(colours[0][i])) << i;
}

TEST_F(PrintPdfTest, ASquarePageStaysUpright)
{
    AddPage(60, 60, clBlue);
    const fs::path pdf = PrintToPdf([&](TdtpPrinter& printer) { PrintAll(document, printer); });
    // 210 mm square, from 43.5 mm (123.3 pt) down: the mark at its top-left.
    const auto colours = Colours(pdf, {{12, 135}, {583, 135}, {12, 707}, {583, 707}});
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_TRUE(IsRed(colours[0][0]));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(IsBlue(colours[0][i])) << i;
}

TEST_F(PrintPdfTest, APageRangePrintsThoseSheetsInOrder)
{
    AddPage(60, 60, clRed);
    AddPage(60, 60, clLime);
    AddPage(60, 60, clBlue);
    const fs::path pdf = PrintToPdf([&](TdtpPrinter& printer) { PrintPages(document, printer, 1, 2); });
    EXPECT_EQ(Pages(pdf), "2");
    const auto colours = Colours(pdf, {{297.6, 421}});
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_TRUE(IsGreen(colours[0][0]));
    EXPECT_TRUE(IsBlue(colours[1][0]));
}

// A busy page prints every shape at every resolution the print dialog offers: page-tall outlined ellipses
// side by side, each of which must show its fill at its centre on the printed sheet, and nothing is said to
// be left out. Printed as one paint, the page ran out of work within its first bands and lost the rest.
TEST_F(PrintPdfTest, EveryShapeOfABusyPagePrints)
{
    struct TCase {
        TPrintQualityType Quality;
        int Shapes;
    };
    for (const TCase c : {TCase{pqMedium, 150}, TCase{pqHigh, 60}}) {
        SCOPED_TRACE(testing::Message() << c.Shapes << " shapes at quality " << c.Quality);
        TdtpDocument busy;
        busy.SetViewStyle(vsNormal);
        busy.SetShowMargins(false);
        busy.SetPrintQuality(c.Quality);
        std::vector<std::string> messages;
        busy.OnShowMessage = [&](TdtpDocument*, const std::string& text) { messages.push_back(text); };
        TdtpPage& page = *busy.GetPage(0);
        page.SetDocBounds(0, 0, 210, 297);
        const float width = 210.0f / c.Shapes;
        std::vector<std::pair<double, double>> centres;
        for (int i = 0; i < c.Shapes; ++i) {
            auto ellipse = std::make_unique<TdtpEllipseShape>();
            ellipse->SetDocBounds(i * width, 0, width, 297);
            ellipse->SetFillColor(clBlue);
            ellipse->SetUseFill(true);
            ellipse->SetOutlineColor(clBlack);
            ellipse->SetOutlineWidth(0.2f);
            ellipse->SetUseOutline(true);
            page.AddShape(std::move(ellipse));
            centres.push_back({(i + 0.5) * width * 72 / 25.4, 148.5 * 72 / 25.4});
        }
        const fs::path pdf = PrintToPdf([&](TdtpPrinter& printer) { PrintAll(busy, printer); });
        const auto colours = Colours(pdf, centres, 100);
        ASSERT_EQ(colours.size(), 1u);
        ASSERT_EQ(colours[0].size(), centres.size());
        for (size_t i = 0; i < centres.size(); ++i)
            EXPECT_TRUE(IsBlue(colours[0][i])) << "shape " << i << " is " << colours[0][i].R << ","
                                               << colours[0][i].G << "," << colours[0][i].B;
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

TEST_F(PrintPdfTest, AJobThroughACupsPdfQueueComesOutAsAPdf)
{
    QString queue;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.makeAndModel().contains(QStringLiteral("CUPS-PDF"), Qt::CaseInsensitive) ||
            info.printerName().contains(QStringLiteral("PDF"), Qt::CaseInsensitive))
            queue = info.printerName();
    if (queue.isEmpty()) GTEST_SKIP() << "no CUPS-PDF print queue on this machine";

    AddPage(60, 60, clBlue);
    const std::string title = "sigilcraft-print-" + std::to_string(std::random_device{}());
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        printer.setDocName(QString::fromStdString(title));
        TQtPrinter target(printer);
        PrintAll(document, target);
    }
    // CUPS-PDF writes into the PDF folder of the job's user, naming the file by the job's title.
    const fs::path folder = fs::path(getpwuid(getuid())->pw_dir) / "PDF";
    fs::path found;
    for (int i = 0; i < 300 && found.empty(); ++i) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            if (entry.path().filename().string().starts_with(title)) found = entry.path();
        if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(found.empty()) << "no PDF of the job in " << folder;
    // The printing system may still be writing it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Pages(found), "1");
    fs::remove(found);
}

}  // namespace
