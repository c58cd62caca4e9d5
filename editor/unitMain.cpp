#include "editor/unitMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <stdexcept>

#include "editor/commands/EditorServices.h"
#include "editor/commands/ExportModel.h"
#include "editor/commands/ViewCommands.h"
#include "editor/dialogs/UnitEditText.h"
#include "editor/dialogs/unitExport.h"
#include "editor/panels/Ribbon.h"
#include "editor/unitMainActions.h"
#include "engine/dtpDocument.h"
#include "engine/widgets/DocumentFrame.h"
#include "engine/widgets/DocumentView.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The containers of the Advanced Tools dock, top to bottom.
constexpr const char* kAdvancedToolsContainers[] = {
    "ContainerpreAsRatio", "ContainerDuplicate",    "ContainerRotate",     "Containerfilp",
    "ContainerOpacity",    "containerPolFill",      "ContainerPolOutLine", "ContainerStar",
    "ContainerRect",       "ContainerLine",         "ContainerAdvpale",    "containerCommTextPro",
    "ContainerTextPro",    "ContainertextOutlilne", "ContainerWavyText",   "ContainerRorate"};

struct TBarSpec {
    const char* Name;
    const char* Caption;
};

// Ribbon pages and their tool bars, left to right. Which bars a selection shows is the controller's
// business; here they are only built.
const TBarSpec kHomeBars[] = {
    {"AdvToolBarContainer1", ""},
    {"AdvToolBarContainer2", ""},
    {"AdvToolBarContainer4", ""},
    {"AdvToolBarContainer6", ""},
    {"ContainerWH", ""},
    {"AdvFormatShape", "Shape Tools"},
    {"AdvFormatObject", "Object Tools"},
    {"AdvFormatText", "Text Tools"},
};
const TBarSpec kColorBars[] = {
    {"AdvToolBarSolid", "Solid"},
    {"AdvToolBarSolid2", "Solid"},
    {"AdvToolBarHSlight", "Hue/Saturation/Lightness"},
    {"AdvToolBarPiture", "Fill with Picture"},
    {"AdvToolBarGradient", "Gradient"},
    {"AdvToolBarBrightness", "Brightness/Contrast"},
    {"AdvToolBarCPicker", "Color Picker"},
    {"AdvToolBarShadowTool", "Shadow"},
    {"AdvToolBarEmbossTool", "Emboss"},
    {"AdvToolBarBlurTools", "Blur"},
    {"AdvToolBarFrameTool", "Frame"},
    {"AdvToolBarMaskTools", "Mask"},
    {"AdvToolBarSepiaTool", "Sepia"},
};
const TBarSpec kCanvasBars[] = {
    {"AdvToolBarNCCanvas", "Canvas"}, {"AdvFormatCanvasTool", "Canvas Tools"}, {"AdvToolBar4", "Tools"}};

struct TDockSpec {
    const char* Name;
    const char* Caption;
    Qt::DockWidgetArea Area;
};
const TDockSpec kDocks[] = {
    {"dockpanelLeft1", "Objects", Qt::LeftDockWidgetArea},
    {"DockpanelLeft2", "Taglines", Qt::LeftDockWidgetArea},
    {"DockPanelLeft3", "Alignment", Qt::LeftDockWidgetArea},
    {"DockPanelRight1", "Layers", Qt::RightDockWidgetArea},
    {"DockPanelRight2", "Logo Concept && Info", Qt::RightDockWidgetArea},
    {"dockPanelRight3", "Advanced Tools", Qt::RightDockWidgetArea},
    {"dockTemplatePreview", "Template Preview", Qt::LeftDockWidgetArea},
};

}  // namespace

TfrmMain::TfrmMain(TEditorServices& services, const std::vector<std::string>& arguments, QWidget* parent)
    : QMainWindow(parent), FServices(services), FDocumentObject(std::make_unique<TdtpDocument>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Sigilcraft"));
    resize(1024, 720);
    FController =
        std::make_unique<TMainController>(TEditorContext{*FDocumentObject, FState, FServices, *this});
    BuildDocumentView();
    TDocumentView::SetTextPopup(&ShowTextEditPopup);
    BuildActions();
    BuildRibbon();
    BuildDocks();
    BuildStatusBar();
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
    FDocumentFrame->setObjectName(QStringLiteral("FDocument"));
    FDocumentFrame->RulerTop()->setObjectName(QStringLiteral("rsrTop"));
    FDocumentFrame->RulerLeft()->setObjectName(QStringLiteral("rsrLeft"));
    FDocumentFrame->RulerCorner()->setObjectName(QStringLiteral("rsrCorner"));
    setCentralWidget(FDocumentFrame);
}

