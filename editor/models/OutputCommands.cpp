/*
 * Turns the editor's current page into a file on the desktop and hands it to a desktop program,
 * and runs printing through the print service. Both export commands build a TExportModel in quick
 * mode, size it from the page's millimetre dimensions and the document's render resolution, and
 * run its export while a wait window shows progress. Two guard objects, one for the global
 * picture-writer options and one for the wait window, undo their effects by scope, so a raised
 * exception still restores the options and closes the window. Failures raised inside an export are
 * shown as an error box; a file written but taken by no program is reported afterwards as
 * information.
 */
#include "editor/models/OutputCommands.h"

#include <QUrl>
#include <exception>
#include <filesystem>

#include "editor/frame/EditorServices.h"
#include "editor/frame/EditorState.h"
#include "editor/models/ExportModel.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/MainFrames.h"
#include "editor/frame/unitLib.h"
#include "editor/commands/PageCommands.h"
#include "engine/dtpDocument.h"
#include "engine/dtpDocumentPrint.h"
#include "engine/dtpPage.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/OdtWriter.h"
#include "platform/Rounding.h"

namespace fs = std::filesystem;

namespace {

// The writer options a quick export sets, given back afterwards: document pictures saved later keep their
// own defaults.
class TWriterOptionsHold {
public:
    // Copies the three global writer options when it is made, so it must be constructed before
    // QuickExport changes them; both ExportToPdf and ExportAndSend create it ahead of their try
    // block.
    TWriterOptionsHold() : FJpeg(JpegQuality), FBmp(BmpPixelFormat), FPng(PngInterlace) {}
    ~TWriterOptionsHold()
    {
        // Runs on every exit path, an exception out of QuickExport included, so the quick export's
        // JPEG quality and PDF settings never outlive the export.
        JpegQuality = FJpeg;
        BmpPixelFormat = FBmp;
        PngInterlace = FPng;
    }
    // Copying is deleted because a copy's destructor would write the saved values back a second
    // time.
    TWriterOptionsHold(const TWriterOptionsHold&) = delete;
    TWriterOptionsHold& operator=(const TWriterOptionsHold&) = delete;

private:
    int32_t FJpeg, FBmp;
    char FPng;
};

// The wait window is shown for the life of the object and closed however the export ends.
class TWaitWindow {
public:
    // Progress starts at 10; QuickExport raises it to 20 and 75, and the callers go on to 100.
    explicit TWaitWindow(TExportServices& services) : FServices(services)
    {
        FServices.ShowWaitWindow();
        FServices.SetWaitProgress(10);
    }
    ~TWaitWindow() { FServices.CloseWaitWindow(); }
    TWaitWindow(const TWaitWindow&) = delete;
    TWaitWindow& operator=(const TWaitWindow&) = delete;

private:
    // Held by reference, so the services object must outlive the guard.
    TExportServices& FServices;
};

// Renders the current page at the document's resolution and writes it to the desktop; returns the file and
// its size in pixels. Raises with the reason when nothing was written.
struct TQuickFile {
    std::string Name;
    int Width = 0;
    int Height = 0;
};
TQuickFile QuickExport(TEditorContext& ctx, TExportServices& services, const std::string& extension)
{
    // Forced into existence first, since both the model's default folder and its target folder are
    // this desktop path.
    const std::string desktop = GetSpecialFolder(kFolderDesktop);
    if (!ForceFolders(desktop)) throw Exception("The desktop folder " + desktop + " cannot be made.");
    TExportModel model(ctx, services, kExportModeQuick);
    model.FormCreate();
    model.ExportDefaultFolder = desktop;
    // Set for every quick export, while only the PDF case also changes the BMP pixel format and
    // PNG interlace; the caller's TWriterOptionsHold puts all three back.
    JpegQuality = 100;
    if (extension == "pdf") {
        BmpPixelFormat = 6;
        PngInterlace = 'N';
    }
    TdtpPage* page = ctx.FDocument.CurrentPage();
    if (!page) throw Exception("There is no page to export.");
    const double dpi = ctx.FDocument.RenderDPI();
    // Page sizes are in millimetres, so pixels = dpi × mm / 25.4, rounded half to even: an A4
    // width of 210 mm at 300 dpi gives 300 × 210 / 25.4 = 2480.3, so 2480 pixels.
    model.ExportWidth = static_cast<float>(RoundHalfEven(dpi * page->PageWidth() / 25.4));
    model.ExportHeight = static_cast<float>(RoundHalfEven(dpi * page->PageHeight() / 25.4));
    model.ExportFolder = desktop;
    // The document title, made usable as a single path component, names the file, and the
    // extension is set apart in ExportExtension.
    model.ExportFileName = SafePathComponent(ctx.State.DocumentTitle);
    model.ExportExtension = extension;
    services.SetWaitProgress(20);
    // A failed write is read from ExportFailed afterwards and turned into an exception that names
    // the target path.
    model.procExport();
    services.SetWaitProgress(75);
    if (model.ExportFailed)
        throw Exception("The picture could not be written to " + model.TargetFileName() + ".");
    // The float export size is cast back to whole pixels; ExportAndSend passes it on when it
    // places the picture.
    return {model.TargetFileName(), static_cast<int>(model.ExportWidth),
            static_cast<int>(model.ExportHeight)};
}

// The commands of the application menu that export: a modified document is saved first, and the export runs
// only when it then has no unsaved changes.
bool SavedForExport(TEditorContext& ctx)
{
    // An empty document is neither saved nor exported.
    if (ctx.FDocument.PageCount() == 0) return false;
    // Whatever the save does, only a document that is no longer modified goes on to export.
    if (ctx.FDocument.Modified()) mnuSaveClick(ctx);
    return !ctx.FDocument.Modified();
}

void ReportFailure(TEditorContext& ctx, const std::exception& error)
{
    // PrintDocument and both exports end every failure in one OK error box carrying the
    // exception's text.
    ctx.Services.MessageDlg(error.what(), mtError, mbOK);
}

void mnuExportPdfClick(TEditorContext& ctx)
{
    if (SavedForExport(ctx)) ExportToPdf(ctx);
}

// One instantiation per send mode: the mode is stored in State before the save, and ExportAndSend
// reads it back to choose between mail and document.
template <int Mode>
void mnuSendClick(TEditorContext& ctx)
{
    ctx.State.SendMode = Mode;
    if (SavedForExport(ctx)) ExportAndSend(ctx);
}

using P = TActionPlace;
// The rows for "Print..." and "Send" in the application menu run NothingRoutine, so choosing them
// does nothing of its own; the AppPrintMenu and AppSendMenu rows do the work.
constexpr TMainActionSpec kOutputActions[] = {
    {cmd::mnuPrint, "Print...", "Ctrl+P", P::FileMenu, true, "", PrintDocument},
    {cmd::AdvPreviewMainMenuItem7, "Print...", "", P::AppMenu, true, "", NothingRoutine},
    {cmd::AdvPreviewMainMenuItem8, "Send", "", P::AppMenu, true, "", NothingRoutine},
    {cmd::AdvPreviewMainMenuPrint, "Print...", "", P::AppPrintMenu, true, "", PrintDocument},
    {cmd::AdvPreviewMainMenuPdf, "PDF...", "", P::AppPrintMenu, true, "", mnuExportPdfClick},
    {cmd::AdvPreviewMainMenuDocument, "Document...", "", P::AppPrintMenu, true, "",
     mnuSendClick<kSendModeDocument>},
    {cmd::AdvPreviewMainMenuMail, "Mail", "", P::AppSendMenu, true, "", mnuSendClick<kSendModeMail>},
    {cmd::AdvPreviewMainMenuSendDocument, "Document", "", P::AppSendMenu, true, "",
     mnuSendClick<kSendModeDocument>},
    {frames::AdvShapeButton5, "Print Logo", "", P::QuickBar, true, "", PrintDocument},
};

}  // namespace

