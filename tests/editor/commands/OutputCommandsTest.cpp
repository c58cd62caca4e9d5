// The print command, the quick PDF and the mail and document outputs with scripted services: what reaches the
// printer, the files on the desktop, and what the mail and word-processor programs are handed.

#include <gtest/gtest.h>

#include <QAbstractPrintDialog>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../EditorTestApp.h"
#include "../ExportFakes.h"
#include "editor/QtPrinting.h"
#include "editor/QtShell.h"
#include "editor/models/OutputCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/dialogs/unitExport.h"
#include "engine/dtpDocumentPrint.h"
#include "imaging/dtpWriterOptions.h"
#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace {

// Records each printed sheet by its page's colour (the middle pixel of its first band).
class TSheetPrinter : public TdtpPrinter, public TdtpPrintCanvas {
public:
    // Fixed paper and a zero offset give the page layout the same geometry in every test.
    TPoint PaperSize() override { return {210, 297}; }
    TPoint PrintableOffset() override { return {0, 0}; }
    // A new job clears the sheets, so Sheets holds only the last job while Jobs counts them all.
    void BeginDoc() override { Sheets.clear(), Jobs++; }
    // Marks that the next band begins a new sheet, so its colour gets recorded.
    void NewPage() override { FNewSheet = true; }
    void EndDoc() override {}
    void Abort() noexcept override { Aborted = true; }
    TdtpPrintCanvas& Canvas() override { return *this; }
    void StretchBand(const TRect&, const TBitmap32& band) override
    {
        // FailNext stays set, so the first band of any job throws; the print command must report
        // this and abort.
        if (FailNext) throw std::runtime_error("The printer is out of paper.");
        // Only a job's first band and the first band after each NewPage are recorded, so each
        // sheet adds one colour.
        if (!Sheets.empty() && !FNewSheet) return;
        FNewSheet = false;
        // The middle pixel with alpha masked off, compared against kRed, kGreen and kBlue.
        Sheets.push_back(band.Pixel(band.Width() / 2, band.Height() / 2) & 0xFFFFFF);
    }

    std::vector<TColor32> Sheets;
    int Jobs = 0;
    bool Aborted = false;
    bool FailNext = false;

private:
    bool FNewSheet = false;
};

// These are colours without alpha, matching the masked sheet pixels of the clRed, clLime and
// clBlue pages.
constexpr TColor32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class OutputCommands : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // Quick exports go to Export, and printing goes to the sheet printer.
        Services.QuickExportTarget = &Export;
        Services.FPrinting.Target = &Printer;
        // The real PDF writer is used, so pdfinfo and pdfimages can inspect the file it writes.
        Export.WritePdf = [](const std::string& file, TPictureBands& picture, double w, double h) {
            SaveExportPdf(file, picture, w, h);
        };
        // The desktop folder is under the test home; the exports make it.
        Desktop = Home.Root() / "Desktop";
    }
    // Three small pages, red, green and blue.
    void ThreePages()
    {
        // Each page is one solid colour, so the first band's middle pixel tells the printed pages
        // apart.
        Document.SetPageCount(3);
        const TColor colours[] = {clRed, clLime, clBlue};
        for (int i = 0; i < 3; ++i) {
            Document.GetPage(i)->SetDocBounds(0, 0, 20, 20);
            Document.GetPage(i)->SetPageColor(colours[i]);
        }
        Document.SetPrintQuality(pqLow);
    }
    void SelectThumbnails(std::vector<int> rows)
    {
        QVariantList list;
        for (int row : rows) list.push_back(row);
        // Rows are zero-based thumbnail indexes; row 0 is the red first page.
        Frames.SetValue(ctl::lvThumbs, list);
    }
    void ExpectPrompt(const std::string& text, TMsgDlgType type = mtInformation)
    {
        // Prompts are matched in the order they are pushed, and each is answered OK.
        Services.ExpectedPrompts.push_back({.Text = text, .Type = type, .Answer = mrOk});
    }

    TSheetPrinter Printer;
    fs::path Desktop;
};

