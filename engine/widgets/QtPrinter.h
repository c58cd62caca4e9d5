#pragma once
// A print job on a QPrinter: a printer of the system's print queues (CUPS) or a PDF file. The printer is
// owned by the caller and set up before the job (queue or file, paper, title).

#include <QPainter>

#include "engine/dtpDocumentPrint.h"
#include "engine/dtpPage.h"

class QPrinter;

class TQtPrinter : public TdtpPrinter, private TdtpPrintCanvas {
public:
    explicit TQtPrinter(QPrinter& printer);
    ~TQtPrinter() override;

    TPoint PaperSize() override;
    TPoint PrintableOffset() override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() noexcept override;
    TdtpPrintCanvas& Canvas() override { return *this; }

private:
    // Draws a band smoothly stretched into dest.
    void StretchBand(const TRect& dest, const TBitmap32& band) override;

    QPrinter& FPrinter;
    QPainter FPainter;
};
