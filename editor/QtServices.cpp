/*
 * Implements the editor's services with Qt: modal dialogs and prompts, each parented to the window
 * that is active when it opens, plus the splash, the start page, content migration and thin
 * wrappers over the clipboard, cursor and image libraries. The screen source, print service,
 * quick-export services and the two preference pages are made on first use and then kept. So state
 * such as the printer a print dialog chose carries over from one command to the next. The start
 * page gets its world as a THomePageEnvironment whose callbacks lead back into this object.
 */
#include "editor/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "content/ContentStore.h"
#include "content/ui/UnitHomepage.h"
#include "content/ui/unitMigrate.h"
#include "editor/QtPrinting.h"
#include "editor/QtStrings.h"
#include "editor/commands/HelpCommands.h"
#include "editor/frame/Publisher.h"
#include "editor/models/StartPageHost.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/BrowseForFolderU.h"
#include "editor/dialogs/unitAboutUs.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitExport.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitHistogram.h"
#include "editor/dialogs/unitLayer1.h"
#include "editor/dialogs/unitNew.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "editor/dialogs/unitProgress.h"
#include "editor/dialogs/unitSave.h"
#include "editor/dialogs/unitSolidColors.h"
#include "imaging/dtpRasterJ2K.h"
#include "imaging/dtpRasterTIF.h"
#include "platform/MessagePump.h"

namespace {

// A type outside the four named ones gets a box with no icon.
QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
        case mtWarning:
            return QMessageBox::Warning;
        case mtError:
            return QMessageBox::Critical;
        case mtInformation:
            return QMessageBox::Information;
        case mtConfirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TQtServices::TQtServices() = default;
TQtServices::~TQtServices() = default;

// The folders are not made yet when the splash shows; its picture is read from where the program's files lie.
void TQtServices::ShowSplash()
{
    FSplash = std::make_unique<TfrmProgress>(GetProgramDataFolder());
    FSplash->ShowAtOnce();
}

// Does nothing before ShowSplash or after FreeSplash.
void TQtServices::AdvanceSplash(int step)
{
    if (FSplash) FSplash->Advance(step);
}

void TQtServices::FreeSplash()
{
    FSplash.reset();
}

TModalResult TQtServices::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    QMessageBox box(IconOf(type), QStringLiteral("Sigilcraft"), ToQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // A button is added only when its flag is set, in the order Yes, No, OK, Cancel. Any exec
    // result other than Yes, No or OK reads as mrCancel.
    if (buttons & mbYes) box.addButton(QMessageBox::Yes);
    if (buttons & mbNo) box.addButton(QMessageBox::No);
    if (buttons & mbOK) box.addButton(QMessageBox::Ok);
    if (buttons & mbCancel) box.addButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return mrYes;
        case QMessageBox::No:
            return mrNo;
        case QMessageBox::Ok:
            return mrOk;
        default:
            return mrCancel;
    }
}

std::optional<std::string> TQtServices::OpenFileDialog(const std::string& filter, const std::string& title,
                                                       const std::string& initialFolder)
{
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), ToQString(title),
                                                      ToQString(initialFolder), DialogNameFilters(filter));
    // Qt returns an empty path when the user cancels, and that becomes nothing.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

