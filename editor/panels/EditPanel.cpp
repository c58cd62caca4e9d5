/*
 * Adds the edit and arrange commands to frames that already exist: two bars at the end of the
 * Canvas page, buttons on the Layers bar, the Alignment dock and the formatting bar, and sub-menus
 * in the canvas pop-up. Tables pair each control's object name with a command name. Action looks
 * up that command's one QAction by name, and each button takes it as its default action, so the
 * button shows that action's text and enabled state and triggering it runs the action. Cut and
 * Paste run their own routines instead, and a TEnabledFollower copies the matching menu action's
 * enabled state onto them. BuildEditPanel calls the builders one after another.
 */
#include "editor/panels/EditPanel.h"

#include <QAction>
#include <QActionEvent>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/QtStrings.h"
#include "editor/commands/EditCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/ViewCommands.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"

namespace {

using N = std::string_view;

// The object names of the controls and menus made here, Cut and Paste included, handed out by
// EditPanelNames; the command names whose actions are reused are not in it.
constexpr N kNames[] = {
    ctl::AdvToolBarClipboard,
    ctl::AdvToolBarArrange,
    ctl::AdvGlowButtonUndo,
    ctl::AdvGlowButtonRedo,
    ctl::AdvGlowButtonCut,
    ctl::AdvGlowButtonCopy,
    ctl::AdvGlowButtonPaste,
    ctl::AdvGlowButtonDelete,
    ctl::AdvGlowButtonClone,
    ctl::AdvGlowButtonSelect,
    ctl::AdvGlowButtonGroup,
    ctl::AdvGlowButtonUnGroup,
    ctl::AdvGlowMenuButtonLock,
    ctl::AdvGlowMenuButton3,
    ctl::BringtoFront1,
    ctl::BringCloser1Layer1,
    ctl::SendBack1,
    ctl::SendBack1Layer1,
    ctl::AdvBtnTop,
    ctl::AdvBtnBottom,
    ctl::AdvBtnLeft,
    ctl::AdvBtnRight,
    ctl::AdvBtnAbsoluteCenter,
    ctl::AdvBtnVCenter,
    ctl::AdvBtnHCenter,
    ctl::AdvBtnVSpacing,
    ctl::AdvBtnHspacing,
    ctl::popupObjectEditing,
    ctl::popupObjectControl,
    ctl::popupAlignment,
    ctl::popupOthers,
    ctl::popupView,
    ctl::tbtnTextUndo,
    ctl::tbtnTextRedo,
};

// A button and the command whose action it shows.
struct TFace {
    // Object name given to the created button.
    N Name;
    // Name of the command whose shared QAction becomes the button's default action.
    N Command;
};

// An empty command name stands for a separator.
constexpr N kSeparator = "";

// Cut and Paste have no entry because BuildClipboardBar inserts them after Redo and Copy; filled
// column by column, the grid reads Undo, Redo, Cut / Copy, Paste, Delete / Clone, Select All.
constexpr TFace kClipboardButtons[] = {
    {ctl::AdvGlowButtonUndo, cmd::mnuUndo},       {ctl::AdvGlowButtonRedo, cmd::mnuRedo},
    {ctl::AdvGlowButtonCopy, cmd::mnuCopy},       {ctl::AdvGlowButtonDelete, cmd::mnuObjectDelete},
    {ctl::AdvGlowButtonClone, cmd::mnuDuplicate}, {ctl::AdvGlowButtonSelect, cmd::mnuSelectAll},
};
constexpr TFace kArrangeButtons[] = {{ctl::AdvGlowButtonGroup, cmd::mnuGroup},
                                     {ctl::AdvGlowButtonUnGroup, cmd::mnuUnGroup}};
constexpr TFace kLayersButtons[] = {{ctl::BringtoFront1, cmd::mnuBringToFront},
                                    {ctl::BringCloser1Layer1, cmd::mnuBringToClose},
                                    {ctl::SendBack1, cmd::mnuSendToBack},
                                    {ctl::SendBack1Layer1, cmd::mnuSendToFarther}};
constexpr TFace kDockButtons[] = {
    {ctl::AdvBtnTop, cmd::mnuTop},
    {ctl::AdvBtnBottom, cmd::mnuBottom},
    {ctl::AdvBtnLeft, cmd::mnuLeft},
    {ctl::AdvBtnRight, cmd::mnuRight},
    {ctl::AdvBtnAbsoluteCenter, cmd::mnuAbsoluteCenter},
    {ctl::AdvBtnVCenter, cmd::mnuVerticalCenter},
    {ctl::AdvBtnHCenter, cmd::mnuHorizondalCenter},
    {ctl::AdvBtnVSpacing, cmd::mnuVerticalSpacing},
    {ctl::AdvBtnHspacing, cmd::mnuHorizontalSpacing},
};

// The Lock button's drop-down: the lock and hide commands, split by one separator.
constexpr N kLockMenu[] = {cmd::mnuLock, cmd::mnuLockAll, cmd::mnuUnlock, cmd::mnuUnlockAll, kSeparator,
                           cmd::mnuHide, cmd::mnuHideAll, cmd::mnuUnHide, cmd::mnuUnhideAll};
// The Align button's drop-down, ending in the same AdvancedAlignment1 action that a click on the
// button triggers.
constexpr N kAlignMenu[] = {cmd::mnuTop,
                            cmd::mnuBottom,
                            cmd::mnuLeft,
                            cmd::mnuRight,
                            cmd::mnuAbsoluteCenter,
                            cmd::mnuVerticalCenter,
                            cmd::mnuHorizondalCenter,
                            cmd::mnuVerticalSpacing,
                            cmd::mnuHorizontalSpacing,
                            kSeparator,
                            cmd::mnuBringToFront,
                            cmd::mnuBringToClose,
                            cmd::mnuSendToBack,
                            cmd::mnuSendToFarther,
                            kSeparator,
                            cmd::AdvancedAlignment1};

constexpr N kEditingMenu[] = {cmd::mnuUndo,  cmd::mnuRedo,         cmd::mnuCut,       cmd::mnuCopy,
                              cmd::mnuPaste, cmd::mnuObjectDelete, cmd::mnuDuplicate, cmd::mnuSelectAll};
constexpr N kControlMenu[] = {cmd::mnuLock,      cmd::mnuLockAll, cmd::mnuUnlock,  cmd::mnuUnlockAll,
                              kSeparator,        cmd::mnuHide,    cmd::mnuHideAll, cmd::mnuUnHide,
                              cmd::mnuUnhideAll, kSeparator,      cmd::mnuGroup,   cmd::mnuUnGroup};
constexpr N kAlignmentMenu[] = {cmd::mnuTop,
                                cmd::mnuBottom,
                                cmd::mnuLeft,
                                cmd::mnuRight,
                                cmd::mnuAbsoluteCenter,
                                cmd::mnuVerticalCenter,
                                cmd::mnuHorizondalCenter,
                                cmd::mnuVerticalSpacing,
                                cmd::mnuHorizontalSpacing,
                                kSeparator,
                                cmd::AdvancedAlignment1};
constexpr N kOthersMenu[] = {cmd::mnuBringToFront,  cmd::mnuBringToClose, cmd::mnuSendToBack,
                             cmd::mnuSendToFarther, kSeparator,           cmd::mnuResizeAllObjectText};
constexpr N kViewMenu[] = {cmd::mnuZoomIn, cmd::mnuZoomOut, cmd::mnuZoomWidth, cmd::mnuZoomPage,
                           cmd::mnuActualPixels};

// One sub-menu of the canvas pop-up: its object name, its Latin-1 title and its commands, where
// empty entries become separators.
struct TSubMenu {
    N Name;
    const char* Caption;
    std::span<const N> Commands;
};
constexpr TSubMenu kPopupMenus[] = {{ctl::popupObjectEditing, "Object Editing", kEditingMenu},
                                    {ctl::popupObjectControl, "Object Control", kControlMenu},
                                    {ctl::popupAlignment, "Alignment", kAlignmentMenu},
                                    {ctl::popupOthers, "Others", kOthersMenu},
                                    {ctl::popupView, "View", kViewMenu}};

// AddToGrid turns a control's position in the grid into row index % 3 and column index / 3.
constexpr int kRibbonRows = 3;
// Three rows of buttons fit the height the page's other bars take.
constexpr int kButtonHeight = 20;

// Every face of a command gets this same QAction object, so a menu item and a button never hold
// separate copies of the command.
QAction& Action(TPanelSite& site, N command)
{
    return FrameOf<QAction>(site, command);
}

// The same action can be added to several menus at once, and all of them then show its one state.
void FillMenu(TPanelSite& site, QMenu& menu, std::span<const N> commands)
{
    for (N command : commands) {
        if (command.empty())
            menu.addSeparator();
        else
            menu.addAction(&Action(site, command));
    }
}

// Gives the button only its look: text only, expanding width, fixed height; the caller gives it an
// action or a text.
QToolButton* Button(QWidget& parent, N name)
{
    auto* button = new QToolButton(&parent);
    button->setObjectName(ToQString(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAutoRaise(true);
    button->setFixedHeight(kButtonHeight);
    return button;
}

// A bar's controls stand in a grid three rows high.
QGridLayout& ButtonGrid(TRibbonToolBar& bar)
{
    // The grid's parent widget is this holder, which the builders take through parentWidget() to
    // be the parent of their buttons.
    auto* holder = new QWidget(&bar);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    bar.Content()->addWidget(holder);
    return *grid;
}

// A bar at the end of the Canvas page, whose row has room for it: on the Home page it would push the format
// bars a selection brings up out of a 1600-pixel window.
QGridLayout& CanvasPageBar(TPanelSite& site, N name, const char* caption)
{
    // The page's layout must be a QHBoxLayout ending in a stretch; with three bars and the
    // stretch, count() is 4 and the new bar goes to index 3, just before the stretch.
    QWidget& page = FrameOf<QWidget>(site, frames::AdvToolBarPage3);
    auto* bar = new TRibbonToolBar(ToQString(name), QString::fromLatin1(caption), &page);
    auto* row = static_cast<QHBoxLayout*>(page.layout());
    // The page's row ends in a stretch.
    row->insertWidget(row->count() - 1, bar);
    return ButtonGrid(*bar);
}

// Controls fill the grid by columns: the fifth control (index 4) lands in row 1, column 1.
void AddToGrid(QGridLayout& grid, QWidget* widget)
{
    const int index = grid.count();
    grid.addWidget(widget, index % kRibbonRows, index / kRibbonRows);
}

// Keeps a widget enabled as an action is. The window's states reach actions silently (no changed signal), but
// every widget the action belongs to is told of the change.
class TEnabledFollower final : public QWidget {
public:
    // The follower is hidden and has no size of its own; adding the action makes Qt send it
    // ActionChanged events, and the initial state is copied here, before any change arrives.
    TEnabledFollower(QAction& action, QWidget& follower) : QWidget(&follower), FFollower(follower)
    {
        hide();
        addAction(&action);
        FFollower.setEnabled(action.isEnabled());
    }

protected:
    void actionEvent(QActionEvent* event) override
    {
        // ActionAdded and ActionRemoved are ignored; only a change to the action copies its
        // enabled flag.
        if (event->type() == QEvent::ActionChanged) FFollower.setEnabled(event->action()->isEnabled());
    }

private:
    // The followed widget is also this object's parent, so it lives at least as long as this
    // object.
    QWidget& FFollower;
};

// The ribbon's own Cut and Paste run their routines, enabled as the classic commands are.
QToolButton* OwnRoutineButton(TPanelSite& site, QWidget& parent, N name, const char* caption, N twin,
                              TRoutine routine)
{
    // The button never gets a default action, so its caption and click come only from here.
    QToolButton* button = Button(parent, name);
    button->setText(QString::fromLatin1(caption));
    TEditorContext* ctx = &site.Context;
    QObject::connect(button, &QToolButton::clicked, button,
                     [ctx, routine] { Guarded("ribbon command", [&] { routine(*ctx); }); });
    // The twin is the menu command whose enabled state the button copies.
    new TEnabledFollower(Action(site, twin), *button);
    return button;
}

void BuildClipboardBar(TPanelSite& site)
{
    QGridLayout& grid = CanvasPageBar(site, ctl::AdvToolBarClipboard, "Clipboard");
    QWidget& holder = *grid.parentWidget();
    // Each inserted button also takes a grid position, so the column-wise order follows the order
    // in which the buttons are added.
    for (const TFace& face : kClipboardButtons) {
        QToolButton* button = Button(holder, face.Name);
        button->setDefaultAction(&Action(site, face.Command));
        AddToGrid(grid, button);
        if (face.Name == ctl::AdvGlowButtonRedo) {
            AddToGrid(grid, OwnRoutineButton(site, holder, ctl::AdvGlowButtonCut, "Cut", cmd::mnuCut,
                                             AdvGlowButtonCutClick));
        } else if (face.Name == ctl::AdvGlowButtonCopy) {
            AddToGrid(grid, OwnRoutineButton(site, holder, ctl::AdvGlowButtonPaste, "Paste", cmd::mnuPaste,
                                             AdvGlowButtonPasteClick));
        }
    }
}

void BuildArrangeBar(TPanelSite& site)
{
    QGridLayout& grid = CanvasPageBar(site, ctl::AdvToolBarArrange, "Arrange");
    QWidget& holder = *grid.parentWidget();
    for (const TFace& face : kArrangeButtons) {
        QToolButton* button = Button(holder, face.Name);
        button->setDefaultAction(&Action(site, face.Command));
        AddToGrid(grid, button);
    }

    QToolButton* lock = Button(holder, ctl::AdvGlowMenuButtonLock);
    lock->setText(QStringLiteral("Lock"));
    // InstantPopup makes a click anywhere on Lock open its menu; Lock has no action of its own.
    lock->setPopupMode(QToolButton::InstantPopup);
    auto* lockMenu = new QMenu(lock);
    FillMenu(site, *lockMenu, kLockMenu);
    lock->setMenu(lockMenu);
    AddToGrid(grid, lock);

    // A click on "Align" shows the Alignment dock; its arrow opens the menu.
    QToolButton* align = Button(holder, ctl::AdvGlowMenuButton3);
    align->setText(QStringLiteral("Align"));
    align->setPopupMode(QToolButton::MenuButtonPopup);
    auto* alignMenu = new QMenu(align);
    FillMenu(site, *alignMenu, kAlignMenu);
    align->setMenu(alignMenu);
    // A click on the Align button and the last item of its menu both trigger this one action.
    QAction* advanced = &Action(site, cmd::AdvancedAlignment1);
    QObject::connect(align, &QToolButton::clicked, advanced, &QAction::trigger);
    AddToGrid(grid, align);
}

void BuildLayersBar(TPanelSite& site)
{
    // The Layers bar is already on the Home page, so its buttons go into a new grid added to it.
    QGridLayout& grid = ButtonGrid(FrameOf<TRibbonToolBar>(site, frames::AdvToolBarLayers));
    QWidget& holder = *grid.parentWidget();
    for (const TFace& face : kLayersButtons) {
        QToolButton* button = Button(holder, face.Name);
        button->setDefaultAction(&Action(site, face.Command));
        AddToGrid(grid, button);
    }
}

void BuildDockButtons(TPanelSite& site)
{
    auto& dock = FrameOf<QDockWidget>(site, frames::DockPanelRight2);
    // A dock without a widget gets a holder whose vertical layout has a stretch, so the insert
    // below finds a QVBoxLayout; a dock that already has a widget must already have a QVBoxLayout.
    if (dock.widget() == nullptr) {
        auto* holder = new QWidget(&dock);
        (new QVBoxLayout(holder))->addStretch(1);
        dock.setWidget(holder);
    }
    auto* buttons = new QWidget(dock.widget());
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    // One column: the dock stays as narrow as the docks it shares its column with.
    constexpr int kColumns = 1;
    int index = 0;
    for (const TFace& face : kDockButtons) {
        QToolButton* button = Button(*buttons, face.Name);
        button->setDefaultAction(&Action(site, face.Command));
        // With one column, index / 1 is the row, so the nine buttons stand in rows 0 to 8.
        grid->addWidget(button, index / kColumns, index % kColumns);
        ++index;
    }
    // The buttons head the dock, above the position and size edits.
    static_cast<QVBoxLayout*>(dock.widget()->layout())->insertWidget(0, buttons);
}

// These buttons skip Button and keep the tool bar's default style and size.
void BuildTextBarButtons(TPanelSite& site)
{
    auto& bar = FrameOf<QToolBar>(site, frames::ToolBarFormatting);
    for (const TFace& face :
         {TFace{ctl::tbtnTextUndo, cmd::mnuUndo}, TFace{ctl::tbtnTextRedo, cmd::mnuRedo}}) {
        auto* button = new QToolButton(&bar);
        button->setObjectName(ToQString(face.Name));
        button->setDefaultAction(&Action(site, face.Command));
        bar.addWidget(button);
    }
}

void BuildPopupMenus(TPanelSite& site)
{
    auto& popup = FrameOf<QMenu>(site, frames::popupObject);
    // The sub-menus come first; what the pop-up already holds (Cancel Placement) stays below them.
    QAction* before = popup.actions().isEmpty() ? nullptr : popup.actions().front();
    for (const TSubMenu& sub : kPopupMenus) {
        auto* menu = new QMenu(QString::fromLatin1(sub.Caption), &popup);
        menu->setObjectName(ToQString(sub.Name));
        FillMenu(site, *menu, sub.Commands);
        popup.insertMenu(before, menu);
    }
    // The separator is added only when items were already there: Cancel Placement ends up after
    // the five sub-menus and one separator.
    if (before != nullptr) popup.insertSeparator(before);
}

}  // namespace

// Clipboard is built before Arrange, and each is inserted before the Canvas page's stretch, so
// Clipboard stands to the left of Arrange.
void BuildEditPanel(TPanelSite& site)
{
    BuildClipboardBar(site);
    BuildArrangeBar(site);
    BuildLayersBar(site);
    BuildDockButtons(site);
    BuildTextBarButtons(site);
    BuildPopupMenus(site);
}

// A span over the static array, valid for the whole run.
std::span<const std::string_view> EditPanelNames()
{
    return kNames;
}
