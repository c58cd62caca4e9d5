#include "engine/dtpDocumentPrint.h"

#include <algorithm>
#include <numeric>

#include "engine/dtpPage.h"
#include "platform/Exceptions.h"

namespace {

// Hands the bands of one page to the printer's canvas, telling the page which sheet of how many it is on, so
// that its band reports fall between the job's own.
class TJobCanvas : public TdtpPrintCanvas {
public:
    TJobCanvas(TdtpPrintCanvas& target, int number, int total)
        : FTarget(target), FNumber(number), FTotal(total)
    {
    }
    void StretchBand(const TRect& dest, const TBitmap32& band) override { FTarget.StretchBand(dest, band); }
    int PageNumber() const override { return FNumber; }
    int PageTotal() const override { return FTotal; }

private:
    TdtpPrintCanvas& FTarget;
    int FNumber;
    int FTotal;
};

// The document is printing for the whole job, however it ends.
class TJobPrinting {
public:
    explicit TJobPrinting(TdtpDocument& document) : FDocument(document) { FDocument.BeginPrinting(); }
    ~TJobPrinting() { FDocument.EndPrinting(); }
    TJobPrinting(const TJobPrinting&) = delete;
    TJobPrinting& operator=(const TJobPrinting&) = delete;

private:
    TdtpDocument& FDocument;
};

void Report(TdtpDocument& document, int count, int total, float percent)
{
    if (document.OnProgress) document.OnProgress(&document, ptPrint, count, total, percent);
}

}  // namespace

double PrinterDpm(TPrintQualityType quality)
{
    switch (quality) {
        case pqLow:
            return 150 / 25.4;
        case pqMedium:
            return 300 / 25.4;
        case pqHigh:
            return 600 / 25.4;
        case pqDevice:
            return 0;
    }
    return 0;
}

bool TurnsOnSheet(double width, double height, double sheetWidth, double sheetHeight)
{
    if (!(width > 0 && height > 0)) return false;
    const double upright = std::min(sheetWidth / width, sheetHeight / height);
    const double turned = std::min(sheetHeight / width, sheetWidth / height);
    return upright < turned;
}

void Print(TdtpDocument& document, TdtpPrinter& printer, std::span<const int> pageIndices)
{
    if (document.IsWorking()) throw Exception("Threading error (working already)");
    const int total = static_cast<int>(pageIndices.size());
    const double dpm = PrinterDpm(document);
    TJobPrinting printing(document);
    Report(document, 0, total, 0);
    printer.BeginDoc();
    try {
        bool sheetUsed = false;
        for (int i = 0; i < total; ++i) {
            Report(document, i + 1, total, static_cast<float>(i) / total);
            TdtpPage* page = document.GetPage(pageIndices[static_cast<size_t>(i)]);
            if (!page) continue;
            // A sheet is started only for a page that prints, so skipped indices leave no blank sheets.
            if (sheetUsed) printer.NewPage();
            sheetUsed = true;
            const TPoint paper = printer.PaperSize();
            const TPoint offset = printer.PrintableOffset();
            const TRect sheet{-offset.X, -offset.Y, paper.X - offset.X, paper.Y - offset.Y};
            const bool turned =
                TurnsOnSheet(page->DocWidth(), page->DocHeight(), sheet.Width(), sheet.Height());
            TJobCanvas canvas(printer.Canvas(), i + 1, total);
            page->PrintToCanvas(canvas, sheet, false, false, turned ? 1 : 0, dpm);
            if (i + 1 < total) Report(document, i + 1, total, static_cast<float>(i + 1) / total);
        }
        printer.EndDoc();
    } catch (...) {
        printer.Abort();
        throw;
    }
    Report(document, total, total, 1.0f);
}

void PrintPages(TdtpDocument& document, TdtpPrinter& printer, int first, int count)
{
    // Only the part of the range that names pages is listed: the rest would print nothing, and a range
    // reaching far past the document would take as long to walk through as to list.
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(int64_t{first} + std::max(count, 0), document.PageCount());
    std::vector<int> indices(static_cast<size_t>(std::max<int64_t>(to - from, 0)));
    std::iota(indices.begin(), indices.end(), static_cast<int>(from));
    Print(document, printer, indices);
}

void PrintAll(TdtpDocument& document, TdtpPrinter& printer)
{
    PrintPages(document, printer, 0, document.PageCount());
}
