// The New, Save and Preference dialogs used from the keyboard alone, opened from the main window as a person
// opens them: Tab and Shift+Tab go round every control in reading order, each control shows the focus, values
// are typed and chosen with keys, Enter takes them and Esc leaves the document and the settings as they were.
// A project folder whose name is not UTF-8 is the very folder the Save dialog chooses and saves into.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../TestHome.h"
#include "EditorFakes.h"
#include "EditorTestApp.h"
#include "KeyDriving.h"
#include "Screenshots.h"
#include "editor/QtStrings.h"
#include "editor/commands/FileCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/unitLib.h"
#include "editor/dialogs/unitCanvasSetup.h"
#include "editor/dialogs/unitGeneralSetup.h"
#include "editor/dialogs/unitNew.h"
#include "editor/dialogs/unitPreferencePanel.h"
#include "editor/dialogs/unitSave.h"
#include "editor/unitMain.h"
#include "engine/Units.h"
#include "engine/dtpDocument.h"
#include "engine/dtpPage.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;
using keys::Backwards;

namespace {

// The services of the program with its three dialogs real, each over the window that asked for it.
class TKeyboardServices : public TFakeServices {
public:
    std::optional<TNewDialogResult> RunNewDialog() override
    {
        ++NewDialogRuns;
        return RunNewDialogOver(QApplication::activeWindow(), *this);
    }
    std::optional<TSaveDialogResult> RunSaveDialog(const TSaveDialogRequest& request) override
    {
        SaveDialogCaptions.push_back(request.Caption);
        return RunSaveDialogOver(QApplication::activeWindow(), *this, request);
    }
    void RunPreferences(TEditorContext& ctx, TPreferencesPage page) override
    {
        PreferencesRuns.push_back(page);
        // The pages live for the run, as the program's do.
        if (!Canvas) Canvas = std::make_unique<TfrmCanvasSetup>();
        if (!General) General = std::make_unique<TfrmGeneralSetup>();
        TfrmPreferencePanel panel(ctx, *Canvas, *General, QApplication::activeWindow());
        panel.exec();
    }

    std::unique_ptr<TfrmCanvasSetup> Canvas;
    std::unique_ptr<TfrmGeneralSetup> General;
};

// The control that has the focus: the editor inside a combo or spin box stands for its box.
QWidget* FocusedControl()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return nullptr;
    QWidget* parent = focused->parentWidget();
    if (qobject_cast<QComboBox*>(parent) != nullptr || qobject_cast<QAbstractSpinBox*>(parent) != nullptr)
        return parent;
    return focused;
}

std::string NameOf(const QWidget* control)
{
    if (control == nullptr) return "(none)";
    if (control->objectName().isEmpty()) return std::string("a ") + control->metaObject()->className();
    return control->objectName().toStdString();
}

// A desktop's window manager activates a dialog as it shows, and again once a list dropped from it closes;
// the offscreen platform does neither, and counts a transient dialog active with its main window.
bool Activate(QWidget& window)
{
    window.windowHandle()->requestActivate();
    return QTest::qWaitFor([&window] { return QGuiApplication::focusWindow() == window.windowHandle(); });
}

// Where a person's key goes: to an open list, else to the control that has the focus.
QWidget* KeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = KeyTarget();
    ASSERT_NE(target, nullptr) << "no control has the focus";
    QTest::keyClick(target, key, modifiers);
}

void Type(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no control has the focus";
    QTest::keyClicks(target, text);
}

// Tab until the named control has the focus.
void TabTo(std::string_view name)
{
    for (int step = 0; step < 60 && NameOf(FocusedControl()) != name; ++step) Press(Qt::Key_Tab);
    ASSERT_EQ(NameOf(FocusedControl()), name) << "Tab never reaches it";
}

