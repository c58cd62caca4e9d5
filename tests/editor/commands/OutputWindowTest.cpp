// Printing and the quick outputs as a person reaches them in the real window on the offscreen platform:
// Ctrl+P, the quick button "Print Logo", and the application menu's "Print..." and "Send" sub-menus.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "../../TestHome.h"
#include "../EditorFakes.h"
#include "../EditorTestApp.h"
#include "../WindowFixture.h"
#include "../ExportFakes.h"
#include "editor/frame/FrameNames.h"
#include "editor/models/OutputCommands.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitExport.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/shapes/dtpPolygonShape.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a main window built on fake services and shown active, with at least one page in
// its document. Window is declared last, so it is destroyed before the Services and Export it was
// built from.
class OutputWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ProjectsFolder is set before the window is made, and cleared in TearDown only after the
        // window is gone.
        ProjectsFolder = (Home.Root() / "Projects").string();
        // Quick outputs go to this fixture's Export fake, so tests can read what was opened from
        // Export.Opened.
        Services.QuickExportTarget = &Export;
        // The real PDF writer is plugged in, so a PDF export leaves an actual file behind; the PDF
        // test checks it with fs::exists.
        Export.WritePdf = [](const std::string& file, TPictureBands& picture, double w, double h) {
            SaveExportPdf(file, picture, w, h);
        };
        Window = NewMainWindow(Services);
        ASSERT_TRUE(ShowMainWindow(*Window, Services, TShownAs::Active));
        ASSERT_GE(Window->FDocument().PageCount(), 1);
    }
    void TearDown() override
    {
        // Every prompt queued in Services.ExpectedPrompts must have been asked by the end of the
        // test.
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        Window.reset();
        ProjectsFolder.clear();
    }
    QMenu& Popup(std::string_view name) { return *Find<QMenu>(*Window, name); }
    // Captions are collected in menu order, one per action. Any extra action, even one with empty
    // text, would make the exact comparisons below fail.
    static std::vector<std::string> Captions(const QMenu& menu)
    {
        std::vector<std::string> captions;
        for (const QAction* action : menu.actions()) captions.push_back(action->text().toStdString());
        return captions;
    }
    // Finds the action by object name, requires it to be enabled, and triggers it directly without
    // opening the popup. The ASSERT only leaves this helper. A name that is not found is a
    // non-fatal failure, so the test goes on.
    static void Click(QMenu& menu, std::string_view name)
    {
        for (QAction* action : menu.actions())
            if (action->objectName().toStdString() == name) {
                ASSERT_TRUE(action->isEnabled()) << name;
                action->trigger();
                return;
            }
        ADD_FAILURE() << name << " is not on its menu";
    }
    // Without a printer, printing asks for a PDF file (cancelled here).
    size_t PdfDialogs() const { return Services.FPrinting.PdfDialogs.size(); }

    TTestHome Home;
    TFakeServices Services;
    TFakeExportServices Export;
    std::unique_ptr<TfrmMain> Window;
};

