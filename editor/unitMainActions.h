#pragma once
// Every command of the main window's menus, tool bars and ribbon, once: objectName, caption, shortcut, where
// it shows, and the routine it runs. Each becomes one QAction added to the window, so its shortcut works
// while the classic menu bar is hidden and a key runs its command exactly once.

#include <functional>
#include <span>

class TMainController;
class TfrmMain;

// Shortcut: on no menu, reached by its key alone (a hidden action would take no key).
enum class TActionPlace {
    Shortcut,
    FileMenu,
    EditMenu,
    ViewMenu,
    InsertMenu,
    WindowMenu,
    HelpMenu,
    CanvasPopup,
    AppMenu,
    // The sub-menu of the application menu's "Export..." item.
    AppExportMenu
};

struct TMainActionSpec {
    const char* Name;
    const char* Caption;
    const char* Shortcut;  // as QKeySequence reads it; "" for none
    TActionPlace Place;
    bool Visible;
    // The tool-bar twin that shows the same command; "" for none.
    const char* ToolButton;
    std::function<void(TfrmMain&, TMainController&)> Routine;
};

std::span<const TMainActionSpec> MainActionSpecs();
