#include "editor/panels/FrameLayout.h"

#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <span>
#include <string_view>

#include "editor/QtStrings.h"
#include "editor/frame/FrameNames.h"
#include "editor/commands/HelpCommands.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/commands/ViewCommands.h"
#include "editor/panels/Ribbon.h"

namespace {

using N = std::string_view;

struct TBarSpec {
    N Name;
    const char* Caption;
};

// Ribbon pages and their tool bars, left to right. Which bars a selection shows is the commands' business;
// here they are only built.
constexpr TBarSpec kHomeBars[] = {
    {frames::AdvToolBarLogo, "Logo"},
    {frames::AdvToolBarShapes, "Shapes"},
    {frames::AdvToolBarText, "Text"},
    {frames::AdvToolBarLayers, "Layers"},
    {frames::AdvToolBarContainer1, ""},
    {frames::AdvToolBarContainer2, ""},
    {frames::AdvToolBarContainer4, ""},
    {frames::AdvToolBarContainer6, ""},
    {frames::ContainerWH, ""},
    {frames::AdvFormatShape, "Shape Tools"},
    {frames::AdvFormatObject, "Object Tools"},
    {frames::AdvFormatText, "Text Tools"},
};
constexpr TBarSpec kColorBars[] = {
    {frames::AdvToolBarColor, "Color"},
    {frames::AdvToolBarSolid, "Solid"},
    {frames::AdvToolBarSolid2, "Solid"},
    {frames::AdvToolBarHSlight, "Hue/Saturation/Lightness"},
    {frames::AdvToolBarPiture, "Fill with Picture"},
    {frames::AdvToolBarGradient, "Gradient"},
    {frames::AdvToolBarBrightness, "Brightness/Contrast"},
    {frames::AdvToolBarCPicker, "Color Picker"},
    {frames::AdvToolBarShadowTool, "Shadow"},
    {frames::AdvToolBarEmbossTool, "Emboss"},
    {frames::AdvToolBarBlurTools, "Blur"},
    {frames::AdvToolBarFrameTool, "Frame"},
    {frames::AdvToolBarMaskTools, "Mask"},
    {frames::AdvToolBarSepiaTool, "Sepia"},
};
constexpr TBarSpec kCanvasBars[] = {{frames::AdvToolBarNCCanvas, "Canvas"},
                                    {frames::AdvFormatCanvasTool, "Canvas Tools"},
                                    {frames::AdvToolBar4, "Logo Canvas"},
                                    {frames::AdvToolBarTools, "Tools"}};

struct TPageSpec {
    N Name;
    const char* Caption;
    std::span<const TBarSpec> Bars;
};
constexpr TPageSpec kPages[] = {{frames::AdvToolBarPage1, "Home", kHomeBars},
                                {frames::AdvToolBarPage2, "Color", kColorBars},
                                {frames::AdvToolBarPage3, "Canvas", kCanvasBars}};

// The quick buttons above the tabs, left to right.
constexpr TBarSpec kQuickButtons[] = {{frames::AdvShapeButton4, "Save Logo"},
                                      {frames::AdvShapeButton5, "Print Logo"},
                                      {frames::AdvShapeButton6, "Export Logo for Easy Use"},
                                      {frames::AdvShapeButton7, "Fit Page Width"}};

struct TDockSpec {
    N Name;
    const char* Caption;
    Qt::DockWidgetArea Area;
};
constexpr TDockSpec kDocks[] = {
    {frames::dockpanelLeft1, "Logo Concept && Info", Qt::LeftDockWidgetArea},
    {frames::DockpanelLeft2, "Objects", Qt::LeftDockWidgetArea},
    {frames::DockPanelLeft3, "Taglines", Qt::LeftDockWidgetArea},
    {frames::DockPanelRight1, "Layers", Qt::RightDockWidgetArea},
    {frames::DockPanelRight2, "Alignment", Qt::RightDockWidgetArea},
    {frames::dockPanelRight3, "Advanced Tools", Qt::RightDockWidgetArea},
    {frames::dockTemplatePreview, "Template Preview", Qt::LeftDockWidgetArea},
};

// The "Color" button's menu items, top to bottom.
constexpr TBarSpec kColorMenuItems[] = {{frames::AdvColorMenuSolid, "Solid"},
                                        {frames::AdvColorMenuHSL, "Hue/Saturation/Lightness"},
                                        {frames::AdvColorMenuPicture, "Fill With Picture"},
                                        {frames::AdvColorMenuGradient, "Gradient"},
                                        {frames::AdvColorMenuBrightness, "Brightness/Contrast"},
                                        {frames::ColorPicker1, "Color Picker"}};

constexpr int kRightDockMaxWidth = kDockMaxWidth;
constexpr int kAdvancedToolsHeight = 600;
constexpr int kLayersHeight = 240;

// The Advanced Tools hold the most controls of the right-hand column: the column starts at its widest for
// them, and they ask for most of its height, whether or not a selection shows their scroll box yet.
class TAdvancedToolsHolder final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {kRightDockMaxWidth, kAdvancedToolsHeight}; }
};

