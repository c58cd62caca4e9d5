#pragma once
// The two lists of recent projects: the classic File menu's "Recent Projects" sub-menu, above Exit, and the
// application menu's list under its heading, above the menu's buttons. Their entries come from the commands
// (FillMenuList); each entry keeps its path in its data, and a click hands that path to the list's routine.

#include <span>
#include <string_view>

#include "editor/frame/MainFrames.h"

class QObject;
struct TPanelSite;

void BuildRecentMenus(TPanelSite& site);
std::span<const std::string_view> RecentMenusNames();

// Replaces the entries of the list named name (the sub-menu, or the heading of the application menu's list)
// with these; the heading shows only above entries.
void FillRecentMenu(QObject& list, TEditorContext& ctx, std::string_view name,
                    std::span<const TMenuListEntry> entries, TPathRoutine routine);
