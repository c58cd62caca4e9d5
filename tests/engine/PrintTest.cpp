// Printing chosen pages as one job through a recording printer: sheets, orientation, progress and failures.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpDocumentPrint.h"
#include "engine/dtpPage.h"

namespace {

// Sheets of A4 at 10 pixels per mm with a 5 mm unprintable rim; records the job as a list of events, each
// band as the colour of its middle pixel.
class TRecordingPrinter : public TdtpPrinter, public TdtpPrintCanvas {
public:
    explicit TRecordingPrinter(TdtpDocument& document) : FDocument(document) {}

    TPoint PaperSize() override { return {2100, 2970}; }
    TPoint PrintableOffset() override { return {50, 50}; }
    void BeginDoc() override { Events.push_back("begin"); }
    void NewPage() override { Events.push_back("sheet"); }
    void EndDoc() override { Events.push_back("end"); }
    void Abort() noexcept override { Events.push_back("abort"); }
    TdtpPrintCanvas& Canvas() override { return *this; }
    void StretchBand(const TRect& dest, const TBitmap32& band) override
    {
        EXPECT_TRUE(FDocument.IsPrinting());
        const TColor32 middle = band.Pixel(band.Width() / 2, band.Height() / 2) & 0xFFFFFF;
        if (middle == ThrowOn) throw std::runtime_error("paper jam");
        Events.push_back("band " + std::to_string(middle));
        Bands.push_back(dest);
    }
    // The rectangle all bands of the job cover.
    TRect Covered() const
    {
        TRect all = Bands.at(0);
        for (const TRect& r : Bands)
            all = {std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
                   std::max(all.Bottom, r.Bottom)};
        return all;
    }

    std::vector<std::string> Events;
    std::vector<TRect> Bands;
    TColor32 ThrowOn = 0x1000000;  // no colour

private:
    TdtpDocument& FDocument;
};

constexpr TColor32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

std::string Band(TColor32 colour)
{
    return "band " + std::to_string(colour);
}

class PrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeUnits(); }

    PrintTest()
    {
        document.SetViewStyle(vsNormal);
        document.SetShowMargins(false);
        document.SetPrintQuality(pqLow);
        document.SetPageCount(3);
        const TColor colours[] = {clRed, clLime, clBlue};
        for (int i = 0; i < 3; ++i) {
            document.GetPage(i)->SetDocBounds(0, 0, 60, 60);
            document.GetPage(i)->SetPageColor(colours[i]);
        }
        document.OnProgress = [this](TdtpDocument*, TdtpProgressType type, int count, int total,
                                     float percent) {
            EXPECT_EQ(type, ptPrint);
            Reports.push_back({count, total, percent});
        };
    }

    struct TReport {
        int Count, Total;
        float Percent;
    };
    TdtpDocument document;
    TRecordingPrinter printer{document};
    std::vector<TReport> Reports;
};

TEST_F(PrintTest, PrinterResolutionFollowsTheQuality)
{
    EXPECT_NEAR(PrinterDpm(pqLow), 5.905512, 1e-6);
    EXPECT_NEAR(PrinterDpm(pqMedium), 11.811024, 1e-6);
    EXPECT_NEAR(PrinterDpm(pqHigh), 23.622047, 1e-6);
    EXPECT_EQ(PrinterDpm(pqDevice), 0);
}

TEST_F(PrintTest, PageRangesPrintThoseSheetsInOneJob)
{
    PrintPages(document, printer, 1, 2);
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"begin", Band(kGreen), "sheet", Band(kBlue), "end"}));
    EXPECT_FALSE(document.IsPrinting());

    printer.Events.clear();
    PrintAll(document, printer);
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"begin", Band(kRed), "sheet", Band(kGreen), "sheet",
                                                        Band(kBlue), "end"}));
}

TEST_F(PrintTest, ARangeReachingPastTheDocumentPrintsItsPagesAtOnce)
{
    PrintPages(document, printer, 2, std::numeric_limits<int>::max());
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"begin", Band(kBlue), "end"}));
    EXPECT_EQ(Reports.back().Total, 1);
    printer.Events.clear();
    PrintPages(document, printer, -1, 2);
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"begin", Band(kRed), "end"}));
}

TEST_F(PrintTest, IndicesWithoutAPageGetNoSheetNotEvenAtTheEnd)
{
    const int indices[] = {-1, 2, 7, 0, 3};
    Print(document, printer, indices);
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"begin", Band(kBlue), "sheet", Band(kRed), "end"}));
}

TEST_F(PrintTest, ProgressReportsEachSheetBeforeAndAfterWithTheBandsBetween)
{
    PrintAll(document, printer);
    // Each page is one band here; its own report names its sheet and the share of the job done after it.
    const std::vector<std::pair<int, float>> expected = {
        {0, 0.f},     {1, 0.f},     {1, 1 / 3.f}, {1, 1 / 3.f}, {2, 1 / 3.f},
        {2, 2 / 3.f}, {2, 2 / 3.f}, {3, 2 / 3.f}, {3, 1.f},     {3, 1.f}};
    ASSERT_EQ(Reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Reports[i].Count, expected[i].first) << i;
        EXPECT_EQ(Reports[i].Total, 3) << i;
        EXPECT_NEAR(Reports[i].Percent, expected[i].second, 1e-6) << i;
    }
}

TEST_F(PrintTest, AFailingPageAbortsTheJobAndEndsPrinting)
{
    printer.ThrowOn = kGreen;
    EXPECT_THROW(PrintAll(document, printer), std::runtime_error);
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"begin", Band(kRed), "sheet", "abort"}));
    EXPECT_FALSE(document.IsPrinting());
    // The document prints again afterwards.
    printer.ThrowOn = 0x1000000;
    printer.Events.clear();
    PrintPages(document, printer, 0, 1);
    EXPECT_EQ(printer.Events, (std::vector<std::string>{"begin", Band(kRed), "end"}));
}

TEST_F(PrintTest, NothingPrintsDuringALongOperation)
{
    document.BeginWorking();
    try {
        PrintAll(document, printer);
        ADD_FAILURE() << "printed while working";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Threading error (working already)");
    }
    document.EndWorking();
    EXPECT_TRUE(printer.Events.empty());
    EXPECT_FALSE(document.IsPrinting());
}

TEST_F(PrintTest, WidePagesTurnAndFillTheSheetCentred)
{
    struct TCase {
        float Width, Height;
        bool Turned;
    };
    for (const TCase& c :
         {TCase{297, 210, true}, TCase{100, 50, true}, TCase{60, 60, false}, TCase{50, 100, false}}) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        EXPECT_EQ(TurnsOnSheet(c.Width, c.Height, 2100, 2970), c.Turned);
        document.GetPage(0)->SetDocBounds(0, 0, c.Width, c.Height);
        printer.Bands.clear();
        PrintPages(document, printer, 0, 1);
        // The sheet in canvas pixels runs from -50 to 2050 across and -50 to 2920 down.
        const TRect covered = printer.Covered();
        const double side = c.Turned ? std::min(2970.0 / c.Width, 2100.0 / c.Height)
                                     : std::min(2100.0 / c.Width, 2970.0 / c.Height);
        EXPECT_NEAR(covered.Width(), (c.Turned ? c.Height : c.Width) * side, 1.5);
        EXPECT_NEAR(covered.Height(), (c.Turned ? c.Width : c.Height) * side, 1.5);
        EXPECT_NEAR(covered.Left + 50, 2050 - covered.Right, 1.5);
        EXPECT_NEAR(covered.Top + 50, 2920 - covered.Bottom, 1.5);
    }
}

}  // namespace