// An empty container still shows where it sits until its controls fill it.
constexpr int kContainerMinHeight = 24;

// A container is never squeezed below what its controls need: a fixed minimum height would let the column's
// layout press filled containers down to that height, overlapping their rows.
class TContainerFrame final : public QFrame {
public:
    using QFrame::QFrame;

    QSize minimumSizeHint() const override { return AtLeastEmptyHeight(QFrame::minimumSizeHint()); }
    QSize sizeHint() const override { return AtLeastEmptyHeight(QFrame::sizeHint()); }

private:
    static QSize AtLeastEmptyHeight(QSize size)
    {
        size.setHeight(std::max(size.height(), kContainerMinHeight));
        return size;
    }
};

QDockWidget& Dock(QMainWindow& window, N name)
{
    return *window.findChild<QDockWidget*>(ToQString(name));
}

void LayOutAdvancedTools(QDockWidget& advanced)
{
    auto* column = new TAdvancedToolsHolder(&advanced);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(column);
    columnLayout->addWidget(scroll);
    scroll->setObjectName(ToQString(frames::ScrollBoxRight));
    scroll->setWidgetResizable(true);
    // Tab goes to the containers' controls, and the box scrolls to each; the box itself shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* holder = new QWidget(scroll);
    // Each shown container starts where the one above it ends: no margins, no spacing.
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (N name : AdvancedToolsContainers()) {
        auto* container = new TContainerFrame(holder);
        container->setObjectName(ToQString(name));
        container->setFrameShape(QFrame::StyledPanel);
        stack->addWidget(container);
    }
    stack->addStretch(1);
    scroll->setWidget(holder);
    advanced.setWidget(column);
}

void LayOutTemplatePreview(QDockWidget& preview)
{
    auto* picture = new QLabel(&preview);
    picture->setObjectName(ToQString(frames::imgTPreview));
    picture->setToolTip(QStringLiteral("Click to load Template..."));
    // The dock has the size of its picture and refuses any other: a drag of its edge leaves it as it is.
    picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    preview.setWidget(picture);
    preview.setFeatures(QDockWidget::DockWidgetClosable);
    preview.setVisible(false);
}

