#include "editor/panels/LegacyToolWindow.h"

#include <QDockWidget>
#include <QFrame>
#include <QMainWindow>
#include <QVBoxLayout>
#include <vector>

#include "editor/QtStrings.h"
#include "editor/commands/CommandStates.h"
#include "editor/panels/PanelSite.h"

void BuildLegacyToolWindow(TPanelSite& site)
{
    auto& window = static_cast<QMainWindow&>(site.Window);
    auto* dock = new QDockWidget(QStringLiteral("Tools"), &window);
    dock->setObjectName(ToQString(ctl::dockToolWindow));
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
    stack->addStretch(1);
    dock->setWidget(column);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setVisible(false);
}

std::span<const std::string_view> LegacyToolWindowNames()
{
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all = {ctl::dockToolWindow};
        all.insert(all.end(), LegacyPanelNames().begin(), LegacyPanelNames().end());
        return all;
    }();
    return names;
}