// Without a printer the pages go to a PDF file the person names; cancelling its dialog prints nothing.
TEST_F(OutputCommands, WithoutAPrinterEveryPageGoesToTheChosenPdfFile)
{
    ThreePages();
    // No printer is installed, so printing asks for a PDF file. With no PdfAnswer this first call
    // is cancelled.
    PrintDocument(Context);
    ASSERT_EQ(Services.FPrinting.PdfDialogs.size(), 1u);
    // The suggested file is named after the untitled document.
    EXPECT_EQ(fs::path(Services.FPrinting.PdfDialogs[0]).filename(), "Untitled.pdf");
    EXPECT_TRUE(Services.FPrinting.Dialogs.empty());
    EXPECT_EQ(Printer.Jobs, 0);

    Services.FPrinting.PdfAnswer = (Home.Root() / "Logo.pdf").string();
    PrintDocument(Context);
    EXPECT_TRUE(Services.FPrinting.Dialogs.empty());
    EXPECT_EQ(Printer.Jobs, 1);
    // After the PDF file is chosen, all three pages print in order as one job, with no print
    // dialog.
    EXPECT_EQ(Printer.Sheets, (std::vector<TColor32>{kRed, kGreen, kBlue}));
}

TEST_F(OutputCommands, TheDialogsRangesPrintTheirPages)
{
    ThreePages();
    Services.FPrinting.Installed = true;
    struct TCase {
        TPrintDialogChoice Choice;
        std::vector<int> Selected;
        std::vector<TColor32> Sheets;
    };
    // A page range wins over a thumbnail selection, so 3..3 with row 0 selected prints only blue.
    // A selection of rows 0 and 2 prints red and blue.
    const TCase cases[] = {
        {{TPrintRange::All, 1, 3}, {}, {kRed, kGreen, kBlue}},
        {{TPrintRange::PageNumbers, 2, 3}, {}, {kGreen, kBlue}},
        {{TPrintRange::PageNumbers, 3, 3}, {0}, {kBlue}},
        {{TPrintRange::Selection, 1, 3}, {0, 2}, {kRed, kBlue}},
        {{TPrintRange::Selection, 1, 3}, {1}, {kGreen}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Choice.Range));
        SelectThumbnails(c.Selected);
        Services.FPrinting.Answer = c.Choice;
        PrintDocument(Context);
        const TPrintDialogRequest& request = Services.FPrinting.Dialogs.back();
        EXPECT_EQ(request.MinPage, 1);
        EXPECT_EQ(request.MaxPage, 3);
        EXPECT_EQ(request.FromPage, 1);
        EXPECT_EQ(request.ToPage, 3);
        // The dialog offers "selection" only when thumbnails are selected, and always offers pages
        // 1..3.
        EXPECT_EQ(request.SelectionAllowed, !c.Selected.empty());
        EXPECT_EQ(Printer.Sheets, c.Sheets);
    }
}

TEST_F(OutputCommands, CancellingTheDialogPrintsNothing)
{
    ThreePages();
    Services.FPrinting.Installed = true;
    // No choice is scripted for the dialog, so it counts as cancelled: the dialog shows but no job
    // starts.
    PrintDocument(Context);
    EXPECT_EQ(Services.FPrinting.Dialogs.size(), 1u);
    EXPECT_EQ(Printer.Jobs, 0);
}

TEST_F(OutputCommands, TheJobIsNamedByTheFileOrUntitled)
{
    ThreePages();
    Services.FPrinting.Installed = true;
    Services.FPrinting.Answer = TPrintDialogChoice{TPrintRange::All, 1, 3};
    PrintDocument(Context);
    // The job title is the file name alone, without its folders; before any file is set it is
    // "Untitled".
    State.CurrentFileName = "/home/someone/Projects/Acme/Acme Logo.mkw";
    PrintDocument(Context);
    EXPECT_EQ(Services.FPrinting.Titles, (std::vector<std::string>{"Untitled", "Acme Logo.mkw"}));
}

