#include "editor/panels/LegacyToolWindow.h"

#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <vector>

#include "editor/QtStrings.h"
#include "editor/commands/CommandStates.h"
#include "editor/frame/Guarded.h"
#include "editor/panels/FrameLayout.h"
#include "editor/commands/unitLibEffectStack.h"
#include "editor/panels/PanelSite.h"

namespace {

constexpr int kObjectPreviewHeight = 96;

}  // namespace

void BuildLegacyToolWindow(TPanelSite& site)
{
    auto& window = static_cast<QMainWindow&>(site.Window);
    auto* dock = new QDockWidget(QStringLiteral("Tools"), &window);
    dock->setObjectName(ToQString(ctl::dockToolWindow));
    CloseOnEscapeWhileFloating(*dock);
    auto* column = new QWidget(dock);
    // A hidden panel takes no room, so the shown ones stack from the top, each below the one before.
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (std::string_view name : LegacyPanelNames()) {
        auto* panel = new QFrame(column);
        panel->setObjectName(ToQString(name));
        stack->addWidget(panel);
    }
    // The object panel opens with the preview of the object; the panel's own controls stack below it.
    auto& objectPanel = *column->findChild<QFrame*>(ToQString(ctl::panelToolObject));
    auto* objectStack = new QVBoxLayout(&objectPanel);
    objectStack->setContentsMargins(0, 0, 0, 0);
    objectStack->setSpacing(0);
    auto* preview = new QLabel(&objectPanel);
    preview->setObjectName(ToQString(ctl::imageObjectPreview));
    preview->setFixedHeight(kObjectPreviewHeight);
    preview->setAlignment(Qt::AlignCenter);
    objectStack->addWidget(preview);
    stack->addStretch(1);
    dock->setWidget(column);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setVisible(false);
    // Coming to the tool window ends an effect preview that was neither applied nor cancelled.
    TEditorContext* ctx = &site.Context;
    QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [ctx](bool visible) {
        if (visible) Guarded("tool window", [ctx] { leaveEffectEditing(*ctx); });
    });
}

std::span<const std::string_view> LegacyToolWindowNames()
{
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all = {ctl::dockToolWindow, ctl::imageObjectPreview};
        all.insert(all.end(), LegacyPanelNames().begin(), LegacyPanelNames().end());
        return all;
    }();
    return names;
}
