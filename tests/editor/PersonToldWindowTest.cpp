// What a person is told, in the real window on the offscreen platform, when the desktop lacks what an output
// needs or a file or folder cannot be used: printing with no printer goes to a PDF file they name (read back
// by pdfinfo and pdftoppm), an output no program opens says where it was written, Cancel in the Preference
// Panel gives the Canvas page's picker back, Save As into a folder that cannot be made says so in words, and
// a damaged settings file is set aside once, with a word.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "KeyDriving.h"
#include "WindowFixture.h"
#include "editor/QtPrinting.h"
#include "editor/QtShell.h"
#include "editor/commands/ColorPicker.h"
#include "editor/commands/FileCommands.h"
#include "editor/commands/PageCommands.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitExport.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "editor/frame/ExportNames.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/models/MainController.h"
#include "editor/models/OutputCommands.h"
#include "editor/unitMain.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::string FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's desktop services (shell, printers, quick exports) and its Preference Panel, with the
// prompts scripted. The desktop is one with no programs set for any kind of file or address: the test's
// home holds no handlers and the system's lists are out of reach.
class TDesktopServices : public TFakeServices {
public:
    TShellService& Shell() override { return FQtShell; }
    TPrintService& Printing() override { return FQtPrinting; }
    TExportServices& QuickExport() override { return FQtExport; }
    void RunPreferences(TEditorContext& ctx, TPreferencesPage page) override
    {
        PreferencesRuns.push_back(page);
        if (!Canvas) Canvas = std::make_unique<TfrmCanvasSetup>();
        if (!General) General = std::make_unique<TfrmGeneralSetup>();
        TfrmPreferencePanel panel(ctx, *Canvas, *General, QApplication::activeWindow());
        panel.exec();
    }

    TQtShell FQtShell;
    TQtPrintService FQtPrinting;
    TQtExportServices FQtExport;
    std::unique_ptr<TfrmCanvasSetup> Canvas;
    std::unique_ptr<TfrmGeneralSetup> General;
};

class PersonToldWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path nothing = Home.Root() / "no-handlers";
        fs::create_directories(nothing);
        Home.Set("XDG_DATA_DIRS", nothing.string());
        Home.Set("XDG_CONFIG_DIRS", nothing.string());
        Home.Set("BROWSER", "");
        ProjectsFolder = (Home.Root() / "Projects").string();
    }
    void Start()
    {
        Window = NewMainWindow(Services);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
        ASSERT_GE(Window->FDocument().PageCount(), 1);
    }
    void TearDown() override
    {
        keys::CloseLeftoverDialogs("at the end");
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
        ProjectsFolder.clear();
    }
    void Choose(std::string_view item)
    {
        QAction* action = Find<QAction>(*Window, item);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    // The one prompt the next step shows, kept to be read.
    void ExpectPrompt(TMsgDlgType type = mtInformation)
    {
        Services.ExpectedPrompts.push_back({.Text = "", .Type = type, .Answer = mrOk});
    }

    TTestHome Home;
    TDesktopServices Services;
    std::unique_ptr<TfrmMain> Window;
};

}  // namespace