TEST_F(OutputCommands, APrinterFailureIsReportedAndPrintingEnds)
{
    ThreePages();
    Services.FPrinting.Installed = true;
    Services.FPrinting.Answer = TPrintDialogChoice{TPrintRange::All, 1, 3};
    // The first band throws, so the error text reaches the user in an error box.
    Printer.FailNext = true;
    ExpectPrompt("The printer is out of paper.", mtError);
    PrintDocument(Context);
    EXPECT_TRUE(Printer.Aborted);
    // After the failure the printer is aborted and the document leaves its printing state.
    EXPECT_FALSE(Document.IsPrinting());
    // Every wait cursor shown is removed again, even though printing ended with an exception.
    EXPECT_EQ(Services.WaitCursorDepth, 0);
}

TEST(PrintDialogChoice, TheThreeRangesMapToTheCommandsChoices)
{
    // PrintChoiceOf maps Qt's all, range and selection choices to the command's, passing FromPage
    // and ToPage through.
    EXPECT_EQ(PrintChoiceOf(QAbstractPrintDialog::AllPages, 1, 9).Range, TPrintRange::All);
    const TPrintDialogChoice range = PrintChoiceOf(QAbstractPrintDialog::PageRange, 2, 5);
    EXPECT_EQ(range.Range, TPrintRange::PageNumbers);
    EXPECT_EQ(range.FromPage, 2);
    EXPECT_EQ(range.ToPage, 5);
    EXPECT_EQ(PrintChoiceOf(QAbstractPrintDialog::Selection, 1, 1).Range, TPrintRange::Selection);
}

TEST_F(OutputCommands, QuickPdfIsThePageAtTheRenderResolutionOnTheDesktop)
{
    // The export may set its own writer options; the user's quality of 55 must come back
    // afterwards.
    JpegQuality = 55;
    ExportToPdf(Context);
    const fs::path pdf = Desktop / "Logo.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(Export.Opened, (std::vector<std::string>{pdf.string()}));
    // The page is 360 x 360 points, that is 5 x 5 inches at 72 points per inch. So 1500 pixels is
    // 300 per inch.
    EXPECT_EQ(Run("pdfinfo '" + pdf.string() + "' | awk '/^Page size:/{print $3, $4, $5}'"), "360 x 360");
    // One picture of the page's 1500 x 1500 pixels.
    EXPECT_EQ(Run("pdfimages -list '" + pdf.string() + "' | tail -n +3 | awk '{print $4 \"x\" $5}'"),
              "1500x1500");
    // The wait shows 10 first and 100 last.
    EXPECT_EQ(Export.Wait.front(), 10);
    EXPECT_EQ(Export.Wait.back(), 100);
    // The writer options are the user's again.
    EXPECT_EQ(JpegQuality, 55);
    // Set back to 0 for the tests that follow.
    JpegQuality = 0;

    // A second quick export replaces the file without asking.
    fs::last_write_time(pdf, fs::last_write_time(pdf) - std::chrono::hours(1));
    const auto before = fs::last_write_time(pdf);
    ExportToPdf(Context);
    EXPECT_GT(fs::last_write_time(pdf), before);
    // The second export replaced the file without any box.
    EXPECT_TRUE(Services.Prompts.empty());
}

TEST_F(OutputCommands, TheDesktopFileIsOneSafeNameMadeOfTheTitle)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "Untitled.pdf"}, {"..", "Untitled.pdf"}, {"../../etc/passwd", "....etcpasswd.pdf"}};
    for (const auto& [title, file] : cases) {
        State.DocumentTitle = title;
        ExportToPdf(Context);
        EXPECT_TRUE(fs::exists(Desktop / file)) << title;
        // Nothing is written outside the desktop, whatever the title names.
        EXPECT_EQ(std::distance(fs::directory_iterator(Desktop), fs::directory_iterator()), 1) << title;
        // Removed so the next case again expects a single entry.
        fs::remove(Desktop / file);
    }
}

