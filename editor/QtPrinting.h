#pragma once
// The system's printers through Qt (CUPS on the desktop): whether one is installed, the print dialog with
// its page range and selection, and the job on the printer the dialog chose. Without a printer, as the
// desktop's own print dialogs do, the job goes to a PDF file.

#include <QAbstractPrintDialog>
#include <memory>

#include "editor/frame/EditorServices.h"

class QPrinter;
class TQtPrinter;

// The dialog's range as the print command reads it: all pages, pages From .. To, or the selection.
TPrintDialogChoice PrintChoiceOf(QAbstractPrintDialog::PrintRange range, int fromPage, int toPage);

class TQtPrintService : public TPrintService {
public:
    TQtPrintService();
    ~TQtPrintService() override;

    bool HasPrinter() override;
    std::optional<TPrintDialogChoice> RunPrintDialog(const TPrintDialogRequest& request) override;
    std::optional<std::string> RunPdfFileDialog(const std::string& suggestedName) override;
    TdtpPrinter& Printer(const std::string& title) override;

private:
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<TQtPrinter> FJob;
};
