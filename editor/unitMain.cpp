#include "editor/unitMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "editor/QtStrings.h"
#include "editor/frame/EditorServices.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/unitLibInsert.h"
#include "editor/dialogs/UnitEditText.h"
#include "editor/panels/FrameLayout.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/PanelUnits.h"
#include "editor/panels/RecentMenus.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMainActions.h"
#include "engine/dtpDocument.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

// The application menu's items carry their position in the menu as the number their names end with.
int AppMenuPosition(std::string_view name)
{
    const size_t digits = name.find_last_not_of("0123456789") + 1;
    return digits < name.size() ? std::stoi(std::string(name.substr(digits))) : 0;
}

void RunGuarded(TRoutine routine, TEditorContext& ctx)
{
    Guarded("command", [routine, &ctx] { routine(ctx); });
}

// The local files a drag carries, with their whole paths, in the order the drag lists them.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data == nullptr) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(ToStd(url.toLocalFile()));
    return files;
}

}  // namespace

TfrmMain::TfrmMain(TEditorServices& services, const std::vector<std::string>& arguments, QWidget* parent)
    : QMainWindow(parent), FServices(services), FDocumentObject(std::make_unique<TdtpDocument>())
{
    setObjectName(ToQString(frames::frmMain));
    setWindowTitle(QStringLiteral("Sigilcraft"));
    // A small or highly scaled screen gets a window no larger than itself.
    resize(QSize(1024, 720).boundedTo(screen()->availableGeometry().size()));
    FController =
        std::make_unique<TMainController>(TEditorContext{*FDocumentObject, FState, FServices, *this});
    BuildDocumentView();
    TDocumentView::SetTextPopup(&ShowTextEditPopup);
    BuildActions();
    LayOutDocks(*this);
    BuildStatusBar();
    BuildPanels();
    LetDocksNarrow(*this);
    FController->BindDocumentEvents();
    // The window sees every key first, to observe it; the application filter is how Qt lets a window do that.
    qApp->installEventFilter(this);
    FController->FormCreate(arguments);
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    FController->FormDestroy();
    // The view refers to the document and the document's events to the controller: the view goes first, then
    // the document, while the controller still listens.
    delete FDocumentFrame;
    FDocumentFrame = nullptr;
    FDocumentObject.reset();
}

// ---- Building ---------------------------------------------------------------------------------------------

void TfrmMain::BuildDocumentView()
{
    FDocumentFrame = new TDocumentFrame(*FDocumentObject, this);
    FDocumentFrame->setObjectName(ToQString(frames::FDocument));
    FDocumentFrame->RulerTop()->setObjectName(ToQString(frames::rsrTop));
    FDocumentFrame->RulerLeft()->setObjectName(ToQString(frames::rsrLeft));
    FDocumentFrame->RulerCorner()->setObjectName(ToQString(frames::rsrCorner));
    setCentralWidget(FDocumentFrame);
}

