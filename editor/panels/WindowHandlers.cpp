/*
 * Connects the main window's own signals and events to controller routines, each run through
 * Guarded with a label naming its source. The two event filters are owned by the widget they watch
 * and only observe: they always return false, so the event still reaches its widget. The
 * ribbon-page and dock-shown handlers do nothing while State.UpdatingControls is set, so a change
 * made from code does not run a routine again. Every connection uses the window as its context, so
 * it ends with the window.
 */
#include "editor/panels/WindowHandlers.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

#include "editor/frame/ActionRows.h"
#include "editor/models/ColorPalettes.h"
#include "editor/commands/CommandStates.h"
#include "editor/frame/EditorState.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/RibbonLayout.h"
#include "editor/models/StartPageHost.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"

namespace {

// A press on the window's own surface, not on one of its controls.
class TWindowPressFilter : public QObject {
public:
    TWindowPressFilter(QWidget& window, TEditorContext& ctx)
        : QObject(&window), FWindow(window), FContext(ctx)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a press delivered for the window itself counts; returning false lets it go on as
        // usual.
        if (watched == &FWindow && event->type() == QEvent::MouseButtonPress)
            Guarded("window mouse down", [this] { FormMouseDown(FContext); });
        return false;
    }

private:
    QWidget& FWindow;
    TEditorContext& FContext;
};

// A left click on a picture, which has no click of its own: the button goes up where it went down.
class TPictureClickFilter : public QObject {
public:
    TPictureClickFilter(QWidget& picture, TEditorContext& ctx, TRoutine routine)
        : QObject(&picture), FPicture(picture), FContext(ctx), FRoutine(routine)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends a release to the widget that took the press. A release inside the picture's
        // rect therefore means the button went down and up on it, while dragging off before
        // letting go runs nothing.
        if (watched != &FPicture || event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && FPicture.rect().contains(mouse->position().toPoint()))
            Guarded("picture click", [this] { FRoutine(FContext); });
        return false;
    }

private:
    QWidget& FPicture;
    TEditorContext& FContext;
    TRoutine FRoutine;
};

// ctx is a pointer captured by value, so the connected lambdas stay valid after the building call
// returns.
void Run(const char* where, TEditorContext* ctx, TRoutine routine)
{
    Guarded(where, [ctx, routine] { routine(*ctx); });
}

void BindOption(TPanelSite& site, std::string_view bar, TRoutine routine)
{
    TEditorContext* ctx = &site.Context;
    QToolButton* option = FrameOf<TRibbonToolBar>(site, bar).OptionButton();
    // The ribbon bar's option button is made visible here because it is given its click handler
    // here.
    option->setVisible(true);
    QObject::connect(option, &QToolButton::clicked, &site.Window,
                     [ctx, routine] { Run("bar option", ctx, routine); });
}

void BindColorItem(TPanelSite& site, std::string_view item, TRoutine routine)
{
    TEditorContext* ctx = &site.Context;
    QObject::connect(&FrameOf<QAction>(site, item), &QAction::triggered, &site.Window,
                     [ctx, routine] { Run("colour menu", ctx, routine); });
}

void BindDocks(TPanelSite& site)
{
    TEditorContext* ctx = &site.Context;
    for (std::string_view name : {frames::DockPanelRight1, frames::dockPanelRight3}) {
        QObject::connect(&FrameOf<QDockWidget>(site, name), &QDockWidget::visibilityChanged, &site.Window,
                         [ctx](bool visible) {
                             // True comes both when the dock is shown and when its tab is raised;
                             // while controls are being updated from code the signal is ignored.
                             if (visible && !ctx->State.UpdatingControls)
                                 Run("dock shown", ctx, RightDockAutoHideChanged);
                         });
    }
    auto* conceptInfo = &FrameOf<QDockWidget>(site, frames::dockpanelLeft1);
    // Hidden rather than only tabbed away: the dock was closed.
    QObject::connect(conceptInfo, &QDockWidget::visibilityChanged, &site.Window,
                     [ctx, conceptInfo](bool visible) {
                         // False also comes when another dock's tab covers this one; isHidden
                         // tells a real close from that.
                         if (!visible && conceptInfo->isHidden())
                             Run("dock closed", ctx, dockpanelLeft1Close);
                     });
}

}  // namespace

void BuildWindowHandlers(TPanelSite& site)
{
    TEditorContext* ctx = &site.Context;
    // A page set by a command runs no handler here: the command runs the routine itself, once.
    QTabBar* tabs = FrameOf<TRibbonPager>(site, frames::AdvToolBarPager).Tabs();
    QObject::connect(tabs, &QTabBar::currentChanged, &site.Window, [ctx] {
        if (!ctx->State.UpdatingControls) Run("ribbon page", ctx, AdvToolBarPagerChange);
    });
    // Each filter is parented to the widget it watches, so that widget deletes it.
    site.Window.installEventFilter(new TWindowPressFilter(site.Window, site.Context));
    auto& preview = FrameOf<QWidget>(site, frames::imgTPreview);
    preview.installEventFilter(new TPictureClickFilter(preview, site.Context, imgTPreviewClick));
    BindDocks(site);

    BindOption(site, frames::AdvToolBarLayers, AdvToolBarLayersOptionClick);
    BindOption(site, frames::AdvToolBarText, AdvToolBarTextOptionClick);
    BindOption(site, frames::AdvFormatShape, AdvFormatShapeOptionClick);
    BindOption(site, frames::AdvToolBarTools, AdvToolBarToolsOptionClick);
    BindOption(site, frames::AdvToolBarSolid, AdvToolBarSolidOptionClick);
    BindColorItem(site, frames::AdvColorMenuSolid, ColorMenuSolidClick);
    BindColorItem(site, frames::AdvColorMenuHSL, ColorMenuHSLClick);
    BindColorItem(site, frames::AdvColorMenuPicture, ColorMenuPictureClick);
    BindColorItem(site, frames::AdvColorMenuGradient, ColorMenuGradientClick);
    BindColorItem(site, frames::AdvColorMenuBrightness, ColorMenuBrightnessClick);

    // Paste follows the clipboard's change notice, so updating the commands never waits on a slow owner.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &site.Window,
                     [ctx] { Run("clipboard", ctx, ClipboardChanged); });
}

std::span<const std::string_view> WindowHandlersNames()
{
    // None of the controls bound here are created here, so there are no names to report.
    return {};
}