TActionSpecs OutputActionSpecs()
{
    return kOutputActions;
}

std::string NoPdfViewerText(const std::string& fileName)
{
    return "The PDF file was written to " + fileName + ", but no program on this computer opens PDF files.";
}

std::string NoWordProcessorText(const std::string& document)
{
    return "The document was written to " + document + ", but no word processor on this computer opens it.";
}

std::string NoMailProgramText(const std::string& picture)
{
    return "The picture was written to " + picture + ", but no mail program on this computer can send it.";
}

void PrintDocument(TEditorContext& ctx)
{
    TPrintService& printing = ctx.Services.Printing();
    TdtpDocument& document = ctx.FDocument;
    const int count = document.PageCount();
    // An empty document opens no dialog and prints nothing.
    if (count < 1) return;
    const std::string& current = ctx.State.CurrentFileName;
    // The title names the print job and the suggested PDF file; a document with no file name is
    // "Untitled".
    const std::string title = current.empty() ? "Untitled" : fs::path(current).filename().string();
    const std::vector<int> selected = SelectedThumbnails(ctx);
    std::optional<TPrintDialogChoice> choice;
    if (printing.HasPrinter()) {
        // The dialog starts on all pages 1 to count, and the selection choice is offered only
        // while thumbnails are selected.
        choice = printing.RunPrintDialog({.MinPage = 1,
                                          .MaxPage = count,
                                          .FromPage = 1,
                                          .ToPage = count,
                                          .SelectionAllowed = !selected.empty()});
    } else {
        // Every page goes into a PDF file, as the desktop's print dialog offers when no printer is set up.
        const std::string name = fs::path(title).replace_extension(".pdf").string();
        if (printing.RunPdfFileDialog((fs::path(GetPersonalFolder()) / name).string()))
            choice = TPrintDialogChoice{TPrintRange::All, 1, count};
    }
    // Cancelling either the print dialog or the PDF file dialog ends here with nothing printed.
    if (!choice) return;
    try {
        // The wait cursor lasts only for the try block, so it is reset before any error box
        // appears.
        TWaitCursor cursor(ctx.Services);
        TdtpPrinter& printer = printing.Printer(title);
        switch (choice->Range) {
            case TPrintRange::All:
                PrintAll(document, printer);
                break;
            case TPrintRange::PageNumbers: {
                // Clamped so the range stays inside the document and never runs backwards: From 0
                // and To 9 in a 5-page document become 1 and 5, giving the zero-based start 0 and
                // 5 pages.
                const int from = std::clamp(choice->FromPage, 1, count);
                const int to = std::clamp(choice->ToPage, from, count);
                PrintPages(document, printer, from - 1, to - from + 1);
                break;
            }
            case TPrintRange::Selection:
                // The dialog offers the selection only while thumbnails are selected.
                if (!selected.empty()) Print(document, printer, selected);
                break;
        }
    } catch (const std::exception& error) {
        ReportFailure(ctx, error);
    }
}