void TfrmMain::BuildActions()
{
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(ToQString(frames::MainMenu));
    setMenuBar(menuBar);
    auto* appMenu = new QMenu(this);
    appMenu->setObjectName(ToQString(frames::AdvPreviewMainMenuPopup));
    auto* openMenu = new QMenu(this);
    openMenu->setObjectName(ToQString(frames::AdvPreviewMainMenuItem1Popup));
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(ToQString(frames::AdvPreviewMainMenuItem6Popup));
    auto* printMenu = new QMenu(this);
    printMenu->setObjectName(ToQString(frames::AdvPreviewMainMenuItem7Popup));
    auto* sendMenu = new QMenu(this);
    sendMenu->setObjectName(ToQString(frames::AdvPreviewMainMenuItem8Popup));
    auto* popup = new QMenu(this);
    popup->setObjectName(ToQString(frames::popupObject));
    auto* textEditPopup = new QMenu(this);
    textEditPopup->setObjectName(ToQString(frames::popupTextEdit));
    auto* helpMenu = new QMenu(this);
    helpMenu->setObjectName(ToQString(frames::AdvPreviewHelpMenu));
    const std::map<TActionPlace, QMenu*> menus = {
        {TActionPlace::FileMenu, menuBar->addMenu(QStringLiteral("&File"))},
        {TActionPlace::EditMenu, menuBar->addMenu(QStringLiteral("&Edit"))},
        {TActionPlace::ViewMenu, menuBar->addMenu(QStringLiteral("&View"))},
        {TActionPlace::InsertMenu, menuBar->addMenu(QStringLiteral("&Insert"))},
        {TActionPlace::WindowMenu, menuBar->addMenu(QStringLiteral("&Window"))},
        {TActionPlace::HelpMenu, menuBar->addMenu(QStringLiteral("&Help"))},
        {TActionPlace::CanvasPopup, popup},
        {TActionPlace::TextEditPopup, textEditPopup},
        {TActionPlace::AppMenu, appMenu},
        {TActionPlace::AppOpenMenu, openMenu},
        {TActionPlace::AppExportMenu, exportMenu},
        {TActionPlace::AppPrintMenu, printMenu},
        {TActionPlace::AppSendMenu, sendMenu},
        {TActionPlace::RibbonHelpMenu, helpMenu},
    };
    // The ribbon stands in for the classic menus and tool bars; they stay, hidden, for their shortcuts and
    // the states other commands read from them.
    menuBar->setVisible(false);
    auto* standard = new QToolBar(QStringLiteral("Standard"), this);
    standard->setObjectName(ToQString(frames::ToolBarStandard));
    auto* formatting = new QToolBar(QStringLiteral("Formatting"), this);
    formatting->setObjectName(ToQString(frames::ToolBarFormatting));
    addToolBar(standard);
    addToolBar(formatting);
    standard->setVisible(false);
    formatting->setVisible(false);

    // The quick buttons belong to the ribbon's frame; their commands bind to them once it is laid out.
    LayOutRibbon(*this, *appMenu);
    TEditorContext* ctx = &Context();
    std::vector<std::pair<int, QAction*>> appItems;
    std::vector<QAction*> appButtons;
    for (const TMainActionSpec& spec : MainActionSpecs()) {
        const TRoutine routine = spec.Routine;
        if (spec.Place == TActionPlace::QuickBar) {
            auto* button = findChild<QToolButton*>(ToQString(spec.Name));
            connect(button, &QToolButton::clicked, this, [routine, ctx] { RunGuarded(routine, *ctx); });
            continue;
        }
        auto* action = new QAction(ToQString(spec.Caption), this);
        action->setObjectName(ToQString(spec.Name));
        if (!spec.Shortcut.empty()) action->setShortcut(QKeySequence(ToQString(spec.Shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setVisible(spec.Visible);
        addAction(action);
        connect(action, &QAction::triggered, this, [routine, ctx] { RunGuarded(routine, *ctx); });
        if (spec.Place == TActionPlace::AppMenu)
            appItems.emplace_back(AppMenuPosition(spec.Name), action);
        else if (spec.Place == TActionPlace::AppMenuButton)
            appButtons.push_back(action);
        else if (spec.Place != TActionPlace::Shortcut)
            menus.at(spec.Place)->addAction(action);
        if (!spec.ToolButton.empty()) {
            auto* button = new QToolButton(standard);
            button->setObjectName(ToQString(spec.ToolButton));
            button->setDefaultAction(action);
            standard->addWidget(button);
        }
    }
    std::stable_sort(appItems.begin(), appItems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, action] : appItems) appMenu->addAction(action);
    appMenu->addSeparator();
    for (QAction* action : appButtons) appMenu->addAction(action);
    findChild<QAction*>(QStringLiteral("AdvPreviewMainMenuItem1"))->setMenu(openMenu);
    findChild<QAction*>(QStringLiteral("AdvPreviewMainMenuItem6"))->setMenu(exportMenu);
    findChild<QAction*>(QStringLiteral("AdvPreviewMainMenuItem7"))->setMenu(printMenu);
    findChild<QAction*>(QStringLiteral("AdvPreviewMainMenuItem8"))->setMenu(sendMenu);

    auto* zoom = new QComboBox(standard);
    zoom->setObjectName(ToQString(frames::cmbZoom));
    zoom->setEditable(true);
    standard->addWidget(zoom);
}

void TfrmMain::BuildStatusBar()
{
    auto* status = new QStatusBar(this);
    status->setObjectName(ToQString(frames::statusMain));
    setStatusBar(status);
    const std::string_view panels[] = {frames::statusMainPanel0, frames::statusMainPanel1,
                                       frames::statusMainPanel2};
    for (std::string_view name : panels) {
        auto* label = new QLabel(status);
        label->setObjectName(ToQString(name));
        status->addWidget(label, name == frames::statusMainPanel0 ? 2 : 1);
    }
    auto* progress = new QProgressBar(status);
    progress->setObjectName(ToQString(frames::pbarLoad));
    progress->setRange(0, 100);
    progress->setVisible(false);
    status->addPermanentWidget(progress);
}

void TfrmMain::BuildPanels()
{
    TPanelSite site{*this, Context()};
    for (const TPanelUnit& unit : PanelUnits()) unit.Build(site);
    // The units add controls to the ribbon's bars long after the bars were made.
    if (auto* pager = findChild<TRibbonPager*>(ToQString(frames::AdvToolBarPager))) pager->ChainTabOrder();
}

// ---- Life -------------------------------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShown) return;
    FShown = true;
    // The start page is modal: it runs once the window is on screen, not inside the show.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TfrmMain::FormShow()
{
    Guarded("show", [this] {
        FController->FormShow();
        // The canvas has the keys from the start, so that Esc and the arrows reach it without a click.
        FDocumentFrame->View()->setFocus();
    });
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FController->FormCloseQuery()) {
        event->ignore();
        return;
    }
    FController->FormClose();
    event->accept();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Each key is seen once, by the window it belongs to, and always passed on.
        if (widget != nullptr && widget->window() == this && widget->isWidgetType() &&
            QApplication::focusWidget() == widget) {
            FController->FormKeyDown(static_cast<QKeyEvent*>(event)->keyCombination());
        } else if (watched == this && QApplication::focusWidget() == nullptr) {
            FController->FormKeyDown(static_cast<QKeyEvent*>(event)->keyCombination());
        }
    }
    return false;
}

