#include "editor/panels/ViewPanel.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "editor/QtStrings.h"
#include "editor/commands/ViewCommands.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/panels/PanelSite.h"
#include "editor/panels/Ribbon.h"
#include "engine/widgets/RsRulerWidgets.h"

namespace {

using N = std::string_view;

constexpr N kNames[] = {ctl::AdvGlowButton3,  ctl::AdvGlowButton5,     ctl::AdvGlowButton6,
                        ctl::AdvGlowButton10, ctl::AdvPreviewViewMenu, ctl::lblPositionX,
                        ctl::lblPositionY};

// The ribbon's buttons run the classic commands, and are enabled with them.
struct TRibbonButton {
    N Name;
    N Command;
};
constexpr TRibbonButton kRibbonButtons[] = {{ctl::AdvGlowButton3, cmd::mnuZoomWidth},
                                            {ctl::AdvGlowButton5, cmd::mnuZoomPage},
                                            {ctl::AdvGlowButton6, cmd::mnuZoomIn},
                                            {ctl::AdvGlowButton10, cmd::mnuZoomOut}};

constexpr N kCheckItems[] = {cmd::mnuRuler, cmd::mnuGrid, cmd::mnuStandard, cmd::mnuFormatting};

// A zoom box takes only the characters of a number. A typed zoom applies on Enter and when the user leaves
// the box having typed (Tab, a click elsewhere); a window losing the keys (another program, or the window
// going) applies nothing. Up and Down have moved the box to the next listed zoom by the time they are let go,
// which applies it. Text set from code applies nothing. The keys and the focus reach the box itself, which
// hands them on to its editor; a key sent to the editor straight is watched there as well.
class TZoomBoxKeys : public QObject {
public:
    TZoomBoxKeys(QComboBox& box, TEditorContext& ctx) : QObject(&box), FBox(box), FContext(ctx) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                // An Enter the editor lets pass on reaches the box as well: what was typed applies once.
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    if (FBox.lineEdit()->isModified()) Apply();
                    return false;
                }
                const QString text = key->text();
                return !text.isEmpty() && !ZoomBoxAcceptsChar(text.front().unicode());
            }
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                const bool up = key->key() == Qt::Key_Up;
                if ((up || key->key() == Qt::Key_Down) && !key->isAutoRepeat())
                    Guarded("zoom box key",
                            [&] { ZoomBoxArrowKeyUp(FContext, up, FBox.currentText().toStdString()); });
                return false;
            }
            case QEvent::FocusOut: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (watched == &FBox && FBox.lineEdit()->isModified() &&
                    reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                    Apply();
                return false;
            }
            default:
                return false;
        }
    }

private:
    void Apply()
    {
        Guarded("zoom box", [this] { ApplyZoomText(FContext, FBox.currentText().toStdString()); });
        FBox.lineEdit()->setModified(false);
    }

    QComboBox& FBox;
    TEditorContext& FContext;
};

// A listed zoom applies when the user picks it. What is typed stays as typed: no listed zoom completes it
// ("5" is five per cent, never "50%").
void BindZoomBox(TPanelSite& site, N name)
{
    auto& box = FrameOf<QComboBox>(site, name);
    box.setInsertPolicy(QComboBox::NoInsert);
    box.setCompleter(nullptr);
    TEditorContext* ctx = &site.Context;
    QObject::connect(&box, &QComboBox::textActivated, &box, [ctx](const QString& text) {
        Guarded("zoom box", [&] { ApplyZoomText(*ctx, text.toStdString()); });
    });
    auto* keys = new TZoomBoxKeys(box, *ctx);
    box.installEventFilter(keys);
    box.lineEdit()->installEventFilter(keys);
}

void BuildRibbonButtons(TPanelSite& site)
{
    auto& bar = FrameOf<TRibbonToolBar>(site, frames::AdvToolBar4);
    for (const TRibbonButton& spec : kRibbonButtons) {
        auto* button = new QToolButton(&bar);
        button->setObjectName(ToQString(spec.Name));
        button->setDefaultAction(&FrameOf<QAction>(site, spec.Command));
        bar.Content()->addWidget(button);
    }

    auto* view = new QToolButton(&bar);
    view->setObjectName(ToQString(ctl::AdvPreviewViewMenu));
    view->setText(QStringLiteral("View"));
    view->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(view);
    TEditorContext* ctx = &site.Context;
    const auto captions = ViewMenuCaptions();
    for (int item = 0; item < static_cast<int>(captions.size()); ++item) {
        QAction* action = menu->addAction(ToQString(captions[item]));
        QObject::connect(action, &QAction::triggered, view, [ctx, item] {
            Guarded("view menu", [&] { AdvPreviewViewMenuMenuItemClick(*ctx, item); });
        });
    }
    view->setMenu(menu);
    bar.Content()->addWidget(view);
}

void BuildReadOut(TPanelSite& site)
{
    auto& status = FrameOf<QStatusBar>(site, frames::statusMain);
    for (N name : {ctl::lblPositionX, ctl::lblPositionY}) {
        auto* label = new QLabel(&status);
        label->setObjectName(ToQString(name));
        // Wide enough for "-12345.67", so the bar does not jump as the mouse moves.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-12345.67")) + 8);
        status.addPermanentWidget(label);
    }
}

void BindClassicBar(TPanelSite& site, N name)
{
    auto& bar = FrameOf<QToolBar>(site, name);
    TEditorContext* ctx = &site.Context;
    QWidget* window = &site.Window;
    // Closed from the window's bar menu or shown again there; a bar set from code is silent.
    QObject::connect(&bar, &QToolBar::visibilityChanged, &bar, [ctx, window, name, &bar] {
        Guarded("bar", [&] { ClassicBarVisibilityChanged(*ctx, name, bar.isVisibleTo(window)); });
    });
}

}  // namespace

void BuildViewPanel(TPanelSite& site)
{
    BuildRibbonButtons(site);
    BuildReadOut(site);
    BindZoomBox(site, frames::cmbZoom);
    BindZoomBox(site, frames::AdvcbZoom);

    TEditorContext* ctx = &site.Context;
    auto& corner = FrameOf<TRsRulerCorner>(site, frames::rsrCorner);
    QObject::connect(&corner, &TRsRulerCorner::Clicked, &corner,
                     [ctx] { Guarded("ruler corner", [ctx] { rsrCornerClick(*ctx); }); });

    for (N item : kCheckItems) FrameOf<QAction>(site, item).setCheckable(true);
    FrameOf<QAction>(site, cmd::mnuRuler).setChecked(true);
    BindClassicBar(site, frames::ToolBarStandard);
    BindClassicBar(site, frames::ToolBarFormatting);

    for (N name : WidthLimitedDocks()) {
        auto& dock = FrameOf<QDockWidget>(site, name);
        dock.setMinimumWidth(kDockMinWidth);
        dock.setMaximumWidth(kDockMaxWidth);
    }
}

std::span<const std::string_view> ViewPanelNames()
{
    return kNames;
}