// No printer is installed at first, so Ctrl+P and the quick button each add one PDF dialog (count
// 1, then 2). Once Installed is set, the third request opens the print dialog instead.
TEST_F(OutputWindowTest, CtrlPAndTheQuickButtonPrint)
{
    QTest::keyClick(Window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(PdfDialogs(), 1u);

    auto* button = Find<QToolButton>(*Window, frames::AdvShapeButton5);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(PdfDialogs(), 2u);

    // With a printer the dialog opens on every page.
    Services.FPrinting.Installed = true;
    QTest::keyClick(Window.get(), Qt::Key_P, Qt::ControlModifier);
    // ASSERT rather than EXPECT, because the next line indexes Dialogs[0].
    ASSERT_EQ(Services.FPrinting.Dialogs.size(), 1u);
    EXPECT_EQ(Services.FPrinting.Dialogs[0].MaxPage, Window->FDocument().PageCount());
}

// Both items must sit on the application menu and own the named sub-menus, whose captions are
// checked in order. Triggering Print without a printer ends in the PDF dialog.
TEST_F(OutputWindowTest, TheApplicationMenuHoldsThePrintAndSendItems)
{
    QMenu& app = Popup(frames::AdvPreviewMainMenuPopup);
    QAction* print = Find<QAction>(*Window, cmd::AdvPreviewMainMenuItem7);
    QAction* send = Find<QAction>(*Window, cmd::AdvPreviewMainMenuItem8);
    ASSERT_TRUE(app.actions().contains(print));
    ASSERT_TRUE(app.actions().contains(send));
    EXPECT_EQ(print->menu(), &Popup(frames::AdvPreviewMainMenuItem7Popup));
    EXPECT_EQ(send->menu(), &Popup(frames::AdvPreviewMainMenuItem8Popup));
    EXPECT_EQ(Captions(*print->menu()), (std::vector<std::string>{"Print...", "PDF...", "Document..."}));
    EXPECT_EQ(Captions(*send->menu()), (std::vector<std::string>{"Mail", "Document"}));

    Click(*print->menu(), cmd::AdvPreviewMainMenuPrint);
    EXPECT_EQ(PdfDialogs(), 1u);
}

// The first click finds the document modified and asks for a save first. No SaveAnswer is
// scripted, so the dialog comes back cancelled and no export happens.
TEST_F(OutputWindowTest, PdfSavesAModifiedDocumentFirstAndExportsOnlyOnceSaved)
{
    QMenu& print = Popup(frames::AdvPreviewMainMenuItem7Popup);
    TdtpDocument& document = Window->FDocument();
    document.AddShape(std::make_unique<TdtpRectangleShape>());
    document.SetModified(true);
    // The save dialog is cancelled: nothing is exported.
    Click(print, cmd::AdvPreviewMainMenuPdf);
    EXPECT_EQ(Services.SaveDialogCaptions.size(), 1u);
    EXPECT_TRUE(Export.Opened.empty());

    // The second click saves with this answer, which clears Modified. The PDF then lands under the
    // home's Desktop, named after the third field, "Acme Logo", and it is the one file opened.
    Services.SaveAnswer = TSaveDialogResult{Home.Root().string(), "Acme", "Acme Logo", 0};
    Click(print, cmd::AdvPreviewMainMenuPdf);
    ASSERT_FALSE(document.Modified());
    const fs::path pdf = fs::path(Home.Root()) / "Desktop" / "Acme Logo.pdf";
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_EQ(Export.Opened, (std::vector<std::string>{pdf.string()}));
}

// With xdg-email registered in the fake shell, Mail sets the mail send mode and starts that
// program.
TEST_F(OutputWindowTest, SendMailAndDocumentSetTheSendMode)
{
    Services.FShell.Programs["xdg-email"] = "/usr/bin/xdg-email";
    Click(Popup(frames::AdvPreviewMainMenuItem8Popup), cmd::AdvPreviewMainMenuMail);
    EXPECT_EQ(Window->State().SendMode, kSendModeMail);
    EXPECT_EQ(Services.FShell.Started, (std::vector<std::string>{"/usr/bin/xdg-email"}));

    for (auto [menu, item] :
         {std::pair{frames::AdvPreviewMainMenuItem8Popup, cmd::AdvPreviewMainMenuSendDocument},
          std::pair{frames::AdvPreviewMainMenuItem7Popup, cmd::AdvPreviewMainMenuDocument}}) {
        // Opened is cleared and SendMode reset to 0 each round, so each of the two Document items
        // must set the mode and open exactly one .odt on its own.
        Services.FShell.Opened.clear();
        Window->State().SendMode = 0;
        Click(Popup(menu), item);
        EXPECT_EQ(Window->State().SendMode, kSendModeDocument);
        ASSERT_EQ(Services.FShell.Opened.size(), 1u) << item;
        EXPECT_TRUE(Services.FShell.Opened[0].ends_with(".odt")) << Services.FShell.Opened[0];
    }
}

}  // namespace