// Where the focus stopped going once round a dialog with Tab (or Shift+Tab), from the control that had it.
struct TTabRound {
    std::vector<std::string> Stops;
    // Stops that the dialog does not show whole, or that are disabled.
    std::vector<std::string> Unseen;
    // Stops that look the same with the focus and without it.
    std::vector<std::string> NoFocusShown;
    bool BackAtStart = false;
};

TTabRound TabRound(QDialog& dialog, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    TTabRound round;
    QWidget* start = FocusedControl();
    QWidget* control = start;
    for (int step = 0; step < 60 && control != nullptr; ++step) {
        const std::string name = NameOf(control);
        round.Stops.push_back(name);
        if (!dialog.isAncestorOf(control) || !control->isVisible() || !control->isEnabled() ||
            !dialog.rect().contains(QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size())))
            round.Unseen.push_back(name);
        const QImage focused = control->grab().toImage();
        Press(Qt::Key_Tab, modifiers);
        if (control->grab().toImage() == focused) round.NoFocusShown.push_back(name);
        control = FocusedControl();
        if (control == start) {
            round.BackAtStart = true;
            break;
        }
    }
    return round;
}

class KeyboardDialogsWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        TestApplication();
        InitializeUnits();
        ProjectsFolder = (Home.Root() / "Projects").string();
        fs::create_directories(ProjectsFolder);
        // Whatever dialog or menu is still up after this long is closed and fails the test: no test waits for
        // ever on a modal loop.
        Watchdog.setSingleShot(true);
        Watchdog.setInterval(20000);
        QObject::connect(&Watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a dialog or menu was still open";
            CloseEverything();
        });
        Window = std::make_unique<TfrmMain>(Services, std::vector<std::string>{});
        Window->resize(1366, 760);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Services.StartPageRuns == 1; }));
    }
    void TearDown() override
    {
        Watchdog.stop();
        EXPECT_TRUE(Services.ExpectedPrompts.empty()) << "a scripted prompt never came";
        delete Pollers;
        Pollers = nullptr;
        Window.reset();
        ProjectsFolder.clear();
        SaveLocation.clear();
        OpenLocation.clear();
    }

    static void CloseEverything()
    {
        for (int left = 0; left < 10; ++left) {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            } else {
                break;
            }
        }
    }

    // Runs then with the widget ready gives, once it gives one, from whichever event loop runs by then: a
    // modal dialog's or a menu's loop, where a test's own wait would stand in the way.
    template <class T>
    void WhenUp(std::function<T*()> ready, std::function<void(T&)> then)
    {
        auto* poll = new QTimer(Pollers);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, ready, then] {
            T* up = ready();
            if (up == nullptr) return;
            poll->stop();
            poll->deleteLater();
            then(*up);
        });
        poll->start();
        Watchdog.start();
    }

    // Runs script in the modal loop of the dialog named name once it is up and active. A dialog the script
    // leaves open is closed and fails the test.
    void InDialog(std::string_view name, std::function<void(QDialog&)> script)
    {
        const QString wanted = QString::fromLatin1(name.data(), qsizetype(name.size()));
        WhenUp<QDialog>(
            [wanted]() -> QDialog* {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return dialog && dialog->objectName() == wanted && dialog->isVisible() ? dialog : nullptr;
            },
            [this, script](QDialog& up) {
                QPointer<QDialog> dialog(&up);
                ++DialogsDriven;
                EXPECT_TRUE(Activate(*dialog));
                script(*dialog);
                if (dialog && dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->reject();
                }
            });
    }

    // The menu of the application button, used by keys: Down until the item is active, then Enter.
    void ChooseFromApplicationMenu(std::string_view item)
    {
        const std::string wanted(item);
        WhenUp<QMenu>(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
            [wanted](QMenu& menu) {
                for (int step = 0; step < 40; ++step) {
                    QTest::keyClick(&menu, Qt::Key_Down);
                    if (menu.activeAction() && menu.activeAction()->objectName().toStdString() == wanted)
                        break;
                }
                QTest::keyClick(&menu, Qt::Key_Return);
            });
        auto* button = Window->findChild<QToolButton*>(ToQString(frames::AdvPreviewMainMenu));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // A key pressed in the main window, where its shortcuts live.
    void PressInWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QTest::keyClick(Window.get(), key, modifiers);
    }

    TdtpDocument& Document() { return Window->FDocument(); }
    // An untitled document with an edit the window has heard of, so that Save asks where.
    void EditedDocument()
    {
        Document().SetModified(true);
        Window->Controller().FDocumentDocumentChanged();
    }

    TTestHome Home;
    TKeyboardServices Services;
    QTimer Watchdog;
    QObject* Pollers = new QObject;
    int DialogsDriven = 0;
    std::unique_ptr<TfrmMain> Window;
};