// The tips window: a list that closes on Esc, as every tool window does. It takes the keys when it opens, so
// that Esc and the arrows reach it without a click first.
class TTipsWindow final : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void showEvent(QShowEvent* event) override
    {
        QListWidget::showEvent(event);
        activateWindow();
        setFocus(Qt::ActiveWindowFocusReason);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

// The tips window floats over the main window, with a title and a close button; each message carries the
// tips' light.
void LayOutTipsWindow(QMainWindow& window)
{
    auto* tips = new TTipsWindow(&window);
    tips->setObjectName(ToQString(frames::alertTips));
    tips->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
    tips->setWindowTitle(QStringLiteral("Tips"));
    tips->setWordWrap(true);
    tips->setSpacing(4);
    tips->resize(420, 320);
    const QIcon light = tips->style()->standardIcon(QStyle::SP_MessageBoxInformation);
    QObject::connect(tips->model(), &QAbstractItemModel::rowsInserted, tips,
                     [tips, light](const QModelIndex&, int first, int last) {
                         for (int row = first; row <= last; ++row) tips->item(row)->setIcon(light);
                     });
    tips->setVisible(false);
}

TRibbonToolBar& BarOf(QMainWindow& window, N name)
{
    return *window.findChild<TRibbonToolBar*>(ToQString(name));
}

// The Home page's shapes gallery and text style list, and the Color page's colour button.
void LayOutRibbonLists(QMainWindow& window)
{
    TRibbonToolBar& shapesBar = BarOf(window, frames::AdvToolBarShapes);
    auto* gallery = new QListWidget(&shapesBar);
    gallery->setObjectName(ToQString(frames::LvShapesList));
    gallery->setFlow(QListView::TopToBottom);
    gallery->setWrapping(true);
    gallery->setFixedSize(260, 64);
    shapesBar.Content()->addWidget(gallery);

    TRibbonToolBar& textBar = BarOf(window, frames::AdvToolBarText);
    auto* styles = new QListWidget(&textBar);
    styles->setObjectName(ToQString(frames::ListViewText));
    styles->setFixedSize(120, 64);
    styles->setVisible(false);
    textBar.Content()->addWidget(styles);
    // The character map's button: its command binds to it as to a quick button.
    auto* symbol = new QToolButton(&textBar);
    symbol->setObjectName(ToQString(cmd::btnInsertSymbol));
    symbol->setText(QStringLiteral("Symbol"));
    symbol->setAutoRaise(true);
    textBar.Content()->addWidget(symbol);

    TRibbonToolBar& colorBar = BarOf(window, frames::AdvToolBarColor);
    auto* color = new QToolButton(&colorBar);
    color->setObjectName(ToQString(frames::AdvColorMenuButton));
    color->setText(QStringLiteral("Color"));
    color->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(color);
    for (const TBarSpec& item : kColorMenuItems)
        menu->addAction(QString::fromLatin1(item.Caption))->setObjectName(ToQString(item.Name));
    color->setMenu(menu);
    colorBar.Content()->addWidget(color);

    // The effect panel fills Panel2, which fills the shadow bar's content.
    TRibbonToolBar& shadowBar = BarOf(window, frames::AdvToolBarShadowTool);
    auto* holder = new QFrame(&shadowBar);
    holder->setObjectName(ToQString(frames::Panel2));
    auto* fill = new QVBoxLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
    auto* effects = new QFrame(holder);
    effects->setObjectName(ToQString(frames::EffectPanel));
    fill->addWidget(effects);
    shadowBar.Content()->addWidget(holder);
}

// Panels under the pager that only a command shows.
void LayOutPopUpPanels(QWidget& top, QVBoxLayout& column)
{
    auto* pages = new QTabWidget(&top);
    pages->setObjectName(ToQString(frames::AdvPageControl1));
    pages->setVisible(false);
    column.addWidget(pages);
    auto* conceptInfo = new QFrame(&top);
    conceptInfo->setObjectName(ToQString(frames::ConceptInfoPanel));
    conceptInfo->setVisible(false);
    column.addWidget(conceptInfo);
}

}  // namespace

