/*
 * Drives a QPrinter through one print job with a single QPainter. BeginDoc opens the painter on
 * the printer, NewPage starts each further sheet, and StretchBand draws each rendered band scaled
 * into its device-pixel rectangle. EndDoc closes the painter and throws if the job failed. The
 * destructor calls Abort, which cancels a job that is still open; after EndDoc or before BeginDoc
 * the painter is inactive, so Abort does nothing.
 */
#include "engine/widgets/QtPrinter.h"

#include <QImage>
#include <QPrinter>

#include "platform/Exceptions.h"

namespace {

std::string PrinterName(const QPrinter& printer)
{
    // For PDF output the messages name the target file rather than a queue.
    if (printer.outputFormat() == QPrinter::PdfFormat) return printer.outputFileName().toStdString();
    return printer.printerName().toStdString();
}

}  // namespace

TQtPrinter::TQtPrinter(QPrinter& printer) : FPrinter(printer) {}

TQtPrinter::~TQtPrinter()
{
    Abort();
}

TPoint TQtPrinter::PaperSize()
{
    const QRectF paper = FPrinter.paperRect(QPrinter::DevicePixel);
    return {qRound(paper.width()), qRound(paper.height())};
}

TPoint TQtPrinter::PrintableOffset()
{
    const QRectF paper = FPrinter.paperRect(QPrinter::DevicePixel);
    const QRectF page = FPrinter.pageRect(QPrinter::DevicePixel);
    // The printable area's top-left corner, measured from the paper's corner in device pixels.
    return {qRound(page.left() - paper.left()), qRound(page.top() - paper.top())};
}

void TQtPrinter::BeginDoc()
{
    if (!FPainter.begin(&FPrinter))
        throw Exception("The print job could not be started on " + PrinterName(FPrinter) + ".");
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void TQtPrinter::NewPage()
{
    if (!FPrinter.newPage()) throw Exception("The printer did not start a new sheet.");
}

void TQtPrinter::EndDoc()
{
    if (!FPainter.isActive()) return;
    // end() can succeed while the printer still reports an error, so both are checked.
    if (!FPainter.end() || FPrinter.printerState() == QPrinter::Error)
        throw Exception("The print job on " + PrinterName(FPrinter) + " could not be finished.");
}

void TQtPrinter::Abort() noexcept
{
    if (!FPainter.isActive()) return;
    FPrinter.abort();
    FPainter.end();
}

void TQtPrinter::StretchBand(const TRect& dest, const TBitmap32& band)
{
    if (dest.IsEmpty() || band.Width() <= 0 || band.Height() <= 0) return;
    // The QImage wraps the band's bits without copying, with rows of Width * 4 bytes. It is drawn
    // at once, while the band is still alive.
    const QImage image(reinterpret_cast<const uchar*>(band.Bits()), band.Width(), band.Height(),
                       band.Width() * 4, QImage::Format_ARGB32);
    FPainter.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image);
}
