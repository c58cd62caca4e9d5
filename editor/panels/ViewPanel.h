#pragma once
// The view's controls: the ribbon's zoom buttons and View drop-down, the zoom boxes' keys, the ruler corner,
// the mouse position read-out in the status bar, the check items of the View menu, the classic bars' check
// items and the docks' width limits.

#include <span>
#include <string_view>

struct TPanelSite;

void BuildViewPanel(TPanelSite& site);
std::span<const std::string_view> ViewPanelNames();