TRibbonPager& LayOutRibbon(QMainWindow& window, QMenu& appMenu)
{
    auto* top = new QWidget(&window);
    top->setObjectName(ToQString(frames::RibbonArea));
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* quick = new QHBoxLayout;
    auto* appButton = new QToolButton(top);
    appButton->setObjectName(ToQString(frames::AdvPreviewMainMenu));
    appButton->setText(QStringLiteral("Sigilcraft"));
    appButton->setPopupMode(QToolButton::InstantPopup);
    appButton->setMenu(&appMenu);
    quick->addWidget(appButton);
    for (const TBarSpec& spec : kQuickButtons) {
        auto* button = new QToolButton(top);
        button->setObjectName(ToQString(spec.Name));
        button->setText(QString::fromLatin1(spec.Caption));
        button->setAutoRaise(true);
        quick->addWidget(button);
    }
    quick->addStretch(1);
    // The help menu sits at the far right, as the "?" of a ribbon does.
    auto* help = new QToolButton(top);
    help->setText(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Help, tips and About"));
    help->setIcon(help->style()->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    help->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    help->setPopupMode(QToolButton::InstantPopup);
    help->setAutoRaise(true);
    help->setMenu(window.findChild<QMenu*>(ToQString(frames::AdvPreviewHelpMenu)));
    quick->addWidget(help);
    column->addLayout(quick);

    auto* ribbon = new TRibbonPager(top);
    column->addWidget(ribbon);
    for (const TPageSpec& pageSpec : kPages) {
        QWidget* page = ribbon->AddPage(ToQString(pageSpec.Name), QString::fromLatin1(pageSpec.Caption));
        for (const TBarSpec& bar : pageSpec.Bars)
            ribbon->AddToolBar(page, ToQString(bar.Name), QString::fromLatin1(bar.Caption));
    }
    auto* zoom = new QComboBox(top);
    zoom->setObjectName(ToQString(frames::AdvcbZoom));
    zoom->setEditable(true);
    window.findChild<TRibbonToolBar*>(ToQString(frames::AdvToolBar4))->Content()->addWidget(zoom);
    auto* newLogo = new QToolButton(top);
    newLogo->setObjectName(ToQString(frames::AdvGlowButton20));
    newLogo->setText(QStringLiteral("New Logo"));
    newLogo->setIcon(newLogo->style()->standardIcon(QStyle::SP_FileIcon));
    newLogo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newLogo->setAutoRaise(true);
    window.findChild<TRibbonToolBar*>(ToQString(frames::AdvToolBarLogo))->Content()->addWidget(newLogo);
    LayOutRibbonLists(window);
    LayOutPopUpPanels(*top, *column);

    window.setMenuWidget(top);
    return *ribbon;
}

namespace {

class TFloatingEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter also sees the dock's last events while it is taken apart, when it is no dock any more.
        auto* dock = qobject_cast<QDockWidget*>(watched);
        if (dock != nullptr && event->type() == QEvent::KeyPress && dock->isFloating() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            dock->close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Scrolls a dock's controls sideways once the dock is narrower than they need; otherwise it asks for the
// room they ask for, so that the docks share the column as they would without it.
class TNarrowingScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        return widget() != nullptr ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        QSize least = QScrollArea::minimumSizeHint();
        if (widget() != nullptr) least.setHeight(widget()->minimumSizeHint().height());
        return least;
    }
};

void LetDocksNarrow(QMainWindow& window)
{
    for (N name : WidthLimitedDocks()) {
        QDockWidget& dock = Dock(window, name);
        QWidget* content = dock.widget();
        if (content == nullptr || content->minimumSizeHint().width() <= kDockMinWidth) continue;
        auto* scroll = new TNarrowingScroll(&dock);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Tab goes to the dock's controls, never to the frameless scroller around them, which shows no focus.
        scroll->setFocusPolicy(Qt::NoFocus);
        // The dock's own minimum is then the only limit; the content keeps its own below it and scrolls.
        scroll->setMinimumWidth(1);
        scroll->setSizePolicy(content->sizePolicy());
        scroll->setWidget(content);
        dock.setWidget(scroll);
    }
}

void CloseOnEscapeWhileFloating(QDockWidget& dock)
{
    dock.installEventFilter(new TFloatingEscape(&dock));
}

void LayOutDocks(QMainWindow& window)
{
    for (const TDockSpec& spec : kDocks) {
        // "&&" is how a caption shows one "&" where "&" would mark a shortcut; a dock's title marks none.
        auto* dock = new QDockWidget(
            QString::fromLatin1(spec.Caption).replace(QStringLiteral("&&"), QStringLiteral("&")), &window);
        dock->setObjectName(ToQString(spec.Name));
        CloseOnEscapeWhileFloating(*dock);
        window.addDockWidget(spec.Area, dock);
    }
    // Docks of one side share their room as tabs, so the page keeps the middle of the window.
    window.tabifyDockWidget(&Dock(window, frames::dockpanelLeft1), &Dock(window, frames::DockpanelLeft2));
    window.tabifyDockWidget(&Dock(window, frames::DockpanelLeft2), &Dock(window, frames::DockPanelLeft3));
    Dock(window, frames::dockpanelLeft1).raise();
    window.tabifyDockWidget(&Dock(window, frames::DockPanelRight1), &Dock(window, frames::DockPanelRight2));
    Dock(window, frames::DockPanelRight1).raise();
    LayOutAdvancedTools(Dock(window, frames::dockPanelRight3));
    LayOutTemplatePreview(Dock(window, frames::dockTemplatePreview));
    LayOutTipsWindow(window);
    // Layers list a few rows; the Advanced Tools below them get the rest of the column.
    window.resizeDocks({&Dock(window, frames::DockPanelRight1), &Dock(window, frames::dockPanelRight3)},
                       {kLayersHeight, kAdvancedToolsHeight}, Qt::Vertical);
    window.resizeDocks({&Dock(window, frames::dockPanelRight3)}, {kRightDockMaxWidth}, Qt::Horizontal);
}
