#pragma once
// A command of the main window's menus, tool bars and ribbon: objectName, caption, shortcut, where it shows
// and the routine it runs. Each command unit exports its own span of these; the main window joins the spans
// and makes each row one QAction (or one quick button), so its shortcut works while the classic menu bar is
// hidden and a key runs its command exactly once.

#include <span>
#include <string_view>

#include "editor/frame/EditorContext.h"

enum class TActionPlace {
    // On no menu, reached by its key alone (a hidden action would take no key).
    Shortcut,
    FileMenu,
    EditMenu,
    ViewMenu,
    InsertMenu,
    WindowMenu,
    HelpMenu,
    CanvasPopup,
    // The document's own menu while a text is edited in place.
    TextEditPopup,
    AppMenu,
    // The sub-menu of the application menu's "Open" item.
    AppOpenMenu,
    // The sub-menu of the application menu's "Export..." item.
    AppExportMenu,
    // The sub-menus of the application menu's "Print..." and "Send" items.
    AppPrintMenu,
    AppSendMenu,
    // The buttons along the foot of the application menu, below its items, in the order of the specs.
    AppMenuButton,
    // The help menu of the ribbon, in the order of the specs.
    RibbonHelpMenu,
    // A button the frame layout made (on the quick bar above the ribbon's tabs, or on a ribbon bar); it is a
    // button, not an action.
    QuickBar
};

using TRoutine = void (*)(TEditorContext& ctx);

struct TMainActionSpec {
    std::string_view Name;
    std::string_view Caption;
    std::string_view Shortcut;  // as QKeySequence reads it; empty for none
    TActionPlace Place;
    bool Visible;
    // The classic tool bar's twin that shows the same command; empty for none.
    std::string_view ToolButton;
    TRoutine Routine;
};

using TActionSpecs = std::span<const TMainActionSpec>;

// A command that is on a menu and does nothing when clicked.
inline void NothingRoutine(TEditorContext&) {}