TEST_F(OutputCommands, WithoutAMailProgramTheMessageNamesTheJpeg)
{
    State.SendMode = kSendModeMail;
    const std::string jpeg = (Desktop / "Logo.jpeg").string();
    // With no xdg-email known to the shell, the box names the JPEG's path. The JPEG is still
    // written and nothing is started.
    ExpectPrompt(NoMailProgramText(jpeg));
    ExportAndSend(Context);
    EXPECT_TRUE(fs::exists(jpeg));
    EXPECT_TRUE(Services.FShell.Started.empty());
}

TEST_F(OutputCommands, TheMailProgramGetsTheJpegAsItsAttachment)
{
    State.SendMode = kSendModeMail;
    // The shell looks programs up by name; Started records the path it ran.
    Services.FShell.Programs["xdg-email"] = "/usr/bin/xdg-email";
    ExportAndSend(Context);
    EXPECT_EQ(Services.FShell.Started, (std::vector<std::string>{"/usr/bin/xdg-email"}));
    EXPECT_TRUE(Services.Prompts.empty());
    EXPECT_EQ(Export.Wait.back(), 100);
}

// The real shell starting a stand-in xdg-email that writes down each argument it was given.
class TRealShellServices : public TFakeServices {
public:
    // The real Qt shell, so real processes start with the PATH and desktop files set below.
    TShellService& Shell() override { return Real; }
    TQtShell Real;
};