// What is stored in the project settings under a name, or nothing.
std::string Stored(const char* name)
{
    return TSettingsStore().ReadString(ProjectKey, name);
}

}  // namespace

// ---- New ----

TEST_F(KeyboardDialogsWindowTest, TheNewDialogIsFilledInAndTakenWithKeysAlone)
{
    TTabRound forward;
    TTabRound backward;
    InDialog(newproject::frmNew, [&](QDialog& dialog) {
        EXPECT_EQ(NameOf(FocusedControl()), newproject::cmbCompanies);
        forward = TabRound(dialog);
        backward = TabRound(dialog, Qt::ShiftModifier);
        // A picture of the dialog with the focus on the unit, for a person to look at.
        TabTo(newproject::cmbMesure);
        dialog.grab().save(
            QString::fromStdString((shots::FreshFolder("KeyboardDialogs") / "new.png").string()));

        TabTo(newproject::cmbCompanies);
        Type(QStringLiteral("Acme"));
        TabTo(newproject::txtFileName);
        auto* fileName = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(fileName, nullptr);
        EXPECT_EQ(fileName->text(), QStringLiteral("Acme"));
        Type(QStringLiteral("Badge"));
        TabTo(newproject::cmbMesure);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        auto* unit = qobject_cast<QComboBox*>(FocusedControl());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->currentText(), QStringLiteral("Mm"));
        TabTo(newproject::txtWidth);
        Type(QStringLiteral("120"));
        TabTo(newproject::txtHeight);
        Type(QStringLiteral("80"));
        TabTo(newproject::txtResolution);
        Type(QStringLiteral("150"));
        // The output's buttons are one stop; arrows choose among them.
        TabTo(newproject::optWhite);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        EXPECT_EQ(NameOf(FocusedControl()), newproject::optTransparent);
        Press(Qt::Key_Return);
    });
    ChooseFromApplicationMenu(cmd::AdvPreviewMainMenuItem0);
    EXPECT_EQ(DialogsDriven, 1);

    const std::vector<std::string> readingOrder = {
        std::string(newproject::cmbCompanies),     std::string(newproject::txtFileLocation),
        std::string(newproject::btnBrowseFolder),  std::string(newproject::chkOriginalLocation),
        std::string(newproject::chkSavedLocation), std::string(newproject::txtFileName),
        std::string(newproject::txtWidth),         std::string(newproject::cmbMesure),
        std::string(newproject::txtHeight),        std::string(newproject::txtResolution),
        std::string(newproject::cmbPageSizes),     std::string(newproject::chkLandscape),
        std::string(newproject::optWhite),         std::string(newproject::btnOk),
        std::string(newproject::btnCancel)};
    EXPECT_TRUE(forward.BackAtStart);
    EXPECT_EQ(forward.Stops, readingOrder);
    EXPECT_EQ(backward.Stops, Backwards(readingOrder));
    EXPECT_EQ(forward.Unseen, std::vector<std::string>{});
    EXPECT_EQ(forward.NoFocusShown, std::vector<std::string>{});

    TdtpPage* page = Document().GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->DocWidth(), 120.0, 0.01);
    EXPECT_NEAR(page->DocHeight(), 80.0, 0.01);
    EXPECT_NEAR(Document().RenderDPI(), 150.0, 0.01);
    EXPECT_EQ(Document().HelperMethod(), hmPattern);
    EXPECT_EQ(Window->State().ProjectInfo.ProjectName, "Acme");
    EXPECT_EQ(Window->State().DocumentTitle, "Badge");
    EXPECT_TRUE(fs::is_directory(fs::path(ProjectsFolder) / "Acme"));
    EXPECT_EQ(Stored("Canvas Meaure Type"), "Mm");
    EXPECT_EQ(Stored("Canvas Ouput"), "Transparent");
}