// The start page's world: the folders, the store, the prompts and the recent projects.
THomePageEnvironment TQtServices::StartPageEnvironment()
{
    // FinalMessageMs keeps its default of 3000 milliseconds.
    THomePageEnvironment environment;
    environment.ContentFolder = ContentFolder;
    environment.ProgramFolder = ProgramFolder;
    environment.ProjectsFolder = ProjectsFolder;
    // Without a configured store there is nothing to connect to; with one, its probe decides.
    environment.IsInternetConnected = [] {
        try {
            LoadContentStoreConfig();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    environment.ConnectStore = [] { return ConnectContentStore(); };
    // These callbacks capture this, so the environment must not outlive the services object.
    environment.ShowInformation = [this](const std::string& text) { MessageDlg(text, mtInformation, mbOK); };
    environment.OpenFileDialog = [this](const std::string& filter, const std::string& title,
                                        const std::string& folder) {
        return OpenFileDialog(filter, title, folder);
    };
    environment.WebSite = kProductWebSite;
    // A page no program opens is told with its address, as the help menu does.
    environment.OpenUrl = [this](const std::string& url) { return OpenPage(*this, url); };
    environment.RecentProjects = [] { return ReadRecentProjectEntries(); };
    environment.MigratePreviousContent = [this] { MigratePreviousContent(); };
    environment.Pump = &Pump();
    return environment;
}

// A fresh page each time, so that it shows the content folder and the recent projects as they are now.
void TQtServices::RunStartPage(THomePageHost& host)
{
    // The page is modal and is destroyed when exec returns, whichever way the user left it.
    TfrmHomePage page(host, StartPageEnvironment(), QApplication::activeWindow());
    page.OpenOn(host.StartView());
    page.exec();
}

void TQtServices::UpdateStartPageObjects(THomePageHost& host)
{
    // The page is built but never shown. It exists only to run the object category update, and it
    // is destroyed when this returns.
    TfrmHomePage page(host, StartPageEnvironment(), QApplication::activeWindow());
    page.UpdateContentCategories(TContentKind::ckObjects);
}

std::optional<TSaveDialogResult> TQtServices::RunSaveDialog(const TSaveDialogRequest& request)
{
    return RunSaveDialogOver(QApplication::activeWindow(), *this, request);
}

std::string TQtServices::BrowseForFolder(const std::string& title, const std::string& initialFolder)
{
    return browseForFolder(QApplication::activeWindow(), title, initialFolder);
}

std::optional<TNewDialogResult> TQtServices::RunNewDialog()
{
    return RunNewDialogOver(QApplication::activeWindow(), *this);
}

void TQtServices::RunAboutBox()
{
    TfrmAboutUs box(FShell, PublisherTexts(), ProgramFolder, QApplication::activeWindow());
    box.exec();
}

void TQtServices::MigratePreviousContent()
{
    const TMigrationResult result = MigratePreviousContentWithWindow(ProgramFolder, ContentFolder);
    // Nothing shows on full success. With three files failing, the warning reads "3 files of the
    // earlier version could not be copied."
    if (!result.Failed.empty())
        MessageDlg(
            std::to_string(result.Failed.size()) + " files of the earlier version could not be copied.",
            mtWarning, mbOK);
}

std::optional<std::string> TQtServices::InputQuery(const std::string& title, const std::string& prompt,
                                                   const std::string& value)
{
    bool accepted = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), ToQString(title), ToQString(prompt),
                              QLineEdit::Normal, ToQString(value), &accepted);
    // Only a cancel gives nothing; an accepted empty field gives an empty string.
    if (!accepted) return std::nullopt;
    return text.toStdString();
}

void TQtServices::RunPreferences(TEditorContext& ctx, TPreferencesPage)
{
    // The two setup pages are made on first use and kept, so every opening of the panel reuses the
    // same page objects. The page argument is not read.
    if (!FCanvasSetup) FCanvasSetup = std::make_unique<TfrmCanvasSetup>();
    if (!FGeneralSetup) FGeneralSetup = std::make_unique<TfrmGeneralSetup>();
    // Every opening shows the Canvas Setup page first, whichever command opened the panel.
    TfrmPreferencePanel panel(ctx, *FCanvasSetup, *FGeneralSetup, QApplication::activeWindow());
    panel.exec();
}

std::optional<TColor> TQtServices::RunColorPalettes(int page, TColor picked, const std::string& applyRefusal)
{
    TfrmSolidColors dialog(*this, QApplication::activeWindow());
    return dialog.showColorPalettes(page, picked, applyRefusal);
}

std::optional<std::string> TQtServices::RunEditLayer(const std::string& name)
{
    return RunEditLayerDialog(*this, name, QApplication::activeWindow());
}

void TQtServices::RunHistogram(TdtpShape& shape)
{
    TfmHistogram window(QApplication::activeWindow());
    // The shape is loaded into the window before the window runs modally.
    window.showHistogram(shape);
    window.exec();
}

TMessagePump& TQtServices::Pump()
{
    // This is the same pump that THomePageEnvironment::Pump points at.
    return ApplicationMessagePump();
}

QDateTime TQtServices::Now()
{
    return QDateTime::currentDateTime();
}

void TQtServices::PushWaitCursor()
{
    // Qt stacks override cursors, so every push needs a matching PopWaitCursor before the normal
    // cursor comes back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TQtServices::PopWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

std::string TQtServices::ClipboardText()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

void TQtServices::ClearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

bool TQtServices::TiffAvailable()
{
    return LibTiffLoaded();
}

bool TQtServices::Jpeg2000Available()
{
    return Jpeg2000LibraryLoaded();
}

TScreenSource& TQtServices::Screen()
{
    // Made on first use; later calls return the same source.
    if (!FScreen) FScreen = MakeScreenSource();
    return *FScreen;
}

TPrintService& TQtServices::Printing()
{
    // One print service lasts for this object's life, so the printer its last dialog chose stays
    // set for the next Printer call.
    if (!FPrinting) FPrinting = std::make_unique<TQtPrintService>();
    return *FPrinting;
}

TExportServices& TQtServices::QuickExport()
{
    // Made once, like the print service, and reused by every later call.
    if (!FQuickExport) FQuickExport = std::make_unique<TQtExportServices>();
    return *FQuickExport;
}
