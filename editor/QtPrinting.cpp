/*
 * Implements the editor's print service on Qt. HasPrinter reports whether any printer exists. The
 * print dialog, or the PDF save dialog when there is no printer, sets up the QPrinter, and Printer
 * starts a job on it. FPrinter carries a dialog's choice to the later Printer call. FJob is
 * dropped before every dialog and every new job, so at most one job exists at a time.
 */
#include "editor/QtPrinting.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "editor/QtStrings.h"
#include "engine/widgets/QtPrinter.h"

TPrintDialogChoice PrintChoiceOf(QAbstractPrintDialog::PrintRange range, int fromPage, int toPage)
{
    switch (range) {
        case QAbstractPrintDialog::PageRange:
            return {TPrintRange::PageNumbers, fromPage, toPage};
        case QAbstractPrintDialog::Selection:
            return {TPrintRange::Selection, fromPage, toPage};
        // The whole-document and current-page ranges both land here and print every page.
        default:
            return {TPrintRange::All, fromPage, toPage};
    }
}

TQtPrintService::TQtPrintService() = default;

TQtPrintService::~TQtPrintService() = default;

bool TQtPrintService::HasPrinter()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

std::optional<TPrintDialogChoice> TQtPrintService::RunPrintDialog(const TPrintDialogRequest& request)
{
    // The job was built on the printer that is about to be replaced, so it is released first.
    FJob.reset();
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(FPrinter.get(), QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange;
    if (request.SelectionAllowed) options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    dialog.setMinMax(request.MinPage, request.MaxPage);
    dialog.setFromTo(request.FromPage, request.ToPage);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return PrintChoiceOf(dialog.printRange(), dialog.fromPage(), dialog.toPage());
}

std::optional<std::string> TQtPrintService::RunPdfFileDialog(const std::string& suggestedName)
{
    FJob.reset();
    QFileDialog dialog(QApplication::activeWindow(),
                       QStringLiteral("No printer is installed: print to a PDF file"),
                       ToQString(suggestedName), QStringLiteral("PDF files (*.pdf)"));
    dialog.setObjectName(QStringLiteral("PdfFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // On a cancel, FPrinter is left as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString file = dialog.selectedFiles().constFirst();
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    FPrinter->setOutputFileName(file);
    return file.toStdString();
}

TdtpPrinter& TQtPrintService::Printer(const std::string& title)
{
    // When no dialog ran first, the job goes to a default high-resolution printer.
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FJob.reset();
    FPrinter->setDocName(ToQString(title));
    // Each call replaces the previous job. The returned reference holds until the next dialog or
    // Printer call.
    FJob = std::make_unique<TQtPrinter>(*FPrinter);
    return *FJob;
}
