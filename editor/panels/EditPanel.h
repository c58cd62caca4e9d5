#pragma once
// The faces of the edit and arrange commands beyond the classic menus: the ribbon's clipboard and arrange
// bars, the Alignment dock's buttons and the canvas pop-up's sub-menus. Each face shows its command's one
// action, so every entry point runs the same routine once and follows its enabled state.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildEditPanel(TPanelSite& site);
std::span<const std::string_view> EditPanelNames();
