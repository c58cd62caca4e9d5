#pragma once
// The projects saved last, newest first, kept in the settings under RecentFilesKey: "mrucount" entries, entry
// i being the path "i", the project name "Ci" and the date of its save "Di" as the user's short date showed
// it. Two menus of the file commands offer the first ten: the classic File menu's "Recent Projects", rebuilt
// after every save, and the application menu's list, filled once at start-up. A click on either asks to save,
// then opens the project.

#include <string>
#include <string_view>
#include <vector>

#include "editor/frame/EditorContext.h"

namespace ctl {
using N = std::string_view;
// The classic File menu's sub-menu, and the heading of the application menu's list.
inline constexpr N mnuRecentProjects = "mnuRecentProjects";
inline constexpr N AdvPreviewMainMenuRecent = "AdvPreviewMainMenuRecent";
}  // namespace ctl

inline constexpr int kMaxRecentProjects = 25;
inline constexpr int kRecentMenuEntries = 10;

// Puts fileName first, with the project name and the date of ProjectInfo; a path already listed (compared
// without outer blanks and letter case) moves up rather than coming twice, and the 26th project pushes out
// the oldest. The new list is made whole and written at once: a store that cannot be written keeps its old
// list.
void AddRecentFile(TEditorContext& ctx, const std::string& fileName);
// One entry of the stored list: its number (1 for the newest), path, project name and date.
struct TRecentProjectEntry {
    int Index = 0;
    std::string Path;
    std::string ProjectName;
    std::string Date;
};
// The first entries of the stored list, at most most of them, from one reading of the store. A store without
// a count gets "0" written.
std::vector<TRecentProjectEntry> ReadRecentProjectList(int most);
// The non-empty paths, newest first. A store without a count gets "0" written.
std::vector<std::string> readRecentProjects();
