#pragma once
// Printing a document: chosen pages, one per sheet, each scaled to fill the sheet and turned by a quarter
// when that gives the larger picture. The page renders itself onto the printer's canvas
// (TdtpPage::PrintToCanvas); the printing system itself is reached through TdtpPrinter, whose Qt form lives
// in engine/widgets.

#include <span>
#include <vector>

#include "engine/dtpDocument.h"
#include "platform/Geometry.h"

class TdtpPrintCanvas;

// One print job on one printer. Sizes are in the printer's device pixels.
class TdtpPrinter {
public:
    virtual ~TdtpPrinter() = default;
    // The physical sheet, and the offset of the printable area's top-left corner on it; the canvas's origin
    // is that corner.
    virtual TPoint PaperSize() = 0;
    virtual TPoint PrintableOffset() = 0;
    // The job: started once, a new sheet before every sheet after the first, ended once. Each raises with
    // the printing system's reason when it fails.
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Throws the job away after a failure; never raises.
    virtual void Abort() noexcept = 0;
    // Where the pages of the running job draw.
    virtual TdtpPrintCanvas& Canvas() = 0;
};

// Dots per millimetre the pages are rendered at for a print quality; 0 lets the page render at the
// printer's own resolution.
double PrinterDpm(TPrintQualityType quality);
inline double PrinterDpm(const TdtpDocument& document)
{
    return PrinterDpm(document.PrintQuality());
}

// Prints the pages of the given indices in that order as one job; an index without a page is skipped and
// gets no sheet. While it runs the document is printing (no repaints). A failure aborts the job, ends the
// printing state and passes on. Raises "Threading error (working already)" during a long operation.
void Print(TdtpDocument& document, TdtpPrinter& printer, std::span<const int> pageIndices);
// Pages first .. first + count - 1 (those of them the document has).
void PrintPages(TdtpDocument& document, TdtpPrinter& printer, int first, int count);
void PrintAll(TdtpDocument& document, TdtpPrinter& printer);

// Whether a page of width x height (mm) is turned by a quarter on a sheet of sheetWidth x sheetHeight: it is
// when the turned fit is larger.
bool TurnsOnSheet(double width, double height, double sheetWidth, double sheetHeight);