TEST_F(KeyboardDialogsWindowTest, EscInTheNewDialogLeavesTheDocumentAndTheSettingsAlone)
{
    TdtpPage* page = Document().GetPage(0);
    ASSERT_NE(page, nullptr);
    const float width = page->DocWidth();
    const std::string title = Window->State().DocumentTitle;
    InDialog(newproject::frmNew, [](QDialog& dialog) {
        Type(QStringLiteral("Acme"));
        TabTo(newproject::txtWidth);
        Type(QStringLiteral("9"));
        TabTo(newproject::optWhite);
        Press(Qt::Key_Down);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    ChooseFromApplicationMenu(cmd::AdvPreviewMainMenuItem0);
    EXPECT_EQ(DialogsDriven, 1);
    EXPECT_EQ(Document().GetPage(0), page);
    EXPECT_EQ(page->DocWidth(), width);
    EXPECT_EQ(Window->State().DocumentTitle, title);
    EXPECT_FALSE(fs::exists(fs::path(ProjectsFolder) / "Acme"));
    EXPECT_EQ(Stored("Canvas Width"), "");
    EXPECT_EQ(Stored("Canvas Ouput"), "");
}

// ---- Save, Save As and Save As Template ----

struct TSaveKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Caption;
    const char* Extension;
};

class KeyboardSaveTest : public KeyboardDialogsWindowTest, public ::testing::WithParamInterface<TSaveKey> {};

TEST_P(KeyboardSaveTest, TheSaveDialogIsFilledInAndTakenWithKeysAlone)
{
    const TSaveKey& key = GetParam();
    Document().AddPage();
    EditedDocument();
    TTabRound forward;
    TTabRound backward;
    QString caption;
    InDialog(save::frmSave, [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        EXPECT_EQ(NameOf(FocusedControl()), save::cmbCompanies);
        forward = TabRound(dialog);
        backward = TabRound(dialog, Qt::ShiftModifier);
        Type(QStringLiteral("Acme"));
        TabTo(save::txtFileName);
        Type(QStringLiteral("Badge"));
        // The second page's picture goes beside the file.
        TabTo(save::cmbPreviewPage);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    });
    PressInWindow(key.Key, key.Modifiers);
    EXPECT_EQ(DialogsDriven, 1);
    EXPECT_EQ(caption.toStdString(), key.Caption);

    const std::vector<std::string> readingOrder = {std::string(save::cmbCompanies),
                                                   std::string(save::txtFileName),
                                                   std::string(save::chkOriginalLocation),
                                                   std::string(save::chkSavedLocation),
                                                   std::string(save::txtFileLocation),
                                                   std::string(save::btnBrowseFolder),
                                                   std::string(save::cmbPreviewPage),
                                                   std::string(save::btnOk),
                                                   std::string(save::btnCancel)};
    EXPECT_TRUE(forward.BackAtStart);
    EXPECT_EQ(forward.Stops, readingOrder);
    EXPECT_EQ(backward.Stops, Backwards(readingOrder));
    EXPECT_EQ(forward.Unseen, std::vector<std::string>{});
    EXPECT_EQ(forward.NoFocusShown, std::vector<std::string>{});

    const fs::path saved = fs::path(ProjectsFolder) / "Acme" / (std::string("Badge") + key.Extension);
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_EQ(Window->State().PreviewPageIndex, 1);
    EXPECT_EQ(Stored("Save Location"), ProjectsFolder);
}

TEST_P(KeyboardSaveTest, EscInTheSaveDialogSavesNothing)
{
    const TSaveKey& key = GetParam();
    EditedDocument();
    InDialog(save::frmSave, [](QDialog& dialog) {
        Type(QStringLiteral("Acme"));
        TabTo(save::txtFileName);
        Type(QStringLiteral("Badge"));
        Press(Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    PressInWindow(key.Key, key.Modifiers);
    EXPECT_EQ(DialogsDriven, 1);
    EXPECT_TRUE(Document().Modified());
    EXPECT_EQ(Window->State().CurrentFileName, "");
    EXPECT_FALSE(fs::exists(fs::path(ProjectsFolder) / "Acme"));
    EXPECT_EQ(Stored("Save Location"), "");
}

INSTANTIATE_TEST_SUITE_P(TheThreeSaveKeys, KeyboardSaveTest,
                         ::testing::Values(TSaveKey{Qt::Key_S, Qt::ControlModifier, "Save", ".mkw"},
                                           TSaveKey{Qt::Key_F12, Qt::NoModifier, "Save As", ".mkw"},
                                           TSaveKey{Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier,
                                                    "Save As Template", ".mkt"}));

// A project folder whose name is not UTF-8, made by another program: the list shows it as the system decodes
// it, and choosing it saves into that very folder; no second folder appears.
TEST_F(KeyboardDialogsWindowTest, ChoosingAProjectFolderWhoseNameIsNotUtf8SavesIntoThatFolder)
{
    const std::string latin1 = "Caf\xE9 Noir";
    const fs::path folder = fs::path(ProjectsFolder) / fs::path(latin1);
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path atlas = fs::path(ProjectsFolder) / "Atlas";
    ASSERT_TRUE(fs::create_directory(atlas));
    EditedDocument();
    QString shown;
    InDialog(save::frmSave, [&](QDialog&) {
        // The list holds "Atlas", then the folder: Down chooses it.
        auto* projects = qobject_cast<QComboBox*>(FocusedControl());
        ASSERT_NE(projects, nullptr) << NameOf(QApplication::focusWidget()) << " has the focus";
        ASSERT_EQ(projects->count(), 2);
        Press(Qt::Key_Down);
        shown = projects->currentText();
        TabTo(save::txtFileName);
        Type(QStringLiteral("Badge"));
        Press(Qt::Key_Return);
    });
    PressInWindow(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(DialogsDriven, 1);
    EXPECT_EQ(shown, QFile::decodeName(QByteArray::fromStdString(latin1)));

    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(ProjectsFolder))
        folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<fs::path>{atlas, folder}));
    EXPECT_TRUE(fs::is_regular_file(folder / "Badge.mkw"));
    EXPECT_EQ(Window->State().ProjectInfo.ProjectName, latin1);
}

// ---- Preferences ----

TEST_F(KeyboardDialogsWindowTest, ThePreferencePanelsPagesAreChosenAndTakenWithKeysAlone)
{
    TTabRound canvasRound;
    TTabRound generalRound;
    TTabRound generalBack;
    InDialog(preferencepanel::frmPreferencePanel, [&](QDialog& dialog) {
        EXPECT_EQ(NameOf(FocusedControl()), preferencepanel::ibarPreference);
        canvasRound = TabRound(dialog);
        TabTo(canvassetup::txtWidth);
        Type(QStringLiteral("7"));
        // Down in the list brings up the General page.
        TabTo(preferencepanel::ibarPreference);
        Press(Qt::Key_Down);
        ASSERT_NE(Services.General, nullptr);
        EXPECT_TRUE(Services.General->isVisible());
        EXPECT_FALSE(Services.Canvas->isVisible());
        generalRound = TabRound(dialog);
        generalBack = TabRound(dialog, Qt::ShiftModifier);
        // Each group is one stop, on its first button; Space chooses "By Drag" there.
        TabTo("rgInsertShapes0");
        Press(Qt::Key_Space);
        ASSERT_NE(qobject_cast<QAbstractButton*>(FocusedControl()), nullptr);
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(FocusedControl())->isChecked());
        Press(Qt::Key_Return);
    });
    ChooseFromApplicationMenu(cmd::AdvPreviewMainMenuButtonPreferences);
    EXPECT_EQ(DialogsDriven, 1);

    const std::vector<std::string> generalOrder = {std::string(preferencepanel::ibarPreference),
                                                   std::string(generalsetup::btnClearMyProjectList),
                                                   "rgInsertShapes0",
                                                   "rgMultiSelectMethod0",
                                                   "rgHotzoneScrolling0",
                                                   std::string(preferencepanel::btnOk),
                                                   std::string(preferencepanel::btnCancel)};
    EXPECT_TRUE(generalRound.BackAtStart);
    EXPECT_EQ(generalRound.Stops, generalOrder);
    EXPECT_EQ(generalBack.Stops, Backwards(generalOrder));
    EXPECT_EQ(generalRound.Unseen, std::vector<std::string>{});
    EXPECT_EQ(generalRound.NoFocusShown, std::vector<std::string>{});

    const std::vector<std::string> canvasOrder = {
        std::string(preferencepanel::ibarPreference), std::string(canvassetup::txtWidth),
        std::string(canvassetup::cmbMesure),          std::string(canvassetup::txtHeight),
        std::string(canvassetup::txtResolution),      std::string(canvassetup::cmbPageSizes),
        std::string(canvassetup::chkLandscape),       std::string(canvassetup::optWhite),
        std::string(canvassetup::chkShowGrid),        std::string(canvassetup::chkShowDots),
        std::string(preferencepanel::btnOk),          std::string(preferencepanel::btnCancel)};
    EXPECT_TRUE(canvasRound.BackAtStart);
    EXPECT_EQ(canvasRound.Stops, canvasOrder);
    EXPECT_EQ(canvasRound.Unseen, std::vector<std::string>{});
    EXPECT_EQ(canvasRound.NoFocusShown, std::vector<std::string>{});

    EXPECT_EQ(Window->State().InsertShapeMode, 0);
    EXPECT_EQ(Stored("Insert Shape Mode"), "0");
    TdtpPage* page = Document().GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->DocWidth(), 7 * 25.4, 0.01);
}

TEST_F(KeyboardDialogsWindowTest, EscInThePreferencePanelAppliesNothing)
{
    TdtpPage* page = Document().GetPage(0);
    ASSERT_NE(page, nullptr);
    const float width = page->DocWidth();
    const int insertMode = Window->State().InsertShapeMode;
    InDialog(preferencepanel::frmPreferencePanel, [](QDialog& dialog) {
        TabTo(canvassetup::txtWidth);
        Type(QStringLiteral("7"));
        TabTo(canvassetup::optWhite);
        Press(Qt::Key_Down);
        TabTo(preferencepanel::ibarPreference);
        Press(Qt::Key_Down);
        TabTo("rgInsertShapes0");
        Press(Qt::Key_Space);
        Press(Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    ChooseFromApplicationMenu(cmd::AdvPreviewMainMenuButtonPreferences);
    EXPECT_EQ(DialogsDriven, 1);
    EXPECT_EQ(page->DocWidth(), width);
    EXPECT_EQ(Document().HelperMethod(), hmNone);
    EXPECT_EQ(Window->State().InsertShapeMode, insertMode);
    EXPECT_EQ(Stored("Insert Shape Mode"), "");
}