void ExportToPdf(TEditorContext& ctx)
{
    // The services, the options guard and the problem text live outside the try, so the
    // information message comes after the wait window has closed and before the options are
    // restored.
    TExportServices& services = ctx.Services.QuickExport();
    const TWriterOptionsHold options;
    std::string problem;
    try {
        const TWaitWindow wait(services);
        const TQuickFile file = QuickExport(ctx, services, "pdf");
        // A file that no program opens is not an error: the message is kept and shown as
        // information once the wait window is gone.
        if (!services.OpenWithShell(file.Name)) problem = NoPdfViewerText(file.Name);
        services.SetWaitProgress(100);
    } catch (const std::exception& error) {
        ReportFailure(ctx, error);
        // Returning skips the information message, because an error box has already been shown.
        return;
    }
    if (!problem.empty()) ctx.Services.MessageDlg(problem, mtInformation, mbOK);
}

void ExportAndSend(TEditorContext& ctx)
{
    TExportServices& services = ctx.Services.QuickExport();
    const TWriterOptionsHold options;
    std::string problem;
    try {
        const TWaitWindow wait(services);
        // Both send modes work from a JPEG of the page.
        const TQuickFile file = QuickExport(ctx, services, "jpeg");
        // A send mode other than mail or document writes the JPEG and does nothing more with it.
        if (ctx.State.SendMode == kSendModeMail) {
            services.SetWaitProgress(85);
            // Only the attachment is passed, so subject, body and addresses stay empty for the
            // user to fill in the compose window.
            const int result = SendMailWithAttachment(ctx, "", "", "", "", "", "", file.Name);
            services.SetWaitProgress(100);
            if (result != kMailSent) problem = NoMailProgramText(file.Name);
        } else if (ctx.State.SendMode == kSendModeDocument) {
            services.SetWaitProgress(80);
            services.SetWaitProgress(85);
            services.SetWaitProgress(95);
            bool opened = false;
            // The picture goes at 20, 20 into a 300 by 300 box; opened comes back false when no
            // word processor took the document, and the returned path still feeds the message.
            const std::string document = AddPictureToWordDocument(ctx.Services.Shell(), file.Name, file.Width,
                                                                  file.Height, 20, 20, 300, 300, opened);
            services.SetWaitProgress(100);
            if (!opened) problem = NoWordProcessorText(document);
        }
    } catch (const std::exception& error) {
        ReportFailure(ctx, error);
        return;
    }
    if (!problem.empty()) ctx.Services.MessageDlg(problem, mtInformation, mbOK);
}