TEST_F(OutputCommands, ATitleFullOfShellCharactersIsOneArgumentAndRunsNothing)
{
    TestApplication();
    TRealShellServices services;
    services.QuickExportTarget = &Export;
    TEditorContext context{Document, State, services, Frames};
    const fs::path bin = Home.Root() / "bin", log = Home.Root() / "argv.log", work = Home.Root() / "work";
    fs::create_directories(bin);
    fs::create_directories(work);
    {
        std::ofstream script(bin / "xdg-email");
        // The script runs in the work folder and writes one argument per line to argv.log.part,
        // then renames it. The log only appears once complete, which the wait below relies on.
        script << "#!/bin/sh\ncd '" << work.string()
               << "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string() << ".part'\nmv '"
               << log.string() << ".part' '" << log.string() << "'\n";
    }
    // Owner read, write and execute, so the script can be run.
    fs::permissions(bin / "xdg-email", fs::perms::owner_all);
    // The desktop has a mail program, as xdg-mime finds one.
    fs::create_directories(Home.Root() / ".local/share/applications");
    std::ofstream(Home.Root() / ".local/share/applications/mailer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Mailer\n"
           "Exec=true %u\nMimeType=x-scheme-handler/mailto;\n";
    fs::create_directories(Home.Root() / ".config");
    std::ofstream(Home.Root() / ".config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/mailto=mailer.desktop\n";
    const char* path = std::getenv("PATH");
    // The script's folder comes first in PATH, so it is found before any system xdg-email.
    Home.Set("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));

    // Quotes, a semicolon, $() and backticks would run touch if the title passed through a shell.
    State.DocumentTitle = "Joe's \"Logo\"; $(touch x) `touch y`";
    State.SendMode = kSendModeMail;
    ExportAndSend(context);
    // The program starts on its own, so the test waits up to 10000 ms for the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(log); }, 10000));
    std::ifstream in(log);
    std::vector<std::string> argv;
    for (std::string line; std::getline(in, line);) argv.push_back(line);
    const std::string jpeg = (Desktop / "Joe's \"Logo\"; $(touch x) `touch y`.jpeg").string();
    // Exactly three arguments: the whole title stays inside the one attachment path.
    EXPECT_EQ(argv, (std::vector<std::string>{"--utf8", "--attach", jpeg}));
    EXPECT_TRUE(fs::exists(jpeg));
    // No x or y in the script's folder, the desktop or the test's folder shows that neither
    // command ran.
    for (const fs::path& folder : {work, Desktop, fs::current_path()}) {
        EXPECT_FALSE(fs::exists(folder / "x")) << folder;
        EXPECT_FALSE(fs::exists(folder / "y")) << folder;
    }
}

TEST_F(OutputCommands, TheDocumentModeWritesAnOdtBesideTheJpegAndOpensIt)
{
    State.SendMode = kSendModeDocument;
    // A document of that name the user already has stays as it is.
    fs::create_directories(Desktop);
    {
        // An existing Logo.odt must not be overwritten.
        std::ofstream(Desktop / "Logo.odt") << "the user's letter";
    }
    ExportAndSend(Context);
    // The new document takes the next free name, " (2)" before the extension.
    const fs::path odt = Desktop / "Logo (2).odt";
    ASSERT_TRUE(fs::exists(odt));
    EXPECT_EQ(Read(Desktop / "Logo.odt"), "the user's letter");
    ASSERT_EQ(Services.FShell.Opened.size(), 1u);
    // The space is encoded as %20 in the file URL, while the parentheses stay as they are.
    EXPECT_EQ(Services.FShell.Opened[0], "file://" + (Desktop / "Logo%20(2).odt").string());
    // The first entry of the ODT zip must be "mimetype", stored without compression.
    EXPECT_EQ(Run("/usr/bin/python3 " SC_PEERS "/output_checks.py zip-first '" + odt.string() + "'"),
              "mimetype stored");
}

TEST_F(OutputCommands, ADocumentNobodyOpensIsNamedToTheUser)
{
    State.SendMode = kSendModeDocument;
    class TNoOpener : public TFakeServices {
    public:
        TShellService& Shell() override { return Shell_; }
        class : public TFakeShell {
        public:
            // Opening fails, so the user is told where the document was written.
            bool OpenUrl(const std::string&) override { return false; }
        } Shell_;
    } services;
    services.QuickExportTarget = &Export;
    TEditorContext context{Document, State, services, Frames};
    // There is no earlier Logo.odt here, so the document keeps the plain name.
    services.ExpectedPrompts.push_back({.Text = NoWordProcessorText((Desktop / "Logo.odt").string()),
                                        .Type = mtInformation,
                                        .Answer = mrOk});
    ExportAndSend(context);
    EXPECT_TRUE(services.ExpectedPrompts.empty());
}

TEST_F(OutputCommands, AFailedExportTellsTheReasonAndClosesTheWaitWindow)
{
    // The desktop cannot be made: a file stands where it would go.
    {
        // A file takes the desktop's path, so making the desktop folder fails.
        std::ofstream(Desktop) << "not a folder";
    }
    State.SendMode = kSendModeMail;
    ExpectPrompt("", mtError);
    ExportAndSend(Context);
    ASSERT_EQ(Services.Prompts.size(), 1u);
    // The one error box names the desktop path that failed.
    EXPECT_NE(Services.Prompts[0].find(Desktop.string()), std::string::npos) << Services.Prompts[0];
}

}  // namespace

namespace {

TEST_F(OutputCommands, TheWizardSeesAndClearsThePagesBackgroundPicture)
{
    TQtExportServices services;
    // Without a document the check is false rather than failing.
    EXPECT_FALSE(services.PageHasBackgroundPicture());  // no document: nothing to see
    services.Document = &Document;
    EXPECT_FALSE(services.PageHasBackgroundPicture());
    TBitmap32 picture(4, 4);
    picture.Clear(0xFF336699);
    // A 4 x 4 opaque picture set as the current page's background makes the check true, and
    // clearing it makes it false again.
    Document.CurrentPage()->BackgroundPicture().SetBitmap(&picture);
    EXPECT_TRUE(services.PageHasBackgroundPicture());
    services.ClearPageBackgroundPicture();
    EXPECT_FALSE(services.PageHasBackgroundPicture());
}

}  // namespace