void TfrmMain::BuildActions()
{
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(menuBar);
    const std::map<TActionPlace, QMenu*> menus = {
        {TActionPlace::FileMenu, menuBar->addMenu(QStringLiteral("&File"))},
        {TActionPlace::EditMenu, menuBar->addMenu(QStringLiteral("&Edit"))},
        {TActionPlace::ViewMenu, menuBar->addMenu(QStringLiteral("&View"))},
        {TActionPlace::InsertMenu, menuBar->addMenu(QStringLiteral("&Insert"))},
        {TActionPlace::WindowMenu, menuBar->addMenu(QStringLiteral("&Window"))},
        {TActionPlace::HelpMenu, menuBar->addMenu(QStringLiteral("&Help"))},
        {TActionPlace::CanvasPopup, new QMenu(this)},
        {TActionPlace::AppMenu, new QMenu(this)},
        {TActionPlace::AppExportMenu, new QMenu(this)},
    };
    menus.at(TActionPlace::CanvasPopup)->setObjectName(QStringLiteral("popupObject"));
    menus.at(TActionPlace::AppMenu)->setObjectName(QStringLiteral("AdvPreviewMainMenuPopup"));
    menus.at(TActionPlace::AppExportMenu)->setObjectName(QStringLiteral("AdvPreviewMainMenuItem6Popup"));
    // The ribbon stands in for the classic menus and tool bars; they stay, hidden, for their shortcuts and
    // the states other commands read from them.
    menuBar->setVisible(false);

    auto* standard = new QToolBar(QStringLiteral("Standard"), this);
    standard->setObjectName(QStringLiteral("ToolBarStandard"));
    auto* formatting = new QToolBar(QStringLiteral("Formatting"), this);
    formatting->setObjectName(QStringLiteral("ToolBarFormatting"));
    addToolBar(standard);
    addToolBar(formatting);
    standard->setVisible(false);
    formatting->setVisible(false);

    for (const TMainActionSpec& spec : MainActionSpecs()) {
        auto* action = new QAction(ToQString(spec.Caption), this);
        action->setObjectName(ToQString(spec.Name));
        if (*spec.Shortcut) action->setShortcut(QKeySequence(ToQString(spec.Shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setVisible(spec.Visible);
        addAction(action);
        if (spec.Place != TActionPlace::Shortcut) menus.at(spec.Place)->addAction(action);
        const auto& routine = spec.Routine;
        connect(action, &QAction::triggered, this, [this, routine] { routine(*this, *FController); });
        if (*spec.ToolButton) {
            auto* button = new QToolButton(standard);
            button->setObjectName(ToQString(spec.ToolButton));
            button->setDefaultAction(action);
            standard->addWidget(button);
        }
    }

    findChild<QAction*>(QStringLiteral("AdvPreviewMainMenuItem6"))
        ->setMenu(menus.at(TActionPlace::AppExportMenu));

    auto* zoom = new QComboBox(standard);
    zoom->setObjectName(QStringLiteral("cmbZoom"));
    zoom->setEditable(true);
    standard->addWidget(zoom);
}

void TfrmMain::BuildRibbon()
{
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("RibbonArea"));
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The application menu and the quick buttons above the tabs.
    auto* quick = new QHBoxLayout;
    auto* appMenu = new QToolButton(top);
    appMenu->setObjectName(QStringLiteral("AdvPreviewMainMenu"));
    appMenu->setText(QStringLiteral("Sigilcraft"));
    appMenu->setPopupMode(QToolButton::InstantPopup);
    appMenu->setMenu(findChild<QMenu*>(QStringLiteral("AdvPreviewMainMenuPopup")));
    quick->addWidget(appMenu);
    const std::pair<const char*, const char*> quickButtons[] = {
        {"AdvShapeButton4", "Save Logo"},
        {"AdvShapeButton5", "Print Logo"},
        {"AdvShapeButton6", "Export Logo for Easy Use"},
        {"AdvShapeButton7", "Fit Page Width"}};
    for (const auto& [name, caption] : quickButtons) {
        auto* button = new QToolButton(top);
        button->setObjectName(ToQString(name));
        button->setText(ToQString(caption));
        button->setAutoRaise(true);
        quick->addWidget(button);
    }
    connect(findChild<QToolButton*>(QStringLiteral("AdvShapeButton4")), &QToolButton::clicked, this,
            [this] { FController->mnuSaveClick(); });
    connect(findChild<QToolButton*>(QStringLiteral("AdvShapeButton6")), &QToolButton::clicked, this,
            [this] { ShowExportWizard(this, FController->Context(), kExportModeQuick); });
    quick->addStretch(1);
    column->addLayout(quick);

    FRibbon = new TRibbonPager(top);
    column->addWidget(FRibbon);
    const std::pair<const char*, std::span<const TBarSpec>> pages[] = {
        {"Home", kHomeBars}, {"Color", kColorBars}, {"Canvas", kCanvasBars}};
    int number = 1;
    for (const auto& [caption, bars] : pages) {
        QWidget* page =
            FRibbon->AddPage(QStringLiteral("AdvToolBarPage%1").arg(number++), ToQString(caption));
        for (const TBarSpec& bar : bars)
            FRibbon->AddToolBar(page, ToQString(bar.Name), ToQString(bar.Caption));
    }

    // The canvas bar's boxes: a user's click runs its routine; a box set from code runs nothing.
    QLayout* canvas = findChild<TRibbonToolBar*>(QStringLiteral("AdvToolBarNCCanvas"))->Content();
    auto* transparent = new QCheckBox(QStringLiteral("Transparent"), top);
    transparent->setObjectName(QStringLiteral("ChkTransparent"));
    auto* grid = new QCheckBox(QStringLiteral("Show Grid "), top);
    grid->setObjectName(QStringLiteral("chkShwGrid"));
    canvas->addWidget(transparent);
    canvas->addWidget(grid);
    connect(transparent, &QCheckBox::clicked, this,
            [this](bool checked) { ChkTransparentClick(FController->Context(), checked); });
    connect(grid, &QCheckBox::clicked, this,
            [this](bool checked) { chkShwGridClick(FController->Context(), checked); });
    auto* zoom = new QComboBox(top);
    zoom->setObjectName(QStringLiteral("AdvcbZoom"));
    zoom->setEditable(true);
    findChild<TRibbonToolBar*>(QStringLiteral("AdvToolBar4"))->Content()->addWidget(zoom);

    setMenuWidget(top);
}

void TfrmMain::BuildDocks()
{
    for (const TDockSpec& spec : kDocks) {
        auto* dock =
            new QDockWidget(ToQString(spec.Caption).replace(QStringLiteral("&&"), QStringLiteral("&")), this);
        dock->setObjectName(ToQString(spec.Name));
        addDockWidget(spec.Area, dock);
    }
    // Docks of one side share their room as tabs, so the page keeps the middle of the window.
    const auto dock = [this](const char* name) { return findChild<QDockWidget*>(QString::fromLatin1(name)); };
    tabifyDockWidget(dock("dockpanelLeft1"), dock("DockpanelLeft2"));
    tabifyDockWidget(dock("DockpanelLeft2"), dock("DockPanelLeft3"));
    dock("dockpanelLeft1")->raise();
    tabifyDockWidget(dock("DockPanelRight1"), dock("DockPanelRight2"));
    dock("DockPanelRight1")->raise();
    auto* advanced = dock("dockPanelRight3");
    advanced->setMinimumWidth(100);
    advanced->setMaximumWidth(240);
    auto* scroll = new QScrollArea(advanced);
    scroll->setObjectName(QStringLiteral("ScrollBoxRight"));
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* stack = new QVBoxLayout(holder);
    for (const char* name : kAdvancedToolsContainers) {
        auto* container = new QFrame(holder);
        container->setObjectName(ToQString(name));
        stack->addWidget(container);
    }
    stack->addStretch(1);
    scroll->setWidget(holder);
    advanced->setWidget(scroll);

    auto* preview = findChild<QDockWidget*>(QStringLiteral("dockTemplatePreview"));
    auto* picture = new QLabel(preview);
    picture->setObjectName(QStringLiteral("imgTPreview"));
    picture->setToolTip(QStringLiteral("Click to load Template..."));
    preview->setWidget(picture);
    preview->setFeatures(QDockWidget::DockWidgetClosable);
    preview->setVisible(false);
}

void TfrmMain::BuildStatusBar()
{
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusMain"));
    setStatusBar(status);
    for (int i = 0; i < 3; ++i) {
        FStatusPanels[i] = new QLabel(status);
        FStatusPanels[i]->setObjectName(QStringLiteral("statusMainPanel%1").arg(i));
        status->addWidget(FStatusPanels[i], i == 0 ? 2 : 1);
    }
    FProgress = new QProgressBar(status);
    FProgress->setObjectName(QStringLiteral("pbarLoad"));
    FProgress->setRange(0, 100);
    FProgress->setVisible(false);
    status->addPermanentWidget(FProgress);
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
    try {
        FController->FormShow();
        // The canvas has the keys from the start, so that Esc and the arrows reach it without a click.
        FDocumentFrame->View()->setFocus();
    } catch (const std::exception& error) {
        qWarning("show: %s", error.what());
    }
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

// ---- TMainFrames ------------------------------------------------------------------------------------------

QObject* TfrmMain::Named(std::string_view name) const
{
    const QString wanted = ToQString(name);
    if (objectName() == wanted) return const_cast<TfrmMain*>(this);
    QObject* found = findChild<QObject*>(wanted);
    if (found == nullptr) throw std::logic_error("no frame named " + std::string(name));
    return found;
}

void TfrmMain::ShowFrame(std::string_view name, bool visible)
{
    QObject* frame = Named(name);
    if (auto* widget = qobject_cast<QWidget*>(frame))
        widget->setVisible(visible);
    else if (auto* action = qobject_cast<QAction*>(frame))
        action->setVisible(visible);
}

bool TfrmMain::FrameVisible(std::string_view name) const
{
    QObject* frame = Named(name);
    if (auto* widget = qobject_cast<QWidget*>(frame)) return widget->isVisibleTo(const_cast<TfrmMain*>(this));
    if (auto* action = qobject_cast<QAction*>(frame)) return action->isVisible();
    return false;
}

void TfrmMain::SetFrameWidth(std::string_view name, int width)
{
    if (auto* widget = qobject_cast<QWidget*>(Named(name))) widget->setFixedWidth(width);
}

void TfrmMain::EnableCommand(std::string_view name, bool enabled)
{
    QObject* command = Named(name);
    if (auto* action = qobject_cast<QAction*>(command))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(command))
        widget->setEnabled(enabled);
}

bool TfrmMain::CommandEnabled(std::string_view name) const
{
    QObject* command = Named(name);
    if (auto* action = qobject_cast<QAction*>(command)) return action->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(command)) return widget->isEnabled();
    return false;
}

void TfrmMain::SetCaption(std::string_view name, const std::string& caption)
{
    QObject* item = Named(name);
    if (auto* action = qobject_cast<QAction*>(item))
        action->setText(ToQString(caption));
    else if (auto* widget = qobject_cast<QWidget*>(item))
        widget->setWindowTitle(ToQString(caption));
}

void TfrmMain::SetChecked(std::string_view name, bool checked)
{
    auto* box = qobject_cast<QCheckBox*>(Named(name));
    if (box == nullptr) throw std::logic_error("not a check box: " + std::string(name));
    const QSignalBlocker silent(box);
    box->setChecked(checked);
}

bool TfrmMain::Checked(std::string_view name) const
{
    auto* box = qobject_cast<QCheckBox*>(Named(name));
    return box != nullptr && box->isChecked();
}

void TfrmMain::SetWindowCaption(const std::string& caption)
{
    setWindowTitle(ToQString(caption));
    QApplication::setApplicationDisplayName(ToQString(caption));
}

void TfrmMain::MoveWindowTo(int left, int top)
{
    if (!isMaximized()) move(left, top);
}

void TfrmMain::SelectRibbonPage(int index)
{
    FRibbon->SetCurrentPage(index);
}

void TfrmMain::SetStatusPanels(const std::string& path, const std::string& dateText,
                               const std::string& timeText)
{
    FStatusPanels[0]->setText(ToQString(path));
    FStatusPanels[1]->setText(ToQString(dateText));
    FStatusPanels[2]->setText(ToQString(timeText));
}

void TfrmMain::SetProgress(int position)
{
    FProgress->setValue(position);
}

void TfrmMain::ShowProgress(bool visible)
{
    FProgress->setVisible(visible);
}

void TfrmMain::SetZoomText(const std::string& text)
{
    for (const char* name : {"cmbZoom", "AdvcbZoom"}) {
        auto* box = findChild<QComboBox*>(QString::fromLatin1(name));
        const QSignalBlocker silent(box);
        box->setEditText(ToQString(text));
    }
}

void TfrmMain::SetRulerUnits(TRulerUnit units)
{
    FDocumentFrame->RulerTop()->SetUnits(units);
    FDocumentFrame->RulerLeft()->SetUnits(units);
    FDocumentFrame->RulerCorner()->SetUnits(units);
}

void TfrmMain::SetRulerHairLines(bool on)
{
    FDocumentFrame->RulerTop()->SetHairLine(on);
    FDocumentFrame->RulerLeft()->SetHairLine(on);
}

void TfrmMain::ZoomToPage()
{
    FDocumentObject->ZoomToPage();
}

void TfrmMain::AcceptFileDrops(bool accept)
{
    setAcceptDrops(accept);
}
