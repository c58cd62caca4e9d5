#pragma once
// The main window's own handlers: the ribbon pager's change of page, a mouse press on the window, the
// right docks coming out, the ribbon's option buttons and colour menu, a click on the template preview and
// the clipboard's change notice.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildWindowHandlers(TPanelSite& site);
std::span<const std::string_view> WindowHandlersNames();