// No printer: Ctrl+P asks for a PDF file, and the page is printed into it as it would be on paper.
TEST_F(PersonToldWindowTest, WithoutAPrinterCtrlPPrintsThePageToTheNamedPdfFile)
{
    if (Services.FQtPrinting.HasPrinter()) GTEST_SKIP() << "this machine has a printer";
    for (const char* tool : {"pdfinfo", "pdftoppm"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(Start());
    Window->FDocument().CurrentPage()->SetPageColor(MakeTColor(0x0000FF));
    const fs::path pdf = Home.Root() / "Printed.pdf";
    keys::DriveModal([&] { QTest::keyClick(Window.get(), Qt::Key_P, Qt::ControlModifier); },
                     [&](QDialog& dialog) {
                         EXPECT_EQ(dialog.objectName(), QStringLiteral("PdfFileDialog"));
                         EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("No printer")));
                         auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                         ASSERT_NE(name, nullptr);
                         name->setFocus();
                         name->selectAll();
                         QTest::keyClicks(name, QString::fromStdString(pdf.string()));
                         QTest::keyClick(name, Qt::Key_Return);
                     });
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = Shell("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    const fs::path png = Home.Root() / "printed";
    Shell("pdftoppm -r 20 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'");
    const QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    // The red page fills the middle of the sheet.
    const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
    EXPECT_GT(middle.red(), 240);
    EXPECT_LT(middle.green() + middle.blue(), 30);
}

// No PDF viewer, no word processor, no mail program: each output says where its file was written and that
// nothing opened it.
TEST_F(PersonToldWindowTest, AnOutputNoProgramOpensSaysWhereItWasWritten)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const fs::path desktop = Home.Root() / "Desktop";
    struct {
        std::string_view Item;
        std::string Text;
    } const cases[] = {
        {cmd::AdvPreviewMainMenuPdf, NoPdfViewerText((desktop / "Untitled.pdf").string())},
        {cmd::AdvPreviewMainMenuDocument, NoWordProcessorText((desktop / "Untitled.odt").string())},
        {cmd::AdvPreviewMainMenuMail, NoMailProgramText((desktop / "Untitled.jpeg").string())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        ExpectPrompt();
        Choose(c.Item);
        ASSERT_FALSE(Services.Prompts.empty());
        EXPECT_EQ(Services.Prompts.back(), c.Text);
    }
}

// Canvas Setup on a white page disables the Canvas page's picker while it is shown; Cancel gives it back.
TEST_F(PersonToldWindowTest, CancelInThePreferencePanelGivesTheCanvasPickerBack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Window->FDocument().CurrentPage()->SetPageColor(MakeTColor(0xFFFFFF));
    auto* picker = Find<QWidget>(*Window, ctl::cpbPicker1);
    auto* pickerButton = Find<QWidget>(*Window, ctl::btncolPicker);
    ASSERT_TRUE(picker && pickerButton);
    ASSERT_TRUE(picker->isEnabled());
    ASSERT_TRUE(pickerButton->isEnabled());
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "Cancel");
        keys::DriveModal(
            [&] { QTest::mouseClick(Find<QToolButton>(*Window, ctl::AdvGlowButton15), Qt::LeftButton); },
            [&](QDialog& panel) {
                EXPECT_FALSE(picker->isEnabled()) << "a white page takes no canvas colour";
                if (byKey)
                    keys::Press(Qt::Key_Escape);
                else
                    QTest::mouseClick(Find<QPushButton>(panel, preferencepanel::btnCancel), Qt::LeftButton);
            });
        EXPECT_TRUE(picker->isEnabled());
        EXPECT_TRUE(pickerButton->isEnabled());
    }
}

// Save As into a read-only folder, where the project's folder cannot be made: the person is told which
// folder, and the logo stays open as it was.
TEST_F(PersonToldWindowTest, SaveAsIntoAFolderThatCannotBeMadeSaysWhichFolder)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const fs::path locked = Home.Root() / "Locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    TFileModesObeyed modes;
    if (!modes.Active()) GTEST_SKIP() << "file modes cannot be obeyed here";
    Services.SaveAnswer = TSaveDialogResult{.Location = locked.string(), .Project = "Acme", .Name = "Badge"};
    const std::string title = Window->State().DocumentTitle;
    ExpectPrompt(mtError);
    Choose(cmd::mnuSaveAs);
    ASSERT_FALSE(Services.Prompts.empty());
    const std::string told = Services.Prompts.back();
    EXPECT_EQ(told.find("No such file"), std::string::npos) << told;
    EXPECT_NE(told.find((locked / "Acme").string() + " could not be made"), std::string::npos) << told;
    EXPECT_NE(told.find("stays open"), std::string::npos) << told;
    EXPECT_EQ(Window->State().DocumentTitle, title);
    EXPECT_FALSE(fs::exists(locked / "Acme"));
}

// A settings file full of junk: the start says so once, the junk is kept aside byte for byte under another
// name and never read as settings, and the next start is quiet.
TEST_F(PersonToldWindowTest, ADamagedSettingsFileIsSetAsideOnceAndThePersonIsTold)
{
    const fs::path settings = TSettingsStore::DefaultFileName();
    fs::create_directories(settings.parent_path());
    const std::string junk = "\x01\x02\xff junk from a crash\nmrucount=2\nthis is no setting\n";
    std::ofstream(settings, std::ios::binary) << junk;
    const fs::path aside = settings.string() + ".broken";
    Services.ExpectedPrompts.push_back(
        {.Text = SettingsSetAsideText({true, aside.string()}), .Type = mtWarning, .Answer = mrOk});
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(Services.ExpectedPrompts.empty());
    EXPECT_EQ(FileText(aside), junk);
    EXPECT_TRUE(TSettingsStore().CanRead());
    EXPECT_EQ(FileText(settings).find("junk"), std::string::npos);
    EXPECT_EQ(FileText(settings).find("no setting"), std::string::npos);

    Window.reset();
    Services.StartPageRuns = 0;
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(FileText(aside), junk);
    EXPECT_FALSE(fs::exists(settings.string() + ".broken-2"));
}
