#pragma once
// Every command of the main window's menus, tool bars, ribbon and quick bar, joined from the command units'
// spans in one explicit order: a menu lists its commands in this order.

#include <string_view>

#include "editor/frame/ActionRows.h"

namespace cmd {
inline constexpr std::string_view mnuExit = "mnuExit";
// The application menu's "Exit" button.
inline constexpr std::string_view AdvPreviewMainMenuButtonExit = "AdvPreviewMainMenuButtonExit";
}  // namespace cmd

TActionSpecs MainActionSpecs();