int SendMailWithAttachment(TEditorContext& ctx, const std::string& subject, const std::string& body,
                           const std::string& toAddress, const std::string& toName, const std::string&,
                           const std::string&, const std::string& attachment)
{
    TExportServices& services = ctx.Services.QuickExport();
    // Reports into the same wait window that ExportAndSend shows.
    services.SetWaitProgress(65);
    // Each value is one argument of its own; nothing is ever read by a shell.
    std::vector<std::string> arguments = {"--utf8"};
    if (!subject.empty()) arguments.insert(arguments.end(), {"--subject", subject});
    if (!body.empty()) arguments.insert(arguments.end(), {"--body", body});
    if (!attachment.empty()) arguments.insert(arguments.end(), {"--attach", attachment});
    if (!toAddress.empty())
        arguments.push_back(toName.empty() ? toAddress : "\"" + toName + "\" <" + toAddress + ">");
    services.SetWaitProgress(75);
    TShellService& shell = ctx.Services.Shell();
    const std::string program = shell.FindProgram("xdg-email");
    // The mail helper reports a desktop without a mail program only on its own terminal.
    if (program.empty() || !shell.CanOpen("mailto:")) return kMailNoClient;
    services.SetWaitProgress(85);
    const bool started = shell.StartProgram(program, arguments);
    services.SetWaitProgress(95);
    // kMailSent means only that the program started; the user still sends the mail from its
    // window.
    return started ? kMailSent : kMailFailed;
}

std::string AddPictureToWordDocument(TShellService& shell, const std::string& fileName, int pictureWidth,
                                     int pictureHeight, int left, int top, int height, int width,
                                     bool& opened)
{
    // Raises when the document cannot be written, and opened is then left untouched.
    const std::string document = WriteOdtBesidePicture(
        fileName, pictureWidth, pictureHeight,
        {.Left = double(left), .Top = double(top), .BoxWidth = double(width), .BoxHeight = double(height)});
    // The path is handed over as a fully encoded file URL, so spaces and other special characters
    // in it survive the trip to the desktop opener.
    opened = shell.OpenUrl(
        QUrl::fromLocalFile(QString::fromStdString(document)).toString(QUrl::FullyEncoded).toStdString());
    return document;
}
