#pragma once
// The main window's empty frames, laid out from tables: the quick bar and the ribbon's pages and bars above
// the page, and the docks with the Advanced Tools containers around it. Panel units fill them afterwards.

class QDockWidget;
class QMainWindow;
class QMenu;
class TRibbonPager;

// The application menu button, the quick buttons, the help menu's button and the ribbon, put above the page;
// appMenu is the application menu's pop-up, and the help menu is the window's menu named AdvPreviewHelpMenu.
TRibbonPager& LayOutRibbon(QMainWindow& window, QMenu& appMenu);
// The docks around the page, and the tips window that floats over it.
void LayOutDocks(QMainWindow& window);
// The width-limited docks whose controls need more than the narrowest such dock scroll them sideways below
// that width, so that the person can narrow the column down to it; called once every panel is in its dock.
void LetDocksNarrow(QMainWindow& window);
// A dock floating as its own window closes on Esc, as a tool window does; docked, it leaves Esc alone.
void CloseOnEscapeWhileFloating(QDockWidget& dock);
