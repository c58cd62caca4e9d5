#include "editor/panels/RecentMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>
#include <string>

#include "editor/QtStrings.h"
#include "editor/frame/FrameNames.h"
#include "editor/frame/Guarded.h"
#include "editor/commands/RecentProjects.h"
#include "editor/panels/PanelSite.h"

namespace {

constexpr std::string_view kNames[] = {ctl::mnuRecentProjects, ctl::AdvPreviewMainMenuRecent};

// Each entry carries the name of its list, so that a new fill takes away that list's entries and nothing
// else.
constexpr const char* kListProperty = "recentList";

QMenu* MenuHolding(const QAction& action)
{
    for (QObject* holder : action.associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
    return nullptr;
}

}  // namespace

void BuildRecentMenus(TPanelSite& site)
{
    // The classic File menu is the menu bar's first; its list goes above its last item, Exit.
    const QList<QAction*> bar = FrameOf<QMenuBar>(site, frames::MainMenu).actions();
    QMenu* fileMenu = bar.isEmpty() ? nullptr : bar.front()->menu();
    if (fileMenu == nullptr) throw std::logic_error("the menu bar has no File menu");
    auto* recent = new QMenu(QStringLiteral("Recent Projects"), &site.Window);
    recent->setObjectName(ToQString(ctl::mnuRecentProjects));
    recent->setToolTipsVisible(true);
    fileMenu->insertMenu(fileMenu->actions().isEmpty() ? nullptr : fileMenu->actions().back(), recent);

    // The application menu's list sits below its items, above the separator that heads its buttons.
    auto& appMenu = FrameOf<QMenu>(site, frames::AdvPreviewMainMenuPopup);
    QAction* buttons = nullptr;
    for (QAction* action : appMenu.actions())
        if (action->isSeparator()) {
            buttons = action;
            break;
        }
    QAction* heading = appMenu.insertSection(buttons, QStringLiteral("Recent Projects"));
    heading->setObjectName(ToQString(ctl::AdvPreviewMainMenuRecent));
    heading->setVisible(false);
    appMenu.setToolTipsVisible(true);
}

std::span<const std::string_view> RecentMenusNames()
{
    return kNames;
}

void FillRecentMenu(QObject& list, TEditorContext& ctx, std::string_view name,
                    std::span<const TMenuListEntry> entries, TPathRoutine routine)
{
    auto* heading = qobject_cast<QAction*>(&list);
    QMenu* menu = heading ? MenuHolding(*heading) : qobject_cast<QMenu*>(&list);
    if (menu == nullptr) throw std::logic_error(std::string(name) + " is no menu list");
    const QString listName = ToQString(name);

    // An entry may be clicked while the list is refilled (its project saved first): it goes once its click
    // has finished.
    QAction* before = nullptr;
    bool afterHeading = false;
    for (QAction* action : menu->actions()) {
        if (action->property(kListProperty).toString() == listName) {
            menu->removeAction(action);
            action->deleteLater();
        } else if (afterHeading && before == nullptr) {
            before = action;
        }
        afterHeading = afterHeading || action == heading;
    }
    for (const TMenuListEntry& entry : entries) {
        auto* action = new QAction(QString::fromStdString(entry.Caption), menu);
        action->setObjectName(QString::fromStdString(entry.Name));
        action->setData(QString::fromStdString(entry.Path));
        action->setToolTip(QString::fromStdString(entry.Path));
        action->setProperty(kListProperty, listName);
        menu->insertAction(before, action);
        QObject::connect(action, &QAction::triggered, action, [action, &ctx, routine] {
            Guarded("recent project", [&] { routine(ctx, action->data().toString().toStdString()); });
        });
    }
    if (heading != nullptr) heading->setVisible(!entries.empty());
}