// Tab and Shift+Tab pass over controls that are in the window but out of sight, those of a dock behind
// another dock's tab, where the focus would stop unseen. A control in a scrolled column is not out of sight:
// the column scrolls to it as it takes the focus.
bool TfrmMain::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    // Every control of the window at most once round.
    const int stops = static_cast<int>(findChildren<QWidget*>().size());
    for (int step = 0; step <= stops; ++step) {
        if (!QMainWindow::focusNextPrevChild(next)) return false;
        QWidget* to = QApplication::focusWidget();
        if (to == nullptr || to == from || !to->visibleRegion().isEmpty()) return true;
    }
    return true;
}

// ---- Dropped files ----------------------------------------------------------------------------------------

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    QWidget* client = FDocumentFrame->View()->viewport();
    const QPoint point = client->mapFromGlobal(mapToGlobal(event->position().toPoint()));
    Guarded("drop", [&] {
        DropPictureFiles(Context(), files, TPoint{point.x(), point.y()},
                         TPoint{client->width(), client->height()});
    });
}

// ---- TMainFrames ------------------------------------------------------------------------------------------

void TfrmMain::ApplyStates(std::span<const TFrameState> states)
{
    ApplyFrameStates(FNamed, states, FState);
}

TFrameState TfrmMain::ReadState(std::string_view name) const
{
    return ReadFrameState(FNamed, name);
}

void TfrmMain::MoveWindowTo(int left, int top)
{
    if (!isMaximized()) move(left, top);
}

void TfrmMain::ZoomToPage()
{
    FDocumentObject->ZoomToPage();
}

void TfrmMain::AcceptFileDrops(bool accept)
{
    setAcceptDrops(accept);
}

void TfrmMain::PopupMenu(std::string_view name)
{
    if (auto* menu = findChild<QMenu*>(ToQString(name))) menu->popup(QCursor::pos());
}

void TfrmMain::FillMenuList(std::string_view name, std::span<const TMenuListEntry> entries,
                            TPathRoutine routine)
{
    FillRecentMenu(FNamed.Find(name), Context(), name, entries, routine);
}
